// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// Messages and menus written straight to their file descriptors: the
// iostreams' start-up is a tenth of a short run, which PekWM waits for.
#pragma once
#include <string>
#include <string_view>

#include "result.hpp"

// `line` and a newline on standard error, in one piece.
void say(std::string_view line);

// All of `text` to `fd`; false, with errno set, when it cannot be written.
bool write_all(int fd, std::string_view text);

// All of `text` to standard output; the system's reason when it cannot be
// written.
Result<void> write_standard_output(std::string_view text);

// The system's words for the error `code`, as the reason of a Result.
std::string system_reason(int code);
