// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "icon_raster.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fspath.hpp"
#include "xdg_dirs.hpp"

extern char** environ;

namespace {

constexpr std::size_t kMostAtOnce = 16;

double now_seconds()
{
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// A PNG file starts with its signature and holds more than it; it is on
// the disk before its name is, so a crash leaves no empty icon behind.
bool whole_png_on_disk(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    unsigned char head[9] = {};
    const ssize_t n = ::read(fd, head, sizeof head);
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const bool whole = n == static_cast<ssize_t>(sizeof head) && std::memcmp(head, signature, 8) == 0 &&
                       ::fdatasync(fd) == 0;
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
    std::string temporary = png + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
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
