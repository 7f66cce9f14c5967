// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The font picks (--fonts -s, --font-size, --antialias, --hinting, --dpi)
// on a home that appearance tools set up: what a real xsettingsd and a
// real xfsettingsd publish, their files, settings.ini, ~/.gtkrc-2.0,
// qt5ct's and qt6ct's files as Qt 5 reads them, the display's resources
// as xrdb reads them, tintswap's fontconfig file as fontconfig reads it,
// the record of the look; refusals and each step's failure. Xvfb, a
// fontconfig of the test's own for the families.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <thread>

#include "font_fixture.hpp"
#include "tintswap_fixture.hpp"

namespace fs = std::filesystem;

namespace {

// What lxappearance and its kind leave: the font and its rendering in
// ~/.gtkrc-2.0 too (where GTK+ 2.0 ignores the gtk-xft-* lines).
const char kRc[] = "# DO NOT EDIT! This file will be overwritten by LXAppearance.\n"
                   "include \"/nowhere/.gtkrc-2.0.mine\"\n"
                   "gtk-theme-name=\"Old\"\n"
                   "gtk-font-name=\"Sans 9\"\n"
                   "gtk-toolbar-style=GTK_TOOLBAR_BOTH\n"
                   "gtk-xft-antialias=1\n"
                   "gtk-xft-hinting=1\n"
                   "gtk-xft-hintstyle=\"hintfull\"\n"
                   "gtk-xft-rgba=\"none\"\n";
const char kIni[] = "[Settings]\n"
                    "gtk-theme-name=Old\n"
                    "gtk-font-name=Sans 9\n"
                    "gtk-toolbar-style=GTK_TOOLBAR_BOTH\n"
                    "gtk-xft-antialias=1\n"
                    "gtk-xft-hinting=1\n"
                    "gtk-xft-hintstyle=hintfull\n"
                    "gtk-xft-rgba=none\n"
                    "# a comment the user wrote\n";
// qt5ct's general font as qt5ct 1.5 writes it (a bold Sans), the fixed one.
const char kQt5[] = "[Appearance]\nstyle=Fusion\nicon_theme=OldIcons\n\n[Fonts]\n"
                    "fixed=@Variant(\\0\\0\\0@\\0\\0\\0\\x12\\0M\\0o\\0n\\0o\\0s\\0p\\0\\x61\\0\\x63\\0\\x65@$\\0\\0"
                    "\\0\\0\\0\\0\\xff\\xff\\xff\\xff\\x5\\x1\\0\\x32\\x10)\n"
                    "general=@Variant(\\0\\0\\0@\\0\\0\\0\\b\\0S\\0\\x61\\0n\\0s@\\\"\\0\\0\\0\\0\\0\\0\\xff\\xff\\xff"
                    "\\xff\\x5\\x1\\0K\\x10)\n\n[Interface]\nwheel_scroll_lines=3\n";
const char kQt6[] = "[Fonts]\nfixed=\"Monospace,9,-1,5,400,0,0,0,0,0,0,0,0,0,0,1\"\n"
                    "general=\"Sans Serif,9,-1,5,400,0,0,0,0,0,0,0,0,0,0,1\"\n";
const char kXsettings[] = "Net/ThemeName \"Old\"\nGtk/FontName \"Sans 9\"\nGtk/CursorThemeSize 24\n"
                          "Xft/Antialias 1\nXft/DPI 98304\n";
const char kResources[] = "Xft.dpi:\t96\nXft.antialias:\ttrue\nXcursor.size:\t24\nXTerm*faceName:\tMono\n"
                          "*background:\t#101010\n";

// `text` without the lines that set one of `names` (NAME=, NAME, NAME: and
// blanks before the value).
std::string others(const std::string& text, const std::vector<std::string>& names)
{
    std::istringstream in(text);
    std::string kept;
    for (std::string line; std::getline(in, line);) {
        bool sets = false;
        for (const std::string& name : names) {
            sets = sets || (line.compare(0, name.size(), name) == 0 && line.size() > name.size() &&
                            std::string(" =:\t").find(line[name.size()]) != std::string::npos);
        }
        if (!sets)
            kept += line + "\n";
    }
    return kept;
}

bool has_line(const std::string& text, const std::string& line)
{
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

class FontPicks : public Gtk3 {
protected:
    void SetUp() override
    {
        Gtk3::SetUp();
        if (const std::string missing = font_fixture_missing(); !missing.empty())
            GTEST_SKIP() << missing;
        env["FONTCONFIG_FILE"] = make_font_fixture(
            tmp, "fonts", {{"DejaVuSans.ttf", {"Picked Sans"}}, {"DejaVuSerif.ttf", {"Fixture Serif Bold"}}});
        env["QT_QPA_PLATFORMTHEME"] = std::nullopt;
        env["DBUS_SESSION_BUS_ADDRESS"] = "disabled:";
        qt5 = config + "/qt5ct/qt5ct.conf";
        qt6 = config + "/qt6ct/qt6ct.conf";
        xsettings = home + "/.xsettingsd";
        record = home + "/.local/state/tintswap/look";
        fontconfig = config + "/fontconfig/conf.d/90-tintswap.conf";
    }

    // The home of an appearance tool's, xsettingsd's file, the display's
    // resources.
    void setUpHome() const
    {
        write(rc, kRc);
        write(ini("gtk-3.0"), kIni);
        write(ini("gtk-4.0"), kIni);
        write(qt5, kQt5);
        write(qt6, kQt6);
        write(xsettings, kXsettings);
        RunOptions options = onDisplay();
        options.input = kResources;
        ASSERT_EQ(run({"xrdb", "-nocpp", "-load", "-"}, options).status, 0);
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

    std::string resources() const { return run({"xrdb", "-query"}, onDisplay()).out; }
    std::string dump() const { return run({"dump_xsettings"}, onDisplay()).out; }

    // The line of `name` that screen 0's manager publishes; "" for none.
    std::string publishedLine(const std::string& name) const
    {
        std::istringstream in(dump());
        for (std::string line; std::getline(in, line);) {
            if (line.compare(0, name.size() + 1, name + " ") == 0)
                return line;
        }
        return "";
    }

    // Qt 5's reading of a file's general font: "FAMILY|POINTS|WEIGHT|ITALIC".
    std::string qtGeneral(const std::string& file) const
    {
        RunOptions options;
        options.env["QT_QPA_PLATFORM"] = "offscreen";
        options.env["XDG_RUNTIME_DIR"] = *env.at("XDG_RUNTIME_DIR");
        const std::string out = run({QT_SETTINGS_FONT_BIN, file, "Fonts/general"}, options).out;
        const std::string key = "Fonts/general ";
        return out.compare(0, key.size(), key) == 0 ? out.substr(key.size(), out.find('\n') - key.size()) : out;
    }

    // The DPI of screen 0 as xdpyinfo gives it ("100" of "100x100").
    std::string screenDpi() const
    {
        const std::string out = run({"xdpyinfo"}, onDisplay()).out;
        const std::string key = "resolution:    ";
        const std::size_t at = out.find(key);
        return at == std::string::npos ? "" : out.substr(at + key.size(), out.find('x', at + key.size()) - at - key.size());
    }

    std::string qt5, qt6, xsettings, record, fontconfig;
};

const std::string kFontconfigNote = "programs that take the rendering of fonts from fontconfig alone (not from "
                                    "XSETTINGS or the Xft resources) read it from ";

} // namespace

// Each pick, in turn, reaches xsettingsd (its file and what it publishes,
// integers too), settings.ini of GTK 3 and 4, ~/.gtkrc-2.0 (the font name
// alone), qt5ct and qt6ct (the font name alone, as Qt reads it), the
// display's resources and fontconfig (the rendering alone), and the record
// of the look; every other line of every file, and every other resource,
// stays as it was.
TEST_F(FontPicks, EachPickReachesEveryPlaceAndKeepsTheRest)
{
    setUpHome();
    const std::string resourcesBefore = resources();
    auto xsettingsd = manager({"xsettingsd"});
    const std::string dpi = screenDpi();
    ASSERT_FALSE(dpi.empty());
    const std::string dpi1024 = std::to_string(std::stol(dpi) * 1024);
    struct Step {
        std::vector<std::string> args;
        std::map<std::string, std::string> published;  // XSETTINGS name to its line
        std::map<std::string, std::string> ini;        // settings.ini key to value
        std::map<std::string, std::string> resources;  // resource to value
        std::string font;                              // the font's name; "" when not this pick's
        std::string qt;                                // Qt 5's reading of qt5ct's general font
        std::map<std::string, std::string> record;     // the record's font keys
    };
    const Step steps[] = {
        {{"--fonts", "-s", "Fixture Serif Bold"},
         {{"Gtk/FontName", "Gtk/FontName \"Fixture Serif Bold, 9\""}},
         {{"gtk-font-name", "Fixture Serif Bold, 9"}}, {}, "Fixture Serif Bold, 9", "Fixture Serif Bold|9|75|0",
         {{"font-family", "Fixture Serif Bold"}, {"font-size", "9"}}},
        {{"--font-size=12.5"},
         {{"Gtk/FontName", "Gtk/FontName \"Fixture Serif Bold, 12.5\""}},
         {{"gtk-font-name", "Fixture Serif Bold, 12.5"}}, {}, "Fixture Serif Bold, 12.5",
         "Fixture Serif Bold|12.5|75|0", {{"font-size", "12.5"}}},
        {{"--fonts", "-s", "Picked Sans"},
         {{"Gtk/FontName", "Gtk/FontName \"Picked Sans 12.5\""}},
         {{"gtk-font-name", "Picked Sans 12.5"}}, {}, "Picked Sans 12.5", "Picked Sans|12.5|75|0",
         {{"font-family", "Picked Sans"}}},
        {{"--antialias=rgb"},
         {{"Xft/Antialias", "Xft/Antialias 1"}, {"Xft/RGBA", "Xft/RGBA \"rgb\""}},
         {{"gtk-xft-antialias", "1"}, {"gtk-xft-rgba", "rgb"}},
         {{"Xft.antialias", "1"}, {"Xft.rgba", "rgb"}}, "", "", {{"font-antialias", "rgb"}}},
        {{"--antialias=none"},
         {{"Xft/Antialias", "Xft/Antialias 0"}, {"Xft/RGBA", "Xft/RGBA \"none\""}},
         {{"gtk-xft-antialias", "0"}, {"gtk-xft-rgba", "none"}},
         {{"Xft.antialias", "0"}, {"Xft.rgba", "none"}}, "", "", {{"font-antialias", "none"}}},
        {{"--hinting=slight"},
         {{"Xft/Hinting", "Xft/Hinting 1"}, {"Xft/HintStyle", "Xft/HintStyle \"hintslight\""}},
         {{"gtk-xft-hinting", "1"}, {"gtk-xft-hintstyle", "hintslight"}},
         {{"Xft.hinting", "1"}, {"Xft.hintstyle", "hintslight"}}, "", "", {{"font-hinting", "slight"}}},
        {{"--hinting=none"},
         {{"Xft/Hinting", "Xft/Hinting 0"}, {"Xft/HintStyle", "Xft/HintStyle \"hintnone\""}},
         {{"gtk-xft-hinting", "0"}, {"gtk-xft-hintstyle", "hintnone"}},
         {{"Xft.hinting", "0"}, {"Xft.hintstyle", "hintnone"}}, "", "", {{"font-hinting", "none"}}},
        {{"--dpi=120"}, {{"Xft/DPI", "Xft/DPI 122880"}}, {{"gtk-xft-dpi", "122880"}}, {{"Xft.dpi", "120"}}, "", "",
         {{"font-dpi", "120"}}},
        {{"--dpi=screen"}, {{"Xft/DPI", "Xft/DPI " + dpi1024}}, {{"gtk-xft-dpi", dpi1024}}, {{"Xft.dpi", dpi}}, "",
         "", {{"font-dpi", dpi}}},
    };
    std::map<std::string, std::string> published, inis, resourcesSet, recorded;
    std::string qt = "Sans|9|75|0";
    std::vector<std::string> rcSet, qtSet;
    for (const Step& step : steps) {
        const std::string what = step.args.back();
        const RunResult r = tintswap(step.args);
        EXPECT_EQ(r.status, 0) << what << ": " << r.err;
        EXPECT_EQ(r.err, step.font.empty() ? "tintswap: " + kFontconfigNote + fontconfig + " when they start\n" : "")
            << what;
        for (const auto& [name, line] : step.published)
            published[name] = line;
        for (const auto& [key, value] : step.ini)
            inis[key] = value;
        for (const auto& [key, value] : step.resources)
            resourcesSet[key] = value;
        for (const auto& [key, value] : step.record)
            recorded[key] = value;
        if (!step.font.empty()) {
            rcSet = {"gtk-font-name"};
            qtSet = {"general"};
            qt = step.qt;
        }

        // xsettingsd's file and what it publishes.
        std::vector<std::string> names;
        for (const auto& [name, line] : published) {
            EXPECT_EQ(publishedLine(name), line) << what;
            EXPECT_TRUE(has_line(read_file(xsettings), line)) << what << ": " << line << " in\n" << read_file(xsettings);
            names.push_back(name);
        }
        EXPECT_EQ(others(read_file(xsettings), names), others(kXsettings, names)) << what;
        EXPECT_EQ(publishedLine("Net/ThemeName"), "Net/ThemeName \"Old\"") << what;
        // settings.ini of GTK 3 and 4.
        std::vector<std::string> keys;
        for (const auto& [key, value] : inis) {
            for (const char* version : {"gtk-3.0", "gtk-4.0"})
                EXPECT_TRUE(has_line(read_file(ini(version)), key + "=" + value)) << what << ", " << version << ": " << key;
            keys.push_back(key);
        }
        for (const char* version : {"gtk-3.0", "gtk-4.0"})
            EXPECT_EQ(others(read_file(ini(version)), keys), others(kIni, keys)) << what << ", " << version;
        // ~/.gtkrc-2.0: the font's name alone.
        EXPECT_EQ(others(read_file(rc), rcSet), others(kRc, rcSet)) << what;
        if (!rcSet.empty()) {
            EXPECT_TRUE(has_line(read_file(rc), "gtk-font-name=\"" + inis["gtk-font-name"] + "\"")) << read_file(rc);
        }
        // qt5ct and qt6ct: the general font alone, its weight kept.
        EXPECT_EQ(others(read_file(qt5), qtSet), others(kQt5, qtSet)) << what;
        EXPECT_EQ(others(read_file(qt6), qtSet), others(kQt6, qtSet)) << what;
        if (!std::string(QT_SETTINGS_FONT_BIN).empty()) {
            EXPECT_EQ(qtGeneral(qt5), qt) << what << ": " << read_file(qt5);
        }
        // The resources: those of the rendering, every other one kept.
        std::vector<std::string> set;
        for (const auto& [name, value] : resourcesSet) {
            EXPECT_TRUE(has_line(resources(), name + ":\t" + value)) << what << ": " << name << " in\n" << resources();
            set.push_back(name);
        }
        EXPECT_EQ(others(resources(), set), others(resourcesBefore, set)) << what;
        // The record of the look.
        for (const auto& [key, value] : recorded)
            EXPECT_TRUE(has_line(read_file(record), key + "=" + value)) << what << ": " << key << " in\n" << read_file(record);
    }
    EXPECT_TRUE(has_line(read_file(qt6), "general=\"Picked Sans,12.5,-1,5,400,0,0,0,0,0,0,0,0,0,0,1\""))
        << read_file(qt6);
    EXPECT_TRUE(has_line(read_file(xsettings), "Xft/DPI " + dpi1024)) << "an integer, as xsettingsd reads one";

    // fontconfig reads tintswap's file (with the system's configuration,
    // which reads the user's conf.d) and takes the rendering picked.
    RunOptions options;
    options.env["HOME"] = home;
    options.env["XDG_CONFIG_HOME"] = config;
    options.env["FONTCONFIG_FILE"] = std::nullopt;
    const std::string matched = run({"fc-match", "-v", "sans-serif"}, options).out;
    for (const std::string& value :
         std::vector<std::string>{"antialias: False", "rgba: 5", "hinting: False", "hintstyle: 0", "dpi: " + dpi + "(f)"})
        EXPECT_NE(matched.find("\t" + value), std::string::npos) << value << " in\n" << matched;
    options.env["XDG_CONFIG_HOME"] = tmp.mkdir("elsewhere");
    EXPECT_EQ(run({"fc-match", "-v", "sans-serif"}, options).out.find("\tdpi: " + dpi + "(f)"), std::string::npos)
        << "the pick's DPI comes from tintswap's file";
}

// What a pick keeps comes from the record of the look, else from
// settings.ini, else from ~/.gtkrc-2.0, else GTK's own Sans 10; the record
// keeps what the files said of the rest.
TEST_F(FontPicks, WhatAPickKeepsComesFromTheRecordElseTheFiles)
{
    struct Home {
        const char* what;
        std::string rc, ini;
        std::vector<std::string> args;
        std::string font;  // gtk-font-name after the pick
    };
    const Home homes[] = {
        {"nothing", "", "", {"--font-size=11"}, "Sans 11"},
        {"nothing, a family", "", "", {"--fonts", "-s", "Picked Sans"}, "Picked Sans 10"},
        {"~/.gtkrc-2.0 alone, a bold font", "gtk-font-name = \"Picked Sans Bold 9\"\n", "", {"--font-size=11"},
         "Picked Sans Bold 11"},
        // The style that the name held stays, at a new size or family.
        {"a bold italic font, a size", "", "[Settings]\ngtk-font-name=Sans Bold Italic 11\n", {"--font-size=12"},
         "Sans Bold Italic 12"},
        {"a bold font, a family", "", "[Settings]\ngtk-font-name=Cantarell Bold 13\n", {"--fonts", "-s", "Picked Sans"},
         "Picked Sans Bold 13"},
        {"a bold font of a family ending in Bold", "", "[Settings]\ngtk-font-name=Fixture Serif Bold, Bold 8\n",
         {"--font-size=11"}, "Fixture Serif Bold, Bold 11"},
        {"a family ending in Bold, a family", "", "[Settings]\ngtk-font-name=Fixture Serif Bold, 8\n",
         {"--fonts", "-s", "Picked Sans"}, "Picked Sans 8"},
        {"settings.ini over ~/.gtkrc-2.0", "gtk-font-name = \"Picked Sans 9\"\n",
         "[Settings]\ngtk-font-name=Fixture Serif Bold, 8\n", {"--font-size=11"}, "Fixture Serif Bold, 11"},
        {"settings.ini's size", "", "[Settings]\ngtk-font-name=Cantarell 13\n", {"--fonts", "-s", "Picked Sans"},
         "Picked Sans 13"},
    };
    for (const Home& h : homes) {
        fs::remove_all(home);
        fs::remove_all(config);
        fs::create_directories(home);
        if (!h.rc.empty())
            write(rc, h.rc);
        if (!h.ini.empty())
            write(ini("gtk-3.0"), h.ini);
        const RunResult r = tintswap(h.args);
        EXPECT_EQ(r.status, 0) << h.what << ": " << r.err;
        EXPECT_TRUE(has_line(read_file(ini("gtk-3.0")), "gtk-font-name=" + h.font)) << h.what << "\n"
                                                                                      << read_file(ini("gtk-3.0"));
        EXPECT_TRUE(has_line(read_file(ini("gtk-4.0")), "gtk-font-name=" + h.font)) << h.what;
        EXPECT_TRUE(has_line(read_file(rc), "gtk-font-name = \"" + h.font + "\"") ||
                    has_line(read_file(rc), "gtk-font-name=\"" + h.font + "\""))
            << h.what << "\n" << read_file(rc);
    }

    // The record wins over the files that another tool changed since.
    write(ini("gtk-3.0"), "[Settings]\ngtk-font-name=Other 7\ngtk-xft-dpi=147456\ngtk-xft-antialias=1\n"
                          "gtk-xft-rgba=bgr\ngtk-xft-hinting=1\ngtk-xft-hintstyle=hintmedium\n");
    RunResult r = tintswap({"--font-size=14"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has_line(read_file(ini("gtk-3.0")), "gtk-font-name=Picked Sans 14")) << read_file(ini("gtk-3.0"));
    // What the record did not hold, it takes from the files.
    for (const char* line : {"font-family=Picked Sans", "font-size=14", "font-dpi=144", "font-antialias=bgr",
                             "font-hinting=medium"})
        EXPECT_TRUE(has_line(read_file(record), line)) << line << " in\n" << read_file(record);
    // A theme pick keeps the fonts in the record.
    theme3(user, "Old", "#ff0000");
    r = tintswap({"-s", "Old", "--gtk3"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has_line(read_file(record), "font-size=14")) << read_file(record);
}

// ~/.gtkrc-2.0.mine, included after the font, names one too: GTK+ 2.0
// shows that one, and the pick says so; the file stays as it was.
TEST_F(FontPicks, AFontThatGtkrcMineNamesTooIsSaid)
{
    const std::string mine = home + "/.gtkrc-2.0.mine";
    for (const char* own : {"gtk-font-name = \"Serif 30\"\n", "gtk-icon-theme-name = \"Papirus\"\n"}) {
        write(rc, "gtk-font-name = \"Sans 9\"\ninclude \"" + mine + "\"\n");
        write(mine, own);
        const RunResult r = tintswap({"--font-size=12"});
        EXPECT_EQ(r.status, 0) << r.err;
        const bool names = std::string(own).find("font") != std::string::npos;
        EXPECT_EQ(r.err.find(mine + " names the font (gtk-font-name), which GTK+ 2.0 programs take over the pick") !=
                      std::string::npos,
                  names)
            << own << r.err;
        EXPECT_EQ(read_file(mine), own);
        EXPECT_TRUE(has_line(read_file(rc), "gtk-font-name = \"Sans 12\"")) << read_file(rc);
    }
}

// A family that a setting cannot hold, one that fontconfig does not list,
// a bad word or number, a pick with another: refused with a message that
// names the value and what is wrong, and nothing changed.
TEST_F(FontPicks, RefusalsChangeNothing)
{
    setUpHome();
    auto xsettingsd = manager({"xsettingsd"});
    struct Refusal {
        std::vector<std::string> args;
        int status;
        std::string message;  // the start of standard error
    };
    const std::string alone = " switches one font setting alone: give it without -s, -l, --look, --icons, "
                              "--cursors, --fonts, --scheme or another of --font-size, --antialias, --hinting and "
                              "--dpi\n";
    const Refusal refusals[] = {
        {{"--fonts", "-s", "Fixture, Serif"}, 1,
         "tintswap: the font family 'Fixture, Serif' holds a ',', at which GTK's font names (gtk-font-name, "
         "Gtk/FontName) and Qt's (qt5ct's and qt6ct's) split a list of families; nothing changed\n"},
        {{"--fonts", "-s", " Picked Sans"}, 1,
         "tintswap: the font family ' Picked Sans' begins or ends with a blank, which GTK's font names "
         "(gtk-font-name, Gtk/FontName) drop; nothing changed\n"},
        {{"--fonts", "-s", "Picked\nSans"}, 1,
         "tintswap: the font family 'Picked\nSans' is not a name that GTK's settings can hold (UTF-8 without "
         "control characters); nothing changed\n"},
        {{"--fonts", "-s", "Picked \xff"}, 1, "tintswap: the font family 'Picked \xff' is not a name that GTK's"},
        {{"--fonts", "-s", "Missing Sans"}, 1,
         "tintswap: no font family named 'Missing Sans' among those that fontconfig lists (fc-list : family); "
         "nothing changed\n"},
        {{"--font-size=0"}, 64,
         "tintswap: --font-size: '0' is not a size in points from 1 to 1000 (such as 10 or 10.5)\n"},
        {{"--font-size=10,5"}, 64, "tintswap: --font-size: '10,5' is not a size in points"},
        {{"--antialias=grey"}, 64, "tintswap: --antialias: 'grey' is not gray, rgb, bgr, vrgb, vbgr or none\n"},
        {{"--hinting=light"}, 64, "tintswap: --hinting: 'light' is not none, slight, medium or full\n"},
        {{"--dpi=1201"}, 64,
         "tintswap: --dpi: '1201' is not a whole number of dots an inch from 24 to 1200, or screen\n"},
        {{"--dpi=Screen"}, 64, "tintswap: --dpi: 'Screen' is not a whole number"},
        {{"--dpi=96", "--hinting=full"}, 64, "tintswap: --hinting" + alone},
        {{"--font-size=10", "-s", "Picked Sans"}, 64, "tintswap: --font-size" + alone},
        {{"--antialias=rgb", "--fonts"}, 64, "tintswap: --antialias" + alone},
        {{"--dpi=120", "--scheme=dark"}, 64, "tintswap: --dpi" + alone},
        {{"--fonts", "--cursors"}, 64, "tintswap: --fonts and --cursors: one kind at a time\n"},
        {{"--look", "--fonts"}, 64, "tintswap: --look is a menu of every kind: give it alone (with -c or --pekwm)\n"},
        {{"--scheme=dark", "--fonts"}, 64,
         "tintswap: --scheme switches dark or light alone: give it without -s, -l, --look, --icons, --cursors or "
         "--fonts\n"},
    };
    const std::string resourcesBefore = resources(), dumped = dump();
    auto files = [&] {
        std::map<std::string, std::string> texts;
        for (const std::string& top : {home, config})
            for (const auto& item : fs::recursive_directory_iterator(top))
                texts[item.path()] = item.is_regular_file() ? read_file(item.path()) : "(folder)";
        return texts;
    };
    const auto before = files();
    for (const Refusal& refusal : refusals) {
        const RunResult r = tintswap(refusal.args);
        EXPECT_EQ(r.status, refusal.status) << refusal.args.back();
        EXPECT_EQ(r.err.substr(0, refusal.message.size()), refusal.message) << refusal.args.back();
        EXPECT_EQ(r.out, "") << refusal.args.back();
        EXPECT_TRUE(files() == before) << refusal.args.back();
        EXPECT_EQ(resources(), resourcesBefore) << refusal.args.back();
        EXPECT_EQ(dump(), dumped) << refusal.args.back();
    }
}

// Each step that fails stops the pick as the other kinds stop: a file that
// must not be replaced (read-only), of the pick's own kind or not; no
// display; a manager that ends when it is told.
TEST_F(FontPicks, EachStepsFailure)
{
    setUpHome();
    auto xsettingsd = manager({"xsettingsd"});
    const std::string before3 = read_file(ini("gtk-3.0"));
    struct ReadOnly {
        std::string file;
        std::vector<std::string> refused;  // the picks that stop at it
        std::vector<std::string> made;     // those that it holds up not
    };
    write(fontconfig, "<fontconfig/>\n");
    const ReadOnly readOnly[] = {
        {ini("gtk-4.0"), {"--font-size=11", "--dpi=144"}, {}},
        {qt5, {"--font-size=11"}, {"--hinting=full"}},
        {rc, {"--font-size=11"}, {"--antialias=gray"}},
        {fontconfig, {"--antialias=vbgr", "--dpi=96"}, {"--font-size=11"}},
    };
    for (const ReadOnly& file : readOnly) {
        ::chmod(file.file.c_str(), 0444);
        for (const std::string& pick : file.refused) {
            const std::string old3 = read_file(ini("gtk-3.0")), dumped = dump();
            const RunResult r = tintswap({pick});
            EXPECT_EQ(r.status, 1) << file.file << ", " << pick;
            EXPECT_EQ(r.err, "tintswap: " + file.file + " is read-only (mode 0444), so tintswap leaves it as it is; to "
                             "switch, make it writable (chmod u+w " + file.file + "); nothing changed\n")
                << file.file << ", " << pick;
            EXPECT_EQ(read_file(ini("gtk-3.0")), old3) << file.file << ", " << pick;
            EXPECT_EQ(dump(), dumped) << file.file << ", " << pick;
        }
        for (const std::string& pick : file.made) {
            const RunResult r = tintswap({pick});
            EXPECT_EQ(r.status, 0) << file.file << ", " << pick << ": " << r.err;
        }
        ::chmod(file.file.c_str(), 0644);
    }

    // No display: nothing changed.
    const std::string old3 = read_file(ini("gtk-3.0"));
    for (const std::vector<std::string>& pick :
         std::vector<std::vector<std::string>>{{"--dpi=screen"}, {"--fonts", "-s", "Picked Sans"}}) {
        std::optional<std::string> display = env["DISPLAY"];
        env["DISPLAY"] = std::nullopt;
        const RunResult r = tintswap(pick);
        env["DISPLAY"] = display;
        EXPECT_EQ(r.status, 1) << pick.back();
        EXPECT_NE(r.err.find("tintswap: cannot open the X display"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("; nothing changed\n"), std::string::npos) << r.err;
        EXPECT_EQ(read_file(ini("gtk-3.0")), old3) << pick.back();
    }
    xsettingsd->stop();

    // A manager (a stand-in named pekwm_sys) that ends when it is told:
    // said, with what was written.
    const std::string bin = tmp.mkdir("bin");
    fs::copy_file(SETTINGS_OWNER_BIN, bin + "/pekwm_sys");
    tmp.write("bin/pekwm_ctrl", "#!/bin/sh\nkill \"$(cat '" + (tmp / "sys.pid") + "')\" 2>/dev/null\nexit 0\n");
    ::chmod((bin + "/pekwm_ctrl").c_str(), 0755);
    RunOptions options;
    options.env = env;
    Background sys({bin + "/pekwm_sys"}, options);
    ASSERT_EQ(sys.waitForLine([](const std::string& l) { return l == "ready"; }), "ready");
    tmp.write("sys.pid", std::to_string(sys.pid()));
    const RunResult r = tintswap({"--dpi=144"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tintswap: PekWM's pekwm_sys (process " + std::to_string(sys.pid()) +
                         ") ended when it was told; written: " + fontconfig + ", " + ini("gtk-3.0") + ", " +
                         ini("gtk-4.0") + "; running GTK 3 and 4 programs were not told\n");
    EXPECT_TRUE(has_line(read_file(ini("gtk-3.0")), "gtk-xft-dpi=147456"));
    EXPECT_TRUE(has_line(read_file(record), "font-dpi=144")) << "the intent kept for the next pick";
    EXPECT_NE(read_file(ini("gtk-3.0")), before3);
}

// An XFCE session: xfsettingsd takes the DPI in its own units (dots an
// inch) and publishes it in 1024ths; the integers are made in its channel
// where they are not there.
TEST_F(FontPicks, XfsettingsdTakesThePicksInItsOwnUnits)
{
    if (run({"sh", "-c", "command -v xfsettingsd && command -v xfconf-query && command -v dbus-daemon"}).status != 0)
        GTEST_SKIP() << "xfsettingsd (xfce4-settings), xfconf-query (xfconf) and dbus-daemon (dbus) are needed";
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

    const std::pair<std::vector<std::string>, std::vector<std::string>> picks[] = {
        {{"--dpi=144"}, {"Xft/DPI 147456"}},
        {{"--antialias=bgr"}, {"Xft/Antialias 1", "Xft/RGBA \"bgr\""}},
        {{"--hinting=medium"}, {"Xft/Hinting 1", "Xft/HintStyle \"hintmedium\""}},
        {{"--fonts", "-s", "Picked Sans"}, {"Gtk/FontName \"Picked Sans 10\""}},
    };
    for (const auto& [args, lines] : picks) {
        const RunResult r = tintswap(args);
        EXPECT_EQ(r.status, 0) << args.back() << ": " << r.err;
        for (const std::string& line : lines)
            EXPECT_EQ(publishedLine(line.substr(0, line.find(' '))), line) << args.back();
    }
    EXPECT_EQ(run({"xfconf-query", "-c", "xsettings", "-p", "/Xft/DPI"}, options).out, "144\n");
}

// GNOME's daemon takes the DPI from text-scaling-factor, which holds 0.5 to
// 3 times 96: a DPI outside is refused before anything changes (a stand-in
// named gsd-xsettings, on a bus of its own).
TEST_F(FontPicks, ADpiThatGnomeCannotHoldChangesNothing)
{
    const std::string bin = tmp.mkdir("bin");
    fs::copy_file(SETTINGS_OWNER_BIN, bin + "/gsd-xsettings");
    RunOptions options;
    options.env = env;
    options.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + (tmp / "no-bus");
    Background gsd({bin + "/gsd-xsettings"}, options);
    ASSERT_EQ(gsd.waitForLine([](const std::string& l) { return l == "ready"; }), "ready");
    for (const char* dpi : {"300", "47"}) {
        const RunResult r = tintswap({std::string("--dpi=") + dpi});
        EXPECT_EQ(r.status, 1) << dpi;
        EXPECT_EQ(r.err, "tintswap: gnome-settings-daemon (process " + std::to_string(gsd.pid()) +
                             ") takes the DPI from GNOME's text-scaling-factor, which holds 48 to 288 dots an inch "
                             "(0.5 to 3 times 96), not " + dpi + "; nothing changed\n");
        EXPECT_FALSE(fs::exists(ini("gtk-3.0"))) << dpi;
        EXPECT_FALSE(fs::exists(fontconfig)) << dpi;
        EXPECT_EQ(resources().find("Xft.dpi"), std::string::npos) << dpi;
    }
}
