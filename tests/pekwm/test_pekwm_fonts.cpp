// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// Font picks in each real PekWM release from 0.4 on: through PekWM's own
// pekwm_sys they reach running and newly started GTK+ 2.0, GTK 3, GTK 4
// and libadwaita programs and, with its Sys Dpi, Xft programs; pekwm_sys
// keeps them for its next start.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "background.hpp"
#include "font_probes.hpp"
#include "pekwm_session.hpp"
#include "process.hpp"
#include "quote.hpp"
#include "real_pekwm.hpp"

namespace {

// A type of its own gives these tests their own suite name, which TEST_P and the instantiation at
// the end both use.
class PekwmFonts : public RealPekwm {};

// Waits (bounded) until pekwm_sys's save file holds `line`; its text.
std::string saved_with(const std::string& path, const std::string& line)
{
    std::string saved;
    // The first read comes at once, later ones 20 ms apart: at most 249 sleeps, about 5 s. On
    // running out it still returns the last text read, so callers must look for their line again.
    for (int i = 0; i < 250 && saved.find(line) == std::string::npos; ++i) {
        if (i > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        saved = read_file(path);
    }
    return saved;
}

} // namespace

TEST_P(PekwmFonts, PicksReachGtkAndXftProgramsThroughPekwmSys)
{
    // The comparison relies on PekwmVersion's values rising with the releases.
    if (reading() < PekwmVersion::v0_4)
        GTEST_SKIP() << "PekWM " << build.version << " has no pekwm_sys";
    std::vector<FontToolkit> toolkits;
    // A toolkit with an empty program is dropped, so the count below tells whether all four can be
    // run.
    for (const FontToolkit& toolkit : font_toolkits()) {
        if (!toolkit.program.empty())
            toolkits.push_back(toolkit);
    }
    if (toolkits.size() < 4 || std::string(XFT_PROBE_BIN).empty())
        GTEST_SKIP() << "GTK+ 2.0, GTK 3, GTK 4, libadwaita and Xft (libgtk2.0-dev, libgtk-3-dev, libgtk-4-dev, "
                        "libadwaita-1-dev, libxft-dev) are needed for programs that show the fonts";
    TempDir tmp;
    tmp.mkdir("prefix");
    // With HOME at the temporary folder and XDG_DATA_HOME left without a value, this is the
    // default user data folder's font directory.
    const std::string fonts = tmp / ".local/share/fonts";
    std::filesystem::create_directories(fonts);
    const std::vector<std::pair<std::string, std::string>> session = {
        {"GTK_DATA_PREFIX", tmp / "prefix"}, {"XDG_CONFIG_HOME", tmp / "config"}, {"XDG_DATA_DIRS", tmp / "prefix"},
        {"XDG_RUNTIME_DIR", tmp.path()}, {"XDG_CACHE_HOME", tmp / ".cache"}, {"QT_QPA_PLATFORMTHEME", ""},
        {"GSETTINGS_SCHEMA_DIR", "/usr/share/glib-2.0/schemas"}};
    // No menu is opened here: the picks run tintswap as plain commands on this session's display.
    PekwmSession pekwm(build, tmp, {{"Look", shell_quote_if_needed(TINTSWAP_BIN) + " --look"}}, session);
    Environment env;
    env["HOME"] = tmp.path();
    // These get no value, so that the caller's own theme, rc files, data folder, bus or settings
    // backend do not decide what the probes show.
    env["GTK_THEME"] = std::nullopt;
    env["GTK2_RC_FILES"] = std::nullopt;
    env["XDG_DATA_HOME"] = std::nullopt;
    env["DBUS_SESSION_BUS_ADDRESS"] = std::nullopt;
    env["GSETTINGS_BACKEND"] = std::nullopt;
    for (const auto& [name, value] : session)
        env[name] = value;
    // Done before any probe starts, so that the running programs can find the family that the last
    // pick names. An empty result means success.
    const std::string failed = install_font_named(fonts, "Quill Sans Bold", env);
    if (!failed.empty())
        GTEST_SKIP() << failed;
    RunOptions options;
    options.env = env;
    options.env["DISPLAY"] = pekwm.display();
    // pekwm_sys serves once it publishes settings.
    for (int i = 0; i < 250 && run({"dump_xsettings"}, options).out.empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Started before the first pick and kept through the last, so each pick has to reach them as a
    // live change.
    std::vector<std::unique_ptr<FontProbe>> running;
    for (const FontToolkit& toolkit : toolkits)
        running.push_back(std::make_unique<FontProbe>(toolkit, env, pekwm.display()));

    // Each report names just what its pick changes or must leave standing; an empty one adds
    // nothing to what is expected.
    struct Pick {
        std::vector<std::string> args;
        FontReport gtk;  // what the GTK programs then say
        FontReport xft;  // what an Xft program then says
    };
    // The order matters, since later picks build on earlier ones: the size pick must keep DejaVu
    // Serif, and the last family must keep size 14. XSETTINGS counts DPI in 1024ths, so 144
    // becomes 144 * 1024 = 147456 for GTK, while Xft reports plain 144. "Bold" belongs to the last
    // family's name and must not be taken for a weight.
    const Pick picks[] = {
        {{"--fonts", "-s", "DejaVu Serif"}, {{"family", "DejaVu Serif"}}, {}},
        {{"--font-size=14"}, {{"family", "DejaVu Serif"}, {"size", "14"}}, {}},
        {{"--antialias=bgr"}, {{"antialias", "1"}, {"rgba", "bgr"}}, {{"rgba", "bgr"}}},
        {{"--hinting=medium"}, {{"hinting", "1"}, {"hintstyle", "hintmedium"}}, {{"hintstyle", "hintmedium"}}},
        {{"--dpi=144"}, {{"dpi", "147456"}}, {{"dpi", "144"}}},
        {{"--fonts", "-s", "Quill Sans Bold"}, {{"family", "Quill Sans Bold"}, {"size", "14"}}, {}},
    };
    // Expectations add up over the picks, a later value replacing an earlier one of the same name.
    // After --dpi=144, gtk still asks for DejaVu Serif, 14, bgr and hintmedium too, so a pick that
    // resets another setting fails.
    FontReport gtk, xft;
    for (const Pick& pick : picks) {
        const std::string named = command_line(pick.args);
        std::vector<std::string> argv = {TINTSWAP_BIN};
        argv.insert(argv.end(), pick.args.begin(), pick.args.end());
        const RunResult r = run(argv, options);
        ASSERT_EQ(r.status, 0) << named << ": " << r.err;
        for (const auto& [name, value] : pick.gtk)
            gtk[name] = value;
        for (const auto& [name, value] : pick.xft)
            xft[name] = value;
        for (const auto& probe : running)
            EXPECT_TRUE(probe->says(gtk)) << "a running " << probe->name << " program after " << named << " says "
                                          << describe(probe->last()) << ", not " << describe(gtk);
        // A new program reads the settings at its start rather than as a change, so it is checked
        // apart from the running ones.
        for (const FontToolkit& toolkit : toolkits) {
            const FontReport said = started_fonts(toolkit, env, pekwm.display());
            EXPECT_TRUE(reports(said, gtk)) << "a newly started " << toolkit.name << " program after " << named
                                            << " says " << describe(said) << ", not " << describe(gtk);
        }
        const FontReport said = xft_fonts(env, pekwm.display());
        EXPECT_TRUE(reports(said, xft)) << "an Xft program after " << named << " says " << describe(said);
    }
    // Kept by the picks' XSave, which may still be on its way.
    const std::string save = tmp / ".pekwm/xsettings.save";
    // In the saved values a leading i marks an integer and s a string, so "shintmedium" holds
    // hintmedium. Each line gets its own wait.
    for (const char* line : {"\"Xft/DPI\" = \"i147456\"", "\"Xft/RGBA\" = \"sbgr\"", "\"Xft/HintStyle\" = \"shintmedium\"",
                             "\"Xft/Antialias\" = \"i1\"", "\"Xft/Hinting\" = \"i1\""}) {
        const std::string saved = saved_with(save, line);
        EXPECT_NE(saved.find(line), std::string::npos) << saved;
    }
    // The searched text has no closing quote, because the saved font name may go on after the
    // family, as with its size.
    EXPECT_NE(saved_with(save, "Quill Sans Bold").find("\"Gtk/FontName\" = \"sQuill Sans Bold"), std::string::npos)
        << read_file(save);
}

INSTANTIATE_FOR_EACH_PEKWM(PekwmFonts);
