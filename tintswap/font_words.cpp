// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "font_words.hpp"

#include <cstddef>
#include <cstdlib>
#include <initializer_list>

namespace {

bool one_of(const std::string& word, std::initializer_list<const char*> words)
{
    for (const char* each : words)
        if (word == each)
            return true;
    return false;
}

bool digit(char c)
{
    return c >= '0' && c <= '9';
}

// Digits, at most `decimals` of them after one '.'; the number's value.
bool read_number(const std::string& word, std::size_t decimals, double& value)
{
    // Padding zeros are counted apart from the last digit, which stays: "007" gives 2, while "0"
    // and "0.5" give 0.
    std::size_t zeros = 0;
    while (zeros + 1 < word.size() && word[zeros] == '0' && digit(word[zeros + 1]))
        ++zeros;
    // Ends at the first character that is no digit, zeros included: "0012.5" gives 4, so 2 digits
    // count against the limit. An empty word or ".5" gives 0 and is refused.
    std::size_t whole = zeros;
    while (whole < word.size() && digit(word[whole]))
        ++whole;
    // Leading zeros aside, more than 4 digits are more than the most taken.
    if (whole == 0 || whole - zeros > 4)
        return false;
    if (whole < word.size()) {
        // The characters behind the '.': 1 for "10.5", 0 for "10.", which is refused. With
        // `decimals` 0 no '.' can pass.
        const std::size_t after = word.size() - whole - 1;
        if (word[whole] != '.' || after == 0 || after > decimals)
            return false;
        for (std::size_t i = whole + 1; i < word.size(); ++i)
            if (!digit(word[i]))
                return false;
    }
    // Only digits and one '.' get this far, so strtod meets no sign, exponent or blank.
    value = std::strtod(word.c_str(), nullptr);
    return true;
}

} // namespace

bool font_size_word(const std::string& word)
{
    double value = 0;
    // The form is checked first, as `value` is set only when it holds; "0" passes it and fails the
    // range.
    return read_number(word, 2, value) && value >= 1 && value <= 1000;
}

bool antialias_word(const std::string& word)
{
    return one_of(word, {"gray", "rgb", "bgr", "vrgb", "vbgr", "none"});
}

bool hinting_word(const std::string& word)
{
    return one_of(word, {"none", "slight", "medium", "full"});
}

bool dpi_word(const std::string& word)
{
    double value = 0;
    return read_number(word, 0, value) && value >= 24 && value <= 1200;
}
