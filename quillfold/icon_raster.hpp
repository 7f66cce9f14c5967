// SVG icons made into PNG files (PekWM reads no SVG) by librsvg's
// rsvg-convert, run in the background while the menu is built; started
// only for icons that are not made yet.
#pragma once
#include <string>
#include <vector>

class IconRaster {
public:
    // rsvg-convert on PATH, or "" when there is none.
    static std::string find_program();

    explicit IconRaster(std::string program) : mProgram(std::move(program)) {}
    ~IconRaster();

    bool available() const { return !mProgram.empty(); }

    // Starts making `png`, `size` pixels square, from `svg`: written to a
    // new file beside it, renamed into place when whole. False when it
    // cannot start.
    bool start(const std::string& svg, const std::string& png, int size);

    // Waits for every one started, for `seconds` at most (then ends them);
    // the PNG files that were not made.
    std::vector<std::string> finish(double seconds);

private:
    struct Job {
        int pid;
        std::string temporary, png;
    };
    void end(const Job& job, bool made, std::vector<std::string>& failed);

    std::string mProgram;
    std::vector<Job> mJobs;
    std::vector<std::string> mFailed;  // of jobs waited for early
};
