// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "pekwm_text.hpp"

#include <cstring>

#include "quote.hpp"
#include "utf8.hpp"

const char kNewlineStandIn[] = "\xE2\x86\xB5";
const char kTabStandIn[] = "\xE2\x87\xA5";
const char kDollarStandIn[] = "\xEF\xBC\x84";
const char kNotUtf8StandIn[] = "\xEF\xBF\xBD";
const char kUnderscoreStandIn[] = "\xCB\x8D";

std::size_t pekwm_char_length(unsigned char byte)
{
    if (byte < 0xC0 || byte >= 0xFE)
        return 1;
    if (byte < 0xE0)
        return 2;
    if (byte < 0xF0)
        return 3;
    if (byte < 0xF8)
        return 4;
    return byte < 0xFC ? 5 : 6;
}

namespace {

// Where PekWM 0.4 finds the shortcut mark: the first "_" that its UTF-8
// walk meets as a character of its own.
std::size_t first_shortcut_mark(const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); i += pekwm_char_length(static_cast<unsigned char>(text[i]))) {
        if (text[i] == '_')
            return i;
    }
    return std::string::npos;
}

const char* label_specials(PekwmVersion version)
{
    switch (version) {
    case PekwmVersion::v0_1:
    case PekwmVersion::v0_2: return "\n\t";
    case PekwmVersion::v0_3: return "\n\t$";
    case PekwmVersion::v0_4:
    case PekwmVersion::any:
    case PekwmVersion::any_from_0_2: return "\n\t$_";
    }
    return "\n\t";
}

// Whether `text` holds one of `specials` (a NUL in it counts too, which
// only sends it the slow, exact way).
bool has_any(const std::string& text, const char* specials)
{
    return std::strcspn(text.c_str(), specials) != text.size();
}

} // namespace

// Whether a byte of `text` is not part of valid UTF-8, which no PekWM can
// draw (and 0.1.18 and Pango warn about).
bool has_invalid_utf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = utf8_char_length(std::string_view(text).substr(i));
        if (length == 0)
            return true;
        i += length;
    }
    return false;
}

std::string shown_label(const std::string& text, PekwmVersion version)
{
    if (!has_any(text, label_specials(version)) && !has_invalid_utf8(text))
        return text;
    const bool expands = version >= PekwmVersion::v0_3;  // a release from 0.3 on, or not known
    const bool unknown = !is_pekwm_release(version);
    std::string shown;
    shown.reserve(text.size() + 8);
    bool escaped = false;  // PekWM's variable layer: the character after a "\" is never a variable
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            std::size_t length = utf8_char_length(std::string_view(text).substr(i));
            if (length == 0) {
                shown += kNotUtf8StandIn;
            } else {
                shown.append(text, i, length);
                i += length - 1;
            }
        } else if (c == '\n') {
            shown += kNewlineStandIn;
        } else if (c == '\t') {
            shown += kTabStandIn;
        } else if (c == '$' && expands && !escaped) {
            shown += kDollarStandIn;
        } else if (c == '_' && unknown) {
            shown += kUnderscoreStandIn;
        } else {
            shown += c;
        }
        escaped = !escaped && c == '\\';
    }
    if (version == PekwmVersion::v0_4) {
        std::size_t mark = first_shortcut_mark(shown);
        if (mark != std::string::npos)
            shown.insert(mark, 1, '_');
    }
    return shown;
}

char* put_shown_label(char* dst, const std::string& text, PekwmVersion version)
{
    if (has_invalid_utf8(text))
        return put_label(dst, shown_label(text, version));
    if (version < PekwmVersion::v0_3)  // the stand-ins alone, in the escaping pass
        return put_one_line_label(dst, text, kNewlineStandIn, kTabStandIn);
    if (!has_any(text, label_specials(version)))
        return put_label(dst, text);
    return put_label(dst, shown_label(text, version));
}

const std::string& keyword_from_0_2(const std::string& action)
{
    // Made once: the printer keeps a reference to it for every entry.
    static const std::string shellExec = "ShellExec";
    return action == "Exec" ? shellExec : action;
}

const std::string& keyword_for_any(const std::string& action)
{
    // Made once: the printer keeps a reference to them for every entry.
    static const std::string exec = "Exec /bin/sh -c 'eval \"$@\"' sh";
    static const std::string dynamic = "Dynamic eval";
    if (action == "Exec")
        return exec;
    return action == "Dynamic" ? dynamic : action;
}

namespace {

// Whether the byte at `at` starts a whole UTF-8 character as PekWM's walk
// sees it (its continuation bytes all there), so that it swallows nothing else.
bool whole_character_at(const std::string& text, std::size_t at)
{
    std::size_t length = pekwm_char_length(static_cast<unsigned char>(text[at]));
    if (at + length > text.size())
        return false;
    for (std::size_t i = at + 1; i < at + length; ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80 || byte > 0xBF)
            return false;
    }
    return true;
}

bool is_lone_lead(const std::string& text, std::size_t at)
{
    return static_cast<unsigned char>(text[at]) >= 0xC0 && pekwm_char_length(static_cast<unsigned char>(text[at])) > 1 &&
           !whole_character_at(text, at);
}

} // namespace

bool needs_lead_padding(const std::string& shell_text)
{
    for (std::size_t i = 0; i < shell_text.size(); ++i) {
        if (is_lone_lead(shell_text, i))
            return true;
    }
    return false;
}

namespace {

// pad_lead_bytes, or with `in_word` pad_lead_bytes_in_word.
std::string padded(const std::string& shell_text, bool in_word)
{
    enum class Quote { none, single, dbl } quote = Quote::none;
    bool escaped = false;
    std::string out;
    out.reserve(shell_text.size() + 8);
    for (std::size_t i = 0; i < shell_text.size(); ++i) {
        const char c = shell_text[i];
        const bool was_escaped = escaped;
        out += c;
        if (escaped)
            escaped = false;
        else if (quote == Quote::single)
            quote = c == '\'' ? Quote::none : quote;
        else if (c == '\\')
            escaped = true;
        else if (quote == Quote::none && (c == '\'' || c == '"'))
            quote = c == '\'' ? Quote::single : Quote::dbl;
        else if (quote == Quote::dbl && c == '"')
            quote = Quote::none;
        if (!is_lone_lead(shell_text, i))
            continue;
        // Enough quotes for the walk to swallow, in pairs: '' or "" is nothing to the shell.
        std::size_t swallowed = pekwm_char_length(static_cast<unsigned char>(c)) - 1;
        swallowed += swallowed % 2;
        if (quote != Quote::dbl || !in_word) {
            out.append(swallowed, quote == Quote::dbl ? '"' : '\'');
            continue;
        }
        // In double quotes: closed, the byte (and the "\" before it, which
        // is itself there) in single quotes with the '' pairs, reopened.
        out.resize(out.size() - (was_escaped ? 2 : 1));
        out += "\"'";
        if (was_escaped)
            out += '\\';
        out += c;
        out.append(swallowed, '\'');
        out += "'\"";
    }
    return out;
}

} // namespace

std::string pad_lead_bytes(const std::string& shell_text)
{
    return padded(shell_text, false);
}

std::string pad_lead_bytes_in_word(const std::string& shell_text)
{
    return padded(shell_text, true);
}

std::string word_text(const std::string& shell_text)
{
    if (shell_text.empty())
        return "";
    const std::string text = needs_lead_padding(shell_text) ? pad_lead_bytes_in_word(shell_text) : shell_text;
    std::string word;
    word.reserve(text.size() + 8);
    word += '"';
    for (char c : text) {
        if (c == '\\' || c == '"' || c == '$' || c == '`')
            word += '\\';
        word += c;
    }
    word += '"';
    return word;
}

std::size_t word_text_room(const std::string& text)
{
    std::size_t room = 8 * text.size() + 8;  // each byte escaped in the word, then as action text
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0xC0)
            room += 80;  // and at most ten quotes more
    }
    return room;
}

char* put_word_text(char* dst, const std::string& text)
{
    return text.empty() ? dst : put_action(dst, word_text(text));
}

std::size_t padded_shell_text_room(const std::string& text)
{
    std::size_t room = 4 * text.size();
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0xC0)
            room += 12;  // at most six quotes, each escaped as \"
    }
    return room;
}

char* put_padded_shell_text(char* dst, const std::string& text)
{
    if (needs_lead_padding(text))
        return put_action(dst, pad_lead_bytes(text));
    return put_action(dst, text);
}
