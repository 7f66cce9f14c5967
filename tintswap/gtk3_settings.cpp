// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "gtk3_settings.hpp"

#include <cstring>
#include <vector>

namespace {

struct Line {
    std::string text;  // without its end
    std::string end;   // "\n", "\r\n", or "" for a last line without one
};

std::vector<Line> lines_of(const std::string& content)
{
    std::vector<Line> lines;
    for (std::size_t at = 0; at < content.size();) {
        std::size_t newline = content.find('\n', at);
        if (newline == std::string::npos) {
            lines.push_back({content.substr(at), ""});
            break;
        }
        std::size_t end = newline > at && content[newline - 1] == '\r' ? newline - 1 : newline;
        lines.push_back({content.substr(at, end - at), content.substr(end, newline + 1 - end)});
        at = newline + 1;
    }
    return lines;
}

std::string joined(const std::vector<Line>& lines)
{
    std::string out;
    for (const Line& line : lines)
        out += line.text + line.end;
    return out;
}

// The line end that new lines get: the file's first one, else "\n".
std::string line_end(const std::vector<Line>& lines)
{
    return !lines.empty() && lines.front().end == "\r\n" ? "\r\n" : "\n";
}

// A file whose last line lacks its end gets it before lines are added.
void end_last_line(std::vector<Line>& lines, const std::string& end)
{
    if (lines.empty() || !lines.back().end.empty())
        return;
    // A CR that ends the file is part of the line's text: a plain "\n"
    // after it would make the two a line end, and change that text.
    const std::string& text = lines.back().text;
    lines.back().end = !text.empty() && text.back() == '\r' ? "\r\n" : end;
}

// The blanks around keys in GLib's key files (not a vertical tab, which
// is part of a key there), and those of xsettingsd (isspace's).
constexpr const char* kKeyFileBlanks = " \t\r\f";
constexpr const char* kXsettingsdBlanks = " \t\r\f\v";

std::string trimmed(const std::string& text, const char* blanks = kKeyFileBlanks)
{
    std::size_t start = text.find_first_not_of(blanks);
    if (start == std::string::npos)
        return "";
    return text.substr(start, text.find_last_not_of(blanks) + 1 - start);
}


} // namespace

// A key file value as GLib writes it: \s for a space in front, \n, \t, \r, \\.
std::string key_file_value(const std::string& value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case ' ': out += i == 0 ? "\\s" : " "; break;
        default: out += c;
        }
    }
    return out;
}

std::string with_gtk_theme_name(const std::string& content, const std::string& name)
{
    return with_gtk_setting(content, "gtk-theme-name", key_file_value(name));
}

std::string with_gtk_setting(const std::string& content, const std::string& key, const std::string& value)
{
    return with_key_file_setting(content, "Settings", key, value);
}

std::string without_gtk_setting(const std::string& content, const std::string& key)
{
    return without_key_file_setting(content, "Settings", key);
}

std::string without_key_file_setting(const std::string& content, const std::string& group, const std::string& key)
{
    std::vector<Line> lines = lines_of(content);
    bool inSettings = false;
    for (std::size_t i = 0; i < lines.size();) {
        const std::string text = trimmed(lines[i].text.substr(0, lines[i].text.find('\0')));
        if (!text.empty() && text.front() == '[')
            inSettings = text == "[" + group + "]";
        if (inSettings && !text.empty() && text.front() != '#' && text.find('=') != std::string::npos &&
            trimmed(text.substr(0, text.find('='))) == key) {
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
    return joined(lines);
}

std::string with_key_file_setting(const std::string& content, const std::string& group, const std::string& key,
                                  const std::string& value)
{
    const std::string groupLine = "[" + group + "]";
    // GLib reads no key file that starts with a byte-order mark: it goes.
    const std::string bom = "\xef\xbb\xbf";
    std::size_t start = 0;
    while (content.compare(start, 3, bom) == 0)
        start += 3;
    std::vector<Line> lines = lines_of(content.substr(start));
    const std::string end = line_end(lines);
    const std::string setting = key + "=" + value;
    bool inSettings = false, set = false;
    std::size_t header = std::string::npos;  // the first [Settings] line
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // GLib reads each line as a C string: up to a NUL byte in it.
        const std::string text = trimmed(lines[i].text.substr(0, lines[i].text.find('\0')));
        if (!text.empty() && text.front() == '[') {
            inSettings = text == groupLine;
            if (inSettings && header == std::string::npos)
                header = i;
        } else if (inSettings && !text.empty() && text.front() != '#' && text.find('=') != std::string::npos &&
                   trimmed(text.substr(0, text.find('='))) == key) {
            lines[i].text = setting;
            set = true;
        }
    }
    if (set)
        return joined(lines);
    if (header != std::string::npos) {  // the new line ends as the group's line does
        if (lines[header].end.empty())
            lines[header].end = end;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(header) + 1, {setting, lines[header].end});
        return joined(lines);
    }
    end_last_line(lines, end);
    lines.push_back({groupLine, end});
    lines.push_back({setting, end});
    return joined(lines);
}

std::string with_xsettings_theme_name(const std::string& content, const std::string& name)
{
    return with_xsetting(content, "Net/ThemeName", xsettings_string(name));
}

std::string xsettings_string(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

std::string qt_value(const std::string& value)
{
    if (value.find_first_of("\"\\,;=#") == std::string::npos && value.front() != ' ' && value.back() != ' ')
        return value;
    return xsettings_string(value);
}

std::string with_xsetting(const std::string& content, const std::string& name, const std::string& value)
{
    const std::string setting = name + " " + value;
    const std::size_t size = name.size();
    std::vector<Line> lines = lines_of(content);
    bool set = false;
    for (Line& line : lines) {
        const std::string text = trimmed(line.text, kXsettingsdBlanks);
        if (text.compare(0, size, name) == 0 &&
            (text.size() == size || (text[size] != '\0' && std::strchr(kXsettingsdBlanks, text[size]) != nullptr) ||
             text[size] == '"')) {
            line.text = setting;
            set = true;
        }
    }
    if (!set) {
        const std::string end = line_end(lines);
        end_last_line(lines, end);
        lines.push_back({setting, end});
    }
    return joined(lines);
}
