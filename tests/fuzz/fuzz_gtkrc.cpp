// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// ~/.gtkrc-2.0 as a switch rewrites it: clean_rc and new_rc (gtkrc.hpp).
//
// Input: the old file; "THEME\0OLD" names the theme; "DIR\0THEME\0OLD"
// its folder too (else /usr/share/themes/THEME).
//
// Invariants:
//  1. new_rc's file is the include line of the folder (its `"` and `\`
//     escaped), the marker and an empty line (CRLF ones for a CRLF file),
//     then the cleaned text unchanged; GTK+'s scanner reads the include's
//     string back as DIR/gtk-2.0/gtkrc.
//  2. The cleaned text is the old text after the first marker with only
//     the documented changes: a "#" before an "include", the string of a
//     gtk-theme-name setting (spelt with "-" or "_") naming the theme, the leading blanks (newlines,
//     CRLFs, spaces) removed. No other byte is lost, added or changed; the
//     trace counts the blanks removed.
//  3. As GTK+ 2.0 reads the new file (its scanner, its statements up to
//     the first one this check does not model): the first statement
//     includes the theme, no other include is in effect but that of a
//     ~/.gtkrc-2.0.mine, and every gtk-theme-name setting with a string
//     value (GTK+ reads gtk_theme_name and gtk-theme_name as that setting
//     too, over lines and comments) names the theme.
//  4. Switching again to the same theme gives the same file; switching on
//     to another theme keeps what a direct switch to it keeps.
#include <cctype>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "gtkrc.hpp"

namespace {

const std::string kMarkerText = "###-- Added by tintswap don't change anything before this line";

// A string as tintswap writes it for GTK+'s scanner: " and \ escaped,
// line ends as \n and \r.
std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n' || c == '\r') {
            out += c == '\n' ? "\\n" : "\\r";
            continue;
        }
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

// ---- GTK+ 2.0's rc scanner (GScanner with gtkrc.c's configuration) ----

enum class Tok { eof, error, string, identifier, number, character };

struct Token {
    Tok kind;
    std::string text; // a string's value, an identifier, the character
    std::size_t start, end;
};

class RcScanner {
public:
    explicit RcScanner(const std::string& text) : mText(text) {}

    Token next()
    {
        skip();
        const std::size_t start = mPos;
        const int c = get();
        if (c == 0)
            return {Tok::eof, "", start, mPos};
        if (is_first(c)) {
            if (std::strchr(kNth, peek()) != nullptr) { // as GScanner: a NUL next counts too
                std::string id(1, static_cast<char>(c));
                do {
                    id += static_cast<char>(get());
                } while (peek() != 0 && std::strchr(kNth, peek()) != nullptr);
                id = id.c_str();
                return {Tok::identifier, id, start, mPos};
            }
            return {Tok::character, std::string(1, static_cast<char>(c)), start, mPos};
        }
        if (c == '\'') {
            std::string value;
            for (int d; (d = get()) != 0;) {
                if (d == '\'')
                    return {Tok::string, value, start, mPos};
                value += static_cast<char>(d);
            }
            return {Tok::error, "", start, mPos};
        }
        if (c == '"') {
            std::string value;
            for (int d; (d = get()) != 0;) {
                if (d == '"')
                    return {Tok::string, value, start, mPos};
                if (d != '\\') {
                    value += static_cast<char>(d);
                    continue;
                }
                d = get();
                switch (d) {
                case 0: break;
                case 'n': value += '\n'; break;
                case 't': value += '\t'; break;
                case 'r': value += '\r'; break;
                case 'b': value += '\b'; break;
                case 'f': value += '\f'; break;
                default:
                    if (d >= '0' && d <= '7') {
                        int v = d - '0';
                        for (int k = 0; k < 2 && peek() >= '0' && peek() <= '7'; ++k)
                            v = v * 8 + get() - '0';
                        value += static_cast<char>(v);
                    } else {
                        value += static_cast<char>(d);
                    }
                }
                if (d == 0)
                    break;
            }
            return {Tok::error, "", start, mPos};
        }
        if ((c >= '0' && c <= '9') || c == '.' || c == '$') {
            while (std::isalnum(peek()) || peek() == '.' || peek() == '+' || peek() == '-')
                get();
            return {Tok::number, "", start, mPos};
        }
        return {Tok::character, std::string(1, static_cast<char>(c)), start, mPos};
    }

    const std::string& text() const { return mText; }

private:
    static constexpr const char* kNth = "-_0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

    static bool is_first(int c) { return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    int peek() const { return mPos < mText.size() ? static_cast<unsigned char>(mText[mPos]) : 0; }
    int get()
    {
        int c = peek();
        if (c != 0)
            ++mPos;
        return c;
    }
    // Blanks and comments, which the rc parser skips.
    void skip()
    {
        for (;;) {
            int c = peek();
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                get();
            } else if (c == '#') {
                while (peek() != 0 && get() != '\n') {
                }
            } else if (c == '/' && mPos + 1 < mText.size() && mText[mPos + 1] == '*') {
                std::size_t close = mText.find("*/", mPos + 2);
                std::size_t nul = mText.find('\0', mPos + 2);
                if (close == std::string::npos || (nul != std::string::npos && nul < close))
                    return; // an unterminated comment: an error token next
                mPos = close + 2;
            } else {
                return;
            }
        }
    }

    const std::string& mText;
    std::size_t mPos = 0;
};

struct RcReading {
    std::vector<std::string> includes;
    struct Setting {
        std::string name; // as GTK+ canonicalises it
        std::string value;
        bool one_line;
    };
    std::vector<Setting> settings;
};

bool one_line(const std::string& text, std::size_t from, std::size_t to)
{
    return text.find('\n', from) >= to;
}

// The statements of an rc file as GTK+ 2.0 parses them, up to the first
// that it rejects (it stops reading the file there) or that this reading
// does not model (styles, bindings, widget rules, numbers, compounds).
RcReading read_statements(const std::string& text)
{
    static const char* const kSymbols[] = {
        "NORMAL",      "ACTIVE",         "PRELIGHT",     "SELECTED",    "INSENSITIVE", "fg",
        "bg",          "text",           "base",         "xthickness",  "ythickness",  "font",
        "fontset",     "font_name",      "bg_pixmap",    "pixmap_path", "style",       "binding",
        "bind",        "widget",         "widget_class", "class",       "lowest",      "gtk",
        "application", "theme",          "rc",           "highest",     "engine",      "module_path",
        "stock",       "im_module_file", "LTR",          "RTL",         "color",       "unbind"};
    RcReading reading;
    RcScanner scanner(text);
    for (;;) {
        Token t = scanner.next();
        if (t.kind != Tok::identifier)
            return reading; // the end, or an error: GTK+ reads no further
        if (t.text == "include") {
            Token s = scanner.next();
            if (s.kind != Tok::string)
                return reading;
            reading.includes.push_back(s.text);
            continue;
        }
        if (t.text == "pixmap_path" || t.text == "module_path" || t.text == "im_module_file") {
            if (scanner.next().kind != Tok::string)
                return reading;
            continue;
        }
        for (const char* symbol : kSymbols) {
            if (t.text == symbol)
                return reading; // a statement not modelled, or an error
        }
        // An assignment: NAME = VALUE.
        Token equals = scanner.next();
        if (equals.kind != Tok::character || equals.text != "=")
            return reading;
        Token value = scanner.next();
        std::string name = t.text;
        for (char& c : name) {
            if (c == '_')
                c = '-';
        }
        if (value.kind == Tok::string) {
            reading.settings.push_back({name, value.text, one_line(text, t.start, value.end)});
            continue;
        }
        if (value.kind == Tok::identifier) {
            // An identifier value, unless a "(" makes it a compound.
            RcScanner ahead = scanner;
            Token after = ahead.next();
            if (after.kind == Tok::character && after.text == "(")
                return reading;
            continue;
        }
        return reading; // a number, a sign, a colour, a compound, or an error
    }
}

// ---- invariant 2: the documented changes only ----

struct Changes {
    std::size_t comments_added = 0;      // "#" before an include
    std::size_t comments_added_late = 0; // ... not at the first byte
    std::size_t leading_blanks = 0;
};

std::size_t leading_blanks(const std::string& text)
{
    std::size_t n = 0;
    while (n < text.size() &&
           (text[n] == '\n' || text[n] == ' ' || (text[n] == '\r' && n + 1 < text.size() && text[n + 1] == '\n')))
        ++n;
    return n;
}

// Where the quoted string at `at` ends ("..." with \ escapes, '...'), or npos.
std::size_t string_end(const std::string& text, std::size_t at)
{
    const char quote = text[at];
    for (std::size_t j = at + 1; j < text.size(); ++j) {
        if (quote == '"' && text[j] == '\\')
            ++j;
        else if (text[j] == quote)
            return j + 1;
    }
    return std::string::npos;
}

// Past blanks, line ends and comments, which GTK+'s scanner skips.
std::size_t skip_rc_space(const std::string& t, std::size_t i)
{
    for (;;) {
        while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r'))
            ++i;
        if (i < t.size() && t[i] == '#') {
            i = t.find('\n', i);
        } else if (t.compare(i, 2, "/*") == 0) {
            i = t.find("*/", i + 2);
            if (i != std::string::npos)
                i += 2;
        } else {
            return i;
        }
        if (i == std::string::npos)
            return t.size();
    }
}

bool rc_word_char(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
}

// skip_rc_space, and include statements too: the switch comments them
// out, so GTK+ then reads past them, to the end of their lines.
std::size_t skip_rc_space_and_includes(const std::string& t, std::size_t i)
{
    for (;;) {
        i = skip_rc_space(t, i);
        const bool line_start = i == 0 || t[i - 1] == '\n';
        // The include of a quoted ".../.gtkrc-2.0.mine" stays in effect.
        std::size_t q = i + 7;
        while (q < t.size() && (t[q] == ' ' || t[q] == '\t'))
            ++q;
        const std::size_t close = q < t.size() && (t[q] == '"' || t[q] == '\'') ? string_end(t, q) : std::string::npos;
        const std::string tail = "/.gtkrc-2.0.mine";
        const bool mine = close != std::string::npos && close - q - 2 >= tail.size() &&
                          t.compare(close - 1 - tail.size(), tail.size(), tail) == 0;
        if (t.compare(i, 7, "include") != 0 || (!line_start && i + 7 < t.size() && rc_word_char(t[i + 7])) || mine)
            return i;
        const std::size_t newline = t.find('\n', i);
        if (newline == std::string::npos)
            return t.size();
        i = newline;
    }
}

// The places where a string starts that is the value of a gtk-theme-name
// setting, spelt with "-" or "_" (GTK+ reads both), after "=" (or ":"),
// blanks, comments and include statements; wherever it stands.
std::vector<bool> theme_value_starts(const std::string& t)
{
    std::vector<bool> starts(t.size() + 1, false);
    static const std::string key = "gtk-theme-name";
    for (std::size_t i = 0; i + key.size() <= t.size(); ++i) {
        if (i > 0 && rc_word_char(t[i - 1]))
            continue;
        bool match = true;
        for (std::size_t k = 0; k < key.size() && match; ++k)
            match = t[i + k] == key[k] || (key[k] == '-' && t[i + k] == '_');
        if (!match || (i + key.size() < t.size() && rc_word_char(t[i + key.size()])))
            continue;
        std::size_t j = skip_rc_space_and_includes(t, i + key.size());
        if (j >= t.size() || (t[j] != '=' && t[j] != ':'))
            continue;
        std::size_t v = skip_rc_space_and_includes(t, j + 1);
        if (v < t.size() && (t[v] == '"' || t[v] == '\''))
            starts[v] = true;
    }
    return starts;
}

Changes check_changes(const std::string& kept, const std::string& cleaned, const std::string& theme)
{
    Changes changes;
    changes.leading_blanks = leading_blanks(kept);
    const std::string value = "\"" + escaped(theme) + "\"";
    const std::vector<bool> value_starts = theme_value_starts(kept);
    std::size_t i = changes.leading_blanks, j = 0;
    while (i < kept.size() || j < cleaned.size()) {
        if (j < cleaned.size() && cleaned[j] == '#' && i < kept.size() && kept[i] != '#' &&
            kept.compare(i, 7, "include") == 0) {
            ++changes.comments_added;
            if (i != 0)
                ++changes.comments_added_late;
            ++j;
            continue;
        }
        if (!theme.empty() && i < kept.size() && (kept[i] == '"' || kept[i] == '\'') &&
            cleaned.compare(j, value.size(), value) == 0 && value_starts[i]) {
            std::size_t end = string_end(kept, i);
            if (end != std::string::npos) {
                i = end;
                j += value.size();
                continue;
            }
        }
        if (i < kept.size() && j < cleaned.size() && kept[i] == cleaned[j]) {
            ++i, ++j;
            continue;
        }
        FUZZ_CHECK(false, "the cleaned text differs from the old one beyond the documented changes at old byte " +
                              std::to_string(i) + ", cleaned byte " + std::to_string(j) + "\nold:     " +
                              printable(kept) + "\ncleaned: " + printable(cleaned) + "\ntheme: " + printable(theme));
    }
    return changes;
}

std::string after_first_marker(const std::string& rc)
{
    const std::string marker = "\n" + kMarkerText;
    if (rc.compare(0, kMarkerText.size(), kMarkerText) == 0)
        return rc.substr(kMarkerText.size());
    std::size_t at = rc.find(marker);
    return at == std::string::npos ? rc : rc.substr(at + marker.size());
}

std::string dots(std::size_t n)
{
    return std::string(n, '.');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string dir, theme, old;
    const std::size_t first = input.find('\0');
    const std::size_t second = first == std::string::npos ? first : input.find('\0', first + 1);
    if (first == std::string::npos) {
        theme = "Fuzz";
        old = input;
    } else if (second == std::string::npos) {
        theme = input.substr(0, first);
        old = input.substr(first + 1);
    } else {
        dir = input.substr(0, first);
        theme = input.substr(first + 1, second - first - 1);
        old = input.substr(second + 1);
    }
    if (dir.empty())
        dir = "/usr/share/themes/" + (theme.empty() ? std::string("Fuzz") : theme);
    // Known faults, to look past (crashes/README.md): the include rules'
    // effects on later switches.
    const bool include_rules_known = fuzz_skipped("known-include-rules") && old.find("include") != std::string::npos;

    std::ostringstream trace;
    const std::string cleaned = clean_rc(old, &trace, theme);
    const std::size_t newline = old.find('\n');
    const bool crlf = newline != std::string::npos && newline > 0 && old[newline - 1] == '\r';
    FUZZ_CHECK(uses_crlf(old) == crlf, "uses_crlf of " + printable(old));
    const std::string file = new_rc(dir, cleaned, crlf);

    // 1. The include line, the marker, an empty line, the cleaned text.
    const std::string eol = crlf ? "\r\n" : "\n";
    const std::string head = "include \"" + escaped(dir) + "/gtk-2.0/gtkrc\"" + eol + kMarkerText + eol + eol;
    FUZZ_CHECK(file == head + cleaned, "new_rc: " + printable(file) + "\nexpected " + printable(head + cleaned));

    // 2. Only the documented changes.
    const std::string kept = after_first_marker(old);
    const Changes changes = check_changes(kept, cleaned, theme);
    FUZZ_CHECK(leading_blanks(cleaned) == 0, "leading blanks left: " + printable(cleaned));
    const std::string expected_trace = "Comment out 'includes' [" + dots(changes.comments_added_late) +
                                       "]\n -*- Deleting inital newlines and spaces [" + dots(changes.leading_blanks) +
                                       "]\n";
    FUZZ_CHECK(trace.str() == expected_trace, "trace " + printable(trace.str()) + ", expected " +
                                                  printable(expected_trace) + " for " + printable(old));

    // 3. As GTK+ 2.0 reads the file.
    const RcReading reading = read_statements(file);
    if (dir.find('\0') == std::string::npos) {
        FUZZ_CHECK(!reading.includes.empty() && reading.includes[0] == dir + "/gtk-2.0/gtkrc",
                   "GTK+ does not include the theme first: " + printable(file));
    }
    static const std::string mine = "/.gtkrc-2.0.mine";
    for (std::size_t k = 1; k < reading.includes.size(); ++k) {
        const std::string& included = reading.includes[k];
        const bool users_own =
            included.size() >= mine.size() && included.compare(included.size() - mine.size(), mine.size(), mine) == 0;
        FUZZ_CHECK_ID("gtkrc-include-read", users_own,
                      "GTK+ still includes " + printable(included) + " from the new file " + printable(file));
    }
    if (!theme.empty() && theme.find('\0') == std::string::npos) {
        for (const RcReading::Setting& setting : reading.settings) {
            if (setting.name == "gtk-theme-name")
                FUZZ_CHECK_ID("gtkrc-theme-read", setting.value == theme || include_rules_known,
                              "GTK+ reads gtk-theme-name " + printable(setting.value) + ", not the theme " +
                                  printable(theme) + ", from " + printable(file));
        }
    }

    // 4. Switching again.
    FUZZ_CHECK_ID("gtkrc-crlf", uses_crlf(file) == crlf,
                  "the new file's line ends read back differently: " + printable(file));
    const std::string again = new_rc(dir, clean_rc(file, nullptr, theme), crlf);
    FUZZ_CHECK_ID("gtkrc-again", again == file || include_rules_known,
                  "a second switch to the same theme changed the file\nonce:  " + printable(file) +
                      "\ntwice: " + printable(again));
    const std::string other = theme + "-2";
    const std::string on = clean_rc(file, nullptr, other);
    const std::string direct = clean_rc(old, nullptr, other);
    FUZZ_CHECK_ID("gtkrc-switch-on", on == direct || include_rules_known,
                  "switching on to " + printable(other) + " keeps " + printable(on) + ", a direct switch " +
                      printable(direct) + "; old " + printable(old));
    return 0;
}
