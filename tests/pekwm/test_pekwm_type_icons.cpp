// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// quillfold --type-icons in each real PekWM release: every entry of a
// folder draws the icon of its type, from a PNG theme and from the PNGs
// made of an SVG theme in a cache whose path is hard to quote, with no
// warning from PekWM; a cache path with `$` gives no icons, and no hang.
#include <gtest/gtest.h>  // before Xlib, whose macros clash with it
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

#include "pekwm_menu.hpp"
#include "pekwm_session.hpp"
#include "process.hpp"
#include "quote.hpp"
#include "real_pekwm.hpp"

namespace {

// PekWM's default MenuIcons limit: every menu icon drawn 16x16.
constexpr int kDrawnIcon = 16;

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The menu shown last: the topmost window mapped on the root.
Rect top_menu(const std::string& display)
{
    Rect found;
    Display* d = XOpenDisplay(display.c_str());
    if (d == nullptr)
        return found;
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && a.width > 8 &&
                a.height > 8)
                found = {a.x + a.border_width, a.y + a.border_width, a.width, a.height};
        }
        if (children)
            XFree(children);
    }
    XCloseDisplay(d);
    return found;
}

// One menu window as the screenshot shows it, and where its entries are.
class MenuPicture {
public:
    MenuPicture(const std::string& png, const Rect& at) : mWidth(at.width), mHeight(at.height)
    {
        RunResult size = run({"identify", "-format", "%w %h", png});
        int screenWidth = 0, screenHeight = 0;
        std::istringstream(size.out) >> screenWidth >> screenHeight;
        RunResult raw = run({"convert", png, "-depth", "8", "rgb:-"});
        if (raw.status != 0 || screenWidth <= 0 ||
            raw.out.size() != static_cast<std::size_t>(screenWidth) * screenHeight * 3 || at.x < 0 || at.y < 0 ||
            at.x + at.width > screenWidth || at.y + at.height > screenHeight) {
            ADD_FAILURE() << "cannot read the menu from " << png << ": " << raw.err;
            mWidth = mHeight = 0;
            return;
        }
        for (int y = 0; y < mHeight; ++y) {
            for (int x = 0; x < mWidth; ++x) {
                const auto* p = reinterpret_cast<const unsigned char*>(raw.out.data()) +
                                (static_cast<std::size_t>(at.y + y) * screenWidth + at.x + x) * 3;
                mPixels.push_back(std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]);
            }
        }
        // A row's background is its commonest colour: the highlighted
        // entry and a gradient title have their own.
        for (int y = 0; y < mHeight; ++y) {
            std::map<std::uint32_t, int> counts;
            for (int x = 0; x < mWidth; ++x)
                ++counts[pixel(x, y)];
            mBackground.push_back(std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                                      return a.second < b.second;
                                  })->first);
        }
        // Frame lines run down the menu's sides: not drawing of an entry.
        for (int x = 0; x < mWidth; ++x) {
            int drawn = 0;
            for (int y = 0; y < mHeight; ++y)
                drawn += differs(x, y);
            mFrame.push_back((x < 4 || x >= mWidth - 4) && drawn * 2 > mHeight);
        }
    }

    int width() const { return mWidth; }

    // Drawn: off its row's background colour, anti-aliased edges included.
    bool ink(int x, int y) const { return !mFrame[x] && differs(x, y); }

    // The rows [top, bottom) of each run of drawing in columns [from, to):
    // a label each, and the title above them.
    std::vector<std::pair<int, int>> bands(int from, int to) const
    {
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < mHeight; ++y) {
            bool any = false;
            for (int x = std::max(from, 0); x < std::min(to, mWidth) && !any; ++x)
                any = ink(x, y);
            if (any && (out.empty() || out.back().second != y))
                out.push_back({y, y + 1});
            else if (any)
                out.back().second = y + 1;
        }
        return out;
    }

    // Drawn pixels in columns [from, to), rows [top, bottom).
    int inked(int from, int to, int top, int bottom) const
    {
        int count = 0;
        for (int y = std::max(top, 0); y < std::min(bottom, mHeight); ++y) {
            for (int x = std::max(from, 0); x < std::min(to, mWidth); ++x)
                count += ink(x, y);
        }
        return count;
    }

    // The leftmost drawn column in rows [top, bottom).
    int leftmost(int top, int bottom) const
    {
        for (int x = 0; x < mWidth; ++x) {
            if (inked(x, x + 1, top, bottom) > 0)
                return x;
        }
        return mWidth;
    }

private:
    std::uint32_t pixel(int x, int y) const { return mPixels[static_cast<std::size_t>(y) * mWidth + x]; }
    bool differs(int x, int y) const
    {
        const std::uint32_t a = pixel(x, y), b = mBackground[y];
        int distance = 0;
        for (int shift : {16, 8, 0})
            distance += std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff));
        return distance > 48;
    }

    int mWidth, mHeight;
    std::vector<std::uint32_t> mPixels, mBackground;
    std::vector<bool> mFrame;
};

std::string shot_path(const PekwmBuild& build, const std::string& name)
{
    return std::string(PEKWM_SHOTS_DIR) + "/pekwm-" + build.version + "-" + name + ".png";
}

// PekWM started with all it prints kept in `log`.
PekwmBuild logged(const PekwmBuild& build, const TempDir& tmp, const std::string& log)
{
    const std::string wrapper = tmp.write("pekwm-logged", "#!/bin/sh\nexec " + shell_quote(build.pekwm) +
                                                              " \"$@\" >>" + shell_quote(log) + " 2>&1\n");
    ::chmod(wrapper.c_str(), 0755);
    PekwmBuild out = build;
    out.pekwm = wrapper;
    return out;
}

// The lines of what PekWM printed that speak of an image or an icon, our
// own paths (words of no warning) left out.
std::string image_warnings(std::string printed, const TempDir& tmp)
{
    for (const std::string& path : {std::string(QUILLFOLD_BIN), tmp.path()}) {
        for (std::size_t at; (at = printed.find(path)) != std::string::npos;)
            printed.replace(at, path.size(), "PATH");
    }
    std::string out;
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);) {
        std::string lower = line;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        for (const char* word : {"image", "icon", "png", "xpm", "jpeg", "no file extension", "failed to load",
                                 "unable to load", "not found"}) {
            if (lower.find(word) != std::string::npos) {
                out += line + "\n";
                break;
            }
        }
    }
    return out;
}

// 0.1.18 reads an empty value as a blank (CfgParser::parseValue), so for
// each `Icon = ""` it looks for a file " " in its image folders and warns
// "no file extension on FOLDER/ !". Those lines taken out.
std::string without_blank_icon_warnings(const std::string& warned)
{
    std::string out;
    std::istringstream lines(warned);
    for (std::string line; std::getline(lines, line);) {
        const std::string mark = "no file extension on ";
        const std::size_t at = line.find(mark);
        const std::string file = at == std::string::npos ? "" : line.substr(at + mark.size());
        if (file.empty() || file.front() != '/' || (file.substr(file.size() - 2) != "/!" &&
                                                    file.substr(file.size() - 3) != "/ !"))
            out += line + "\n";
    }
    return out;
}

// A folder of one file of each kind, and its entries as quillfold lists
// them: the folder's own entry, the fifo, the sub-folder, then the files.
std::string typed_folder(const TempDir& tmp)
{
    const std::string dir = tmp.mkdir("kinds");
    for (const char* name : {"report.pdf", "photo.png", "notes.txt", "backup.tar.gz", "song.mp3"})
        tmp.write(std::string("kinds/") + name);
    const std::string script = tmp.write("kinds/launch", "#!/bin/sh\n");
    ::chmod(script.c_str(), 0755);
    tmp.mkdir("kinds/sub");
    tmp.mkfifo("kinds/pipe");
    return dir;
}

using Settings = std::vector<std::pair<std::string, std::string>>;

// quillfold as PekWM runs it, its menu kept in `printed`, what it says
// beside, out of PekWM's log.
std::string listing(const std::string& options, const std::string& dir, const std::string& printed)
{
    return shell_quote_if_needed(QUILLFOLD_BIN) + " " + options + " " + shell_quote(dir) + " 2>>" +
           shell_quote(printed + ".said") + " | tee " + shell_quote(printed);
}

// The Icon values of the one listed folder: its own, then its entries'.
std::vector<std::string> icons_of(const std::string& menu_text, std::size_t& entries)
{
    std::vector<std::string> icons;
    entries = 0;
    std::vector<PekNode> items = parse_pekwm(menu_text);
    if (items.size() != 1 || items[0].children.size() != 1) {
        ADD_FAILURE() << "not a one-folder listing:\n" << menu_text;
        return icons;
    }
    const PekNode& folder = items[0].children[0];
    for (const PekNode& node : folder.children) {
        if (node.key == "Icon") {
            icons.push_back(node.value);
        } else if (node.key == "Entry" || node.key == "Submenu") {
            ++entries;
            const PekNode* icon = node.child("Icon");
            icons.push_back(icon != nullptr ? icon->value : "");
        }
    }
    return icons;
}

// The entries of the one folder listed in the file `printed` so far; 0
// while it is not whole.
std::size_t entries_printed(const std::string& printed)
{
    std::vector<PekNode> items;
    try {
        items = parse_pekwm(read_file(printed));
    } catch (const std::runtime_error&) {
        return 0;
    }
    if (items.size() != 1 || items[0].children.size() != 1)
        return 0;
    std::size_t entries = 0;
    for (const PekNode& node : items[0].children[0].children)
        entries += node.key == "Entry" || node.key == "Submenu";
    return entries;
}

// The width of a PNG file, 0 when it is none.
int png_width(const std::string& path)
{
    const std::string head = read_file(path).substr(0, 24);
    if (head.size() < 24 || head.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0)
        return 0;
    int width = 0;
    for (int i = 16; i < 20; ++i)
        width = width << 8 | static_cast<unsigned char>(head[i]);
    return width;
}

// What the plain listing shows: where labels start, and how wide it is.
struct Plain {
    int labelLeft = 0, width = 0;
};

// The labels' rows of the `entries` last bands (the title's may go with
// the first), checked to be there.
std::vector<std::pair<int, int>> entry_rows(const MenuPicture& menu, int from, std::size_t entries,
                                            const std::string& name)
{
    std::vector<std::pair<int, int>> rows = menu.bands(from, menu.width());
    EXPECT_GE(rows.size(), entries) << name << ": fewer labels than entries drawn";
    if (rows.size() > entries)
        rows.erase(rows.begin(), rows.end() - static_cast<std::ptrdiff_t>(entries));
    return rows;
}

class PekwmTypeIcons : public RealPekwm {
protected:
    void SetUp() override
    {
        RealPekwm::SetUp();
        if (IsSkipped())
            return;
        RunResult info = run({build.pekwm, "--info"});
        ASSERT_NE((info.out + info.err).find("image-png"), std::string::npos)
            << "PekWM " << build.version << " was built without PNG images:\n"
            << info.out << info.err;
    }

    // Opens root item `item`'s folder, saves it as `name` once a row is
    // drawn for each entry printed in `printed` (PekWM maps a menu before
    // it draws it), and returns it. The rows are counted from column
    // `from` on: icons of rows next to each other may touch.
    MenuPicture show(PekwmSession& pekwm, int item, const std::string& name, const std::string& printed,
                     int from = 0)
    {
        pekwm.openMenu(item, {0});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            pekwm.screenshot(name);
            MenuPicture menu(shot_path(build, name), top_menu(pekwm.display()));
            const std::size_t entries = entries_printed(printed);
            if ((entries > 0 && menu.bands(from, menu.width()).size() >= entries) ||
                std::chrono::steady_clock::now() > deadline)
                return menu;
        }
    }

    // The plain listing, root item `item`: the layout the icons add to;
    // its picture named after `test` (tests run side by side).
    Plain plain(PekwmSession& pekwm, int item, const std::string& printed, const std::string& test)
    {
        MenuPicture menu = show(pekwm, item, "quillfold-type-icons-" + test + "-plain", printed);
        pekwm.closeMenus();
        std::size_t entries = 0;
        icons_of(read_file(printed), entries);
        Plain out{menu.width(), menu.width()};
        for (const auto& [top, bottom] : entry_rows(menu, 0, entries, "plain"))
            out.labelLeft = std::min(out.labelLeft, menu.leftmost(top, bottom));
        return out;
    }
};

} // namespace

// The cache at its default place, under a home that is hard to quote.
TEST_P(PekwmTypeIcons, EveryEntryDrawsTheIconOfItsType)
{
    TempDir tmp;
    const std::string dir = typed_folder(tmp);
    const std::string home = tmp.mkdir("h \"q\\ #x");
    const std::string cache = home + "/.cache/quillfold/";
    const std::string log = tmp / "pekwm.log";
    struct Case {
        std::string name, options, iconsUnder;
        int size;
    };
    const std::vector<Case> cases = {
        {"adwaita", "--type-icons --icon-theme=Adwaita", "/usr/share/icons/Adwaita/", 16},
        {"papirus", "--type-icons --icon-theme=Papirus", cache, 16},
        {"papirus-32", "--type-icons --icon-theme=Papirus --icon-size=32", cache, 32},
    };
    std::vector<RootItem> root = {{"plain", listing("", dir, tmp / "plain.menu")}};
    for (const Case& c : cases)
        root.push_back({c.name, listing(c.options, dir, tmp / (c.name + ".menu"))});
    // Nested levels run with PekWM's environment: the home is PekWM's.
    PekwmSession pekwm(logged(build, tmp, log), tmp, root, {{"HOME", home}, {"XDG_CACHE_HOME", ""}});
    const Plain reference = plain(pekwm, 0, tmp / "plain.menu", "every-entry");

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::size_t logged_before = read_file(log).size();
        MenuPicture menu = show(pekwm, static_cast<int>(i) + 1, "quillfold-type-icons-" + c.name,
                                tmp / (c.name + ".menu"), reference.labelLeft + kDrawnIcon);
        pekwm.closeMenus();

        std::size_t entries = 0;
        for (const std::string& icon : icons_of(read_file(tmp / (c.name + ".menu")), entries)) {
            EXPECT_EQ(icon.compare(0, c.iconsUnder.size(), c.iconsUnder), 0) << icon;
            EXPECT_EQ(icon.find('$'), std::string::npos) << icon;
            if (c.iconsUnder == cache)
                EXPECT_EQ(png_width(icon), c.size) << icon << " is not a PNG of the size asked for";
            else
                EXPECT_GT(png_width(icon), 0) << icon << " is not a PNG";
        }
        EXPECT_EQ(entries, 9u);

        // The icons' column, at the left of each label.
        const int column = menu.width() - reference.width;
        ASSERT_EQ(column, kDrawnIcon) << "no room made for icons drawn " << kDrawnIcon << " wide";
        std::vector<std::pair<int, int>> rows = entry_rows(menu, reference.labelLeft + column, entries, c.name);
        // An icon covers much of its square beside the label's rows; a
        // blank one leaves at most a neighbour's edge there.
        for (std::size_t e = 0; e < rows.size(); ++e) {
            EXPECT_GE(menu.inked(reference.labelLeft, reference.labelLeft + column - 1, rows[e].first, rows[e].second),
                      kDrawnIcon * 2)
                << "entry " << e << " has no icon drawn, in " << shot_path(build, "quillfold-type-icons-" + c.name);
        }
        EXPECT_EQ(image_warnings(read_file(log).substr(logged_before), tmp), "");
    }
}

// A cache path with `$`: quillfold names none of its PNGs, and PekWM shows
// the entries without icons at once, and goes on.
TEST_P(PekwmTypeIcons, DollarInTheCachePathLeavesItsIconsOut)
{
    TempDir tmp;
    const std::string dir = typed_folder(tmp);
    struct Case {
        std::string name;
        Settings env;
    };
    const std::vector<Case> cases = {
        {"dollar-home", {{"HOME", tmp.mkdir("x$_HOME")}, {"XDG_CACHE_HOME", ""}}},
        {"dollar-cache", {{"HOME", tmp.mkdir("h")}, {"XDG_CACHE_HOME", tmp.mkdir("c${HOME}")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir run;  // PekWM's configuration, one for each
        const std::string log = run / "pekwm.log";
        const std::string printed = run / "listed.menu";
        PekwmSession pekwm(logged(build, run, log), run,
                           {{"plain", listing("", dir, run / "plain.menu")},
                            {c.name, listing("--type-icons --icon-theme=Papirus", dir, printed)}},
                           c.env);
        const Plain reference = plain(pekwm, 0, run / "plain.menu", c.name);
        const std::size_t logged_before = read_file(log).size();
        MenuPicture menu = show(pekwm, 1, "quillfold-type-icons-" + c.name, printed);
        pekwm.closeMenus();

        std::size_t entries = 0;
        for (const std::string& icon : icons_of(read_file(printed), entries))
            EXPECT_EQ(icon, "") << "Papirus has SVG icons only, and their PNGs cannot be named";
        EXPECT_EQ(entries, 9u);
        EXPECT_EQ(menu.width(), reference.width) << "room made for icons";
        std::string warned = image_warnings(read_file(log).substr(logged_before), tmp);
        if (reading() == PekwmVersion::v0_1)
            warned = without_blank_icon_warnings(warned);
        EXPECT_EQ(warned, "");
        // Still taking keys.
        pekwm.openMenu(1, {0});
        pekwm.closeMenus();
    }
}

INSTANTIATE_FOR_EACH_PEKWM(PekwmTypeIcons);
