// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// UTF-8 in names that may hold any bytes.
#pragma once
#include <cstddef>
#include <string_view>

// The length of the valid UTF-8 character at the front of `text`, or 0
// when its first byte starts none (a stray byte, a cut or overlong form).
std::size_t utf8_char_length(std::string_view text);

// The last place at or before byte `limit` where a character begins, each
// byte that is not part of valid UTF-8 counting as a character of its own.
std::size_t utf8_boundary_at_or_before(std::string_view text, std::size_t limit);
