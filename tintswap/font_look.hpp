// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The fonts of the look: the family and size of GTK's font, how glyphs are
// smoothed and hinted, and the DPI that sizes them.
#pragma once
#include <string>

// Each "" when nothing names it (the toolkits' own default then).
struct FontLook {
    std::string family;     // "DejaVu Sans"
    std::string size;       // points, as written: "10", "10.5"
    std::string antialias;  // gray, rgb, bgr, vrgb, vbgr or none
    std::string hinting;    // none, slight, medium or full
    std::string dpi;        // "96"; --dpi=screen is kept as the number it gave
};
