// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// Font picks as real programs take them: running and newly started GTK+
// 2.0, GTK 3, GTK 4 and libadwaita programs, an Xft program, xrdb and a
// Qt 5 program under qt5ct, through xsettingsd and with no manager; font
// families whose names end in words that Pango reads as a style.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "font_probes.hpp"
#include "tintswap_fixture.hpp"

namespace {

// One pick and what each program then says: the GTK probes' fields, the
// Xft probe's, and the Xft resources that xrdb holds.
struct FontCase {
    std::vector<std::string> args;
    FontReport gtk;
    FontReport xft;
    std::vector<std::string> resources;  // "Xft.rgba:\trgb"
};

// Picks in turn, each keeping what the ones before set; `screen`, the
// screen's own DPI.
std::vector<FontCase> font_cases(int screen)
{
    const std::string dpi = std::to_string(screen);
    return {
        {{"--fonts", "-s", "DejaVu Serif"}, {{"family", "DejaVu Serif"}}, {}, {}},
        {{"--font-size=13"}, {{"family", "DejaVu Serif"}, {"size", "13"}}, {}, {}},
        {{"--font-size=10.5"}, {{"size", "10.5"}}, {}, {}},
        {{"--antialias=rgb"}, {{"antialias", "1"}, {"rgba", "rgb"}}, {{"antialias", "1"}, {"rgba", "rgb"}},
         {"Xft.antialias:\t1", "Xft.rgba:\trgb"}},
        {{"--antialias=vbgr"}, {{"antialias", "1"}, {"rgba", "vbgr"}}, {{"rgba", "vbgr"}}, {"Xft.rgba:\tvbgr"}},
        {{"--antialias=none"}, {{"antialias", "0"}, {"rgba", "none"}}, {{"antialias", "0"}, {"rgba", "none"}},
         {"Xft.antialias:\t0", "Xft.rgba:\tnone"}},
        {{"--antialias=gray"}, {{"antialias", "1"}, {"rgba", "none"}}, {{"antialias", "1"}, {"rgba", "none"}},
         {"Xft.antialias:\t1", "Xft.rgba:\tnone"}},
        {{"--hinting=slight"}, {{"hinting", "1"}, {"hintstyle", "hintslight"}},
         {{"hinting", "1"}, {"hintstyle", "hintslight"}}, {"Xft.hinting:\t1", "Xft.hintstyle:\thintslight"}},
        {{"--hinting=none"}, {{"hinting", "0"}, {"hintstyle", "hintnone"}}, {{"hinting", "0"}, {"hintstyle", "hintnone"}},
         {"Xft.hinting:\t0", "Xft.hintstyle:\thintnone"}},
        {{"--hinting=full"}, {{"hinting", "1"}, {"hintstyle", "hintfull"}}, {{"hinting", "1"}, {"hintstyle", "hintfull"}},
         {"Xft.hintstyle:\thintfull"}},
        {{"--dpi=120"}, {{"dpi", "122880"}}, {{"dpi", "120"}}, {"Xft.dpi:\t120"}},
        {{"--dpi=192"}, {{"dpi", "196608"}, {"family", "DejaVu Serif"}, {"size", "10.5"}}, {{"dpi", "192"}},
         {"Xft.dpi:\t192"}},
        {{"--dpi=screen"}, {{"dpi", std::to_string(screen * 1024)}}, {{"dpi", dpi}}, {"Xft.dpi:\t" + dpi}},
    };
}

// The first screen's DPI from its size in pixels and millimetres, as
// xdpyinfo says them, to the nearest whole number.
int screen_dpi(const std::string& display)
{
    RunOptions options;
    options.env["DISPLAY"] = display;
    const std::string out = run({"xdpyinfo"}, options).out;
    const std::size_t at = out.find("dimensions:");
    int width = 0, height = 0, mm = 0;
    if (at == std::string::npos || std::sscanf(out.c_str() + at, "dimensions: %dx%d pixels (%dx", &width, &height, &mm) != 3 ||
        mm <= 0)
        return 0;
    return static_cast<int>(width * 25.4 / mm + 0.5);
}

// Families that Pango would cut short in "FAMILY SIZE": a style, weight,
// stretch or gravity word last, or a number.
const char* const kHostileFamilies[] = {"Quill Sans Bold", "Quill Italic", "Quill Condensed", "Quill Light",
                                        "Quill East", "Quill 7"};

class FontsInPrograms : public Gtk3 {
protected:
    void SetUp() override
    {
        Gtk3::SetUp();
        leaveTheSessionBusOut();
        env["QT_QPA_PLATFORMTHEME"] = std::nullopt;
        for (const FontToolkit& toolkit : font_toolkits()) {
            if (!toolkit.program.empty())
                toolkits.push_back(toolkit);
        }
        if (toolkits.size() < 4)
            GTEST_SKIP() << "GTK+ 2.0, GTK 3, GTK 4 and libadwaita (libgtk2.0-dev, libgtk-3-dev, libgtk-4-dev, "
                            "libadwaita-1-dev) are needed for programs that show the fonts";
        if (std::string(XFT_PROBE_BIN).empty())
            GTEST_SKIP() << "Xft (libxft-dev) is needed for a program that shows the X resources' fonts";
    }

    // xsettingsd serving `settings` (and a theme, to know when it serves).
    std::unique_ptr<Background> xsettingsd(const std::string& settings = "")
    {
        std::ofstream(home + "/.xsettingsd") << "Net/ThemeName \"Old\"\n" << settings;
        return manager({"xsettingsd"});
    }

    // The display's resources, one a line.
    std::vector<std::string> resources() const
    {
        RunOptions options;
        options.env["DISPLAY"] = x.display();
        std::istringstream in(run({"xrdb", "-query"}, options).out);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Checks what newly started programs of each toolkit and of Xft say.
    void expectStarted(const FontReport& gtk, const FontReport& xft, const std::string& pick)
    {
        for (const FontToolkit& toolkit : toolkits) {
            const FontReport said = started_fonts(toolkit, env, x.display());
            EXPECT_TRUE(reports(said, gtk)) << "a newly started " << toolkit.name << " program after " << pick
                                            << " says " << describe(said) << ", not " << describe(gtk);
        }
        // As the resources give it, and as xterm gets it, fontconfig's own
        // settings first (Debian's hint style among them).
        for (bool fontconfig : {false, true}) {
            const FontReport said = xft_fonts(env, x.display(), fontconfig);
            EXPECT_TRUE(reports(said, xft)) << "an Xft program" << (fontconfig ? " with fontconfig's settings" : "")
                                            << " after " << pick << " says " << describe(said) << ", not "
                                            << describe(xft);
        }
    }

    // Every pick of font_cases() in turn: running programs follow them when
    // `live`; newly started ones, Xft and xrdb always.
    void pickInTurn(bool live)
    {
        std::vector<std::unique_ptr<FontProbe>> running;
        for (const FontToolkit& toolkit : toolkits)
            running.push_back(std::make_unique<FontProbe>(toolkit, env, x.display()));
        FontReport gtk, xft;
        const int screen = screen_dpi(x.display());
        ASSERT_GT(screen, 0) << "xdpyinfo (x11-utils) gives no size of the screen";
        for (const FontCase& pick : font_cases(screen)) {
            const std::string named = command_line(pick.args);
            const RunResult r = tintswap(pick.args);
            ASSERT_EQ(r.status, 0) << named << ": " << r.err;
            for (const auto& [name, value] : pick.gtk)
                gtk[name] = value;
            for (const auto& [name, value] : pick.xft)
                xft[name] = value;
            if (live) {
                for (const auto& probe : running)
                    EXPECT_TRUE(probe->says(gtk)) << "a running " << probe->name << " program after " << named
                                                  << " says " << describe(probe->last()) << ", not " << describe(gtk);
            }
            expectStarted(gtk, xft, named);
            const std::vector<std::string> held = resources();
            for (const std::string& line : pick.resources)
                EXPECT_NE(std::find(held.begin(), held.end(), line), held.end())
                    << "after " << named << " xrdb -query holds no " << line;
        }
    }

    std::vector<FontToolkit> toolkits;
};

TEST_F(FontsInPrograms, ProgramsTakeEachPickThroughXsettingsd)
{
    auto manager = xsettingsd();
    pickInTurn(true);
}

// With no manager running programs keep their fonts (they read files and
// resources at start); newly started ones take every pick.
TEST_F(FontsInPrograms, NewProgramsTakeEachPickWithoutAManager)
{
    pickInTurn(false);
}

// Qt 5 programs under qt5ct, running and newly started, take the family
// and size from the [Fonts] that a pick writes, the fixed font and the
// other keys kept.
TEST_F(FontsInPrograms, Qt5ctGivesQtProgramsThePickedFont)
{
    if (std::string(QT5_FONT_PROBE_BIN).empty())
        GTEST_SKIP() << "Qt 5 (qtbase5-dev) is needed for a Qt program";
    env["QT_QPA_PLATFORMTHEME"] = "qt5ct";
    const std::string conf = config + "/qt5ct/qt5ct.conf";
    std::filesystem::create_directories(config + "/qt5ct");
    std::ofstream(conf) << "[Appearance]\nstyle=Fusion\n\n[Fonts]\nfixed=\"Monospace,9,-1,5,50,0,0,0,0,0\"\n"
                           "general=\"DejaVu Sans,10,-1,5,50,0,0,0,0,0\"\n";
    auto running = qt5_program(env, x.display());
    ASSERT_NE(running->waitForLine([](const std::string& l) { return l.rfind("qt\t", 0) == 0; },
                                   std::chrono::seconds(20)),
              "");
    for (const auto& [args, family, size] :
         std::vector<std::tuple<std::vector<std::string>, std::string, std::string>>{
             {{"--fonts", "-s", "DejaVu Serif"}, "DejaVu Serif", "10"},
             {{"--font-size=14"}, "DejaVu Serif", "14"},
             {{"--fonts", "-s", "DejaVu Sans Mono"}, "DejaVu Sans Mono", "14"}}) {
        const RunResult r = tintswap(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const FontReport said = qt5_fonts(env, x.display());
        EXPECT_TRUE(reports(said, {{"family", family}, {"size", size}}))
            << "after " << command_line(args) << " a new Qt program says " << describe(said);
        const std::string line = "qt\tfamily=" + family + "\tsize=" + size;
        // qt5ct reads its file again a few seconds after it changes.
        EXPECT_EQ(running->waitForLine([&](const std::string& l) { return l == line; }, std::chrono::seconds(30)), line)
            << "after " << command_line(args) << " a running Qt program says " << running->lines().back();
        const std::string text = read_file(conf);
        EXPECT_NE(text.find("fixed=\"Monospace,9,-1,5,50,0,0,0,0,0\"\n"), std::string::npos) << text;
        EXPECT_NE(text.find("[Appearance]\nstyle=Fusion\n"), std::string::npos) << text;
    }
}

// A family whose last word Pango reads as a style, or a number, comes
// back from Pango whole, in running programs (through xsettingsd) and new
// ones (with no manager, from the files).
TEST_F(FontsInPrograms, FamiliesEndingInStyleWordsComeBackWhole)
{
    const std::string fonts = home + "/.local/share/fonts";
    std::filesystem::create_directories(fonts);
    for (const char* family : kHostileFamilies) {
        const std::string failed = install_font_named(fonts, family, env);
        if (!failed.empty())
            GTEST_SKIP() << failed;
    }
    for (bool live : {true, false}) {
        std::unique_ptr<Background> manager = live ? xsettingsd() : nullptr;
        std::vector<std::unique_ptr<FontProbe>> running;
        for (const FontToolkit& toolkit : toolkits)
            running.push_back(std::make_unique<FontProbe>(toolkit, env, x.display()));
        ASSERT_EQ(tintswap({"--font-size=12"}).status, 0);
        for (const char* family : kHostileFamilies) {
            const RunResult r = tintswap({"--fonts", "-s", family});
            ASSERT_EQ(r.status, 0) << family << ": " << r.err;
            const FontReport want = {{"family", family}, {"size", "12"}};
            for (const auto& probe : running) {
                if (live) {
                    EXPECT_TRUE(probe->says(want)) << "a running " << probe->name << " program says "
                                                   << describe(probe->last()) << " for " << family;
                }
            }
            expectStarted(want, {}, family);
        }
        manager.reset();
        publishes("");
    }
}

}  // namespace
