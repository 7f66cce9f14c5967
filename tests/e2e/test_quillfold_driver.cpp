// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The command line, the start path and the exit statuses of the built binary.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

#include "quillfold_fixture.hpp"
#include "quote.hpp"

namespace {

// Built on the first call, so the fixture's path is not asked for while globals are still being
// set up. The tests compare the whole of standard error with this line, so one extra message there
// fails them.
const std::string& found_line()
{
    static const std::string line = "Found executable path: " + quillfold_binary() + "\n";
    return line;
}

// The path goes in as it is given, with no escaping, so this suits only paths whose characters
// need none. The static form (-c) has no Dynamic block around it and is spelled out where it is
// tested.
std::string not_valid(const std::string& path)
{
    return "Dynamic {\n    Entry = \"Not a valid path: " + path + "\" { Icon = \"\"; Actions = \"NO   \" }\n}\n";
}

} // namespace

TEST(Driver, UsageErrorsPrintNothingAndExit64)
{
    // The cases are no argument at all, an unknown option beside a good directory, -l without its
    // value, and three operands.
    for (auto args : std::vector<std::vector<std::string>>{{}, {"--bogus", "/"}, {"/", "-l"}, {"a", "b", "c"}}) {
        RunResult r = quillfold(args);
        EXPECT_EQ(r.status, 64);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("Try `quillfold --help'"), std::string::npos) << r.err;
        // The command line has to be judged before the start path is announced, so the usual first
        // line of standard error must be missing.
        EXPECT_EQ(r.err.find("Found executable path"), std::string::npos);
    }
}

TEST(Driver, HelpUsageAndVersion)
{
    RunResult help = quillfold({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: quillfold [OPTION...] DIRECTORY"), std::string::npos);
    EXPECT_NE(help.out.find("Directory menu utility for PekWM."), std::string::npos);
    EXPECT_NE(help.out.find("--use-icons"), std::string::npos);
    EXPECT_EQ(quillfold({"--usage"}).status, 0);
    RunResult version = quillfold({"-V"});
    EXPECT_EQ(version.status, 0);
    // QF_VERSION has to be a string literal, since it is joined to the text at compile time. Only
    // the first line is compared, which leaves the program free to print more below it.
    EXPECT_EQ(version.out.substr(0, version.out.find('\n')), "quillfold " QF_VERSION);
    // Into a full disk they fail, as GNU tools do.
    for (const char* option : {"--help", "--usage", "--version"}) {
        // Opening /dev/full succeeds and every write to it fails with ENOSPC. A shell makes the
        // redirection, hence the quoted path.
        RunResult full = run_shell(shell_quote(quillfold_binary()) + " " + option + " > /dev/full");
        EXPECT_EQ(full.status, 1) << option;
        EXPECT_EQ(full.err, "quillfold: write error: No space left on device\n") << option;
    }
}

TEST(Driver, SpellingsOfTheSameDirectoryGiveTheSameMenu)
{
    TempDir tmp;
    tmp.mkdir("Music");
    tmp.write("Music/song.ogg");
    std::string expected = quillfold({tmp / "Music"}).out;
    // Without this check the comparisons below would also pass if all spellings gave the same
    // wrong menu.
    EXPECT_NE(expected.find("Submenu = \"Music\""), std::string::npos);
    // The folder x does not exist, so "./x/../Music" matches only if the dots are resolved in the
    // text of the path: the system would answer ENOENT. The last spelling climbs above the root,
    // which stays at the root.
    for (const std::string& spelling : {tmp / "Music/", tmp / "Music/.", tmp / "Music//", tmp / "./x/../Music",
                                        tmp / "Music/./", tmp / "Music/.//.", "/../.." + tmp.path() + "/Music"}) {
        RunResult r = quillfold({spelling});
        EXPECT_EQ(r.out, expected) << spelling;
        EXPECT_EQ(r.err, found_line());
    }
    RunOptions inTmp;
    inTmp.cwd = tmp.path();
    // A relative name must give the same bytes as the absolute one, so the paths inside the menu
    // have to be absolute too.
    EXPECT_EQ(quillfold({"Music"}, inTmp).out, expected);
    RunOptions inMusic;
    inMusic.cwd = tmp / "Music";
    for (const char* spelling : {".", "./", ".//.", "./."})
        EXPECT_EQ(quillfold({spelling}, inMusic).out, expected) << spelling;
    EXPECT_NE(quillfold({"/.."}).out.find("Submenu = \"/\""), std::string::npos);
}

// Longer than the system takes at once (PATH_MAX), and still readable.
TEST(Driver, ALongPathIsListed)
{
    TempDir tmp;
    // 5000 bytes is over Linux's PATH_MAX of 4096, while each name of 200 stays under the limit of
    // 255 for one component.
    const std::string dir = make_deep_folder(tmp, 5000, std::string(200, 'd'), {"inner"});
    RunResult r = quillfold({dir});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(labels(listed_directory(r.out)), (std::vector<std::string>{"Open in rox", "inner"}));
    // With two levels the folder becomes a submenu, which labels() shows in brackets, so the
    // program has to read a folder below the long path as well.
    r = quillfold({"-l", "2", dir});
    EXPECT_EQ(labels(listed_directory(r.out)), (std::vector<std::string>{"Open in rox", "[inner]"}));
}

// A menu that cannot be written is no success.
TEST(Driver, AFailedWriteEndsWithStatus1)
{
    TempDir tmp;
    tmp.mkdir("d");
    tmp.write("d/f");
    const std::string command = shell_quote(quillfold_binary()) + " " + shell_quote(tmp / "d");
    // The first redirection fails with ENOSPC, the second leaves no open descriptor to write to.
    // The reasons differ, so only the start of the message is compared.
    for (const char* redirect : {" >/dev/full", " >&-"}) {
        RunResult r = run_shell(command + redirect);
        EXPECT_EQ(r.status, 1) << redirect;
        EXPECT_NE(r.err.find("quillfold: cannot write the menu: "), std::string::npos) << r.err;
    }
    // A pipe that nobody reads, SIGPIPE ignored: EPIPE.
    // (The reader is gone before the menu comes: a moment's wait first.)
    RunResult r = run_shell("trap '' PIPE; exec 3>&1; { sleep 0.2; " + command + "; echo \"status $?\" >&3; } | exec 0<&-");
    // The status travels through descriptor 3, a copy of the shell's real output, because standard
    // output inside the braces is the broken pipe.
    EXPECT_NE(r.out.find("status 1"), std::string::npos) << r.out << r.err;
    EXPECT_NE(r.err.find("cannot write the menu: Broken pipe"), std::string::npos) << r.err;
    // A standard error that nobody reads is no reason to give PekWM no menu.
    r = run_shell("exec 3>&1; { sleep 0.2; " + command + " 2>&1 >&3; echo \"status $?\" >&3; } | exec 0<&-");
    // The order "2>&1 >&3" puts standard error on the dead pipe first and then the menu on the
    // saved output. No trap is set here, so the program itself has to outlive a SIGPIPE from its
    // messages.
    EXPECT_NE(r.out.find("Dynamic {"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("status 0"), std::string::npos) << r.out;
}

TEST(Driver, LinkToDirectoryKeepsTheLinkName)
{
    TempDir tmp;
    tmp.mkdir("real");
    tmp.write("real/a");
    tmp.symlink("alias", tmp / "real");
    PekNode menu = listed_directory(quillfold({tmp / "alias"}).out);
    EXPECT_EQ(menu.value, "alias");
    // The action must name the file through the link, in single quotes, and not through the folder
    // that the link points to.
    EXPECT_NE(entry(menu, "a").child("Actions")->value.find("'" + tmp / "alias/a" + "'"), std::string::npos);
}

TEST(Driver, UnusableStartPathIsAnEntry)
{
    TempDir tmp;
    tmp.write("file");
    // A plain file and a missing path are told to the user inside the menu, so the status stays 0,
    // and only --debug adds a line on standard error.
    for (const std::string& path : {tmp / "file", tmp / "missing"}) {
        RunResult r = quillfold({path});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, not_valid(path));
        EXPECT_EQ(r.err, found_line());
        RunResult debug = quillfold({"--debug", path});
        EXPECT_EQ(debug.err, found_line() + "# Not a valid path; " + path + "\n");
    }
    RunResult staticForm = quillfold({"-c", tmp / "missing"});
    EXPECT_EQ(staticForm.out, "Entry = \"Not a valid path: " + tmp / "missing" + "\" { Icon = \"\"; Actions = \"NO   \" }\n");
}

TEST(Driver, StartPathThatCannotBeExamined)
{
    TempDir tmp;
    tmp.mkdir("closed");
    tmp.mkdir("closed/inner");
    ::chmod((tmp / "closed").c_str(), 0);
    // Mode 0 takes away the right to search the folder, so looking at "inner" gives EACCES. Root
    // would pass regardless, hence the unprivileged run.
    RunResult r = quillfold_unprivileged(tmp, {"--debug", tmp / "closed/inner"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, not_valid(tmp / "closed/inner"));
    EXPECT_NE(r.err.find("# Not a valid path; " + tmp / "closed/inner" + "\n# cannot examine " +
                         tmp / "closed/inner" + ": Permission denied\n"),
              std::string::npos)
        << r.err;
}

// A relative DIRECTORY from a working directory that is gone: the reason
// on standard error, and the path taken as it is given.
TEST(Driver, AWorkingDirectoryThatIsGoneIsSaid)
{
    TempDir tmp;
    tmp.mkdir("gone");
    // The shell stands in the folder while it removes it, and exec then hands that lost working
    // directory to the program and makes the status the program's own.
    RunResult r = run_shell("cd " + shell_quote(tmp / "gone") + " && rmdir " + shell_quote(tmp / "gone") +
                            " && exec " + shell_quote(quillfold_binary()) + " sub");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, not_valid("sub"));
    EXPECT_EQ(r.err, found_line() + "quillfold: cannot read the working directory: No such file or directory\n");
}

// An executable path of 2048 bytes or more does not fit: status 1, nothing
// printed but the message.
TEST(Driver, ExecutablePathTooLongEndsWithStatus1)
{
    TempDir tmp;
    std::string dir = tmp.path();
    // Each pass adds 201 bytes: from a start of 20 bytes, eleven passes end at 2231. That is past
    // 2048 but below PATH_MAX, so mkdir and exec still take the whole path.
    while (dir.size() < 2100) {
        dir += "/" + std::string(200, 'd');
        ::mkdir(dir.c_str(), 0755);
    }
    std::string copy = dir + "/quillfold";
    std::filesystem::copy_file(quillfold_binary(), copy);
    ::chmod(copy.c_str(), 0755);
    RunResult r = run({copy, tmp.path()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Could not get executable path.\n");
}
