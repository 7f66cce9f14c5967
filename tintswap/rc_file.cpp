#include "rc_file.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "dirscan.hpp"
#include "fspath.hpp"

namespace {

std::string failure(const char* what, const std::string& path, int error)
{
    return std::string(what) + " " + path + ": " + std::strerror(error);
}

// The file at the end of a chain of symbolic links, which may not exist yet.
bool resolve_links(std::string path, std::string& target, std::string& error)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            target = path;
            return true;
        }
        std::vector<char> buffer(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0) {
            error = failure("cannot read the link", path, errno);
            return false;
        }
        std::string next(buffer.data(), static_cast<std::size_t>(n));
        if (next.empty() || next.front() != '/') {
            std::size_t slash = path.rfind('/');
            next = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + next;
        }
        path = next;
    }
    error = failure("cannot follow", path, ELOOP);
    return false;
}

bool write_all(int fd, const std::string& content)
{
    std::size_t done = 0;
    while (done < content.size()) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The permission bits of the file being replaced, or the usual ones.
mode_t mode_for(const std::string& target)
{
    struct stat st;
    if (::stat(target.c_str(), &st) == 0)
        return st.st_mode & 07777;
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::string write_new_file(const std::string& target, const std::string& content)
{
    std::size_t slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    std::string temp = path_join(dir, ".gtkrc-2.0.tintswap-XXXXXX");
    int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return failure("cannot create a new file beside", target, errno);

    std::string error;
    if (::fchmod(fd, mode_for(target)) != 0 || !write_all(fd, content))
        error = failure("cannot write", target, errno);
    else if (::fsync(fd) != 0)
        error = failure("cannot flush", target, errno);
    if (::close(fd) != 0 && error.empty())
        error = failure("cannot write", target, errno);
    if (error.empty() && ::rename(temp.c_str(), target.c_str()) != 0)
        error = failure("cannot replace", target, errno);
    if (!error.empty()) {
        ::unlink(temp.c_str());
        return error;
    }
    int dirfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd >= 0) {
        ::fsync(dirfd);
        ::close(dirfd);
    }
    return "";
}

} // namespace

RcRead read_rc(const std::string& path)
{
    PathStatus status = path_status(path);
    if (status.type == PathType::missing)
        return {RcRead::State::absent, "", ""};
    if (status.type == PathType::error)
        return {RcRead::State::failed, "", describe_error("cannot examine", path, status.error)};
    if (status.type != PathType::regular)
        return {RcRead::State::failed, "", "cannot read " + path + ": not a regular file"};

    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {RcRead::State::failed, "", failure("cannot read", path, errno)};
    std::string content;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            int error = errno;
            ::close(fd);
            return {RcRead::State::failed, "", failure("cannot read", path, error)};
        }
        if (n == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return {RcRead::State::read, content, ""};
}

std::string replace_rc(const std::string& path, const std::string& content)
{
    std::string target, error;
    if (!resolve_links(path, target, error))
        return error;
    // Past a file-size limit, write() should fail with EFBIG, not kill us.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    error = write_new_file(target, content);
    std::signal(SIGXFSZ, previous);
    return error;
}
