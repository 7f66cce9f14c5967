// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "rc_file.hpp"

#include <cctype>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "dirscan.hpp"
#include "fspath.hpp"
#include "helpers.hpp"
#include "say.hpp"

namespace {

std::string failure(const char* what, const std::string& path, int error)
{
    return describe_error(what, path, std::error_code(error, std::system_category()));
}

// The file at the end of a chain of symbolic links, which may not exist yet.
Result<std::string> resolve_links(std::string path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::vector<char> buffer(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0)
            return Result<std::string>::failure(failure("cannot read the link", path, errno));
        std::string next(buffer.data(), static_cast<std::size_t>(n));
        if (next.empty() || next.front() != '/') {
            std::size_t slash = path.rfind('/');
            next = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + next;
        }
        path = next;
    }
    return Result<std::string>::failure(failure("cannot follow", path, ELOOP));
}

// A modification time whose whole seconds are past those of `before`:
// GTK+ 2.0 re-reads an rc file only when they grew. At most a second
// ahead of the clock, so that a later edit by hand is seen too: a switch
// that comes sooner waits for the clock.
// The clock that stamps files, and that time() reads: the kernel's
// coarse one, which may lag CLOCK_REALTIME by a tick or more under load.
timespec file_clock()
{
    timespec now;
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}

timespec next_mtime(const timespec& before)
{
    timespec now = file_clock();
    if (now.tv_sec > before.tv_sec || before.tv_sec > now.tv_sec + 1)  // far ahead: from the clock again
        return now;
    while (now.tv_sec < before.tv_sec) {
        // To the next second, and on until the coarse clock has turned too.
        const long rest_ns = 1001000000L - now.tv_nsec;
        const timespec rest = {rest_ns / 1000000000L, rest_ns % 1000000000L};
        ::nanosleep(&rest, nullptr);
        now = file_clock();
    }
    return {before.tv_sec + 1, 0};
}

void set_mtime(int dir_fd, const char* name, const timespec& mtime, int flags)
{
    const timespec times[2] = {{0, UTIME_NOW}, mtime};
    ::utimensat(dir_fd, name, times, flags);
}

// The old file's owner, group, permission bits and extended attributes,
// given to the new one as far as the running user may.
void keep_attributes(int fd, const std::string& target, const struct stat* old)
{
    if (old == nullptr) {
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
        return;
    }
    if (old->st_uid != ::geteuid() || old->st_gid != ::getegid()) {
        if (::fchown(fd, old->st_uid, old->st_gid) != 0)
            (void)!::fchown(fd, static_cast<uid_t>(-1), old->st_gid);  // a group of ours, at least
    }
    ::fchmod(fd, old->st_mode & 07777);
    ssize_t size = ::listxattr(target.c_str(), nullptr, 0);
    if (size <= 0)
        return;
    std::vector<char> names(static_cast<std::size_t>(size));
    size = ::listxattr(target.c_str(), names.data(), names.size());
    for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(names.data() + at)) + 1) {
        const char* name = names.data() + at;
        ssize_t length = ::getxattr(target.c_str(), name, nullptr, 0);
        if (length < 0)
            continue;
        std::vector<char> value(static_cast<std::size_t>(length) + 1);
        length = ::getxattr(target.c_str(), name, value.data(), value.size());
        if (length >= 0)
            ::fsetxattr(fd, name, value.data(), static_cast<std::size_t>(length), 0);  // as far as allowed
    }
}

// The new file that a switch writes for `target` is named after it: a
// dot, its name (which may begin with one already), ".tintswap-" and the
// six letters or digits that mkstemp puts there.
std::string temp_prefix(const std::string& target)
{
    std::string name = target.substr(target.rfind('/') + 1);
    return (name.front() == '.' ? "" : ".") + name + ".tintswap-";
}

bool is_temp_name(const char* name, const std::string& prefix)
{
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0 || std::strlen(name) != prefix.size() + 6)
        return false;
    for (const char* c = name + prefix.size(); *c; ++c) {
        if (!std::isalnum(static_cast<unsigned char>(*c)))
            return false;
    }
    return true;
}

// New files that earlier switches left behind when they were killed: a
// switch holds a lock on its new file until it is renamed, so a file of
// that name that can be locked, and is some seconds old, belongs to no
// running switch.
void remove_leftovers(const std::string& dir, const std::string& prefix)
{
    int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* stream = dir_fd < 0 ? nullptr : ::fdopendir(dir_fd);
    if (stream == nullptr) {
        if (dir_fd >= 0)
            ::close(dir_fd);
        return;
    }
    while (const dirent* d = ::readdir(stream)) {
        if (!is_temp_name(d->d_name, prefix))
            continue;
        int fd = ::openat(dir_fd, d->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened, named;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
            opened.st_mtime + 10 < std::time(nullptr) &&  // not one that a switch made just now, not yet locked
            ::fstatat(dir_fd, d->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == opened.st_ino &&
            named.st_dev == opened.st_dev)
            ::unlinkat(dir_fd, d->d_name, 0);
        ::close(fd);
    }
    ::closedir(stream);
}

// `content` in a new file beside `target`, renamed over it; the reason
// when it cannot be (the new file then removed).
Result<void> write_new_file(const std::string& target, const std::string& content, bool newer)
{
    std::size_t slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    const std::string prefix = temp_prefix(target);
    remove_leftovers(dir, prefix);
    std::string temp = path_join(dir, prefix + "XXXXXX");
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return Result<void>::failure(failure("cannot create a new file beside", target, errno));
    ::flock(fd, LOCK_EX);  // ours while it is being written

    struct stat old;
    const bool existed = ::stat(target.c_str(), &old) == 0;
    std::string error;
    if (!write_all(fd, content))
        error = failure("cannot write", target, errno);
    else
        keep_attributes(fd, target, existed ? &old : nullptr);
    if (error.empty() && ::fsync(fd) != 0)
        error = failure("cannot flush", target, errno);
    if (error.empty() && newer) {
        const timespec times[2] = {{0, UTIME_NOW}, next_mtime(existed ? old.st_mtim : timespec{0, 0})};
        ::futimens(fd, times);
    }
    if (error.empty() && ::rename(temp.c_str(), target.c_str()) != 0)
        error = failure("cannot replace", target, errno);
    if (::close(fd) != 0 && error.empty())
        error = failure("cannot write", target, errno);
    if (!error.empty()) {
        ::unlink(temp.c_str());
        return Result<void>::failure(std::move(error));
    }
    int dirfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd >= 0) {
        ::fsync(dirfd);
        ::close(dirfd);
    }
    return {};
}

} // namespace

Result<std::optional<std::string>> read_file_whole(const std::string& path)
{
    using Read = Result<std::optional<std::string>>;
    PathStatus status = path_status(path);
    if (status.type == PathType::missing)
        return Read(std::nullopt);
    if (status.type == PathType::error)
        return Read::failure(describe_error("cannot examine", path, status.error));
    if (status.type != PathType::regular)
        return Read::failure("cannot read " + path + ": not a regular file");
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::string text;
    if (fd < 0 || !read_all(fd, text)) {
        Read failed = Read::failure(failure("cannot read", path, errno));
        if (fd >= 0)
            ::close(fd);
        return failed;
    }
    ::close(fd);
    return Read(std::move(text));
}

Result<void> replace_file(const std::string& path, const std::string& content, FileTime time)
{
    const Result<std::string> resolved = resolve_links(path);
    if (!resolved)
        return Result<void>::failure(resolved.reason());
    const std::string& target = resolved.value();
    struct stat link;
    const bool through_link = target != path && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    // Past a file-size limit, write() should fail with EFBIG, not kill us.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    Result<void> written = write_new_file(target, content, time == FileTime::newer);
    std::signal(SIGXFSZ, previous);
    if (!written)
        return written;
    if (through_link && time == FileTime::newer)  // GTK+ 2.0 looks at the link's own time
        set_mtime(AT_FDCWD, path.c_str(), next_mtime(link.st_mtim), AT_SYMLINK_NOFOLLOW);
    return {};
}

Result<void> may_replace(const std::string& path)
{
    const Result<std::string> resolved = resolve_links(path);
    if (!resolved)
        return Result<void>::failure(resolved.reason());
    const std::string& target = resolved.value();
    struct stat st;
    if (::stat(target.c_str(), &st) == 0 && (st.st_mode & 0222) == 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        return Result<void>::failure(path + " is read-only (mode " + mode +
                                     "), so tintswap leaves it as it is; to switch, make it writable "
                                     "(chmod u+w " + path + ")");
    }
    // The new file is made beside it: in its folder, or, for a file that
    // is not there yet, in folders made down to it (not through a link).
    std::string dir = target.substr(0, target.rfind('/'));
    while (::stat(dir.empty() ? "/" : dir.c_str(), &st) != 0 && errno == ENOENT && target == path && !dir.empty())
        dir.erase(dir.rfind('/') == std::string::npos ? 0 : dir.rfind('/'));
    if (dir.empty())
        dir = "/";
    if (::stat(dir.c_str(), &st) != 0)
        return Result<void>::failure(failure("cannot write in the folder of", target, errno));
    if (!S_ISDIR(st.st_mode))
        return Result<void>::failure(failure("cannot write in the folder of", target, ENOTDIR));
    if (::access(dir.c_str(), W_OK | X_OK) != 0)
        return Result<void>::failure(failure("cannot write a new file in", dir, errno));
    return {};
}

unsigned long other_links(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1 ? st.st_nlink - 1 : 0;
}
