// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// Any file name, listed by quillfold (iterateTree of ls_menu.hpp, printed
// by menu.hpp and pekwm_text.hpp) for each PekWM release (the one written for),
// and read back by the test suite's PekWM reader (tests/support/pekwm_menu).
//
// Input: a first byte for --length (its low 6 bits; 0 for no cut), then
// the name. A file and a folder of that name are made in a scratch folder
// and listed, as the e2e tests of names do.
//
// Invariants, for the menu of each release, read by it (and, where the
// project has them, for the menus that every release, or every one from
// 0.2 on, reads the same: read by each of those releases):
//  1. PekWM reads the menu, without a warning; the file's entry and the
//     folder's are there, labelled as drawn with the name (cut by --length
//     as documented) or its documented stand-ins.
//  2. The file's action, as that PekWM runs it, hands the shell a command
//     line that starts the -e program with exactly one argument: the
//     file's path, in the background.
//  3. The folder's Dynamic action hands the shell the nested run's command
//     line, whose words quillfold's own parser reads as the same settings
//     (--pekwm of that release among them) and the folder's exact path.
// With FUZZ_REAL_SHELL=1 in the environment, both commands also run in
// /bin/sh, and the program they start must get those words.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>
#include <vector>

#include "fuzz_support.hpp"
#include "ls_menu.hpp"
#include "ls_options.hpp"
#include "menu.hpp"
#include "pekwm_menu.hpp"
#include "pekwm_text.hpp"
#include "pekwm_version.hpp"
#include "process.hpp"
#include "quote.hpp"

namespace {

const Env kEnv = {{"HOME", "/home/someone"}, {"USER", "someone"}};

std::string files_dir, folders_dir, recorder, record;

int parse(int argc, char** argv)
{
    return parse_opt(argc, argv);
}

// What the recorder got when `command` ran in /bin/sh.
std::vector<std::string> run_in_shell(const std::string& command)
{
    std::remove(record.c_str());
    run({"/bin/sh", "-c", command + "\nwait"});
    std::vector<std::string> args;
    std::ifstream in(record, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t start = 0;
    for (std::size_t nul; (nul = text.find('\0', start)) != std::string::npos; start = nul + 1)
        args.push_back(text.substr(start, nul - start));
    return args;
}

// The menu of `dir` as quillfold prints it, read by PekWM: its entries
// other than the top one ("Open in ...").
std::vector<PekNode> listing(const std::string& dir, PekwmVersion version, const std::string& what)
{
    Menu root("d", "");
    RunContext run;
    run.pekwm = version;
    iterateTree(root.makeSubMenu("d", ""), dir, run);
    std::ostringstream out;
    root.printMenu(true, version, out);
    std::vector<PekNode> items;
    try {
        items = parse_pekwm(out.str());
    } catch (const std::exception& e) {
        FUZZ_CHECK(false,
                   std::string("PekWM cannot read the menu: ") + e.what() + "\n" + what + "\n" + printable(out.str()));
    }
    FUZZ_CHECK(items.size() == 1 && items[0].key == "Dynamic" && items[0].children.size() == 1,
               "not one listing: " + what + "\n" + printable(out.str()));
    std::vector<PekNode> entries;
    for (const PekNode& node : items[0].children[0].children) {
        if (node.key == "Entry")
            entries.push_back(node);
    }
    FUZZ_CHECK(entries.size() == 2,
               "entries: " + std::to_string(entries.size()) + ": " + what + "\n" + printable(out.str()));
    return {entries[1]};
}

// Whether this PekwmVersion has the targets "any" and "any_from_0_2", for
// a menu that every release (from 0.2 on) reads the same.
template <class V, class = void> struct HasAnyTarget : std::false_type {
};
template <class V> struct HasAnyTarget<V, std::void_t<decltype(V::any), decltype(V::any_from_0_2)>> : std::true_type {
};

struct Target {
    PekwmVersion target;               // the PekWM written for
    std::vector<PekwmVersion> readers; // the releases that read its menu
    bool any;                          // labels that every release shows the same
    bool eval;                         // actions run as `eval` of their words (0.1.18 reads it too)
};

template <class V = PekwmVersion> std::vector<Target> targets()
{
    std::vector<Target> out;
    for (PekwmVersion v : all_pekwm_versions())
        out.push_back({v, {v}, false, false});
    if constexpr (HasAnyTarget<V>::value) {
        out.push_back({V::any, all_pekwm_versions(), true, true});
        out.push_back({V::any_from_0_2, {V::v0_2, V::v0_3, V::v0_4}, true, false});
    }
    return out;
}

std::string target_name(const Target& t)
{
    return pekwm_version_name(t.target);
}

std::string joined(const std::vector<std::string>& words, std::size_t from)
{
    std::string text;
    for (std::size_t i = from; i < words.size(); ++i)
        text += (i > from ? " " : "") + words[i];
    return text;
}

ShellCommand read_command(const std::string& text, const std::string& what)
{
    std::string why;
    const std::optional<ShellCommand> command = read_simple_command(text, why);
    FUZZ_CHECK(command.has_value(), "the shell would read " + printable(text) + " otherwise (" + why + "): " + what);
    return *command;
}

// The command line that the shell finally runs for the entry's one action
// (`keyword`), as PekWM `reader` runs it. For the targets that every
// release reads the same, an Exec action is `/bin/sh -c 'eval "$@"' sh
// WORDS` and a Dynamic one `eval WORDS`: the shell runs the WORDS joined.
ShellCommand shell_command(const PekNode& entry, PekwmVersion reader, bool eval, const char* keyword,
                           const std::string& what)
{
    std::vector<std::string> warnings;
    const std::vector<PekAction> actions = entry_actions(entry, kEnv, reader, &warnings);
    FUZZ_CHECK(warnings.empty(), "PekWM warns: " + printable(warnings) + ": " + what);
    FUZZ_CHECK(actions.size() == 1 && actions[0].keyword == keyword,
               "actions: " + std::to_string(actions.size()) + " " +
                   (actions.empty() ? std::string() : printable(actions[0].keyword)) + ": " + what);
    const std::vector<std::string> argv = action_argv(actions[0], reader);
    const bool by_shell = argv.size() == 3 && argv[0] == "/bin/sh" && argv[1] == "-c";
    std::string text;
    if (!eval) {
        FUZZ_CHECK(by_shell, "not run by the shell: " + printable(argv) + ": " + what);
        text = argv[2];
    } else if (std::string(keyword) == "Exec") {
        const std::vector<std::string> outer =
            by_shell && reader == PekwmVersion::v0_1 ? read_command(argv[2], what).words : argv;
        FUZZ_CHECK(outer.size() > 4 && outer[0] == "/bin/sh" && outer[1] == "-c" && outer[2] == "eval \"$@\"" &&
                       outer[3] == "sh",
                   "not the eval of its words: " + printable(outer) + ": " + what);
        text = joined(outer, 4);
    } else {
        FUZZ_CHECK(by_shell, "not run by the shell: " + printable(argv) + ": " + what);
        const std::vector<std::string> outer = read_command(argv[2], what).words;
        FUZZ_CHECK(outer.size() > 1 && outer[0] == "eval",
                   "not the eval of its words: " + printable(outer) + ": " + what);
        text = joined(outer, 1);
    }
    const ShellCommand command = read_command(text, what);
    static const bool real = std::getenv("FUZZ_REAL_SHELL") != nullptr;
    if (real) {
        std::vector<std::string> got = run_in_shell(text);
        std::vector<std::string> words(command.words.begin() + 1, command.words.end());
        FUZZ_CHECK(command.words[0] == recorder && got == words, "/bin/sh hands " + printable(got) + ", not " +
                                                                     printable(words) + ", from " + printable(text) +
                                                                     ": " + what);
    }
    return command;
}

} // namespace

// The stand-in of "_" for the targets that every release reads the same,
// where the project has those (weak: null when it has not).
extern const char kUnderscoreStandIn[] __attribute__((weak));

namespace {

// For those targets: "$" as from 0.3 on, and each "_" as its stand-in.
std::string label_for_any(const std::string& text)
{
    std::string out;
    for (char c : label_as_drawn(text, PekwmVersion::v0_3)) {
        if (c == '_' && kUnderscoreStandIn != nullptr)
            out += kUnderscoreStandIn;
        else
            out += c;
    }
    return out;
}

void check_label(const PekNode& entry, const std::string& name, PekwmVersion version, bool any, const std::string& what)
{
    std::vector<std::string> warnings;
    const std::string drawn = drawn_label(entry.value, kEnv, version, &warnings);
    const std::string shown = documented_shown_name(name, options.filename);
    const std::string expected = any ? label_for_any(shown) : label_as_drawn(shown, version);
    FUZZ_CHECK(warnings.empty(), "PekWM warns about the label: " + printable(warnings) + ": " + what);
    FUZZ_CHECK(drawn == expected, "drawn as " + printable(drawn) + ", not " + printable(expected) + ": " + what);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string root = scratch_dir();
    files_dir = root + "/files";
    folders_dir = root + "/folders";
    ::mkdir(files_dir.c_str(), 0755);
    ::mkdir(folders_dir.c_str(), 0755);
    ::mkdir((root + "/bin dir").c_str(), 0755);
    recorder = root + "/bin dir/rec'$x";
    record = root + "/recorded";
    std::ofstream script(recorder);
    script << "#!/bin/sh\n: > " << shell_quote(record + ".part") << "\nfor a in \"$@\"; do printf '%s\\0' \"$a\" >> "
           << shell_quote(record + ".part") << "; done\nmv " << shell_quote(record + ".part") << " "
           << shell_quote(record) << "\n";
    script.close();
    ::chmod(recorder.c_str(), 0755);
    ::unsetenv("PEKWM_CONFIG_PATH");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int length = data[0] & 63;
    const std::string name(reinterpret_cast<const char*>(data) + 1, size - 1);
    // What a file system takes as a name.
    if (name == "." || name == ".." || name.size() > 255 ||
        name.find_first_of(std::string("/\0", 2)) != std::string::npos)
        return 0;
    const std::string file = files_dir + "/" + name;
    const std::string folder = folders_dir + "/" + name;
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
        return 0;
    ::close(fd);
    ::mkdir(folder.c_str(), 0755);

    for (const Target& target : targets()) {
        options = arguments{};
        options.filename = length == 0 ? 1000 : length;
        options.show_hidden = options.show_temp = true; // every name is listed
        options.execapp = shell_quote(recorder);
        options.pekwm = target.any ? "" : pekwm_version_name(target.target);
        ExecPath = recorder;
        const arguments settings = options;
        const PekNode file_entry = listing(files_dir, target.target, "target " + target_name(target))[0];
        const PekNode folder_entry = listing(folders_dir, target.target, "target " + target_name(target))[0];
        for (PekwmVersion version : target.readers) {
            const std::string what = "name " + printable(name) + ", --length " + std::to_string(options.filename) +
                                     ", menu for " + target_name(target) + ", read by PekWM " +
                                     pekwm_version_name(version);
            check_label(file_entry, name, version, target.any, what);
            const char* exec = target.eval || version == PekwmVersion::v0_1 ? "Exec" : "ShellExec";
            const ShellCommand opened = shell_command(file_entry, version, target.eval, exec, what);
            FUZZ_CHECK(opened.background && opened.words == (std::vector<std::string>{recorder, file}),
                       "the file's pick starts " + printable(opened.words) +
                           (opened.background ? "" : " (not in the background)") + ": " + what);

            check_label(folder_entry, name, version, target.any, what);
            const ShellCommand nested = shell_command(folder_entry, version, target.eval, "Dynamic", what);
            FUZZ_CHECK(!nested.background && nested.words.size() > 2 && nested.words[0] == recorder &&
                           nested.words.back() == folder,
                       "the folder's nested run is " + printable(nested.words) + ": " + what);
            options = arguments{};
            const ArgpRun run = run_parser(parse, nested.words);
            FUZZ_CHECK(!run.ended, "the nested run refuses its command line " + printable(nested.words) + ": " +
                                       run.err + ": " + what);
            FUZZ_CHECK(options.path == folder && options.filename == settings.filename &&
                           options.execapp == settings.execapp && options.dirman == settings.dirman &&
                           (target.any || options.pekwm == settings.pekwm),
                       "the nested run reads other settings from " + printable(nested.words) + ": " + what);
            options = settings;
        }
    }
    ::unlink(file.c_str());
    ::rmdir(folder.c_str());
    return 0;
}
