// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "process_info.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "helpers.hpp"

namespace {

// Answers questions about a process from its /proc directory, read afresh at each call with
// nothing kept between calls. Text files are picked apart here, while cwd and exe are symbolic
// links that link_target reads. Unknown facts come back as empty, zero, '?' or false.
std::string proc(pid_t pid, const char* file)
{
    return "/proc/" + std::to_string(pid) + "/" + file;
}

// "/proc/PID/FILE" in `path`, without allocating: PekWM's detection asks
// this of every ancestor on each run.
const char* proc_path(pid_t pid, const char* file, char (&path)[64])
{
    char* at = std::copy_n("/proc/", 6, path);
    at = std::to_chars(at, path + 32, pid).ptr;  // as std::to_string writes it
    *at++ = '/';
    const std::size_t length = std::strlen(file);
    if (static_cast<std::size_t>(path + sizeof path - at) <= length)
        return "";
    *std::copy_n(file, length, at) = '\0';
    return path;
}

std::string link_target(const char* path)
{
    char target[4096];
    const ssize_t n = ::readlink(path, target, sizeof target);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "";
}

// /proc/PID/stat after the command name, which may hold blanks and
// parentheses: "S 1234 ..." (state, parent, ...); "" when unknown.
std::string stat_fields(pid_t pid)
{
    const std::string stat = read_small_file(proc(pid, "stat"));
    // The last ')' ends the name even if the name holds one: "7 (a) b) S 1" gives "S 1".
    const std::size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? "" : stat.substr(close + 2);
}

// The parent in /proc/PID/stat ("PID (NAME) S PARENT ..."), or 0, read
// with one read(2) into a buffer on the stack: the file is a few hundred
// bytes, and a regular one (no status asked).
pid_t stat_parent(pid_t pid)
{
    char path[64];
    const int fd = ::open(proc_path(pid, "stat", path), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return 0;
    char stat[4096];
    ssize_t n;
    while ((n = ::read(fd, stat, sizeof stat - 1)) < 0 && errno == EINTR) {
    }
    ::close(fd);
    if (n >= static_cast<ssize_t>(sizeof stat - 1)) {  // longer than any: read whole
        const std::string fields = stat_fields(pid);
        return fields.size() > 2 ? static_cast<pid_t>(std::atol(fields.c_str() + 2)) : 0;
    }
    if (n <= 0)
        return 0;
    stat[n] = '\0';
    const char* close = static_cast<const char*>(::memrchr(stat, ')', static_cast<std::size_t>(n)));
    if (close == nullptr || close + 4 >= stat + n)  // "S P" after ") " at least
        return 0;
    return static_cast<pid_t>(std::atol(close + 4));
}

char state_of(pid_t pid)
{
    const std::string fields = stat_fields(pid);
    return fields.empty() ? '?' : fields[0];
}

unsigned long long caught_signals(pid_t pid)
{
    const std::string status = read_small_file(proc(pid, "status"));
    const std::size_t at = status.find("\nSigCgt:");
    // The 8 skips the newline and "SigCgt:"; strtoull passes the blank space after it and reads
    // the mask as hexadecimal.
    return at == std::string::npos ? 0 : std::strtoull(status.c_str() + at + 8, nullptr, 16);
}

} // namespace

ProcessInfo process_info(pid_t pid)
{
    ProcessInfo info;
    struct stat st;
    if (pid <= 0 || ::stat(("/proc/" + std::to_string(pid)).c_str(), &st) != 0)
        return info;
    info.exists = true;
    info.uid = st.st_uid;
    info.comm = process_comm(pid);
    info.state = state_of(pid);
    info.caught = caught_signals(pid);
    return info;
}

std::vector<std::string> process_words(pid_t pid, const char* file)
{
    std::vector<std::string> words;
    const std::string text = read_small_file(proc(pid, file));
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\0', at);
        // The last word may lack its NUL; empty words between two NULs are kept.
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
        // The size test keeps word[name.size()] in range, and the '=' stops PATH from matching
        // "PATHS=x". On no match, value stays untouched.
        if (word.size() > name.size() && word.compare(0, name.size(), name) == 0 && word[name.size()] == '=') {
            value = word.substr(name.size() + 1);
            return true;
        }
    }
    return false;
}

std::string process_cwd(pid_t pid)
{
    return link_target(proc(pid, "cwd").c_str());
}

std::string process_comm(pid_t pid)
{
    std::string comm = read_small_file(proc(pid, "comm"));
    if (!comm.empty() && comm.back() == '\n')
        comm.pop_back();
    return comm;
}

std::string process_exe(pid_t pid)
{
    char path[64];
    return link_target(proc_path(pid, "exe", path));
}

pid_t process_parent(pid_t pid)
{
    return stat_parent(pid);
}
