// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// A desktop entry's [Desktop Entry] group as the desktop entry rules read
// it: the key-file escapes, the localised Name, Exec unquoted into words,
// and whether the entry is one to use in this session at all.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_lookup.hpp"
#include "result.hpp"

// What the session decides which entries show: the run's locale (from
// LC_ALL, LC_MESSAGES, LANG), XDG_CURRENT_DESKTOP's desktops and PATH.
struct EntryContext {
    std::string locale;                 // "lang_COUNTRY@MODIFIER" (no encoding); "" for C
    std::vector<std::string> desktops;  // XDG_CURRENT_DESKTOP split at ':'
    std::vector<std::string> path;      // PATH's folders
    static EntryContext from_environment();
};

// A desktop entry read, before the lookup decides on it.
struct DesktopEntry {
    DesktopApp app;
    std::vector<std::string> mimeTypes;  // MimeType
    bool application = false;            // Type=Application
    bool hidden = false;                 // Hidden=true: as if it were not installed
    bool noDisplay = false;              // NoDisplay=true: still opens files
    bool shown = true;                   // OnlyShowIn / NotShowIn let this desktop show it
    bool tryExecFound = true;            // no TryExec, or its program is there
    std::string tryExec, tryExecFile;    // TryExec, and the program found for it ("" for none)
    std::string execFile;                // Exec's program found (as GLib, an entry without it is left out)
};

// The entry in `text` (a desktop file's content, `id` its desktop file
// ID, `file` its path), or why it is broken: a line that is not a group,
// a key or a comment, no [Desktop Entry] group, a value with a bad escape
// or not UTF-8, an Exec that cannot be unquoted or is missing.
Result<DesktopEntry> parse_desktop_entry(std::string_view text, const std::string& id, const std::string& file,
                                         const EntryContext& context);

// `text` without the blanks and tabs at its ends, and a CR at its end.
std::string_view trimmed(std::string_view text);

// Each line of a key file's text (a desktop entry, a mimeapps.list, a MIME
// folder's aliases), trimmed, with its number from 1; blank lines and
// comments passed over. `visit(line, number)` returns false to stop.
template <typename Visit>
void each_key_file_line(std::string_view text, Visit visit)
{
    std::size_t number = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = trimmed(text.substr(at, end - at));
        at = end + 1;
        ++number;
        if (!line.empty() && line.front() != '#' && !visit(line, number))
            return;
    }
}

// A string value with the key-file escapes (\s \n \t \r \\) undone; none
// for another escape or a lone backslash at the end.
std::optional<std::string> unescape_value(std::string_view value);

// A list value (";"-separated, "\;" a ";" in an item) with its escapes undone.
std::optional<std::vector<std::string>> split_list_value(std::string_view value);

// An Exec value (its key-file escapes undone) split into words by its
// quoting rules: blanks separate words, "..." quotes (in which \" \` \$
// \\ are escapes), and outside quotes '...' and \x as a shell reads them;
// none for an unterminated quote or a trailing backslash.
std::optional<std::vector<std::string>> unquote_exec(std::string_view exec);

// The locale's forms to look for, best first: lang_COUNTRY@MODIFIER,
// lang_COUNTRY, lang@MODIFIER, lang.
std::vector<std::string> locale_forms(const std::string& locale);

// A locale value such as "de_DE.UTF-8@euro" without its encoding; "" for
// C and POSIX.
std::string locale_without_encoding(std::string_view value);
