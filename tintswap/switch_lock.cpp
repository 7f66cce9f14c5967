#include "switch_lock.hpp"

#include <cerrno>
#include <cmath>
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
    const char* cache = std::getenv("XDG_CACHE_HOME");
    std::string folder = cache != nullptr && cache[0] == '/' ? cache : path_join(HomePath, ".cache");
    ::mkdir(folder.c_str(), 0700);
    return folder;
}

void wake_up(int) {}

// The count of picks, read and, with `add`, counted up, under its lock.
unsigned long long picks(int fd, bool add)
{
    unsigned long long count = 0;
    if (::flock(fd, LOCK_EX) != 0)
        return 0;
    if (::pread(fd, &count, sizeof count, 0) != static_cast<ssize_t>(sizeof count))
        count = 0;
    if (add) {
        ++count;
        if (::pwrite(fd, &count, sizeof count, 0) != static_cast<ssize_t>(sizeof count))
            count = 0;
    }
    ::flock(fd, LOCK_UN);
    return count;
}

} // namespace

bool SwitchLock::take(double seconds, std::string& error)
{
    const std::string folder = lock_folder();
    mPicks = ::open(path_join(folder, "tintswap.picks").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (mPicks >= 0)
        mTicket = picks(mPicks, true);
    const std::string path = path_join(folder, "tintswap.lock");
    mFd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (mFd < 0)  // a home that cannot be written: the switch fails at its files, and says why
        return true;
    // A timer breaks the wait: flock then fails with EINTR.
    struct sigaction action = {}, previous;
    action.sa_handler = wake_up;
    ::sigaction(SIGALRM, &action, &previous);
    itimerval timer = {};
    timer.it_value.tv_sec = static_cast<time_t>(seconds);
    timer.it_value.tv_usec = static_cast<suseconds_t>(std::fmod(seconds, 1.0) * 1e6);
    ::setitimer(ITIMER_REAL, &timer, nullptr);
    const int locked = ::flock(mFd, LOCK_EX);
    const int reason = errno;
    const itimerval off = {};
    ::setitimer(ITIMER_REAL, &off, nullptr);
    ::sigaction(SIGALRM, &previous, nullptr);
    if (locked == 0)
        return true;
    error = reason == EINTR ? "another switch has held " + path + " for " + std::to_string(static_cast<int>(seconds)) +
                                  " s; it may hang (see ps -C tintswap)"
                            : "cannot lock " + path + ": " + std::strerror(reason);
    ::close(mFd);
    mFd = -1;
    return false;
}

bool SwitchLock::superseded()
{
    return mPicks >= 0 && mTicket != 0 && picks(mPicks, false) != mTicket;
}

SwitchLock::~SwitchLock()
{
    if (mFd >= 0)
        ::close(mFd);
    if (mPicks >= 0)
        ::close(mPicks);
}
