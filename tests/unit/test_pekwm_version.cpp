#include <gtest/gtest.h>

#include "pekwm_menu.hpp"
#include "pekwm_version.hpp"

TEST(PekwmVersion, ReleaseNumbersAndTheirReading)
{
    const std::vector<std::pair<std::string, PekwmVersion>> good = {
        {"0.1", PekwmVersion::v0_1},    {"0.1.18", PekwmVersion::v0_1}, {"0.0.9", PekwmVersion::v0_1},
        {"0.2", PekwmVersion::v0_2},    {"0.2.1", PekwmVersion::v0_2},  {"0.3.2", PekwmVersion::v0_3},
        {"0.4", PekwmVersion::v0_4},    {"0.4.3", PekwmVersion::v0_4},  {"0.10.1", PekwmVersion::v0_4},
        {"1.0", PekwmVersion::v0_4},
    };
    for (const auto& [text, version] : good) {
        EXPECT_EQ(parse_pekwm_version(text), version) << text;
        EXPECT_EQ(parse_pekwm_version(pekwm_version_name(version)), version);
    }
    for (const char* text : {"", "0", "4", "0.", ".4", "0.4.", "0.4.1.2", "v0.4", "0.4x", "0.4.1-rc1", " 0.4", "auto",
                             "0.99999999999999999999"})
        EXPECT_EQ(parse_pekwm_version(text), std::nullopt) << text;
}

TEST(PekwmVersion, TheSignsThatEachReleaseShows)
{
    auto signs = [](bool config, bool wm, bool sys, bool prefixed) {
        PekwmSigns s;
        s.config_path = config;
        s.wm_found = wm;
        s.sys_beside = sys;
        s.path_prefixed = prefixed;
        return s;
    };
    EXPECT_EQ(version_from_signs(signs(false, false, false, false)), PekwmVersion::v0_1);  // 0.1.18, or no PekWM
    EXPECT_EQ(version_from_signs(signs(false, true, true, true)), PekwmVersion::v0_1);     // no sign that counts
    EXPECT_EQ(version_from_signs(signs(true, false, false, false)), PekwmVersion::v0_2);
    EXPECT_EQ(version_from_signs(signs(true, true, false, false)), PekwmVersion::v0_2);
    EXPECT_EQ(version_from_signs(signs(true, true, false, true)), PekwmVersion::v0_3);
    EXPECT_EQ(version_from_signs(signs(true, true, true, false)), PekwmVersion::v0_4);
    EXPECT_EQ(version_from_signs(signs(true, true, true, true)), PekwmVersion::v0_4);
}

TEST(PekwmVersion, TheOptionHandedOn)
{
    TargetPekwm = PekwmVersion::v0_1;
    EXPECT_EQ(pekwm_option_text(false), "");
    EXPECT_EQ(pekwm_option_text(true), " --pekwm=0.1");
    TargetPekwm = PekwmVersion::v0_3;
    EXPECT_EQ(pekwm_option_text(false), " --pekwm=0.3");
    TargetPekwm = PekwmVersion::v0_1;
}
