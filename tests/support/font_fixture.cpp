// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "font_fixture.hpp"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "process.hpp"

namespace {

// Builds a private fontconfig setup from a few DejaVu files, so that a test sees a known set of
// font families. font_fixture_missing tells whether the machine has what this needs;
// make_font_fixture then copies the files, writes a configuration that can rename their families,
// and returns what tmp.write gives for it. families_by_fc_list takes such a configuration and asks
// fc-list which families it yields, as a reference to compare with.
const char kFonts[] = "/usr/share/fonts/truetype/dejavu/";

// `text` as XML character data.
std::string xml_text(const std::string& text)
{
    std::string out;
    // Unsigned, so that UTF-8 bytes from 0x80 up are copied as they are; as negative chars they
    // would pass the test for control characters.
    for (unsigned char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            // A newline becomes "&#10;", for example.
            if (c < 0x20)
                out += "&#" + std::to_string(c) + ";";
            else
                out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace

std::string font_fixture_missing()
{
    for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf",
                             "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf"}) {
        if (!std::filesystem::exists(std::string(kFonts) + file))
            return std::string(kFonts) + file + " is missing: install fonts-dejavu-core";
    }
    if (run({"sh", "-c", "command -v fc-list"}).status != 0)
        return "fc-list is missing: install fontconfig";
    return "";
}

std::string make_font_fixture(const TempDir& tmp, const std::string& dir, const std::vector<FixtureFont>& fonts)
{
    const std::string folder = tmp.mkdir(dir);
    std::ostringstream conf;
    conf << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n"
         << "  <dir>" << xml_text(folder) << "</dir>\n"
         << "  <cachedir>" << xml_text(tmp / (dir + "-cache")) << "</cachedir>\n";
    for (const FixtureFont& font : fonts) {
        // copy_file throws when the target exists, so a file may be listed only once per folder.
        std::filesystem::copy_file(kFonts + font.file, folder + "/" + font.file);
        // Without given families the font keeps the names stored in its file.
        if (font.families.empty())
            continue;
        // The rule applies while fontconfig scans the file, and its path must be spelled as under
        // <dir> to match. The listed names replace the font's own, in their order.
        conf << "  <match target=\"scan\">\n    <test name=\"file\"><string>" << xml_text(folder + "/" + font.file)
             << "</string></test>\n    <edit name=\"family\" mode=\"assign_replace\">";
        for (const std::string& family : font.families)
            conf << "<string>" << xml_text(family) << "</string>";
        conf << "</edit>\n  </match>\n";
    }
    conf << "</fontconfig>\n";
    return tmp.write(dir + ".conf", conf.str());
}

std::vector<std::string> families_by_fc_list(const std::string& config)
{
    RunOptions options;
    options.env["FONTCONFIG_FILE"] = config;
    options.env["FONTCONFIG_PATH"] = std::nullopt;
    options.env["FONTCONFIG_SYSROOT"] = std::nullopt;
    // A record separator after each name: a name may hold a newline.
    const RunResult listed = run({"fc-list", "--format", "%{family[0]}\x1e"}, options);
    std::vector<std::string> names;
    std::istringstream in(listed.out);
    // The separator after the last name adds no empty entry, as getline then finds nothing more to
    // read.
    for (std::string name; std::getline(in, name, '\x1e');)
        names.push_back(name);
    // unique drops only neighbouring duplicates, hence the sort first: B, A, B becomes A, B.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}
