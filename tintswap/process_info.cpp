/*
 * Reads what Linux shows of a process under /proc: its owner, name, state, start time and caught
 * signals, and separately its words, environment, working folder and program. Each call reads the
 * files afresh and keeps nothing, so two calls can see different moments of a process, or even
 * another one that got the same number. What cannot be found is reported by an empty or default
 * value or by false, not by an error.
 */
#include "process_info.hpp"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

#include "helpers.hpp"

namespace {

std::string proc(pid_t pid, const char* file)
{
    return "/proc/" + std::to_string(pid) + "/" + file;
}

std::string link_target(const std::string& path)
{
    char target[4096];
    // readlink writes no closing NUL, so the string is built from the returned length; a target
    // longer than the buffer is cut.
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "";
}

double seconds(clockid_t clock)
{
    timespec now;
    ::clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Fields 3 (state) and 22 (start time) of /proc/PID/stat; the command
// name before them may hold blanks and parentheses.
void read_stat(pid_t pid, ProcessInfo& info)
{
    const std::string stat = read_small_file(proc(pid, "stat"));
    // The last ")" ends the name even when the name holds one itself: in "12 (a) b) S 1" the state
    // is the S two characters after it.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size())
        return;
    info.state = stat[close + 2];
    const char* field = stat.c_str() + close + 2;  // field 3
    // Nineteen steps from blank to blank lead from field 3 to field 22. If the text ends early,
    // `started` keeps its default.
    for (int n = 3; n < 22 && *field; ++n) {
        field = std::strchr(field, ' ');
        if (field == nullptr)
            return;
        ++field;
    }
    // In clock ticks since boot: its age, taken from the time of day.
    const double since_boot = std::strtod(field, nullptr) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    // The time since boot minus the start is the age, which is taken from the time of day: at 5000
    // s since boot, a process started at 4000 s is 1000 s old.
    info.started = seconds(CLOCK_REALTIME) - (seconds(CLOCK_BOOTTIME) - since_boot);
}

unsigned long long caught_signals(pid_t pid)
{
    const std::string status = read_small_file(proc(pid, "status"));
    // The newline ties the match to a line's start, and 8 is the length of the searched text. The
    // hexadecimal mask has bit N-1 set for signal N, so 0x200 means signal 10.
    const std::size_t at = status.find("\nSigCgt:");
    return at == std::string::npos ? 0 : std::strtoull(status.c_str() + at + 8, nullptr, 16);
}

} // namespace

ProcessInfo process_info(pid_t pid)
{
    ProcessInfo info;
    struct stat st;
    // The owner of the /proc folder gives the uid. The process may end after this check, so
    // `exists` can be true while later fields keep their defaults.
    if (pid <= 0 || ::stat(("/proc/" + std::to_string(pid)).c_str(), &st) != 0)
        return info;
    info.exists = true;
    info.uid = st.st_uid;
    info.comm = read_small_file(proc(pid, "comm"));
    if (!info.comm.empty() && info.comm.back() == '\n')
        info.comm.pop_back();
    read_stat(pid, info);
    info.caught = caught_signals(pid);
    return info;
}

std::vector<std::string> process_words(pid_t pid, const char* file)
{
    std::vector<std::string> words;
    const std::string text = read_small_file(proc(pid, file));
    // Each word ends in a NUL. Empty words are kept, as in "a\0\0b\0", which gives "a", "" and
    // "b"; the last NUL adds no further word.
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\0', at);
        if (end == std::string::npos)
            end = text.size();
        words.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

bool process_env(pid_t pid, const std::string& name, std::string& value)
{
    for (const std::string& word : process_words(pid, "environ")) {
        // The "=" must follow directly, so asking for PATH does not match PATHS=x. The size test
        // keeps the index in range.
        if (word.size() > name.size() && word.compare(0, name.size(), name) == 0 && word[name.size()] == '=') {
            value = word.substr(name.size() + 1);
            return true;
        }
    }
    return false;
}

std::string process_cwd(pid_t pid)
{
    return link_target(proc(pid, "cwd"));
}

std::string process_exe(pid_t pid)
{
    // Linux adds " (deleted)" to this target once the program's file has been removed or replaced,
    // as in an upgrade.
    return link_target(proc(pid, "exe"));
}
