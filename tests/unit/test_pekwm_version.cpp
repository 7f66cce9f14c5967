// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include <gtest/gtest.h>

#include <cstring>
#include <elf.h>
#include <fstream>
#include <sys/stat.h>

#include "lead_bytes.hpp"
#include "menu.hpp"
#include "pekwm_menu.hpp"
#include "pekwm_text.hpp"
#include "pekwm_version.hpp"
#include "process.hpp"
#include "quote.hpp"
#include "tempdir.hpp"

namespace {

// Checks how a PekWM release is recognised, from its number, its signs and its binary, and that
// text written for an unknown release works in the known ones. The menu tests set the global
// TargetPekwm and build a Menu or MenuEntry. Its text goes back through parse_pekwm and then, once
// per release, through drawn_label, or through entry_actions and action_argv, whose result is
// really run. TargetPekwm outlives a test, so a test that sets it must leave it at v0_1 for the
// next one.
const Env kEnv = {{"HOME", "/home/someone"}};

// What PekWM's binaries hold: "pekwm: version " and then the release.
const std::string kMark("pekwm: version \0", 16);

// An ELF file of the given class whose only sections are its section names
// and one named `name` holding `data`.
template <class Ehdr, class Shdr>
std::string elf_file(const std::string& data, const std::string& name, unsigned char elf_class)
{
    // The length 11 is given because the text starts with a NUL, where a plain C string would end.
    // One NUL, nine letters of .shstrtab and its NUL make 11 bytes, so `name` begins at offset 11.
    const std::string names = std::string("\0.shstrtab\0", 11) + name + '\0';
    Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = elf_class;
    // The headers are copied out of memory as they are, so the file must declare this machine's
    // own byte order.
    header.e_ident[EI_DATA] = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_EXEC;
    header.e_version = EV_CURRENT;
    header.e_ehsize = sizeof(Ehdr);
    header.e_shentsize = sizeof(Shdr);
    // Three with the all-zero entry that ELF wants at index 0; e_shstrndx then points at entry 1,
    // the names.
    header.e_shnum = 3;
    header.e_shstrndx = 1;
    // The file is header, names, data, section table, in that order. This offset and the two
    // sh_offset values below must match the order of the appends at the end.
    header.e_shoff = sizeof(Ehdr) + names.size() + data.size();
    Shdr sections[3]{};
    sections[1].sh_name = 1;
    sections[1].sh_type = SHT_STRTAB;
    sections[1].sh_offset = sizeof(Ehdr);
    sections[1].sh_size = names.size();
    sections[2].sh_name = 11;
    sections[2].sh_type = SHT_PROGBITS;
    sections[2].sh_offset = sizeof(Ehdr) + names.size();
    sections[2].sh_size = data.size();
    std::string file(reinterpret_cast<const char*>(&header), sizeof header);
    file += names;
    file += data;
    file.append(reinterpret_cast<const char*>(sections), sizeof sections);
    return file;
}

std::string elf64(const std::string& rodata, const std::string& name = ".rodata")
{
    return elf_file<Elf64_Ehdr, Elf64_Shdr>(rodata, name, ELFCLASS64);
}

std::string nul(std::size_t count)
{
    return std::string(count, '\0');
}


// What `version`'s reading of the entry line runs, and what that prints.
std::string printed_by(const std::string& line, PekwmVersion version)
{
    // Held in a variable so that the parsed entry outlives the actions taken from it.
    std::vector<PekNode> items = parse_pekwm(line);
    std::vector<PekAction> actions = entry_actions(items.at(0), kEnv, version);
    // A wrong count comes back as text such as "<2 actions>", so the caller's comparison fails
    // with a readable message and actions[0] is not touched when there is none.
    if (actions.size() != 1)
        return "<" + std::to_string(actions.size()) + " actions>";
    std::vector<std::string> argv = action_argv(actions[0], version);
    if (argv.empty())
        return "<runs nothing>";
    // Runs the argv as PekWM would, with no shell added here; a shell takes part only if the argv
    // itself names one.
    return run(argv).out;
}

} // namespace

TEST(PekwmVersion, ReleaseNumbersAndTheirReading)
{
    // The parts are read as numbers, not digits: 0.10.1 is later than 0.4 and gets v0_4, where a
    // look at the first digit alone would give v0_1. Releases past the newest known one count as
    // v0_4, and 0.0.9 as v0_1.
    const std::vector<std::pair<std::string, PekwmVersion>> good = {
        {"0.1", PekwmVersion::v0_1},    {"0.1.18", PekwmVersion::v0_1}, {"0.0.9", PekwmVersion::v0_1},
        {"0.2", PekwmVersion::v0_2},    {"0.2.1", PekwmVersion::v0_2},  {"0.3.2", PekwmVersion::v0_3},
        {"0.4", PekwmVersion::v0_4},    {"0.4.3", PekwmVersion::v0_4},  {"0.10.1", PekwmVersion::v0_4},
        {"1.0", PekwmVersion::v0_4},
    };
    for (const auto& [text, version] : good) {
        EXPECT_EQ(parse_pekwm_version(text), version) << text;
        // A name must read back as the same version: 0.1.18 gives v0_1, whose name is 0.1, which
        // gives v0_1 again.
        EXPECT_EQ(parse_pekwm_version(pekwm_version_name(version)), version);
    }
    // The whole text must be two or three numbers with dots between, with nothing before or after.
    // The last one does not fit in 64 bits and must be refused, not wrapped round to some small
    // number.
    for (const char* text : {"", "0", "4", "0.", ".4", "0.4.", "0.4.1.2", "v0.4", "0.4x", "0.4.1-rc1", " 0.4", "auto",
                             "0.99999999999999999999"})
        EXPECT_EQ(parse_pekwm_version(text), std::nullopt) << text;
    // The targets that are not a release name none.
    for (PekwmVersion target : {PekwmVersion::any, PekwmVersion::any_from_0_2}) {
        EXPECT_FALSE(is_pekwm_release(target));
        EXPECT_EQ(parse_pekwm_version(pekwm_version_name(target)), std::nullopt);
    }
}

// Each row: the signs, what the menu is written for, and the case.
TEST(PekwmVersion, TheSignsThatEachReleaseShows)
{
    using V = PekwmVersion;
    using P = PekwmProgram;
    struct Case {
        bool config;
        PekwmProgram nearest;
        std::optional<PekwmVersion> built;
        PekwmVersion want;
        const char* why;
    };
    const std::vector<Case> cases = {
        {false, P::none, std::nullopt, V::v0_1, "no PekWM, no PEKWM_CONFIG_PATH: the menu as it always was"},
        {false, P::pekwm, V::v0_1, V::v0_1, "0.1.18, which sets nothing"},
        {false, P::pekwm_wm, V::v0_4, V::v0_4, "a cleaned environment (env -i, sudo) under 0.4.1"},
        {false, P::pekwm_wm, std::nullopt, V::any_from_0_2, "the same, its binary not ours to read"},
        {true, P::pekwm, V::v0_1, V::v0_1, "0.1.18 with PEKWM_CONFIG_PATH from a profile or a newer session"},
        {true, P::pekwm, std::nullopt, V::v0_1, "a 0.1 whose binary names no release"},
        {true, P::pekwm_wm, V::v0_2, V::v0_2, "0.2.1, whatever PATH and pekwm_sys say"},
        {true, P::pekwm_wm, V::v0_3, V::v0_3, "0.3.2, whatever PATH and pekwm_sys say"},
        {true, P::pekwm_wm, V::v0_4, V::v0_4, "0.4.1, with or without pekwm_sys beside it"},
        {true, P::pekwm, V::v0_4, V::v0_4, "the binary's own word wins over its name"},
        {true, P::pekwm_wm, std::nullopt, V::any_from_0_2, "a pekwm_wm that names no release: 0.2 on"},
        {true, P::none, std::nullopt, V::any, "no PekWM among our ancestors: any release"},
    };
    for (const Case& c : cases) {
        PekwmSigns signs;
        signs.config_path = c.config;
        signs.nearest = c.nearest;
        signs.built = c.built;
        EXPECT_EQ(version_from_signs(signs), c.want) << c.why;
    }
}

TEST(PekwmVersion, TheOptionHandedOn)
{
    EXPECT_EQ(pekwm_option_text(false, PekwmVersion::v0_1), "");
    EXPECT_EQ(pekwm_option_text(true, PekwmVersion::v0_1), " --pekwm=0.1");
    EXPECT_EQ(pekwm_option_text(false, PekwmVersion::v0_3), " --pekwm=0.3");
    // Not known: the nested runs, which PekWM starts, look for themselves.
    for (PekwmVersion target : {PekwmVersion::any, PekwmVersion::any_from_0_2})
        EXPECT_EQ(pekwm_option_text(false, target), "") << pekwm_version_name(target);
}

// The release that a binary's "pekwm: version " names, wherever the mark
// stands in .rodata; nothing from what only looks like it.
TEST(PekwmVersion, TheReleaseThatABinaryNames)
{
    const std::string x16k(16384, 'x');
    // Made of pieces: this program's own text must not hold it whole.
    const std::string git = std::string("0.5.0") + "-" + "4c8a42931309d16569abb80791d063d7197f2fb1";
    const std::string far = kMark + "ERROR: " + nul(1) + x16k + nul(1);
    struct Case {
        std::string file;
        std::optional<PekwmVersion> want;
        const char* what;
    };
    const std::vector<Case> cases = {
        {elf64("ab" + kMark + "0.4.1" + nul(1)), PekwmVersion::v0_4, "as in 0.1.18: the version right after"},
        {elf64(nul(16) + kMark + "0.2.1" + nul(3)), PekwmVersion::v0_2, "as in 0.2.1 on: after NULs that align it"},
        {elf64(kMark + nul(5) + "0.1.18" + nul(1)), PekwmVersion::v0_1, "after more NULs"},
        {elf64(kMark + "0.3.2-rc1" + nul(1)), PekwmVersion::v0_3, "a pre-release: its release number"},
        {elf64(kMark + "usage" + nul(1) + kMark + "0.3.2" + nul(1)), PekwmVersion::v0_3, "the first mark with one"},
        {elf64(x16k.substr(0, 16384 - 20) + kMark + "0.3.2" + nul(1)), PekwmVersion::v0_3, "across 16 KiB"},
        {elf64(x16k.substr(0, 16384 - 85) + kMark + "0.4.1" + nul(1)), PekwmVersion::v0_4, "its version across"},
        {elf64(x16k + x16k + "y" + kMark + nul(40) + "0.2.1" + nul(1)), PekwmVersion::v0_2, "far in"},
        {elf_file<Elf32_Ehdr, Elf32_Shdr>(kMark + "0.3.2" + nul(1), ".rodata", ELFCLASS32), PekwmVersion::v0_3,
         "a 32-bit binary"},
        {elf64(std::string("version \0", 9) + "0.4.1" + nul(1)), std::nullopt, "no \"pekwm: \" before it"},
        {elf64("xpekwm: version 0.4.1" + nul(1)), std::nullopt, "no NUL after the mark"},
        {elf64(kMark + "0.4"), std::nullopt, "a version that the section cuts"},
        {elf64(kMark + nul(70) + "0.4.1" + nul(1)), std::nullopt, "a version too far after it"},
        {elf64(kMark + "0.4.1x" + nul(1)), std::nullopt, "not a version"},
        {elf64(kMark + "0.4.1" + nul(1), ".data"), std::nullopt, "not in .rodata"},
        {elf64(kMark + "0.4.1" + nul(1)).substr(0, 200), std::nullopt, "a cut file"},
        // Built from git: "0.5.0-" and the commit's hash, wherever it is.
        {elf64(kMark + "ERROR: " + nul(1) + x16k + x16k + nul(1) + git + nul(1)), PekwmVersion::v0_4,
         "from git, far after the mark"},
        {elf64(nul(1) + git + nul(9) + kMark + nul(1)), PekwmVersion::v0_4, "from git, before the mark"},
        {elf64(kMark + nul(1) + "0.3.2-" + std::string(64, 'e') + nul(1)), PekwmVersion::v0_3, "a 64-digit hash"},
        {elf64(nul(1) + git + nul(1)), std::nullopt, "from git without the mark"},
        {elf64(far + git.substr(0, git.size() - 1) + nul(1)), std::nullopt, "a hash cut short"},
        {elf64(far + git + "f" + nul(1)), std::nullopt, "a hash too long"},
        {elf64(far + "x" + git + nul(1)), std::nullopt, "in a longer string"},
        {elf64(far + "0.5-" + git.substr(6) + nul(1)), std::nullopt, "no release number"},
        {elf64(far + "0.5.0-" + std::string(40, 'E') + nul(1)), std::nullopt, "not a hash as git prints it"},
        {"#!/bin/sh\necho 'pekwm: version '\n", std::nullopt, "not ELF"},
        {"", std::nullopt, "empty"},
    };
    TempDir tmp;
    for (const Case& c : cases) {
        std::string path = tmp / "binary";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.file;
        EXPECT_EQ(release_named_in(path), c.want) << c.what;
    }
    EXPECT_EQ(release_named_in(tmp / "missing"), std::nullopt);
    // A FIFO named as a program (a parent's command line may say anything)
    // is no program, and is not waited on.
    ASSERT_EQ(::mkfifo((tmp / "pekwm_wm").c_str(), 0600), 0);
    EXPECT_EQ(release_named_in(tmp / "pekwm_wm"), std::nullopt);
    // Our own binary holds the two halves of the mark that it looks for,
    // never the whole mark.
    EXPECT_EQ(release_named_in("/proc/self/exe"), std::nullopt);
}

// A menu for a release that is not known: labels that every release draws
// the same, the stand-ins for what any of them would read specially.
TEST(PekwmUnknownRelease, LabelsThatEveryReleaseDrawsTheSame)
{
    const std::string dollar = kDollarStandIn, under = kUnderscoreStandIn, nl = kNewlineStandIn,
                      bad = kNotUtf8StandIn;
    const std::vector<std::pair<std::string, std::string>> shown = {
        {"plain", "plain"},
        {"my_file_2", "my" + under + "file" + under + "2"},
        {"$HOME_x", dollar + "HOME" + under + "x"},
        {"\\$x", "\\$x"},
        {"\xc3_x\n", bad + under + "x" + nl},
    };
    for (PekwmVersion target : {PekwmVersion::any, PekwmVersion::any_from_0_2}) {
        for (const auto& [text, want] : shown)
            EXPECT_EQ(shown_label(text, target), want) << text;
    }
    std::vector<std::string> texts = lead_byte_texts();
    for (const char* text : {"${HOME}", "$@ATOM", "$&res", "$$", "a$ b", "x_$_y", "q\"q\\", "__", "_", "a_\xc3"})
        texts.push_back(text);
    for (PekwmVersion target : {PekwmVersion::any, PekwmVersion::any_from_0_2}) {
        for (const std::string& text : texts) {
            Menu menu("root", "");
            menu.addNothingEntry(text, "", false);
            std::ostringstream out;
            menu.printMenu(true, target, out);
            const std::vector<PekNode> items = parse_pekwm(out.str());  // the entries point into it
            std::vector<const PekNode*> entries = all_entries(items);
            ASSERT_EQ(entries.size(), 1u);
            for (PekwmVersion release : all_pekwm_versions()) {
                std::vector<std::string> warnings;
                EXPECT_EQ(drawn_label(entries[0]->value, kEnv, release, &warnings), shown_label(text, target))
                    << text << " in " << pekwm_version_name(release);
                EXPECT_EQ(warnings, std::vector<std::string>{}) << text;
            }
        }
    }
}

// An Exec or Dynamic entry for a release that is not known runs the same
// in 0.1.18, which has no ShellExec and runs Exec through the shell, and
// in the later ones, whose Exec splits words itself: the command and path
// reach the program exactly.
TEST(PekwmUnknownRelease, ActionsRunTheSameInEveryRelease)
{
    std::vector<std::string> texts = lead_byte_texts();
    for (const char* text : {"plain", "a b", "it's", "q\"q", "a\\b", "end\\", "a;b", "x$_HOME", "$(id)", "`id`",
                             "a&b|c>d", "line\nnext", "tab\there", "-rf", "%1%", "''\\''", "$@", "\"$@\""})
        texts.push_back(text);
    const PekwmVersion target = PekwmVersion::any;
    for (const std::string& text : texts) {
        const std::string path = shell_quote(text) + " " + shell_quote(text + "2");
        // As the menus have them: Exec with "&", Dynamic without.
        for (const char* action : {"Exec", "Dynamic"}) {
            MenuEntry entry("x", action, "printf '%s|%s'", path, std::strcmp(action, "Exec") == 0, "");
            for (PekwmVersion release : all_pekwm_versions())
                EXPECT_EQ(printed_by(entry.getString(target), release), text + "|" + text + "2")
                    << action << " in " << pekwm_version_name(release);
        }
    }
    // Other actions and empty fields are as they are.
    MenuEntry nothing("x", "NO", "", "", false, "");
    EXPECT_EQ(nothing.getString(target), "Entry = \"x\" { Icon = \"\"; Actions = \"NO   \" }");
}

// Commands of any shell text run the same too: a "Terminal here" that
// changes folder first, and commands with double quotes, whose lone lead
// bytes get single quotes of their own.
TEST(PekwmUnknownRelease, ShellTextRunsTheSameInEveryRelease)
{
    TempDir tmp;
    const std::string dir = tmp.mkdir("it's $_HOME \xc3\\ a;b \"q\"");
    const std::vector<std::pair<std::string, std::string>> commands = {
        {"cd -- " + shell_quote(dir) + " &&", "printf '%s' \"$PWD\""},
        {"printf '%s|%s' \"\xc3\\\\$HOME\" \"\\\xc3x\"", "\"\xf0\\\"\"'\xe9'\xfc"},
        {"printf '%s|%s' \"'\xc3'\" '\"\xc3\"'", "a\xc3 \"\xe9$\\\"\""},
        {"printf '%s|' a\"b\xc3\"c", "x"},
    };
    RunOptions home;
    home.env["HOME"] = "/h";
    const PekwmVersion target = PekwmVersion::any;
    for (const auto& [command, path] : commands) {
        const std::string want = run_shell(command + " " + path, home).out;
        ASSERT_NE(want, "") << command;
        MenuEntry entry("x", "Exec", command, path, true, "");
        for (PekwmVersion release : all_pekwm_versions()) {
            std::vector<PekAction> actions = entry_actions(parse_pekwm(entry.getString(target)).at(0), kEnv, release);
            ASSERT_EQ(actions.size(), 1u) << command;
            std::vector<std::string> argv = action_argv(actions[0], release);
            RunOptions options = home;
            EXPECT_EQ(run(argv, options).out, want) << command << " in " << pekwm_version_name(release);
        }
    }
    for (const char* text : {"\"\xc3\"", "\"a\\\xc3\"", "'\xc3'\"\xf0\""}) {
        std::string padded = pad_lead_bytes_in_word(text);
        EXPECT_EQ(run_shell("printf %s " + padded).out, run_shell(std::string("printf %s ") + text).out) << text;
    }
    EXPECT_EQ(pad_lead_bytes_in_word("\"a\xc3" "b\""), "\"a\"'\xc3'''\"b\"");
    EXPECT_EQ(pad_lead_bytes_in_word("'\xc3\\'"), pad_lead_bytes("'\xc3\\'"));
    EXPECT_EQ(word_text(""), "");
    EXPECT_EQ(word_text("a \"$x\" `y` \\"), "\"a \\\"\\$x\\\" \\`y\\` \\\\\"");
}

// From 0.2 on, whichever: ShellExec, and the labels as above.
TEST(PekwmUnknownRelease, FromTwoOnIsShellExec)
{
    EXPECT_EQ(action_keyword("Exec", PekwmVersion::any_from_0_2), "ShellExec");
    EXPECT_EQ(action_keyword("Exec", PekwmVersion::any), "Exec /bin/sh -c 'eval \"$@\"' sh");
    EXPECT_EQ(action_keyword("Dynamic", PekwmVersion::any), "Dynamic eval");
    EXPECT_EQ(action_keyword("NO", PekwmVersion::any), "NO");
    const PekwmVersion target = PekwmVersion::any_from_0_2;
    MenuEntry entry("x", "Exec", "printf '%s|'", shell_quote("\xc3\\x"), true, "");
    for (PekwmVersion release : {PekwmVersion::v0_2, PekwmVersion::v0_3, PekwmVersion::v0_4})
        EXPECT_EQ(printed_by(entry.getString(target), release), "\xc3\\x|") << pekwm_version_name(release);
}
