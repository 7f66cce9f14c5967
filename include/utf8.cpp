// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "utf8.hpp"

// Steps through bytes that need not be valid UTF-8: utf8_char_length checks one character whole,
// and the boundary search walks from the front with it, taking a refused byte as one step.
std::size_t utf8_char_length(std::string_view text)
{
    if (text.empty())
        return 0;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(0);
    if (first < 0x80)
        return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        low = first == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
        high = first == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        low = first == 0xF0 ? 0x90 : 0x80;
        high = first == 0xF4 ? 0x8F : 0xBF;  // nothing beyond U+10FFFF
    } else {
        return 0;
    }
    // The size test comes first, since byte(1) may not exist. E0 80 80 stops here: its second byte
    // is below A0.
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    }
    return length;
}

std::size_t utf8_boundary_at_or_before(std::string_view text, std::size_t limit)
{
    if (limit >= text.size())
        return text.size();
    std::size_t at = 0;
    for (;;) {
        std::size_t length = utf8_char_length(text.substr(at));
        std::size_t next = at + (length == 0 ? 1 : length);
        // With 61 C3 A9 and limit 2, the second character would end at 3, so the answer is 1.
        if (next > limit)
            return at;
        at = next;
    }
}
