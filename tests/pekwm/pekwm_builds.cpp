// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "pekwm_builds.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "process.hpp"

namespace {

// The builds that the test set-up listed, in its order.
std::vector<std::string> listed_builds()
{
    // The first word of each line, whatever follows it; a blank line gives none and is passed
    // over. A file that does not open yields an empty list, not an error.
    std::vector<std::string> listed;
    std::ifstream list(PEKWM_BUILDS_FILE);
    for (std::string line; std::getline(list, line);) {
        std::istringstream words(line);
        std::string built;
        if (words >> built)
            listed.push_back(built);
    }
    return listed;
}

} // namespace

const std::vector<std::string>& tested_pekwm_releases()
{
    // Built once, at the first call, so the reference stays valid and later changes to the builds
    // file are not seen.
    static const std::vector<std::string> releases = [] {
        std::vector<std::string> all = {"0.1.18",        "0.2.1",
                                        "0.3.2",         "0.4.1",
                                        "0.4.x-d6b5a40", "0.5.0-dev-1157647",
                                        "0.5.0-dev-1157647-git"};
        // A listed build already named above is not added twice; new ones follow in the file's
        // order.
        for (const std::string& built : listed_builds()) {
            if (std::find(all.begin(), all.end(), built) == all.end())
                all.push_back(built);
        }
        return all;
    }();
    return releases;
}

PekwmVersion reading_of_build(const std::string& version)
{
    // "0.4.x-d6b5a40" stops at the "x", leaving "0.4.", which then loses its dot. A plain "0.3.2"
    // has no such character, so end is npos and substr takes it whole.
    std::size_t end = version.find_first_not_of("0123456789.");
    std::string release = version.substr(0, end);
    if (!release.empty() && release.back() == '.')  // "0.4.x": the 0.4 branch
        release.pop_back();
    // A name that does not parse, such as one starting with a letter, reads as 0.1.
    return parse_pekwm_version(release).value_or(PekwmVersion::v0_1);
}

namespace {

std::optional<PekwmBuild> debian_pekwm(const std::string& version, std::string& why)
{
    RunResult r = run({"pekwm", "--version"});
    if (r.status != 0 || r.out.find("version " + version) == std::string::npos) {
        why = "PekWM " + version + " is Debian's package pekwm, which is not installed here (pekwm --version: " +
              r.out + r.err + ")";
        return std::nullopt;
    }
    // A bare name, so PATH decides which file runs.
    return PekwmBuild{version, "pekwm", ""};
}

} // namespace

std::optional<PekwmBuild> find_pekwm(const std::string& version, std::string& why)
{
    if (version == "0.1.18")
        return debian_pekwm(version, why);
    std::ifstream list(PEKWM_BUILDS_FILE);
    for (std::string line; std::getline(list, line);) {
        std::istringstream words(line);
        std::string built, prefix;
        // Needs both words: a line with a version but no prefix is listed for testing, yet never
        // found here.
        if (words >> built >> prefix && built == version) {
            std::string cfg = prefix + "/bin/pekwm_cfg";
            return PekwmBuild{version, prefix + "/bin/pekwm", ::access(cfg.c_str(), X_OK) == 0 ? cfg : ""};
        }
    }
    // The "-git" build shares its tarball with the plain one: "0.5.0-dev-1157647-git" asks for
    // pekwm-0.5.0-dev-1157647.tar.gz.
    const bool from_git = version.size() > 4 && version.compare(version.size() - 4, 4, "-git") == 0;
    const std::string tarball = "pekwm-" + version.substr(0, version.size() - (from_git ? 4 : 0)) + ".tar.gz";
    why = "PekWM " + version + " was not built for this run: give the folder of the PekWM release sources, "
          "as in `make test PEKWM_SOURCES=../shared/pekwm` (it holds " + tarball + ")" +
          (from_git ? ", with git installed" : "");
    return std::nullopt;
}
