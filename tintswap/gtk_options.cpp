// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "gtk_options.hpp"

#include <argp.h>
#include <string>
#include <utility>

#include "command_line.hpp"
#include "font_words.hpp"
#include "option_table.hpp"
#include "pekwm_version.hpp"

// Turns the command line into the one global `options` object that the rest of the program reads.
// Each row of kOptions describes an option and its effect; argp's own option array is built from
// those rows, and parse_option looks up the row for each key that argp reports and applies it.
// Combinations are judged at the end of the parse, so the order of options on the command line
// does not decide what is refused. Until parse_opt has run, `options` holds its defaults.
arguments options;

// argp finds this variable and the next by their exact names, so both need external linkage,
// outside the unnamed namespace. Setting this one is what makes argp offer --version.
const char* argp_program_version =
    "tintswap " QF_VERSION "\n"
    "License GPLv2+: GNU GPL version 2 or later; this is free software.";
// argp prints this address at the end of --help.
const char* argp_program_bug_address = "<quillfold-bugs@quillfold.example.org>";

namespace {

// A row can act in three ways: turn on a flag, turn on a second flag with it, or pass its argument
// to `read`. The flags are pointers to members, so the table can be constexpr and knows nothing of
// the object that parse_option fills.
struct OptionRow {
    const char* name;  // the long name
    int key;           // the short letter, or a LongKey
    const char* arg;   // the argument's name; nullptr: none
    const char* help;  // as --help shows it
    bool arguments::*sets;     // the setting the option turns on; nullptr: none
    bool arguments::*implies;  // another one it turns on; nullptr: none
    // How the argument is read into the settings; nullptr: no argument.
    void (*read)(const char* arg, argp_state* state, arguments& args);
};

// The keys of the options that have no short letter.
enum class LongKey : int { no_menu = 1, debug, pekwm, look, icons, cursors, scheme, fonts, font_size, antialias, hinting, dpi };

// argp shows a key as a short option when it is a printable character. The LongKey values run from
// 1 to 12, below the printable ones, so those options are long only; starting at 1 also keeps
// clear of 0, which is ARGP_KEY_ARG.
constexpr int key(LongKey longKey)
{
    return static_cast<int>(longKey);
}

// Takes the word as it is, without asking whether such a theme exists. A second -s replaces the
// first.
void read_theme_name(const char* arg, argp_state*, arguments& args)
{
    args.theme_name = arg;
}

void read_pekwm(const char* arg, argp_state* state, arguments& args)
{
    take_pekwm_option(state, arg, args.pekwm);
}

void read_scheme(const char* arg, argp_state* state, arguments& args)
{
    Scheme scheme = Scheme::default_;
    if (!parse_scheme(arg, scheme))
        argp_error(state, "--scheme: '%s' is not dark, light or default", arg);
    // "default" is stored as a value too, so a run with --scheme=default differs from one without
    // the option, where the optional stays empty.
    args.scheme = scheme;
}

void read_font_size(const char* arg, argp_state* state, arguments& args)
{
    if (!font_size_word(arg))
        argp_error(state, "--font-size: '%s' is not a size in points from 1 to 1000 (such as 10 or 10.5)", arg);
    // Kept as the text given, so "10.5" stays "10.5"; argp_error has ended the run for a word that
    // was refused.
    args.font_size = arg;
}

void read_antialias(const char* arg, argp_state* state, arguments& args)
{
    // The look menu's smoothing entries send these same words back through --antialias, so a word
    // no longer accepted here would break its entry there.
    if (!antialias_word(arg))
        argp_error(state, "--antialias: '%s' is not gray, rgb, bgr, vrgb, vbgr or none", arg);
    args.antialias = arg;
}

void read_hinting(const char* arg, argp_state* state, arguments& args)
{
    // As with --antialias, the look menu's hinting entries depend on these words.
    if (!hinting_word(arg))
        argp_error(state, "--hinting: '%s' is not none, slight, medium or full", arg);
    args.hinting = arg;
}

void read_dpi(const char* arg, argp_state* state, arguments& args)
{
    // "screen" is let through before the number check and stored as the word itself, not as a
    // number. The std::string makes this a comparison of text, not of pointers.
    if (std::string(arg) != "screen" && !dpi_word(arg))
        argp_error(state, "--dpi: '%s' is not a whole number of dots an inch from 24 to 1200, or screen", arg);
    args.dpi = arg;
}

// The font pick given first on the command line's order of the table, and
// how many are given.
const char* font_pick_name(const arguments& args, int& count)
{
    // This order, not that of the command line, decides which option an error names: `--dpi=96
    // --hinting=full` gives "--hinting" and a count of 2.
    const std::pair<const char*, const std::string*> picks[] = {
        {"--font-size", &args.font_size}, {"--antialias", &args.antialias}, {"--hinting", &args.hinting},
        {"--dpi", &args.dpi}};
    const char* first = nullptr;
    count = 0;
    for (const auto& [name, value] : picks) {
        if (value->empty())
            continue;
        if (first == nullptr)
            first = name;
        ++count;
    }
    // nullptr exactly when `count` is 0.
    return first;
}

// The refusals of kinds given together; argp_error ends the run.
void check_kinds(const arguments& args, argp_state* state)
{
    // Once this has passed, at most one of the two is set, so the next message can name the one
    // given with a single test.
    if (args.icons && args.cursors)
        argp_error(state, "--icons and --cursors: one kind at a time");
    if (args.fonts && (args.icons || args.cursors))
        argp_error(state, "--fonts and %s: one kind at a time", args.icons ? "--icons" : "--cursors");
    // --gtk3 is not tested here, because the row of --look turns it on itself.
    if (args.look && (args.icons || args.cursors || args.fonts || !args.theme_name.empty() || args.no_menu))
        argp_error(state, "--look is a menu of every kind: give it alone (with -c or --pekwm)");
    int picks = 0;
    // Testing `list` covers --no-menu as well, whose row implies it. Two picks are refused by the
    // count: `--font-size=10 --dpi=96` gives 2 and names --font-size.
    if (const char* pick = font_pick_name(args, picks);
        pick != nullptr && (picks > 1 || args.scheme || args.icons || args.cursors || args.fonts || args.look ||
                            !args.theme_name.empty() || args.list))
        argp_error(state, "%s switches one font setting alone: give it without -s, -l, --look, --icons, --cursors, "
                          "--fonts, --scheme or another of --font-size, --antialias, --hinting and --dpi", pick);
    // The font picks need no test here: one given with --scheme was refused just above.
    if (args.scheme && (args.icons || args.cursors || args.fonts || args.look || !args.theme_name.empty() ||
                        args.list))
        argp_error(state, "--scheme switches dark or light alone: give it without -s, -l, --look, --icons, "
                          "--cursors or --fonts");
}

// Each option once: its names, help, and what it sets. argp sorts --help
// and --usage by name; this order is the one getopt names ambiguous
// abbreviations in. Every setting is off (or empty) by default.
constexpr OptionRow kOptions[] = {
    {"command", 'c', nullptr, "Generate a static instead of dynamic menu.", &arguments::command, nullptr, nullptr},
    {"set", 's', "THEME", "Tell GTK to use the specified theme.", nullptr, nullptr, read_theme_name},
    {"list", 'l', nullptr, "Generates a menu from all installed themes.", &arguments::list, nullptr, nullptr},
    {"no-menu", key(LongKey::no_menu), nullptr, "Don't generate a menu just list the themes.", &arguments::no_menu,
     &arguments::list, nullptr},
    {"gtk3", '3', nullptr,
     "GTK 3 and 4 too: list their themes (GTK 3's built-in Adwaita, HighContrast and HighContrastInverse too), and "
     "switch running GTK 3 and 4 programs and their settings.ini.",
     &arguments::gtk3, nullptr, nullptr},
    {"look", key(LongKey::look), nullptr,
     "The menu of the whole look: the GTK themes (as --gtk3), and submenus of the icon themes, the cursor themes "
     "and dark or light; the current ones marked.",
     &arguments::look, &arguments::gtk3, nullptr},
    {"icons", key(LongKey::icons), nullptr,
     "Icon themes instead of GTK themes: their menu, or with -s the switch to one.", &arguments::icons, nullptr,
     nullptr},
    {"cursors", key(LongKey::cursors), nullptr,
     "Cursor themes instead of GTK themes: their menu, or with -s the switch to one.", &arguments::cursors, nullptr,
     nullptr},
    {"scheme", key(LongKey::scheme), "KIND",
     "Switch programs to dark, light or their theme's default colours (libadwaita, GTK 3 and 2, PekWM 0.4, Qt).",
     nullptr, nullptr, read_scheme},
    {"fonts", key(LongKey::fonts), nullptr,
     "Font families instead of GTK themes: their menu, or with -s the switch to one (the size kept).",
     &arguments::fonts, nullptr, nullptr},
    {"font-size", key(LongKey::font_size), "POINTS",
     "Switch programs to this font size in points (10, 10.5), the family kept.", nullptr, nullptr, read_font_size},
    {"antialias", key(LongKey::antialias), "KIND",
     "Switch how fonts are smoothed: gray (greyscale), rgb, bgr, vrgb, vbgr (subpixel orders) or none.", nullptr,
     nullptr, read_antialias},
    {"hinting", key(LongKey::hinting), "KIND", "Switch how fonts are hinted: none, slight, medium or full.", nullptr,
     nullptr, read_hinting},
    {"dpi", key(LongKey::dpi), "N",
     "Switch the dots an inch that fonts are sized by: a number from 24 to 1200, or screen (the first screen's own, "
     "from its size in millimetres).",
     nullptr, nullptr, read_dpi},
    {"debug", key(LongKey::debug), nullptr, "Generate debug information in cerr.", &arguments::debug, nullptr,
     nullptr},
    {"pekwm", key(LongKey::pekwm), "VERSION",
     "Write the menu for this PekWM version: 0.1 (for 0.1.18), 0.2, 0.3 or 0.4 (and later). Default: the "
     "PekWM that runs tintswap, as far as it shows.",
     nullptr, nullptr, read_pekwm},
};

// Whether a row reads an argument exactly when it names one, and sets
// something.
constexpr bool rows_read_well()
{
    // The two sides are equal just when the row is inconsistent: no argument but a reader (true,
    // true), or an argument but no reader (false, false). The first would hand a null pointer to a
    // reader that builds a string from it; the second would drop the user's argument without a
    // word.
    for (const OptionRow& row : kOptions)
        if ((row.arg == nullptr) == (row.read != nullptr) || (row.sets == nullptr && row.read == nullptr))
            return false;
    return true;
}

// parse_option gets nothing but the key from argp, so two rows that share one could not be told
// apart.
static_assert(keys_and_names_unique(kOptions), "two options with one key or one name");
static_assert(rows_read_well(), "an option that reads no argument it names, or sets nothing");

// argp is given a pointer into this array, so it has to outlive the parse; at namespace scope it
// does.
constexpr auto kArgpOptions = argp_options(kOptions);

// argp calls this for each option and for its own events. The parameter `key` hides the function
// key() inside the body.
error_t parse_option(int key, char* arg, argp_state* state)
{
    auto* args = static_cast<arguments*>(state->input);
    if (const OptionRow* row = option_row(kOptions, key)) {
        // `->` binds before `->*`, so this reads the row's member pointer and then applies it to
        // `args`. For --no-menu it sets no_menu, and the next step sets list.
        if (row->sets != nullptr)
            args->*row->sets = true;
        if (row->implies != nullptr)
            args->*row->implies = true;
        if (row->read != nullptr)
            row->read(arg, state, *args);
        return 0;
    }
    switch (key) {
    // Sent after the arguments have been parsed, so the check sees the whole command line.
    case ARGP_KEY_END: check_kinds(*args, state); break;
    // Also the answer for a plain word without an option, which argp then refuses as one argument
    // too many.
    default: return ARGP_ERR_UNKNOWN;
    }
    return 0;
}

} // namespace

// In order: options, parser, the description of plain arguments (none are taken), and the text
// that heads --help.
static const struct argp argp = {kArgpOptions.data(), parse_option, nullptr, "GTK+-2.0 theme changing menu for PekWM.",
                                 nullptr, nullptr, nullptr};

int parse_opt(int argc, char** argv)
{
    // The address of `options` comes back to parse_option as state->input, which it casts to
    // `arguments*`; the two types must stay the same.
    return parse_command_line(&argp, argc, argv, &options);
}

