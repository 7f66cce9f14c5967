// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// quillfold's command line: parse_opt and getOptString (ls_options.hpp),
// and the PekWM version reader (pekwm_version.hpp), in this process: argp's
// exits are turned off (fuzz_support.cpp), and a run that prints anything
// counts as one that the program ends there.
//
// Input: bytes read by FuzzedDataProvider as a list of options in the
// forms argp takes (--long=V, --long V, -XV, -X V, flags, DIRECTORY words).
//
// Invariants:
//  1. parse_opt takes the command line exactly when the documented rules
//     say (whole numbers within int with an optional sign; commands that
//     are not blank and do not end in "&", ";", "|", a newline or a
//     comment; the four sort keys; a PekWM version; one DIRECTORY, none with --places), and
//     then holds the values given, the last of each winning.
//  2. getOptString's text, read by a POSIX shell as a nested run's command
//     line, parses to the same handed-on settings, and gives the same text
//     again.
//  3. parse_pekwm_version reads "MAJOR.MINOR[.RELEASE]" as documented.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_support.hpp"
#include "ls_options.hpp"
#include "pekwm_version.hpp"
#include "sort_order.hpp"

namespace {

std::optional<int> model_number(const std::string& text)
{
    std::size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    const bool negative = i == 1 && text[0] == '-';
    if (i == text.size())
        return std::nullopt;
    for (std::size_t k = i; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9')
            return std::nullopt;
    }
    std::size_t start = text.find_first_not_of('0', i);
    if (start == std::string::npos)
        return 0;
    if (text.size() - start > 10)
        return std::nullopt;
    long long v = std::stoll(text.substr(start));
    if (negative)
        v = -v;
    if (v < INT32_MIN || v > INT32_MAX)
        return std::nullopt;
    return static_cast<int>(v);
}

// Whether shell text ends in a comment: an unquoted "#" at the start of a
// word, and no newline after it (a backslash in a comment joins no line).
bool model_ends_in_comment(const std::string& text)
{
    enum class In { blank, word, single, dquote, comment } in = In::blank;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (in) {
        case In::comment:
            in = c == '\n' ? In::blank : In::comment;
            break;
        case In::single:
            in = c == '\'' ? In::word : In::single;
            break;
        case In::dquote:
            if (c == '\\')
                ++i;
            else if (c == '"')
                in = In::word;
            break;
        case In::blank:
        case In::word:
            if (c == '\\') {
                if (i + 1 < text.size() && text[++i] != '\n')
                    in = In::word;
            } else if (c == '\'') {
                in = In::single;
            } else if (c == '"') {
                in = In::dquote;
            } else if (c == '#' && in == In::blank) {
                in = In::comment;
            } else {
                in = std::strchr(" \t\n;&|()<>", c) != nullptr && c != '\0' ? In::blank : In::word;
            }
            break;
        }
    }
    return in == In::comment;
}

// Shell text that holds a command, and does not end (blanks and tabs
// aside) in "&", ";", "|" or a newline, which would run the path put after
// it as a command of its own, nor in a comment, which would drop it.
bool model_command(const std::string& text)
{
    if (text.find_first_not_of(" \t\n") == std::string::npos)
        return false;
    const std::size_t last = text.find_last_not_of(" \t");
    const char c = text[last];
    return c != '&' && c != ';' && c != '|' && c != '\n' && !model_ends_in_comment(text);
}

// "0.1.18", "0.3", "1.0": MAJOR.MINOR and an optional .RELEASE, all digits;
// 0.4 for 0.4 and later (and any MAJOR above 0), 0.1 below 0.2. `sure` is
// false for numbers of seven digits or more, whose reading this leaves open.
std::optional<PekwmVersion> model_version(const std::string& text, bool& sure)
{
    sure = true;
    std::vector<std::string> parts;
    std::size_t at = 0;
    for (;;) {
        std::size_t dot = text.find('.', at);
        parts.push_back(text.substr(at, dot == std::string::npos ? std::string::npos : dot - at));
        if (dot == std::string::npos)
            break;
        at = dot + 1;
    }
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    std::vector<unsigned long long> values;
    for (const std::string& part : parts) {
        if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        std::size_t start = part.find_first_not_of('0');
        if (start != std::string::npos && part.size() - start >= 7) {
            sure = false;
            return std::nullopt;
        }
        values.push_back(start == std::string::npos ? 0 : std::stoull(part.substr(start)));
    }
    if (values[0] > 0 || values[1] >= 4)
        return PekwmVersion::v0_4;
    if (values[1] == 3)
        return PekwmVersion::v0_3;
    if (values[1] == 2)
        return PekwmVersion::v0_2;
    return PekwmVersion::v0_1;
}

std::string take_string(FuzzedDataProvider& fdp, std::size_t most)
{
    std::string s = fdp.ConsumeRandomLengthString(most);
    return s.substr(0, s.find('\0'));
}

struct Model {
    bool ok = true;
    int positionals = 0;
    arguments expected;
};

struct ValueOption {
    const char* long_name;
    char short_name; // 0: none
};

// Adds an option with a value in one of argp's forms.
void add_valued(FuzzedDataProvider& fdp, std::vector<std::string>& argv, const ValueOption& o, const std::string& value)
{
    int form = fdp.ConsumeIntegralInRange(0, 3);
    if (o.short_name == 0 && form >= 2)
        form -= 2;
    if (form == 2 && value.empty())
        form = 3;
    const std::string shortopt = std::string("-") + o.short_name;
    switch (form) {
    case 0: argv.push_back(std::string("--") + o.long_name + "=" + value); break;
    case 1:
        argv.push_back(std::string("--") + o.long_name);
        argv.push_back(value);
        break;
    case 2: argv.push_back(shortopt + value); break;
    default: argv.push_back(shortopt); argv.push_back(value);
    }
}

std::string number_text(FuzzedDataProvider& fdp)
{
    switch (fdp.ConsumeIntegralInRange(0, 4)) {
    case 0: return std::to_string(fdp.ConsumeIntegral<int>());
    case 1: return "+" + std::to_string(fdp.ConsumeIntegral<int>());
    case 2: return std::string(fdp.ConsumeIntegralInRange(0, 12), '0') + std::to_string(fdp.ConsumeIntegral<int>());
    case 3: return std::to_string(fdp.ConsumeIntegral<long long>());
    default: return take_string(fdp, 16);
    }
}

std::string pick(FuzzedDataProvider& fdp, const std::vector<std::string>& choices, std::size_t most)
{
    std::size_t i = fdp.ConsumeIntegralInRange<std::size_t>(0, choices.size());
    return i < choices.size() ? choices[i] : take_string(fdp, most);
}

void build(FuzzedDataProvider& fdp, std::vector<std::string>& argv, Model& m)
{
    const int count = fdp.ConsumeIntegralInRange(0, 10);
    arguments& e = m.expected;
    bool places = false;
    for (int k = 0; k < count && fdp.remaining_bytes() > 0; ++k) {
        const int kind = fdp.ConsumeIntegralInRange(0, 12);
        switch (kind) {
        case 0:
        case 1:
        case 2: {
            static const ValueOption numbers[] = {{"levels", 'l'}, {"files", 'f'}, {"length", 'n'}};
            const std::string text = number_text(fdp);
            add_valued(fdp, argv, numbers[kind], text);
            std::optional<int> v = model_number(text);
            if (!v)
                m.ok = false;
            else
                (kind == 0 ? e.max_levels : kind == 1 ? e.max_files : e.filename) = *v;
            break;
        }
        case 3:
        case 4:
        case 5: {
            static const ValueOption commands[] = {{"fman", 'm'}, {"exec", 'e'}, {"terminal", 0}};
            const std::string text = pick(
                fdp, {"rox", "pcmanfm --new-win", "xterm -e \"$SHELL\"", "it's", " \t", "a &", "b;\t", "c |", "d\n", "e #f",
                      "g#h", "i '#'", "#j\nk"},
                24);
            add_valued(fdp, argv, commands[kind - 3], text);
            if (!model_command(text))
                m.ok = false;
            else
                (kind == 3 ? e.dirman : kind == 4 ? e.execapp : e.terminal) = text;
            break;
        }
        case 6:
        case 7:
        case 8: {
            static const ValueOption texts[] = {{"folder-icon", 0}, {"file-icon", 0}, {"title", 0}};
            const std::string text = pick(fdp, {"folder.png", "file.png", "", "my icon.png"}, 24);
            add_valued(fdp, argv, texts[kind - 6], text);
            (kind == 6 ? e.folder_icon : kind == 7 ? e.file_icon : e.title) = text;
            break;
        }
        case 9: {
            const std::string text = pick(fdp, {"none", "name", "natural", "time", "size", "Name"}, 10);
            add_valued(fdp, argv, {"sort", 0}, text);
            std::optional<SortKey> key = text == "none"      ? std::optional(SortKey::none)
                                         : text == "name"    ? std::optional(SortKey::name)
                                         : text == "natural" ? std::optional(SortKey::natural)
                                         : text == "time"    ? std::optional(SortKey::time)
                                                             : std::nullopt;
            if (!key)
                m.ok = false;
            else
                e.sort = *key;
            break;
        }
        case 10: {
            const std::string text = pick(fdp,
                                          {"0.1", "0.1.18", "0.2.1", "0.3", "0.3.2", "0.4", "0.4.1", "1.0", "0.10",
                                           "0.0", "0.4.", ".4", "0.4.1.2", "00.03.0002", "0x1.2"},
                                          12);
            add_valued(fdp, argv, {"pekwm", 0}, text);
            bool sure = true;
            std::optional<PekwmVersion> v = model_version(text, sure);
            if (!sure)
                return build(fdp, argv = {}, m = Model{}); // a reading left open: start again with the rest
            if (!v)
                m.ok = false;
            else
                e.pekwm = pekwm_version_name(*v);
            break;
        }
        case 11: {
            static const char* const flags[][2] = {
                {"-h", "--hidden"},    {"-t", "--temp"},     {"-d", "--no-dynamic"}, {"-c", "--as-command"},
                {"-i", "--use-icons"}, {nullptr, "--debug"}, {nullptr, "--places"}};
            const int f = fdp.ConsumeIntegralInRange(0, 6);
            const bool use_long = flags[f][0] == nullptr || fdp.ConsumeBool();
            argv.push_back(use_long ? flags[f][1] : flags[f][0]);
            switch (f) {
            case 0: e.show_hidden = true; break;
            case 1: e.show_temp = true; break;
            case 2: e.make_dynamic = false; break;
            case 3: e.as_command = true; break;
            case 4: e.show_icons = true; break;
            case 5: e.debug = true; break;
            default: places = true; e.places = true;
            }
            break;
        }
        default: {
            std::string word = pick(fdp, {"d", "/home/u/My Docs", "", "it's"}, 20);
            if (!word.empty() && word[0] == '-')
                word.insert(0, "p");
            argv.push_back(word);
            ++m.positionals;
            e.path = word;
        }
        }
    }
    if (places ? m.positionals != 0 : m.positionals != 1)
        m.ok = false;
}

std::string describe(const std::vector<std::string>& argv, const ArgpRun& run)
{
    return "argv " + printable(argv) + "\nstatus " + std::to_string(run.status) + ", out " + printable(run.out) +
           ", err " + printable(run.err);
}

int parse(int argc, char** argv)
{
    return parse_opt(argc, argv);
}

// The settings that getOptString hands to nested runs.
bool same_handed_on(const arguments& a, const arguments& b)
{
    return a.max_levels == b.max_levels && a.max_files == b.max_files && a.filename == b.filename &&
           a.dirman == b.dirman && a.execapp == b.execapp && a.folder_icon == b.folder_icon &&
           a.file_icon == b.file_icon && a.show_temp == b.show_temp && a.show_hidden == b.show_hidden &&
           a.make_dynamic == b.make_dynamic && a.show_icons == b.show_icons && a.sort == b.sort &&
           a.terminal == b.terminal;
}

bool same_all(const arguments& a, const arguments& b)
{
    return same_handed_on(a, b) && a.path == b.path && a.as_command == b.as_command && a.debug == b.debug &&
           a.pekwm == b.pekwm && a.places == b.places && a.title == b.title;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider fdp(data, size);

    // 3. The version reader, on text of its own.
    {
        const std::string text = take_string(fdp, 16);
        bool sure = true;
        const std::optional<PekwmVersion> expected = model_version(text, sure);
        if (sure)
            FUZZ_CHECK(parse_pekwm_version(text) == expected, "parse_pekwm_version " + printable(text));
    }

    // 1. The command line against the documented rules.
    std::vector<std::string> argv;
    Model model;
    build(fdp, argv, model);
    argv.insert(argv.begin(), "quillfold");
    options = arguments{};
    const ArgpRun run = run_parser(parse, argv);
    FUZZ_CHECK(run.ended == !model.ok, std::string(model.ok ? "refused" : "took") +
                                           " a command line that the documented rules " +
                                           (model.ok ? "allow" : "refuse") + "\n" + describe(argv, run));
    if (!model.ok)
        return 0;
    FUZZ_CHECK(same_all(options, model.expected), "settings other than given\n" + describe(argv, run));

    // 2. The option text of nested runs, through the shell and back.
    const arguments first = options;
    const PekwmVersion target = first.pekwm.empty() ? PekwmVersion::v0_1 : parse_pekwm_version(first.pekwm).value();
    const std::string text = getOptString(target);
    std::string why;
    const std::optional<ShellCommand> command = read_simple_command("quillfold" + text + " d", why);
    FUZZ_CHECK(command.has_value() && !command->background && command->words.size() >= 2 &&
                   command->words.back() == "d",
               "the option text " + printable(text) + " is no plain shell command line: " + why);
    options = arguments{};
    const ArgpRun again = run_parser(parse, command->words);
    FUZZ_CHECK(!again.ended,
               "a nested run refuses the option text " + printable(text) + "\n" + describe(command->words, again));
    FUZZ_CHECK(same_handed_on(options, first) && options.pekwm == first.pekwm && options.path == "d" &&
                   !options.places && options.title.empty() && !options.as_command && !options.debug,
               "a nested run reads other settings from " + printable(text) + "\nfirst " + describe(argv, run));
    FUZZ_CHECK(getOptString(target) == text, "the option text changes in a nested run: " + printable(text) +
                                                  " then " + printable(getOptString(target)));
    return 0;
}
