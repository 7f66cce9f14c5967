// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// tintswap --gtk3 under a real X server: GTK 3's settings files, a real
// xsettingsd, and running GTK 3 and GTK+ 2.0 programs that must follow.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <filesystem>
#include <sys/stat.h>

#include "quote.hpp"
#include "tintswap_fixture.hpp"


// The themes of both toolkits, from GTK 3's folders, and GTK 3's built-in
// ones; the first folder that holds a name wins, and the picks switch GTK 3 too.
TEST_F(Gtk3, TheListHoldsEveryGtkTheme)
{
    const std::string local = tmp.mkdir("home/.local");
    tmp.mkdir("home/.local/share");
    const std::string data = tmp.mkdir("home/.local/share/themes");
    theme3(data, "Both", "#ff0000");
    theme3(user, "Both", "#0000ff");                            // hidden by the one above
    std::filesystem::create_directories(user + "/Only3/gtk-3.0");
    std::ofstream(user + "/Only3/gtk-3.0/gtk.css") << "\n";
    theme(system, "Only2");
    std::filesystem::create_directories(user + "/Neither/gtk-3.0");  // no gtk.css

    RunResult bare = tintswap({"--gtk3", "--no-menu"});
    EXPECT_EQ(bare.status, 0);
    EXPECT_EQ(bare.out, "Adwaita\nBoth\nHighContrast\nHighContrastInverse\nOnly2\nOnly3\n");
    RunResult menu = tintswap({"-3"});
    EXPECT_NE(menu.out.find("Actions = \"Exec " + self() + " --gtk3 -s 'Only3' &\""), std::string::npos) << menu.out;
    // Without --gtk3 the list is GTK+ 2.0's, as before.
    EXPECT_EQ(tintswap({"--no-menu"}).out, "Both\nOnly2\n");
}

// With a running xsettingsd: its file and both settings.ini hold the name,
// other lines stay, and the running GTK 3 and GTK+ 2.0 programs follow.
TEST_F(Gtk3, XsettingsdSwitchesRunningPrograms)
{
    NEEDS_GTK3_PROBE();
    theme3(user, "Red", "#ff0000");
    theme3(user, "Blue", "#0000ff");
    const std::string settings = tmp.write("xsettingsd.conf", "# mine\nXft/DPI 98304\nNet/ThemeName \"Old\"\n");
    RunOptions options;
    options.env = env;
    Background manager({"xsettingsd", "-c", settings}, options);
    // Serving once its settings can be read back.
    RunOptions display;
    display.env["DISPLAY"] = x.display();
    for (int i = 0; i < 250 && run({"dump_xsettings"}, display).out.find("Net/ThemeName") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Probe gtk3(env, x.display(), GTK3_PROBE_BIN), gtk2(env, x.display());
    ASSERT_TRUE(gtk3.mapped && gtk2.mapped);

    RunResult r = tintswap({"-s", "Red", "--gtk3"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(gtk3.shows(kRed3));
    EXPECT_TRUE(gtk2.shows(kRed));
    r = tintswap({"--gtk3", "-s", "Blue"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(gtk3.shows(kBlue3));
    EXPECT_TRUE(gtk2.shows(kBlue));

    EXPECT_EQ(read_file(settings), "# mine\nXft/DPI 98304\nNet/ThemeName \"Blue\"\n");
    for (const char* version : {"gtk-3.0", "gtk-4.0"})
        EXPECT_EQ(read_file(ini(version)), "[Settings]\ngtk-theme-name=Blue\n") << version;
}

// With no manager: the files are written, a GTK 3 program started now
// shows the theme, and standard error says how to switch running ones.
TEST_F(Gtk3, WithoutAManagerTheNextStartShowsIt)
{
    NEEDS_GTK3_PROBE();
    theme3(user, "Red", "#ff0000");
    std::filesystem::create_directories(config + "/gtk-3.0");
    tmp.write("config/gtk-3.0/settings.ini", "[Settings]\ngtk-font-name=Sans 10\ngtk-theme-name=Old\n[Other]\nx=1\n");
    RunResult r = tintswap({"-s", "Red", "--gtk3"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("no XSETTINGS manager runs for this display"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("run xsettingsd"), std::string::npos) << r.err;
    EXPECT_EQ(read_file(ini("gtk-3.0")), "[Settings]\ngtk-font-name=Sans 10\ngtk-theme-name=Red\n[Other]\nx=1\n");
    EXPECT_EQ(read_file(ini("gtk-4.0")), "[Settings]\ngtk-theme-name=Red\n");
    EXPECT_NE(read_file(rc).find("/.themes/Red/gtk-2.0/gtkrc"), std::string::npos);
    Probe fresh(env, x.display(), GTK3_PROBE_BIN);
    EXPECT_EQ(fresh.start, std::string("bg ") + kRed3);
}

// PekWM's pekwm_sys, told through pekwm_ctrl, and a manager that fails:
// status 1, and the message names the files already written; GTK+ 2.0
// programs follow the file all the same. The pekwm_sys here is a stand-in
// (a manager of that name, which publishes nothing new) beside a
// pekwm_ctrl that records its arguments; the real one is in the pekwm
// tests.
TEST_F(Gtk3, PekwmSysIsToldAndAFailureIsNamed)
{
    NEEDS_GTK_PROBE();
    theme3(user, "Deep Ocean", "#0000ff");
    const std::string bin = tmp.mkdir("bin");
    std::filesystem::copy_file(SETTINGS_OWNER_BIN, bin + "/pekwm_sys");
    const std::string log = tmp / "ctrl.log";
    tmp.write("bin/pekwm_ctrl", "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + log + "'\necho _OK\nexit ${CTRL_STATUS:-0}\n");
    ::chmod((bin + "/pekwm_ctrl").c_str(), 0755);
    RunOptions options;
    options.env = env;
    Background sys({bin + "/pekwm_sys"}, options);
    ASSERT_EQ(sys.waitForLine([](const std::string& l) { return l == "ready"; }), "ready");
    Probe gtk2(env, x.display());
    ASSERT_TRUE(gtk2.mapped);

    RunResult r = tintswap({"-s", "Deep Ocean", "--gtk3"});
    // Told, and told again while nothing publishes the name.
    const std::string told = "Sys XSet Net/ThemeName Deep\\ Ocean\nSys XSave\n";
    const std::string calls = read_file(log);
    ASSERT_FALSE(calls.empty());
    for (std::size_t at = 0; at < calls.size(); at += told.size())
        EXPECT_EQ(calls.substr(at, told.size()), told);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "") << "pekwm_ctrl's replies are no output of tintswap";
    const std::string who = "PekWM's pekwm_sys (process " + std::to_string(sys.pid()) + ")";
    EXPECT_NE(r.err.find(who + " does not publish the theme (Net/ThemeName) on screen 0 after it was told; written: " +
                         rc + ", " + ini("gtk-3.0") + ", " + ini("gtk-4.0") +
                         "; running GTK+ 2.0 programs were told; running GTK 3 and 4 programs were not told\n"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(gtk2.shows(kBlue));

    env["CTRL_STATUS"] = "3";
    r = tintswap({"-s", "Deep Ocean", "--gtk3"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(who + ": " + bin + "/pekwm_ctrl failed (status 3)"), std::string::npos) << r.err;
}

// Everything is checked before a file is written: an unreadable settings
// file stops the switch with nothing changed.
TEST_F(Gtk3, AnUnreadableSettingsFileChangesNothing)
{
    theme3(user, "Red", "#ff0000");
    std::filesystem::create_directories(config + "/gtk-4.0/settings.ini");  // a folder where the file goes
    RunResult r = tintswap({"-s", "Red", "--gtk3"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot read " + ini("gtk-4.0") + ": not a regular file; nothing changed"), std::string::npos)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(rc));
    EXPECT_FALSE(std::filesystem::exists(ini("gtk-3.0")));
}
