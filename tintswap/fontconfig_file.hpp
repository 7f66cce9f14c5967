// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// tintswap's own file of fontconfig's settings, for the programs that take
// the rendering of fonts (smoothing, hinting, DPI) from fontconfig alone:
// $XDG_CONFIG_HOME/fontconfig/conf.d/90-tintswap.conf, which fontconfig
// reads after the system's defaults; the user's fonts.conf is never
// written.
#pragma once
#include <string>

#include "font_look.hpp"

std::string fontconfig_path();

// The file's text: the rendering of `fonts` assigned to every pattern, a
// setting that `fonts` leaves "" left out.
std::string fontconfig_text(const FontLook& fonts);
