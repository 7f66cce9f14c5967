// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "file_uri.hpp"

namespace {

// Turns a file URI into a path: local_path_of_uri strips the scheme and host, then percent_decoded
// copies the rest, using hex_value for each digit, where -1 means none.
int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool percent_decoded(const std::string& text, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\0')
            return false;
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        int high = i + 2 < text.size() ? hex_value(text[i + 1]) : -1;
        int low = i + 2 < text.size() ? hex_value(text[i + 2]) : -1;
        // Refuses %00 and %2F. `out` may by then hold the part decoded so far, so it counts only
        // on true.
        if (high < 0 || low < 0 || (high == 0 && low == 0) || (high == 2 && low == 15))
            return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

} // namespace

bool local_path_of_uri(const std::string& uri, std::string& path)
{
    std::string rest;
    if (uri.compare(0, 8, "file:///") == 0)
        rest = uri.substr(7);
    else if (uri.compare(0, 17, "file://localhost/") == 0)
        rest = uri.substr(16);
    else
        return false;
    return rest.find('#') == std::string::npos && percent_decoded(rest, path);
}
