// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "icon_raster.hpp"

#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cache_file.hpp"
#include "fspath.hpp"
#include "xdg_dirs.hpp"

namespace {

constexpr std::size_t kMostAtOnce = 16;

double now_seconds()
{
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
const unsigned char kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};

std::uint32_t be32(const unsigned char* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

constexpr std::size_t kReadWhole = 16 * 1024;

// The PNG read by `fd` has its signature, then chunks that end with IEND
// at its very end (an icon's few hundred bytes, read whole); a larger one
// its signature and IEND last.
bool whole_png(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_size < 8 + 25 + 12)
        return false;
    const auto size = static_cast<std::size_t>(st.st_size);
    if (size > kReadWhole) {
        unsigned char head[8], tail[12];
        return ::pread(fd, head, 8, 0) == 8 && ::pread(fd, tail, 12, st.st_size - 12) == 12 &&
               std::memcmp(head, kSignature, 8) == 0 && std::memcmp(tail, kEnd, 12) == 0;
    }
    unsigned char bytes[kReadWhole];
    if (::pread(fd, bytes, size, 0) != static_cast<ssize_t>(size) || std::memcmp(bytes, kSignature, 8) != 0)
        return false;
    for (std::size_t at = 8; at + 12 <= size;) {
        const std::size_t length = be32(bytes + at);
        if (length > size - at - 12)
            return false;
        at += 12 + length;
        if (std::memcmp(bytes + at - 8 - length, "IEND", 4) == 0)
            return at == size;
    }
    return false;
}

// A PNG on the disk, whole, before its name is: a crash leaves no part of
// an icon behind.
bool whole_png_on_disk(const std::string& path)
{
    const int fd = open_own_file(path);
    if (fd < 0)
        return false;
    const bool whole = whole_png(fd) && ::fdatasync(fd) == 0;
    ::close(fd);
    return whole;
}

// Room for a few icons where `file` goes: else a refusal is the disk's.
bool room_beside(const std::string& file)
{
    struct statvfs fs;
    const std::string folder = file.substr(0, file.rfind('/') + 1);
    return ::statvfs(folder.c_str(), &fs) == 0 && static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize > (1u << 20);
}

} // namespace

bool IconRaster::whole(const std::string& png)
{
    const int fd = open_own_file(png);
    if (fd < 0)
        return false;
    const bool ok = whole_png(fd);
    ::close(fd);
    return ok;
}

std::string IconRaster::find_program()
{
    const char* path = std::getenv("PATH");
    for (const std::string& folder : split_list(path != nullptr ? path : "/usr/bin:/bin")) {
        const std::string program = path_join(folder, "rsvg-convert");
        if (folder.front() == '/' && ::access(program.c_str(), X_OK) == 0)
            return program;
    }
    return "";
}

IconRaster::~IconRaster()
{
    mSeconds = 0;
    finish();
}

bool IconRaster::start(const std::string& svg, const std::string& png, int size)
{
    if (mProgram.empty())
        return false;
    if (mStarted < 0)
        mStarted = now_seconds();
    while (mJobs.size() >= kMostAtOnce) {  // a folder of many types: a few at a time
        if (!waitForOne(true))
            return false;  // the time is up
    }
    if (now_seconds() >= deadline())
        return false;
    std::string temporary;
    const int fd = make_temporary(png, temporary);
    if (fd < 0)
        return false;
    ::close(fd);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Nothing of it reaches the menu on standard output.
    for (int stream = 0; stream < 3; ++stream)
        posix_spawn_file_actions_addopen(&actions, stream, "/dev/null", stream == 0 ? O_RDONLY : O_WRONLY, 0);
    const std::string width = std::to_string(size);
    const char* argv[] = {mProgram.c_str(), "-w", width.c_str(), "-h", width.c_str(), "-f", "png",
                          "-o", temporary.c_str(), svg.c_str(), nullptr};
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, mProgram.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    mJobs.push_back({pid, temporary, png});
    return true;
}

// Reaps the jobs that have ended, and with `block` waits until one has;
// false when the time ran out first (the jobs left are then ended).
bool IconRaster::waitForOne(bool block)
{
    for (;;) {
        bool reaped = false;
        for (std::size_t i = 0; i < mJobs.size();) {
            int status = 0;
            const pid_t done = ::waitpid(mJobs[i].pid, &status, WNOHANG);
            if (done == 0) {
                ++i;
                continue;
            }
            end(mJobs[i], done > 0 ? status : -1);
            mJobs.erase(mJobs.begin() + static_cast<std::ptrdiff_t>(i));
            reaped = true;
        }
        if (reaped || !block || mJobs.empty())
            return true;
        if (now_seconds() >= deadline()) {  // an icon that takes this long gets none
            for (const Job& job : mJobs) {
                ::kill(job.pid, SIGKILL);
                while (::waitpid(job.pid, nullptr, 0) < 0 && errno == EINTR) {
                }
                end(job, -1);
            }
            mJobs.clear();
            return false;
        }
        const timespec pause = {0, 500 * 1000};
        ::nanosleep(&pause, nullptr);
    }
}

// `status` of the ended job, -1 when it was ended by us or lost.
void IconRaster::end(const Job& job, int status)
{
    const bool exited = status != -1 && WIFEXITED(status);
    if (exited && WEXITSTATUS(status) == 0 && whole_png_on_disk(job.temporary) &&
        ::rename(job.temporary.c_str(), job.png.c_str()) == 0)
        return;
    ::unlink(job.temporary.c_str());
    mFailed.push_back(job.png);
    if (exited && WEXITSTATUS(status) != 0 && room_beside(job.png))
        mRefused.push_back(job.png);
}

std::vector<std::string> IconRaster::finish(std::vector<std::string>* lasting)
{
    while (!mJobs.empty() && waitForOne(true)) {
    }
    std::vector<std::string> failed;
    failed.swap(mFailed);
    if (lasting != nullptr)
        lasting->swap(mRefused);
    mRefused.clear();
    return failed;
}
