// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// A font's family and size as GTK's settings hold them (Pango's form of a
// font name: "DejaVu Sans 10"), read back; and the families that those
// settings, and Qt's, cannot hold.
#pragma once
#include <string>

// "FAMILY SIZE", or "FAMILY, SIZE" when the family's last word is one that
// Pango would take for a style ("Noto Sans Bold, 10"): a name that Pango
// reads back as exactly that family and size.
// With `style` (Pango's words, "Bold Italic"), those words between the
// family and the size: "Sans Bold Italic 10", "Noto Sans Bold, Bold 10".
std::string pango_font_name(const std::string& family, const std::string& size, const std::string& style = "");

// The style words that Pango reads in a font name, between its families
// and its size ("Bold Italic" of "Sans Bold Italic 11"); "" when none.
std::string font_name_style(const std::string& name);

// A font name as GTK's settings hold one, taken apart as Pango reads it:
// the family (its list's first; style words such as Bold are no part of
// it) and the size in points when its last word is one ("" when not).
void split_font_name(const std::string& name, std::string& family, std::string& size);

// Why the family cannot be picked: a name that holds what the settings
// cannot (not UTF-8, control characters, a ',' at which Pango and Qt
// split their lists of families, blanks at an end that Pango drops);
// "" when it can.
std::string family_refusal(const std::string& family);
