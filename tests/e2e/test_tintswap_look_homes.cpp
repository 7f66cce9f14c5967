// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The icon, cursor and dark-or-light switches on the homes that people
// have: files that appearance tools and older tintswaps wrote, X resources
// of their own, files that must not be switched. A real xsettingsd, real
// GTK+ 2.0, xrdb, Xvfb.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "pekwm_menu.hpp"
#include "pekwm_text.hpp"
#include "tintswap_fixture.hpp"

namespace fs = std::filesystem;

namespace {

const std::string kCheck = " \xe2\x9c\x93";
const std::string kHard = "it's \"x\" $y";  // a folder name PekWM and the shell both take apart

// `text` with `from`, found once, put as `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from << " in " << text;
    if (at == std::string::npos)
        return text;
    EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from << " twice in " << text;
    return text.replace(at, from.size(), to);
}

std::string placed(std::string text, const std::map<std::string, std::string>& words)
{
    for (const auto& [word, value] : words) {
        for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + value.size()))
            text.replace(at, word.size(), value);
    }
    return text;
}

// What a home holds: each file's type, bytes and modification time.
struct Entry {
    fs::file_type type;
    std::string bytes;
    timespec mtime;
    bool operator==(const Entry& o) const
    {
        return type == o.type && bytes == o.bytes && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

std::map<std::string, Entry> snapshot(const std::vector<std::string>& tops)
{
    std::map<std::string, Entry> files;
    for (const std::string& top : tops) {
        for (const auto& item : fs::recursive_directory_iterator(top)) {
            struct stat st;
            ::lstat(item.path().c_str(), &st);
            const fs::file_type type = item.symlink_status().type();
            files[item.path()] = {type, type == fs::file_type::regular ? read_file(item.path()) : "", st.st_mtim};
        }
    }
    return files;
}

class LookHome : public Gtk3 {
protected:
    void SetUp() override
    {
        Gtk3::SetUp();
        icons = tmp.mkdir("prefix/share/icons");
        env["QT_QPA_PLATFORMTHEME"] = std::nullopt;
        env["DBUS_SESSION_BUS_ADDRESS"] = "disabled:";
        for (const char* name : {"OldIcons", "NewIcons"})
            iconTheme(name);
        for (const char* name : {"OldCursors", "NewCursors"})
            cursorTheme(name);
        theme3(user, "Old", "#ff0000");
        newTheme = theme3(user, "New", "#0000ff");
        cursorIndex = home + "/.icons/default/index.theme";
        qt5 = config + "/qt5ct/qt5ct.conf";
        xsettings = home + "/.xsettingsd";
    }

    std::string iconTheme(const std::string& name) const
    {
        const std::string dir = icons + "/" + name;
        fs::create_directories(dir + "/16x16/apps");
        std::ofstream(dir + "/index.theme") << "[Icon Theme]\nName=" << name
                                            << "\nDirectories=16x16/apps\n\n[16x16/apps]\nSize=16\n";
        return dir;
    }

    // With a real cursor in it where DMZ-White is installed.
    std::string cursorTheme(const std::string& name) const
    {
        const std::string dir = icons + "/" + name + "/cursors";
        fs::create_directories(dir);
        const std::string pointer = "/usr/share/icons/DMZ-White/cursors/left_ptr";
        if (fs::exists(pointer))
            fs::copy_file(fs::canonical(pointer), dir + "/left_ptr");
        return dir;
    }

    void write(const std::string& path, const std::string& text) const
    {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    RunOptions onDisplay() const
    {
        RunOptions options;
        options.env["DISPLAY"] = x.display();
        return options;
    }

    // The display's X resources, as xrdb reads them.
    std::string resources() const { return run({"xrdb", "-global", "-query"}, onDisplay()).out; }

    void mergeResources(const std::string& text) const
    {
        RunOptions options = onDisplay();
        options.input = text;
        ASSERT_EQ(run({"xrdb", "-nocpp", "-merge", "-"}, options).status, 0);
    }

    // The line of setting `name` that screen 0's manager publishes.
    std::string publishedLine(const std::string& name) const
    {
        const std::string out = run({"dump_xsettings"}, onDisplay()).out;
        for (std::size_t at = 0; at < out.size();) {
            std::size_t end = out.find('\n', at);
            end = end == std::string::npos ? out.size() : end;
            const std::string line = out.substr(at, end - at);
            if (line.compare(0, name.size() + 1, name + " ") == 0)
                return line;
            at = end + 1;
        }
        return "";
    }

    std::string icons, newTheme, cursorIndex, qt5, xsettings;
};

// The files that every home below has beside ~/.gtkrc-2.0 and settings.ini.
const char kCursorIndex[] = "[Icon Theme]\nName=Default\nComment=Default Cursor Theme\nInherits=OldCursors\n"
                            "Example=left_ptr\n";
const char kQt5ct[] = "[Appearance]\ncolor_scheme_path=/usr/share/qt5ct/colors/airy.conf\ncustom_palette=false\n"
                      "icon_theme=OldIcons\nstandard_dialogs=default\nstyle=Fusion\n\n[Fonts]\n"
                      "fixed=@Variant(\\0\\0\\0@\\0\\0\\0\\x12\\0M\\0o\\0n\\0o\\0s\\0p\\0\\x61\\0\\x63\\0\\x65@$\\0\\0"
                      "\\0\\0\\0\\0\\xff\\xff\\xff\\xff\\x5\\x1\\0\\x32\\x10)\n"
                      "general=@Variant(\\0\\0\\0@\\0\\0\\0\\x6\\0S\\0\\x61\\0n\\0s@$\\0\\0\\0\\0\\0\\0\\xff\\xff"
                      "\\xff\\xff\\x5\\x1\\0\\x32\\x10)\n\n[Interface]\nactivate_item_on_single_click=1\n"
                      "buttonbox_layout=0\ncursor_flash_time=1000\ndialog_buttons_have_icons=1\n"
                      "double_click_interval=400\ngui_effects=@Invalid()\nmenus_have_icons=true\n"
                      "stylesheets=@Invalid()\ntoolbutton_style=4\nwheel_scroll_lines=3\n";
const char kXsettingsd[] = "Net/ThemeName \"Old\"\nNet/IconThemeName \"OldIcons\"\nGtk/CursorThemeName \"OldCursors\"\n"
                           "Gtk/CursorThemeSize 24\nXft/DPI 98304\nXft/Antialias 1\n";
const char kResources[] = "Xft.dpi: 120\nXft.antialias: true\nXcursor.theme: OldCursors\nXcursor.size: 24\n"
                          "XTerm*vt100.translations: #override \\\n"
                          "    Ctrl <Key>v: insert-selection(CLIPBOARD) \\n\\\n"
                          "    Ctrl <Key>c: copy-selection(CLIPBOARD)\n"
                          "*background: #101010\n";

// A home as an appearance tool or an older tintswap left it: ~/.gtkrc-2.0
// and settings.ini before, after the icon, cursor and dark switches, and
// after a GTK theme switch then. HOME and THEMES stand for their folders.
struct HomeCase {
    const char* name;
    std::string rc, rcAfterLook, rcAfterTheme;
    std::string ini, iniAfterLook;
};

const char kLxappearanceRc[] =
    "# DO NOT EDIT! This file will be overwritten by LXAppearance.\n"
    "# Any customization should be done in ~/.gtkrc-2.0.mine instead.\n"
    "\n"
    "include \"HOME/.gtkrc-2.0.mine\"\n"
    "gtk-theme-name=\"Old\"\n"
    "gtk-icon-theme-name=\"OldIcons\"\n"
    "gtk-font-name=\"Sans 10\"\n"
    "gtk-cursor-theme-name=\"OldCursors\"\n"
    "gtk-cursor-theme-size=24\n"
    "gtk-toolbar-style=GTK_TOOLBAR_BOTH\n"
    "gtk-button-images=1\n";

const char kToolsIni[] = "[Settings]\n"
                         "gtk-theme-name=Old\n"
                         "gtk-icon-theme-name=OldIcons\n"
                         "gtk-font-name=Sans 10\n"
                         "gtk-cursor-theme-name=OldCursors\n"
                         "gtk-cursor-theme-size=24\n"
                         "gtk-toolbar-style=GTK_TOOLBAR_BOTH\n"
                         "gtk-xft-antialias=1\n"
                         "gtk-xft-rgba=rgb\n";

const char kTintswapRc[] = "include \"THEMES/Old/gtk-2.0/gtkrc\"\n"
                           "###-- Added by tintswap don't change anything before this line\n"
                           "\n"
                           "gtk-font-name = \"Sans 10\"\n"
                           "#include \"/usr/share/themes/Older/gtk-2.0/gtkrc\"\n"
                           "gtk-key-theme-name = \"Emacs\" # gtk-icon-theme-name = \"Kept\"\n";

const char kCommentedIni[] = "# by hand\n"
                             "[Settings]\r\n"
                             "gtk-theme-name=Old\r\n"
                             "; gtk-icon-theme-name=Commented\r\n"
                             "# gtk-application-prefer-dark-theme=0\r\n"
                             "gtk-font-name=Sans 10\r\n"
                             "\r\n"
                             "[Other]\r\n"
                             "gtk-icon-theme-name=Kept\r\n";

const HomeCase kHomes[] = {
    {"Lxappearance", kLxappearanceRc,
     placed(kLxappearanceRc, {{"=\"OldIcons\"", "=\"NewIcons\""}, {"=\"OldCursors\"", "=\"NewCursors\""}}),
     "include \"THEMES/New/gtk-2.0/gtkrc\"\n###-- Added by tintswap don't change anything before this line\n\n" +
         placed(kLxappearanceRc, {{"=\"OldIcons\"", "=\"NewIcons\""}, {"=\"OldCursors\"", "=\"NewCursors\""},
                                  {"=\"Old\"", "=\"New\""}}),
     kToolsIni,
     placed(kToolsIni, {{"=OldIcons", "=NewIcons"}, {"=OldCursors", "=NewCursors"},
                        {"[Settings]\n", "[Settings]\ngtk-application-prefer-dark-theme=true\n"}})},
    {"OlderTintswap", kTintswapRc,
     std::string(kTintswapRc) + "gtk-icon-theme-name = \"NewIcons\"\ngtk-cursor-theme-name = \"NewCursors\"\n",
     "include \"THEMES/New/gtk-2.0/gtkrc\"\n###-- Added by tintswap don't change anything before this line\n\n"
     "gtk-font-name = \"Sans 10\"\n"
     "#include \"/usr/share/themes/Older/gtk-2.0/gtkrc\"\n"
     "gtk-key-theme-name = \"Emacs\" # gtk-icon-theme-name = \"Kept\"\n"
     "gtk-icon-theme-name = \"NewIcons\"\ngtk-cursor-theme-name = \"NewCursors\"\n",
     kCommentedIni,
     placed(kCommentedIni, {{"[Settings]\r\n", "[Settings]\r\ngtk-application-prefer-dark-theme=true\r\n"
                                               "gtk-cursor-theme-name=NewCursors\r\ngtk-icon-theme-name=NewIcons\r\n"}})},
};

class LookHomes : public LookHome, public testing::WithParamInterface<HomeCase> {};

} // namespace

// Icons, cursors and dark: the picked settings change in each file that
// holds them, and every other byte stays; a GTK theme switch later keeps
// them. The running xsettingsd publishes the picks; GTK+ 2.0 still reads
// the rest of ~/.gtkrc-2.0.
TEST_P(LookHomes, OnlyThePickedSettingsChange)
{
    const HomeCase& c = GetParam();
    const std::map<std::string, std::string> dirs = {{"HOME", home}, {"THEMES", user}};
    write(rc, placed(c.rc, dirs));
    write(home + "/.gtkrc-2.0.mine", "gtk-menu-images = 1\n");
    for (const char* version : {"gtk-3.0", "gtk-4.0"})
        write(ini(version), c.ini);
    write(cursorIndex, kCursorIndex);
    write(qt5, kQt5ct);
    write(xsettings, kXsettingsd);
    mergeResources(kResources);
    const std::string resourcesBefore = resources();
    ASSERT_NE(resourcesBefore.find("Xcursor.theme:\tOldCursors\n"), std::string::npos) << resourcesBefore;
    RunOptions options;
    options.env = env;
    options.cwd = home;
    Background xsettingsd({"xsettingsd"}, options);
    ASSERT_TRUE(publishes("Old"));

    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--icons", "-s", "NewIcons"}, {"--cursors", "-s", "NewCursors"}, {"--scheme=dark"}}) {
        RunResult r = tintswap(args);
        EXPECT_EQ(r.status, 0) << args[0] << ": " << r.err;
    }
    EXPECT_EQ(read_file(rc), placed(c.rcAfterLook, dirs));
    EXPECT_EQ(read_file(home + "/.gtkrc-2.0.mine"), "gtk-menu-images = 1\n");
    // GTK 4's without prefer-dark, on which libadwaita warns.
    const std::string crlf = c.iniAfterLook.find("true\r\n") != std::string::npos ? "\r\n" : "\n";
    const std::string ini4 = replaced(c.iniAfterLook, "gtk-application-prefer-dark-theme=true" + crlf, "");
    EXPECT_EQ(read_file(ini("gtk-3.0")), c.iniAfterLook);
    EXPECT_EQ(read_file(ini("gtk-4.0")), ini4);
    EXPECT_EQ(read_file(cursorIndex), replaced(kCursorIndex, "=OldCursors\n", "=NewCursors\n"));
    std::string qt = replaced(kQt5ct, "=OldIcons\n", "=NewIcons\n");
    if (::access("/usr/share/qt5ct/colors/darker.conf", R_OK) == 0)
        qt = replaced(replaced(qt, "custom_palette=false", "custom_palette=true"), "colors/airy.conf",
                      "colors/darker.conf");
    EXPECT_EQ(read_file(qt5), qt);
    EXPECT_FALSE(fs::exists(config + "/qt6ct")) << "a Qt tool the session does not use";
    EXPECT_EQ(read_file(xsettings), replaced(replaced(kXsettingsd, "\"OldIcons\"", "\"NewIcons\""), "\"OldCursors\"",
                                             "\"NewCursors\""));
    EXPECT_EQ(publishedLine("Net/IconThemeName"), "Net/IconThemeName \"NewIcons\"");
    EXPECT_EQ(publishedLine("Gtk/CursorThemeName"), "Gtk/CursorThemeName \"NewCursors\"");
    EXPECT_EQ(publishedLine("Net/ThemeName"), "Net/ThemeName \"Old\"");
    EXPECT_EQ(resources(), replaced(resourcesBefore, "Xcursor.theme:\tOldCursors\n", "Xcursor.theme:\tNewCursors\n"));
    if (!std::string(GTK_PROBE_BIN).empty()) {
        Background font({GTK_PROBE_BIN}, options);
        EXPECT_EQ(font.waitForLine([](const std::string& l) { return l.rfind("font ", 0) == 0; }), "font Sans 10")
            << "GTK+ 2.0 reads ~/.gtkrc-2.0 past the switched lines";
    }

    RunResult theme = tintswap({"--gtk3", "-s", "New"});
    EXPECT_EQ(theme.status, 0) << theme.err;
    EXPECT_EQ(read_file(rc), placed(c.rcAfterTheme, dirs));
    EXPECT_EQ(read_file(ini("gtk-3.0")), replaced(c.iniAfterLook, "gtk-theme-name=Old", "gtk-theme-name=New"));
    EXPECT_EQ(read_file(ini("gtk-4.0")), replaced(ini4, "gtk-theme-name=Old", "gtk-theme-name=New"));
    EXPECT_EQ(publishedLine("Net/IconThemeName"), "Net/IconThemeName \"NewIcons\"");
    EXPECT_EQ(read_file(cursorIndex), replaced(kCursorIndex, "=OldCursors\n", "=NewCursors\n"));
}

INSTANTIATE_TEST_SUITE_P(Homes, LookHomes, testing::ValuesIn(kHomes),
                         [](const testing::TestParamInfo<HomeCase>& info) { return info.param.name; });

// A resource continued over lines stays whole, even where a continuation
// line reads like the cursor theme's.
TEST_F(LookHome, ContinuedResourcesStayWhole)
{
    const std::string before = "a.b:\tone \\\nXcursor.theme: inside\nXcursor.theme:\tOld\\\nCursors\nXft.dpi:\t96\n";
    ASSERT_EQ(run({"xprop", "-root", "-format", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER", before},
                  onDisplay()).status,
              0);
    ASSERT_EQ(resources(), before);
    RunResult r = tintswap({"--cursors", "-s", "NewCursors"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(resources(), "a.b:\tone \\\nXcursor.theme: inside\nXcursor.theme:\tNewCursors\nXft.dpi:\t96\n");
}

// A switch that cannot be made writes nothing: not a file, not a
// resource, not a manager's setting. It says why, naming the file.
TEST_F(LookHome, ARefusedSwitchWritesNothing)
{
    fs::create_directories(icons + "/Bad\nName/cursors");
    std::ofstream(icons + "/Bad\nName/index.theme") << "[Icon Theme]\nDirectories=a\n";
    const std::string ini3 = ini("gtk-3.0");
    const std::vector<std::vector<std::string>> look = {
        {"--icons", "-s", "NewIcons"}, {"--cursors", "-s", "NewCursors"}, {"--scheme=dark"}};
    struct Refusal {
        const char* what;
        std::vector<std::vector<std::string>> runs;
        std::function<void()> spoil;
        bool unprivileged;
        std::string message;
    };
    const Refusal refusals[] = {
        {"unknown icon theme", {{"--icons", "-s", "Missing"}}, [] {}, false,
         "tintswap: no icon theme named 'Missing' in "},
        {"unknown cursor theme", {{"--cursors", "-s", "Missing"}}, [] {}, false,
         "tintswap: no cursor theme named 'Missing' in "},
        {"icon theme with a newline", {{"--icons", "-s", "Bad\nName"}}, [] {}, false,
         "tintswap: 'Bad\nName' is not a name that GTK 3's settings can hold"},
        {"cursor theme with a newline", {{"--cursors", "-s", "Bad\nName"}}, [] {}, false,
         "tintswap: 'Bad\nName' is not a name that GTK 3's settings can hold"},
        {"read-only settings.ini", look, [&] { ::chmod(ini3.c_str(), 0444); }, false,
         "tintswap: " + ini3 + " is read-only (mode 0444)"},
        {"settings.ini in a folder the user cannot write", look,
         [&] {
             if (running_as_root()) {
                 for (const std::string& top : {home, config, tmp / "runtime"}) {
                     (void)!::chown(top.c_str(), 65534, 65534);
                     for (const auto& item : fs::recursive_directory_iterator(top))
                         (void)!::lchown(item.path().c_str(), 65534, 65534);
                 }
             }
             ::chmod((config + "/gtk-3.0").c_str(), 0555);
         },
         true, "tintswap: cannot write a new file in " + config + "/gtk-3.0: Permission denied; nothing changed"},
        {"settings.ini that is a folder", look,
         [&] {
             fs::remove(ini3);
             fs::create_directory(ini3);
             std::ofstream(ini3 + "/inside") << "x\n";
         },
         false, "tintswap: cannot read " + ini3 + ": not a regular file; nothing changed"},
    };
    for (const Refusal& refusal : refusals) {
        fs::remove_all(home);
        fs::remove_all(config);
        fs::create_directories(user);
        theme3(user, "Old", "#ff0000");
        write(rc, placed(kLxappearanceRc, {{"HOME", home}}));
        for (const char* version : {"gtk-3.0", "gtk-4.0"})
            write(ini(version), kToolsIni);
        write(cursorIndex, kCursorIndex);
        write(qt5, kQt5ct);
        write(xsettings, kXsettingsd);
        refusal.spoil();
        RunOptions options;
        options.env = env;
        options.cwd = home;
        Background xsettingsd({"xsettingsd"}, options);
        ASSERT_TRUE(publishes("Old")) << refusal.what;
        mergeResources(kResources);
        const std::string resourcesBefore = resources();
        const std::string dump = run({"dump_xsettings"}, onDisplay()).out;
        const auto before = snapshot({home, config});
        for (const std::vector<std::string>& args : refusal.runs) {
            RunResult r = refusal.unprivileged ? tintswap_unprivileged(args) : tintswap(args);
            EXPECT_EQ(r.status, 1) << refusal.what << ", " << args[0];
            EXPECT_NE(r.err.find(refusal.message), std::string::npos) << refusal.what << ", " << args[0] << ": " << r.err;
            EXPECT_NE(r.err.find("nothing changed"), std::string::npos) << refusal.what << ": " << r.err;
            const auto after = snapshot({home, config});
            for (const auto& [path, entry] : after) {
                auto was = before.find(path);
                EXPECT_TRUE(was != before.end() && was->second == entry) << refusal.what << ", " << args[0] << ": " << path;
            }
            EXPECT_EQ(after.size(), before.size()) << refusal.what << ", " << args[0];
            EXPECT_EQ(resources(), resourcesBefore) << refusal.what << ", " << args[0];
            EXPECT_EQ(run({"dump_xsettings"}, onDisplay()).out, dump) << refusal.what << ", " << args[0];
        }
        xsettingsd.stop();
        for (int i = 0; i < 250 && !published().empty(); ++i)  // its selection let go before the next starts
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ::chmod((config + "/gtk-3.0").c_str(), 0755);
        (void)!::chown((tmp / "runtime").c_str(), ::geteuid(), ::getegid());  // the lock's folder, ours again
    }
}

// A FIFO where a file of the switch should be holds nothing up: the switch
// says so, the menus list. A huge file is switched like a small one.
TEST_F(LookHome, FifosAndHugeFilesHoldNothingUp)
{
    const std::vector<std::string> bounded = {"timeout", "120"};  // a hang ends as status 124
    struct Odd {
        std::string path;
        std::vector<std::vector<std::string>> switches;
        std::string head, headAfter;
    };
    const Odd odds[] = {
        {cursorIndex, {{"--cursors", "-s", "NewCursors"}}, kCursorIndex,
         replaced(kCursorIndex, "=OldCursors\n", "=NewCursors\n")},
        {qt5, {{"--icons", "-s", "NewIcons"}, {"--scheme=light"}}, kQt5ct, replaced(kQt5ct, "=OldIcons\n", "=NewIcons\n")},
    };
    for (const Odd& odd : odds) {
        fs::create_directories(fs::path(odd.path).parent_path());
        fs::remove(odd.path);
        ASSERT_EQ(::mkfifo(odd.path.c_str(), 0644), 0);
        for (const std::vector<std::string>& args : odd.switches) {
            RunResult r = tintswap(args, bounded);
            EXPECT_EQ(r.status, 1) << odd.path << ", " << args[0] << ": " << r.err;
            EXPECT_EQ(r.err, "tintswap: cannot read " + odd.path + ": not a regular file; nothing changed\n");
        }
        for (const std::vector<std::string>& args :
             std::vector<std::vector<std::string>>{{"--look"}, {"--icons"}, {"--cursors"}, {"--cursors", "--no-menu"}}) {
            RunResult r = tintswap(args, bounded);
            EXPECT_EQ(r.status, 0) << odd.path << ", " << args[0] << ": " << r.err;
            EXPECT_NE(r.out.find(args[0] == "--icons" ? "NewIcons" : "NewCursors"), std::string::npos)
                << odd.path << ", " << args[0] << ": " << r.out;
        }
        EXPECT_EQ(fs::status(odd.path).type(), fs::file_type::fifo);

        // Icon themes whose index.theme is a FIFO or a folder: not listed.
        const std::string pipe = iconTheme("PipeIcons"), folder = iconTheme("FolderIcons");
        fs::remove(pipe + "/index.theme");
        ASSERT_EQ(::mkfifo((pipe + "/index.theme").c_str(), 0644), 0);
        fs::remove(folder + "/index.theme");
        fs::create_directory(folder + "/index.theme");
        const RunResult listed = tintswap({"--icons", "--no-menu"}, bounded);
        EXPECT_EQ(listed.status, 0) << listed.err;
        EXPECT_EQ(listed.out, "NewIcons\nOldIcons\n");
        fs::remove_all(pipe);
        fs::remove_all(folder);

        // 64 MiB after the groups, with no line end.
        fs::remove(odd.path);
        write(odd.path, odd.head);
        fs::resize_file(odd.path, 64u << 20);
        const std::string tail((64u << 20) - odd.head.size(), '\0');
        RunResult r = tintswap(odd.switches.front(), bounded);
        EXPECT_EQ(r.status, 0) << odd.path << ": " << r.err;
        EXPECT_TRUE(read_file(odd.path) == odd.headAfter + tail) << odd.path << " changed beyond the setting";
        EXPECT_EQ(tintswap({"--look"}, bounded).status, 0) << odd.path;
        fs::remove(odd.path);
    }
}

// --look reads files only: it needs no display and starts no program. The
// current picks are marked; a name with quotes, blanks and "$" shows as
// itself and its pick, run as each PekWM runs it, switches to exactly it.
TEST_F(LookHome, TheLookMenuMarksAndPicksExactly)
{
    iconTheme(kHard);
    cursorTheme(kHard);
    write(ini("gtk-3.0"), "[Settings]\ngtk-theme-name=New\ngtk-icon-theme-name=NewIcons\n"
                          "gtk-application-prefer-dark-theme=true\n");
    write(cursorIndex, kCursorIndex);  // OldCursors
    write(rc, "gtk-cursor-theme-name = \"NewCursors\"\n");
    std::map<std::string, std::optional<std::string>> noDisplay = env;
    noDisplay["DISPLAY"] = std::nullopt;
    RunOptions options;
    options.env = noDisplay;
    const std::string log = tmp / "strace.log";
    const bool traced = run({"strace", "-o", "/dev/null", "-e", "trace=none", "/bin/true"}).status == 0;
    std::vector<std::string> argv = {TINTSWAP_BIN, "--look", "--pekwm=0.2"};
    if (traced)
        argv.insert(argv.begin(), {"strace", "-f", "-qq", "-o", log, "-e", "trace=execve,connect"});
    RunResult menu = run(argv, options);
    ASSERT_EQ(menu.status, 0) << menu.err;
    if (traced) {
        const std::string calls = read_file(log);
        std::size_t execs = 0;
        for (std::size_t at = calls.find("execve("); at != std::string::npos; at = calls.find("execve(", at + 1))
            ++execs;
        EXPECT_EQ(execs, 1u) << calls;
        EXPECT_EQ(calls.find("connect("), std::string::npos) << calls;
    }
    std::map<std::string, std::vector<std::string>> labels = look_labels(menu.out);
    using Labels = std::vector<std::string>;
    EXPECT_EQ(labels["Icons"], (Labels{"NewIcons" + kCheck, "OldIcons", kHard})) << menu.out;
    EXPECT_EQ(labels["Cursors"], (Labels{"NewCursors", "OldCursors" + kCheck, kHard})) << menu.out;
    EXPECT_EQ(labels["Dark or light"], (Labels{"Dark" + kCheck, "Light", "The theme's own"})) << menu.out;
    EXPECT_EQ(labels[""], (Labels{"Adwaita", "HighContrast", "HighContrastInverse", "New" + kCheck, "Old"})) << menu.out;

    const std::string escaped = "it's \\\"x\\\" $y";  // as a GTK+ string
    for (PekwmVersion version : all_pekwm_versions()) {
        RunResult look = tintswap({"--look", std::string("--pekwm=") + pekwm_version_name(version)});
        ASSERT_EQ(look.status, 0) << look.err;
        const std::string shown = version >= PekwmVersion::v0_3 ? "it's \"x\" " + std::string(kDollarStandIn) + "y" : kHard;
        std::vector<const PekNode*> picks;
        std::vector<std::string> warnings;
        const std::vector<PekNode> parsed = parse_pekwm(look.out);
        for (const PekNode* entry : all_entries(parsed)) {
            const std::string label = drawn_label(entry->value, {{"HOME", home}}, version, &warnings);
            if (label == shown || label == shown + kCheck)
                picks.push_back(entry);
        }
        ASSERT_EQ(picks.size(), 2u) << look.out;  // the icon theme's and the cursor theme's
        for (const PekNode* pick : picks) {
            std::vector<PekAction> actions = entry_actions(*pick, {{"HOME", home}}, version, &warnings);
            ASSERT_EQ(actions.size(), 1u) << pick->value;
            std::vector<std::string> command = action_argv(actions[0], version);
            ASSERT_FALSE(command.empty());
            if (command[0] == "/bin/sh")
                command[2] += "\nwait";
            RunOptions picking;
            picking.env = env;
            RunResult r = run(command, picking);
            EXPECT_EQ(r.status, 0) << r.err;
        }
        EXPECT_EQ(warnings, std::vector<std::string>{});
        const std::string settings = read_file(ini("gtk-3.0"));
        EXPECT_NE(settings.find("\ngtk-icon-theme-name=" + kHard + "\n"), std::string::npos) << settings;
        EXPECT_NE(settings.find("\ngtk-cursor-theme-name=" + kHard + "\n"), std::string::npos) << settings;
        EXPECT_EQ(read_file(rc), "gtk-cursor-theme-name = \"" + escaped + "\"\ngtk-icon-theme-name = \"" + escaped +
                                     "\"\n");
        EXPECT_EQ(read_file(cursorIndex), kCursorIndex) << "libXcursor would split the name: left as it was";
        EXPECT_NE(resources().find("Xcursor.theme:\t" + kHard + "\n"), std::string::npos) << resources();
        RunResult listed = tintswap({"--cursors", "--no-menu"});
        EXPECT_NE(listed.out.find("\n" + kHard + "\n"), std::string::npos) << listed.out;
        // Back, for the next release's pick to show.
        ASSERT_EQ(tintswap({"--icons", "-s", "NewIcons"}).status, 0);
        ASSERT_EQ(tintswap({"--cursors", "-s", "OldCursors"}).status, 0);
    }
}

// X programs that follow no XSETTINGS and no resource find the cursor
// theme through ~/.icons/default, as libXcursor reads its Inherits.
TEST_F(LookHome, LibXcursorFindsThePickedCursors)
{
    if (!fs::exists("/usr/share/icons/DMZ-White/cursors/left_ptr") ||
        run({"python3", "-c", "import ctypes; ctypes.CDLL('libXcursor.so.1')"}).status != 0)
        GTEST_SKIP() << "needs python3, libXcursor and dmz-cursor-theme";
    const std::string loads = "import ctypes, sys\n"
                              "x = ctypes.CDLL('libXcursor.so.1')\n"
                              "x.XcursorLibraryLoadImage.restype = ctypes.c_void_p\n"
                              "x.XcursorLibraryLoadImage.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int]\n"
                              "print('found' if x.XcursorLibraryLoadImage(b'left_ptr', b'default', 24) else 'none')\n";
    // A name that libXcursor would split (a blank, "," or ";") leaves the
    // file as it was, and says so: the last name it can read stays found.
    for (const std::string& name : {std::string("NewCursors"), std::string("Two Words"), kHard}) {
        if (name != "NewCursors")
            cursorTheme(name);
        const std::string before = fs::exists(cursorIndex) ? read_file(cursorIndex) : "";
        RunResult r = tintswap({"--cursors", "-s", name});
        ASSERT_EQ(r.status, 0) << r.err;
        if (name != "NewCursors") {
            EXPECT_EQ(read_file(cursorIndex), before) << name;
            EXPECT_NE(r.err.find("libXcursor reads no theme name with a blank"), std::string::npos) << r.err;
        }
        RunOptions options;
        options.env["HOME"] = home;
        options.env["XCURSOR_PATH"] = home + "/.icons:" + icons;
        EXPECT_EQ(run({"python3", "-c", loads}, options).out, "found\n") << name << ": " << read_file(cursorIndex);
    }
}

// Usage errors: status 64, a message, nothing written.
TEST_F(LookHome, UsageErrors)
{
    const std::vector<std::string> wrong[] = {
        {"--icons", "--cursors"},  {"--icons", "--cursors", "-s", "NewIcons"}, {"--look", "-s", "X"},
        {"--look", "--icons"},     {"--scheme=purple"},                        {"--scheme=dark", "-s", "X"},
        {"--scheme=dark", "--icons"}, {"--scheme="},
    };
    for (const std::vector<std::string>& args : wrong) {
        RunResult r = tintswap(args);
        std::string joined;
        for (const std::string& arg : args)
            joined += arg + " ";
        EXPECT_EQ(r.status, 64) << joined << r.err;
        EXPECT_NE(r.err, "") << joined;
        EXPECT_EQ(r.out, "") << joined;
    }
    EXPECT_EQ(listing_order(home), std::vector<std::string>{".themes"});
    EXPECT_FALSE(fs::exists(config + "/gtk-3.0"));
    EXPECT_EQ(resources(), "");
}
