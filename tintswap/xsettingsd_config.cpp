// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "xsettingsd_config.hpp"

#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "fspath.hpp"
#include "process_info.hpp"
#include "xdg_dirs.hpp"

namespace {

// -c FILE, -cFILE, --config FILE, --config=FILE; the last one counts.
std::string given_config(pid_t pid)
{
    const std::vector<std::string> args = process_words(pid, "cmdline");
    std::string given;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // getopt_long takes any start of --config that is long enough.
        const std::string name = arg.substr(0, arg.find('='));
        // At least three characters, so that a bare -- is not taken; --c and --conf=FILE both
        // match.
        const bool config = name.size() >= 3 && std::string("--config").compare(0, name.size(), name) == 0;
        // name == arg means that there is no =, so the file is the next word, which ++i steps
        // over. With no next word the option is ignored.
        if ((arg == "-c" || (config && name == arg)) && i + 1 < args.size())
            given = args[++i];
        else if (config && name != arg)
            given = arg.substr(name.size() + 1);
        else if (arg.compare(0, 2, "-c") == 0 && arg.size() > 2)
            given = arg.substr(2);
    }
    // A relative path counts from the folder of that process, not from the one this program runs
    // in.
    if (!given.empty() && given.front() != '/')
        given = path_join(process_cwd(pid), given);
    return given;
}

bool readable(const std::string& path)
{
    return ::access(path.c_str(), R_OK) == 0;
}

// A file of the system's (below a folder of XDG_CONFIG_DIRS) or of
// another user's is for more than this user.
bool shared_file(const std::string& path, const std::string& config_dirs)
{
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && st.st_uid != ::getuid())
        return true;
    // The added slash compares whole folder names: for /etc/xdg, /etc/xdg/a matches and
    // /etc/xdg2/a does not.
    for (const std::string& dir : split_list(config_dirs)) {
        if (path.compare(0, dir.size() + 1, dir + "/") == 0)
            return true;
    }
    return false;
}

} // namespace

XsettingsdFile xsettingsd_config(pid_t pid)
{
    std::string config_dirs;
    // An empty variable counts as unset, here and for the two below.
    if (!process_env(pid, "XDG_CONFIG_DIRS", config_dirs) || config_dirs.empty())
        config_dirs = "/etc";
    const std::string given = given_config(pid);
    // Returned without testing that it can be read, so no other place stands in for a file given
    // on the command line. It may lie anywhere, hence the call of shared_file.
    if (!given.empty())
        return {given, shared_file(given, config_dirs)};
    std::string home, config_home;
    const bool has_home = process_env(pid, "HOME", home) && !home.empty();
    if (has_home && readable(path_join(home, ".xsettingsd")))
        return {path_join(home, ".xsettingsd"), false};
    // With no home either, this stays empty and the next test passes over the user's configuration
    // folder.
    if (!process_env(pid, "XDG_CONFIG_HOME", config_home) || config_home.empty())
        config_home = has_home ? path_join(home, ".config") : "";
    if (!config_home.empty() && readable(path_join(config_home, "xsettingsd/xsettingsd.conf")))
        return {path_join(config_home, "xsettingsd/xsettingsd.conf"), false};
    for (const std::string& dir : split_list(config_dirs)) {
        const std::string file = path_join(dir, "xsettingsd/xsettingsd.conf");
        if (readable(file))
            return {file, true};
    }
    return {};
}
