// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "file_uri.hpp"

#include <climits>
#include <strings.h>
#include <unistd.h>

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

bool starts_without_case(const std::string& text, std::size_t at, const char* prefix)
{
    for (; *prefix != '\0'; ++prefix, ++at) {
        if (at >= text.size() || ::strncasecmp(&text[at], prefix, 1) != 0)
            return false;
    }
    return true;
}

// "%XX" decoded, as GLib's g_unescape_uri_string: false for a "%" without
// two hex digits, an encoded NUL, an encoded ASCII character with
// `asciiPlain`, an encoded "/" with `slashPlain`, or a raw NUL.
bool percent_decoded(const std::string& text, std::string& out, bool asciiPlain, bool slashPlain)
{
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\0')
            return false;
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        const int high = i + 2 < text.size() ? hex_value(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? hex_value(text[i + 2]) : -1;
        const int c = high * 16 + low;
        if (high < 0 || low < 0 || c == 0 || (asciiPlain && c <= 0x7f) || (slashPlain && c == '/'))
            return false;
        out += static_cast<char>(c);
        i += 2;
    }
    return true;
}

bool ascii_alpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool ascii_alnum(char c)
{
    return ascii_alpha(c) || (c >= '0' && c <= '9');
}

// GLib's rule for a host name: labels of letters, digits and "-" (never
// first or last), split by "."; the last (a "." may end the name) starts
// with a letter. Empty is valid.
bool valid_host(const std::string& host)
{
    if (host.empty())
        return true;
    std::size_t at = 0;
    while (true) {
        const std::size_t start = at;
        if (at >= host.size() || !ascii_alnum(host[at]))
            return false;
        while (at < host.size() && (ascii_alnum(host[at]) || host[at] == '-'))
            ++at;
        if (host[at - 1] == '-')
            return false;
        if (at == host.size() || (host[at] == '.' && at + 1 == host.size()))
            return ascii_alpha(host[start]);
        if (host[at] != '.')
            return false;
        ++at;
    }
}

bool this_host(const std::string& host)
{
    if (host.empty() || ::strcasecmp(host.c_str(), "localhost") == 0)
        return true;
    char own[HOST_NAME_MAX + 1] = {};
    return ::gethostname(own, sizeof own - 1) == 0 && ::strcasecmp(host.c_str(), own) == 0;
}

} // namespace

FileUri decode_file_uri(const std::string& uri, std::string& path)
{
    if (!starts_without_case(uri, 0, "file:/"))
        return FileUri::notFile;
    if (uri.find('#') != std::string::npos)
        return FileUri::invalid;
    std::size_t at = 5;  // the path, after "file:"
    std::string host;
    if (uri.compare(at, 3, "///") == 0) {
        at += 2;
    } else if (uri.compare(at, 2, "//") == 0) {
        const std::size_t slash = uri.find('/', at + 2);
        if (slash == std::string::npos || !percent_decoded(uri.substr(at + 2, slash - at - 2), host, true, false) ||
            !valid_host(host))
            return FileUri::invalid;
        at = slash;
    }
    if (!percent_decoded(uri.substr(at), path, false, true))
        return FileUri::invalid;
    return this_host(host) ? FileUri::local : FileUri::otherHost;
}

bool local_path_of_uri(const std::string& uri, std::string& path)
{
    return decode_file_uri(uri, path) == FileUri::local;
}
