// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// tintswap's look beside the GTK theme: icon and cursor themes (the real
// ones of papirus-icon-theme, adwaita-icon-theme and dmz-cursor-theme),
// dark or light, and the --look menu. Xvfb, a real xsettingsd, running
// GTK 3 and libadwaita programs, dconf on a session bus, xrdb, qt5ct's
// files.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <thread>

#include "quote.hpp"
#include "tintswap_fixture.hpp"

namespace {

// The installed themes that the tests link into their data folder.
const char* const kInstalled[] = {"Adwaita", "Papirus", "Papirus-Dark", "hicolor", "DMZ-White", "DMZ-Black", "default"};

class RealLook : public Gtk3 {
protected:
    void SetUp() override
    {
        Gtk3::SetUp();
        const std::string icons = tmp.mkdir("prefix/share/icons");
        for (const char* name : kInstalled) {
            const std::string installed = std::string("/usr/share/icons/") + name;
            if (!std::filesystem::exists(installed + "/index.theme"))
                GTEST_SKIP() << installed << " is missing: install papirus-icon-theme, adwaita-icon-theme and "
                                             "dmz-cursor-theme";
            std::filesystem::create_directory_symlink(installed, icons + "/" + name);
        }
        // Nothing of the session that runs the tests: its bus, its Qt.
        leaveTheSessionBusOut();
        env["QT_QPA_PLATFORMTHEME"] = std::nullopt;
    }

    // The value of the string `key` that the screen's manager publishes;
    // "" when none.
    std::string xsetting(const std::string& key) const
    {
        RunOptions options;
        options.env["DISPLAY"] = x.display();
        const std::string out = run({"dump_xsettings"}, options).out;
        const std::string head = key + " \"";
        const std::size_t at = out.find(head);
        if (at == std::string::npos || (at != 0 && out[at - 1] != '\n'))
            return "";
        return out.substr(at + head.size(), out.find('"', at + head.size()) - at - head.size());
    }

    RunResult xrdb(const std::vector<std::string>& args, const std::string& input = "") const
    {
        RunOptions options;
        options.env["DISPLAY"] = x.display();
        options.input = input;
        std::vector<std::string> argv = {"xrdb"};
        argv.insert(argv.end(), args.begin(), args.end());
        return run(argv, options);
    }

    // The display's resources for every screen, one a line, sorted.
    std::string resources() const
    {
        std::istringstream in(xrdb({"-query", "-global"}).out);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line[0] != '!')
                lines.push_back(line);
        }
        std::sort(lines.begin(), lines.end());
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        return text;
    }

    // xsettingsd on ~/.xsettingsd, serving once it publishes `theme`.
    std::unique_ptr<Background> xsettingsd(const std::string& settings, const std::string& theme = "Old")
    {
        std::ofstream(home + "/.xsettingsd") << settings;
        return manager({"xsettingsd"}, theme);
    }

    // gsettings on the test's session bus.
    std::string gsettings_get(const std::string& key) const
    {
        RunOptions options;
        options.env = env;
        return run({"gsettings", "get", "org.gnome.desktop.interface", key}, options).out;
    }

    std::string qtConf(const char* tool) const { return config + "/" + tool + "/" + tool + ".conf"; }

    // The first line that `program` prints on the test's display and bus,
    // and all it printed on standard error until then; it is ended then.
    RunResult first_line_of(const std::string& program) const
    {
        RunOptions options;
        options.env = env;
        options.env["DISPLAY"] = x.display();
        options.env["GSK_RENDERER"] = "cairo";
        options.env["NO_AT_BRIDGE"] = "1";
        const std::string err = tmp / "first-line.err", pid = tmp / "first-line.pid";
        RunResult r = run_shell("(timeout 30 " + shell_quote(program) + " 2>" + shell_quote(err) + " & echo $! >" +
                                    shell_quote(pid) + "; wait) | (read -r line; echo \"$line\"; kill $(cat " +
                                    shell_quote(pid) + "))",
                                options);
        r.err = read_file(err);
        return r;
    }

    // Processes of this test's HOME named `name` that are not `spared`.
    std::string others(const std::string& name, pid_t spared = 0) const
    {
        return run_shell("for p in $(pgrep -x " + name + "); do tr '\\0' '\\n' < /proc/$p/environ 2>/dev/null | "
                         "grep -qx " + shell_quote("HOME=" + home) + " && [ $p != " + std::to_string(spared) +
                         " ] && echo $p; done; true")
            .out;
    }
};

// The GTK 3 probe in its look mode: "icons NAME" and "cursors NAME" lines.
class LookProbe {
public:
    LookProbe(const std::map<std::string, std::optional<std::string>>& env, const std::string& display)
    {
        RunOptions options;
        options.env = env;
        options.env["DISPLAY"] = display;
        options.env["DBUS_SESSION_BUS_ADDRESS"] = "disabled:";
        options.env["NO_AT_BRIDGE"] = "1";
        mProbe = std::make_unique<Background>(std::vector<std::string>{GTK3_PROBE_BIN, "--look"}, options);
        mapped = mProbe->waitForLine([](const std::string& l) { return l == "mapped"; }) == "mapped";
    }
    // Waits (bounded) for the line `want`, said since the last one
    // waited for.
    bool says(const std::string& want)
    {
        const std::vector<std::string>& lines = mProbe->lines();
        for (; mSeen < lines.size(); ++mSeen) {
            if (lines[mSeen] == want) {
                ++mSeen;
                return true;
            }
        }
        const bool said = mProbe->waitForLine([&](const std::string& l) { return l == want; }) == want;
        mSeen = lines.size();
        return said;
    }
    bool mapped = false;

private:
    std::unique_ptr<Background> mProbe;
    std::size_t mSeen = 0;
};

#define NEEDS_LOOK_PROBE()                                                                        \
    if (std::string(GTK3_PROBE_BIN).empty())                                                      \
    GTEST_SKIP() << "GTK 3 (libgtk-3-dev) is needed for a program that shows the switch"

// Standard error of a switch, less the lines that say what is left to a
// restart: no manager runs, PekWM makes its own cursors.
std::string complaints(const std::string& err)
{
    std::istringstream in(err);
    std::string kept;
    for (std::string line; std::getline(in, line);) {
        if (line.find("no XSETTINGS manager runs for this display") == std::string::npos &&
            line.find("PekWM makes its own cursors when it starts") == std::string::npos)
            kept += line + "\n";
    }
    return kept;
}

// The entries of a menu marked current.
std::vector<std::string> marked(const std::string& menu)
{
    std::vector<std::string> found;
    const std::string mark = " \xe2\x9c\x93\"";
    for (std::size_t at = menu.find(mark); at != std::string::npos; at = menu.find(mark, at + 1)) {
        const std::size_t open = menu.rfind('"', at - 1);
        found.push_back(menu.substr(open + 1, at - open - 1));
    }
    return found;
}

// The text of a file, or "(none)".
std::string text_of(const std::string& path)
{
    return std::filesystem::exists(path) ? read_file(path) : "(none)";
}

} // namespace

// A running GTK 3 program takes each pick at once, through xsettingsd;
// its file, both settings.ini and ~/.gtkrc-2.0 hold the last picks, and
// every other setting stays.
TEST_F(RealLook, RunningGtk3ProgramsFollowThroughXsettingsd)
{
    NEEDS_LOOK_PROBE();
    auto manager = xsettingsd("Xft/DPI 98304\nNet/ThemeName \"Old\"\n");
    LookProbe probe(env, x.display());
    ASSERT_TRUE(probe.mapped);
    struct Pick {
        const char* kind;
        const char* name;
        const char* setting;  // what the manager publishes
    };
    const Pick picks[] = {
        {"--icons", "Papirus", "Net/IconThemeName"},
        {"--cursors", "DMZ-White", "Gtk/CursorThemeName"},
        {"--icons", "Adwaita", "Net/IconThemeName"},
        {"--cursors", "DMZ-Black", "Gtk/CursorThemeName"},
    };
    for (const Pick& pick : picks) {
        RunResult r = tintswap({pick.kind, "-s", pick.name});
        EXPECT_EQ(r.status, 0) << pick.name << ": " << r.err;
        EXPECT_EQ(complaints(r.err), "") << pick.name;
        const std::string shown = std::string(pick.kind == std::string("--icons") ? "icons " : "cursors ") + pick.name;
        EXPECT_TRUE(probe.says(shown)) << shown;
        EXPECT_EQ(xsetting(pick.setting), pick.name);
        EXPECT_EQ(xsetting("Net/ThemeName"), "Old");
    }
    EXPECT_EQ(read_file(home + "/.xsettingsd"), "Xft/DPI 98304\nNet/ThemeName \"Old\"\n"
                                                "Net/IconThemeName \"Adwaita\"\nGtk/CursorThemeName \"DMZ-Black\"\n");
    EXPECT_EQ(read_file(rc), "gtk-icon-theme-name = \"Adwaita\"\ngtk-cursor-theme-name = \"DMZ-Black\"\n");
    for (const char* version : {"gtk-3.0", "gtk-4.0"})
        EXPECT_EQ(read_file(ini(version)), "[Settings]\ngtk-cursor-theme-name=DMZ-Black\ngtk-icon-theme-name=Adwaita\n")
            << version;
    // A GTK 3 program started now has the picks too.
    LookProbe fresh(env, x.display());
    EXPECT_TRUE(fresh.says("icons Adwaita"));
    EXPECT_TRUE(fresh.says("cursors DMZ-Black"));
}

// X programs that follow no XSETTINGS: the pointer theme of
// ~/.icons/default and the display's Xcursor.theme, every other key and
// resource kept.
TEST_F(RealLook, ACursorPickReachesIndexThemeAndXResources)
{
    const std::string pointer = home + "/.icons/default/index.theme";
    RunResult merged = xrdb({"-merge"}, "Xft.dpi: 96\nXTerm*faceName: Mono\nXcursor.size: 32\n");
    ASSERT_EQ(merged.status, 0) << merged.err;

    RunResult r = tintswap({"--cursors", "-s", "DMZ-White"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(complaints(r.err), "");
    EXPECT_EQ(text_of(pointer), "[Icon Theme]\nInherits=DMZ-White\n");
    EXPECT_EQ(resources(), "XTerm*faceName:\tMono\nXcursor.size:\t32\nXcursor.theme:\tDMZ-White\n"
                                    "Xft.dpi:\t96\n");

    std::ofstream(pointer) << "[Icon Theme]\nName=Default\nComment=my pointer\nInherits=Adwaita\n\n"
                              "[Other]\nInherits=keep\n";
    xrdb({"-merge"}, "Xcursor.theme: Adwaita\nXTerm*background: black\n");
    r = tintswap({"--cursors", "-s", "DMZ-Black"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(text_of(pointer), "[Icon Theme]\nName=Default\nComment=my pointer\nInherits=DMZ-Black\n\n"
                                "[Other]\nInherits=keep\n");
    EXPECT_EQ(resources(), "XTerm*background:\tblack\nXTerm*faceName:\tMono\nXcursor.size:\t32\n"
                                    "Xcursor.theme:\tDMZ-Black\nXft.dpi:\t96\n");
    // An icon pick leaves the pointer alone.
    r = tintswap({"--icons", "-s", "Papirus"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(text_of(pointer).find("Inherits=DMZ-Black\n"), std::string::npos);
    EXPECT_NE(resources().find("Xcursor.theme:\tDMZ-Black\n"), std::string::npos);
}

// qt5ct and qt6ct, where the session uses them, follow icon picks and
// dark or light, their other keys kept. Without a session bus libadwaita
// is said to be left, no bus is started for it, and the rest is switched.
TEST_F(RealLook, QtFollowsAndNoSessionBusIsSaid)
{
    env["QT_QPA_PLATFORMTHEME"] = "qt5ct";
    const std::string qt5 = "[Appearance]\ncolor_scheme_path=/usr/share/qt5ct/colors/airy.conf\ncustom_palette=false\n"
                            "icon_theme=breeze\nstandard_dialogs=default\nstyle=Fusion\n\n"
                            "[Fonts]\nfixed=\"Monospace,10,-1,5,50,0,0,0,0,0\"\n";
    std::filesystem::create_directories(config + "/qt5ct");
    std::ofstream(qtConf("qt5ct")) << qt5;

    RunResult r = tintswap({"--icons", "-s", "Papirus"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("programs take the icon theme when they start again. To switch them at once, run xsettingsd "
                         "(Debian package xsettingsd), for example from ~/.pekwm/start, and pick the icon theme again."),
              std::string::npos)
        << r.err;
    std::string want = qt5;
    want.replace(want.find("=breeze"), 7, "=Papirus");
    EXPECT_EQ(text_of(qtConf("qt5ct")), want);
    EXPECT_EQ(text_of(qtConf("qt6ct")), "(none)") << "the session uses qt5ct";

    // qt6ct's file, once there, is followed too.
    std::filesystem::create_directories(config + "/qt6ct");
    std::ofstream(qtConf("qt6ct")) << "[Appearance]\nstyle=Fusion\n";
    r = tintswap({"--scheme=dark"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("tintswap: not switched: libadwaita programs: no session bus"), std::string::npos) << r.err;
    const std::string light = want;  // what light brings back
    want.replace(want.find("airy"), 4, "darker");
    want.replace(want.find("custom_palette=false"), 20, "custom_palette=true");
    EXPECT_EQ(text_of(qtConf("qt5ct")), want);
    EXPECT_EQ(text_of(qtConf("qt6ct")), "[Appearance]\ncolor_scheme_path=/usr/share/qt6ct/colors/darker.conf\n"
                                        "custom_palette=true\nstyle=Fusion\n");
    EXPECT_EQ(text_of(ini("gtk-3.0")),
              "[Settings]\ngtk-application-prefer-dark-theme=true\ngtk-icon-theme-name=Papirus\n");
    EXPECT_EQ(text_of(ini("gtk-4.0")), "[Settings]\ngtk-icon-theme-name=Papirus\n") << "libadwaita warns on it";

    r = tintswap({"--scheme=light"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(text_of(qtConf("qt5ct")), light);
    EXPECT_EQ(text_of(qtConf("qt6ct")), "[Appearance]\nstyle=Fusion\n");
    EXPECT_NE(text_of(ini("gtk-3.0")).find("gtk-application-prefer-dark-theme=false\n"), std::string::npos);
    EXPECT_EQ(others("dbus-daemon"), "") << "no bus started for the switch";
}

// qt5ct's own colours come back: light and the theme's own bring back
// exactly what dark replaced (byte for byte, keys that were not there
// taken out again), dark picked twice too; a scheme the user chose by hand
// while dark was on stays. What was replaced is kept in tintswap's own
// record, not in qt5ct's file.
TEST_F(RealLook, QtColoursThatDarkReplacedComeBack)
{
    if (::access("/usr/share/qt5ct/colors/darker.conf", R_OK) != 0)
        GTEST_SKIP() << "qt5ct's darker.conf is missing: install qt5ct";
    env["QT_QPA_PLATFORMTHEME"] = "qt5ct";
    std::filesystem::create_directories(config + "/qt5ct");
    const std::string record = home + "/.local/state/tintswap/qt-colours";
    const std::string sand = "[Appearance]\ncolor_scheme_path=/usr/share/qt5ct/colors/sand.conf\ncustom_palette=true\n"
                             "icon_theme=breeze\nstyle=Fusion\n\n[Fonts]\nfixed=\"Monospace,10,-1,5,50,0,0,0,0,0\"\n";
    const std::string bare = "[Appearance]\nstyle=Fusion\n";
    struct Case {
        const char* name;
        std::string own;                   // qt5ct.conf at first
        std::vector<const char*> schemes;  // picked in turn, the last not dark
    };
    const Case cases[] = {
        {"light", sand, {"dark", "light"}},
        {"default", sand, {"dark", "default"}},
        {"dark twice", sand, {"dark", "dark", "light"}},
        {"light twice", sand, {"dark", "light", "light", "default"}},
        {"no colours of its own", bare, {"dark", "default"}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(record);
        std::ofstream(qtConf("qt5ct")) << c.own;
        for (const char* scheme : c.schemes) {
            RunResult r = tintswap({std::string("--scheme=") + scheme});
            EXPECT_EQ(r.status, 0) << c.name << " " << scheme << ": " << r.err;
            const std::string text = text_of(qtConf("qt5ct"));
            if (std::string(scheme) == "dark") {
                EXPECT_NE(text.find("color_scheme_path=/usr/share/qt5ct/colors/darker.conf\n"), std::string::npos)
                    << c.name << ": " << text;
            }
        }
        EXPECT_EQ(text_of(qtConf("qt5ct")), c.own) << c.name;
    }

    // Chosen by hand while dark is on: light leaves it.
    std::ofstream(qtConf("qt5ct")) << sand;
    ASSERT_EQ(tintswap({"--scheme=dark"}).status, 0);
    std::string mine = text_of(qtConf("qt5ct"));
    mine.replace(mine.find("darker.conf"), 11, "airy.conf");
    std::ofstream(qtConf("qt5ct")) << mine;
    RunResult r = tintswap({"--scheme=light"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(text_of(qtConf("qt5ct")), mine);
    // And the next dark and light bring that one back.
    ASSERT_EQ(tintswap({"--scheme=dark"}).status, 0);
    ASSERT_EQ(tintswap({"--scheme=default"}).status, 0);
    EXPECT_EQ(text_of(qtConf("qt5ct")), mine);
}

// The user's own gtk.css of GTK 3 and 4 is never written, by any kind of
// pick, with a manager or without.
TEST_F(RealLook, TheUsersGtkCssIsNeverWritten)
{
    theme3(user, "Plain", kRed3);
    theme3(user, "Plain-dark", kBlue3);
    const std::string css = "/* mine */\n@define-color accent_color #ff8800;\r\nwindow { border: 0; }";
    const std::string files[] = {config + "/gtk-3.0/gtk.css", config + "/gtk-4.0/gtk.css"};
    for (const std::string& file : files) {
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file) << css;
    }
    const std::vector<std::vector<std::string>> picks = {
        {"--gtk3", "-s", "Plain"}, {"-s", "Plain"},          {"--icons", "-s", "Papirus"}, {"--cursors", "-s", "DMZ-Black"},
        {"--scheme=dark"},         {"--scheme=light"},       {"--scheme=dark"},            {"--scheme=default"},
        {"--gtk3", "-s", "Adwaita"}, {"--scheme=dark"},      {"--scheme=light"}};
    for (bool withManager : {false, true}) {
        std::unique_ptr<Background> manager;
        if (withManager)
            manager = xsettingsd("Net/ThemeName \"Old\"\n");
        for (const std::vector<std::string>& pick : picks) {
            RunResult r = tintswap(pick);
            EXPECT_EQ(r.status, 0) << pick.front() << ": " << r.err;
            for (const std::string& file : files)
                EXPECT_EQ(read_file(file), css) << file << " after " << pick.back();
        }
    }
}

// A libadwaita program on the session's bus (dconf) follows dark and
// light while it runs; a running GTK 3 program gets the theme's dark
// variant through xsettingsd.
TEST_F(RealLook, LibadwaitaAndGtk3FollowDarkAndLight)
{
    NEEDS_LOOK_PROBE();
    NEEDS_ADWAITA_SESSION();
    theme3(user, "Plain", kRed3);
    theme3(user, "Plain-dark", kBlue3);
    auto manager = xsettingsd("Net/ThemeName \"Old\"\n");
    RunResult r = tintswap({"--gtk3", "-s", "Plain"});
    ASSERT_EQ(r.status, 0) << r.err;

    const std::unique_ptr<Background> session = adwaita_session();
    ASSERT_FALSE(::testing::Test::HasFailure());
    ASSERT_EQ(session->waitForLine([](const std::string& l) { return l.rfind("dark=", 0) == 0; }), "dark=0");
    Probe gtk3(env, x.display(), GTK3_PROBE_BIN);
    ASSERT_TRUE(gtk3.mapped);
    EXPECT_EQ(gtk3.start, std::string("bg ") + kRed3);

    struct Step {
        const char* scheme;
        const char* adwaita;  // what the libadwaita program says
        const char* colour;   // and the GTK 3 one
        const char* theme;    // published
        const char* stored;   // color-scheme
        const char* ini;      // gtk-application-prefer-dark-theme; "" none
    };
    const Step steps[] = {
        {"dark", "dark=1", kBlue3, "Plain-dark", "'prefer-dark'\n", "true"},
        {"light", "dark=0", kRed3, "Plain", "'prefer-light'\n", "false"},
        {"dark", "dark=1", kBlue3, "Plain-dark", "'prefer-dark'\n", "true"},
        {"default", "dark=0", kRed3, "Plain", "'default'\n", ""},
    };
    for (const Step& step : steps) {
        r = tintswap({std::string("--scheme=") + step.scheme});
        EXPECT_EQ(r.status, 0) << step.scheme << ": " << r.err;
        EXPECT_EQ(r.err.find("not switched"), std::string::npos) << step.scheme << ": " << r.err;
        EXPECT_EQ(session->waitForLine([&](const std::string& l) { return l == step.adwaita; }), step.adwaita)
            << step.scheme;
        EXPECT_TRUE(gtk3.shows(step.colour)) << step.scheme;
        EXPECT_EQ(xsetting("Net/ThemeName"), step.theme) << step.scheme;
        EXPECT_EQ(gsettings_get("color-scheme"), step.stored) << step.scheme;
        // One started now shows it too, and says nothing on standard error.
        const RunResult started = first_line_of(ADW_PROBE_BIN);
        EXPECT_EQ(started.out, std::string(step.adwaita) + "\n") << step.scheme;
        EXPECT_EQ(started.err, "") << step.scheme;
        EXPECT_EQ(text_of(ini("gtk-4.0")).find("prefer-dark"), std::string::npos) << step.scheme;
        const std::string text = read_file(ini("gtk-3.0"));
        if (*step.ini)
            EXPECT_NE(text.find(std::string("\ngtk-application-prefer-dark-theme=") + step.ini + "\n"),
                      std::string::npos)
                << step.scheme << ": " << text;
        else
            EXPECT_EQ(text.find("gtk-application-prefer-dark-theme"), std::string::npos) << step.scheme << ": " << text;
    }
}

// The real icon and cursor themes are listed (not hicolor, which hides
// itself, nor the system's default pointer); the menus mark the current
// ones and run the picks.
TEST_F(RealLook, ListsAndMenusOfTheRealThemes)
{
    theme3(user, "Plain", kRed3);
    EXPECT_EQ(tintswap({"--icons", "--no-menu"}).out, "Adwaita\nPapirus\nPapirus-Dark\n");
    EXPECT_EQ(tintswap({"--cursors", "--no-menu"}).out, "Adwaita\nDMZ-Black\nDMZ-White\n");
    // Nothing set yet: what GTK 3 shows then, Adwaita's icons and theme.
    EXPECT_EQ(marked(tintswap({"--look"}).out), (std::vector<std::string>{"Adwaita", "The theme's own", "Adwaita"}));

    for (const std::vector<std::string>& pick : std::vector<std::vector<std::string>>{
             {"--gtk3", "-s", "Plain"}, {"--icons", "-s", "Papirus-Dark"}, {"--cursors", "-s", "DMZ-Black"},
             {"--scheme=dark"}}) {
        RunResult r = tintswap(pick);
        EXPECT_EQ(r.status, 0) << pick.back() << ": " << r.err;
    }
    RunResult look = tintswap({"--look"});
    EXPECT_EQ(look.status, 0) << look.err;
    EXPECT_EQ(marked(look.out), (std::vector<std::string>{"Papirus-Dark", "DMZ-Black", "Dark", "Plain"})) << look.out;
    const std::string own = self();
    for (const std::string& action :
         {own + " --icons -s 'Papirus-Dark' &", own + " --icons -s 'Adwaita' &", own + " --cursors -s 'DMZ-White' &",
          own + " --scheme=light &", own + " --gtk3 -s 'Plain' &"})
        EXPECT_NE(look.out.find("Actions = \"Exec " + action + "\""), std::string::npos) << action << "\n" << look.out;
    EXPECT_EQ(look.out.find("hicolor"), std::string::npos);
    EXPECT_EQ(marked(tintswap({"--icons"}).out), std::vector<std::string>{"Papirus-Dark"});
    EXPECT_EQ(marked(tintswap({"--cursors"}).out), std::vector<std::string>{"DMZ-Black"});
}

// Users double-click: picks that wait for one another end with every file
// and the manager naming the last one; picks at once agree on one.
TEST_F(RealLook, DoubleClickedIconPicksEndOnTheLast)
{
    env["QT_QPA_PLATFORMTHEME"] = "qt5ct";
    auto manager = xsettingsd("Net/ThemeName \"Old\"\nNet/IconThemeName \"Adwaita\"\n");
    const std::string names[] = {"Papirus", "Adwaita"};
    auto agreed = [&](const std::string& name, int round) {
        EXPECT_EQ(read_file(rc), "gtk-icon-theme-name = \"" + name + "\"\n") << round;
        for (const char* version : {"gtk-3.0", "gtk-4.0"})
            EXPECT_EQ(read_file(ini(version)), "[Settings]\ngtk-icon-theme-name=" + name + "\n") << round;
        EXPECT_EQ(read_file(qtConf("qt5ct")), "[Appearance]\nicon_theme=" + name + "\n") << round;
        EXPECT_EQ(read_file(home + "/.xsettingsd"), "Net/ThemeName \"Old\"\nNet/IconThemeName \"" + name + "\"\n")
            << round;
        EXPECT_EQ(xsetting("Net/IconThemeName"), name) << round;
    };
    auto picks_at_once = [&](bool inTurn) {
        const std::string lock = *env["XDG_RUNTIME_DIR"] + "/tintswap.lock";
        std::unique_ptr<Background> holder;
        std::string inode;
        if (inTurn) {  // each waits for the lock in the order of the clicks
            holder = std::make_unique<Background>(std::vector<std::string>{"flock", lock, "sleep", "60"});
            for (int i = 0; i < 500 && run({"flock", "-n", lock, "true"}).status == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            struct stat st;
            EXPECT_EQ(::stat(lock.c_str(), &st), 0);
            inode = ":" + std::to_string(st.st_ino) + " ";
        }
        auto waiting = [&] {  // picks blocked on the lock, as the kernel lists them
            std::istringstream locks(read_file("/proc/locks"));
            int count = 0;
            for (std::string line; std::getline(locks, line);)
                count += line.find("-> FLOCK") != std::string::npos && line.find(inode) != std::string::npos;
            return count;
        };
        std::vector<std::thread> clicks;
        std::vector<RunResult> results(5);
        for (std::size_t i = 0; i < results.size(); ++i) {
            clicks.emplace_back([&, i] { results[i] = tintswap({"--icons", "-s", names[i % 2]}); });
            for (int tries = 0; inTurn && tries < 500 && waiting() < static_cast<int>(i + 1); ++tries)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (holder)
            holder->stop();
        for (std::thread& click : clicks)
            click.join();
        for (const RunResult& r : results) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
        }
    };
    picks_at_once(true);
    agreed(names[0], 0);
    for (int round = 1; round < 4; ++round) {
        picks_at_once(false);
        const std::string text = read_file(rc);
        agreed(text.find("Adwaita") != std::string::npos ? "Adwaita" : "Papirus", round);
    }
    for (const std::string& entry : listing_order(home))
        EXPECT_EQ(entry.find("tintswap-"), std::string::npos) << entry;
}

// The lock wakes its waiters in any order: the last click, woken first,
// switches and ends; the earlier one, woken after it, leaves its switch.
TEST_F(RealLook, EarlierPickWokenAfterTheLastOneEndedLeavesIt)
{
    auto manager = xsettingsd("Net/ThemeName \"Old\"\nNet/IconThemeName \"Adwaita\"\n");
    const std::string lock = *env["XDG_RUNTIME_DIR"] + "/tintswap.lock";
    Background holder({"flock", lock, "sleep", "60"});
    for (int i = 0; i < 500 && run({"flock", "-n", lock, "true"}).status == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    struct stat st;
    ASSERT_EQ(::stat(lock.c_str(), &st), 0);
    auto waiters = [&] {  // the processes blocked on this lock, as the kernel lists them
        std::istringstream locks(read_file("/proc/locks"));
        std::vector<pid_t> pids;
        for (std::string line; std::getline(locks, line);) {
            std::istringstream words(line);
            std::string number, arrow, flock, advisory, write, file;
            pid_t pid = 0;
            if (words >> number >> arrow >> flock >> advisory >> write >> pid >> file && arrow == "->" &&
                flock == "FLOCK" && file.substr(file.rfind(':') + 1) == std::to_string(st.st_ino))
                pids.push_back(pid);
        }
        return pids;
    };
    auto wait_for_waiters = [&](std::size_t count) {
        for (int i = 0; i < 1000 && waiters().size() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return waiters();
    };
    RunResult first, last;
    std::thread earlier([&] { first = tintswap({"--icons", "-s", "Papirus"}); });
    const std::vector<pid_t> blocked = wait_for_waiters(1);
    EXPECT_EQ(blocked.size(), 1u);
    if (!blocked.empty())
        ::kill(blocked.front(), SIGSTOP);  // woken after the last click, whatever the kernel picks
    for (int i = 0; i < 1000 && !waiters().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::thread later([&] { last = tintswap({"--icons", "-s", "Adwaita"}); });
    EXPECT_EQ(wait_for_waiters(1).size(), 1u);
    holder.stop();
    later.join();
    if (!blocked.empty())
        ::kill(blocked.front(), SIGCONT);
    earlier.join();
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(last.status, 0) << last.err;
    EXPECT_EQ(read_file(rc), "gtk-icon-theme-name = \"Adwaita\"\n");
    EXPECT_EQ(read_file(home + "/.xsettingsd"), "Net/ThemeName \"Old\"\nNet/IconThemeName \"Adwaita\"\n");
    EXPECT_EQ(xsetting("Net/IconThemeName"), "Adwaita");
    EXPECT_EQ(marked(tintswap({"--icons"}).out), std::vector<std::string>{"Adwaita"});
}
