// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// tintswap on the homes and sessions that people have: files that other
// appearance tools wrote, xsettingsd's files in each place it looks,
// managers that cannot be told, two screens, a TCP display, parallel
// picks. Real GTK+ 2.0 and GTK 3 programs, a real xsettingsd, Xvfb.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

#include "tintswap_fixture.hpp"

namespace {

class Desktop : public Gtk3 {
protected:
    // A theme of both toolkits whose style has a name of its own, so that
    // two themes loaded together blend instead of one hiding the other.
    std::string styled(const std::string& dir, const std::string& name, const std::string& colour)
    {
        const std::string path = theme3(dir, name, colour);
        std::ofstream(path + "/gtk-2.0/gtkrc") << "style \"" << name << "\" { bg[NORMAL] = \"" << colour << "\" }\n"
                                               << "class \"GtkWindow\" style \"" << name << "\"\n";
        return path;
    }

    // Whether the screen's manager still runs and publishes `name`.
    bool still(const Background& manager, const std::string& name, int screen = 0) const
    {
        return ::kill(manager.pid(), 0) == 0 && published(screen) == name;
    }

    // Nothing of the switch was written.
    void expectNothingWritten() const
    {
        EXPECT_FALSE(std::filesystem::exists(rc));
        EXPECT_FALSE(std::filesystem::exists(ini("gtk-3.0")));
        EXPECT_FALSE(std::filesystem::exists(ini("gtk-4.0")));
    }

    // A copy of the stand-in manager under `name`.
    std::string standIn(const std::string& name)
    {
        std::filesystem::create_directories(tmp / "bin");
        const std::string path = tmp / ("bin/" + name);
        std::filesystem::copy_file(SETTINGS_OWNER_BIN, path, std::filesystem::copy_options::overwrite_existing);
        return path;
    }
};

// What lxappearance leaves: a file it says not to edit, the theme by name,
// the user's own settings in ~/.gtkrc-2.0.mine.
const char kLxappearance[] =
    "# DO NOT EDIT! This file will be overwritten by LXAppearance.\n"
    "# Any customization should be done in ~/.gtkrc-2.0.mine instead.\n"
    "\n"
    "include \"HOME/.gtkrc-2.0.mine\"\n"
    "gtk-theme-name=\"Old\"\n"
    "gtk-icon-theme-name=\"Papirus\"\n"
    "gtk-cursor-theme-name=\"DMZ-White\"\n"
    "gtk-toolbar-style=GTK_TOOLBAR_BOTH_HORIZ\n";

std::string with_home(std::string text, const std::string& home)
{
    text.replace(text.find("HOME"), 4, home);
    return text;
}

} // namespace

// GTK+ 2.0 loads the theme that gtk-theme-name names after every rc file:
// left as it was, it blends the old theme over the pick. It now names the
// pick; the .mine include and every other setting stay in effect.
TEST_F(Desktop, AnAppearanceToolsRcFileShowsThePick)
{
    NEEDS_GTK_PROBE();
    styled(system, "Old", "#ff0000");
    const std::string fresh = styled(user, "New", "#0000ff");
    const std::string old = with_home(kLxappearance, home);
    std::ofstream(rc) << old;
    std::ofstream(home + "/.gtkrc-2.0.mine") << "gtk-font-name = \"Mono 11\"\n";
    Probe running(env, x.display());
    ASSERT_TRUE(running.mapped);
    EXPECT_EQ(running.start, std::string("bg ") + kRed);

    RunResult r = tintswap({"-s", "New"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::string kept = old;
    kept.replace(kept.find("\"Old\""), 5, "\"New\"");
    EXPECT_EQ(read_file(rc), "include \"" + fresh + "/gtk-2.0/gtkrc\"" + kMarker + "\n\n" + kept);
    EXPECT_TRUE(running.shows(kBlue));
    Probe started(env, x.display());
    EXPECT_EQ(started.start, std::string("bg ") + kBlue);
    RunOptions options;
    options.env = env;
    Background font({GTK_PROBE_BIN}, options);
    EXPECT_EQ(font.waitForLine([](const std::string& l) { return l.rfind("font ", 0) == 0; }), "font Mono 11")
        << "the user's own settings stay in effect";
}

// nwg-look's settings.ini holds icons, cursors and fonts too: a switch
// changes the theme's line alone, in both toolkits' files.
TEST_F(Desktop, ASettingsToolsIniKeepsEveryOtherKey)
{
    theme3(user, "New", "#0000ff");
    const std::string old = "[Settings]\ngtk-theme-name=Old\ngtk-icon-theme-name=Papirus-Dark\n"
                            "gtk-font-name=Cantarell 11\ngtk-cursor-theme-name=Bibata-Modern-Ice\n"
                            "gtk-cursor-theme-size=24\ngtk-toolbar-style=GTK_TOOLBAR_ICONS\n"
                            "gtk-application-prefer-dark-theme=1\ngtk-xft-antialias=1\ngtk-xft-rgba=rgb\n";
    for (const char* version : {"gtk-3.0", "gtk-4.0"}) {
        std::filesystem::create_directories(config + "/" + version);
        std::ofstream(ini(version)) << old;
    }
    RunResult r = tintswap({"--gtk3", "-s", "New"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string want = old;
    want.replace(want.find("=Old"), 4, "=New");
    for (const char* version : {"gtk-3.0", "gtk-4.0"})
        EXPECT_EQ(read_file(ini(version)), want) << version;
}

// xsettingsd reads the first of its places that it finds when it starts,
// and that one again on SIGHUP: that file is rewritten, and no other one
// is made (a new ~/.xsettingsd would hold the theme alone and hide every
// other setting at the next start).
TEST_F(Desktop, XsettingsdsOwnFileIsRewritten)
{
    theme3(user, "Red", "#ff0000");
    const std::string settings = "Xft/DPI 98304\nNet/ThemeName \"Old\"\nGtk/CursorThemeName \"DMZ\"\n";
    const std::string wanted = "Xft/DPI 98304\nNet/ThemeName \"Red\"\nGtk/CursorThemeName \"DMZ\"\n";
    const std::string dotfile = home + "/.xsettingsd";
    const std::string xdg = config + "/xsettingsd/xsettingsd.conf";
    std::filesystem::create_directories(config + "/xsettingsd");
    std::filesystem::create_directories(tmp / "work");
    struct Place {
        const char* what;
        std::string file;
        std::vector<std::string> argv;
    };
    const Place places[] = {
        {"~/.xsettingsd", dotfile, {"xsettingsd"}},
        {"XDG_CONFIG_HOME", xdg, {"xsettingsd"}},
        {"--config, from its folder", tmp / "work/mine.conf", {"xsettingsd", "--config=mine.conf"}},
        {"--conf, as getopt takes it", tmp / "work/short.conf", {"xsettingsd", "--conf", "short.conf"}},
        {"-cFILE", tmp / "work/glued.conf", {"xsettingsd", "-c" + (tmp / "work/glued.conf")}},
    };
    for (const Place& place : places) {
        std::filesystem::remove(dotfile);
        std::filesystem::remove(xdg);
        if (place.argv.size() > 1)  // one it does not read
            std::ofstream(dotfile) << "Net/ThemeName \"Unread\"\n";
        std::ofstream(place.file) << settings;
        RunOptions options;
        options.env = env;
        options.cwd = tmp / "work";
        Background xsettingsd(place.argv, options);
        ASSERT_TRUE(publishes("Old")) << place.what;
        for (int pick = 0; pick < 2; ++pick) {  // the file it reads is the same after a switch
            RunResult r = tintswap({"--gtk3", "-s", "Red"});
            EXPECT_EQ(r.status, 0) << place.what << ": " << r.err;
            EXPECT_EQ(read_file(place.file), wanted) << place.what;
            EXPECT_TRUE(still(xsettingsd, "Red")) << place.what;
        }
        if (place.argv.size() > 1) {
            EXPECT_EQ(read_file(dotfile), "Net/ThemeName \"Unread\"\n") << place.what;
        } else if (place.file != dotfile) {
            EXPECT_FALSE(std::filesystem::exists(dotfile)) << place.what;
        }
        std::filesystem::remove(place.file);
        xsettingsd.stop();
        for (int i = 0; i < 250 && !published().empty(); ++i)  // its selection let go before the next starts
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// A ~/.xsettingsd made after xsettingsd started (by hand, or by an older
// tintswap) is not the file it reads: the switch says how to mend that.
TEST_F(Desktop, AnXsettingsdFileMadeLaterIsSaid)
{
    theme3(user, "Red", "#ff0000");
    std::filesystem::create_directories(config + "/xsettingsd");
    const std::string xdg = tmp.write("config/xsettingsd/xsettingsd.conf", "Net/ThemeName \"Old\"\n");
    auto xsettingsd = manager({"xsettingsd"});
    const std::string dotfile = tmp.write("home/.xsettingsd", "Net/ThemeName \"Dotfile\"\n");
    RunResult r = tintswap({"--gtk3", "-s", "Red"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("after it was told to read " + dotfile + " (if that file came after xsettingsd started, it "
                         "reads another of its files: restart it)"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(read_file(xdg), "Net/ThemeName \"Old\"\n");
}

// A file for every user (XDG_CONFIG_DIRS, /etc) is left alone: the switch
// says what to do instead, and changes nothing.
TEST_F(Desktop, XsettingsdsSharedFileChangesNothing)
{
    theme3(user, "Red", "#ff0000");
    std::filesystem::create_directories(tmp / "etc/xsettingsd");
    const std::string shared = tmp.write("etc/xsettingsd/xsettingsd.conf", "Net/ThemeName \"Old\"\n");
    auto xsettingsd = manager({"xsettingsd"}, "Old", 0, {{"XDG_CONFIG_DIRS", tmp / "nothing:" + (tmp / "etc")}});

    RunResult r = tintswap({"--gtk3", "-s", "Red"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tintswap: xsettingsd (process " + std::to_string(xsettingsd->pid()) + ") reads " + shared +
                         ", a file for every user of this machine, which tintswap leaves alone. Copy it to "
                         "~/.xsettingsd, restart xsettingsd, and pick the theme again; nothing changed\n");
    EXPECT_EQ(read_file(shared), "Net/ThemeName \"Old\"\n");
    EXPECT_FALSE(std::filesystem::exists(home + "/.xsettingsd"));
    expectNothingWritten();
    EXPECT_TRUE(still(*xsettingsd, "Old"));
}

// Managers of a known kind that cannot be told now are never signalled
// or stopped; the switch says why, and changes nothing. (Those known by
// name only: test_tintswap_other_desktops.cpp.)
TEST_F(Desktop, ManagersThatCannotBeToldAreLeftAlone)
{
    theme3(user, "Red", "#ff0000");
    struct Case {
        const char* what;
        std::string program;               // the manager, copied under a name
        std::vector<std::string> prefix;   // how it is run
        bool stop;                         // stopped (SIGSTOP) before the switch
        std::string says;                  // after "PROGRAM (process N)"
    };
    const Case cases[] = {
        {"an xsettingsd that does not handle SIGHUP", standIn("xsettingsd"), {}, false,
         " does not yet handle SIGHUP, which would end it instead of reloading its settings; pick the theme again "
         "once it has started"},
        {"a stopped xsettingsd", "xsettingsd", {}, true,
         ", the XSETTINGS manager of screen 0, is stopped. Let it go on (kill -CONT PID) and pick the theme again"},
    };
    std::ofstream(home + "/.xsettingsd") << "Net/ThemeName \"Old\"\n";
    for (const Case& c : cases) {
        std::vector<std::string> argv = c.prefix;
        argv.push_back(c.program);
        auto owner = manager(argv);
        if (c.stop) {
            ::kill(owner->pid(), SIGSTOP);
            for (int i = 0; i < 200 && read_file("/proc/" + std::to_string(owner->pid()) + "/stat").find(") T ") ==
                                           std::string::npos;
                 ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));  // stopped once the kernel says so
        }
        RunResult r = tintswap({"--gtk3", "-s", "Red"});
        const std::string pid = std::to_string(owner->pid());
        std::string says = c.says;
        if (says.find("PID") != std::string::npos)
            says.replace(says.find("PID"), 3, pid);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.err, "tintswap: xsettingsd (process " + pid + ")" + says + "; nothing changed\n") << c.what;
        expectNothingWritten();
        if (c.stop)
            ::kill(owner->pid(), SIGCONT);
        EXPECT_TRUE(still(*owner, "Old")) << c.what << ": the manager must live on";
    }
}

// As root, a manager of another user: the X server names its process,
// which tintswap cannot signal; it says so instead of "no manager runs".
TEST_F(Desktop, AnotherUsersManagerIsNamed)
{
    if (!running_as_root())
        GTEST_SKIP() << "needs root to run a manager as another user";
    theme3(user, "Red", "#ff0000");
    const std::string program = standIn("xsettingsd");
    ::chmod((tmp / "bin").c_str(), 0755);
    ::chmod(tmp.path().c_str(), 0755);
    auto owner = manager({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--", program});
    RunResult r = tintswap({"--gtk3", "-s", "Red"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(", the XSETTINGS manager of screen 0, runs as another user (uid 65534), so tintswap cannot "
                         "tell it a theme; nothing changed"),
              std::string::npos)
        << r.err;
    expectNothingWritten();
}

// The hand-over of the issue: a manager (here a stand-in named pekwm_sys)
// keeps its window when a real xsettingsd takes its selection, and that
// xsettingsd waits for the window to go, with no SIGHUP handler yet. The
// switch names both, says what to do, and signals neither.
TEST_F(Desktop, TwoManagersInAHandOverAreNamedAndLeftRunning)
{
    theme3(user, "Red", "#ff0000");
    auto sys = manager({standIn("pekwm_sys")});
    std::ofstream(home + "/.xsettingsd") << "Net/ThemeName \"Theirs\"\n";
    RunOptions options;
    options.env = env;
    Background xsettingsd({"xsettingsd"}, options);
    RunOptions display;
    display.env["DISPLAY"] = x.display();
    // Waiting: it owns the selection once dump_xsettings reads its window.
    ASSERT_TRUE(publishes("Theirs"));

    RunResult r = tintswap({"--gtk3", "-s", "Red"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tintswap: xsettingsd (process " + std::to_string(xsettingsd.pid()) +
                         ") has taken the XSETTINGS selection of screen 0 from PekWM's pekwm_sys (process " +
                         std::to_string(sys->pid()) +
                         "), which still runs, and waits for it to end: until then neither can be told a theme. Keep "
                         "one settings manager: with PekWM 0.4, pekwm_sys is one, so end xsettingsd (kill " +
                         std::to_string(xsettingsd.pid()) +
                         ") and take it out of ~/.pekwm/start; or end the other. Then pick the theme again; nothing "
                         "changed\n");
    expectNothingWritten();
    EXPECT_EQ(::kill(xsettingsd.pid(), 0), 0) << "xsettingsd must live on";
    EXPECT_EQ(::kill(sys->pid(), 0), 0);
}

// A manager on each screen (xsettingsd -s N, a file each): both files,
// both screens, and a GTK 3 program on screen 1 follows.
TEST_F(Desktop, TwoScreensWithAManagerEach)
{
    NEEDS_GTK3_PROBE();
    theme3(user, "Red", "#ff0000");
    const std::string first = tmp.write("first.conf", "Net/ThemeName \"Old\"\nXft/DPI 98304\n");
    const std::string second = tmp.write("second.conf", "Net/ThemeName \"Old\"\nXft/DPI 147456\n");
    auto zero = manager({"xsettingsd", "-s", "0", "-c", first}, "Old", 0);
    auto one = manager({"xsettingsd", "-s", "1", "-c", second}, "Old", 1);
    const std::string screen1 = x.display() + ".1";
    Probe gtk3(env, screen1, GTK3_PROBE_BIN);
    ASSERT_TRUE(gtk3.mapped);

    RunResult r = tintswap({"--gtk3", "-s", "Red"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(first), "Net/ThemeName \"Red\"\nXft/DPI 98304\n");
    EXPECT_EQ(read_file(second), "Net/ThemeName \"Red\"\nXft/DPI 147456\n");
    EXPECT_TRUE(still(*zero, "Red", 0));
    EXPECT_TRUE(still(*one, "Red", 1));
    EXPECT_TRUE(gtk3.shows(kRed3));
}

// With a file that a later step cannot write (too large for the limit), the
// message says what was written and what was not, and the GTK+ 2.0
// programs follow the file that was.
TEST_F(Desktop, ALaterFailureStillTellsGtk2Programs)
{
    NEEDS_GTK_PROBE();
    theme3(user, "Blue", "#0000ff");
    std::filesystem::create_directories(config + "/gtk-3.0");
    const std::string big = "[Settings]\n# " + std::string(3000, 'x') + "\ngtk-theme-name=Old\n";
    std::ofstream(ini("gtk-3.0")) << big;
    Probe gtk2(env, x.display());
    ASSERT_TRUE(gtk2.mapped);
    RunResult r = tintswap({"--gtk3", "-s", "Blue"}, {"prlimit", "--fsize=2000", "--"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tintswap: cannot write " + ini("gtk-3.0") + ": File too large; the old file is unchanged; "
                     "written: " + rc + "; not written: " + ini("gtk-3.0") + ", " + ini("gtk-4.0") +
                     "; running GTK+ 2.0 programs were told\n");
    EXPECT_EQ(read_file(ini("gtk-3.0")), big);
    EXPECT_TRUE(gtk2.shows(kBlue));
}

// The display goes away while the manager is told: the message names the
// files already written, not "nothing changed".
TEST_F(Desktop, ALostDisplayNamesWhatWasWritten)
{
    theme3(user, "Red", "#ff0000");
    auto sys = manager({standIn("pekwm_sys")});
    tmp.write("bin/pekwm_ctrl", "#!/bin/sh\nkill -9 " + std::to_string(x.pid()) + "\nsleep 0.2\n");
    ::chmod((tmp / "bin/pekwm_ctrl").c_str(), 0755);
    RunResult r = tintswap({"--gtk3", "-s", "Red"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tintswap: the X display went away; written: " + rc + ", " + ini("gtk-3.0") + ", " +
                         ini("gtk-4.0") + ", but running programs were not told\n");
}

// pekwm_sys saves what it publishes for PekWM's next start; a save cut
// short (a full disk) is said, and the switch fails.
TEST_F(Desktop, APekwmSysSaveCutShortIsSaid)
{
    theme3(user, "Red", "#ff0000");
    const std::string name = tmp / "published";
    auto sys = manager({standIn("pekwm_sys"), "-f", name});
    std::filesystem::create_directories(home + "/.pekwm");
    const std::string save = home + "/.pekwm/xsettings.save";
    tmp.write("bin/pekwm_ctrl", "#!/bin/sh\ncase \"$1\" in\n"
                                "*XSet*) echo Red > '" + name + "'; kill -USR1 " + std::to_string(sys->pid()) + " ;;\n"
                                "*XSave*) printf '# written by pekwm_sys\\nSettings {\\n\\t\"Net/Th' > '" + save +
                                "' ;;\nesac\n");
    ::chmod((tmp / "bin/pekwm_ctrl").c_str(), 0755);
    RunResult r = tintswap({"--gtk3", "-s", "Red"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("PekWM's pekwm_sys (process " + std::to_string(sys->pid()) + ") could not save the theme in " +
                         save + " (is the disk full?), so PekWM starts with the old one next time"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("running GTK 3 and 4 programs were told"), std::string::npos) << r.err;
    EXPECT_EQ(published(), "Red");
}

// Users double-click: switches at once all end well, and after each round
// every file and the published name agree on one pick, the last one.
TEST_F(Desktop, ParallelSwitchesAgreeOnThePick)
{
    const std::vector<std::string> names = {"T1", "T2", "T3", "T4"};
    for (const std::string& name : names)
        theme3(user, name, "#808080");
    std::ofstream(home + "/.xsettingsd") << "Xft/DPI 98304\nNet/ThemeName \"Old\"\n";
    auto xsettingsd = manager({"xsettingsd"});
    auto theme_of_rc = [&] {
        const std::string text = read_file(rc);
        const std::string head = "include \"" + user + "/";
        return text.compare(0, head.size(), head) == 0 ? text.substr(head.size(), 2) : "?";
    };
    for (int round = 0; round < 6; ++round) {
        std::vector<std::thread> picks;
        std::vector<RunResult> results(names.size());
        for (std::size_t i = 0; i < names.size(); ++i)
            picks.emplace_back([&, i] { results[i] = tintswap({"--gtk3", "-s", names[i]}); });
        for (std::thread& pick : picks)
            pick.join();
        for (const RunResult& r : results) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
        }
        const std::string picked = theme_of_rc();
        EXPECT_EQ(read_file(ini("gtk-3.0")), "[Settings]\ngtk-theme-name=" + picked + "\n") << round;
        EXPECT_EQ(read_file(ini("gtk-4.0")), "[Settings]\ngtk-theme-name=" + picked + "\n") << round;
        EXPECT_EQ(read_file(home + "/.xsettingsd"), "Xft/DPI 98304\nNet/ThemeName \"" + picked + "\"\n") << round;
        EXPECT_EQ(published(), picked) << round;
    }
    // And many GTK+ 2.0 picks at once: none fails, one whole file, nothing left over.
    std::atomic<int> failed{0};
    std::vector<std::thread> loops;
    for (int loop = 0; loop < 4; ++loop)
        loops.emplace_back([&, loop] {
            for (int i = 0; i < 8; ++i) {
                if (tintswap({"-s", names[static_cast<std::size_t>((loop + i) % 4)]}).status != 0)
                    ++failed;
            }
        });
    for (std::thread& loop : loops)
        loop.join();
    EXPECT_EQ(failed, 0);
    EXPECT_NE(theme_of_rc(), "?");
    for (const std::string& entry : listing_order(home))
        EXPECT_EQ(entry.find("tintswap-"), std::string::npos) << entry;
}

// A TCP display (localhost:N, an xauth cookie), while the manager is on
// the local socket: the X server still names it.
TEST(TintswapTcp, AManagerOnATcpDisplayIsFound)
{
    XServer x(1, true);
    TempDir tmp;
    const std::string home = tmp.mkdir("home");
    tmp.mkdir("home/.themes");
    std::filesystem::create_directories(home + "/.themes/Red/gtk-3.0");
    tmp.write("home/.themes/Red/gtk-3.0/gtk.css", "\n");
    const std::string settings = tmp.write("home/.xsettingsd", "Net/ThemeName \"Old\"\n");
    RunOptions options;
    options.env = {{"HOME", home}, {"DISPLAY", x.display()}, {"XAUTHORITY", x.authority()},
                   {"XDG_CONFIG_HOME", tmp / "config"}, {"XDG_RUNTIME_DIR", tmp.path()},
                   {"XDG_DATA_DIRS", tmp / "none"}, {"XDG_DATA_HOME", std::nullopt}};
    Background xsettingsd({"xsettingsd"}, options);
    options.env["DISPLAY"] = "localhost" + x.display();
    for (int i = 0; i < 250 && run({"dump_xsettings"}, options).out.empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    RunResult r = run({TINTSWAP_BIN, "--gtk3", "-s", "Red"}, options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(settings), "Net/ThemeName \"Red\"\n");
    EXPECT_EQ(run({"dump_xsettings"}, options).out, "Net/ThemeName \"Red\"\n");
}

// Files the user keeps so: a read-only one stops the switch; a hard link
// is split with a word.
TEST_F(Desktop, ReadOnlyAndHardLinkedFiles)
{
    theme3(user, "Red", "#ff0000");
    std::filesystem::create_directories(config + "/gtk-3.0");
    std::ofstream(ini("gtk-3.0")) << "[Settings]\ngtk-theme-name=Mine\n";
    ::chmod(ini("gtk-3.0").c_str(), 0444);
    RunResult r = tintswap({"--gtk3", "-s", "Red"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tintswap: " + ini("gtk-3.0") + " is read-only (mode 0444), so tintswap leaves it as it is; to "
                     "switch, make it writable (chmod u+w " + ini("gtk-3.0") + "); nothing changed\n");
    EXPECT_FALSE(std::filesystem::exists(rc));

    std::ofstream(tmp / "dotfiles-gtkrc") << "gtk-font-name = \"Sans 10\"\n";
    ASSERT_EQ(::link((tmp / "dotfiles-gtkrc").c_str(), rc.c_str()), 0);
    r = tintswap({"-s", "Red"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "tintswap: " + rc + " had 1 more name (hard links), which keep the old text\n");
}

// --gtk3: the GTK+ 2.0 part of a theme is found in any of the folders,
// and the menu leaves out names that GTK 3's settings cannot hold.
TEST_F(Desktop, Gtk3FoldersAndNames)
{
    tmp.mkdir("home/.local");
    tmp.mkdir("home/.local/share");
    const std::string data = tmp.mkdir("home/.local/share/themes");
    std::filesystem::create_directories(data + "/Dup/gtk-3.0");
    std::ofstream(data + "/Dup/gtk-3.0/gtk.css") << "\n";
    const std::string dup2 = theme(user, "Dup");
    RunResult r = tintswap({"--gtk3", "-s", "Dup"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(rc).substr(0, read_file(rc).find('\n')), "include \"" + dup2 + "/gtk-2.0/gtkrc\"");

    for (const std::string& name : {std::string("tab\there"), std::string("new\nline"), std::string("latin\xe9")})
        theme(user, name);
    EXPECT_EQ(tintswap({"--gtk3", "--no-menu"}).out, "Adwaita\nDup\nHighContrast\nHighContrastInverse\n");
    EXPECT_EQ(tintswap({"--no-menu"}).out, "Dup\nlatin\xe9\n$'new\\nline'\n$'tab\\there'\n");
    r = tintswap({"--gtk3", "-s", "nothing"});
    EXPECT_EQ(r.err, "tintswap: no theme named 'nothing' in " + data + ", " + user + ", " + system +
                         "; nothing changed\n");
}

// A menu or list that cannot be written fails, and says so.
TEST_F(Desktop, AListThatCannotBeWrittenFails)
{
    theme(user, "Red");
    RunOptions options;
    options.env = env;
    for (const auto& [command, what] :
         {std::pair<std::string, std::string>{"--list > /dev/full", "menu: No space left on device"},
          {"--no-menu > /dev/full", "list: No space left on device"},
          {"--list >&-", "menu: Bad file descriptor"}}) {
        RunResult r = run_shell(std::string(TINTSWAP_BIN) + " " + command, options);
        EXPECT_EQ(r.status, 1) << command;
        EXPECT_EQ(r.err, "tintswap: cannot write the " + what + "\n") << command;
    }
}

// An XFCE session: xfsettingsd on its session bus. The switch tells it
// through xfconf-query on that bus even when PekWM was started without
// one (no bus of its own started, none left behind), and running GTK 3
// programs follow.
TEST_F(Desktop, XfsettingsdIsToldOnItsOwnBus)
{
    NEEDS_GTK3_PROBE();
    if (run({"sh", "-c", "command -v xfsettingsd && command -v dbus-daemon"}).status != 0)
        GTEST_SKIP() << "xfsettingsd (xfce4-settings) and dbus-daemon (dbus) are needed for an XFCE session";
    theme3(user, "Red", "#ff0000");
    RunOptions options;
    options.env = env;
    Background bus({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, options);
    const std::string address = bus.waitForLine([](const std::string&) { return true; });
    ASSERT_FALSE(address.empty());
    options.env["DBUS_SESSION_BUS_ADDRESS"] = address;
    options.env["NO_AT_BRIDGE"] = "1";
    Background xfsettingsd({"xfsettingsd", "--no-daemon"}, options);
    for (int i = 0; i < 250 && published().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(published().empty()) << "xfsettingsd does not serve";
    Probe gtk3(options.env, x.display(), GTK3_PROBE_BIN);  // a program of the session, on its bus
    ASSERT_TRUE(gtk3.mapped);

    env["DBUS_SESSION_BUS_ADDRESS"] = std::nullopt;
    RunResult r = tintswap({"--gtk3", "-s", "Red"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(published(), "Red");
    EXPECT_TRUE(gtk3.shows(kRed3));
    // No bus of this home's but the session's own.
    const RunResult others = run_shell("for p in $(pgrep -x dbus-daemon); do tr '\\0' '\\n' < /proc/$p/environ "
                                       "2>/dev/null | grep -qx 'HOME=" + home + "' && [ $p != " +
                                       std::to_string(bus.pid()) + " ] && echo $p; done; true");
    EXPECT_EQ(others.out, "") << "no bus started, none left behind";
}

// Without --gtk3 a running manager keeps publishing its own theme, which
// GTK+ 2.0 programs load over the file: the switch says so.
TEST_F(Desktop, AManagersOwnThemeIsSaidWithoutGtk3)
{
    theme(user, "Red");
    std::ofstream(home + "/.xsettingsd") << "Net/ThemeName \"Old\"\n";
    auto xsettingsd = manager({"xsettingsd"});
    RunResult r = tintswap({"-s", "Red"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "tintswap: the XSETTINGS manager of this display publishes the theme 'Old', which GTK+ 2.0 "
                     "programs load over ~/.gtkrc-2.0; pick the theme with --gtk3 to switch it too\n");
    EXPECT_EQ(read_file(home + "/.xsettingsd"), "Net/ThemeName \"Old\"\n") << "left to --gtk3";
}

// What cannot take the new file is known before anything is written: a
// settings.ini that links into a missing folder, an xsettingsd file of
// another user's.
TEST_F(Desktop, FilesThatCannotBeWrittenAreKnownFirst)
{
    theme3(user, "Red", "#ff0000");
    std::filesystem::create_directories(config + "/gtk-3.0");
    ASSERT_EQ(::symlink((tmp / "nowhere/settings.ini").c_str(), ini("gtk-3.0").c_str()), 0);
    RunResult r = tintswap({"--gtk3", "-s", "Red"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tintswap: cannot write in the folder of " + (tmp / "nowhere/settings.ini") +
                         ": No such file or directory; nothing changed\n");
    expectNothingWritten();
    std::filesystem::remove(ini("gtk-3.0"));

    if (!running_as_root())
        return;
    const std::string theirs = tmp.write("theirs.conf", "Net/ThemeName \"Old\"\n");
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    auto xsettingsd = manager({"xsettingsd", "-c", theirs});
    r = tintswap({"--gtk3", "-s", "Red"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("reads " + theirs + ", a file for every user of this machine, which tintswap leaves alone"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(read_file(theirs), "Net/ThemeName \"Old\"\n");
    expectNothingWritten();
}

// The user's own ~/.gtkrc-2.0.mine stays in effect: when it names a theme,
// which wins over the pick, the switch says so.
TEST_F(Desktop, AThemeInTheUsersOwnFileIsSaid)
{
    theme(user, "Red");
    std::ofstream(rc) << "include \"" << home << "/.gtkrc-2.0.mine\"\n";
    std::ofstream(home + "/.gtkrc-2.0.mine") << "gtk-theme-name = \"Old\"\n";
    RunResult r = tintswap({"-s", "Red"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "tintswap: " + home + "/.gtkrc-2.0.mine names a theme (gtk-theme-name), which GTK+ 2.0 programs "
                     "load over the pick; take that line out for the pick to show\n");
}

// A pick waiting for the lock leaves its work to a later one only while
// that one runs: a later pick that dies first does not take it along.
TEST_F(Desktop, APickLeftToALaterOneThatDiesIsMade)
{
    theme(user, "Blue");
    theme(user, "Green");
    const std::string lock = env["XDG_RUNTIME_DIR"].value() + "/tintswap.lock";
    Background holder({"flock", lock, "sleep", "1.5"});
    for (int i = 0; i < 100 && run({"flock", "-n", lock, "true"}).status == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    RunResult blue;
    std::thread first([&] { blue = tintswap({"-s", "Blue"}); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    RunResult green = tintswap({"-s", "Green"}, {"timeout", "-s", "KILL", "0.4"});
    first.join();
    EXPECT_NE(green.status, 0);
    EXPECT_EQ(blue.status, 0) << blue.err;
    EXPECT_EQ(read_file(rc).substr(0, read_file(rc).find('\n')), "include \"" + user + "/Blue/gtk-2.0/gtkrc\"");
}

// A display that does not answer holds no other pick: the switch opens
// it before it waits for the lock.
TEST_F(Desktop, AStoppedDisplayHoldsNoOtherPick)
{
    theme(user, "Red");
    XServer stopped;
    ::kill(stopped.pid(), SIGSTOP);
    RunOptions options;
    options.env = env;
    options.env["DISPLAY"] = stopped.display();
    Background hung({TINTSWAP_BIN, "-s", "Red"}, options);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    RunResult r = tintswap({"-s", "Red"});
    EXPECT_EQ(r.status, 0) << r.err;
    hung.stop();
    ::kill(stopped.pid(), SIGCONT);
}
