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

std::string pango_font_name(const std::string& family, const std::string& size, const std::string& style)
{
    return family + (pango_style_word(last_word(family)) ? ", " : " ") + (style.empty() ? "" : style + " ") + size;
}

namespace {

std::string blanks_off(const std::string& text)
{
    std::size_t end = text.size();
    while (end > 0 && blank(text[end - 1]))
        --end;
    return text.substr(0, end);
}

// The name without its size, and its size ("" when its last word is none).
std::string without_size(const std::string& name, std::string& size)
{
    const std::string whole = trimmed(name);
    const std::string last = last_word(whole);
    size = last != whole && font_size_word(last) ? last : "";
    return size.empty() ? whole : whole.substr(0, whole.size() - last.size());
}

// Where the style words at the end of `rest` (a name without its size)
// begin: after the families, whose last word, or one before a ',', is none.
std::size_t style_start(const std::string& rest)
{
    std::string front = blanks_off(rest);
    while (last_word(front) != front && pango_style_word(last_word(front)))
        front = blanks_off(front.substr(0, front.size() - last_word(front).size()));
    return front.size();
}

} // namespace

void split_font_name(const std::string& name, std::string& family, std::string& size)
{
    const std::string rest = without_size(name, size);
    // As Pango reads it: the first of a list of families, without the
    // style words at the end.
    const std::string families = trimmed(rest.substr(0, style_start(rest)));
    family = trimmed(families.substr(0, families.find(',')));
}

std::string font_name_style(const std::string& name)
{
    std::string size;
    const std::string rest = without_size(name, size);
    return trimmed(rest.substr(style_start(rest)));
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
