// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The built tintswap under a real X server: HOME and the system theme
// directory (through GTK_DATA_PREFIX) point into a tree made by each test.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "pekwm_menu.hpp"
#include "pekwm_text.hpp"
#include "quote.hpp"
#include "tintswap_fixture.hpp"


// Themes of both directories land in one list, the system's "Bluebird" beside the user's two.
// "Zed" and "zed" differ only in case and must stay two entries, the capital first. Each case
// pairs a command line with the whole stdout it must give, while stderr stays empty.
TEST_F(Tintswap, MenusAndTheBareList)
{
    theme(system, "Bluebird");
    theme(user, "Zed");
    theme(user, "zed");
    // The quotes inside the action are single ones, as the action itself stands in double quotes
    // in the menu. The closing "&" puts the switch in the background, which the test that runs
    // picks has to allow for.
    const std::string a = "Entry = \"Bluebird\" { Icon = \"\"; Actions = \"Exec " + self() + " -s 'Bluebird' &\" }\n";
    const std::string b = "Entry = \"Zed\" { Icon = \"\"; Actions = \"Exec " + self() + " -s 'Zed' &\" }\n";
    const std::string c = "Entry = \"zed\" { Icon = \"\"; Actions = \"Exec " + self() + " -s 'zed' &\" }\n";
    // The same three entries serve both menu forms: wrapped in "Dynamic" and indented by four
    // spaces here, bare and unindented for -c.
    const std::string dynamic = "Dynamic {\n    " + a + "    " + b + "    " + c + "}\n";
    // The mixed cases fix which option wins: -l turns "-s Zed" into a plain listing, an empty name
    // in "--set=" lists too, and --no-menu beats both -c and -l.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, dynamic},
        {{"--list"}, dynamic},
        {{"-l", "-s", "Zed"}, dynamic},
        {{"--set="}, dynamic},
        {{"-c"}, a + b + c},
        {{"--no-menu"}, "Bluebird\nZed\nzed\n"},
        {{"-c", "--no-menu", "-l"}, "Bluebird\nZed\nzed\n"},
    };
    for (const auto& [args, out] : cases) {
        RunResult r = tintswap(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, out);
        EXPECT_EQ(r.err, "");
    }
    // Checked after all seven runs, so it also shows that "-l -s Zed" and "--set=" switched
    // nothing: a switch would have made the file.
    EXPECT_FALSE(std::filesystem::exists(rc));

    // Only stderr is compared here, and as a whole, so one more trace line or a changed order
    // fails the test.
    RunResult debug = tintswap({"--debug"});
    EXPECT_EQ(debug.err, "Found executable path: " + self() + "\nFound some themes. Make a menu:\n");
}

// Having no themes is no error: each form of the listing ends with status 0 and prints nothing on
// stdout, not even an empty "Dynamic" block. The reasons go to stderr, the system directory's
// first.
TEST_F(Tintswap, NoThemesNoMenu)
{
    // This call removes a directory only while it is empty and throws otherwise, so no theme may
    // be made before it.
    std::filesystem::remove(user);
    std::filesystem::remove(system);
    for (auto args : std::vector<std::vector<std::string>>{{}, {"-c"}, {"--no-menu"}}) {
        RunResult r = tintswap(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "Couldn't find the system-wide theme dir " + system + "\nNo ~/.themes found.\n");
    }
}

// Two kinds of failure are told apart by status: 64 for a command line that cannot be understood,
// 1 for a proper request that cannot be carried out.
TEST_F(Tintswap, BadCommandLinesAndNoDisplay)
{
    // In turn: a name without -s, a display option that the program does not take, -s without its
    // name, and an option that does not exist.
    for (auto args : std::vector<std::vector<std::string>>{{"Zed"}, {"--display", ":0"}, {"-s"}, {"--bogus"}}) {
        RunResult r = tintswap(args);
        EXPECT_EQ(r.status, 64);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("Try `tintswap --help' or `tintswap --usage'"), std::string::npos) << r.err;
    }
    RunResult help = tintswap({"--help"});
    EXPECT_EQ(help.status, 0);
    // The line end right after "[OPTION...]" is part of the match, so a further argument in the
    // usage line would fail it.
    EXPECT_NE(help.out.find("GTK+-2.0 theme changing menu for PekWM."), std::string::npos);
    // The usage shows what the program takes: options only.
    EXPECT_NE(help.out.find("Usage: tintswap [OPTION...]\n"), std::string::npos) << help.out;
    EXPECT_EQ(tintswap({"--usage"}).out.find("THEMENAME"), std::string::npos);
    const std::string version = tintswap({"-V"}).out;
    // Only the first line is compared, which leaves the rest of the version text free to change.
    EXPECT_EQ(version.substr(0, version.find('\n')), "tintswap " QF_VERSION);

    // The listings need no display; a switch does, and without one it ends
    // before anything is touched.
    theme(user, "Zed");
    // nullopt takes the variable out of the child's environment. The fixture's env is passed to
    // the later runs too, so everything below runs without a display until DISPLAY is set again.
    env["DISPLAY"] = std::nullopt;
    RunResult listed = tintswap({"--no-menu"});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out, "Zed\n");
    EXPECT_NE(tintswap({}).out.find("Entry = \"Zed\""), std::string::npos);
    RunResult r = tintswap({"-s", "Zed"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("tintswap: cannot open the X display '' (DISPLAY), which tells running programs of the "
                         "switch; nothing changed"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(rc));
    // A display that is named but cannot be opened must fail just as an unset one does, and the
    // message then quotes the name that was tried.
    env["DISPLAY"] = ":199";
    r = tintswap({"-s", "Zed"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot open the X display ':199'"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(rc));
}

// One rc file is followed through a first switch, a switch to another theme, the same switch
// again, and a switch with no file. After each, the file is compared byte for byte.
TEST_F(Tintswap, WorkedExampleWithTheDebugTrace)
{
    std::string foo = theme(user, "Foo");
    std::string bar = theme(system, "Bar");
    // This is the text expected after a switch: the user's own include gets a "#" in front, while
    // the lines around it keep their wording and order.
    const std::string kept = "gtk-font-name = \"Sans 10\"\n"
                             "#include \"/usr/share/themes/Old/gtk-2.0/gtkrc\"\n"
                             "gtk-toolbar-style = GTK_TOOLBAR_ICONS\n";
    // The unnamed stream closes at the end of this statement, so the text is on disk before
    // tintswap starts. A named stream could still hold it in its buffer.
    std::ofstream(rc) << "gtk-font-name = \"Sans 10\"\n"
                         "include \"/usr/share/themes/Old/gtk-2.0/gtkrc\"\n"
                         "gtk-toolbar-style = GTK_TOOLBAR_ICONS\n";

    RunResult r = tintswap({"--debug", "-s", "Foo"});
    // The new include comes first, then the marker, an empty line and the kept text. The trace
    // prints this same text between its two rulers, so one string checks both stderr and the file.
    const std::string fooRc = "include \"" + foo + "/gtk-2.0/gtkrc\"" + kMarker + "\n\n" + kept;
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Found executable path: " + self() + "\nSet theme to: Foo\n"
                     "Comment out 'includes' [.]\n -*- Deleting inital newlines and spaces []\n -*- Format\n"
                     "----- RC\n" + fooRc + "\n--------\n");
    EXPECT_EQ(read_file(rc), fooRc);

    // Only the theme's path differs from the Foo text. The earlier include was replaced, not
    // commented out and kept, which is what the marker makes possible.
    const std::string barRc = "include \"" + bar + "/gtk-2.0/gtkrc\"" + kMarker + "\n\n" + kept;
    EXPECT_EQ(tintswap({"-s", "Bar"}).err, "");
    EXPECT_EQ(read_file(rc), barRc);
    // Switching to the theme already set must leave the same bytes: no second include, and no
    // empty lines piling up with each run.
    EXPECT_EQ(tintswap({"--set=Bar"}).status, 0);
    EXPECT_EQ(read_file(rc), barRc);

    std::filesystem::remove(rc);
    // Without an rc file the switch makes one that holds just the include, the marker and the
    // empty line.
    RunResult fresh = tintswap({"--debug", "-s", "Bar"});
    EXPECT_NE(fresh.err.find("Set theme to: Bar\nNot found\n -*- Format\n"), std::string::npos) << fresh.err;
    EXPECT_EQ(read_file(rc), "include \"" + bar + "/gtk-2.0/gtkrc\"" + kMarker + "\n\n");

    // The pick is said before the search says what it did not find.
    std::filesystem::remove_all(user);
    RunResult noUserThemes = tintswap({"--debug", "-s", "Bar"});
    EXPECT_EQ(noUserThemes.err.rfind("Found executable path: " + self() + "\nSet theme to: Bar\nNo ~/.themes found.\n", 0),
              0u)
        << noUserThemes.err;
}

// Names are matched with their case: "foo" is asked for and only "Foo" exists. The message names
// both directories searched, and the rc file keeps its text.
TEST_F(Tintswap, UnknownThemeChangesNothing)
{
    theme(user, "Foo");
    std::ofstream(rc) << "mine\n";
    RunResult r = tintswap({"-s", "foo"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tintswap: no theme named 'foo' in " + system + " or " + user + "; nothing changed\n");
    EXPECT_EQ(read_file(rc), "mine\n");
}

TEST_F(Tintswap, FailedWriteKeepsTheOldFile)
{
    theme(user, "Foo");
    // The old text is 26 + 201 = 227 bytes. The new file has to carry it on, so it is sure to pass
    // the limit of 100 set below.
    const std::string old = "gtk-font-name = \"Sans 10\"\n" + std::string(200, '#') + "\n";
    std::ofstream(rc) << old;

    // prlimit sets the limit and then runs tintswap, which inherits it. Passing the limit raises
    // SIGXFSZ, which by default kills the process, so status 1 with a message also shows that the
    // program outlives the signal.
    RunResult limited = tintswap({"-s", "Foo"}, {"prlimit", "--fsize=100", "--"});
    EXPECT_EQ(limited.status, 1);
    EXPECT_NE(limited.err.find("tintswap: cannot write " + rc + ": File too large; the old file is unchanged; nothing "
                               "changed\n"),
              std::string::npos)
        << limited.err;
    EXPECT_EQ(read_file(rc), old);
    // .themes, .gtkrc-2.0 and .local, which holds the record of the pick.
    EXPECT_EQ(listing_order(home).size(), 3u) << "a new file was left behind";
    // The record's own folder is held to the same rule: the record alone, with no half-made file
    // beside it.
    EXPECT_EQ(listing_order(home + "/.local/state/tintswap"), std::vector<std::string>{"look"});

}

// Mode 0555 lets the folder be read and entered but takes no new files. The rc file's own mode is
// untouched, yet the switch must give up, as it needs a new file in that folder. The run is
// unprivileged because root is not bound by these modes.
TEST_F(Tintswap, ReadOnlyHomeKeepsTheOldFile)
{
    theme(user, "Foo");
    std::ofstream(rc) << "mine\n";
    ::chmod(home.c_str(), 0555);
    RunResult r = tintswap_unprivileged({"-s", "Foo"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tintswap: cannot write a new file in " + home + ": Permission denied; nothing changed\n");
    EXPECT_EQ(read_file(rc), "mine\n");
}

// Two failures must not spoil a listing: a system directory that cannot be opened, and a theme
// whose gtkrc cannot be examined. Each gets one line on stderr, and the readable theme is still
// listed with status 0.
TEST_F(Tintswap, UnreadableFilesAndDirectories)
{
    theme(user, "Good");
    std::string closed = theme(user, "Closed");
    ::chmod(closed.c_str(), 0);
    ::chmod(system.c_str(), 0);
    RunResult list = tintswap_unprivileged({"--no-menu"});
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, "Good\n");
    EXPECT_EQ(list.err, "tintswap: cannot open directory " + system + ": Permission denied\n"
                        "tintswap: passing over, cannot examine " + closed + "/gtk-2.0/gtkrc: Permission denied\n");

    std::ofstream(rc) << "secret\n";
    ::chmod(rc.c_str(), 0);
    RunResult set = tintswap_unprivileged({"-s", "Good"});
    EXPECT_EQ(set.status, 1);
    // The switch searches the same closed directories and may warn about them first, so the
    // comparison starts at the message about the rc file.
    EXPECT_EQ(set.err.substr(set.err.find("tintswap: cannot read")),
              "tintswap: cannot read " + rc + ": Permission denied; nothing changed\n");
    ::chmod(rc.c_str(), 0644);
    EXPECT_EQ(read_file(rc), "secret\n");
}

// A directory stands where the rc file belongs. This refusal comes from the kind of file and not
// from permissions, so the test holds for root too.
TEST_F(Tintswap, UnreadableRcChangesNothing)
{
    theme(user, "Foo");
    std::filesystem::create_directory(rc);
    RunResult r = tintswap({"-s", "Foo"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tintswap: cannot read " + rc + ": not a regular file; nothing changed\n");
    EXPECT_TRUE(std::filesystem::is_directory(rc));
}

TEST_F(Tintswap, SymlinkedRcKeepsItsLink)
{
    std::string foo = theme(user, "Foo");
    std::string dotfiles = tmp.mkdir("dotfiles");
    std::ofstream(dotfiles + "/gtkrc") << "gtk-font-name = \"Mono 9\"\n";
    // The relative target is resolved from the link's own folder, the home, so it reaches the
    // dotfiles folder beside it. A rename straight onto the rc path would replace the link with a
    // plain file and leave the user's dotfiles behind.
    ASSERT_EQ(::symlink("../dotfiles/gtkrc", rc.c_str()), 0);
    EXPECT_EQ(tintswap({"-s", "Foo"}).status, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(rc));
    EXPECT_EQ(read_file(dotfiles + "/gtkrc"),
              "include \"" + foo + "/gtk-2.0/gtkrc\"" + kMarker + "\n\ngtk-font-name = \"Mono 9\"\n");
}

// The run needs a user ID with no entry in the user database, and only root may change to one.
// With HOME unset too, no home can be found, and the program ends with status 1 before listing
// anything.
TEST_F(Tintswap, HomeFromTheUserDatabase)
{
    if (!running_as_root())
        GTEST_SKIP_("needs to run as a user without a home");
    env["HOME"] = std::nullopt;
    RunResult noEntry = tintswap({"--no-menu"}, {"setpriv", "--reuid=54321", "--regid=54321", "--clear-groups", "--"});
    EXPECT_EQ(noEntry.status, 1);
    EXPECT_EQ(noEntry.err, "tintswap: HOME is not set and user 54321 has no home directory in /etc/passwd\n");
    EXPECT_EQ(noEntry.out, "");
}

// A theme picked from the menu as PekWM runs it: the exact name arrives.
// Each PekWM release draws the label as the name (a "$" as its stand-in
// from 0.3 on) and its pick switches to exactly that theme.
TEST_F(Tintswap, PickingAHardNameFromTheMenuInEachPekwm)
{
    const std::string dollar = kDollarStandIn, bad = kNotUtf8StandIn;
    struct Name {
        std::string name, shown, shown_by_0_3;  // as drawn in 0.1 and 0.2, from 0.3 on
    };
    const std::vector<Name> names = {
        {"it's $5; ok", "it's $5; ok", "it's " + dollar + "5; ok"},
        {"a \"quoted\" \\ theme", "a \"quoted\" \\ theme", "a \"quoted\" \\ theme"},
        {"$_HOME", "$_HOME", dollar + "_HOME"},
        {"\xc3; lone \xf0$x\xe9\\", bad + "; lone " + bad + "$x" + bad + "\\", bad + "; lone " + bad + dollar + "x" + bad + "\\"},
        {"under_score", "under_score", "under_score"},
    };
    for (const Name& n : names)
        theme(user, n.name);
    for (PekwmVersion version : all_pekwm_versions()) {
        RunResult menu = tintswap({std::string("--pekwm=") + pekwm_version_name(version)});
        std::vector<PekNode> items = parse_pekwm(menu.out);
        for (const auto& [name, shown, shown_by_0_3] : names) {
            const std::string want = version >= PekwmVersion::v0_3 ? shown_by_0_3 : shown;
            const PekNode* picked = nullptr;
            std::vector<std::string> warnings;
            // Entries are found by the label as drawn, just as a user would see it. Each drawing
            // adds to the same warnings list, so the check below covers the labels of all entries
            // as well as the picked action.
            for (const PekNode* entry : all_entries(items)) {
                if (drawn_label(entry->value, {{"HOME", home}}, version, &warnings) == want)
                    picked = entry;
            }
            ASSERT_NE(picked, nullptr) << menu.out;
            std::vector<PekAction> actions = entry_actions(*picked, {{"HOME", home}}, version, &warnings);
            EXPECT_EQ(warnings, std::vector<std::string>{});
            ASSERT_EQ(actions.size(), 1u);
            std::vector<std::string> argv = action_argv(actions[0], version);
            ASSERT_FALSE(argv.empty());
            // The action ends in "&", so the shell would return while the switch is still running,
            // and the rc file could be read too early. The added "wait" holds the shell until the
            // switch has ended.
            if (argv[0] == "/bin/sh")
                argv[2] += "\nwait";
            RunOptions options;
            options.env = env;
            EXPECT_EQ(run(argv, options).status, 0);
            std::string written = read_file(rc);
            std::string escaped;
            for (char ch : user + "/" + name) {
                if (ch == '"' || ch == '\\')
                    escaped += '\\';
                escaped += ch;
            }
            EXPECT_EQ(written.substr(0, written.find('\n')), "include \"" + escaped + "/gtk-2.0/gtkrc\"")
                << name << " in PekWM " << pekwm_version_name(version);
        }
    }
}


// Each switch shows at once, two within one second too, on every screen.
TEST_F(Tintswap, RunningProgramsFollowEverySwitch)
{
    NEEDS_GTK_PROBE();
    theme(user, "Red", "#ff0000");
    // The quotes and the backslash also test the escaping from the other side: the probe turns
    // blue only if GTK+ reads the path back correctly.
    theme(system, "Blue \"deep\" \\ one", "#0000ff");
    // The suffix ".1" names the second screen of the same display. Both probes start before the
    // first switch, so what they show later comes from following it.
    Probe first(env, x.display()), second(env, x.display() + ".1");
    ASSERT_TRUE(first.mapped && second.mapped);

    struct stat before, after;
    ASSERT_EQ(tintswap({"-s", "Red"}).status, 0);
    ASSERT_EQ(::lstat(rc.c_str(), &before), 0);
    EXPECT_TRUE(first.shows(kRed));
    EXPECT_TRUE(second.shows(kRed));
    ASSERT_EQ(tintswap({"-s", "Blue \"deep\" \\ one"}).status, 0);  // no waiting for the next second
    ASSERT_EQ(::lstat(rc.c_str(), &after), 0);
    // st_mtime counts whole seconds. Two switches at 100.2 and 100.7 would both give 100, so the
    // second has to set a different time itself.
    EXPECT_NE(after.st_mtime, before.st_mtime);
    EXPECT_TRUE(first.shows(kBlue));
    EXPECT_TRUE(second.shows(kBlue));
    ASSERT_EQ(tintswap({"-s", "Red"}).status, 0);
    EXPECT_TRUE(first.shows(kRed));
}

// A symbolic link (a dotfiles folder): GTK+ 2.0 looks at the link's own
// time, which each switch changes too.
TEST_F(Tintswap, ALinkedRcFileIsFollowedToo)
{
    NEEDS_GTK_PROBE();
    theme(user, "Red", "#ff0000");
    theme(user, "Blue", "#0000ff");
    tmp.mkdir("dotfiles");
    tmp.write("dotfiles/gtkrc", "gtk-toolbar-style = GTK_TOOLBAR_ICONS\n");
    ASSERT_EQ(::symlink((tmp / "dotfiles/gtkrc").c_str(), rc.c_str()), 0);
    Probe probe(env, x.display());
    ASSERT_TRUE(probe.mapped);
    // Going back to Red shows that the third switch is seen as well, not just the first change
    // after the start.
    for (const char* name : {"Red", "Blue", "Red"}) {
        ASSERT_EQ(tintswap({"-s", name}).status, 0);
        EXPECT_TRUE(probe.shows(std::string(name) == "Red" ? kRed : kBlue)) << name;
    }
    struct stat link;
    // lstat looks at the link itself where stat would follow it, so this fails if a switch put a
    // plain file in its place.
    ASSERT_EQ(::lstat(rc.c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_NE(read_file(tmp / "dotfiles/gtkrc").find("gtk-toolbar-style = GTK_TOOLBAR_ICONS\n"), std::string::npos);
}

// Includes that GTK+ reads, wherever they stand, no longer win over the
// theme switched to; the rest of the user's text stays as it was.
TEST_F(Tintswap, EveryIncludeThatGtkReadsIsCommentedOut)
{
    NEEDS_GTK_PROBE();
    const std::string green = theme(user, "Green", "#00ff00") + "/gtk-2.0/gtkrc";
    theme(user, "Red", "#ff0000");
    // The four places are: after spaces, after a tab, behind another setting on the same line, and
    // behind a comment. A search for "include" at the start of a line would miss them all.
    for (const std::string& line : {"  include \"" + green + "\"", "\tinclude \"" + green + "\"",
                                    "gtk-toolbar-style = GTK_TOOLBAR_ICONS include \"" + green + "\"",
                                    "/* mine */ include \"" + green + "\""}) {
        std::ofstream(rc) << "gtk-font-name = \"Sans 10\"\n" << line << "\n";
        Probe probe(env, x.display());
        // The probe must start green, or GTK+ never read the include in this place and turning red
        // afterwards would prove nothing. A new probe is started for each line for that reason.
        ASSERT_EQ(probe.start, std::string("bg ") + kGreen) << line;
        ASSERT_EQ(tintswap({"-s", "Red"}).status, 0);
        EXPECT_TRUE(probe.shows(kRed)) << line;
        EXPECT_NE(read_file(rc).find("gtk-font-name = \"Sans 10\"\n"), std::string::npos);
    }
}

TEST_F(Tintswap, AnRcFilesSettingThatHidesTheFileIsNamed)
{
    theme(user, "Red", "#ff0000");
    // The switch still succeeds, as the file is written. The warning explains why running programs
    // will not show it.
    env["GTK2_RC_FILES"] = tmp / "other-gtkrc";
    RunResult r = tintswap({"-s", "Red"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("tintswap: GTK2_RC_FILES is set, so GTK+ 2.0 programs read " + tmp / "other-gtkrc" +
                         " and not " + rc),
              std::string::npos)
        << r.err;
    // The variable is a list split at colons. With the rc file anywhere in it the pick is read, so
    // nothing is said. "/" binds tighter than "+", so the rc path is joined on as the second item.
    env["GTK2_RC_FILES"] = tmp / "other-gtkrc:" + rc;
    EXPECT_EQ(tintswap({"-s", "Red"}).err, "");
}

// Names are only names: one that looks like an option, one with a
// newline (listed as the shell's $'...' word, which -s then takes).
TEST_F(Tintswap, ANameIsOnlyAName)
{
    theme(user, "--display=:199", "#ff0000");
    theme(user, "two\nlines", "#0000ff");
    RunResult list = tintswap({"--no-menu"});
    // A raw newline would make one theme look like two in a list with one name to a line.
    EXPECT_EQ(list.out, "--display=:199\n$'two\\nlines'\n");
    ASSERT_EQ(tintswap({"-s", "--display=:199"}).status, 0);
    EXPECT_NE(read_file(rc).find("/.themes/--display=:199/gtk-2.0/gtkrc"), std::string::npos);
    RunOptions options;
    options.env = env;
    const std::string word = list.out.substr(list.out.find('\n') + 1);
    // bash is named because the $'...' form is not known to every sh. The word is left unquoted
    // here so that the shell decodes it back into the real newline.
    RunResult picked = run({"bash", "-c", shell_quote(TINTSWAP_BIN) + " -s " + word}, options);  // as a user types it
    EXPECT_EQ(picked.status, 0) << picked.err;
    // The line end written as GTK+'s scanner reads it back: our lines stay lines.
    EXPECT_NE(read_file(rc).find("/.themes/two\\nlines/gtk-2.0/gtkrc\"\n"), std::string::npos) << read_file(rc);
    if (!std::string(GTK_PROBE_BIN).empty()) {
        Probe started(env, x.display());
        EXPECT_EQ(started.start, std::string("bg ") + kBlue);
    }
    ASSERT_EQ(tintswap({"-s", "--display=:199"}).status, 0);  // and the next switch finds the marker
    EXPECT_EQ(read_file(rc).find("two"), std::string::npos) << read_file(rc);
}

// HOME empty or relative is no home: the account's home is used, never
// the working directory.
TEST_F(Tintswap, ARelativeHomeIsNoHome)
{
    theme(system, "Sys");
    for (const char* home : {"", "rel", "./rel"}) {
        env["HOME"] = home;
        // The run uses an unprivileged account, whose own home is expected to hold no themes. Only
        // the system's theme is then listed.
        RunResult r = tintswap_unprivileged({"--no-menu"});
        EXPECT_EQ(r.status, 0) << home;
        EXPECT_EQ(r.out, "Sys\n") << home;
        EXPECT_NE(r.err.find("No ~/.themes found."), std::string::npos) << r.err;
    }
}


// Icon picks make ~/.gtkrc-2.0's seconds grow as theme picks do: with no
// manager, a running GTK+ 2.0 program reads the file again only then. Five
// picks at once, and picks after quick theme picks (which leave the file
// ahead of the clock), each leave it on the last.
TEST_F(Tintswap, RunningGtk2ProgramsFollowQuickIconPicks)
{
    NEEDS_GTK_PROBE();
    theme(user, "Red", "#ff0000");
    theme(user, "Blue", "#0000ff");
    const std::string names[] = {"I1", "I2", "I3"};
    for (const std::string& name : names) {
        std::filesystem::create_directories(home + "/.icons/" + name + "/16x16/apps");
        std::ofstream(home + "/.icons/" + name + "/index.theme")
            << "[Icon Theme]\nName=" << name << "\nDirectories=16x16/apps\n\n[16x16/apps]\nSize=16\n";
    }
    // The file starts on I3, a theme the five quick picks never use, so the probe cannot pass by
    // staying where it began.
    std::ofstream(rc) << "gtk-icon-theme-name = \"I3\"\n";
    Probe probe(env, x.display());
    ASSERT_TRUE(probe.mapped);
    ASSERT_EQ(probe.icons(), "I3");
    // Waits until the probe says `name`; false when it stops short.
    auto settles_on = [&](const std::string& name) {
        // The probe may pass through earlier picks on its way, so it is asked again as long as its
        // answer changes. Told I3, I2, I1 it settles on I1; two equal answers that are not the
        // wanted name mean it has stopped.
        for (std::string said = probe.icons(); said != name;) {
            const std::string next = probe.icons();
            if (next == said)
                return false;
            said = next;
        }
        return true;
    };
    for (int pick = 0; pick < 5; ++pick) {
        // pick % 2 gives I1, I2, I1, I2, I1, so the last pick is I1 and each one differs from the
        // one before.
        RunResult r = tintswap({"--icons", "-s", names[pick % 2]});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    EXPECT_TRUE(settles_on("I1")) << "five picks in a row";
    for (const char* name : {"Red", "Blue", "Red"})
        ASSERT_EQ(tintswap({"-s", name}).status, 0);
    // Waiting for the colour first makes sure the probe has caught up with the theme picks before
    // the icon picks begin.
    EXPECT_TRUE(probe.shows(kRed));
    for (const char* name : {"I2", "I3"}) {
        ASSERT_EQ(tintswap({"--icons", "-s", name}).status, 0);
        EXPECT_TRUE(settles_on(name)) << "after quick theme picks";
    }
}

// ~/.gtkrc-2.0.mine, included after the setting, wins over an icon or
// cursor pick as over a theme: it is said, and only then.
TEST_F(Tintswap, ARcMineThatOverridesALookPickIsNamed)
{
    // The cursors folder lets the one name I1 be picked both as an icon theme and as a cursor
    // theme.
    std::filesystem::create_directories(home + "/.icons/I1/cursors");
    std::ofstream(home + "/.icons/I1/index.theme") << "[Icon Theme]\nName=I1\nDirectories=16x16/apps\n";
    const std::string mine = home + "/.gtkrc-2.0.mine";
    struct Case {
        const char* kind;
        const char* own;      // ~/.gtkrc-2.0.mine
        const char* setting;  // named, "" when nothing is said
    };
    // The first two name the setting that was picked and must be reported. The third sets the
    // other kind and the fourth is commented out, so both must pass in silence.
    const Case cases[] = {
        {"--icons", "gtk-icon-theme-name = \"Mine\"\n", "gtk-icon-theme-name"},
        {"--cursors", "gtk-cursor-theme-name = \"Mine\"\n", "gtk-cursor-theme-name"},
        {"--icons", "gtk-cursor-theme-name = \"Mine\"\n", ""},
        {"--cursors", "# gtk-cursor-theme-name = \"Mine\"\n", ""},
    };
    for (const Case& c : cases) {
        // The file is written anew for each case, since the pick before has changed it. The
        // include stands last, so what it sets comes after both settings.
        std::ofstream(rc) << "gtk-icon-theme-name = \"Old\"\ngtk-cursor-theme-name = \"Old\"\ninclude \"" << mine
                          << "\"\n";
        std::ofstream(mine) << c.own;
        RunResult r = tintswap({c.kind, "-s", "I1"});
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string what = std::string(c.kind) == "--icons" ? "the icon theme" : "the cursor theme";
        if (*c.setting)
            EXPECT_NE(r.err.find("tintswap: " + mine + " names " + what + " (" + c.setting +
                                 "), which GTK+ 2.0 programs take over the pick; take that line out for the pick "
                                 "to show\n"),
                      std::string::npos)
                << c.kind << " " << c.own << r.err;
        else
            EXPECT_EQ(r.err.find(".gtkrc-2.0.mine"), std::string::npos) << c.kind << " " << c.own << r.err;
    }
    // A setting after the include wins over it: nothing to say.
    std::ofstream(rc) << "include \"" << mine << "\"\ngtk-icon-theme-name = \"Old\"\n";
    // This is the same text that brought the warning in the first case. Only its place in the rc
    // file differs, so the check must go by order and not just by what the included file holds.
    std::ofstream(mine) << "gtk-icon-theme-name = \"Mine\"\n";
    RunResult r = tintswap({"--icons", "-s", "I1"});
    EXPECT_EQ(r.err.find(".gtkrc-2.0.mine"), std::string::npos) << r.err;
}
