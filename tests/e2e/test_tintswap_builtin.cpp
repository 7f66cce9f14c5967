// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// GTK's own themes on an untouched home (no settings.ini, no
// ~/.gtkrc-2.0, no theme folder of GTK's): the built-ins of libgtk-3 in
// the menus, picked back after another theme, and dark or light from
// GTK's default. Xvfb, a real xsettingsd, running GTK 3, GTK+ 2.0 and
// libadwaita programs, dconf on a session bus.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <thread>

#include "pekwm_menu.hpp"
#include "quote.hpp"
#include "tintswap_fixture.hpp"

namespace {

class Builtin : public Gtk3 {
protected:
    void SetUp() override
    {
        Gtk3::SetUp();
        leaveTheSessionBusOut();
    }

    // xsettingsd on ~/.xsettingsd holding `settings`, serving once it
    // publishes Xft/DPI (the untouched desktop publishes no theme).
    std::unique_ptr<Background> xsettingsd(const std::string& settings = "")
    {
        std::ofstream(home + "/.xsettingsd") << "Xft/DPI 98304\n" << settings;
        RunOptions options;
        options.env = env;
        auto process = std::make_unique<Background>(std::vector<std::string>{"xsettingsd"}, options);
        RunOptions display;
        display.env["DISPLAY"] = x.display();
        for (int i = 0; i < 500 && run({"dump_xsettings"}, display).out.find("Xft/DPI") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return process;
    }

    // The colour that a GTK 3 program started with GTK_THEME=`theme` shows:
    // GTK 3 itself tells what its built-in themes look like.
    std::string colour_of(const std::string& theme)
    {
        auto shown = env;
        shown["GTK_THEME"] = theme;
        Probe probe(shown, x.display(), GTK3_PROBE_BIN);
        return probe.start.substr(3);
    }

    // The action of the menu's entry `label`, as PekWM would run it.
    static std::string action(const std::string& menu, const std::string& label)
    {
        const std::size_t entry = menu.find("Entry = \"" + label + "\"");
        if (entry == std::string::npos)
            return "";
        const std::string head = "Actions = \"Exec ";
        const std::size_t at = menu.find(head, entry) + head.size();
        std::string command = menu.substr(at, menu.find("\" }", at) - at);
        return command.substr(0, command.size() - 2);  // " &"
    }

    RunResult pick(const std::string& command) const
    {
        RunOptions options;
        options.env = env;
        return run({"sh", "-c", command}, options);
    }
};

// The GTK 4 probe: "colours BG FG" lines.
class Probe4 {
public:
    Probe4(const std::map<std::string, std::optional<std::string>>& env, const std::string& display)
    {
        RunOptions options;
        options.env = env;
        options.env["DISPLAY"] = display;
        options.env["GDK_BACKEND"] = "x11";
        options.env["GSK_RENDERER"] = "cairo";
        options.env["NO_AT_BRIDGE"] = "1";
        if (!env.count("DBUS_SESSION_BUS_ADDRESS") || !env.at("DBUS_SESSION_BUS_ADDRESS"))
            options.env["DBUS_SESSION_BUS_ADDRESS"] = "disabled:";
        mProbe = std::make_unique<Background>(std::vector<std::string>{GTK4_PROBE_BIN}, options);
        mapped = mProbe->waitForLine([](const std::string& l) { return l == "mapped"; }) == "mapped";
        start = mProbe->waitForLine([](const std::string& l) { return l.rfind("colours ", 0) == 0; });
    }
    bool shows(const std::string& colours)
    {
        return mProbe->waitForLine([&](const std::string& l) { return l == colours; }) == colours;
    }
    bool mapped = false;
    std::string start;

private:
    std::unique_ptr<Background> mProbe;
};

#define NEEDS_GTK3_ONLY()                                                                       \
    if (std::string(GTK3_PROBE_BIN).empty())                                                    \
    GTEST_SKIP() << "GTK 3 (libgtk-3-dev) is needed for a program that shows the switch"

// The theme folders among the resources of the libgtk-3 that the probe
// runs with, as `gresource list` names them.
std::vector<std::string> themes_in_libgtk3()
{
    const std::string lib = run_shell("ldd " + shell_quote(GTK3_PROBE_BIN) +
                                      " | sed -n 's/.*libgtk-3.so.0 => \\([^ ]*\\).*/\\1/p'")
                                .out;
    std::istringstream in(run_shell("gresource list " + shell_quote(lib.substr(0, lib.find('\n')))).out);
    std::vector<std::string> found;
    const std::string head = "/org/gtk/libgtk/theme/";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(head, 0) != 0 || line.size() < head.size() + 8 ||
            line.compare(line.size() - 8, 8, "/gtk.css") != 0)
            continue;
        const std::string name = line.substr(head.size(), line.size() - head.size() - 8);
        if (name.find('/') == std::string::npos && name != "win32" &&
            std::find(found.begin(), found.end(), name) == found.end())
            found.push_back(name);
    }
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

// The --gtk3 list and the --look menu hold the themes built into libgtk-3,
// as its own resources say; one that a folder holds too is one entry.
TEST_F(Builtin, GtksOwnThemesAreListedOnce)
{
    NEEDS_GTK3_ONLY();
    if (run_shell("command -v gresource").status != 0)
        GTEST_SKIP() << "gresource (libglib2.0-bin) is needed to read libgtk-3's themes";
    const std::vector<std::string> builtin = {"Adwaita", "HighContrast", "HighContrastInverse"};
    EXPECT_EQ(themes_in_libgtk3(), builtin);
    EXPECT_EQ(tintswap({"--gtk3", "--no-menu"}).out, "Adwaita\nHighContrast\nHighContrastInverse\n");
    theme3(user, "Adwaita", kBlue3);
    theme3(user, "Red", kRed3);
    EXPECT_EQ(tintswap({"--gtk3", "--no-menu"}).out, "Adwaita\nHighContrast\nHighContrastInverse\nRed\n");
    // GTK+ 2.0's own list stays the folders'.
    EXPECT_EQ(tintswap({"--no-menu"}).out, "Adwaita\nRed\n");
    RunResult r = tintswap({"-s", "HighContrast"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tintswap: no theme named 'HighContrast' in " + system + " or " + user +
                         " ('HighContrast' is built into GTK 3 and 4: pick it with --gtk3); nothing changed\n");
    const std::string look = tintswap({"--look"}).out;
    for (const std::string& name : builtin)  // Adwaita marked: nothing is set
        EXPECT_EQ(action(look, name == "Adwaita" ? name + " \xe2\x9c\x93" : name), self() + " --gtk3 -s '" + name + "'")
            << look;
}

// Nothing set, the look menu marks what GTK 3 shows then: Adwaita, among
// the themes and among the icon themes.
TEST_F(Builtin, TheUntouchedLookMenuMarksGtksDefaults)
{
    for (const char* name : {"Adwaita", "Other"}) {
        const std::filesystem::path icons = std::filesystem::path(tmp / "prefix/share/icons") / name;
        std::filesystem::create_directories(icons / "16x16/apps");
        std::ofstream(icons / "index.theme") << "[Icon Theme]\nName=" << name << "\nDirectories=16x16/apps\n\n"
                                             << "[16x16/apps]\nSize=16\n";
    }
    theme3(user, "Red", kRed3);
    const std::string check = " \xe2\x9c\x93";
    auto labels = look_labels(tintswap({"--look"}).out);
    using Labels = std::vector<std::string>;
    EXPECT_EQ(labels[""], (Labels{"Adwaita" + check, "HighContrast", "HighContrastInverse", "Red"}));
    EXPECT_EQ(labels["Icons"], (Labels{"Adwaita" + check, "Other"}));
    // Once set, the setting is the current one.
    std::filesystem::create_directories(config + "/gtk-3.0");
    std::ofstream(config + "/gtk-3.0/settings.ini") << "[Settings]\ngtk-theme-name=Red\ngtk-icon-theme-name=Other\n";
    labels = look_labels(tintswap({"--look"}).out);
    EXPECT_EQ(labels[""], (Labels{"Adwaita", "HighContrast", "HighContrastInverse", "Red" + check}));
    EXPECT_EQ(labels["Icons"], (Labels{"Adwaita", "Other" + check}));
}

// After another theme, the Adwaita entry of the real --gtk3 menu takes a
// running GTK 3 program back to GTK's built-in Adwaita, which a folder
// named Adwaita does not hide; GTK+ 2.0 takes that folder's part, and
// keeps its theme, saying so, where no folder has one.
TEST_F(Builtin, PickingAdwaitaTakesRunningProgramsBack)
{
    NEEDS_GTK3_PROBE();
    theme3(user, "Red", kRed3);
    auto manager = xsettingsd();
    const std::string adwaita = colour_of("Adwaita");
    ASSERT_FALSE(adwaita.empty());
    ASSERT_NE(adwaita, kRed3);
    Probe gtk3(env, x.display(), GTK3_PROBE_BIN), gtk2(env, x.display());
    ASSERT_TRUE(gtk3.mapped && gtk2.mapped);
    EXPECT_EQ(gtk3.start, "bg " + adwaita) << "the untouched desktop shows Adwaita";

    RunResult r = tintswap({"--gtk3", "-s", "Red"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(gtk3.shows(kRed3));
    EXPECT_TRUE(gtk2.shows(kRed));
    const std::string red_rc = read_file(rc);

    const std::string menu = tintswap({"--gtk3"}).out;
    const std::string command = action(menu, "Adwaita");
    ASSERT_EQ(command, self() + " --gtk3 -s 'Adwaita'") << menu;
    r = pick(command);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "tintswap: 'Adwaita' is built into GTK 3 and 4, and no theme folder holds a GTK+ 2.0 part of it "
                     "(gnome-themes-extra installs one), so " + rc + " is left as it was and GTK+ 2.0 programs keep "
                     "their theme\n");
    EXPECT_TRUE(gtk3.shows(adwaita));
    EXPECT_EQ(published(), "Adwaita");
    for (const char* version : {"gtk-3.0", "gtk-4.0"})
        EXPECT_EQ(read_file(ini(version)), "[Settings]\ngtk-theme-name=Adwaita\n") << version;
    EXPECT_EQ(read_file(rc), red_rc);

    // A folder Adwaita (gnome-themes-extra's place for its GTK+ 2.0 part):
    // GTK 3 still loads its own, GTK+ 2.0 that folder's.
    theme3(user, "Adwaita", kBlue3);
    ASSERT_EQ(tintswap({"--gtk3", "-s", "Red"}).status, 0);
    EXPECT_TRUE(gtk3.shows(kRed3));
    r = pick(command);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(gtk2.shows(kBlue));
    EXPECT_TRUE(gtk3.shows(adwaita));
    EXPECT_NE(read_file(rc).find("include \"" + user + "/Adwaita/gtk-2.0/gtkrc\""), std::string::npos);
}

// On the untouched home, dark and light switch GTK's default: a running
// GTK 3 program to Adwaita's built-in dark colours and back, a running
// libadwaita program through dconf.
TEST_F(Builtin, DarkAndLightOnTheUntouchedHome)
{
    NEEDS_GTK3_ONLY();
    NEEDS_ADWAITA_SESSION();
    auto manager = xsettingsd();
    const std::string light = colour_of("Adwaita"), dark = colour_of("Adwaita:dark");
    ASSERT_NE(light, dark);

    const std::unique_ptr<Background> session = adwaita_session();
    ASSERT_FALSE(::testing::Test::HasFailure());
    ASSERT_EQ(session->waitForLine([](const std::string& l) { return l.rfind("dark=", 0) == 0; }), "dark=0");
    Probe gtk3(env, x.display(), GTK3_PROBE_BIN);
    ASSERT_TRUE(gtk3.mapped);
    EXPECT_EQ(gtk3.start, "bg " + light);

    const std::string made = home + "/.local/share/themes/Adwaita-dark/gtk-3.0/gtk.css";
    RunResult r = tintswap({"--scheme=dark"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("not switched"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("no GTK theme is set"), std::string::npos) << r.err;
    EXPECT_EQ(session->waitForLine([](const std::string& l) { return l == "dark=1"; }), "dark=1");
    EXPECT_TRUE(gtk3.shows(dark));
    EXPECT_EQ(published(), "Adwaita-dark");
    EXPECT_TRUE(std::filesystem::exists(made));
    EXPECT_NE(read_file(ini("gtk-3.0")).find("\ngtk-application-prefer-dark-theme=true\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(rc)) << "GTK+ 2.0 has no part of GTK's own dark theme here";
    Probe fresh(env, x.display(), GTK3_PROBE_BIN);
    EXPECT_EQ(fresh.start, "bg " + dark) << "a GTK 3 program started now";

    r = tintswap({"--scheme=light"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(session->waitForLine([](const std::string& l) { return l == "dark=0"; }), "dark=0");
    EXPECT_TRUE(gtk3.shows(light));
    EXPECT_EQ(published(), "Adwaita");
    // Dark again: the folder made the first time is used as it is.
    r = tintswap({"--scheme=dark"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(gtk3.shows(dark));
    EXPECT_EQ(published(), "Adwaita-dark");
}

// A manager that tintswap cannot tell (lxsession) publishes the theme,
// which is then the current one: the files take its dark variant, and
// the manager's own setting is said to be left to the desktop.
TEST_F(Builtin, APublishedThemeIsTheCurrentOne)
{
    theme3(user, "Plain", kRed3);
    theme3(user, "Plain-dark", kBlue3);
    std::filesystem::create_directories(tmp / "bin");
    const std::string lxsession = tmp / "bin/lxsession";
    std::filesystem::copy_file(SETTINGS_OWNER_BIN, lxsession);
    RunOptions options;
    options.env = env;
    Background owner({lxsession, "-t", "Plain"}, options);
    ASSERT_EQ(owner.waitForLine([](const std::string& l) { return l == "ready"; }), "ready");

    RunResult r = tintswap({"--scheme=dark"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("no GTK theme is set"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("tintswap: not switched: the theme that lxsession (process " +
                         std::to_string(owner.pid()) + "), the XSETTINGS manager of screen 0, publishes"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("set sNet/ThemeName=Plain-dark in the [GTK] group of"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("has no dark variant"), std::string::npos) << r.err;
    EXPECT_EQ(published(), "Plain");
    EXPECT_EQ(read_file(ini("gtk-3.0")),
              "[Settings]\ngtk-application-prefer-dark-theme=true\ngtk-theme-name=Plain-dark\n");
    EXPECT_EQ(read_file(rc).substr(0, read_file(rc).find('\n')), "include \"" + user + "/Plain-dark/gtk-2.0/gtkrc\"");
}

// What a running GTK 4 program makes of each built-in pick: what GTK 4
// itself loads for the name (GTK_THEME): Adwaita is its Default,
// HighContrast its Default-hc; and Adwaita-dark, for dark, Default-dark.
TEST_F(Builtin, RunningGtk4ProgramsTakeEachAsGtk4LoadsIt)
{
    if (std::string(GTK4_PROBE_BIN).empty())
        GTEST_SKIP() << "GTK 4 (libgtk-4-dev) is needed for a GTK 4 program";
    auto colours_of = [this](const std::string& theme) {
        auto shown = env;
        shown["GTK_THEME"] = theme;
        return Probe4(shown, x.display()).start;
    };
    EXPECT_EQ(colours_of("Adwaita"), colours_of("Default"));
    EXPECT_EQ(colours_of("HighContrast"), colours_of("Default-hc"));
    EXPECT_EQ(colours_of("Adwaita-dark"), colours_of("Default:dark"));
    EXPECT_NE(colours_of("Default"), colours_of("Default-hc"));
    theme3(user, "Red", kRed3);
    auto manager = xsettingsd();
    Probe4 gtk4(env, x.display());
    ASSERT_TRUE(gtk4.mapped);
    EXPECT_EQ(gtk4.start, colours_of("Default")) << "the untouched desktop";
    for (const char* name : {"HighContrast", "Adwaita", "HighContrastInverse", "Adwaita"}) {
        RunResult r = tintswap({"--gtk3", "-s", name});
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
        EXPECT_TRUE(gtk4.shows(colours_of(name))) << name;
        EXPECT_EQ(read_file(ini("gtk-4.0")), std::string("[Settings]\ngtk-theme-name=") + name + "\n");
    }
    ASSERT_EQ(tintswap({"--gtk3", "-s", "Red"}).status, 0);
    ASSERT_EQ(tintswap({"--gtk3", "-s", "Adwaita"}).status, 0);
    EXPECT_EQ(tintswap({"--scheme=dark"}).status, 0);
    EXPECT_TRUE(gtk4.shows(colours_of("Default:dark")));
}

// With gnome-themes-extra (and gnome-accessibility-themes) installed, their
// folders give GTK+ 2.0 its part of Adwaita and HighContrast, and dark
// switches to their Adwaita-dark: no folder is made.
TEST_F(Builtin, GnomeThemesExtraGivesGtk2ItsPart)
{
    NEEDS_GTK3_PROBE();
    const std::string installed = "/usr/share/themes/";
    for (const char* part : {"Adwaita/gtk-2.0/gtkrc", "Adwaita-dark/gtk-2.0/gtkrc", "Adwaita-dark/gtk-3.0/gtk.css",
                             "HighContrast/gtk-2.0/gtkrc"}) {
        if (!std::filesystem::exists(installed + part))
            GTEST_SKIP() << installed << part << " is missing: install gnome-themes-extra";
    }
    for (const char* name : {"Adwaita", "Adwaita-dark", "HighContrast"})
        std::filesystem::create_directory_symlink(installed + name, system + "/" + name);
    theme3(user, "Red", kRed3);
    EXPECT_EQ(tintswap({"--gtk3", "--no-menu"}).out, "Adwaita\nAdwaita-dark\nHighContrast\nHighContrastInverse\nRed\n");
    // What GTK+ 2.0 shows with each part, as it shows it.
    auto gtk2_colour = [this](const std::string& name) {
        auto shown = env;
        shown["GTK2_RC_FILES"] = system + "/" + name + "/gtk-2.0/gtkrc";
        return Probe(shown, x.display()).start;
    };
    const std::string light2 = gtk2_colour("Adwaita"), dark2 = gtk2_colour("Adwaita-dark");
    ASSERT_NE(light2, dark2);
    auto manager = xsettingsd();
    const std::string dark = colour_of("Adwaita:dark");
    Probe gtk3(env, x.display(), GTK3_PROBE_BIN), gtk2(env, x.display());
    ASSERT_TRUE(gtk3.mapped && gtk2.mapped);
    ASSERT_EQ(tintswap({"--gtk3", "-s", "Red"}).status, 0);
    EXPECT_TRUE(gtk2.shows(kRed));

    RunResult r = tintswap({"--gtk3", "-s", "Adwaita"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(gtk2.shows(light2.substr(3)));
    EXPECT_EQ(read_file(rc).substr(0, read_file(rc).find('\n')),
              "include \"" + system + "/Adwaita/gtk-2.0/gtkrc\"");
    r = tintswap({"--scheme=dark"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(gtk3.shows(dark));
    EXPECT_TRUE(gtk2.shows(dark2.substr(3)));
    EXPECT_EQ(published(), "Adwaita-dark");
    EXPECT_FALSE(std::filesystem::exists(home + "/.local/share/themes")) << "the installed Adwaita-dark serves";
    r = tintswap({"--gtk3", "-s", "HighContrast"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(rc).substr(0, read_file(rc).find('\n')),
              "include \"" + system + "/HighContrast/gtk-2.0/gtkrc\"");
}
