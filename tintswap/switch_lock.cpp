// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "switch_lock.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "fspath.hpp"
#include "themes.hpp"
#include "xdg_dirs.hpp"

namespace {

// A folder of the user's own for the lock: the runtime folder, which goes
// with the session, else the cache folder.
std::string lock_folder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st;
    if (runtime != nullptr && runtime[0] == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == ::geteuid())
        return runtime;
    const std::string folder = xdg_cache_home(HomePath);
    ::mkdir(folder.c_str(), 0700);
    return folder;
}

void wake_up(int) {}

// The count of picks, the process of the last one, and the latest pick
// that has switched.
struct Picks {
    unsigned long long count = 0;
    pid_t last = 0;
    unsigned long long switched = 0;
};

enum class Count { read, add, switched };

// The picks, read and, with `add`, counted up by this one, or, with
// `switched`, `ticket` kept as the latest that switched, under their lock.
Picks picks(int fd, Count count, unsigned long long ticket = 0)
{
    Picks now;
    if (::flock(fd, LOCK_EX) != 0)
        return {};
    if (::pread(fd, &now, sizeof now, 0) != static_cast<ssize_t>(sizeof now))
        now = {};
    if (count != Count::read) {
        if (count == Count::add) {
            ++now.count;
            now.last = ::getpid();
        } else if (ticket > now.switched) {
            now.switched = ticket;
        }
        if (::pwrite(fd, &now, sizeof now, 0) != static_cast<ssize_t>(sizeof now))
            now = {};
    }
    ::flock(fd, LOCK_UN);
    return now;
}

// A later pick still to come: a tintswap that runs (not a zombie, whose
// parent has not reaped it yet).
bool still_runs(pid_t pid)
{
    if (pid <= 0)
        return false;
    char stat[256] = "";
    const int fd = ::open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    const ssize_t n = fd < 0 ? -1 : ::read(fd, stat, sizeof stat - 1);
    if (fd >= 0)
        ::close(fd);
    const char* close = n > 0 ? std::strrchr(stat, ')') : nullptr;
    return close != nullptr && std::strncmp(stat, (std::to_string(pid) + " (tintswap").c_str(),
                                            std::to_string(pid).size() + 10) == 0 &&
           close[1] == ' ' && close[2] != 'Z' && close[2] != 'X';
}

} // namespace

Result<void> SwitchLock::take(double seconds, const std::string& kind)
{
    const std::string folder = lock_folder();
    const std::string counted = kind.empty() ? "tintswap.picks" : "tintswap-" + kind + ".picks";
    mPicks = ::open(path_join(folder, counted).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (mPicks >= 0)
        mTicket = picks(mPicks, Count::add).count;
    const std::string path = path_join(folder, "tintswap.lock");
    mFd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (mFd < 0)  // a home that cannot be written: the switch fails at its files, and says why
        return {};
    // A timer breaks the wait: flock then fails with EINTR.
    struct sigaction action = {}, previous;
    action.sa_handler = wake_up;
    ::sigaction(SIGALRM, &action, &previous);
    itimerval timer = {};
    // Whole seconds, then the rest: no libm, which a packaged listing would load.
    timer.it_value.tv_sec = static_cast<time_t>(seconds);
    timer.it_value.tv_usec = static_cast<suseconds_t>((seconds - static_cast<double>(timer.it_value.tv_sec)) * 1e6);
    ::setitimer(ITIMER_REAL, &timer, nullptr);
    const int locked = ::flock(mFd, LOCK_EX);
    const int reason = errno;
    const itimerval off = {};
    ::setitimer(ITIMER_REAL, &off, nullptr);
    ::sigaction(SIGALRM, &previous, nullptr);
    if (locked == 0)
        return {};
    std::string error = reason == EINTR ? "another switch has held " + path + " for " +
                                              std::to_string(static_cast<int>(seconds)) +
                                              " s; it may hang (see ps -C tintswap)"
                                        : "cannot lock " + path + ": " + std::strerror(reason);
    ::close(mFd);
    mFd = -1;
    return Result<void>::failure(std::move(error));
}

bool SwitchLock::superseded()
{
    if (mPicks < 0 || mTicket == 0)
        return false;
    const Picks now = picks(mPicks, Count::read);
    // A later pick that got the lock first and has switched has ended by now.
    return now.switched > mTicket || (now.count != mTicket && still_runs(now.last));
}

void SwitchLock::switching()
{
    if (mPicks >= 0 && mTicket != 0)
        picks(mPicks, Count::switched, mTicket);
}

SwitchLock::~SwitchLock()
{
    if (mFd >= 0)
        ::close(mFd);
    if (mPicks >= 0)
        ::close(mPicks);
}
