// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "positional.hpp"

// Cuts a template at its one-digit marks in a single pass, then fills it by alternating literal
// pieces with values. Values are appended after the cutting, so a %1% inside one stays plain text.
CutTemplate cut_positional(std::string_view tmpl, int count)
{
    CutTemplate cut;
    std::size_t done = 0;
    for (std::size_t i = 0; i + 2 < tmpl.size(); ++i) {
        if (tmpl[i] != '%' || tmpl[i + 2] != '%' || tmpl[i + 1] < '1' || tmpl[i + 1] - '1' >= count)
            continue;
        cut.pieces.emplace_back(tmpl.substr(done, i - done));
        cut.marks.push_back(tmpl[i + 1] - '1');
        // The loop's own step then passes the closing %, which therefore cannot open another mark:
        // "%1%2%" gives mark 0 and the tail "2%".
        i += 2;
        done = i + 1;
    }
    cut.pieces.emplace_back(tmpl.substr(done));
    return cut;
}

std::string fill_positional(std::string_view tmpl, std::initializer_list<std::string_view> values)
{
    const CutTemplate cut = cut_positional(tmpl, static_cast<int>(values.size()));
    std::string out;
    std::size_t size = tmpl.size();
    for (std::string_view v : values)
        size += v.size();
    out.reserve(size);
    for (std::size_t i = 0; i < cut.marks.size(); ++i) {
        out += cut.pieces[i];
        out += *(values.begin() + cut.marks[i]);
    }
    return out + cut.pieces.back();
}
