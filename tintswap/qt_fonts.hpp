// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The general font of qt5ct's and qt6ct's files ([Fonts] general), in the
// forms that Qt reads back as a QFont: QFont::toString's text
// ("DejaVu Sans,10,-1,5,50,0,0,0,0,0") and QSettings' @Variant(...) of a
// QFont, which qt5ct and qt6ct write.
#pragma once
#include <string>

#include "font_look.hpp"

// The value for [Fonts] general, as the file holds it, with the family
// `family` and the size of `size` points ("" for either: the one held
// kept), made from the value that the file held (`old`, as it stands
// there; "" for none): its form, weight, style and every other field kept;
// where it holds no font, a new one of `look`'s family and size, in
// QFont::toString's form of Qt 5 (qt5ct) or Qt 6 (qt6ct).
std::string qt_font_value(const std::string& old, const std::string& family, const std::string& size, const FontLook& look,
                          bool qt6);

