// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// Templates of positional marks %1% .. %9%, filled with plain string
// building.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// A template cut once into its literal pieces and the mark after each
// (0 for %1%): one piece more than marks.
struct CutTemplate {
    std::vector<std::string> pieces;
    std::vector<int> marks;
};

// Cuts `tmpl` at the marks %1% .. %`count`%; any other text (a lone %, a
// mark beyond `count`) stays in the pieces.
CutTemplate cut_positional(std::string_view tmpl, int count);

// Each %N% becomes the N-th value; values are copied, never parsed, and any
// other text of the template (a lone %, a mark beyond the values) stays.
std::string fill_positional(std::string_view tmpl, std::initializer_list<std::string_view> values);
