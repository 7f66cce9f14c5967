// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "quillfold_fixture.hpp"

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The fixed environment that pick() and run_dynamic() both hand to entry_actions(), so that
// neither depends on the HOME or USER of whoever runs the tests.
const Env& pekwm_env()
{
    static const Env env = {{"HOME", "/home/someone"}, {"USER", "someone"}};
    return env;
}

} // namespace

const std::string& quillfold_binary()
{
    // Resolved once, at the first call; canonical() throws when the binary does not exist.
    static const std::string path = std::filesystem::canonical(QUILLFOLD_BIN).string();
    return path;
}

RunResult quillfold(const std::vector<std::string>& args, const RunOptions& options)
{
    std::vector<std::string> argv = {quillfold_binary()};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv, options);
}

RunResult quillfold_unprivileged(const TempDir& scratch, const std::vector<std::string>& args)
{
    if (!running_as_root())
        return quillfold(args);
    std::string copy = scratch / "quillfold-copy";
    std::filesystem::copy_file(quillfold_binary(), copy, std::filesystem::copy_options::overwrite_existing);
    ::chmod(copy.c_str(), 0755);
    // The "--" ends setpriv's own options, so that those in `args` reach quillfold.
    std::vector<std::string> argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--", copy};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv);
}

std::string make_deep_folder(const TempDir& tmp, std::size_t length, const std::string& piece,
                             const std::vector<std::string>& inside, struct stat* id)
{
    std::string dir = tmp.path();
    // Each step works relative to the open parent, so no call gets the long path; only one folder
    // is held open between steps.
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    // Each round adds piece.size() + 1 bytes: from a 10-byte start, a `length` of 20 and the piece
    // "abcd" give 15, then 20, and the loop ends. Other lengths can be overshot.
    while (dir.size() < length && fd >= 0) {
        if (::mkdirat(fd, piece.c_str(), 0755) != 0)
            ADD_FAILURE() << "mkdirat " << piece;
        int next = ::openat(fd, piece.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        // A failed openat() leaves -1 here, which ends the loop and is reported below it.
        fd = next;
        dir += "/" + piece;
    }
    if (fd < 0)
        ADD_FAILURE() << "cannot open a folder of " << dir.size() << " bytes";
    for (const std::string& name : inside) {
        if (fd >= 0 && ::mkdirat(fd, name.c_str(), 0755) != 0)
            ADD_FAILURE() << "mkdirat " << name;
    }
    if (id != nullptr && fd >= 0)
        ::fstat(fd, id);
    ::close(fd);
    return dir;
}

PekNode listed_directory(const std::string& menu_text)
{
    std::vector<PekNode> items = parse_pekwm(menu_text);
    if (items.size() != 1 || items[0].key != "Dynamic" || items[0].children.size() != 1 ||
        items[0].children[0].key != "Submenu") {
        // ADD_FAILURE() does not leave the function, so an empty node is returned for the caller
        // to go on with.
        ADD_FAILURE() << "not a one-directory listing:\n" << menu_text;
        return {};
    }
    return items[0].children[0];
}

std::vector<std::string> labels(const PekNode& menu)
{
    std::vector<std::string> out;
    for (const PekNode& node : menu.children) {
        if (node.key == "Entry")
            out.push_back(node.value);
        else if (node.key == "Submenu")
            out.push_back("[" + node.value + "]");
    }
    return out;
}

const PekNode& entry(const PekNode& menu, const std::string& label)
{
    // Looks at direct children only, and the first match wins. The result refers into `menu`,
    // which must outlive it.
    for (const PekNode& node : menu.children) {
        if (node.key == "Entry" && node.value == label)
            return node;
    }
    ADD_FAILURE() << "no entry labelled " << label;
    static const PekNode none;
    return none;
}

Recorder::Recorder(const TempDir& dir) : mScript(dir / "record"), mRecord(dir / "recorded")
{
    std::ofstream script(mScript);
    // Arguments are ended by NUL, so newlines and empty arguments survive. The final mv makes the
    // record appear only once it is complete.
    script << "#!/bin/sh\n"
              ": > '" << mRecord << ".part'\n"
              "for a in \"$@\"; do printf '%s\\0' \"$a\" >> '" << mRecord << ".part'; done\n"
              "mv '" << mRecord << ".part' '" << mRecord << "'\n";
    // Writes out the buffered text before the script can be run.
    script.close();
    ::chmod(mScript.c_str(), 0755);
}

std::vector<std::string> Recorder::pick(const PekNode& node, PekwmVersion version) const
{
    // Without this, an entry that runs nothing would return the arguments of the pick before it.
    std::remove(mRecord.c_str());
    for (const PekAction& action : entry_actions(node, pekwm_env(), version)) {
        std::vector<std::string> argv = action_argv(action, version);
        if (argv.empty() || action.keyword == "Dynamic")
            continue;
        // The shell then ends only after its background command has, so the record is there when
        // it is looked for below.
        if (argv[0] == "/bin/sh")
            argv[2] += "\nwait";  // for the command it starts in the background
        run(argv);
    }
    std::vector<std::string> args;
    if (::access(mRecord.c_str(), F_OK) != 0)
        return args;
    std::string text = read_file(mRecord);
    std::size_t start = 0;
    // For "a\0bc\0" the NULs at 1 and 4 give "a" and "bc"; the search from 5 then finds none.
    for (std::size_t nul; (nul = text.find('\0', start)) != std::string::npos; start = nul + 1)
        args.push_back(text.substr(start, nul - start));
    return args;
}

RunResult run_dynamic(const PekNode& node, PekwmVersion version)
{
    std::vector<PekAction> actions = entry_actions(node, pekwm_env(), version);
    if (actions.size() != 1 || actions[0].keyword != "Dynamic") {
        ADD_FAILURE() << "not a dynamic entry: " << node.value;
        return {};
    }
    return run(action_argv(actions[0], version));
}
