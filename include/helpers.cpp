// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "helpers.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <iterator>
#include <vector>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "say.hpp"

// Finds the program's own path and the user's home, reads files up to a limit, and handles small
// strings and sets of them. File reading is layered: read_small_file sets a limit for
// read_regular_file, which checks the file and leaves the loop to read_all. home_directory prefers
// HOME and falls back on home_of_user, whose static variant goes through the same file reader. The
// set functions all depend on the order that ltstr defines.
std::string get_selfpath(bool debug)
{
    return read_selfpath("/proc/self/exe", debug);
}

std::string read_selfpath(const char* link, bool debug)
{
    char buffer[2048];
    ssize_t length = ::readlink(link, buffer, sizeof buffer);
    // readlink cuts a long target without saying so and adds no NUL, so a completely filled buffer
    // counts as failure; 2047 bytes is the longest path accepted.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) {
        if (debug)
            say("Could not get executable path.");
        return "";
    }
    std::string path(buffer, static_cast<std::size_t>(length));
    // Replaced while it runs (a package upgrade): the link names the old
    // file as "PATH (deleted)"; the menus' commands run the new one.
    const std::string deleted = " (deleted)";
    // The suffix goes only when no file has the full name, so a program really called "x
    // (deleted)" keeps it.
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0 &&
        ::access(path.c_str(), F_OK) != 0)
        path.erase(path.size() - deleted.size());
    if (debug)
        say("Found executable path: " + path);
    return path;
}

bool read_all(int fd, std::string& text, std::size_t most)
{
    char buffer[65536];
    for (std::size_t got = 0; got < most;) {
        // Asking for no more than what remains keeps `text` from growing by more than `most`
        // bytes.
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, most - got));
        // A signal came before any data; the read is simply tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
        got += static_cast<std::size_t>(n);
    }
    return true;
}

std::string read_regular_file(const std::string& path, std::size_t most)
{
    // Without O_NONBLOCK, opening a pipe that has no writer would hang before its type could be
    // checked.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return "";
    std::string text;
    struct stat st;
    // The type is asked of the open descriptor, so it is that of the very file being read, even if
    // the path changes meanwhile.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        read_all(fd, text, most);
    ::close(fd);
    return text;
}

std::string read_small_file(const std::string& path)
{
    return read_regular_file(path, std::size_t{1} << 20);
}

namespace {

#ifdef QF_STATIC_PROGRAMS
// A static program reads /etc/passwd itself: the C library's user
// database would load its NSS modules, shared libraries, at run time.
std::string home_of_user(uid_t uid)
{
    const std::string passwd = read_regular_file("/etc/passwd", SIZE_MAX);
    const std::string id = std::to_string(uid);
    for (std::size_t start = 0; start < passwd.size();) {
        std::size_t end = passwd.find('\n', start);
        if (end == std::string::npos)
            end = passwd.size();
        std::vector<std::string> fields;  // name:password:uid:gid:gecos:home:shell
        // `at` may equal `end`, so an empty last field still counts; after the last field `at` is
        // end + 1 and the loop stops.
        for (std::size_t at = start; at <= end;) {
            std::size_t colon = passwd.find(':', at);
            if (colon == std::string::npos || colon > end)
                colon = end;
            fields.push_back(passwd.substr(at, colon - at));
            at = colon + 1;
        }
        // In "u:x:1000:1000::/home/u:/bin/sh" field 2 is "1000" and field 5 "/home/u". Lines too
        // short to hold a home are passed over, and the first match wins.
        if (fields.size() >= 6 && fields[2] == id)
            return fields[5];
        start = end + 1;
    }
    return "";
}
#else
// The C library's user database (/etc/passwd, or what nsswitch.conf names).
std::string home_of_user(uid_t uid)
{
    // sysconf gives -1 when it has no figure; 1024 is then a first size that the loop can enlarge.
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
    struct passwd entry;
    struct passwd* found = nullptr;
    int status;
    // ERANGE asks for more room; doubling stops once the buffer has reached 1 MiB.
    while ((status = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < (std::size_t{1} << 20))
        buffer.resize(buffer.size() * 2);
    // Status 0 with `found` null means no such user. pw_dir points into `buffer`, so it is copied
    // into the returned string before the buffer goes.
    return status == 0 && found != nullptr && found->pw_dir != nullptr ? found->pw_dir : "";
}
#endif

} // namespace

Result<std::string> home_directory()
{
    const char* home = std::getenv("HOME");
    // Testing the first character also turns down an empty HOME.
    if (home != nullptr && home[0] == '/')
        return std::string(home);
    const std::string account = home_of_user(::getuid());
    if (!account.empty() && account[0] == '/')
        return account;
    return Result<std::string>::failure(
        std::string("HOME is ") + (home ? "not a path from the root ('" + std::string(home) + "')" : "not set") +
        " and user " + std::to_string(::getuid()) + " has no home directory in /etc/passwd");
}

bool atob(std::string s, bool def)
{
    // The match is exact: "True" or "true " gives `def`.
    if (s == "true")
        return true;
    if (s == "false")
        return false;
    return def;
}

void strip_spaces(std::string& str)
{
    std::size_t first = str.find_first_not_of(" \t");
    if (first == std::string::npos) {
        str.clear();
        return;
    }
    std::size_t last = str.find_last_not_of(" \t");
    // For "  ab " first is 2 and last 3, so two characters are kept.
    str = str.substr(first, last - first + 1);
}

bool ltstr::operator()(std::string s1, std::string s2) const
{
    return std::strcmp(s1.c_str(), s2.c_str()) < 0;
}

bool SetInSet(StringSet set1, StringSet set2, StringSet& tmpset)
{
    // set_intersection needs both ranges sorted by the comparison it is given, hence ltstr here
    // too. `tmpset` is not cleared first, so members it already had also make the result true.
    std::set_intersection(set1.begin(), set1.end(), set2.begin(), set2.end(),
                          std::inserter(tmpset, tmpset.end()), ltstr());
    return !tmpset.empty();
}

void splitCategories(StringSet& sset, std::string s)
{
    std::size_t start = 0;
    // "A; B;" gives "A", " B" and an empty last piece, which is skipped; `start` then passes the
    // size and ends the loop.
    while (start <= s.size()) {
        std::size_t end = s.find(';', start);
        if (end == std::string::npos)
            end = s.size();
        std::string piece = s.substr(start, end - start);
        if (!piece.empty()) {
            strip_spaces(piece);
            sset.insert(piece);
        }
        start = end + 1;
    }
}
