// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// tintswap --look in each real PekWM release from 0.4 on: icon and cursor
// picks from its submenus reach a running GTK 3 program through PekWM's
// own pekwm_sys, and dark or light sets PekWM's theme variant. In every
// release: the Fonts submenu and its nested Family menu run their picks.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "background.hpp"
#include "font_fixture.hpp"
#include "pekwm_session.hpp"
#include "process.hpp"
#include "quote.hpp"
#include "real_pekwm.hpp"

namespace {

class PekwmLook : public RealPekwm {};

// A line of the probe said since the last one waited for.
bool says(Background& probe, std::size_t& seen, const std::string& want)
{
    for (; seen < probe.lines().size(); ++seen) {
        if (probe.lines()[seen] == want) {
            ++seen;
            return true;
        }
    }
    const bool said = probe.waitForLine([&](const std::string& l) { return l == want; }) == want;
    seen = probe.lines().size();
    return said;
}

} // namespace

TEST_P(PekwmLook, PicksFromTheLookMenuReachGtk3ThroughPekwmSys)
{
    if (reading() < PekwmVersion::v0_4)
        GTEST_SKIP() << "PekWM " << build.version << " has no pekwm_sys";
    if (std::string(GTK3_PROBE_BIN).empty())
        GTEST_SKIP() << "GTK 3 (libgtk-3-dev) is not installed, so no GTK 3 program can show the switch";
    TempDir tmp;
    tmp.mkdir("prefix");
    tmp.mkdir("prefix/share");
    tmp.mkdir("prefix/share/icons");
    for (const char* name : {"Adwaita", "Papirus", "Papirus-Dark", "hicolor", "DMZ-White", "DMZ-Black"}) {
        const std::string installed = std::string("/usr/share/icons/") + name;
        if (!std::filesystem::exists(installed + "/index.theme"))
            GTEST_SKIP() << installed << " is missing: install papirus-icon-theme, adwaita-icon-theme and "
                                         "dmz-cursor-theme";
        std::filesystem::create_directory_symlink(installed, tmp / (std::string("prefix/share/icons/") + name));
    }
    const std::vector<std::pair<std::string, std::string>> env = {
        {"GTK_DATA_PREFIX", tmp / "prefix"}, {"XDG_CONFIG_HOME", tmp / "config"},
        {"XDG_DATA_DIRS", tmp / "prefix/share"}, {"XDG_RUNTIME_DIR", tmp.path()},
        {"GSETTINGS_SCHEMA_DIR", "/usr/share/glib-2.0/schemas"}, {"DBUS_SESSION_BUS_ADDRESS", ""},
        {"QT_QPA_PLATFORMTHEME", ""}};
    PekwmSession pekwm(build, tmp, {{"Look", shell_quote_if_needed(TINTSWAP_BIN) + " --look"}}, env);

    RunOptions options;
    options.env["DISPLAY"] = pekwm.display();
    options.env["HOME"] = tmp.path();
    options.env["GTK_THEME"] = std::nullopt;
    options.env["NO_AT_BRIDGE"] = "1";
    for (const auto& [name, value] : env)
        options.env[name] = value;
    options.env["DBUS_SESSION_BUS_ADDRESS"] = "disabled:";  // the probe's, none started for it
    for (int i = 0; i < 250 && run({"dump_xsettings"}, options).out.empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Background probe({GTK3_PROBE_BIN, "--look"}, options);
    ASSERT_EQ(probe.waitForLine([](const std::string& l) { return l == "mapped"; }), "mapped");
    std::size_t seen = 0;
    // Out of sight, so that the menus are the only windows shown.
    RunResult hidden = run({"xdotool", "search", "--sync", "--name", "^probe3$", "windowunmap", "--sync", "%@"}, options);
    ASSERT_EQ(hidden.status, 0) << hidden.err;

    // The menu: Icons, Cursors, Dark or light, Fonts, then the GTK themes;
    // the themes in their byte order.
    struct Pick {
        int submenu, item;
        const char* shown;    // what the probe says
        const char* setting;  // as dump_xsettings prints it
    };
    const Pick picks[] = {
        {0, 1, "icons Papirus", "Net/IconThemeName \"Papirus\""},
        {1, 2, "cursors DMZ-White", "Gtk/CursorThemeName \"DMZ-White\""},
        {0, 0, "icons Adwaita", "Net/IconThemeName \"Adwaita\""},
    };
    for (const Pick& pick : picks) {
        pekwm.openMenu(0, {pick.submenu});
        if (&pick == picks)
            pekwm.screenshot("tintswap-look");
        pekwm.pick(pick.item);
        EXPECT_TRUE(says(probe, seen, pick.shown)) << pick.shown;
        EXPECT_NE(run({"dump_xsettings"}, options).out.find(pick.setting), std::string::npos) << pick.setting;
        pekwm.closeMenus();
    }
    // Saved by the pick's XSave, which may still be on its way.
    std::string saved;
    for (int i = 0; i < 250 && saved.find("\"sAdwaita\"") == std::string::npos; ++i) {
        if (i > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        saved = read_file(tmp / ".pekwm/xsettings.save");
    }
    EXPECT_NE(saved.find("\"Net/IconThemeName\" = \"sAdwaita\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"Gtk/CursorThemeName\" = \"sDMZ-White\""), std::string::npos) << saved;
    EXPECT_NE(read_file(tmp / "config/gtk-3.0/settings.ini").find("gtk-icon-theme-name=Adwaita\n"), std::string::npos);
    EXPECT_NE(read_file(tmp / ".icons/default/index.theme").find("Inherits=DMZ-White\n"), std::string::npos);

    // Dark or light: Dark, Light, the theme's own.
    for (const auto& [item, variant] : {std::pair<int, std::string>{0, "dark"}, {1, "light"}}) {
        pekwm.openMenu(0, {2});
        pekwm.pick(item);
        const std::string want = "_PEKWM_THEME_VARIANT(STRING) = \"" + variant + "\"\n";
        std::string got;
        for (int i = 0; i < 250 && got != want; ++i) {
            got = run({"xprop", "-root", "_PEKWM_THEME_VARIANT"}, options).out;
            if (got != want)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(got, want);
        pekwm.closeMenus();
    }
    EXPECT_NE(read_file(tmp / "config/gtk-3.0/settings.ini").find("gtk-application-prefer-dark-theme=false\n"),
              std::string::npos);
}

// On an untouched home, the GTK themes of the --look menu start with GTK
// 3's built-ins: picked in PekWM, they reach a running GTK 3 program
// through pekwm_sys, and Dark turns GTK's default, Adwaita, dark.
TEST_P(PekwmLook, GtksOwnThemesFromTheLookMenu)
{
    if (reading() < PekwmVersion::v0_4)
        GTEST_SKIP() << "PekWM " << build.version << " has no pekwm_sys";
    if (std::string(GTK3_PROBE_BIN).empty())
        GTEST_SKIP() << "GTK 3 (libgtk-3-dev) is not installed, so no GTK 3 program can show the switch";
    TempDir tmp;
    tmp.mkdir("prefix");
    tmp.mkdir("prefix/share");
    const std::vector<std::pair<std::string, std::string>> env = {
        {"GTK_DATA_PREFIX", tmp / "prefix"}, {"XDG_CONFIG_HOME", tmp / "config"},
        {"XDG_DATA_HOME", tmp / "data"}, {"XDG_DATA_DIRS", tmp / "prefix/share"}, {"XDG_RUNTIME_DIR", tmp.path()},
        {"GSETTINGS_SCHEMA_DIR", "/usr/share/glib-2.0/schemas"}, {"DBUS_SESSION_BUS_ADDRESS", ""},
        {"QT_QPA_PLATFORMTHEME", ""}};
    PekwmSession pekwm(build, tmp, {{"Look", shell_quote_if_needed(TINTSWAP_BIN) + " --look"}}, env);

    RunOptions options;
    options.env["DISPLAY"] = pekwm.display();
    options.env["HOME"] = tmp.path();
    options.env["NO_AT_BRIDGE"] = "1";
    for (const auto& [name, value] : env)
        options.env[name] = value;
    options.env["DBUS_SESSION_BUS_ADDRESS"] = "disabled:";  // the probe's, none started for it
    for (int i = 0; i < 250 && run({"dump_xsettings"}, options).out.empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // What GTK 3 shows for each, as it shows it.
    auto colour_of = [&options](const std::string& theme) {
        RunOptions shown = options;
        shown.env["GTK_THEME"] = theme;
        Background probe({GTK3_PROBE_BIN}, shown);
        return probe.waitForLine([](const std::string& l) { return l.rfind("bg ", 0) == 0; });
    };
    const std::string adwaita = colour_of("Adwaita"), contrast = colour_of("HighContrast"),
                      dark = colour_of("Adwaita:dark");
    ASSERT_NE(adwaita, contrast);
    ASSERT_NE(adwaita, dark);
    options.env["GTK_THEME"] = std::nullopt;
    Background probe({GTK3_PROBE_BIN}, options);
    ASSERT_EQ(probe.waitForLine([](const std::string& l) { return l == "mapped"; }), "mapped");
    std::size_t seen = 0;
    EXPECT_TRUE(says(probe, seen, adwaita)) << "the untouched desktop shows Adwaita";
    RunResult hidden = run({"xdotool", "search", "--sync", "--name", "^probe3$", "windowunmap", "--sync", "%@"}, options);
    ASSERT_EQ(hidden.status, 0) << hidden.err;

    // Icons, Cursors, Dark or light, Fonts, then Adwaita, HighContrast,
    // HighContrastInverse. Each pick published, the probe is shown again
    // and says its colours (hidden, it may leave them for later).
    auto shows = [&](const std::string& theme, const std::string& colour) {
        std::string got;
        for (int i = 0; i < 500 && got.find("Net/ThemeName \"" + theme + "\"") == std::string::npos; ++i) {
            if (i > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            got = run({"dump_xsettings"}, options).out;
        }
        EXPECT_NE(got.find("Net/ThemeName \"" + theme + "\""), std::string::npos) << theme << ": " << got;
        run({"xdotool", "search", "--name", "^probe3$", "windowmap", "--sync", "%@"}, options);
        EXPECT_TRUE(says(probe, seen, "mapped")) << theme;
        EXPECT_TRUE(says(probe, seen, colour)) << theme;
        run({"xdotool", "search", "--name", "^probe3$", "windowunmap", "--sync", "%@"}, options);
    };
    const struct {
        std::vector<int> path;
        int item;
        const char* theme;
        const std::string& colour;
    } picks[] = {{{}, 5, "HighContrast", contrast}, {{}, 4, "Adwaita", adwaita}, {{2}, 0, "Adwaita-dark", dark}};
    for (const auto& pick : picks) {
        pekwm.openMenu(0, pick.path);
        if (&pick == picks)
            pekwm.screenshot("tintswap-look-builtin");
        pekwm.pick(pick.item);
        shows(pick.theme, pick.colour);
        pekwm.closeMenus();
    }
}

// The Fonts submenu and the families' menu nested in it, as each release
// reads and runs them: every entry runs tintswap with exactly its pick, a
// hostile family name whole. tintswap's own entries are turned into a call
// log by a wrapper, its nested --fonts run through the wrapper again.
TEST_P(PekwmLook, TheFontsSubmenuAndItsFamiliesRunTheirPicks)
{
    const std::string missing = font_fixture_missing();
    if (!missing.empty())
        GTEST_SKIP() << missing;
    TempDir tmp;
    tmp.mkdir("prefix");
    tmp.mkdir("prefix/share");
    const std::string hostile = "it's \"odd\" $HOME `id` \\ ; & $_HOME %1% \xc3\xa9";
    const std::string conf = make_font_fixture(
        tmp, "fonts", {{"DejaVuSans.ttf", {}}, {"DejaVuSerif.ttf", {hostile}}, {"DejaVuSansMono.ttf", {"Zed Mono"}}});
    CallLog log(tmp);
    const std::string own = std::filesystem::canonical(TINTSWAP_BIN).string();
    const std::string wrap = tmp.write("wrap", "#!/bin/sh\n" + shell_quote(own) + " \"$@\" | sed -e 's|Exec " + own +
                                                   " |Exec " + log.command() + " |' -e 's|Dynamic " + own +
                                                   " |Dynamic " + tmp.path() + "/wrap |'\n");
    ::chmod(wrap.c_str(), 0755);
    const std::vector<std::pair<std::string, std::string>> env = {
        {"GTK_DATA_PREFIX", tmp / "prefix"}, {"XDG_CONFIG_HOME", tmp / "config"},
        {"XDG_DATA_HOME", tmp / "data"}, {"XDG_DATA_DIRS", tmp / "prefix/share"}, {"XDG_RUNTIME_DIR", tmp.path()},
        {"FONTCONFIG_FILE", conf}, {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}};
    PekwmSession pekwm(build, tmp, {{"Look", wrap + " --look"}}, env);

    // Look: Icons, Cursors, Dark or light, Fonts (3); Fonts: Family (the
    // families in byte order: DejaVu Sans, Zed Mono, the hostile name),
    // Size, Smoothing, Hinting, DPI.
    const struct {
        std::vector<int> path;
        int item;
        std::vector<std::string> args;
    } picks[] = {
        {{3, 0}, 0, {"--fonts", "-s", "DejaVu Sans"}},
        {{3, 0}, 1, {"--fonts", "-s", "Zed Mono"}},
        {{3, 0}, 2, {"--fonts", "-s", hostile}},
        {{3, 1}, 4, {"--font-size=12"}},
        {{3, 2}, 1, {"--antialias=rgb"}},
        {{3, 3}, 1, {"--hinting=slight"}},
        {{3, 4}, 1, {"--dpi=120"}},
        {{3, 4}, 4, {"--dpi=screen"}},
    };
    std::size_t calls = 0;
    for (const auto& pick : picks) {
        pekwm.openMenu(0, pick.path);
        if (calls == 0)
            pekwm.screenshot("tintswap-look-fonts");
        pekwm.pick(pick.item);
        const std::vector<std::vector<std::string>> got = log.waitForCalls(++calls);
        ASSERT_EQ(got.size(), calls) << "no call for " << pick.args.back();
        // --pekwm as tintswap found this release, passed on.
        std::vector<std::string> want = pick.args;
        if (!got.back().empty() && got.back().front().rfind("--pekwm=", 0) == 0)
            want.insert(want.begin(), std::string("--pekwm=") + pekwm_version_name(reading()));
        EXPECT_EQ(got.back(), want);
        pekwm.closeMenus();
    }
}

INSTANTIATE_FOR_EACH_PEKWM(PekwmLook);
