// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// Tests run once for each PekWM release; a release that is not here is
// skipped with a note on how to get it.
#pragma once
#include <gtest/gtest.h>

#include "pekwm_builds.hpp"
#include "pekwm_version.hpp"

class RealPekwm : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        std::string why;
        std::optional<PekwmBuild> found = find_pekwm(GetParam(), why);
        if (!found)
            GTEST_SKIP() << why;
        build = *found;
    }

    // How our programs read this release.
    PekwmVersion reading() const { return reading_of_build(build.version); }

    PekwmBuild build;
};

std::string release_test_name(const testing::TestParamInfo<std::string>& info);

#define INSTANTIATE_FOR_EACH_PEKWM(suite) \
    INSTANTIATE_TEST_SUITE_P(Release, suite, testing::ValuesIn(tested_pekwm_releases()), release_test_name)
