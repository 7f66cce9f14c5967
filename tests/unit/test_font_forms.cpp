// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The forms in which the font picks write a font: GTK's font names, judged
// by Pango itself, every installed family among them; qt5ct's and qt6ct's
// general font, judged by Qt 5's QSettings; the words and numbers that
// the picks take.
#include <gtest/gtest.h>

#include <cstdlib>
#include <pango/pango.h>
#include <set>
#include <sstream>
#include <sys/stat.h>

#include "font_names.hpp"
#include "font_words.hpp"
#include "process.hpp"
#include "qt_fonts.hpp"
#include "tempdir.hpp"

namespace {

struct ReadFont {
    std::string family;
    double size = 0;
    std::string style;  // weight, slant and stretch, as numbers
};

// The family, size and style that Pango reads in a font name.
ReadFont pango_reads(const std::string& name)
{
    PangoFontDescription* description = pango_font_description_from_string(name.c_str());
    const char* family = pango_font_description_get_family(description);
    ReadFont font{family != nullptr ? family : "", pango_font_description_get_size(description) / double(PANGO_SCALE),
                  std::to_string(pango_font_description_get_weight(description)) + " " +
                      std::to_string(pango_font_description_get_style(description)) + " " +
                      std::to_string(pango_font_description_get_stretch(description))};
    pango_font_description_free(description);
    return font;
}

// Families whose last words Pango could take for a style, a size or a
// list; and every family that fontconfig lists on this machine.
std::vector<std::string> families()
{
    std::vector<std::string> names = {
        "DejaVu Sans", "Noto Sans Bold", "Source Code Pro Light", "Fira Sans Condensed", "Foo Italic", "Foo ultraheavy",
        "Foo Small-Caps", "Foo Not-Rotated", "Foo South", "Font Awesome 6 Free", "Foo 10", "Foo 10px", "Bold",
        "Ünïcode Sans", "Noto Sans CJK JP", "M+ 1p", "Foo \"q\" Sans", "Foo\\Bar", "Foo @wght=200", "Foo  Two",
        "Sans Semi-Condensed", "Foo Book", "Foo Oblique", "Foo Regular", "Foo Medium"};
    std::istringstream listed(run({"fc-list", ":", "family"}).out);
    for (std::string line; std::getline(listed, line);)
        names.push_back(line.substr(0, line.find(',')));  // each font's first family name
    return names;
}

} // namespace

// Each family that the picks take, at each size, is read back by Pango
// exactly: its family and its size.
TEST(FontNames, PangoReadsBackEveryFamilyAndSize)
{
    int checked = 0;
    for (const std::string& family : families()) {
        if (!family_refusal(family).empty())
            continue;
        for (const char* size : {"10", "10.5", "8", "24", "72.25"}) {
            const std::string name = pango_font_name(family, size);
            const ReadFont read = pango_reads(name);
            EXPECT_EQ(read.family, family) << "'" << name << "'";
            EXPECT_DOUBLE_EQ(read.size, std::strtod(size, nullptr)) << "'" << name << "'";
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);
}

// The names that tintswap and other tools write are taken apart as Pango
// reads them: the first family of a list, without style words, and the
// size.
TEST(FontNames, NamesInTheSettingsTakenApartAsPangoReadsThem)
{
    const char* const names[] = {"Sans 10", "DejaVu Sans 10.5", "Noto Sans Bold 10", "Noto Sans Bold, 10",
                                 "Cantarell 11", "Foo, Bar 9", "Foo Bold Italic 12", "  Ubuntu   13  ",
                                 "Font Awesome 6 Free 8", "Foo 10 10", "M+ 1p 9"};
    for (const char* name : names) {
        std::string family, size;
        split_font_name(name, family, size);
        const ReadFont read = pango_reads(name);
        EXPECT_EQ(family, read.family.substr(0, read.family.find(','))) << name;
        EXPECT_DOUBLE_EQ(std::strtod(size.c_str(), nullptr), read.size) << name;
    }
    // The style words between the families and the size, as Pango reads them.
    const std::pair<const char*, const char*> styles[] = {
        {"Sans Bold Italic 11", "Bold Italic"}, {"Noto Sans Bold, 10", ""}, {"Noto Sans Bold, Bold 10", "Bold"},
        {"Foo, Bar Light 9", "Light"}, {"Sans 10", ""}, {"Sans Condensed Bold", "Condensed Bold"}};
    for (const auto& [name, style] : styles) {
        EXPECT_EQ(font_name_style(name), style) << name;
        std::string family, size;
        split_font_name(name, family, size);
        const ReadFont read = pango_reads(pango_font_name(family, size.empty() ? "10" : size, style));
        EXPECT_EQ(read.family, family) << name;
        EXPECT_EQ(pango_reads(name).style, read.style) << name;
    }
    // No size: the family alone.
    std::string family, size;
    split_font_name("DejaVu Sans", family, size);
    EXPECT_EQ(family, "DejaVu Sans");
    EXPECT_EQ(size, "");
}

// What a setting cannot hold is refused, and says why.
TEST(FontNames, FamiliesThatTheSettingsCannotHold)
{
    const std::pair<const char*, const char*> refused[] = {
        {"Foo, Bar", "holds a ','"},
        {" Foo", "begins or ends with a blank"},
        {"Foo ", "begins or ends with a blank"},
        {"Foo\nBar", "not a name that GTK's settings can hold"},
        {"Foo\x7f", "not a name that GTK's settings can hold"},
        {"Foo\xff", "not a name that GTK's settings can hold"},
        {"\xc3", "not a name that GTK's settings can hold"},
    };
    for (const auto& [family, why] : refused)
        EXPECT_NE(family_refusal(family).find(why), std::string::npos) << family << ": " << family_refusal(family);
    for (const char* family : {"DejaVu Sans", "Ünïcode Sans", "Foo \"q\" Sans", "Bold"})
        EXPECT_EQ(family_refusal(family), "") << family;
}

TEST(FontWords, SizesAndDpis)
{
    for (const char* size : {"1", "10", "10.5", "10.25", "1000", "0012", "00000012.5"})
        EXPECT_TRUE(font_size_word(size)) << size;
    for (const char* size : {"", "0", "0.5", "10.125", "1000.5", "10.", ".5", "-1", "1e1", "10 ", "abc", "99999", "000099999"})
        EXPECT_FALSE(font_size_word(size)) << size;
    for (const char* dpi : {"24", "96", "120", "1200", "000390"})
        EXPECT_TRUE(dpi_word(dpi)) << dpi;
    for (const char* dpi : {"", "23", "1201", "96.5", "screen", "-96", "0x60"})
        EXPECT_FALSE(dpi_word(dpi)) << dpi;
    for (const char* word : {"gray", "rgb", "bgr", "vrgb", "vbgr", "none"})
        EXPECT_TRUE(antialias_word(word)) << word;
    for (const char* word : {"grey", "RGB", "", "subpixel"})
        EXPECT_FALSE(antialias_word(word)) << word;
    for (const char* word : {"none", "slight", "medium", "full"})
        EXPECT_TRUE(hinting_word(word)) << word;
    for (const char* word : {"hintslight", "Full", ""})
        EXPECT_FALSE(hinting_word(word)) << word;
}

// qt5ct's and qt6ct's general font, made from what the file held: Qt reads
// the family and size picked, and the weight and slant that it held; a
// pick of one keeps the other as the file held it (the look's where it
// held no font).
TEST(QtFonts, QtReadsThePickAndKeepsTheRest)
{
    if (std::string(QT_SETTINGS_FONT_BIN).empty())
        GTEST_SKIP() << "Qt 5 (qtbase5-dev) is needed for Qt's reading of the files";
    struct Held {
        const char* what;
        std::string value;  // as the file holds it
        bool qt6;
        std::string kept;   // WEIGHT|ITALIC that Qt 5 reads
        std::string font;   // FAMILY|POINTS that Qt 5 reads when neither is picked
    };
    const Held held[] = {
        {"nothing", "", false, "50|0", "Look Sans|11"},
        {"Qt 5's text, bold italic", "\"DejaVu Serif,12.5,-1,5,75,1,0,0,0,0\"", false, "75|1", "DejaVu Serif|12.5"},
        {"Qt 5's text in qt6ct's file", "\"DejaVu Serif,12.5,-1,5,75,1,0,0,0,0\"", true, "75|1", "DejaVu Serif|12.5"},
        {"pixel-sized text", "\"Sans,-1,14,5,50,0,0,0,0,0\"", false, "50|0", "Sans|-1"},
        // As qt5ct 1.5 writes it (QSettings' @Variant of a QFont): bold.
        {"qt5ct's @Variant, bold",
         "@Variant(\\0\\0\\0@\\0\\0\\0\\x8\\0S\\0\\x61\\0n\\0s@$\\0\\0\\0\\0\\0\\0\\xff\\xff\\xff\\xff\\x5\\x1\\0K\\x10)",
         false, "75|0", "Sans|10"},
        {"Qt's quoted @Variant",
         "\"@Variant(\\0\\0\\0@\\0\\0\\0\\x1a\\0\\x44\\0\\x65\\0j\\0\\x61\\0 \\0V\\0u\\0,\\0 \\0S\\0\\x61\\0n\\0s@$\\0\\0\\0"
         "\\0\\0\\0\\xff\\xff\\xff\\xff\\x5\\x1\\0\\x32\\x10)\"",
         false, "50|0", "Deja Vu, Sans|10"},
        {"no font", "\"Sans\"", false, "50|0", "Look Sans|11"},
    };
    const char* const picked[][2] = {{"DejaVu Sans", "10"}, {"Ünïcode \"Q\" Sans 😀", "10.5"}, {"Foo\\Bar", "7"},
                                     {"C0ffee Bold", "24"}};
    TempDir tmp;
    ::chmod(tmp.path().c_str(), 0700);
    // What Qt 5 reads of the general font in a file that holds `value`.
    auto qt_reads = [&tmp](const std::string& value) {
        const std::string file =
            tmp.write("qt5ct.conf", "[Appearance]\nstyle=Fusion\n\n[Fonts]\nfixed=\"Mono,9,-1,5,50,0,0,0,0,0\"\n"
                                    "general=" + value + "\n");
        RunOptions options;
        options.env["QT_QPA_PLATFORM"] = "offscreen";
        options.env["XDG_RUNTIME_DIR"] = tmp.path();
        return run({QT_SETTINGS_FONT_BIN, file, "Fonts/general", "Fonts/fixed"}, options);
    };
    const FontLook look{"Look Sans", "11", "", "", ""};
    for (const Held& old : held) {
        for (const auto& [family, size] : picked) {
            const std::string value = qt_font_value(old.value, family, size, look, old.qt6);
            const RunResult r = qt_reads(value);
            std::ostringstream points;
            points << std::strtod(size, nullptr);
            EXPECT_EQ(r.out, "Fonts/general " + std::string(family) + "|" + points.str() + "|" + old.kept +
                                 "\nFonts/fixed Mono|9|50|0\n")
                << old.what << ", " << family << ": " << value << "\n" << r.err;
        }
        const std::string heldFamily = old.font.substr(0, old.font.find('|'));
        const std::string heldPoints = old.font.substr(old.font.find('|') + 1);
        const std::pair<std::string, std::string> alone[][2] = {
            {{"", "15"}, {heldFamily, "15"}}, {{"Picked Sans", ""}, {"Picked Sans", heldPoints}}};
        for (const auto& [pick, reads] : alone) {
            const std::string value = qt_font_value(old.value, pick.first, pick.second, look, old.qt6);
            EXPECT_EQ(qt_reads(value).out, "Fonts/general " + reads.first + "|" + reads.second + "|" + old.kept +
                                               "\nFonts/fixed Mono|9|50|0\n")
                << old.what << ", only " << (pick.first.empty() ? "the size" : "the family") << ": " << value;
        }
    }
    // Qt 6's own text of a new font in qt6ct's file, which Qt 5 cannot read;
    // a text of Qt 6's kept whole but for the family and size.
    EXPECT_EQ(qt_font_value("", "DejaVu Sans", "11", look, true), "\"DejaVu Sans,11,-1,5,400,0,0,0,0,0,0,0,0,0,0,1\"");
    EXPECT_EQ(qt_font_value("\"Sans Serif,9,-1,5,300,1,0,0,0,0,0,0,0,0,0,1,Light\"", "DejaVu Sans", "11", look, true),
              "\"DejaVu Sans,11,-1,5,300,1,0,0,0,0,0,0,0,0,0,1,Light\"");
}
