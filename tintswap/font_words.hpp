// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The words and numbers that the font picks take, as the command line and
// the record of the look give them.
#pragma once
#include <string>

// A size in points: a number from 1 to 1000, at most two decimals ("10",
// "10.5").
bool font_size_word(const std::string& word);
// gray, rgb, bgr, vrgb, vbgr or none.
bool antialias_word(const std::string& word);
// none, slight, medium or full.
bool hinting_word(const std::string& word);
// A whole number of dots an inch, from 24 to 1200.
bool dpi_word(const std::string& word);
