// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "gtkrc.hpp"

#include <cstring>
#include <string_view>
#include <vector>

#include "positional.hpp"

const char Warning[64] = "\n###-- Added by tintswap don't change anything before this line";

namespace {

// A string for GTK+'s rc scanner: "\"" and "\\" escaped, and line ends
// written as \n and \r, which it reads back, so that our lines stay lines
// (the marker and the file's line ends are found by them).
std::string rc_string(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

void say(std::ostream* trace, const char* text)
{
    if (trace)
        *trace << text << std::flush;
}

// The characters of a word in GTK+'s rc files (its scanner's identifiers).
bool is_word_start(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool is_word_char(char c)
{
    return is_word_start(c) || (c >= '0' && c <= '9') || c == '-';
}

// The text after the first marker, or all of `rc` when it holds none. A
// marker on the file's first line has no newline before it.
std::string_view after_marker(std::string_view rc)
{
    const std::string_view marker = Warning;
    if (rc.compare(0, marker.size() - 1, marker.substr(1)) == 0)
        return rc.substr(marker.size() - 1);
    std::size_t start = rc.find(marker);
    return start == std::string::npos ? rc : rc.substr(start + marker.size());
}

// The blanks that lead the cleaned text: newlines (CRLF ones too) and spaces.
std::size_t leading_blanks(std::string_view rc, std::ostream* trace)
{
    std::size_t blanks = 0;
    while (blanks < rc.size() &&
           (rc[blanks] == '\n' || rc[blanks] == ' ' ||
            (rc[blanks] == '\r' && blanks + 1 < rc.size() && rc[blanks + 1] == '\n'))) {
        say(trace, ".");
        ++blanks;
    }
    return blanks;
}

// The end of a quoted string that starts at `i` ("..." with \ escapes, or
// '...'), or npos when it does not end.
std::size_t string_end(std::string_view rc, std::size_t i)
{
    const char quote = rc[i];
    for (std::size_t j = i + 1; j < rc.size(); ++j) {
        if (quote == '"' && rc[j] == '\\')
            ++j;
        else if (rc[j] == quote)
            return j + 1;
    }
    return std::string_view::npos;
}

std::size_t skip_blanks(std::string_view rc, std::size_t i)
{
    while (i < rc.size() && (rc[i] == ' ' || rc[i] == '\t'))
        ++i;
    return i;
}

// An include of ~/.gtkrc-2.0.mine, where appearance tools send the user's
// own settings: kept in effect.
bool includes_users_own(std::string_view rc, std::size_t i)
{
    const std::size_t start = skip_blanks(rc, i + 7);
    if (start >= rc.size() || (rc[start] != '"' && rc[start] != '\''))
        return false;
    const std::size_t end = string_end(rc, start);
    const std::string_view mine = "/.gtkrc-2.0.mine";
    return end != std::string_view::npos && end - start - 2 >= mine.size() &&
           rc.compare(end - 1 - mine.size(), mine.size(), mine) == 0;
}

// Past blanks, line ends and comments, as GTK+'s scanner skips them.
// An include statement that the cleaning comments out: the word, or any
// word that starts so at a line's start; but not that of ~/.gtkrc-2.0.mine.
bool is_commented_include(std::string_view rc, std::size_t i)
{
    const bool line_start = i == 0 || rc[i - 1] == '\n';
    return rc.compare(i, 7, "include") == 0 && (line_start || i + 7 == rc.size() || !is_word_char(rc[i + 7])) &&
           !includes_users_own(rc, i);
}

std::size_t skip_space(std::string_view rc, std::size_t i, std::vector<std::size_t>* includes = nullptr)
{
    for (;;) {
        while (i < rc.size() && (rc[i] == ' ' || rc[i] == '\t' || rc[i] == '\n' || rc[i] == '\r'))
            ++i;
        if (i < rc.size() && rc[i] == '#') {
            i = rc.find('\n', i);
        } else if (rc.compare(i, 2, "/*") == 0) {
            i = rc.find("*/", i + 2);
            i = i == std::string_view::npos ? i : i + 2;
        } else if (includes != nullptr && is_commented_include(rc, i)) {
            includes->push_back(i);  // commented out, so the rest of its line is a comment too
            i = rc.find('\n', i);
        } else {
            return i;
        }
        if (i == std::string_view::npos)
            return rc.size();
    }
}

// A setting's name (gtk-theme-name...) at `i`, as GTK+ reads it: "_"
// stands for "-".
bool is_setting(std::string_view rc, std::size_t i, std::string_view name)
{
    if (rc.size() - i < name.size() || (i + name.size() < rc.size() && is_word_char(rc[i + name.size()])))
        return false;
    for (std::size_t k = 0; k < name.size(); ++k) {
        if (rc[i + k] != name[k] && !(name[k] == '-' && rc[i + k] == '_'))
            return false;
    }
    return true;
}

// Where `gtk-theme-name = "Old"` (a setting whose name is `length` long)
// at `i` has its value, [start, end); false when it has no string for a
// value. Include statements in between, which are commented out, are
// passed over as GTK+ will read them then, and their places put in
// `includes`.
bool setting_value(std::string_view rc, std::size_t i, std::size_t length, std::size_t& start, std::size_t& end,
                   std::vector<std::size_t>& includes)
{
    std::size_t at = skip_space(rc, i + length, &includes);
    if (at >= rc.size() || (rc[at] != '=' && rc[at] != ':'))
        return false;
    start = skip_space(rc, at + 1, &includes);
    if (start >= rc.size() || (rc[start] != '"' && rc[start] != '\''))
        return false;
    end = string_end(rc, start);
    return end != std::string_view::npos;
}

// The settings that a rewrite gives new values, and whether it comments
// out the include statements.
struct RcEdits {
    std::vector<std::pair<std::string, std::string>> settings;  // name, value (unquoted)
    bool includes = true;
};

// With `edits.includes`, a "#" before each include statement, where GTK+
// would read one: as a word of its own, outside comments and strings. So
// commented, the rest of its line is a comment too. A line whose first
// seven characters are "include" is commented as well, whatever word they
// begin. The include of ~/.gtkrc-2.0.mine stays. Each setting of
// `edits.settings` gets its value (for gtk-theme-name the pick: GTK+ 2.0
// loads the theme it names after every rc file); `named` counts them.
std::string rewrite_rc(std::string_view rc, const RcEdits& edits, std::ostream* trace, std::size_t* named = nullptr)
{
    enum class In { code, line_comment, block_comment, double_quoted, single_quoted } in = In::code;
    const std::size_t text_start = rc.find_first_not_of(" \r\n");  // where the cleaned text will start
    std::string out;
    out.reserve(rc.size() + rc.size() / 64 + 16384);  // room for the new lines in front too
    for (std::size_t i = 0; i < rc.size(); ++i) {
        const char c = rc[i];
        // At a line's start, or at the text's once its leading blanks go.
        const bool line_start = i == 0 || rc[i - 1] == '\n' || i == text_start;
        const bool word_start = in == In::code && is_word_start(c) && (i == 0 || !is_word_char(rc[i - 1]));
        std::size_t start = 0, end = 0;
        std::vector<std::size_t> between;
        const std::pair<std::string, std::string>* edit = nullptr;
        for (const auto& setting : edits.settings) {
            if (edit == nullptr && word_start && is_setting(rc, i, setting.first)) {
                between.clear();
                if (setting_value(rc, i, setting.first.size(), start, end, between))
                    edit = &setting;
            }
        }
        if (edit != nullptr) {
            std::size_t copied = i;
            for (std::size_t include : between) {
                out.append(rc.substr(copied, include - copied));
                out += '#';
                say(trace, ".");
                copied = include;
            }
            out.append(rc.substr(copied, start - copied));
            out += '"';
            out += rc_string(edit->second);
            out += '"';
            i = end - 1;
            if (named)
                ++*named;
            continue;
        }
        if (word_start && edits.includes && rc.compare(i, 7, "include") == 0 &&
            (line_start || i + 7 == rc.size() || !is_word_char(rc[i + 7])) && !includes_users_own(rc, i)) {
            out += '#';
            if (i != 0)
                say(trace, ".");
            in = In::line_comment;
        }
        out += c;
        switch (in) {
        case In::code:
            if (c == '#') {
                in = In::line_comment;
            } else if (c == '/' && i + 1 < rc.size() && rc[i + 1] == '*') {
                in = In::block_comment;
                out += rc[++i];
            } else if (c == '"') {
                in = In::double_quoted;
            } else if (c == '\'') {
                in = In::single_quoted;
            }
            break;
        case In::line_comment:
            if (c == '\n')
                in = In::code;
            break;
        case In::block_comment:
            if (c == '*' && i + 1 < rc.size() && rc[i + 1] == '/') {
                in = In::code;
                out += rc[++i];
            }
            break;
        case In::double_quoted:
            if (c == '\\' && i + 1 < rc.size())
                out += rc[++i];
            else if (c == '"')
                in = In::code;
            break;
        case In::single_quoted:
            if (c == '\'')
                in = In::code;
            break;
        }
    }
    return out;
}

} // namespace

std::string clean_rc(const std::string& rc, std::ostream* trace, const std::string& theme)
{
    say(trace, "Comment out 'includes' [");
    RcEdits edits;
    if (!theme.empty())
        edits.settings.emplace_back("gtk-theme-name", theme);
    std::string cleaned = rewrite_rc(after_marker(rc), edits, trace);
    say(trace, "]\n -*- Deleting inital newlines and spaces [");
    cleaned.erase(0, leading_blanks(cleaned, trace));
    say(trace, "]\n");
    return cleaned;
}

bool uses_crlf(const std::string& rc)
{
    std::size_t newline = rc.find('\n');
    return newline != std::string::npos && newline > 0 && rc[newline - 1] == '\r';
}

// GTK+'s rc strings take the same backslash escapes of `"` and `\` as
// PekWM's quoted strings.
std::string new_rc(const std::string& theme_dir, std::string cleaned, bool crlf)
{
    const char* tmpl = crlf ? "include \"%1%/gtk-2.0/gtkrc\"\r%2%\r\n\r\n" : "include \"%1%/gtk-2.0/gtkrc\"%2%\n\n";
    // In front of the cleaned text, in its own room when it has some.
    cleaned.insert(0, fill_positional(tmpl, {rc_string(theme_dir), Warning}));
    return cleaned;
}

bool names_a_theme(const std::string& rc)
{
    return sets_rc_setting(rc, "gtk-theme-name");
}

bool sets_rc_setting(const std::string& rc, const std::string& setting)
{
    std::size_t named = 0;
    rewrite_rc(rc, {{{setting, "-"}}, true}, nullptr, &named);
    return named > 0;
}

std::string with_rc_setting(const std::string& rc, const std::string& setting, const std::string& value)
{
    std::size_t named = 0;
    std::string out = rewrite_rc(rc, {{{setting, value}}, false}, nullptr, &named);
    if (named > 0)
        return out;
    const char* end = uses_crlf(rc) ? "\r\n" : "\n";
    if (!out.empty() && out.back() != '\n')
        out += end;
    return out + setting + " = \"" + rc_string(value) + "\"" + end;
}
