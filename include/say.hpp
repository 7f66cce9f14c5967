// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// Messages and menus written straight to their file descriptors: the
// iostreams' start-up is a tenth of a short run, which PekWM waits for.
#pragma once
#include <string_view>

// `line` and a newline on standard error, in one piece.
void say(std::string_view line);

// All of `text` to `fd`; false, with errno set, when it cannot be written.
bool write_all(int fd, std::string_view text);
