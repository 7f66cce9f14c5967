// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// tintswap under the XSETTINGS managers of desktops that it cannot tell a
// theme (MATE's mate-settings-daemon, lxsession): stand-ins under their
// real names, a libadwaita program on a bus of its own with dconf, a real
// GTK+ 2.0 program. The files, libadwaita and GTK+ 2.0 programs switch; the
// message names what did not, and the desktop's own way.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <regex>
#include <sys/stat.h>

#include "tintswap_fixture.hpp"

namespace {

class OtherDesktop : public Gtk3 {
protected:
    void SetUp() override
    {
        Gtk3::SetUp();
        leaveTheSessionBusOut();
        env["DESKTOP_SESSION"] = std::nullopt;
        env["QT_QPA_PLATFORMTHEME"] = std::nullopt;
        theme3(user, "T2", kBlue3);
        theme3(user, "Plain", kRed3);
        theme3(user, "Plain-dark", kBlue3);
        theme3(user, "Solo", kRed3);
        const std::string icons = tmp.mkdir("prefix/share/icons");
        std::filesystem::create_directories(icons + "/Tango");
        std::ofstream(icons + "/Tango/index.theme") << "[Icon Theme]\nName=Tango\nDirectories=16x16\n";
        std::filesystem::create_directories(icons + "/Pointy/cursors");
    }

    // The desktop's manager: the stand-in under its real name, publishing
    // `theme`, which `file` holds for its next SIGUSR1.
    std::unique_ptr<Background> desktop(const std::string& name, const std::string& file)
    {
        std::filesystem::create_directories(tmp / "bin");
        const std::string path = tmp / ("bin/" + name);
        std::filesystem::copy_file(SETTINGS_OWNER_BIN, path, std::filesystem::copy_options::overwrite_existing);
        std::ofstream(file) << "Desk";
        return manager({path, "-t", "Desk", "-f", file}, "Desk");
    }

    // The manager publishes `theme` from now on.
    void republish(Background& owner, const std::string& file, const std::string& theme)
    {
        std::ofstream(file) << theme;
        ::kill(owner.pid(), SIGUSR1);
        ASSERT_TRUE(publishes(theme));
    }

    std::string gsettings_get(const std::string& key) const
    {
        RunOptions options;
        options.env = env;
        return run({"gsettings", "get", "org.gnome.desktop.interface", key}, options).out;
    }

    // Each option that the message names is one the user gave.
    static void expectOnlyOptionsGiven(const std::string& err, const std::vector<std::string>& args)
    {
        const std::regex option("--[a-z0-9][a-z0-9-]*");
        for (auto it = std::sregex_iterator(err.begin(), err.end(), option); it != std::sregex_iterator(); ++it) {
            bool given = false;
            for (const std::string& arg : args)
                given = given || arg.rfind(it->str(), 0) == 0;
            EXPECT_TRUE(given) << it->str() << " is named but not given: " << err;
        }
    }

    // Every kind of pick under the desktop's manager `name`; `way(kind,
    // value)` is the desktop's own way to switch that setting.
    void pickEach(const std::string& name, const std::function<std::string(const std::string&, const std::string&)>& way)
    {
        NEEDS_GTK_PROBE();
        NEEDS_ADWAITA_SESSION();
        const std::string file = tmp / "published";
        auto owner = desktop(name, file);
        const std::unique_ptr<Background> session = adwaita_session();
        ASSERT_FALSE(::testing::Test::HasFailure());
        ASSERT_EQ(session->waitForLine([](const std::string& l) { return l.rfind("dark=", 0) == 0; }), "dark=0");
        Probe gtk2(env, x.display());
        ASSERT_TRUE(gtk2.mapped);
        const std::string pid = std::to_string(owner->pid());
        auto untold = [&](const std::string& what, const std::string& kind, const std::string& value) {
            return "tintswap: not switched: " + what + " that " + name + " (process " + pid +
                   "), the XSETTINGS manager of screen 0, publishes, which running GTK 3 and 4 programs show and "
                   "GTK+ 2.0 programs take over ~/.gtkrc-2.0's: tintswap cannot tell that program " + what + ". " +
                   way(kind, value) + "\n";
        };
        struct Pick {
            const char* what;
            std::vector<std::string> args;
            const char* published;  // what the manager publishes before the pick
            std::string err;
            std::string rc;         // a line that ~/.gtkrc-2.0 holds after it
            std::string ini;        // and gtk-3.0's and gtk-4.0's settings.ini; "" when left as they were
            const char* adwaita;    // what the libadwaita program says after it
            const char* gtk2;       // the colour of the running GTK+ 2.0 program; nullptr: unchanged
            const char* started;    // and of one started after it
        };
        const Pick picks[] = {
            {"a GTK+ 2.0 theme", {"-s", "T2"}, "Desk", untold("the theme", "theme", "T2"),
             "include \"" + user + "/T2/gtk-2.0/gtkrc\"", "", "dark=0", kBlue, kBlue},
            {"a theme of both", {"--gtk3", "-s", "Plain"}, "Desk", untold("the theme", "theme", "Plain"),
             "include \"" + user + "/Plain/gtk-2.0/gtkrc\"", "gtk-theme-name=Plain\n", "dark=0", kRed, kRed},
            {"icons", {"--icons", "-s", "Tango"}, "Desk", untold("the icon theme", "icons", "Tango"),
             "gtk-icon-theme-name = \"Tango\"", "gtk-icon-theme-name=Tango\n", "dark=0", nullptr, kRed},
            {"cursors", {"--cursors", "-s", "Pointy"}, "Desk", untold("the cursor theme", "cursors", "Pointy"),
             "gtk-cursor-theme-name = \"Pointy\"", "gtk-cursor-theme-name=Pointy\n", "dark=0", nullptr, kRed},
            {"dark with a dark variant", {"--scheme=dark"}, "Plain", untold("the theme", "theme", "Plain-dark"),
             "include \"" + user + "/Plain-dark/gtk-2.0/gtkrc\"", "gtk-theme-name=Plain-dark\n", "dark=1", nullptr, kRed},
            // Light after dark: the theme as picked comes back.
            {"light", {"--scheme=light"}, "Plain-dark", untold("the theme", "theme", "Plain"),
             "include \"" + user + "/Plain/gtk-2.0/gtkrc\"", "gtk-application-prefer-dark-theme=false\n", "dark=0",
             nullptr, kBlue},
            // A home without tintswap's record of the look: the theme the
            // manager publishes is the current one.
            {"dark without one", {"--scheme=dark"}, "Solo",
             "tintswap: running GTK 3 programs show dark colours when they start again: the theme 'Solo' has no "
             "dark variant (a theme Solo-dark) to switch them to at once\n",
             "", "gtk-application-prefer-dark-theme=true\n", "dark=1", nullptr, kRed},
        };
        std::string shown = "dark=0";
        for (const Pick& pick : picks) {
            if (published() != pick.published)
                republish(*owner, file, pick.published);
            if (std::string(pick.published) == "Solo")
                std::filesystem::remove(home + "/.local/state/tintswap/look");
            RunResult r = tintswap(pick.args);
            EXPECT_EQ(r.status, 0) << pick.what << ": " << r.err;
            EXPECT_EQ(r.err, pick.err) << pick.what;
            expectOnlyOptionsGiven(r.err, pick.args);
            if (!pick.rc.empty()) {
                EXPECT_NE(read_file(rc).find(pick.rc + "\n"), std::string::npos) << pick.what << ": " << read_file(rc);
            }
            for (const char* version : {"gtk-3.0", "gtk-4.0"}) {
                if (pick.ini.empty())
                    continue;
                // GTK 4's settings.ini never prefers dark: libadwaita warns on it.
                const bool preferDark = pick.ini.rfind("gtk-application-prefer-dark-theme=", 0) == 0;
                if (preferDark && std::string(version) == "gtk-4.0") {
                    EXPECT_EQ(read_file(ini(version)).find("gtk-application-prefer-dark-theme"), std::string::npos)
                        << pick.what << ", " << version << ": " << read_file(ini(version));
                } else {
                    EXPECT_NE(read_file(ini(version)).find("\n" + pick.ini), std::string::npos)
                        << pick.what << ", " << version << ": " << read_file(ini(version));
                }
            }
            if (pick.adwaita != shown) {  // it says each change
                EXPECT_EQ(session->waitForLine([&](const std::string& l) { return l == pick.adwaita; }),
                          pick.adwaita)
                    << pick.what;
            }
            shown = pick.adwaita;
            EXPECT_EQ(gsettings_get("color-scheme"), pick.adwaita == std::string("dark=1") ? "'prefer-dark'\n"
                                                     : pick.args[0] == "--scheme=light"   ? "'prefer-light'\n"
                                                                                          : "'default'\n")
                << pick.what;
            if (pick.gtk2 != nullptr) {
                EXPECT_TRUE(gtk2.shows(pick.gtk2)) << pick.what;
            }
            // A GTK+ 2.0 program started now: the manager's theme, where one is installed, over the file's.
            EXPECT_EQ(Probe(env, x.display()).start, std::string("bg ") + pick.started) << pick.what;
            EXPECT_EQ(published(), pick.published) << pick.what << ": the desktop's manager is left as it was";
        }
        EXPECT_EQ(::kill(owner->pid(), 0), 0) << "the manager lives on";
    }
};

} // namespace

// MATE: gsettings of org.mate.interface (the theme, icons) and
// org.mate.peripherals-mouse (cursors), as mate-settings-daemon reads them.
TEST_F(OtherDesktop, MateSettingsDaemon)
{
    pickEach("mate-settings-daemon", [](const std::string& kind, const std::string& value) {
        const std::string key = kind == "theme"   ? "org.mate.interface gtk-theme"
                                : kind == "icons" ? "org.mate.interface icon-theme"
                                                  : "org.mate.peripherals-mouse cursor-theme";
        return "MATE's own way to switch it: gsettings set " + key + " '" + value + "'";
    });
}

// LXDE: the [GTK] group of lxsession's desktop.conf, of its profile LXDE.
TEST_F(OtherDesktop, LxsessionsOwnSettings)
{
    const std::string conf = config + "/lxsession/LXDE/desktop.conf";
    pickEach("lxsession", [&conf](const std::string& kind, const std::string& value) {
        const std::string key = kind == "theme" ? "sNet/ThemeName" : kind == "icons" ? "sNet/IconThemeName"
                                                                                      : "sGtk/CursorThemeName";
        return "LXDE's own way to switch it: set " + key + "=" + value + " in the [GTK] group of " + conf;
    });
}

// A manager known by its name alone: its own settings are named, and no
// option is.
TEST_F(OtherDesktop, AnyOtherManagerByItsFullName)
{
    auto owner = desktop("a-settings-manager-of-its-own", tmp / "published");
    RunResult r = tintswap({"--gtk3", "-s", "T2"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "tintswap: not switched: the theme that a-settings-manager-of-its-own (process " +
                         std::to_string(owner->pid()) +
                         "), the XSETTINGS manager of screen 0, publishes, which running GTK 3 and 4 programs show "
                         "and GTK+ 2.0 programs take over ~/.gtkrc-2.0's: tintswap cannot tell that program the "
                         "theme. Choose 'T2' as the theme in that program's own settings\n");
    EXPECT_EQ(read_file(ini("gtk-3.0")), "[Settings]\ngtk-theme-name=T2\n");
    EXPECT_EQ(read_file(ini("gtk-4.0")), "[Settings]\ngtk-theme-name=T2\n");
    EXPECT_EQ(read_file(rc).substr(0, read_file(rc).find('\n')), "include \"" + user + "/T2/gtk-2.0/gtkrc\"");
    EXPECT_EQ(published(), "Desk");
}
