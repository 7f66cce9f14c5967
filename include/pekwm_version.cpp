#include "pekwm_version.hpp"

#include <argp.h>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "helpers.hpp"

PekwmVersion TargetPekwm = PekwmVersion::v0_1;

namespace {

// Digits at the front of `text`, consumed; nothing when there are none.
std::optional<unsigned long> take_number(std::string_view& text)
{
    std::size_t digits = 0;
    unsigned long value = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        if (value > 100000)
            return std::nullopt;
        value = value * 10 + static_cast<unsigned long>(text[digits] - '0');
        ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    text.remove_prefix(digits);
    return value;
}

} // namespace

std::optional<PekwmVersion> parse_pekwm_version(std::string_view text)
{
    auto major = take_number(text);
    if (!major || text.empty() || text.front() != '.')
        return std::nullopt;
    text.remove_prefix(1);
    auto minor = take_number(text);
    if (!minor)
        return std::nullopt;
    if (!text.empty()) {  // a release number, nothing more
        if (text.front() != '.')
            return std::nullopt;
        text.remove_prefix(1);
        if (!take_number(text) || !text.empty())
            return std::nullopt;
    }
    if (*major > 0 || *minor >= 4)
        return PekwmVersion::v0_4;
    switch (*minor) {
    case 3: return PekwmVersion::v0_3;
    case 2: return PekwmVersion::v0_2;
    default: return PekwmVersion::v0_1;
    }
}

const char* pekwm_version_name(PekwmVersion version)
{
    switch (version) {
    case PekwmVersion::v0_1: return "0.1";
    case PekwmVersion::v0_2: return "0.2";
    case PekwmVersion::v0_3: return "0.3";
    case PekwmVersion::v0_4: return "0.4";
    }
    return "0.1";
}

void take_pekwm_option(const argp_state* state, const char* arg, std::string& into)
{
    std::optional<PekwmVersion> version = parse_pekwm_version(arg);
    if (!version)
        argp_error(state, "--pekwm: '%s' is not a PekWM version, such as 0.1.18 or 0.4.1", arg);
    else
        into = pekwm_version_name(*version);
}

PekwmVersion version_from_signs(const PekwmSigns& signs)
{
    if (!signs.config_path)
        return PekwmVersion::v0_1;
    if (signs.wm_found && signs.sys_beside)
        return PekwmVersion::v0_4;
    if (signs.wm_found && signs.path_prefixed)
        return PekwmVersion::v0_3;
    return PekwmVersion::v0_2;
}

namespace {

std::string exe_of(pid_t pid)
{
    char buffer[4096];
    std::string link = "/proc/" + std::to_string(pid) + "/exe";
    ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "";
}

// The parent of `pid`, from "pid (name) state ppid ...", or 0.
pid_t parent_of(pid_t pid)
{
    std::string stat = read_small_file("/proc/" + std::to_string(pid) + "/stat");
    std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 4 >= stat.size())
        return 0;
    return static_cast<pid_t>(std::atol(stat.c_str() + close + 4));
}

// PATH in the environment that `pid` was started with; nothing when unset.
std::optional<std::string> start_path_of(pid_t pid)
{
    std::string environ = read_small_file("/proc/" + std::to_string(pid) + "/environ");
    for (std::size_t at = 0; at < environ.size();) {
        std::size_t end = environ.find('\0', at);
        if (end == std::string::npos)
            end = environ.size();
        if (environ.compare(at, 5, "PATH=") == 0)
            return environ.substr(at + 5, end - at - 5);
        at = end + 1;
    }
    return std::nullopt;
}

bool ends_with(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

PekwmSigns read_pekwm_signs()
{
    PekwmSigns signs;
    const char* config = std::getenv("PEKWM_CONFIG_PATH");
    signs.config_path = config != nullptr && *config != '\0';
    if (!signs.config_path)
        return signs;

    // PekWM starts us through /bin/sh, or a terminal that it started does.
    pid_t pid = ::getppid();
    for (int level = 0; level < 8 && pid > 1; ++level, pid = parent_of(pid)) {
        std::string exe = exe_of(pid);
        if (ends_with(exe, " (deleted)"))  // upgraded while it runs
            exe.resize(exe.size() - 10);
        if (!ends_with(exe, "/pekwm_wm"))
            continue;
        signs.wm_found = true;
        struct stat st;
        std::string sys = exe.substr(0, exe.size() - 8) + "pekwm_sys";
        signs.sys_beside = ::stat(sys.c_str(), &st) == 0;
        const char* ours = std::getenv("PATH");
        if (ours != nullptr) {
            const std::string path = ours;
            const std::string wm_path = start_path_of(pid).value_or("");
            signs.path_prefixed = path.size() > wm_path.size() && ends_with(path, ":" + wm_path);
        }
        break;
    }
    return signs;
}

PekwmVersion detect_pekwm_version()
{
    return version_from_signs(read_pekwm_signs());
}

PekwmVersion chosen_pekwm_version(const std::string& given)
{
    if (given.empty())
        return detect_pekwm_version();
    return parse_pekwm_version(given).value_or(PekwmVersion::v0_1);
}

std::string pekwm_option_text(bool given)
{
    if (!given && TargetPekwm == PekwmVersion::v0_1)
        return "";
    return std::string(" --pekwm=") + pekwm_version_name(TargetPekwm);
}
