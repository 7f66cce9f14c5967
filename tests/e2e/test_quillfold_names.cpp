// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// Every name reaches the program that opens it exactly, and shows as itself
// (or its documented stand-in), through each PekWM release's reading of
// the menu and through the shell.
#include <gtest/gtest.h>

#include "pekwm_text.hpp"
#include "quillfold_fixture.hpp"

namespace {

struct HardName {
    std::string name;
    std::string shown;         // in PekWM 0.1 and 0.2, when not the name itself
    std::string shown_by_0_3;  // from 0.3 on, when not `shown`
};

const std::string kDollar = kDollarStandIn;
const std::string kBad = kNotUtf8StandIn;  // for a byte that is not part of UTF-8

const std::vector<HardName> kHardNames = {
    {"a blank", "", ""},
    {"it's", "", ""},
    {"q\"q", "", ""},
    {"back\\slash", "", ""},
    {"end\\", "", ""},
    {"dollar$", "", "dollar" + kDollar},
    {"x$_HOME", "", "x" + kDollar + "_HOME"},
    {"${HOME}z", "", kDollar + "{HOME}z"},
    {"a\\$b", "", ""},  // after a backslash PekWM expands nothing
    {"`id`", "", ""},
    {"$(id)", "", kDollar + "(id)"},
    {"a;b", "", ""},
    {"t\\;u", "", ""},
    {"amp&er", "", ""},
    {"-rf", "", ""},
    {"my_file", "", ""},
    {"__init__", "", ""},
    {"new\nline", std::string("new") + kNewlineStandIn + "line", ""},
    {"tab\tbed", std::string("tab") + kTabStandIn + "bed", ""},
    {"\xff\xfe not utf-8", kBad + kBad + " not utf-8", ""},
    {"caf\xc3\xa9", "", ""},
    {"*", "", ""},
    {"#hash", "", ""},
    // Bytes that start a UTF-8 character, with no character after them.
    {"\xc3\\x", kBad + "\\x", ""},
    {"\xe9\"q", kBad + "\"q", ""},
    {"\xf0$_HOME", kBad + "$_HOME", kBad + kDollar + "_HOME"},
    {"\xc3;b", kBad + ";b", ""},
    {"\xfc\\\\\\;", kBad + "\\\\\\;", ""},
    {"\xc3'", kBad + "'", ""},
    {"\xc3_x", kBad + "_x", ""},
};

std::string shown_in(const HardName& hard, PekwmVersion version)
{
    std::string shown = hard.shown.empty() ? hard.name : hard.shown;
    if (version >= PekwmVersion::v0_3 && !hard.shown_by_0_3.empty())
        return hard.shown_by_0_3;
    return shown;
}

const Env kEnv = {{"HOME", "/home/someone"}, {"USER", "someone"}};

// The entry that `version` draws as `label`; fails the test when absent.
const PekNode& drawn(const PekNode& menu, const std::string& label, PekwmVersion version)
{
    for (const PekNode& node : menu.children) {
        if (node.key == "Entry" && drawn_label(node.value, kEnv, version) == label)
            return node;
    }
    ADD_FAILURE() << "no entry drawn as " << label;
    static const PekNode none;
    return none;
}

// No label and no action of the menu makes PekWM warn.
void expect_no_warnings(const PekNode& menu, PekwmVersion version)
{
    std::vector<std::string> warnings;
    drawn_label(menu.value, kEnv, version, &warnings);
    for (const PekNode& node : menu.children) {
        drawn_label(node.value, kEnv, version, &warnings);
        entry_actions(node, kEnv, version, &warnings);
    }
    EXPECT_EQ(warnings, std::vector<std::string>{});
}

class Names : public testing::TestWithParam<PekwmVersion> {
protected:
    std::string pekwm() const { return std::string("--pekwm=") + pekwm_version_name(GetParam()); }
};

} // namespace

TEST_P(Names, FileEntriesOpenTheExactPathAndShowTheName)
{
    const PekwmVersion version = GetParam();
    TempDir tmp;
    tmp.mkdir("d");
    for (const HardName& hard : kHardNames)
        tmp.write("d/" + hard.name);
    Recorder recorder(tmp);
    RunResult r = quillfold(
        {pekwm(), "-m", recorder.command(), "-e", recorder.command(), "-t", "-f", "50", "-n", "40", tmp / "d"});
    ASSERT_EQ(r.status, 0);
    PekNode menu = listed_directory(r.out);
    EXPECT_EQ(labels(menu).size(), kHardNames.size() + 1);
    expect_no_warnings(menu, version);
    for (const HardName& hard : kHardNames) {
        EXPECT_EQ(recorder.pick(drawn(menu, shown_in(hard, version), version), version),
                  (std::vector<std::string>{tmp / "d/" + hard.name}))
            << hard.name;
    }
    EXPECT_EQ(recorder.pick(drawn(menu, "Open in " + recorder.command(), version), version),
              (std::vector<std::string>{tmp / "d"}));
}

TEST_P(Names, NestedRunsListTheExactSubDirectoryWithTheSameSettings)
{
    const PekwmVersion version = GetParam();
    TempDir tmp;
    tmp.mkdir("d");
    for (const HardName& hard : kHardNames) {
        tmp.mkdir("d/" + hard.name);
        tmp.write("d/" + hard.name + "/inside");
    }
    Recorder recorder(tmp);
    // A folder command with a blank and shell syntax stays the same one level down.
    const std::string dirman = recorder.command() + " --new-win";
    RunResult r = quillfold({pekwm(), "-m", dirman, "-e", recorder.command(), "-n", "40", tmp / "d"});
    PekNode menu = listed_directory(r.out);
    expect_no_warnings(menu, version);
    for (const HardName& hard : kHardNames) {
        RunResult nested = run_dynamic(drawn(menu, shown_in(hard, version), version), version);
        EXPECT_EQ(nested.status, 0) << nested.err;
        PekNode sub = listed_directory(nested.out);
        EXPECT_EQ(drawn_label(sub.value, kEnv, version), shown_in(hard, version));
        expect_no_warnings(sub, version);
        EXPECT_EQ(recorder.pick(drawn(sub, "Open in " + dirman, version), version),
                  (std::vector<std::string>{"--new-win", tmp / "d/" + hard.name}));
        EXPECT_EQ(recorder.pick(drawn(sub, "inside", version), version),
                  (std::vector<std::string>{tmp / "d/" + hard.name + "/inside"}));
    }
}

INSTANTIATE_TEST_SUITE_P(EachPekwm, Names, testing::ValuesIn(all_pekwm_versions()),
                         [](const testing::TestParamInfo<PekwmVersion>& info) {
                             std::string name = pekwm_version_name(info.param);
                             name[1] = '_';
                             return "PekWM" + name;
                         });
