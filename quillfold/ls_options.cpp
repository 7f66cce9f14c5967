// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "ls_options.hpp"

#include <argp.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "command_line.hpp"
#include "pekwm_version.hpp"
#include "quote.hpp"

arguments options;

const char* argp_program_version =
    "quillfold " QF_VERSION "\n"
    "License GPLv2+: GNU GPL version 2 or later; this is free software.";
const char* argp_program_bug_address = "<quillfold-bugs@quillfold.example.org>";

namespace {

const argp_option opts[] = {
    {"levels", 'l', "MAX_LEVELS", 0, "Max directory depth.", 0},
    {"files", 'f', "MAX_FILES", 0, "Max files to list per directory.", 0},
    {"length", 'n', "NAME_LENGTH", 0, "Length of filename before truncating it.", 0},
    {"fman", 'm', "FILEMANAGER", 0, "Filemananger to use for opening folders.", 0},
    {"exec", 'e', "EXECAPP", 0, "App for launching files.", 0},
    {"hidden", 'h', nullptr, 0, "Show hidden files in the menu.", 0},
    {"temp", 't', nullptr, 0, "Show temporary files.", 0},
    {"no-dynamic", 'd', nullptr, 0, "With this switch there are no nesting of dynamic menus.", 0},
    {"folder-icon", 1, "FOLDER-ICON", 0, "A icon in pekwm's icon folder for use for folders.", 0},
    {"file-icon", 2, "FILE-ICON", 0, "As folder-icon but for files.", 0},
    {"as-command", 'c', nullptr, 0, "Generate a non dynamic menu. See README for example.", 0},
    {"use-icons", 'i', nullptr, 0, "Use specified icons.", 0},
    {"debug", 3, nullptr, 0, "Generate debug information in cerr.", 0},
    {"pekwm", 4, "VERSION", 0,
     "Write the menu for this PekWM version: 0.1 (for 0.1.18), 0.2, 0.3 or 0.4 (and later). Default: the "
     "PekWM that runs quillfold, as far as it shows.", 0},
    {"sort", 5, "KEY", 0,
     "Order of folders and of files: none (as the folder lists them), name (the locale's collation), natural "
     "(numbers by value, case ignored), time (newest first).", 0},
    {"terminal", 6, "COMMAND", 0, "Add an entry \"Terminal here\" that starts COMMAND in the folder.", 0},
    {"places", 7, nullptr, 0, "List the home folder and the GTK bookmarks instead of a DIRECTORY.", 0},
    {"title", 8, "TITLE", 0, "Title of the menu, instead of the folder's name (or \"Places\").", 0},
    {"type-icons", 9, nullptr, 0,
     "Give each entry the icon of its type (a PDF, a picture, a folder, Downloads...) from the icon theme.", 0},
    {"icon-theme", 10, "NAME", 0,
     "With --type-icons: the icon theme. Default: the one GTK is set to, else GTK's Adwaita, else hicolor.", 0},
    {"icon-size", 11, "PIXELS", 0, "With --type-icons: the size of the icons looked for. Default: 16.", 0},
    {"recent", 12, nullptr, 0,
     "List the recently used files (those GTK programs record), newest first, instead of a DIRECTORY.", 0},
    {nullptr, 0, nullptr, 0, nullptr, 0},
};

// A whole decimal number within int, an optional sign before it; else a
// usage error that names the option.
int whole_number(const argp_state* state, const char* option, const char* arg)
{
    const char* digits = arg + (*arg == '+' || *arg == '-');
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(arg, &end, 10);
    if (*digits < '0' || *digits > '9' || *end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        argp_error(state, "%s: '%s' is not a whole number from %d to %d", option, arg, INT_MIN, INT_MAX);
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
// drop it.
const char* command(const argp_state* state, const char* option, const char* arg)
{
    const std::size_t length = std::strlen(arg);
    if (std::strspn(arg, " \t\n") == length) {
        argp_error(state, "%s: the command is empty", option);
        return arg;  // under ARGP_NO_EXIT: nothing to look at
    }
    std::size_t end = length;
    while (end > 0 && (arg[end - 1] == ' ' || arg[end - 1] == '\t'))
        --end;
    const char last = arg[end - 1];
    if (last == '&' || last == ';' || last == '|' || last == '\n')
        argp_error(state,
                   "%s: '%s' ends with %s, so the path put after it would run as a command of its own; leave it "
                   "out (quillfold starts the command in the background itself)",
                   option, arg, last == '\n' ? "a newline" : ("'" + std::string(1, last) + "'").c_str());
    const std::size_t comment = trailing_comment(arg);
    if (comment != std::string_view::npos)
        argp_error(state,
                   "%s: '%s' ends with the comment '%s', so the path put after it would be part of the comment; "
                   "leave it out",
                   option, arg, arg + comment);
    return arg;
}

error_t parse_opt(int key, char* arg, argp_state* state)
{
    auto* args = static_cast<arguments*>(state->input);
    switch (key) {
    case 1: args->folder_icon = arg; break;
    case 2: args->file_icon = arg; break;
    case 3: args->debug = true; break;
    case 'i': args->show_icons = true; break;
    case 'c': args->as_command = true; break;
    case 'l': args->max_levels = whole_number(state, "--levels", arg); break;
    case 'f': args->max_files = whole_number(state, "--files", arg); break;
    case 'm': args->dirman = command(state, "--fman", arg); break;
    case 'e': args->execapp = command(state, "--exec", arg); break;
    case 't': args->show_temp = true; break;
    case 'h': args->show_hidden = true; break;
    case 'n': args->filename = whole_number(state, "--length", arg); break;
    case 'd': args->make_dynamic = false; break;
    case 4: take_pekwm_option(state, arg, args->pekwm); break;
    case 5: {
        std::optional<SortKey> key = parse_sort_key(arg);
        if (!key)
            argp_error(state, "--sort: '%s' is not a key: none, name, natural or time", arg);
        args->sort = key.value_or(SortKey::none);
        break;
    }
    case 6: args->terminal = command(state, "--terminal", arg); break;
    case 7: args->places = true; break;
    case 8: args->title = arg; break;
    case 9: args->type_icons = true; break;
    case 10:
        if (*arg == '\0' || std::strchr(arg, '/') != nullptr || std::strcmp(arg, ".") == 0 ||
            std::strcmp(arg, "..") == 0)
            argp_error(state, "--icon-theme: '%s' is not the name of an icon theme (a folder under icons/)", arg);
        args->icon_theme = arg;
        break;
    case 12: args->recent = true; break;
    case 11:
        args->icon_size = whole_number(state, "--icon-size", arg);
        if (args->icon_size < 1 || args->icon_size > 1024)
            argp_error(state, "--icon-size: %s is not a size from 1 to 1024 pixels", arg);
        break;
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
        if (!args->type_icons && (!args->icon_theme.empty() || args->icon_size != 16))
            argp_error(state, "--icon-theme and --icon-size choose the icons of --type-icons; add it");
        break;
    default:
        return ARGP_ERR_UNKNOWN;
    }
    return 0;
}

// " -m" glued to a plain value, else " -m" and the value as a shell word.
std::string short_option(const char* option, const std::string& value)
{
    std::string text = " ";
    text += option;
    if (is_plain_word(value))
        return text + value;
    return text + " " + shell_quote(value);
}

std::string long_option(const char* option, const std::string& value)
{
    return std::string(" ") + option + "=" + shell_quote_if_needed(value);
}

} // namespace

static const struct argp argp = {opts, parse_opt, "DIRECTORY\n--places\n--recent", "Directory menu utility for PekWM.",
                                 nullptr, nullptr, nullptr};

int parse_opt(int argc, char** argv)
{
    return parse_command_line(&argp, argc, argv, &options);
}

std::string getOptString(PekwmVersion pekwm)
{
    std::string text;
    text += " -l" + std::to_string(options.max_levels);
    text += " -f" + std::to_string(options.max_files);
    text += short_option("-m", options.dirman);
    text += short_option("-e", options.execapp);
    text += " -n" + std::to_string(options.filename);
    if (options.folder_icon != "folder.png")
        text += long_option("--folder-icon", options.folder_icon);
    if (options.file_icon != "file.png")
        text += long_option("--file-icon", options.file_icon);
    if (options.show_temp)
        text += " -t";
    if (options.show_hidden)
        text += " -h";
    if (!options.make_dynamic)
        text += " -d";
    if (options.show_icons)
        text += " -i";
    text += pekwm_option_text(!options.pekwm.empty(), pekwm);
    if (options.sort != SortKey::none)
        text += std::string(" --sort=") + sort_key_name(options.sort);
    if (!options.terminal.empty())
        text += long_option("--terminal", options.terminal);
    if (options.type_icons)
        text += " --type-icons";
    if (!options.icon_theme.empty())
        text += long_option("--icon-theme", options.icon_theme);
    if (options.icon_size != 16)
        text += " --icon-size=" + std::to_string(options.icon_size);
    return text;
}

