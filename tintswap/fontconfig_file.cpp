// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "fontconfig_file.hpp"

#include "fspath.hpp"
#include "themes.hpp"
#include "xdg_dirs.hpp"

namespace {

// The value goes into the XML unescaped, so it must hold no '<' or '&'.
std::string edit(const std::string& name, const std::string& type, const std::string& value)
{
    return "    <edit name=\"" + name + "\" mode=\"assign\"><" + type + ">" + value + "</" + type + "></edit>\n";
}

} // namespace

std::string fontconfig_path()
{
    return path_join(xdg_config_home(HomePath), "fontconfig/conf.d/90-tintswap.conf");
}

std::string fontconfig_text(const FontLook& fonts)
{
    std::string edits;
    if (!fonts.antialias.empty()) {
        const bool smoothed = fonts.antialias != "none";
        edits += edit("antialias", "bool", smoothed ? "true" : "false");
        // "rgb" gives antialias true and rgba rgb, "gray" true and none, "none" false and none.
        // Writing none, rather than leaving rgba out, replaces an order that an earlier file
        // assigned.
        edits += edit("rgba", "const", smoothed && fonts.antialias != "gray" ? fonts.antialias : "none");
    }
    if (!fonts.hinting.empty()) {
        edits += edit("hinting", "bool", fonts.hinting != "none" ? "true" : "false");
        // The hinting words are the ends of fontconfig's constants: "slight" becomes hintslight,
        // and "none" becomes hintnone beside hinting false.
        edits += edit("hintstyle", "const", "hint" + fonts.hinting);
    }
    if (!fonts.dpi.empty())
        edits += edit("dpi", "double", fonts.dpi);
    // When all three settings are empty, the match element is still written, with no edit in it.
    return "<?xml version=\"1.0\"?>\n"
           "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
           "<!-- Written by tintswap at each pick of the smoothing, hinting or DPI of fonts: edits here are lost. -->\n"
           "<fontconfig>\n"
           "  <match target=\"pattern\">\n" +
           edits +
           "  </match>\n"
           "</fontconfig>\n";
}
