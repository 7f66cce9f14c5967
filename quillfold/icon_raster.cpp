#include "icon_raster.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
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

// A whole PNG file starts with its signature and holds more than it.
bool looks_like_png(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    unsigned char head[9] = {};
    const ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return n == static_cast<ssize_t>(sizeof head) && std::memcmp(head, signature, 8) == 0;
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
    finish(0);
}

bool IconRaster::start(const std::string& svg, const std::string& png, int size)
{
    if (mProgram.empty())
        return false;
    if (mJobs.size() >= kMostAtOnce) {  // a folder of many types: a few at a time
        int status = 0;
        Job job = mJobs.front();
        mJobs.erase(mJobs.begin());
        while (::waitpid(job.pid, &status, 0) < 0 && errno == EINTR) {
        }
        end(job, WIFEXITED(status) && WEXITSTATUS(status) == 0, mFailed);
    }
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

void IconRaster::end(const Job& job, bool made, std::vector<std::string>& failed)
{
    if (made && looks_like_png(job.temporary) && ::rename(job.temporary.c_str(), job.png.c_str()) == 0)
        return;
    ::unlink(job.temporary.c_str());
    failed.push_back(job.png);
}

std::vector<std::string> IconRaster::finish(double seconds)
{
    std::vector<std::string> failed;
    failed.swap(mFailed);
    const double deadline = now_seconds() + seconds;
    while (!mJobs.empty()) {
        for (std::size_t i = 0; i < mJobs.size();) {
            int status = 0;
            const pid_t done = ::waitpid(mJobs[i].pid, &status, WNOHANG);
            if (done == 0) {
                ++i;
                continue;
            }
            end(mJobs[i], done > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0, failed);
            mJobs.erase(mJobs.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (mJobs.empty())
            break;
        if (now_seconds() >= deadline) {  // an icon that takes this long gets none
            for (const Job& job : mJobs) {
                ::kill(job.pid, SIGKILL);
                while (::waitpid(job.pid, nullptr, 0) < 0 && errno == EINTR) {
                }
                end(job, false, failed);
            }
            mJobs.clear();
            break;
        }
        const timespec pause = {0, 500 * 1000};
        ::nanosleep(&pause, nullptr);
    }
    return failed;
}
