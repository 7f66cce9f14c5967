// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The theme name written into GTK 3's settings.ini and xsettingsd's file:
// with_gtk_theme_name and with_xsettings_theme_name (gtk3_settings.hpp).
//
// Input: "NAME\0CONTENT" (without a NUL: the name "Fuzz Théme").
// The name is checked as tintswap --gtk3 writes names: those that
// settings_can_hold accepts (UTF-8 without control characters); with
// FUZZ_ANY_NAME=1 in the environment, any UTF-8 text.
//
// Invariants, for each of the two files:
//  1. Every line that is not a theme line is kept byte for byte, line end
//     and order too (the last line may get an end; settings.ini loses a
//     byte-order mark in front, as documented); theme lines become the
//     one new setting line; at most the group line and the setting line
//     are added.
//  2. The theme setting as the file's reader reads it is exactly NAME:
//     GLib's GKeyFile for settings.ini (the reader GTK uses: the value of
//     [Settings] gtk-theme-name), xsettingsd's own parsing rules for its
//     file (string escapes, one setting per line, no duplicate names).
//     Every other key or setting reads as before; a file that its reader
//     took before it takes after.
//  3. Writing the same name again changes nothing.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glib.h>

#include "fuzz_support.hpp"
#include "gtk3_settings.hpp"
#include "themes.hpp"

namespace {

struct Line {
    std::string text;
    std::string end;
};

std::vector<Line> lines_of(const std::string& content)
{
    std::vector<Line> lines;
    std::size_t at = 0;
    while (at < content.size()) {
        std::size_t nl = content.find('\n', at);
        if (nl == std::string::npos) {
            lines.push_back({content.substr(at), ""});
            break;
        }
        std::size_t end = nl > at && content[nl - 1] == '\r' ? nl - 1 : nl;
        lines.push_back({content.substr(at, end - at), content.substr(end, nl + 1 - end)});
        at = nl + 1;
    }
    return lines;
}

bool ascii_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string chug(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && ascii_space(text[i]))
        ++i;
    return text.substr(i);
}

template <class IsTheme, class IsSetting>
void check_lines_kept(const char* what, const std::string& before, const std::string& after, IsTheme is_theme,
                      IsSetting is_setting, const std::string& group_line)
{
    const std::vector<Line> old_lines = lines_of(before), new_lines = lines_of(after);
    std::size_t i = 0, j = 0, added = 0;
    auto fail = [&](const std::string& why) {
        FUZZ_CHECK_ID("lines-kept", false,
                      std::string(what) + ": " + why + " (old line " + std::to_string(i) + ", new line " +
                          std::to_string(j) + ")\nold: " + printable(before) + "\nnew: " + printable(after));
    };
    while (i < old_lines.size()) {
        if (j >= new_lines.size())
            return fail("a line is lost");
        const Line& o = old_lines[i];
        const Line& n = new_lines[j];
        const bool last_without_end = i + 1 == old_lines.size() && o.end.empty();
        const bool end_ok = n.end == o.end || (last_without_end && !n.end.empty());
        const std::string whole = n.text + n.end;
        if ((n.text == o.text && end_ok) ||
            (last_without_end && whole.size() > o.text.size() && whole.compare(0, o.text.size(), o.text) == 0 &&
             whole.find_first_not_of("\r\n", o.text.size()) == std::string::npos)) { // "\r" gets its "\n"
            ++i, ++j;
        } else if (is_theme(o.text) && is_setting(n.text) && end_ok) {
            ++i, ++j;
        } else if (is_setting(n.text) || (!group_line.empty() && n.text == group_line)) {
            ++j, ++added;
        } else {
            return fail("a line is changed");
        }
    }
    for (; j < new_lines.size(); ++j, ++added) {
        if (!is_setting(new_lines[j].text) && (group_line.empty() || new_lines[j].text != group_line))
            return fail("a line is added that is no setting");
    }
    if (added > 2)
        return fail("more than two lines are added");
}

// ---- settings.ini, as GLib reads it ----

using KeyFileView = std::map<std::pair<std::string, std::string>, std::string>; // (group, key) -> raw value

std::optional<KeyFileView> read_key_file(const std::string& content, GKeyFile* file)
{
    GError* error = nullptr;
    if (!g_key_file_load_from_data(file, content.data(), content.size(), G_KEY_FILE_NONE, &error)) {
        g_clear_error(&error);
        return std::nullopt;
    }
    KeyFileView view;
    gsize ngroups = 0;
    gchar** groups = g_key_file_get_groups(file, &ngroups);
    for (gsize g = 0; g < ngroups; ++g) {
        gsize nkeys = 0;
        gchar** keys = g_key_file_get_keys(file, groups[g], &nkeys, nullptr);
        for (gsize k = 0; keys != nullptr && k < nkeys; ++k) {
            gchar* value = g_key_file_get_value(file, groups[g], keys[k], nullptr);
            view[{groups[g], keys[k]}] = value ? value : "";
            g_free(value);
        }
        g_strfreev(keys);
    }
    g_strfreev(groups);
    return view;
}

void check_settings_ini(const std::string& content, const std::string& name)
{
    const std::string out = with_gtk_theme_name(content, name);
    // As GLib reads a key: blanks around it, but a vertical tab is part of it.
    auto key_blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f'; };
    auto is_theme = [&](const std::string& text) {
        std::size_t i = 0;
        while (i < text.size() && key_blank(text[i]))
            ++i;
        if (text.compare(i, 14, "gtk-theme-name") != 0)
            return false;
        i += 14;
        while (i < text.size() && key_blank(text[i]))
            ++i;
        return i < text.size() && text[i] == '=';
    };
    std::string setting;
    auto is_setting = [&](const std::string& text) {
        if (text.compare(0, 15, "gtk-theme-name=") != 0)
            return false;
        if (setting.empty())
            setting = text;
        return text == setting; // one text for every new setting line
    };

    GKeyFile* before = g_key_file_new();
    GKeyFile* after = g_key_file_new();
    const std::optional<KeyFileView> old_view = read_key_file(content, before);
    const std::optional<KeyFileView> new_view = read_key_file(out, after);
    if (old_view) {
        FUZZ_CHECK_ID("ini-readable", new_view.has_value(),
                      "settings.ini: GLib took the old file but not the new one\nold: " + printable(content) +
                          "\nnew: " + printable(out));
        GError* error = nullptr;
        gchar* value = g_key_file_get_string(after, "Settings", "gtk-theme-name", &error);
        const std::string read = value ? value : "";
        const bool got = value != nullptr;
        g_free(value);
        g_clear_error(&error);
        FUZZ_CHECK_ID("ini-theme-read", got && read == name,
                      "settings.ini: GLib reads gtk-theme-name " + (got ? printable(read) : std::string("(none)")) +
                          ", not " + printable(name) + "\nold: " + printable(content) + "\nnew: " + printable(out));
        KeyFileView expected = *old_view;
        KeyFileView seen = *new_view;
        expected.erase({"Settings", "gtk-theme-name"});
        seen.erase({"Settings", "gtk-theme-name"});
        FUZZ_CHECK_ID("ini-other-keys", expected == seen,
                      "settings.ini: other keys read differently after the write\nold: " + printable(content) +
                          "\nnew: " + printable(out));
    }
    g_key_file_free(before);
    g_key_file_free(after);
    // Byte-order marks in front are left out (GLib reads no key file with one).
    const std::string bom = "\xef\xbb\xbf";
    std::size_t marks = 0;
    while (content.compare(marks, 3, bom) == 0)
        marks += 3;
    const std::string without_bom = content.substr(marks);
    check_lines_kept("settings.ini", without_bom, out, is_theme, is_setting, "[Settings]");
    FUZZ_CHECK_ID("ini-again", with_gtk_theme_name(out, name) == out,
                  "settings.ini: writing " + printable(name) + " again changes " + printable(out));
}

// ---- xsettingsd's file, as xsettingsd's ConfigParser reads it ----

struct XValue {
    char type;         // 'i', 's', 'c'
    std::string value; // the digits, the string, the colour's text
    bool operator==(const XValue& o) const { return type == o.type && value == o.value; }
};

bool x_space(char c)
{
    return std::isspace(c) != 0; // as xsettingsd calls it, on a char
}

// Its rules: '#' starts a comment between items; a setting is a name and a
// value on one line; names of [A-Za-z0-9_/] without a leading, trailing or
// doubled "/" or a digit after one; an integer, a "string" (\n, \t, and \
// before any other character for that character; no newline) or a colour
// "(r, g, b[, a])"; nothing after the value but blanks and a comment; no
// name twice.
std::optional<std::map<std::string, XValue>> read_xsettings(const std::string& text)
{
    std::map<std::string, XValue> settings;
    enum { no_name, got_name, got_value } state = no_name;
    std::string name;
    bool in_comment = false;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        char c = text[i];
        if (c == '#') {
            in_comment = true;
            ++i;
            continue;
        }
        if (c == '\n') {
            if (state == got_name)
                return std::nullopt;
            state = no_name;
            in_comment = false;
        }
        if (in_comment || x_space(c)) {
            ++i;
            continue;
        }
        if (state == no_name) {
            name.clear();
            bool prev_slash = false;
            while (i < n && !x_space(text[i]) && text[i] != '#') {
                char d = text[i];
                if (!std::isalnum(static_cast<unsigned char>(d)) && d != '_' && d != '/')
                    return std::nullopt;
                if (static_cast<unsigned char>(d) >= 0x80)
                    return std::nullopt;
                if (d == '/' && name.empty())
                    return std::nullopt;
                if (prev_slash && (d == '/' || (d >= '0' && d <= '9')))
                    return std::nullopt;
                name += d;
                prev_slash = d == '/';
                ++i;
            }
            if (name.empty() || name.back() == '/' || settings.count(name))
                return std::nullopt;
            state = got_name;
        } else if (state == got_name) {
            XValue value;
            if ((c >= '0' && c <= '9') || c == '-') {
                value.type = 'i';
                bool digit = false, negative = false;
                while (i < n && !x_space(text[i]) && text[i] != '#') {
                    char d = text[i++];
                    if (d == '-') {
                        if (negative || digit)
                            return std::nullopt;
                        negative = true;
                        continue;
                    }
                    if (d < '0' || d > '9')
                        return std::nullopt;
                    digit = true;
                    value.value += d;
                }
                if (!digit)
                    return std::nullopt;
                if (negative)
                    value.value.insert(0, "-");
            } else if (c == '"') {
                value.type = 's';
                ++i;
                bool backslash = false;
                for (;;) {
                    if (i >= n)
                        return std::nullopt;
                    char d = text[i++];
                    if (d == '\n')
                        return std::nullopt;
                    if (!backslash) {
                        if (d == '"')
                            break;
                        if (d == '\\') {
                            backslash = true;
                            continue;
                        }
                    }
                    if (backslash) {
                        backslash = false;
                        d = d == 'n' ? '\n' : d == 't' ? '\t' : d;
                    }
                    value.value += d;
                }
            } else if (c == '(') {
                value.type = 'c';
                std::size_t close = text.find(')', i);
                std::size_t nl = text.find('\n', i);
                if (close == std::string::npos || (nl != std::string::npos && nl < close))
                    return std::nullopt;
                int numbers = 0;
                bool in_number = false, after_number = false, want_number = true;
                for (std::size_t k = i + 1; k < close; ++k) {
                    char d = text[k];
                    if (d >= '0' && d <= '9') {
                        if (after_number)
                            return std::nullopt;
                        if (!in_number)
                            ++numbers;
                        in_number = true, want_number = false;
                    } else if (x_space(d)) {
                        if (in_number)
                            after_number = true;
                        in_number = false;
                    } else if (d == ',') {
                        if (want_number)
                            return std::nullopt;
                        in_number = after_number = false, want_number = true;
                    } else {
                        return std::nullopt;
                    }
                }
                if (want_number || numbers < 3 || numbers > 4)
                    return std::nullopt;
                value.value = text.substr(i, close + 1 - i);
                i = close + 1;
            } else {
                return std::nullopt;
            }
            settings[name] = value;
            state = got_value;
        } else {
            return std::nullopt;
        }
    }
    if (state == got_name)
        return std::nullopt;
    return settings;
}

void check_xsettingsd(const std::string& content, const std::string& name)
{
    const std::string out = with_xsettings_theme_name(content, name);
    auto is_theme = [](const std::string& text) {
        std::size_t i = 0;
        while (i < text.size() && x_space(text[i]))
            ++i;
        return text.compare(i, 13, "Net/ThemeName") == 0 &&
               (i + 13 == text.size() || x_space(text[i + 13]) || text[i + 13] == '"' || text[i + 13] == '#');
    };
    std::string setting;
    auto is_setting = [&](const std::string& text) {
        if (text.compare(0, 14, "Net/ThemeName ") != 0)
            return false;
        if (setting.empty())
            setting = text;
        return text == setting;
    };
    const auto old_settings = read_xsettings(content);
    const auto new_settings = read_xsettings(out);
    if (old_settings) {
        FUZZ_CHECK_ID("xsettingsd-readable", new_settings.has_value(),
                      "xsettingsd: it took the old file but not the new one\nold: " + printable(content) +
                          "\nnew: " + printable(out));
        auto it = new_settings->find("Net/ThemeName");
        FUZZ_CHECK_ID("xsettingsd-theme-read", it != new_settings->end() && it->second == (XValue{'s', name}),
                      "xsettingsd reads Net/ThemeName " +
                          (it == new_settings->end() ? std::string("(none)") : printable(it->second.value)) + ", not " +
                          printable(name) + "\nnew: " + printable(out));
        auto expected = *old_settings;
        auto seen = *new_settings;
        expected.erase("Net/ThemeName");
        seen.erase("Net/ThemeName");
        FUZZ_CHECK_ID("xsettingsd-other", expected == seen,
                      "xsettingsd: other settings read differently\nold: " + printable(content) +
                          "\nnew: " + printable(out));
    }
    check_lines_kept("xsettingsd", content, out, is_theme, is_setting, "");
    FUZZ_CHECK_ID("xsettingsd-again", with_xsettings_theme_name(out, name) == out,
                  "xsettingsd: writing " + printable(name) + " again changes " + printable(out));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool any_name = std::getenv("FUZZ_ANY_NAME") != nullptr;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    const std::string name = nul == std::string::npos ? "Fuzz Th\xc3\xa9me" : input.substr(0, nul);
    const std::string content = nul == std::string::npos ? input : input.substr(nul + 1);
    if (!is_utf8(name) || (!any_name && !settings_can_hold(name)))
        return 0;
    // Known faults, to look past (crashes/README.md): blanks other than
    // space and tab, a CR without its LF; two byte-order marks; NUL bytes.
    if (fuzz_skipped("known-blanks") && content.find_first_of("\f\v") != std::string::npos)
        return 0;
    for (std::size_t cr = content.find('\r'); fuzz_skipped("known-blanks") && cr != std::string::npos;
         cr = content.find('\r', cr + 1)) {
        if (cr + 1 == content.size() || content[cr + 1] != '\n')
            return 0;
    }
    if (fuzz_skipped("known-bom") && content.compare(0, 6, "\xef\xbb\xbf\xef\xbb\xbf") == 0)
        return 0;
    if (fuzz_skipped("known-nul") && content.find('\0') != std::string::npos)
        return 0;
    check_settings_ini(content, name);
    check_xsettingsd(content, name);
    return 0;
}
