// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "desktop_entry.hpp"

#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <sys/stat.h>
#include <unistd.h>

#include "fspath.hpp"
#include "xdg_dirs.hpp"

// Parses the text of a desktop entry into a DesktopEntry and, at the other end, turns an app's
// Exec words into the command that opens a file. parse_desktop_entry collects the raw keys with
// read_group, undoes their escapes, splits Exec into words with unquote_exec and looks up the
// programs on disk. EntryContext supplies the locale, the desktop names and the search path, read
// from the environment by from_environment. Field codes stay in the words until app_command
// replaces them for one file. Escapes must be undone before quotes, as the two layers both use
// backslashes.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

namespace {

std::string env_value(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool valid_utf8(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // The length by the lead byte. 0 marks bytes that cannot start a character: the
        // continuation bytes 0x80 to 0xbf, 0xc0 and 0xc1, which could only start overlong forms,
        // and 0xf5 upwards.
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xc2 && lead < 0xe0 ? 2 : lead >= 0xe0 && lead < 0xf0 ? 3
                                             : lead >= 0xf0 && lead < 0xf5 ? 4 : 0;
        if (length == 0 || at + length > text.size())
            return false;
        // Each byte after the lead must have the form 10xxxxxx.
        for (std::size_t i = 1; i < length; ++i) {
            if ((static_cast<unsigned char>(text[at + i]) & 0xc0) != 0x80)
                return false;
        }
        // Only four leads narrow the range of their second byte: e0 80 80 would be an overlong
        // NUL, ed a0 80 the surrogate U+D800, and f4 90 80 80 is U+110000.
        const auto second = static_cast<unsigned char>(length > 1 ? text[at + 1] : 0);
        if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second >= 0xa0) || (lead == 0xf0 && second < 0x90) ||
            (lead == 0xf4 && second >= 0x90))
            return false;  // overlong, a surrogate, past U+10FFFF
        at += length;
    }
    return true;
}

// The keys of the [Desktop Entry] group, raw; a later repeat of a key
// replaces it, as GKeyFile does.
struct Group {
    // In file order with repeats kept; raw searches from the back, which makes the last one count.
    // The pointer it returns is into this vector and ends with the Group.
    std::vector<std::pair<std::string, std::string>> keys;
    const std::string* raw(std::string_view key) const
    {
        for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
            if (it->first == key)
                return &it->second;
        }
        return nullptr;
    }
};

// Lines of other groups are checked for their form but not kept, so a malformed line in a later
// group fails the whole entry too.
Result<Group> read_group(std::string_view text)
{
    Group group;
    bool found = false, inside = false;
    std::string fault;
    // The lines given must not be empty, as front() and back() are used on them without a test.
    each_key_file_line(text, [&](std::string_view line, std::size_t number) {
        auto fails = [&](const char* what) {
            fault = "line " + std::to_string(number) + ": " + what;
            return false;
        };
        if (line.front() == '[') {
            if (line.back() != ']')
                return fails("an unclosed group name");
            // The name must match exactly. Any other group header ends the collecting, so a Name
            // in an action's group does not replace the entry's own.
            inside = line == "[Desktop Entry]";
            if (inside && found)
                return fails("[Desktop Entry] twice");
            found = found || inside;
            return true;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || trimmed(line.substr(0, equals)).empty())
            return fails("neither a group, a key nor a comment");
        // `found` stays false until [Desktop Entry] comes, so a key in some other group placed
        // before it fails here as well.
        if (!found && !inside)
            return fails("a key before any group");
        if (inside)
            group.keys.emplace_back(trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1)));
        return true;
    });
    if (!fault.empty())
        return Result<Group>::failure(fault);
    if (!found)
        return Result<Group>::failure("no [Desktop Entry] group");
    return group;
}

// A missing key is false, not a fault; nullopt is for a text that is none of the four, such as
// "True" or "yes".
std::optional<bool> boolean_value(const std::string* raw)
{
    if (raw == nullptr)
        return false;
    if (*raw == "true" || *raw == "1")
        return true;
    if (*raw == "false" || *raw == "0")
        return false;
    return std::nullopt;
}

// The Name for the locale: Name[FORM] of the best form there, else Name.
const std::string* localised(const Group& group, const std::string& key, const std::string& locale)
{
    // The forms come best first: for "de_AT", Name[de_AT] is tried before Name[de]. Null is
    // returned when not even the plain key is there.
    for (const std::string& form : locale_forms(locale)) {
        if (const std::string* raw = group.raw(key + "[" + form + "]"))
            return raw;
    }
    return group.raw(key);
}

// A folder can pass the X_OK test as well, so the file must also be a regular one. stat follows
// links, so a link to a program counts.
bool executable_file(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The program's file, "" when it is not there.
std::string program_found(const std::string& program, const std::vector<std::string>& path)
{
    // A name with a slash is not searched for: "/usr/bin/vim" is tested as it is, and a relative
    // "bin/vim" counts as not found.
    if (program.find('/') != std::string::npos)
        return program.front() == '/' && executable_file(program) ? program : "";
    for (const std::string& folder : path) {
        const std::string file = path_join(folder, program);
        if (executable_file(file))
            return file;
    }
    return "";
}

// With no desktop names nothing matches: an entry with OnlyShowIn is then not shown, and one with
// NotShowIn is.
bool shown_in(const Group& group, const std::vector<std::string>& desktops)
{
    auto listed = [&](const char* key) {
        const std::string* raw = group.raw(key);
        // Nothing for a missing key, as against false for a key that lists none of the desktops:
        // only the second makes OnlyShowIn hide the entry.
        if (raw == nullptr)
            return std::optional<bool>();
        const auto names = split_list_value(*raw);
        bool any = false;
        for (const std::string& desktop : desktops) {
            // A list with a bad escape is taken as empty here, not as a fault of the entry.
            for (const std::string& name : names ? *names : std::vector<std::string>())
                any = any || name == desktop;
        }
        return std::optional<bool>(any);
    };
    const std::optional<bool> only = listed("OnlyShowIn");
    if (only && !*only)
        return false;
    const std::optional<bool> not_in = listed("NotShowIn");
    return !(not_in && *not_in);
}

Result<DesktopEntry> broken(const std::string& why)
{
    return Result<DesktopEntry>::failure(why);
}

} // namespace

EntryContext EntryContext::from_environment()
{
    EntryContext context;
    // The first variable that is set and not empty decides, even when it gives no locale: LC_ALL=C
    // leaves it empty and LANG is not looked at.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::string value = env_value(name);
        if (!value.empty()) {
            context.locale = locale_without_encoding(value);
            break;
        }
    }
    context.desktops = split_list(env_value("XDG_CURRENT_DESKTOP"));
    context.path = split_list(env_value("PATH"));
    return context;
}

// "C" and its kin mean untranslated names, hence the empty result, for which locale_forms gives no
// forms at all.
std::string locale_without_encoding(std::string_view value)
{
    if (value == "C" || value == "POSIX" || value.compare(0, 2, "C.") == 0)
        return "";
    std::string locale(value);
    const std::size_t dot = locale.find('.');
    if (dot != std::string::npos) {
        // Only the part from the dot to the "@" goes: "de_DE.UTF-8@euro" becomes "de_DE@euro", and
        // without an "@" everything from the dot on is cut.
        const std::size_t at = locale.find('@', dot);
        locale.erase(dot, at == std::string::npos ? std::string::npos : at - dot);
    }
    return locale;
}

// From the most exact form to the least: "sr_RS@latin" gives "sr_RS@latin", "sr_RS", "sr@latin"
// and "sr". The country goes before the modifier when both cannot be matched.
std::vector<std::string> locale_forms(const std::string& locale)
{
    if (locale.empty())
        return {};
    const std::size_t at = locale.find('@');
    const std::string modifier = at == std::string::npos ? "" : locale.substr(at);
    const std::string base = locale.substr(0, at);
    const std::size_t underscore = base.find('_');
    // Without an underscore the position is npos and substr takes the whole base.
    const std::string lang = base.substr(0, underscore);
    std::vector<std::string> forms;
    auto add = [&](const std::string& form) {
        if (std::find(forms.begin(), forms.end(), form) == forms.end())
            forms.push_back(form);
    };
    if (underscore != std::string::npos && !modifier.empty())
        add(base + modifier);
    if (underscore != std::string::npos)
        add(base);
    if (!modifier.empty())
        add(lang + modifier);
    add(lang);
    return forms;
}

// Nullopt for a backslash at the end or before any other character. That includes "\;", which
// split_list_value must therefore take out first.
std::optional<std::string> unescape_value(std::string_view value)
{
    std::string text;
    text.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            text += value[i];
            continue;
        }
        if (++i == value.size())
            return std::nullopt;
        switch (value[i]) {
        case 's': text += ' '; break;
        case 'n': text += '\n'; break;
        case 't': text += '\t'; break;
        case 'r': text += '\r'; break;
        case '\\': text += '\\'; break;
        default: return std::nullopt;
        }
    }
    return text;
}

std::optional<std::vector<std::string>> split_list_value(std::string_view value)
{
    std::vector<std::string> items;
    std::string item;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // The escaped semicolon is resolved while splitting, the other escapes afterwards item by
        // item: "a\;b;c;" gives "a;b" and "c".
        if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == ';') {
            item += ';';
            ++i;
        } else if (value[i] == ';') {
            items.push_back(std::move(item));
            item.clear();
        } else {
            item += value[i];
        }
    }
    // The last item need not be closed by a semicolon.
    if (!item.empty())
        items.push_back(std::move(item));
    for (std::string& each : items) {
        auto plain = unescape_value(each);
        if (!plain)
            return std::nullopt;
        each = std::move(*plain);
    }
    // Empty items, as from ";;", are dropped, so a value of semicolons alone gives an empty list
    // and not nullopt.
    items.erase(std::remove(items.begin(), items.end(), std::string()), items.end());
    return items;
}

std::optional<std::vector<std::string>> unquote_exec(std::string_view exec)
{
    std::vector<std::string> words;
    std::string word;
    // Kept apart from `word`, as a word may be empty: a pair of quotes with nothing between them
    // still gives an argument.
    bool inWord = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord)
                words.push_back(std::move(word));
            // A moved-from string has no certain content, so it is emptied before the next word.
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        // A quote does not end a word, it only changes how the characters are read: a"b c"d is the
        // one word "ab cd".
        if (c == '"') {
            for (++i;; ++i) {
                if (i == exec.size())
                    return std::nullopt;
                if (exec[i] == '"')
                    break;
                // Inside double quotes a backslash escapes only these four characters; before any
                // other it stays in the word, as in a shell.
                if (exec[i] == '\\' && i + 1 < exec.size() &&
                    (exec[i + 1] == '"' || exec[i + 1] == '`' || exec[i + 1] == '$' || exec[i + 1] == '\\'))
                    ++i;
                word += exec[i];
            }
        } else if (c == '\'') {
            // Nothing is escaped between single quotes, so the next one ends them.
            const std::size_t end = exec.find('\'', i + 1);
            if (end == std::string_view::npos)
                return std::nullopt;
            word.append(exec.substr(i + 1, end - i - 1));
            i = end;
        } else if (c == '\\') {
            if (++i == exec.size())
                return std::nullopt;
            word += exec[i];
        } else {
            word += c;
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

Result<DesktopEntry> parse_desktop_entry(std::string_view text, const std::string& id, const std::string& file,
                                         const EntryContext& context)
{
    const Result<Group> read = read_group(text);
    if (!read)
        return broken(read.reason());
    const Group& group = read.value();
    DesktopEntry entry;
    entry.app.id = id;
    entry.app.file = file;
    // Three results: nullopt when `out` was set, an empty string when the key is missing and `out`
    // stays as it was, and a text for a fault. The loop below stops only at the last.
    auto string_of = [&](const std::string* raw, const char* key, std::string& out) -> std::optional<std::string> {
        if (raw == nullptr)
            return std::string();
        auto value = unescape_value(*raw);
        if (!value || !valid_utf8(*value))
            return std::string(key) + ": a bad escape or not UTF-8";
        out = std::move(*value);
        return std::nullopt;
    };
    std::string type, exec, tryExec;
    for (auto [raw, key, out] : {std::make_tuple(group.raw("Type"), "Type", &type),
                                 std::make_tuple(localised(group, "Name", context.locale), "Name", &entry.app.name),
                                 std::make_tuple(localised(group, "Icon", context.locale), "Icon", &entry.app.icon),
                                 std::make_tuple(group.raw("Exec"), "Exec", &exec),
                                 std::make_tuple(group.raw("TryExec"), "TryExec", &tryExec)}) {
        if (auto why = string_of(raw, key, *out); why && !why->empty())
            return broken(*why);
    }
    entry.application = type == "Application";
    // All of these keys are checked before the early return below, so a bad boolean fails an entry
    // that is hidden or no application as well.
    for (auto [key, out] : {std::make_pair("Terminal", &entry.app.terminal), std::make_pair("Hidden", &entry.hidden),
                            std::make_pair("NoDisplay", &entry.noDisplay)}) {
        const auto value = boolean_value(group.raw(key));
        // A missing key gives false, so nullopt means that the key is there and its raw text can
        // be read for the message.
        if (!value)
            return broken(std::string(key) + ": not a boolean: " + *group.raw(key));
        *out = *value;
    }
    if (const std::string* raw = group.raw("MimeType")) {
        auto types = split_list_value(*raw);
        if (!types)
            return broken("MimeType: a bad escape");
        entry.mimeTypes = std::move(*types);
    }
    // Such an entry is a success without a command: Exec is not required, and exec, shown and the
    // fields for the programs are left as they were constructed.
    if (!entry.application || entry.hidden)
        return entry;
    if (exec.empty())
        return broken("no Exec");
    auto words = unquote_exec(exec);
    // An Exec of blanks alone splits into no words. Refusing it here is what lets exec.front() be
    // read below.
    if (!words || words->empty())
        return broken("Exec: an unterminated quote or a trailing backslash: " + exec);
    entry.app.exec = std::move(*words);
    // 8 is the length of ".desktop": "gedit.desktop", with 13 characters, becomes "gedit". An ID
    // of 8 characters or fewer is used whole, so the name is not cut to nothing.
    if (entry.app.name.empty())
        entry.app.name = id.size() > 8 ? id.substr(0, id.size() - 8) : id;
    entry.shown = shown_in(group, context.desktops);
    entry.tryExec = tryExec;
    // A program that is not found is recorded and not a fault. TryExec is taken whole as one name,
    // blanks included, while Exec is searched for by its first word only.
    entry.tryExecFile = tryExec.empty() ? "" : program_found(tryExec, context.path);
    entry.tryExecFound = tryExec.empty() || !entry.tryExecFile.empty();
    entry.execFile = program_found(entry.app.exec.front(), context.path);
    return entry;
}

namespace {

// The word `word` with its field codes replaced. The file is one word
// once: a file code alone is that word, one inside a word is replaced there
// (as GLib does); a second file code gives nothing.
void expand_word(const DesktopApp& app, const std::string& word, const std::string& file,
                 std::vector<std::string>& out, bool& fileUsed)
{
    auto file_code = [](char c) { return c == 'f' || c == 'F' || c == 'u' || c == 'U'; };
    // Codes that make a whole word are handled apart, because they may give no word or two. "%c",
    // "%k" and "%%" go on to the loop, where they are replaced as inside a longer word.
    if (word.size() == 2 && word[0] == '%') {
        if (file_code(word[1])) {
            if (!fileUsed)
                out.push_back(file);
            fileUsed = true;
            return;
        }
        if (word[1] == 'i') {
            // Without an icon both words are left out, as "--icon" alone would take the next
            // argument for its value.
            if (!app.icon.empty()) {
                out.push_back("--icon");
                out.push_back(app.icon);
            }
            return;
        }
        if (std::string_view("dDnNvm").find(word[1]) != std::string_view::npos)
            return;  // deprecated: dropped with its word
    }
    std::string text;
    // With the file "/tmp/a b.txt", "--file=%f" becomes the one word "--file=/tmp/a b.txt"; the
    // blank does not split it. If an earlier word had the file, "--file=" would be left.
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '%') {
            text += word[i];
            continue;
        }
        if (++i == word.size())
            break;  // a lone "%" at the end: dropped
        const char code = word[i];
        if (code == '%')
            text += '%';
        else if (file_code(code) && !fileUsed)
            text += file;
        else if (code == 'c')
            text += app.name;
        else if (code == 'k')
            text += app.file;
        // %i inside a word, deprecated and unknown codes: dropped
        fileUsed = fileUsed || file_code(code);
    }
    // An Exec word that was empty from the start, a quoted "", is a real argument and is kept.
    if (!text.empty() || word.empty())
        out.push_back(std::move(text));  // a word of dropped codes alone is none
}

} // namespace

std::vector<std::string> app_command(const DesktopApp& app, const std::string& file)
{
    std::vector<std::string> words;
    // Shared by all the words, so the file goes in at the first file code of the whole command:
    // "%f %u" gives it once.
    bool fileUsed = false;
    for (const std::string& word : app.exec)
        expand_word(app, word, file, words, fileUsed);
    if (!fileUsed)
        words.push_back(file);  // no file code: the file last, as GLib and KDE do
    return words;
}
