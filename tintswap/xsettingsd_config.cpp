#include "xsettingsd_config.hpp"

#include <unistd.h>
#include <vector>

#include "fspath.hpp"
#include "process_info.hpp"

namespace {

// -c FILE, -cFILE, --config FILE, --config=FILE; the last one counts.
std::string given_config(pid_t pid)
{
    const std::vector<std::string> args = process_words(pid, "cmdline");
    std::string given;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if ((arg == "-c" || arg == "--config") && i + 1 < args.size())
            given = args[++i];
        else if (arg.compare(0, 9, "--config=") == 0)
            given = arg.substr(9);
        else if (arg.compare(0, 2, "-c") == 0 && arg.size() > 2)
            given = arg.substr(2);
    }
    if (!given.empty() && given.front() != '/')
        given = path_join(process_cwd(pid), given);
    return given;
}

bool readable(const std::string& path)
{
    return ::access(path.c_str(), R_OK) == 0;
}

} // namespace

XsettingsdFile xsettingsd_config(pid_t pid)
{
    const std::string given = given_config(pid);
    if (!given.empty())
        return {given, false};
    std::string home, config_home, config_dirs;
    const bool has_home = process_env(pid, "HOME", home) && !home.empty();
    if (has_home && readable(path_join(home, ".xsettingsd")))
        return {path_join(home, ".xsettingsd"), false};
    if (!process_env(pid, "XDG_CONFIG_HOME", config_home) || config_home.empty())
        config_home = has_home ? path_join(home, ".config") : "";
    if (!config_home.empty() && readable(path_join(config_home, "xsettingsd/xsettingsd.conf")))
        return {path_join(config_home, "xsettingsd/xsettingsd.conf"), false};
    if (!process_env(pid, "XDG_CONFIG_DIRS", config_dirs) || config_dirs.empty())
        config_dirs = "/etc";
    for (std::size_t start = 0, colon; start <= config_dirs.size(); start = colon + 1) {
        colon = config_dirs.find(':', start);
        if (colon == std::string::npos)
            colon = config_dirs.size();
        const std::string file = path_join(config_dirs.substr(start, colon - start), "xsettingsd/xsettingsd.conf");
        if (colon > start && readable(file))
            return {file, true};
    }
    return {};
}
