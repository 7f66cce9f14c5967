// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "say.hpp"

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

// Hands the text to write(2) until none is left; the writers to standard output and standard error
// below both rely on it. Empty text succeeds without a write.
bool write_all(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // A write may take only part: after 4 of 10 bytes, the next round starts at the fifth.
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

Result<void> write_standard_output(std::string_view text)
{
    if (write_all(STDOUT_FILENO, text))
        return {};
    // errno is still the one write_all left, as no other call comes between.
    return Result<void>::failure(system_reason(errno));
}

std::string system_reason(int code)
{
    return std::strerror(code);
}

void say(std::string_view line)
{
    std::string text(line);
    text += '\n';
    // The result is dropped, so a message that cannot be written goes unreported.
    write_all(STDERR_FILENO, text);
}
