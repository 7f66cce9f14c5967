// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "font_names.hpp"

#include <cctype>
#include <strings.h>

#include "font_words.hpp"
#include "themes.hpp"

namespace {

// The words that Pango reads at the end of a font name as its style,
// variant, weight, stretch or gravity, in any case.
const char* const kPangoStyleWords[] = {
    "Normal", "Roman", "Oblique", "Italic", "Small-Caps", "All-Small-Caps", "Petite-Caps", "All-Petite-Caps",
    "Unicase", "Title-Caps", "Thin", "Ultra-Light", "Ultralight", "Extra-Light", "Extralight", "Light",
    "Semi-Light", "Semilight", "Demi-Light", "Demilight", "Book", "Regular", "Medium", "Semi-Bold", "Semibold",
    "Demi-Bold", "Demibold", "Bold", "Ultra-Bold", "Ultrabold", "Extra-Bold", "Extrabold", "Heavy", "Black",
    "Ultra-Heavy", "Ultraheavy", "Extra-Heavy", "Extraheavy", "Ultra-Black", "Ultrablack", "Extra-Black",
    "Extrablack", "Ultra-Condensed", "Ultracondensed", "Extra-Condensed", "Extracondensed", "Condensed",
    "Semi-Condensed", "Semicondensed", "Semi-Expanded", "Semiexpanded", "Expanded", "Extra-Expanded",
    "Extraexpanded", "Ultra-Expanded", "Ultraexpanded", "Not-Rotated", "South", "Upside-Down", "North",
    "Rotated-Left", "East", "Rotated-Right", "West", "Smallcaps", "Small_Caps",
};

bool blank(char c)
{
    return c == ' ' || c == '\t';
}

std::string last_word(const std::string& text)
{
    const std::size_t space = text.find_last_of(" \t");
    return space == std::string::npos ? text : text.substr(space + 1);
}

bool pango_style_word(const std::string& word)
{
    for (const char* style : kPangoStyleWords)
        if (::strcasecmp(word.c_str(), style) == 0)
            return true;
    return false;
}

std::string trimmed(const std::string& text)
{
    std::size_t start = 0, end = text.size();
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && (blank(text[end - 1]) || text[end - 1] == ','))
        --end;
    return text.substr(start, end - start);
}

} // namespace

std::string pango_font_name(const std::string& family, const std::string& size)
{
    return family + (pango_style_word(last_word(family)) ? ", " : " ") + size;
}

void split_font_name(const std::string& name, std::string& family, std::string& size)
{
    const std::string whole = trimmed(name);
    const std::string last = last_word(whole);
    size = last != whole && font_size_word(last) ? last : "";
    std::string rest = size.empty() ? whole : whole.substr(0, whole.size() - last.size());
    // As Pango reads it: a list of families before a ',', else the style
    // words at the end are no part of the family.
    if (rest.find(',') == std::string::npos) {
        rest = trimmed(rest);
        while (last_word(rest) != rest && pango_style_word(last_word(rest)))
            rest = trimmed(rest.substr(0, rest.size() - last_word(rest).size()));
    }
    family = trimmed(rest.substr(0, rest.find(',')));
}

std::string family_refusal(const std::string& family)
{
    if (!settings_can_hold(family))
        return "is not a name that GTK's settings can hold (UTF-8 without control characters)";
    if (family.find(',') != std::string::npos)
        return "holds a ',', at which GTK's font names (gtk-font-name, Gtk/FontName) and Qt's (qt5ct's and "
               "qt6ct's) split a list of families";
    if (family.empty() || blank(family.front()) || blank(family.back()))
        return "begins or ends with a blank, which GTK's font names (gtk-font-name, Gtk/FontName) drop";
    return "";
}
