// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// tintswap's theme menu in each real PekWM release: picking a theme
// switches to exactly it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "background.hpp"
#include "pekwm_session.hpp"
#include "process.hpp"
#include "quote.hpp"
#include "real_pekwm.hpp"

namespace {

// Drives tintswap beside a running PekWM and judges each switch by its effects: the rc file it
// writes, what dump_xsettings prints, or the colour a GTK 3 program reports. Each test fills a
// temporary home folder first and only then starts the PekwmSession on it. One test picks from the
// menu; those that pass --gtk3 skip PekWM before 0.4 and run tintswap directly, with the session's
// display, home and environment copied into RunOptions so that both sides see the same files and
// the same settings manager.
class PekwmTintswap : public RealPekwm {};

} // namespace

TEST_P(PekwmTintswap, PickingAThemeSwitchesToExactlyIt)
{
    TempDir tmp;
    tmp.mkdir(".themes");
    // In the menu's byte order.
    std::vector<std::string> names = {"$_HOME $5", "it's blue", "my_theme", "two words", "\xc3; \xf0$x \xe9\\"};
    for (const std::string& name : names) {
        std::filesystem::create_directories(tmp / ".themes/" + name + "/gtk-2.0");
        tmp.write(".themes/" + name + "/gtk-2.0/gtkrc", "# " + name + "\n");
    }
    tmp.mkdir("prefix");
    PekwmSession pekwm(build, tmp, {{"Themes", shell_quote_if_needed(TINTSWAP_BIN)}},
                       {{"GTK_DATA_PREFIX", tmp / "prefix"}});

    const std::string rc = tmp / ".gtkrc-2.0";
    for (std::size_t i = 0; i < names.size(); ++i) {
        pekwm.openMenu(0, {});
        if (i == 0)
            pekwm.screenshot("tintswap-themes");
        // The loop index doubles as the menu position, with no top entry to skip, so `names` has
        // to stay in the order the menu lists it.
        pekwm.pick(static_cast<int>(i));
        std::string path = tmp / ".themes/" + names[i];
        std::string want = "include \"";
        // Inside the quoted include a quote or backslash takes a backslash before it: the last
        // name ends in one backslash, which becomes two in `want`. The closing quote is added
        // after the loop, so it stays bare.
        for (char c : path) {
            if (c == '"' || c == '\\')
                want += '\\';
            want += c;
        }
        want += "/gtk-2.0/gtkrc\"";
        std::string first;
        // The pick runs apart from this test, so the file may be missing or still hold the
        // previous theme. It is opened afresh on each try, up to 500 times 10 ms apart, about 5
        // seconds in all.
        for (int tries = 0; tries < 500 && first != want; ++tries) {
            std::ifstream in(rc);
            std::getline(in, first);
            if (first != want)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(first, want) << "after picking " << names[i];
        pekwm.closeMenus();
    }
}

// googletest expands a suite's parameters when the program starts, so the TEST_P bodies below this
// line get them as well.
INSTANTIATE_FOR_EACH_PEKWM(PekwmTintswap);

// From 0.4 on PekWM runs its own XSETTINGS manager, pekwm_sys: --gtk3
// tells it through pekwm_ctrl, and a running GTK 3 program follows.
TEST_P(PekwmTintswap, Gtk3ProgramsFollowThroughPekwmSys)
{
    if (reading() < PekwmVersion::v0_4)
        GTEST_SKIP() << "PekWM " << build.version << " has no pekwm_sys";
    if (std::string(GTK3_PROBE_BIN).empty())
        GTEST_SKIP() << "GTK 3 (libgtk-3-dev) is not installed, so no GTK 3 program can show the switch";
    TempDir tmp;
    tmp.mkdir(".themes");
    // The first pair spells out its type because the loop cannot deduce one from bare braces; the
    // second pair then converts to it.
    for (const auto& [name, colour] : {std::pair<std::string, std::string>{"Red", "#ff0000"}, {"Deep Blue", "#0000ff"}}) {
        std::filesystem::create_directories(tmp / ".themes/" + name + "/gtk-3.0");
        tmp.write(".themes/" + name + "/gtk-3.0/gtk.css", "window { background-color: " + colour + "; }\n");
    }
    tmp.mkdir("prefix");
    const std::vector<std::pair<std::string, std::string>> env = {
        {"GTK_DATA_PREFIX", tmp / "prefix"}, {"XDG_CONFIG_HOME", tmp / "config"}, {"XDG_DATA_DIRS", tmp / "prefix"}};
    PekwmSession pekwm(build, tmp, {{"Themes", shell_quote_if_needed(TINTSWAP_BIN) + " --gtk3"}}, env);

    RunOptions options;
    options.env["DISPLAY"] = pekwm.display();
    options.env["HOME"] = tmp.path();
    // GTK 3 lets GTK_THEME override the theme setting, so a value inherited from the caller's
    // shell would keep the probe from following the switches.
    options.env["GTK_THEME"] = std::nullopt;
    for (const auto& [name, value] : env)
        options.env[name] = value;
    // pekwm_sys serves once it publishes settings.
    for (int i = 0; i < 250 && run({"dump_xsettings"}, options).out.empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The probe has to be up and mapped before the first switch: only then does a new colour show
    // that a running program followed, rather than one that read the setting at its start.
    Background probe({GTK3_PROBE_BIN}, options);
    ASSERT_EQ(probe.waitForLine([](const std::string& l) { return l == "mapped"; }), "mapped");

    for (const auto& [name, colour] : {std::pair<std::string, std::string>{"Red", "bg #ff0000"}, {"Deep Blue", "bg #0000ff"}}) {
        RunResult r = run({TINTSWAP_BIN, "--gtk3", "-s", name}, options);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(probe.waitForLine([&](const std::string& l) { return l == colour; }), colour) << name;
    }
    EXPECT_NE(read_file(tmp / ".pekwm/xsettings.save").find("Deep Blue"), std::string::npos)
        << "pekwm_sys keeps the setting for the next start";
    pekwm.screenshot("tintswap-gtk3");
}

// The font picks through PekWM's own pekwm_sys: the integers with Sys
// XSetInt, the DPI with Sys Dpi (which also sets Xft.dpi), all kept by Sys
// XSave for its next start.
TEST_P(PekwmTintswap, FontPicksReachPekwmSys)
{
    if (reading() < PekwmVersion::v0_4)
        GTEST_SKIP() << "PekWM " << build.version << " has no pekwm_sys";
    if (run({"fc-list", "DejaVu Sans"}).out.empty())
        GTEST_SKIP() << "the font family DejaVu Sans is needed (fonts-dejavu-core)";
    TempDir tmp;
    const std::vector<std::pair<std::string, std::string>> env = {{"XDG_CONFIG_HOME", tmp / "config"},
                                                                  {"QT_QPA_PLATFORMTHEME", ""}};
    PekwmSession pekwm(build, tmp, {{"Themes", shell_quote_if_needed(TINTSWAP_BIN) + " --gtk3"}}, env);
    RunOptions options;
    options.env["DISPLAY"] = pekwm.display();
    options.env["HOME"] = tmp.path();
    for (const auto& [name, value] : env)
        options.env[name] = value;
    // Waits up to 250 times 20 ms for a manager to publish, since the picks below need one to
    // tell.
    for (int i = 0; i < 250 && run({"dump_xsettings"}, options).out.empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));

    // The order matters, as each pick builds on the ones before: the size pick expects the family
    // chosen just above it, with 10 replaced by 11.5. Xft/DPI counts in 1024ths, so 144 becomes
    // 144 * 1024 = 147456.
    const std::pair<std::vector<std::string>, std::vector<std::string>> picks[] = {
        {{"--fonts", "-s", "DejaVu Sans"}, {"Gtk/FontName \"DejaVu Sans 10\""}},
        {{"--font-size=11.5"}, {"Gtk/FontName \"DejaVu Sans 11.5\""}},
        {{"--antialias=vrgb"}, {"Xft/Antialias 1", "Xft/RGBA \"vrgb\""}},
        {{"--hinting=none"}, {"Xft/Hinting 0", "Xft/HintStyle \"hintnone\""}},
        {{"--dpi=144"}, {"Xft/DPI 147456"}},
    };
    for (const auto& [args, lines] : picks) {
        RunResult r = run([&] {
            std::vector<std::string> argv = {TINTSWAP_BIN};
            argv.insert(argv.end(), args.begin(), args.end());
            return argv;
        }(), options);
        EXPECT_EQ(r.status, 0) << args.back() << ": " << r.err;
        const std::string dumped = run({"dump_xsettings"}, options).out;
        // The added newlines make this a whole-line match, the first line of the dump included:
        // "Xft/DPI 147456" would not pass on "Xft/DPI 1474560".
        for (const std::string& line : lines)
            EXPECT_NE(("\n" + dumped).find("\n" + line + "\n"), std::string::npos) << line << " in\n" << dumped;
    }
    // Read after the last pick, so the font name carries 11.5. The saved values start with a type
    // letter, i for an integer and s for a string: "svrgb" is the string vrgb.
    const std::string saved = read_file(tmp / ".pekwm/xsettings.save");
    for (const char* line : {"\"Xft/DPI\" = \"i147456\"", "\"Xft/Hinting\" = \"i0\"", "\"Xft/RGBA\" = \"svrgb\"",
                             "\"Gtk/FontName\" = \"sDejaVu Sans 11.5\""})
        EXPECT_NE(saved.find(line), std::string::npos) << line << " in\n" << saved;
    // The X resource holds the plain DPI, 144, not the 1024ths of the XSETTINGS value.
    EXPECT_NE(run({"xrdb", "-query"}, options).out.find("Xft.dpi:\t144\n"), std::string::npos);
}

// A start file from a PekWM 0.3 set-up still starts xsettingsd, which
// takes the selection from pekwm_sys and waits for it to end. A pick then
// names both and changes nothing, and xsettingsd lives on; once it is
// ended, pekwm_sys serves again and the pick goes through.
TEST_P(PekwmTintswap, AStartFileThatAlsoStartsXsettingsd)
{
    if (reading() < PekwmVersion::v0_4)
        GTEST_SKIP() << "PekWM " << build.version << " has no pekwm_sys";
    TempDir tmp;
    std::filesystem::create_directories(tmp / ".themes/T2/gtk-3.0");
    tmp.write(".themes/T2/gtk-3.0/gtk.css", "\n");
    // Three theme names tell the states apart: "Theirs" comes from xsettingsd, "Sys" from
    // pekwm_sys's saved file, and "T2" only from a pick that went through. 98304 is 96 * 1024.
    tmp.write(".xsettingsd", "Net/ThemeName \"Theirs\"\nXft/DPI 98304\n");
    tmp.mkdir("prefix");
    const std::vector<std::pair<std::string, std::string>> env = {
        {"GTK_DATA_PREFIX", tmp / "prefix"}, {"XDG_CONFIG_HOME", tmp / "config"}, {"XDG_DATA_DIRS", tmp / "prefix"},
        {"XDG_RUNTIME_DIR", tmp.path()}};
    // pekwm_sys publishes what it saved; xsettingsd starts once it does.
    tmp.mkdir(".pekwm");
    tmp.write(".pekwm/xsettings.save", "Settings {\n\t\"Net/ThemeName\" = \"sSys\"\n}\n");
    // The added start lines run in a background subshell, so the start file does not wait for
    // them. The loop gives up after 200 tries 0.05 s apart and starts xsettingsd anyway; exec puts
    // it in the subshell's own process.
    PekwmSession pekwm(build, tmp, {{"Themes", shell_quote_if_needed(TINTSWAP_BIN) + " --gtk3"}}, env,
                       "(for i in $(seq 200); do dump_xsettings 2>/dev/null | grep -q Sys && break; sleep 0.05; done\n"
                       " exec xsettingsd > '" + (tmp / "xsettingsd.log") + "' 2>&1) &\n");
    RunOptions options;
    options.env["DISPLAY"] = pekwm.display();
    options.env["HOME"] = tmp.path();
    for (const auto& [name, value] : env)
        options.env[name] = value;
    // Waits (bounded) until the screen's manager publishes the theme `name`.
    auto publishes = [&](const std::string& name) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (run({"dump_xsettings"}, options).out.find("Net/ThemeName \"" + name + "\"") == std::string::npos) {
            // Looked at only after a miss, so the theme is checked at least once.
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    };
    ASSERT_TRUE(publishes("Theirs")) << "xsettingsd did not start from PekWM's start file";
    // /proc/PID/environ separates its entries with NUL bytes, hence the tr. grep -x compares the
    // whole entry, so a home whose path merely begins with this one does not match.
    RunResult pid;
    // Ours: the one with this HOME (other tests run xsettingsd too).
    pid = run_shell("for p in $(pgrep -x xsettingsd); do tr '\\0' '\\n' < /proc/$p/environ 2>/dev/null | "
                    "grep -qx " + shell_quote("HOME=" + tmp.path()) + " && echo $p; done; true");
    const std::string xsettingsd = pid.out.substr(0, pid.out.find('\n'));
    // Stops here without a process number, as the messages and kill commands below are built from
    // it.
    ASSERT_FALSE(xsettingsd.empty());

    RunResult r = run({TINTSWAP_BIN, "--gtk3", "-s", "T2"}, options);
    EXPECT_EQ(r.status, 1);
    // The expected text breaks off before pekwm_sys's process number, which this test does not
    // look up.
    EXPECT_NE(r.err.find("tintswap: xsettingsd (process " + xsettingsd +
                         ") has taken the XSETTINGS selection of screen 0 from PekWM's pekwm_sys (process "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("end xsettingsd (kill " + xsettingsd + ") and take it out of ~/.pekwm/start"), std::string::npos)
        << r.err;
    // The refused pick must leave no half-made switch: xsettingsd's file keeps its exact bytes and
    // no GTK 3 settings file appears.
    EXPECT_EQ(read_file(tmp / ".xsettingsd"), "Net/ThemeName \"Theirs\"\nXft/DPI 98304\n");
    EXPECT_FALSE(std::filesystem::exists(tmp / "config/gtk-3.0/settings.ini"));
    // Signal 0 delivers nothing; kill only reports whether the process exists.
    EXPECT_EQ(run({"kill", "-0", xsettingsd}).status, 0) << "xsettingsd must live on";

    // Once xsettingsd is gone, pekwm_sys takes the selection back (with no
    // manager between, a pick would tell none): the pick then reaches it.
    run({"kill", xsettingsd});
    // Seeing "Sys" again also shows that the refused pick did not change the theme pekwm_sys
    // holds.
    ASSERT_TRUE(publishes("Sys")) << "pekwm_sys did not take the selection back";
    // The same command as before, so the manager now serving is what makes the difference.
    r = run({TINTSWAP_BIN, "--gtk3", "-s", "T2"}, options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(run({"dump_xsettings"}, options).out.find("Net/ThemeName \"T2\""), std::string::npos);
    EXPECT_NE(read_file(tmp / ".pekwm/xsettings.save").find("\"sT2\""), std::string::npos);
}
