#include "settings_manager.hpp"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "fspath.hpp"
#include "helpers.hpp"
#include "themes.hpp"

extern char** environ;

namespace {

// The NUL-separated words of a /proc file (cmdline, environ).
std::vector<std::string> words_of(const std::string& path)
{
    std::vector<std::string> words;
    std::string text = read_small_file(path);
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\0', at);
        if (end == std::string::npos)
            end = text.size();
        words.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// "host:N.S" as "host:N", so that ":0" and ":0.0" name the same display.
std::string display_of(std::string display)
{
    std::size_t colon = display.rfind(':');
    if (colon == std::string::npos)
        return display;
    std::size_t dot = display.find('.', colon);
    if (dot != std::string::npos)
        display.erase(dot);
    if (display.compare(0, colon, "unix") == 0)
        display.erase(0, colon);
    return display;
}

std::string environment_display(pid_t pid)
{
    for (const std::string& word : words_of("/proc/" + std::to_string(pid) + "/environ")) {
        if (word.compare(0, 8, "DISPLAY=") == 0)
            return display_of(word.substr(8));
    }
    return "";
}

// An installed command: `name` in PATH.
std::string installed(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0, colon; start <= list.size(); start = colon + 1) {
        colon = list.find(':', start);
        if (colon == std::string::npos)
            colon = list.size();
        std::string candidate = path_join(colon > start ? list.substr(start, colon - start) : ".", name);
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}

// The file that a running xsettingsd reads: its -c or --config, else
// ~/.xsettingsd, else ~/.config/xsettingsd/xsettingsd.conf when only that
// one is there.
std::string xsettingsd_config(pid_t pid)
{
    const std::string proc = "/proc/" + std::to_string(pid);
    std::vector<std::string> args = words_of(proc + "/cmdline");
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
    if (!given.empty() && given.front() != '/') {
        char cwd[4096];
        ssize_t n = ::readlink((proc + "/cwd").c_str(), cwd, sizeof cwd);
        if (n > 0)
            given = path_join(std::string(cwd, static_cast<std::size_t>(n)), given);
    }
    if (!given.empty())
        return given;
    const std::string home = path_join(HomePath, ".xsettingsd");
    const std::string xdg = path_join(HomePath, ".config/xsettingsd/xsettingsd.conf");
    if (::access(home.c_str(), F_OK) != 0 && ::access(xdg.c_str(), F_OK) == 0)
        return xdg;
    return home;
}

std::string beside(pid_t pid, const std::string& name)
{
    char exe[4096];
    ssize_t n = ::readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), exe, sizeof exe);
    if (n > 0) {
        std::string path(exe, static_cast<std::size_t>(n));
        std::string candidate = path.substr(0, path.rfind('/') + 1) + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return installed(name);
}

// Runs `argv` (no shell) and waits; its exit status, or -1 when it cannot
// be started.
int run_command(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    if (::posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return -1;
    int status;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

SettingsManager find_settings_manager()
{
    const char* ours = std::getenv("DISPLAY");
    const std::string display = display_of(ours ? ours : "");
    SettingsManager found[5];
    DIR* proc = ::opendir("/proc");
    while (const dirent* d = proc ? ::readdir(proc) : nullptr) {
        if (!std::isdigit(static_cast<unsigned char>(d->d_name[0])))
            continue;
        const pid_t pid = static_cast<pid_t>(std::atol(d->d_name));
        const std::string dir = std::string("/proc/") + d->d_name;
        struct stat st;
        if (::stat(dir.c_str(), &st) != 0 || st.st_uid != ::getuid())
            continue;
        std::string comm = read_small_file(dir + "/comm");
        if (!comm.empty() && comm.back() == '\n')
            comm.pop_back();
        SettingsManager::Kind kind = comm == "xsettingsd"      ? SettingsManager::Kind::xsettingsd
                                     : comm == "pekwm_sys"     ? SettingsManager::Kind::pekwm_sys
                                     : comm == "xfsettingsd"   ? SettingsManager::Kind::xfsettingsd
                                     : comm == "gsd-xsettings" ? SettingsManager::Kind::gnome
                                                               : SettingsManager::Kind::none;
        auto& slot = found[static_cast<int>(kind)];
        if (kind == SettingsManager::Kind::none || slot.pid != 0 || environment_display(pid) != display)
            continue;
        slot.kind = kind;
        slot.pid = pid;
    }
    if (proc)
        ::closedir(proc);

    for (auto kind : {SettingsManager::Kind::xsettingsd, SettingsManager::Kind::pekwm_sys,
                      SettingsManager::Kind::xfsettingsd, SettingsManager::Kind::gnome}) {
        SettingsManager manager = found[static_cast<int>(kind)];
        if (manager.pid == 0)
            continue;
        switch (kind) {
        case SettingsManager::Kind::xsettingsd: manager.config = xsettingsd_config(manager.pid); return manager;
        case SettingsManager::Kind::pekwm_sys: manager.command = beside(manager.pid, "pekwm_ctrl"); return manager;
        case SettingsManager::Kind::xfsettingsd: manager.command = installed("xfconf-query"); break;
        case SettingsManager::Kind::gnome: manager.command = installed("gsettings"); break;
        case SettingsManager::Kind::none: break;
        }
        if (!manager.command.empty())
            return manager;
    }
    return {};
}

std::string describe(const SettingsManager& manager)
{
    const char* names[] = {"no XSETTINGS manager", "xsettingsd", "PekWM's pekwm_sys", "xfsettingsd",
                           "gnome-settings-daemon"};
    std::string text = names[static_cast<int>(manager.kind)];
    if (manager.pid != 0)
        text += " (process " + std::to_string(manager.pid) + ")";
    return text;
}

std::string pekwm_word(const std::string& text)
{
    std::string word;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c)) || c == '\\' || c == '\'' || c == '"')
            word += '\\';
        word += c;
    }
    return word;
}

bool tell_theme(const SettingsManager& manager, const std::string& name, std::string& error)
{
    if (manager.kind == SettingsManager::Kind::none)
        return true;
    if (::kill(manager.pid, 0) != 0 && errno == ESRCH) {
        error = describe(manager) + " is gone";
        return false;
    }
    std::vector<std::vector<std::string>> commands;
    switch (manager.kind) {
    case SettingsManager::Kind::none: return true;
    case SettingsManager::Kind::xsettingsd:
        if (::kill(manager.pid, SIGHUP) != 0) {
            error = describe(manager) + " could not be told to read " + manager.config + ": " + std::strerror(errno);
            return false;
        }
        return true;
    case SettingsManager::Kind::pekwm_sys:
        commands = {{manager.command, "Sys XSet Net/ThemeName " + pekwm_word(name)}, {manager.command, "Sys XSave"}};
        break;
    case SettingsManager::Kind::xfsettingsd:
        commands = {{manager.command, "-c", "xsettings", "-p", "/Net/ThemeName", "-s", name}};
        break;
    case SettingsManager::Kind::gnome:
        commands = {{manager.command, "set", "org.gnome.desktop.interface", "gtk-theme", name}};
        break;
    }
    for (const auto& argv : commands) {
        if (argv[0].empty()) {
            error = describe(manager) + " runs, but its command is not installed";
            return false;
        }
        int status = run_command(argv);
        if (status != 0) {
            error = describe(manager) + ": " + argv[0] + (status < 0 ? " could not be started" : " failed (status " + std::to_string(status) + ")");
            return false;
        }
    }
    return true;
}
