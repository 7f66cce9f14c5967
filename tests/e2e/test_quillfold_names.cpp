// Every name reaches the program that opens it exactly, through PekWM's
// reading of the menu and through the shell.
#include <gtest/gtest.h>

#include "quillfold_fixture.hpp"

namespace {

const std::vector<std::string> kHardNames = {
    "a blank",  "it's",   "q\"q",     "back\\slash", "end\\",       "dollar$",      "x$_HOME",
    "${HOME}z", "`id`",   "$(id)",    "a;b",         "t\\;u",       "amp&er",       "-rf",
    "new\nline", "\xff\xfe not utf-8", "caf\xc3\xa9", "*",   "#hash",   "tab\tbed",
};

} // namespace

TEST(Names, FileEntriesOpenTheExactPath)
{
    TempDir tmp;
    tmp.mkdir("d");
    for (const std::string& name : kHardNames)
        tmp.write("d/" + name);
    Recorder recorder(tmp);
    RunResult r = quillfold({"-m", recorder.command(), "-e", recorder.command(), "-t", "-f", "50", tmp / "d"});
    ASSERT_EQ(r.status, 0);
    PekNode menu = listed_directory(r.out);
    EXPECT_EQ(labels(menu).size(), kHardNames.size() + 1);
    for (const std::string& name : kHardNames)
        EXPECT_EQ(recorder.pick(entry(menu, name)), (std::vector<std::string>{tmp / "d/" + name})) << name;
    EXPECT_EQ(recorder.pick(entry(menu, "Open in " + recorder.command())), (std::vector<std::string>{tmp / "d"}));
}

TEST(Names, NestedRunsListTheExactSubDirectoryWithTheSameSettings)
{
    TempDir tmp;
    tmp.mkdir("d");
    for (const std::string& name : kHardNames) {
        tmp.mkdir("d/" + name);
        tmp.write("d/" + name + "/inside");
    }
    Recorder recorder(tmp);
    // A folder command with a blank and shell syntax stays the same one level down.
    const std::string dirman = recorder.command() + " --new-win";
    RunResult r = quillfold({"-m", dirman, "-e", recorder.command(), "-n", "40", tmp / "d"});
    PekNode menu = listed_directory(r.out);
    for (const std::string& name : kHardNames) {
        RunResult nested = run_dynamic(entry(menu, name));
        EXPECT_EQ(nested.status, 0) << nested.err;
        PekNode sub = listed_directory(nested.out);
        EXPECT_EQ(sub.value, name);
        EXPECT_EQ(labels(sub), (std::vector<std::string>{"Open in " + dirman, "inside"})) << name;
        EXPECT_EQ(recorder.pick(entry(sub, "Open in " + dirman)),
                  (std::vector<std::string>{"--new-win", tmp / "d/" + name}));
        EXPECT_EQ(recorder.pick(entry(sub, "inside")), (std::vector<std::string>{tmp / "d/" + name + "/inside"}));
    }
}
