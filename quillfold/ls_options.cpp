// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "ls_options.hpp"

#include <argp.h>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "command_line.hpp"
#include "option_table.hpp"
#include "pekwm_version.hpp"
#include "quote.hpp"

// Turns the command line into the one global `options`, and turns `options` back into text for the
// nested menus. The two-argument parse_opt hands the option table and the three-argument callback
// of the same name to the parser, and the callback stores one setting a call. Checks that involve
// several options wait for the callback's last case, when the whole line has been seen.
// getOptString reads the same object, so it gives this run's settings only after parsing. A new
// setting that nested menus need has to be added in the struct, the table, the callback and
// getOptString.
arguments options;

// argp finds this variable and the next by their names, so both stay outside the unnamed
// namespace. Setting this one is what makes argp offer --version; the address ends the text of
// --help.
const char* argp_program_version =
    "quillfold " QF_VERSION "\n"
    "License GPLv2+: GNU GPL version 2 or later; this is free software.";
const char* argp_program_bug_address = "<quillfold-bugs@quillfold.example.org>";

namespace {

struct OptionRow;

// How a row reads its argument into the settings.
using Reader = void (*)(const OptionRow& row, const char* arg, argp_state* state, arguments& args);

// The kind of setting that an option sets.
enum class Kind : unsigned char { flag, number, text, sort_key };

// The field of `arguments` that an option sets, and its default.
struct Setting {
    Kind kind;
    bool arguments::*flag;
    int arguments::*number;
    std::string arguments::*text;
    SortKey arguments::*sortKey;
    bool flagDefault;
    int numberDefault;
    const char* textDefault;
};

constexpr Setting flag(bool arguments::*field, bool byDefault = false)
{
    return {Kind::flag, field, nullptr, nullptr, nullptr, byDefault, 0, nullptr};
}

constexpr Setting number(int arguments::*field, int byDefault)
{
    return {Kind::number, nullptr, field, nullptr, nullptr, false, byDefault, nullptr};
}

constexpr Setting text(std::string arguments::*field, const char* byDefault = "")
{
    return {Kind::text, nullptr, nullptr, field, nullptr, false, 0, byDefault};
}

// A sort key; none by default.
constexpr Setting sort_key(SortKey arguments::*field)
{
    return {Kind::sort_key, nullptr, nullptr, nullptr, field, false, 0, nullptr};
}

// How a nested run gets the option, in getOptString.
enum class Handed : unsigned char {
    never,           // it does not
    always,          // " -l1", " -m 'my fm'": the short option and the value, shell-quoted when needed
    unless_default,  // " -t", " --type-icons", " --sort=name": when the setting is not its default
    pekwm_target,    // " --pekwm=V" as pekwm_option_text says
};

struct OptionRow {
    const char* name;  // the long name
    int key;           // the short letter, or a LongKey
    const char* arg;   // the argument's name; nullptr: none
    const char* help;  // as --help shows it
    Setting setting;
    Reader read;
    Handed handed;
    unsigned char place;  // its place in the nested run's option text, from 1; 0: never handed
};

// The keys of the options that have no short letter.
enum class LongKey : int {
    folder_icon = 1,
    file_icon,
    debug,
    pekwm,
    sort,
    terminal,
    places,
    title,
    type_icons,
    icon_theme,
    icon_size,
    recent,
    apps,
    open_with,
};

constexpr int key(LongKey longKey)
{
    return static_cast<int>(longKey);
}

// A whole decimal number within int, an optional sign before it; else a
// usage error that names the option (by its long name).
int whole_number(const argp_state* state, const char* name, const char* arg)
{
    const char* digits = arg + (*arg == '+' || *arg == '-');
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(arg, &end, 10);
    if (*digits < '0' || *digits > '9' || *end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        argp_error(state, "--%s: '%s' is not a whole number from %d to %d", name, arg, INT_MIN, INT_MAX);
    return static_cast<int>(value);
}

bool ends_a_word(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == ';' || c == '&' || c == '|' || c == '(' || c == ')' ||
           c == '<' || c == '>';
}

// Where the comment that runs to the end of shell text starts: a "#" that
// begins a word, outside quotes, with no newline after it; npos for none.
std::size_t trailing_comment(std::string_view text)
{
    std::size_t comment = std::string_view::npos;
    bool wordStart = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (comment != std::string_view::npos) {
            if (c == '\n')
                comment = std::string_view::npos;
            continue;
        }
        if (c == '\\') {
            if (i + 1 < text.size() && text[i + 1] != '\n')  // a line joined to the next leaves the word as it was
                wordStart = false;
            ++i;
        } else if (c == '\'') {
            i = text.find('\'', i + 1);
            if (i == std::string_view::npos)
                break;
            wordStart = false;
        } else if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                i += text[i] == '\\';
            wordStart = false;
        } else if (c == '#' && wordStart) {
            comment = i;
        } else {
            wordStart = ends_a_word(c);
        }
    }
    return comment;
}

// A command for folders or files: shell text that must hold a command,
// and that the path put after it stays an argument of: a command that
// ends in "&", ";", "|" or a newline would run the path itself (an
// executable file picked would run); one that ends in a comment would
// drop it. `name`: the option's long name.
const char* command(const argp_state* state, const char* name, const char* arg)
{
    const std::size_t length = std::strlen(arg);
    if (std::strspn(arg, " \t\n") == length) {
        argp_error(state, "--%s: the command is empty", name);
        return arg;  // under ARGP_NO_EXIT: nothing to look at
    }
    std::size_t end = length;
    while (end > 0 && (arg[end - 1] == ' ' || arg[end - 1] == '\t'))
        --end;
    const char last = arg[end - 1];
    if (last == '&' || last == ';' || last == '|' || last == '\n')
        argp_error(state,
                   "--%s: '%s' ends with %s, so the path put after it would run as a command of its own; leave it "
                   "out (quillfold starts the command in the background itself)",
                   name, arg, last == '\n' ? "a newline" : ("'" + std::string(1, last) + "'").c_str());
    const std::size_t comment = trailing_comment(arg);
    if (comment != std::string_view::npos)
        argp_error(state,
                   "--%s: '%s' ends with the comment '%s', so the path put after it would be part of the comment; "
                   "leave it out",
                   name, arg, arg + comment);
    return arg;
}


void read_switch(const OptionRow& row, const char*, argp_state*, arguments& args)
{
    args.*row.setting.flag = !row.setting.flagDefault;
}

void read_number(const OptionRow& row, const char* arg, argp_state* state, arguments& args)
{
    args.*row.setting.number = whole_number(state, row.name, arg);
}

void read_text(const OptionRow& row, const char* arg, argp_state*, arguments& args)
{
    args.*row.setting.text = arg;
}

void read_command(const OptionRow& row, const char* arg, argp_state* state, arguments& args)
{
    args.*row.setting.text = command(state, row.name, arg);
}

void read_pekwm(const OptionRow& row, const char* arg, argp_state* state, arguments& args)
{
    take_pekwm_option(state, arg, args.*row.setting.text);
}

void read_sort_key(const OptionRow& row, const char* arg, argp_state* state, arguments& args)
{
    std::optional<SortKey> key = parse_sort_key(arg);
    if (!key)
        argp_error(state, "--%s: '%s' is not a key: none, name, natural or time", row.name, arg);
    args.*row.setting.sortKey = key.value_or(SortKey::none);
}

void read_icon_theme(const OptionRow& row, const char* arg, argp_state* state, arguments& args)
{
    if (*arg == '\0' || std::strchr(arg, '/') != nullptr || std::strcmp(arg, ".") == 0 || std::strcmp(arg, "..") == 0)
        argp_error(state, "--%s: '%s' is not the name of an icon theme (a folder under icons/)", row.name, arg);
    args.*row.setting.text = arg;
}

void read_icon_size(const OptionRow& row, const char* arg, argp_state* state, arguments& args)
{
    const int size = whole_number(state, row.name, arg);
    args.*row.setting.number = size;
    if (size < 1 || size > 1024)
        argp_error(state, "--%s: %s is not a size from 1 to 1024 pixels", row.name, arg);
}

// Each option once: its names, help, setting and default, how it is read,
// and how it is handed to nested runs. argp sorts --help and --usage by
// name; this order is the one getopt names ambiguous abbreviations in.
constexpr OptionRow kOptions[] = {
    {"levels", 'l', "MAX_LEVELS", "Max directory depth.", number(&arguments::max_levels, 1), read_number,
     Handed::always, 1},
    {"files", 'f', "MAX_FILES", "Max files to list per directory.", number(&arguments::max_files, 15), read_number,
     Handed::always, 2},
    {"length", 'n', "NAME_LENGTH", "Length of filename before truncating it.", number(&arguments::filename, 32),
     read_number, Handed::always, 5},
    {"fman", 'm', "FILEMANAGER", "Filemananger to use for opening folders.", text(&arguments::dirman, "rox"),
     read_command, Handed::always, 3},
    {"exec", 'e', "EXECAPP", "App for launching files.", text(&arguments::execapp, "thunar"), read_command,
     Handed::always, 4},
    {"hidden", 'h', nullptr, "Show hidden files in the menu.", flag(&arguments::show_hidden), read_switch,
     Handed::unless_default, 9},
    {"temp", 't', nullptr, "Show temporary files.", flag(&arguments::show_temp), read_switch, Handed::unless_default,
     8},
    {"no-dynamic", 'd', nullptr, "With this switch there are no nesting of dynamic menus.",
     flag(&arguments::make_dynamic, true), read_switch, Handed::unless_default, 10},
    {"folder-icon", key(LongKey::folder_icon), "FOLDER-ICON", "A icon in pekwm's icon folder for use for folders.",
     text(&arguments::folder_icon, "folder.png"), read_text, Handed::unless_default, 6},
    {"file-icon", key(LongKey::file_icon), "FILE-ICON", "As folder-icon but for files.",
     text(&arguments::file_icon, "file.png"), read_text, Handed::unless_default, 7},
    // A nested run's menu is a dynamic one.
    {"as-command", 'c', nullptr, "Generate a non dynamic menu. See README for example.",
     flag(&arguments::as_command), read_switch, Handed::never, 0},
    {"use-icons", 'i', nullptr, "Use specified icons.", flag(&arguments::show_icons), read_switch,
     Handed::unless_default, 11},
    // Debug information in PekWM's standard error is no part of the menu.
    {"debug", key(LongKey::debug), nullptr, "Generate debug information in cerr.", flag(&arguments::debug),
     read_switch, Handed::never, 0},
    {"pekwm", key(LongKey::pekwm), "VERSION",
     "Write the menu for this PekWM version: 0.1 (for 0.1.18), 0.2, 0.3 or 0.4 (and later). Default: the "
     "PekWM that runs quillfold, as far as it shows.",
     text(&arguments::pekwm), read_pekwm, Handed::pekwm_target, 12},
    {"sort", key(LongKey::sort), "KEY",
     "Order of folders and of files: none (as the folder lists them), name (the locale's collation), natural "
     "(numbers by value, case ignored), time (newest first).",
     sort_key(&arguments::sort), read_sort_key, Handed::unless_default, 13},
    {"terminal", key(LongKey::terminal), "COMMAND", "Add an entry \"Terminal here\" that starts COMMAND in the folder.",
     text(&arguments::terminal), read_command, Handed::unless_default, 14},
    // A nested run lists a folder: the places menu gives each its own
    // title, and its recent files their own --recent (places.cpp).
    {"places", key(LongKey::places), nullptr, "List the home folder and the GTK bookmarks instead of a DIRECTORY.",
     flag(&arguments::places), read_switch, Handed::never, 0},
    {"title", key(LongKey::title), "TITLE", "Title of the menu, instead of the folder's name (or \"Places\").",
     text(&arguments::title), read_text, Handed::never, 0},
    {"type-icons", key(LongKey::type_icons), nullptr,
     "Give each entry the icon of its type (a PDF, a picture, a folder, Downloads...) from the icon theme.",
     flag(&arguments::type_icons), read_switch, Handed::unless_default, 15},
    {"icon-theme", key(LongKey::icon_theme), "NAME",
     "With --type-icons: the icon theme. Default: the one GTK is set to, else GTK's Adwaita, else hicolor.",
     text(&arguments::icon_theme), read_icon_theme, Handed::unless_default, 16},
    {"icon-size", key(LongKey::icon_size), "PIXELS",
     "With --type-icons: the size of the icons looked for. Default: 16.", number(&arguments::icon_size, 16),
     read_icon_size, Handed::unless_default, 17},
    {"recent", key(LongKey::recent), nullptr,
     "List the recently used files (those GTK programs record), newest first, instead of a DIRECTORY.",
     flag(&arguments::recent), read_switch, Handed::never, 0},
    {"apps", key(LongKey::apps), nullptr,
     "Open each file with the default application for its type (from the installed desktop entries and "
     "mimeapps.list); EXECAPP where there is none.",
     flag(&arguments::apps), read_switch, Handed::unless_default, 18},
    // A nested run of a folder makes its files submenus too; with a FILE
    // it prints that file's submenu.
    {"open-with", key(LongKey::open_with), nullptr,
     "Make each file a submenu, read when it opens: \"Open (NAME)\" with the default application for its type, "
     "the other applications for it, then EXECAPP. With a FILE instead of a DIRECTORY: that file's submenu.",
     flag(&arguments::open_with), read_switch, Handed::unless_default, 19},
};

constexpr std::size_t kRowCount = sizeof kOptions / sizeof kOptions[0];

constexpr const OptionRow& row_of(LongKey longKey)
{
    return *option_row(kOptions, key(longKey));
}

constexpr bool is_letter(int key)
{
    return (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z');
}

// Whether each row is handed on as its kind can be (a letter for
// Handed::always, a text for the PekWM version) and has a place of its own,
// the places 1, 2, ... with none left out.
constexpr bool rows_hand_on_well()
{
    std::size_t handed = 0;
    for (const OptionRow& row : kOptions) {
        if ((row.handed == Handed::never) != (row.place == 0))
            return false;
        if (row.handed == Handed::always && !is_letter(row.key))
            return false;
        if (row.handed == Handed::pekwm_target && row.setting.kind != Kind::text)
            return false;
        handed += row.place != 0;
    }
    for (std::size_t place = 1; place <= handed; ++place) {
        std::size_t rows = 0;
        for (const OptionRow& row : kOptions)
            rows += row.place == place;
        if (rows != 1)
            return false;
    }
    return true;
}

static_assert(keys_and_names_unique(kOptions), "two options with one key or one name");
static_assert(rows_hand_on_well(), "an option handed on in a way it cannot be, or at another's place");

// The rows in the order of their places, then those never handed on.
constexpr std::array<unsigned char, kRowCount> handing_order()
{
    std::array<unsigned char, kRowCount> order{};
    std::size_t next = 0;
    for (std::size_t place = 1; place <= kRowCount; ++place)
        for (std::size_t i = 0; i < kRowCount; ++i)
            if (kOptions[i].place == place)
                order[next++] = static_cast<unsigned char>(i);
    for (std::size_t i = 0; i < kRowCount; ++i)
        if (kOptions[i].place == 0)
            order[next++] = static_cast<unsigned char>(i);
    return order;
}

constexpr std::array<unsigned char, kRowCount> kHandingOrder = handing_order();

constexpr std::array<argp_option, kRowCount + 1> kArgpOptions = argp_options(kOptions);

void set_default(const OptionRow& row, arguments& args)
{
    const Setting& s = row.setting;
    switch (s.kind) {
    case Kind::flag: args.*s.flag = s.flagDefault; break;
    case Kind::number: args.*s.number = s.numberDefault; break;
    case Kind::text: args.*s.text = s.textDefault; break;
    case Kind::sort_key: args.*s.sortKey = SortKey::none; break;
    }
}

bool at_default(const OptionRow& row, const arguments& args)
{
    const Setting& s = row.setting;
    switch (s.kind) {
    case Kind::flag: return args.*s.flag == s.flagDefault;
    case Kind::number: return args.*s.number == s.numberDefault;
    case Kind::text: return args.*s.text == s.textDefault;
    case Kind::sort_key: break;
    }
    return args.*s.sortKey == SortKey::none;
}

error_t parse_option(int key, char* arg, argp_state* state)
{
    auto* args = static_cast<arguments*>(state->input);
    if (const OptionRow* row = option_row(kOptions, key)) {
        row->read(*row, arg, state, *args);
        return 0;
    }
    switch (key) {
    case ARGP_KEY_ARG:
        if (state->arg_num > 0)
            argp_error(state, "one DIRECTORY only; '%s' is another", arg);
        args->path = arg;
        break;
    case ARGP_KEY_END:
        if (args->places && state->arg_num > 0)
            argp_error(state, "--places lists the places; '%s' is a DIRECTORY too", args->path.c_str());
        if (args->recent && state->arg_num > 0)
            argp_error(state, "--recent lists the recent files; '%s' is a DIRECTORY too", args->path.c_str());
        if (args->recent && args->places)
            argp_error(state, "--recent and --places: one menu at a time (the places menu has the recent files)");
        if (state->arg_num == 0 && !args->places && !args->recent)
            argp_usage(state);
        if (!args->type_icons &&
            (!at_default(row_of(LongKey::icon_theme), *args) || !at_default(row_of(LongKey::icon_size), *args)))
            argp_error(state, "--icon-theme and --icon-size choose the icons of --type-icons; add it");
        break;
    default:
        return ARGP_ERR_UNKNOWN;
    }
    return 0;
}

// " -m" glued to a plain value, else " -m" and the value as a shell word.
void add_short_option(char letter, const std::string& value, std::string& text)
{
    text += " -";
    text += letter;
    if (is_plain_word(value)) {
        text += value;
        return;
    }
    text += ' ';
    text += shell_quote(value);
}

// " --name=value", the value as a shell word.
void add_long_option(const char* name, const std::string& value, std::string& text)
{
    text += " --";
    text += name;
    text += '=';
    text += shell_quote_if_needed(value);
}

// The row's option in `text` for a nested run, when it is handed on.
void hand_on(const OptionRow& row, const arguments& args, PekwmVersion pekwm, std::string& text)
{
    const Setting& s = row.setting;
    if (row.handed == Handed::never)
        return;
    if (row.handed == Handed::pekwm_target) {
        text += pekwm_option_text(!(args.*s.text).empty(), pekwm);
        return;
    }
    if (row.handed == Handed::unless_default && at_default(row, args))
        return;
    if (s.kind == Kind::flag) {
        text += is_letter(row.key) ? std::string(" -") + static_cast<char>(row.key) : std::string(" --") + row.name;
        return;
    }
    const auto add = [&](const std::string& value) {
        if (row.handed == Handed::always)
            add_short_option(static_cast<char>(row.key), value, text);
        else
            add_long_option(row.name, value, text);
    };
    if (s.kind == Kind::text)
        add(args.*s.text);
    else if (s.kind == Kind::number)
        add(std::to_string(args.*s.number));
    else
        add(sort_key_name(args.*s.sortKey));
}

} // namespace

static const struct argp argp = {kArgpOptions.data(),
                                 parse_option,
                                 "DIRECTORY\n--places\n--recent\n--open-with FILE",
                                 "Directory menu utility for PekWM.",
                                 nullptr,
                                 nullptr,
                                 nullptr};

arguments::arguments()
{
    for (const OptionRow& row : kOptions)
        set_default(row, *this);
}

int parse_opt(int argc, char** argv)
{
    return parse_command_line(&argp, argc, argv, &options);
}

std::string getOptString(PekwmVersion pekwm)
{
    std::string text;
    for (unsigned char row : kHandingOrder)
        hand_on(kOptions[row], options, pekwm, text);
    return text;
}

const char* option_name(std::size_t row)
{
    return row < kRowCount ? kOptions[row].name : nullptr;
}
