// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "quote.hpp"

#include "fspath.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// PekWM's action layer first (\ ; $), then its quoted-string layer (\ ").
char* put_action_char(char* dst, char c)
{
    switch (c) {
    case '\\': return std::copy_n("\\\\\\\\", 4, dst);  // \\ and then each \ again
    case ';': return std::copy_n("\\\\;", 3, dst);
    case '$': return std::copy_n("\\\\$", 3, dst);
    default: return std::copy_n("\\\"", 2, dst);       // the double quote
    }
}

char* put_label_char(char* dst, char c)
{
    *dst++ = '\\';
    *dst++ = c;
    return dst;
}

// The characters that a layer escapes, named once: compared one by one in
// a short field, and as strcspn's set in a long one.
template <char... Specials>
struct SpecialSet {
    static bool has(char c) { return ((c == Specials) || ...); }
    static constexpr char kText[] = {Specials..., '\0'};
};

// Copies `text` to `dst` with each of `Specials` written by `escape`; the
// plain runs between them are found by strcspn, vectorised in the C library.
template <class Specials, class Escape>
char* put_escaped(char* dst, const std::string& text, Escape escape)
{
    const char* p = text.c_str();
    const char* end = p + text.size();
    if (text.size() < 16) {  // short fields: a plain loop beats the call
        for (; p < end; ++p) {
            if (Specials::has(*p))
                dst = escape(dst, *p);
            else
                *dst++ = *p;
        }
        return dst;
    }
    while (p < end) {
        std::size_t run = std::strcspn(p, Specials::kText);
        std::memcpy(dst, p, run);
        dst += run;
        p += run;
        if (p == end)
            break;
        if (*p == '\0')
            *dst++ = '\0';  // strcspn stops at a NUL too
        else
            dst = escape(dst, *p);
        ++p;
    }
    return dst;
}

// `text` written by `Put` into a string with room for `growth` bytes each.
template <char* (*Put)(char*, const std::string&)>
std::string quoted(const std::string& text, std::size_t growth)
{
    std::string out(growth * text.size(), '\0');
    out.resize(static_cast<std::size_t>(Put(out.data(), text) - out.data()));
    return out;
}

} // namespace

char* put_label(char* dst, const std::string& text)
{
    return put_escaped<SpecialSet<'\\', '"'>>(dst, text, put_label_char);
}

char* put_action(char* dst, const std::string& text)
{
    return put_escaped<SpecialSet<'\\', ';', '$', '"'>>(dst, text, put_action_char);
}

char* put_one_line_label(char* dst, const std::string& text, const char* newline, const char* tab)
{
    auto escape = [newline, tab](char* out, char c) {
        if (c == '\n' || c == '\t') {
            const char* stand_in = c == '\n' ? newline : tab;
            return std::copy_n(stand_in, std::strlen(stand_in), out);
        }
        return put_label_char(out, c);
    };
    return put_escaped<SpecialSet<'\\', '"', '\n', '\t'>>(dst, text, escape);
}

std::string quote_label(const std::string& text)
{
    return quoted<put_label>(text, 2);
}

std::string quote_action(const std::string& text)
{
    return quoted<put_action>(text, 4);
}

namespace {

// Appends `text` with each ' written as '\''.
void append_quoted(std::string& out, std::string_view text)
{
    std::size_t done = 0;
    for (std::size_t quote; (quote = text.find('\'', done)) != std::string_view::npos; done = quote + 1) {
        out.append(text.substr(done, quote - done));
        out += "'\\''";
    }
    out.append(text.substr(done));
}

} // namespace

std::string shell_quote(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    append_quoted(out, text);
    out += '\'';
    return out;
}

std::string shell_quote_path(std::string_view dir, std::string_view name)
{
    bool slash = path_join_needs_slash(dir, name);
    std::string out;
    out.reserve(dir.size() + name.size() + 3);
    out += '\'';
    append_quoted(out, dir);
    if (slash)
        out += '/';
    append_quoted(out, name);
    out += '\'';
    return out;
}

bool is_plain_word(const std::string& text)
{
    if (text.empty())
        return false;
    for (unsigned char c : text) {
        bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum && std::string_view("_./:=+,@%-").find(static_cast<char>(c)) == std::string_view::npos)
            return false;
    }
    return true;
}

std::string shell_quote_if_needed(const std::string& text)
{
    return is_plain_word(text) ? text : shell_quote(text);
}
