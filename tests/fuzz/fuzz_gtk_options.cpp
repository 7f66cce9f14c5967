// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// tintswap's command line (gtk_options.hpp), in this process with argp's
// exits turned off (fuzz_support.cpp), and the theme menu's entries read
// back into it (theme_menu.hpp): a pick runs tintswap -s with the name.
//
// Input: FuzzedDataProvider bytes; a first choice between a command line
// built from the options in argp's forms, and a theme name with the
// menu's settings.
//
// Invariants:
//  1. parse_opt takes the command line exactly when the documented rules
//     say (a PekWM version for --pekwm; dark, light or default for
//     --scheme; --look alone, with -c, --pekwm and --debug; one of --icons,
//     --cursors and --fonts; --scheme without -s, -l, --no-menu and the
//     kinds; a size in points from 1 to 1000 with at most two decimals for
//     --font-size, gray, rgb, bgr, vrgb, vbgr or none for --antialias,
//     none, slight, medium or full for --hinting, a whole number from 24
//     to 1200 or screen for --dpi, each of these alone, as --scheme is and
//     without it; no other words), and then holds the values given, the
//     last of each winning.
//  2. For every PekWM release, static or dynamic, with or without --gtk3:
//     the menu has the theme's entry exactly when the theme may be listed
//     (for --gtk3, when GTK 3's settings can hold the name: UTF-8 without
//     control characters); its label is drawn as the name (or its
//     documented stand-ins), and its action, as that PekWM runs it,
//     hands the shell a command line that starts tintswap with the same
//     --pekwm and --gtk3 and "-s NAME" for exactly that name.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_support.hpp"
#include "gtk_options.hpp"
#include "pekwm_menu.hpp"
#include "pekwm_version.hpp"
#include "theme_menu.hpp"
#include "themes.hpp"

namespace {

std::string take_string(FuzzedDataProvider& fdp, std::size_t most)
{
    std::string s = fdp.ConsumeRandomLengthString(most);
    return s.substr(0, s.find('\0'));
}

int parse(int argc, char** argv)
{
    return parse_opt(argc, argv);
}

bool same(const arguments& a, const arguments& b)
{
    return a.command == b.command && a.theme_name == b.theme_name && a.list == b.list && a.debug == b.debug &&
           a.no_menu == b.no_menu && a.pekwm == b.pekwm && a.gtk3 == b.gtk3 && a.look == b.look &&
           a.icons == b.icons && a.cursors == b.cursors && a.scheme == b.scheme && a.fonts == b.fonts &&
           a.font_size == b.font_size && a.antialias == b.antialias && a.hinting == b.hinting && a.dpi == b.dpi;
}

// A number of digits, '.' and a few other bytes, as users mistype one.
std::string take_number(FuzzedDataProvider& fdp)
{
    static const char kBytes[] = "0123456789012345678901234567890123456789..-+e x,";
    std::string word;
    const int length = fdp.ConsumeIntegralInRange(0, 7);
    for (int i = 0; i < length; ++i)
        word += kBytes[fdp.ConsumeIntegralInRange<std::size_t>(0, sizeof kBytes - 2)];
    return word;
}

// The number that `word` writes in hundredths: digits, then at most
// `decimals` (1 or more) after one '.'; -1 when it writes none.
long long hundredths(const std::string& word, std::size_t decimals)
{
    const std::size_t point = word.find('.');
    const std::string whole = word.substr(0, point);
    const std::string part = point == std::string::npos ? "" : word.substr(point + 1);
    if (whole.empty() || (point != std::string::npos && (part.empty() || part.size() > decimals)))
        return -1;
    long long value = 0;
    for (char c : whole) {
        if (c < '0' || c > '9')
            return -1;
        value = std::min(value * 10 + (c - '0'), 1000000LL);
    }
    value *= 100;
    for (std::size_t i = 0; i < 2; ++i) {
        const char c = i < part.size() ? part[i] : '0';
        if (c < '0' || c > '9')
            return -1;
        value += (c - '0') * (i == 0 ? 10 : 1);
    }
    return value;
}

// An option with its value, in one of argp's two forms.
void push_option(FuzzedDataProvider& fdp, std::vector<std::string>& argv, const std::string& name,
                 const std::string& value)
{
    if (fdp.ConsumeBool()) {
        argv.push_back(name + "=" + value);
    } else {
        argv.push_back(name);
        argv.push_back(value);
    }
}

// One of the font picks, with a value good or bad; false when bad.
bool font_pick(FuzzedDataProvider& fdp, std::vector<std::string>& argv, arguments& expected)
{
    static const char* const smoothings[] = {"gray", "rgb", "bgr", "vrgb", "vbgr", "none", "grey", "RGB", "", "rgb ",
                                             "subpixel"};
    static const char* const hintings[] = {"none", "slight", "medium", "full", "hintfull", "Slight", "", "1"};
    switch (fdp.ConsumeIntegralInRange(0, 3)) {
    case 0: {
        const std::string size = take_number(fdp);
        push_option(fdp, argv, "--font-size", size);
        const long long value = hundredths(size, 2);
        expected.font_size = size;
        return value >= 100 && value <= 100000;
    }
    case 1: {
        const std::string word = smoothings[fdp.ConsumeIntegralInRange<std::size_t>(0, std::size(smoothings) - 1)];
        push_option(fdp, argv, "--antialias", word);
        expected.antialias = word;
        return std::find(smoothings, smoothings + 6, word) != smoothings + 6;
    }
    case 2: {
        const std::string word = hintings[fdp.ConsumeIntegralInRange<std::size_t>(0, std::size(hintings) - 1)];
        push_option(fdp, argv, "--hinting", word);
        expected.hinting = word;
        return std::find(hintings, hintings + 4, word) != hintings + 4;
    }
    default: {
        const std::string dpi = fdp.ConsumeBool() ? std::string(fdp.ConsumeBool() ? "screen" : "Screen")
                                                  : take_number(fdp);
        push_option(fdp, argv, "--dpi", dpi);
        expected.dpi = dpi;
        const long long value = dpi.find('.') == std::string::npos ? hundredths(dpi, 0) : -1;
        return dpi == "screen" || (value >= 2400 && value <= 120000);
    }
    }
}

std::string describe(const std::vector<std::string>& argv, const ArgpRun& run)
{
    return "argv " + printable(argv) + "\nstatus " + std::to_string(run.status) + ", out " + printable(run.out) +
           ", err " + printable(run.err);
}

void command_line(FuzzedDataProvider& fdp)
{
    std::vector<std::string> argv = {"tintswap"};
    arguments expected;
    bool ok = true;
    const int count = fdp.ConsumeIntegralInRange(0, 8);
    for (int k = 0; k < count; ++k) {
        switch (fdp.ConsumeIntegralInRange(0, 13)) {
        case 0:
            argv.push_back(fdp.ConsumeBool() ? "-c" : "--command");
            expected.command = true;
            break;
        case 1:
            argv.push_back(fdp.ConsumeBool() ? "-l" : "--list");
            expected.list = true;
            break;
        case 2:
            argv.push_back("--no-menu");
            expected.no_menu = expected.list = true;
            break;
        case 3:
            argv.push_back(fdp.ConsumeBool() ? "-3" : "--gtk3");
            expected.gtk3 = true;
            break;
        case 4:
            argv.push_back("--debug");
            expected.debug = true;
            break;
        case 5: {
            std::string theme = take_string(fdp, 24);
            switch (fdp.ConsumeIntegralInRange(0, 3)) {
            case 0: argv.push_back("--set=" + theme); break;
            case 1:
                argv.push_back("--set");
                argv.push_back(theme);
                break;
            case 2:
                if (!theme.empty()) {
                    argv.push_back("-s" + theme);
                    break;
                }
                [[fallthrough]];
            default: argv.push_back("-s"); argv.push_back(theme);
            }
            expected.theme_name = theme;
            break;
        }
        case 6: {
            static const char* const versions[] = {"0.1", "0.1.18", "0.2", "0.3.2", "0.4", "0.4.1", "2.0", "0.2.", "x"};
            const std::string v = versions[fdp.ConsumeIntegralInRange(0, 8)];
            if (fdp.ConsumeBool()) {
                argv.push_back("--pekwm=" + v);
            } else {
                argv.push_back("--pekwm");
                argv.push_back(v);
            }
            std::optional<PekwmVersion> read = parse_pekwm_version(v); // its own target reads this
            if (v == "0.2." || v == "x")
                ok = false;
            else
                expected.pekwm = pekwm_version_name(read.value_or(PekwmVersion::v0_1));
            break;
        }
        case 7:
            argv.push_back("--look");
            expected.look = expected.gtk3 = true;
            break;
        case 8:
            argv.push_back("--icons");
            expected.icons = true;
            break;
        case 9:
            argv.push_back("--cursors");
            expected.cursors = true;
            break;
        case 10: {
            static const char* const kinds[] = {"dark", "light", "default", "Dark", ""};
            const std::string kind = kinds[fdp.ConsumeIntegralInRange(0, 4)];
            if (fdp.ConsumeBool()) {
                argv.push_back("--scheme=" + kind);
            } else {
                argv.push_back("--scheme");
                argv.push_back(kind);
            }
            Scheme scheme = Scheme::default_;
            if (kind == "Dark" || kind.empty())
                ok = false;
            else if (parse_scheme(kind, scheme))
                expected.scheme = scheme;
            break;
        }
        case 11:
            argv.push_back("--fonts");
            expected.fonts = true;
            break;
        case 12:
            if (!font_pick(fdp, argv, expected))
                ok = false;
            break;
        default: {
            std::string word = take_string(fdp, 12);
            if (!word.empty() && word[0] == '-')
                word.insert(0, "w");
            argv.push_back(word);
            ok = false; // tintswap takes no other words
        }
        }
    }
    // The kinds of menu and switch that go together.
    if (int(expected.icons) + int(expected.cursors) + int(expected.fonts) > 1)
        ok = false;
    if (expected.look && (expected.icons || expected.cursors || expected.fonts || !expected.theme_name.empty() ||
                          expected.no_menu))
        ok = false;
    const bool kinds = expected.icons || expected.cursors || expected.fonts || expected.look;
    if (expected.scheme && (kinds || !expected.theme_name.empty() || expected.list))
        ok = false;
    const int picks = int(!expected.font_size.empty()) + int(!expected.antialias.empty()) +
                      int(!expected.hinting.empty()) + int(!expected.dpi.empty());
    if (picks > 1 || (picks == 1 && (kinds || expected.scheme || !expected.theme_name.empty() || expected.list)))
        ok = false;
    options = arguments{};
    const ArgpRun run = run_parser(parse, argv);
    FUZZ_CHECK(run.ended == !ok, std::string(ok ? "refused" : "took") + " a command line that the rules " +
                                     (ok ? "allow" : "refuse") + "\n" + describe(argv, run));
    if (ok)
        FUZZ_CHECK(same(options, expected), "settings other than given\n" + describe(argv, run));
}

const Env kEnv = {{"HOME", "/home/someone"}, {"USER", "someone"}};

bool gtk3_can_hold(const std::string& name)
{
    if (!is_utf8(name))
        return false;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f)
            return false;
    }
    return true;
}

void theme_menu(FuzzedDataProvider& fdp)
{
    const PekwmVersion version = static_cast<PekwmVersion>(fdp.ConsumeIntegralInRange(0, 3));
    const bool given = fdp.ConsumeBool();
    const bool gtk3 = fdp.ConsumeBool();
    const bool is_static = fdp.ConsumeBool();
    static const char* const selves[] = {"/usr/bin/tintswap", "/opt/my tools/tint'swap", "/x/$HOME/t\xc3\xa9"};
    FullExecPath = selves[fdp.ConsumeIntegralInRange(0, 2)];
    const std::string name = fdp.ConsumeRemainingBytesAsString();
    // A theme is a folder: a name of at most 255 bytes, without "/" or NUL.
    if (name.empty() || name == "." || name == ".." || name.size() > 255 ||
        name.find_first_of(std::string("/\0", 2)) != std::string::npos)
        return;

    options = arguments{};
    options.gtk3 = gtk3;
    options.command = is_static;
    options.pekwm = given ? pekwm_version_name(version) : "";
    ThemePaths.clear();
    ThemePaths[name] = "/nowhere/" + name;
    std::ostringstream out;
    list_themes(version, out);
    const std::string menu = out.str();
    const bool listed = !gtk3 || gtk3_can_hold(name);
    const std::string what = "theme " + printable(name) + " for PekWM " + pekwm_version_name(version) +
                             (gtk3 ? " --gtk3" : "") + (is_static ? " -c" : "") + "\nmenu: " + printable(menu);
    std::vector<PekNode> items;
    try {
        items = parse_pekwm(menu);
    } catch (const std::exception& e) {
        FUZZ_CHECK(false, std::string("PekWM cannot read the menu (") + e.what() + "): " + what);
    }
    const std::vector<const PekNode*> entries = all_entries(items);
    // The list also holds GTK 3's built-in themes and what this machine
    // has installed: one entry a theme, in the order of their names.
    FUZZ_CHECK(entries.size() == ThemePaths.size(), "entries: " + std::to_string(entries.size()) + " of " +
                                                        std::to_string(ThemePaths.size()) + " themes, " + what);
    const auto it = ThemePaths.find(name);
    FUZZ_CHECK((it != ThemePaths.end()) == listed, std::string(listed ? "left out" : "listed") + ": " + what);
    if (!listed)
        return;
    const PekNode& entry = *entries[static_cast<std::size_t>(std::distance(ThemePaths.begin(), it))];
    std::vector<std::string> warnings;
    const std::string drawn = drawn_label(entry.value, kEnv, version, &warnings);
    FUZZ_CHECK(drawn == label_as_drawn(name, version),
               "drawn as " + printable(drawn) + ", not " + printable(label_as_drawn(name, version)) + ": " + what);
    const std::vector<PekAction> actions = entry_actions(entry, kEnv, version, &warnings);
    FUZZ_CHECK(warnings.empty(), "PekWM warns: " + printable(warnings) + ": " + what);
    FUZZ_CHECK(actions.size() == 1, "actions: " + std::to_string(actions.size()) + ": " + what);
    const std::vector<std::string> sh = action_argv(actions[0], version);
    FUZZ_CHECK(sh.size() == 3 && sh[0] == "/bin/sh" && sh[1] == "-c",
               "not run by the shell: " + printable(sh) + ": " + what);
    std::string why;
    const std::optional<ShellCommand> command = read_simple_command(sh[2], why);
    FUZZ_CHECK(command.has_value(), "the shell would read " + printable(sh[2]) + " otherwise (" + why + "): " + what);
    std::vector<std::string> expected = {FullExecPath};
    if (given || version != PekwmVersion::v0_1)
        expected.push_back(std::string("--pekwm=") + pekwm_version_name(version));
    if (gtk3)
        expected.push_back("--gtk3");
    expected.push_back("-s");
    expected.push_back(name);
    FUZZ_CHECK(command->words == expected,
               "the shell starts " + printable(command->words) + ", not " + printable(expected) + ": " + what);
    // And tintswap reads that command line back.
    options = arguments{};
    const ArgpRun run = run_parser(parse, command->words);
    FUZZ_CHECK(!run.ended && options.theme_name == name && options.gtk3 == gtk3 &&
                   options.pekwm == (expected.size() > 3 + gtk3 ? pekwm_version_name(version) : ""),
               "tintswap reads the pick otherwise\n" + describe(command->words, run) + "\n" + what);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // No themes of the system's or the user's: only the one of each input.
    const std::string root = scratch_dir();
    ::mkdir((root + "/prefix").c_str(), 0755);
    ::mkdir((root + "/prefix/share").c_str(), 0755);
    ::mkdir((root + "/prefix/share/themes").c_str(), 0755);
    ::mkdir((root + "/home").c_str(), 0755);
    ::mkdir((root + "/home/.themes").c_str(), 0755);
    ::mkdir((root + "/data").c_str(), 0755);
    ::setenv("GTK_DATA_PREFIX", (root + "/prefix").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root + "/home/.local/share").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (root + "/data").c_str(), 1);
    ::unsetenv("PEKWM_CONFIG_PATH");
    HomePath = root + "/home";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider fdp(data, size);
    if (fdp.ConsumeBool())
        command_line(fdp);
    else
        theme_menu(fdp);
    return 0;
}
