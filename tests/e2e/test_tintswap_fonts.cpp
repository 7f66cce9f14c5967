// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The font menus: --fonts lists the families as fontconfig's own fc-list
// lists them (a fontconfig of the test's own, over copies of DejaVu), and
// the Fonts submenu of --look; what each entry runs in each PekWM's
// reading; fontconfig missing or failing.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "font_fixture.hpp"
#include "pekwm_menu.hpp"
#include "tintswap_fixture.hpp"

namespace {

const std::string kMark = " \xe2\x9c\x93";
// A family that every menu form and shell must carry whole.
const std::string kHostile = "it's \"odd\" $HOME `id` \\ ; & $_HOME %1% \xc3\xa9";

class Fonts : public Gtk3 {
protected:
    void SetUp() override
    {
        Gtk3::SetUp();
        const std::string missing = font_fixture_missing();
        if (!missing.empty())
            GTEST_SKIP() << missing;
        leaveTheSessionBusOut();
        // Each font renamed at scan time: one family of two fonts, whose
        // bold one has a second (localised) name; a hostile name; byte order
        // (capitals, then small letters, then bytes past ASCII); a name with
        // a tab, which no setting holds.
        fontsConf = make_font_fixture(tmp, "fonts",
                                      {{"DejaVuSans.ttf", {}},
                                       {"DejaVuSans-Bold.ttf", {"DejaVu Sans", "DejaVu Sans Lokalisiert"}},
                                       {"DejaVuSerif.ttf", {kHostile, "Second Name"}},
                                       {"DejaVuSerif-Bold.ttf", {"\xc3\x84rger Sans"}},
                                       {"DejaVuSansMono.ttf", {"small letters"}},
                                       {"DejaVuSansMono-Bold.ttf", {"Tab\there"}}});
        env["FONTCONFIG_FILE"] = fontsConf;
        env["FONTCONFIG_PATH"] = std::nullopt;
        env["FONTCONFIG_SYSROOT"] = std::nullopt;
        record = tmp / "record";
        tmp.write("record", "#!/bin/sh\nprintf '%s\\036' \"$@\" > \"$0.args\"\n");
        ::chmod(record.c_str(), 0755);
    }

    // What the entry runs, as PekWM `version` runs it, with tintswap
    // replaced by a script that keeps its arguments.
    std::vector<std::string> runs(const PekNode& entry, PekwmVersion version)
    {
        const std::vector<PekAction> actions = entry_actions(entry, {{"HOME", home}}, version);
        if (actions.size() != 1)
            return {"(" + std::to_string(actions.size()) + " actions)"};
        std::vector<std::string> argv = action_argv(actions[0], version);
        if (argv.empty())
            return {"(nothing run)"};
        const std::string own = self();
        if (argv[0] == "/bin/sh") {
            const std::size_t at = argv[2].find(own);
            if (at != std::string::npos)
                argv[2].replace(at, own.size(), record);
            argv[2] += "\nwait";
        } else if (argv[0] == own) {
            argv[0] = record;
        }
        std::filesystem::remove(record + ".args");
        run(argv);
        std::vector<std::string> args;
        const std::string kept = read_file(record + ".args");
        for (std::size_t at = 0; at < kept.size();) {
            const std::size_t end = kept.find('\x1e', at);
            args.push_back(kept.substr(at, end - at));
            at = end + 1;
        }
        return args;
    }

    std::string fontsConf, record;
};

// The submenu `name` among `items`, or null.
const PekNode* submenu(const std::vector<PekNode>& items, const std::string& name)
{
    for (const PekNode& item : items) {
        if (item.key == "Submenu" && item.value == name)
            return &item;
    }
    return nullptr;
}

// The entries right in `menu` (not in its submenus).
std::vector<const PekNode*> entries_of(const PekNode& menu)
{
    std::vector<const PekNode*> found;
    for (const PekNode& item : menu.children) {
        if (item.key == "Entry")
            found.push_back(&item);
    }
    return found;
}

} // namespace

// Each font's first family name once, in byte order: as fc-list lists them
// under the same fontconfig, but for the name no setting can hold.
TEST_F(Fonts, TheFamiliesAreFontconfigsFirstNames)
{
    const std::vector<std::string> judged = families_by_fc_list(fontsConf);
    const std::vector<std::string> want = {"DejaVu Sans", kHostile, "small letters", "\xc3\x84rger Sans"};
    std::vector<std::string> held;
    for (const std::string& name : judged) {
        if (name.find('\t') == std::string::npos)
            held.push_back(name);
    }
    ASSERT_EQ(held, want) << "fc-list lists the fixture otherwise";
    ASSERT_EQ(judged.size(), want.size() + 1) << "fc-list lists the fixture otherwise";

    RunResult names = tintswap({"--fonts", "--no-menu"});
    EXPECT_EQ(names.status, 0) << names.err;
    EXPECT_EQ(names.err, "");
    std::string lines;
    for (const std::string& name : want)
        lines += name + "\n";
    EXPECT_EQ(names.out, lines);
    EXPECT_EQ(tintswap({"-l", "--fonts", "--no-menu"}).out, lines);

    RunResult menu = tintswap({"--fonts"});
    EXPECT_EQ(menu.status, 0) << menu.err;
    std::vector<std::string> labels;
    const std::vector<PekNode> items = parse_pekwm(menu.out);
    for (const PekNode* entry : all_entries(items))
        labels.push_back(entry->value);
    EXPECT_EQ(labels, want) << menu.out;
}

// Every entry of --fonts runs tintswap --fonts -s FAMILY, the family
// whole, in each PekWM's reading; --pekwm is passed on.
TEST_F(Fonts, EachFamilyEntryPicksExactlyItsFamily)
{
    for (PekwmVersion version : all_pekwm_versions()) {
        const std::string pekwm = std::string("--pekwm=") + pekwm_version_name(version);
        RunResult menu = tintswap({pekwm, "--fonts"});
        ASSERT_EQ(menu.status, 0) << menu.err;
        const std::vector<PekNode> items = parse_pekwm(menu.out);
        const std::vector<const PekNode*> entries = all_entries(items);
        ASSERT_EQ(entries.size(), 4u) << menu.out;
        const std::string families[] = {"DejaVu Sans", kHostile, "small letters", "\xc3\x84rger Sans"};
        for (std::size_t i = 0; i < entries.size(); ++i)
            EXPECT_EQ(runs(*entries[i], version), (std::vector<std::string>{pekwm, "--fonts", "-s", families[i]}))
                << families[i] << " in PekWM " << pekwm_version_name(version);
    }
}

// The Fonts submenu, after Dark or light: Family a submenu filled by
// --fonts when it opens, then the fixed choices, each running its pick.
TEST_F(Fonts, TheLookMenusFontsSubmenuRunsEachPick)
{
    for (PekwmVersion version : all_pekwm_versions()) {
        const std::string pekwm = std::string("--pekwm=") + pekwm_version_name(version);
        RunResult menu = tintswap({pekwm, "--look"});
        ASSERT_EQ(menu.status, 0) << menu.err;
        const std::vector<PekNode> items = parse_pekwm(menu.out);
        const std::vector<PekNode>& top = items.front().children;
        std::vector<std::string> order;
        for (const PekNode& item : top) {
            if (item.key == "Submenu")
                order.push_back(item.value);
        }
        EXPECT_EQ(order, (std::vector<std::string>{"Icons", "Cursors", "Dark or light", "Fonts"}));
        const PekNode* fonts = submenu(top, "Fonts");
        ASSERT_NE(fonts, nullptr) << menu.out;

        EXPECT_EQ(entries_of(*fonts).size(), 0u) << menu.out;
        const PekNode* familyMenu = submenu(fonts->children, "Family");
        ASSERT_NE(familyMenu, nullptr) << menu.out;
        const std::vector<const PekNode*> family = entries_of(*familyMenu);
        ASSERT_EQ(family.size(), 1u) << menu.out;
        const std::vector<PekAction> nested = entry_actions(*family[0], {{"HOME", home}}, version);
        ASSERT_EQ(nested.size(), 1u);
        EXPECT_EQ(nested[0].keyword, "Dynamic");
        EXPECT_EQ(pekwm_shell_split(nested[0].rest), (std::vector<std::string>{self(), pekwm, "--fonts"}));

        const struct {
            const char* submenu;
            std::vector<std::string> labels;
            std::vector<std::string> args;  // of each entry's run
        } choices[] = {
            {"Size",
             {"8", "9", "10", "11", "12", "13", "14", "15", "16", "18", "20", "24"},
             {"--font-size=8", "--font-size=9", "--font-size=10", "--font-size=11", "--font-size=12",
              "--font-size=13", "--font-size=14", "--font-size=15", "--font-size=16", "--font-size=18",
              "--font-size=20", "--font-size=24"}},
            {"Smoothing",
             {"Greyscale", "Subpixel RGB", "Subpixel BGR", "Subpixel vertical RGB", "Subpixel vertical BGR", "None"},
             {"--antialias=gray", "--antialias=rgb", "--antialias=bgr", "--antialias=vrgb", "--antialias=vbgr",
              "--antialias=none"}},
            {"Hinting",
             {"None", "Slight", "Medium", "Full"},
             {"--hinting=none", "--hinting=slight", "--hinting=medium", "--hinting=full"}},
            {"DPI",
             {"96", "120", "144", "192", "The screen's own"},
             {"--dpi=96", "--dpi=120", "--dpi=144", "--dpi=192", "--dpi=screen"}},
        };
        std::vector<std::string> submenus;
        for (const PekNode& item : fonts->children) {
            if (item.key == "Submenu")
                submenus.push_back(item.value);
        }
        EXPECT_EQ(submenus, (std::vector<std::string>{"Family", "Size", "Smoothing", "Hinting", "DPI"}));
        for (const auto& choice : choices) {
            const PekNode* sub = submenu(fonts->children, choice.submenu);
            ASSERT_NE(sub, nullptr) << choice.submenu;
            const std::vector<const PekNode*> entries = entries_of(*sub);
            ASSERT_EQ(entries.size(), choice.labels.size()) << choice.submenu;
            for (std::size_t i = 0; i < entries.size(); ++i) {
                EXPECT_EQ(entries[i]->value, choice.labels[i]) << choice.submenu;
                EXPECT_EQ(runs(*entries[i], version), (std::vector<std::string>{pekwm, choice.args[i]}))
                    << choice.submenu << " " << choice.labels[i] << " in PekWM " << pekwm_version_name(version);
            }
        }
    }
}

// Without fontconfig, or with one that fails: a message naming the
// library, status 1, no menu; the other menus need none of it.
TEST_F(Fonts, FontconfigMissingOrFailing)
{
    const std::string notLibrary = tmp.mkdir("not-a-library");
    tmp.write("not-a-library/libfontconfig.so.1", "");
    const struct {
        const char* what;
        std::string dir;
        std::string said;
    } cases[] = {
        {"a file that is no library", notLibrary,
         "tintswap: cannot list the font families: " + notLibrary + "/libfontconfig.so.1: file too short\n"},
        {"a library without fontconfig's calls", FAKE_FONTCONFIG_DIR "/incomplete",
         "tintswap: cannot list the font families: libfontconfig.so.1 has no FcFontList\n"},
        {"a fontconfig that lists nothing", FAKE_FONTCONFIG_DIR "/failing",
         "tintswap: cannot list the font families: libfontconfig.so.1 could not list the fonts\n"},
    };
    for (const auto& c : cases) {
        env["LD_LIBRARY_PATH"] = c.dir;
        for (const std::vector<std::string>& args :
             std::vector<std::vector<std::string>>{{"--fonts"}, {"--fonts", "--no-menu"}}) {
            RunResult r = tintswap(args);
            EXPECT_EQ(r.status, 1) << c.what;
            EXPECT_EQ(r.err, c.said) << c.what;
            EXPECT_EQ(r.out, "") << c.what;
        }
        for (const std::vector<std::string>& args :
             std::vector<std::vector<std::string>>{{"--look"}, {}, {"--icons"}, {"--no-menu"}}) {
            RunResult r = tintswap(args);
            EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
            EXPECT_EQ(r.err, "") << c.what;
        }
    }
}

// The look menu reads no font list and opens no display: nothing of
// fontconfig is opened, no X connection made.
TEST_F(Fonts, TheLookMenuOpensNoFontconfigNorDisplay)
{
    if (run({"strace", "-o", "/dev/null", "-e", "trace=none", "/bin/true"}).status != 0)
        GTEST_SKIP() << "strace cannot trace here";
    const std::string log = tmp / "trace";
    RunResult r = tintswap({"--look"}, {"strace", "-f", "-qq", "-o", log, "-e", "trace=open,openat,connect"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string trace = read_file(log);
    EXPECT_EQ(trace.find("fontconfig"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("fonts.conf"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("connect("), std::string::npos) << trace;
    // The same tracing sees --fonts open fontconfig.
    RunResult fonts = tintswap({"--fonts"}, {"strace", "-f", "-qq", "-o", log, "-e", "trace=open,openat,connect"});
    ASSERT_EQ(fonts.status, 0) << fonts.err;
    EXPECT_NE(read_file(log).find("libfontconfig.so.1"), std::string::npos);
    EXPECT_NE(read_file(log).find(fontsConf), std::string::npos);
}

// The current family, size, smoothing, hinting and DPI are marked: as
// GTK 3's settings.ini names them on a home that tintswap never touched,
// then as the picks that tintswap made.
TEST_F(Fonts, TheCurrentFontsAreMarked)
{
    // The labels that end in the mark, submenu by submenu of Fonts; the
    // Family submenu's own label.
    auto marks = [&](const RunResult& look) {
        std::map<std::string, std::vector<std::string>> found;
        const std::vector<PekNode> items = parse_pekwm(look.out);
        const PekNode* fonts = submenu(items.front().children, "Fonts");
        if (fonts == nullptr)
            return found;
        for (const PekNode& sub : fonts->children) {
            if (sub.key != "Submenu")
                continue;
            if (sub.value.rfind("Family", 0) == 0)
                found["Family"].push_back(sub.value);
            for (const PekNode* entry : entries_of(sub)) {
                if (entry->value.size() > kMark.size() &&
                    entry->value.compare(entry->value.size() - kMark.size(), kMark.size(), kMark) == 0)
                    found[sub.value].push_back(entry->value);
            }
        }
        return found;
    };
    using Marks = std::map<std::string, std::vector<std::string>>;
    EXPECT_EQ(marks(tintswap({"--look"})), (Marks{{"Family", {"Family"}}})) << "nothing set, nothing marked";

    std::filesystem::create_directories(config + "/gtk-3.0");
    tmp.write("config/gtk-3.0/settings.ini",
              "[Settings]\ngtk-font-name=DejaVu Sans 11\ngtk-xft-antialias=1\ngtk-xft-rgba=rgb\n"
              "gtk-xft-hinting=1\ngtk-xft-hintstyle=hintslight\ngtk-xft-dpi=122880\n");
    EXPECT_EQ(marks(tintswap({"--look"})), (Marks{{"Family", {"Family: DejaVu Sans"}},
                                                 {"Size", {"11" + kMark}},
                                                 {"Smoothing", {"Subpixel RGB" + kMark}},
                                                 {"Hinting", {"Slight" + kMark}},
                                                 {"DPI", {"120" + kMark}}}));
    const std::vector<PekNode> families = parse_pekwm(tintswap({"--fonts"}).out);
    std::vector<std::string> marked;
    for (const PekNode* entry : all_entries(families)) {
        if (entry->value.find(kMark) != std::string::npos)
            marked.push_back(entry->value);
    }
    EXPECT_EQ(marked, std::vector<std::string>{"DejaVu Sans" + kMark});

    for (const std::vector<std::string>& pick : std::vector<std::vector<std::string>>{
             {"--fonts", "-s", "small letters"}, {"--font-size=14"}, {"--antialias=none"}, {"--hinting=full"}, {"--dpi=144"}}) {
        RunResult r = tintswap(pick);
        EXPECT_EQ(r.status, 0) << pick.back() << ": " << r.err;
    }
    EXPECT_EQ(marks(tintswap({"--look"})), (Marks{{"Family", {"Family: small letters"}},
                                                 {"Size", {"14" + kMark}},
                                                 {"Smoothing", {"None" + kMark}},
                                                 {"Hinting", {"Full" + kMark}},
                                                 {"DPI", {"144" + kMark}}}));
}
