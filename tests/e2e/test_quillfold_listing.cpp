// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The walk, run through the built binary on trees that each test makes.
#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <thread>

#include <set>
#include <sys/stat.h>

#include "quillfold_fixture.hpp"
#include "quote.hpp"

namespace {

// The names come back in creation order, f0 up to f(count - 1), which need not be the order the
// directory gives them in; a test that compares order has to ask listing_order instead. A count of
// zero or less creates nothing and returns an empty list.
std::vector<std::string> files_named(const TempDir& dir, const std::string& sub, int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back("f" + std::to_string(i));
        dir.write(sub + "/" + names.back());
    }
    return names;
}

} // namespace

// Music, notes~, .config, Photos and a pipe: in the directory's own order.
TEST(Listing, WorkedExampleByteForByte)
{
    TempDir tmp;
    std::string docs = tmp.mkdir("Docs");
    tmp.mkdir("Docs/Music");
    tmp.write("Docs/notes~");
    tmp.mkdir("Docs/.config");
    tmp.mkdir("Docs/Photos");
    tmp.mkfifo("Docs/pipe");

    // The run below passes no options, so these are the defaults a nested menu's command must
    // spell out. FileBound and NameShortening rely on two of them: -f15 and -n32.
    const std::string opts = " -l1 -f15 -mrox -ethunar -n32 ";
    std::string odd, dynamic;
    // The expected text is built by walking the directory in its own order, as the file system may
    // return the names in any sequence. The pipe goes to a separate string because odd entries are
    // expected ahead of the folders wherever it turns up. notes~ and .config match neither branch,
    // so they are expected to be missing from the output.
    for (const std::string& name : listing_order(docs)) {
        if (name == "pipe")
            odd += "        Entry = \"Error, not a file nor a directory: pipe\" { Icon = \"\"; Actions = \"NO   \" }\n";
        if (name == "Music" || name == "Photos")
            dynamic += "        Entry = \"" + name + "\" { Icon = \"\"; Actions = \"Dynamic " +
                       shell_quote_if_needed(quillfold_binary()) + " " + opts + "'" + docs + "/" + name + "' \" }\n";
    }
    // Both runs below share this body. Only the wrapper around it differs, and the body keeps its
    // eight-space indent in either form.
    std::string inner = "        Icon = \"\";\n"
                        "        Entry = \"Open in rox\" { Icon = \"\"; Actions = \"Exec rox '" + docs + "' &\" }\n" +
                        odd + dynamic;

    RunResult r = quillfold({docs});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Dynamic {\n    Submenu = \"Docs\" {\n" + inner + "    }\n}\n");
    EXPECT_EQ(r.err, "Found executable path: " + quillfold_binary() + "\n");

    // With --as-command the outer Dynamic block goes away and the Submenu line moves to the left
    // margin, while the lines inside stay byte for byte the same.
    RunResult s = quillfold({"--as-command", docs});
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.out, "Submenu = \"Docs\" {\n" + inner + "}\n");
}

// The number of files listed is the -f value plus two, and at least one. The default 15 lets 17
// files through and cuts an 18th, 0 gives 2, and -5 would give -3 and is raised to 1.
TEST(Listing, FileBound)
{
    struct Case {
        std::vector<std::string> extra;
        int files;
        std::size_t listed;
        bool cut;
    };
    // Each row holds the extra options, the files created, the files expected and whether the list
    // is cut. The pairs sit on both sides of the bound: with -5 three files are cut to one, but a
    // single file fits and the first entry keeps its normal text.
    const Case cases[] = {
        {{}, 17, 17, false}, {{}, 18, 17, true}, {{"-f", "0"}, 3, 2, true},
        {{"-f", "-5"}, 3, 1, true}, {{"-f", "-5"}, 1, 1, false}, {{"-f", "1"}, 3, 3, false},
    };
    for (const Case& c : cases) {
        TempDir tmp;
        tmp.mkdir("d");
        files_named(tmp, "d", c.files);
        std::vector<std::string> args = c.extra;
        args.push_back(tmp / "d");
        PekNode menu = listed_directory(quillfold(args).out);
        std::vector<std::string> shown = labels(menu);
        // The extra one is the entry at the top that opens the folder itself. This has to be an
        // ASSERT, because the lines after it read shown[0] and begin() + 1, which an empty list
        // does not have.
        ASSERT_EQ(shown.size(), c.listed + 1) << c.files << " files";
        EXPECT_EQ(shown[0], c.cut ? "Not all files shown, open with rox" : "Open in rox");
        std::vector<std::string> order;
        for (const std::string& name : listing_order(tmp / "d"))
            order.push_back(name);
        // A cut list must hold the first names in directory order, not some other choice of them.
        // In the uncut cases the sizes are equal already and this changes nothing.
        order.resize(c.listed);
        EXPECT_EQ(std::vector<std::string>(shown.begin() + 1, shown.end()), order);
    }
}

TEST(Listing, LevelBound)
{
    TempDir tmp;
    tmp.mkdir("top");
    tmp.mkdir("top/a");
    tmp.mkdir("top/a/b");
    tmp.write("top/a/b/deep.txt");
    // Levels 0 and -4 must behave as 1: the top folder is still listed, and its sub-directory
    // stays a Dynamic entry that is not walked.
    for (const char* level : {"0", "1", "-4"}) {
        PekNode menu = listed_directory(quillfold({"-l", level, tmp / "top"}).out);
        EXPECT_EQ(labels(menu), (std::vector<std::string>{"Open in rox", "a"})) << level;
        EXPECT_NE(entry(menu, "a").child("Actions")->value.find("Dynamic "), std::string::npos);
    }
    // The labels helper puts a listed sub-directory in brackets, so "[a]" is a Submenu whereas the
    // plain "a" above was an Entry. At level 2 the walk lists top and a, and stops at b.
    PekNode two = listed_directory(quillfold({"-l", "2", tmp / "top"}).out);
    EXPECT_EQ(labels(two), (std::vector<std::string>{"Open in rox", "[a]"}));
    // Index 2 because the children start with the Icon setting and the "Open in rox" entry,
    // neither of which is a folder.
    const PekNode& a = two.children[2];
    // No -i was given, yet a Submenu carries the folder icon. The rule that icons stay empty
    // without -i is checked on Entry nodes alone, in IconsOnlyWithUseIcons.
    EXPECT_EQ(a.child("Icon")->value, "folder.png");
    EXPECT_EQ(labels(a), (std::vector<std::string>{"Open in rox", "b"}));
    // The walk stopped at b, so its content must come from the nested command. The output is
    // parsed as a listing in its own right, titled b and holding the file three levels down.
    RunResult nested = run_dynamic(entry(a, "b"));
    PekNode b = listed_directory(nested.out);
    EXPECT_EQ(b.value, "b");
    EXPECT_EQ(labels(b), (std::vector<std::string>{"Open in rox", "deep.txt"}));
}

TEST(Listing, NoDynamicOpensSubDirectories)
{
    TempDir tmp;
    tmp.mkdir("top");
    tmp.mkdir("top/sub dir");
    Recorder recorder(tmp);
    // With -d a sub-directory is a plain entry marked "+ " in place of a nested menu. The recorder
    // stands in for the file manager, and the space in "sub dir" shows whether the path arrives as
    // one argument.
    PekNode menu = listed_directory(quillfold({"-d", "-m", recorder.command(), tmp / "top"}).out);
    EXPECT_EQ(labels(menu), (std::vector<std::string>{"Open in " + recorder.command(), "+ sub dir"}));
    EXPECT_EQ(recorder.pick(entry(menu, "+ sub dir")), (std::vector<std::string>{tmp / "top/sub dir"}));
}

TEST(Listing, IconsOnlyWithUseIcons)
{
    TempDir tmp;
    tmp.mkdir("top");
    tmp.mkdir("top/sub");
    tmp.write("top/file");
    PekNode plain = listed_directory(quillfold({tmp / "top"}).out);
    for (const PekNode& node : plain.children) {
        if (node.key == "Entry") {
            EXPECT_EQ(node.child("Icon")->value, "") << node.value;
        }
    }
    // The two icon options are given in both spellings, with an equals sign and as a separate
    // word, so each form of parsing is covered.
    PekNode icons = listed_directory(quillfold({"-i", "--folder-icon=d.png", "--file-icon", "f.png", tmp / "top"}).out);
    // Even with -i the entry that opens the folder itself has no icon; only the entries for its
    // content get one.
    EXPECT_EQ(entry(icons, "Open in rox").child("Icon")->value, "");
    EXPECT_EQ(entry(icons, "sub").child("Icon")->value, "d.png");
    EXPECT_EQ(entry(icons, "file").child("Icon")->value, "f.png");
    // The nested command has to repeat the icon options, or the menu it opens would lose the
    // icons. The closing quote in the expected text is the start of the quoted path, so the
    // options must come before it.
    const std::string& command = entry(icons, "sub").child("Actions")->value;
    EXPECT_NE(command.find(" -n32 --folder-icon=d.png --file-icon=f.png -i '"), std::string::npos) << command;
}

TEST(Listing, NameShortening)
{
    // One name exactly at the default limit of 32 bytes and one a single byte over it.
    const std::string n32(32, 'b');
    const std::string n33 = "a" + n32;
    struct Case {
        std::vector<std::string> extra;
        std::string name;
        std::string shown;
    };
    // The limit counts bytes and includes the two dots: at 32 a name of 33 bytes keeps 30. A name
    // that fits is left alone, so "ab" passes at 2 while "abc" becomes just "..". With 5, three
    // bytes remain, room for one two-byte character but not for half of a second. A stray byte
    // counts as one though its replacement takes three, so at 4 two of them stay. At -1 nothing is
    // shortened.
    const Case cases[] = {
        {{}, n32, n32},
        {{}, n33, n33.substr(0, 30) + ".."},
        {{"--length", "2"}, "abc", ".."},
        {{"--length", "2"}, "ab", "ab"},
        {{"-n", "0"}, "abc", "abc.."},
        {{"-n", "1"}, "a", "a"},
        {{"-n", "-1"}, n33, n33},
        {{"-n", "4"}, "caf\xc3\xa9!", "ca.."},
        // Never inside a UTF-8 character; a byte outside UTF-8 counts as one.
        {{"-n", "3"}, "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", ".."},
        {{"-n", "5"}, "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", "\xc3\xa9.."},
        {{"-n", "5"}, "a\xe2\x86\xb5\xe2\x86\xb5", "a.."},
        {{"-n", "6"}, "a\xe2\x86\xb5\xe2\x86\xb5", "a\xe2\x86\xb5.."},
        {{"-n", "4"}, "\xe9\xe9\xe9\xe9\xe9", "\xef\xbf\xbd\xef\xbf\xbd.."},  // each shows as U+FFFD
        {{"-n", "5"}, "\xf0\x9f\x98\x80\xf0\x9f\x98\x80", ".."},
        {{"-n", "5"}, "\xc3\xc3\xa9\xa9xyz", "\xef\xbf\xbd\xc3\xa9.."},
    };
    // Every case gets a fresh directory with one file, so the second label can be nothing but the
    // name under test.
    for (const Case& c : cases) {
        TempDir tmp;
        tmp.mkdir("d");
        tmp.write("d/" + c.name);
        std::vector<std::string> args = c.extra;
        args.push_back(tmp / "d");
        std::vector<std::string> shown = labels(listed_directory(quillfold(args).out));
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1], c.shown) << c.name;
    }
}

TEST(Listing, HiddenTemporaryAndOddEntries)
{
    TempDir tmp;
    tmp.mkdir("d");
    // notes~, #memo# and ~lock are temporary names and appear with -t. The name .#x starts with a
    // dot and is treated as hidden: it needs -h, and -t does not bring it back.
    for (const char* file : {"notes~", "#memo#", "~lock", ".#x", ".hidden", "keep"})
        tmp.write(std::string("d/") + file);
    // The temporary rule applies to files, not to folders, so ~old and #x are listed without any
    // option. The hidden rule covers both, which is why .config needs -h.
    for (const char* dir : {"~old", "#x", ".config"})
        tmp.mkdir(std::string("d/") + dir);
    tmp.symlink("d/.dangling", "nowhere");
    tmp.symlink("d/.#notes.txt", "user@host.1234");  // an Emacs lock
    tmp.mkfifo("d/pipe~");
    tmp.mkfifo("d/pipe");

    // The arguments are taken by value, so adding the path does not touch the caller's list. A
    // multiset ignores the directory's order but still notices a name that is listed twice.
    auto shown = [&](std::vector<std::string> args) {
        args.push_back(tmp / "d");
        std::vector<std::string> l = labels(listed_directory(quillfold(args).out));
        return std::multiset<std::string>(l.begin(), l.end());
    };
    // The hidden and temporary rules hold for odd entries too.
    const std::string odd = "Error, not a file nor a directory: ";
    EXPECT_EQ(shown({}), (std::multiset<std::string>{"Open in rox", odd + "pipe", "~old", "#x", "keep"}));
    EXPECT_EQ(shown({"-t"}), (std::multiset<std::string>{"Open in rox", odd + "pipe", odd + "pipe~", "~old", "#x",
                                                          "keep", "notes~", "#memo#", "~lock"}));
    // The two switches are independent: -h alone leaves out notes~, #memo#, ~lock and pipe~.
    EXPECT_EQ(shown({"-h"}), (std::multiset<std::string>{"Open in rox", odd + "pipe", odd + ".dangling",
                                                          odd + ".#notes.txt", "~old", "#x", ".config", "keep",
                                                          ".#x", ".hidden"}));
}

TEST(Listing, NothingKept)
{
    TempDir tmp;
    tmp.mkdir("empty");
    tmp.mkdir("hidden");
    tmp.mkdir("hidden/.a");
    tmp.write("hidden/.b");
    tmp.mkdir("only-dirs");
    tmp.mkdir("only-dirs/x");
    EXPECT_EQ(labels(listed_directory(quillfold({tmp / "empty"}).out)),
              (std::vector<std::string>{"No items, open with rox"}));
    // What counts is what is left after filtering. This directory holds two names, but both are
    // hidden, so it reads the same as the empty one.
    EXPECT_EQ(labels(listed_directory(quillfold({tmp / "hidden"}).out)),
              (std::vector<std::string>{"No items, open with rox"}));
    // Folders alone are enough to count as items.
    EXPECT_EQ(labels(listed_directory(quillfold({tmp / "only-dirs"}).out)),
              (std::vector<std::string>{"Open in rox", "x"}));
    // Odd entries are items too; their names are shortened as every name.
    tmp.mkdir("only-odd");
    tmp.symlink("only-odd/a-dangling-link-with-a-long-name", tmp / "missing");
    // The limit applies to the name and not to the message in front of it: 10 leaves eight bytes,
    // "a-dangli", plus the two dots.
    EXPECT_EQ(labels(listed_directory(quillfold({"-n", "10", tmp / "only-odd"}).out)),
              (std::vector<std::string>{"Open in rox", "Error, not a file nor a directory: a-dangli.."}));
}

TEST(Listing, SymbolicLinks)
{
    TempDir tmp;
    tmp.mkdir("d");
    tmp.write("target.txt");
    tmp.symlink("d/to-file", tmp / "target.txt");
    tmp.symlink("d/dangling", tmp / "missing");
    tmp.symlink("d/loop", "loop");  // resolves to itself
    // This leads to the folder that contains d, so following it would come back to d itself.
    tmp.symlink("d/up", "..");
    Recorder recorder(tmp);

    PekNode menu = listed_directory(quillfold({"-e", recorder.command(), tmp / "d"}).out);
    std::vector<std::string> l = labels(menu);
    std::multiset<std::string> got(l.begin(), l.end());
    EXPECT_EQ(got, (std::multiset<std::string>{"Open in rox", "Error, not a file nor a directory: dangling",
                                                "Error, not a file nor a directory: loop", "up", "to-file"}));
    // The program is handed the path of the link, not the path the link resolves to.
    EXPECT_EQ(recorder.pick(entry(menu, "to-file")), (std::vector<std::string>{tmp / "d/to-file"}));

    // A link to an ancestor is not listed again: it stays a nested menu,
    // which opens it one level at a time.
    PekNode deep = listed_directory(quillfold({"-l", "3", tmp / "d"}).out);
    // Finding the text at position 0 means that the action starts with it. Three levels are
    // allowed here, so it is the link back and not the level that keeps this menu nested.
    EXPECT_EQ(entry(deep, "up").child("Actions")->value.find("Dynamic "), 0u);
    EXPECT_NE(entry(deep, "Open in rox").child("Actions")->value.find("'" + tmp / "d" + "'"), std::string::npos);
}

// However links lead back, each folder is listed once: the walk is bounded
// by the folders there are, not by the levels asked for.
TEST(Listing, LinksThatLeadBackAreListedOnce)
{
    // Both links point to the folder they are in. If they were followed, the menu would double at
    // each level, far beyond what a run could finish at 50 levels; the size limit below catches
    // any such growth.
    TempDir tmp;
    std::string two = tmp.mkdir("two");
    tmp.symlink("two/a", ".");
    tmp.symlink("two/b", ".");
    RunResult r = quillfold({"-l", "50", two});
    EXPECT_EQ(r.status, 0);
    EXPECT_LT(r.out.size(), 2000u);
    PekNode menu = listed_directory(r.out);
    for (const char* name : {"a", "b"})
        EXPECT_EQ(entry(menu, name).child("Actions")->value.find("Dynamic "), 0u) << name;

    std::string rooted = tmp.mkdir("rooted");
    // The root directory is an ancestor of the listed folder too, so it stays a closed entry
    // however high the level is.
    tmp.symlink("rooted/root", "/");
    r = quillfold({"-l", "1000000", rooted});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(labels(listed_directory(r.out)), (std::vector<std::string>{"Open in rox", "root"}));

    // A folder reached twice, through itself and a link, or through two
    // links: listed the first time, a nested menu the next.
    std::string twice = tmp.mkdir("twice");
    tmp.mkdir("twice/real");
    tmp.write("twice/real/f");
    tmp.symlink("twice/alias", "real");
    tmp.symlink("twice/other", "real");
    for (const std::vector<std::string>& extra : {std::vector<std::string>{}, {"-d"}}) {
        std::vector<std::string> args = extra;
        args.insert(args.end(), {"-l", "2", twice});
        // Three names lead to one folder, and which comes first depends on the directory's order.
        // The test therefore counts one submenu and two other entries instead of naming them. The
        // -d run must give the same counts, although its closed entries are not nested menus.
        PekNode listing = listed_directory(quillfold(args).out);
        int submenus = 0, others = 0;
        for (const PekNode& node : listing.children) {
            submenus += node.key == "Submenu";
            others += node.key == "Entry" && node.value != "Open in rox";
        }
        EXPECT_EQ(submenus, 1) << extra.size();
        EXPECT_EQ(others, 2) << extra.size();
    }

    // A bind mount that leads back, as root: the same folder, not listed again.
    if (running_as_root()) {
        std::string bound = tmp.mkdir("bound");
        tmp.mkdir("bound/a");
        std::string inner = tmp.mkdir("bound/a/b");
        if (run({"mount", "--bind", bound, inner}).status == 0) {
            RunResult b = quillfold({"-l", "50", bound});
            // The mount is undone before anything is checked, because a failing ASSERT_NE leaves
            // the test at once and would leave the mount behind.
            run({"umount", inner});
            EXPECT_LT(b.out.size(), 2000u);
            PekNode top = listed_directory(b.out);
            // This points into top, which has to outlive it.
            const PekNode* a = nullptr;
            for (const PekNode& node : top.children)
                if (node.key == "Submenu" && node.value == "a")
                    a = &node;
            ASSERT_NE(a, nullptr) << b.out;
            EXPECT_EQ(entry(*a, "b").child("Actions")->value.find("Dynamic "), 0u);
        }
    }

    // Without such links, every folder is listed as before.
    std::string tree = tmp.mkdir("tree");
    tmp.mkdir("tree/x");
    tmp.mkdir("tree/x/y");
    tmp.mkdir("tree/z");
    PekNode plain = listed_directory(quillfold({"-l", "5", tree}).out);
    std::vector<std::string> l = labels(plain);
    EXPECT_EQ(std::multiset<std::string>(l.begin(), l.end()), (std::multiset<std::string>{"Open in rox", "[x]", "[z]"}));
}

TEST(Listing, UnreadableDirectoryBecomesEntries)
{
    TempDir tmp;
    tmp.mkdir("d");
    tmp.mkdir("d/locked");
    tmp.mkdir("d/open");
    tmp.write("d/open/inside");
    ::chmod((tmp / "d/locked").c_str(), 0);

    // Root may read a directory whatever its mode bits say, so the program has to run as another
    // user for mode 0 to have an effect.
    RunResult r = quillfold_unprivileged(tmp, {"-l", "2", "--debug", tmp / "d"});
    EXPECT_EQ(r.status, 0);
    PekNode menu = listed_directory(r.out);
    // Both pointers refer to nodes inside menu. Any submenu not called locked is taken for the
    // open one, which holds as d has just these two folders.
    const PekNode* locked = nullptr;
    const PekNode* open = nullptr;
    for (const PekNode& node : menu.children) {
        if (node.key == "Submenu")
            (node.value == "locked" ? locked : open) = &node;
    }
    ASSERT_TRUE(locked && open);
    std::vector<std::string> l = labels(*locked);
    // The checks that follow index both labels, and l[1] is used again in the second half of the
    // test.
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0], "Error opening dir");
    EXPECT_NE(l[1].find(tmp / "d/locked"), std::string::npos) << l[1];
    EXPECT_NE(l[1].find("Permission denied"), std::string::npos) << l[1];
    EXPECT_EQ(labels(*open), (std::vector<std::string>{"Open in rox", "inside"}));
    // The debug line on the error stream has to carry the same text as the entry in the menu.
    EXPECT_NE(r.err.find("# Error while opening folder: " + l[1] + "\n"), std::string::npos) << r.err;

    // One that may be entered but not read, by its owner too (0111): cd
    // works, so the terminal is offered.
    ::chmod((tmp / "d/locked").c_str(), 0111);
    // The variable l still holds the labels of the first run, so this also requires the error
    // message to stay the same under mode 0111.
    r = quillfold_unprivileged(tmp, {"-l", "2", "--terminal=xterm", tmp / "d"});
    // The check sits inside a loop with a condition, and would pass unnoticed if no submenu called
    // locked appeared. The flag makes that a failure.
    bool listed = false;
    for (const PekNode& node : listed_directory(r.out).children) {
        if (node.key == "Submenu" && node.value == "locked") {
            EXPECT_EQ(labels(node), (std::vector<std::string>{"Terminal here", "Error opening dir", l[1]}));
            listed = true;
        }
    }
    EXPECT_TRUE(listed) << r.out;
}

// One that may be read but not entered (0644): its names are listed as
// names, but no terminal starts where cd fails; at the top or below it,
// full or empty.
TEST(Listing, AFolderThatCannotBeEnteredGetsNoTerminal)
{
    TempDir tmp;
    tmp.mkdir("d");
    tmp.mkdir("d/shut");
    tmp.write("d/shut/inside");
    tmp.mkdir("d/empty");
    ::chmod((tmp / "d").c_str(), 0755);
    ::chmod((tmp / "d/shut").c_str(), 0644);
    ::chmod((tmp / "d/empty").c_str(), 0644);
    // Sorting by name fixes the order, which lets the labels be compared as a plain vector.
    RunResult r = quillfold_unprivileged(tmp, {"-l", "2", "--sort=name", "--terminal=xterm", tmp / "d"});
    EXPECT_EQ(r.status, 0) << r.err;
    PekNode menu = listed_directory(r.out);
    // The folder d itself can be entered, so the terminal is offered here. That shows the option
    // works, and that its absence further down comes from the mode.
    EXPECT_EQ(labels(menu), (std::vector<std::string>{"Open in rox", "Terminal here", "[empty]", "[shut]"}));
    for (const PekNode& node : menu.children) {
        if (node.key != "Submenu")
            continue;
        const std::vector<std::string> want = node.value == "shut"
                                                  ? std::vector<std::string>{"Open in rox", "inside"}
                                                  : std::vector<std::string>{"No items, open with rox"};
        EXPECT_EQ(labels(node), want) << node.value;
    }
    // The same two folders are now given as the starting point, where no parent listing has looked
    // at them first.
    for (const char* top : {"d/shut", "d/empty"}) {
        const std::vector<std::string> shown =
            labels(listed_directory(quillfold_unprivileged(tmp, {"--terminal=xterm", tmp / top}).out));
        EXPECT_EQ(std::count(shown.begin(), shown.end(), "Terminal here"), 0) << top;
    }
}

// Links renamed away and back while the folder is listed are never odd
// entries: a name that is gone is left out, one that came back is listed.
TEST(Listing, LinksRenamedDuringTheListing)
{
    TempDir tmp;
    tmp.mkdir("d");
    tmp.write("target");
    for (int i = 0; i < 50; ++i)
        tmp.symlink("d/link" + std::to_string(i), tmp / "target");
    // Written by the test and read by the thread, so it has to be atomic.
    std::atomic<bool> done{false};
    std::thread renamer([&] {
        while (!done) {
            // One link at a time is away, and the flag is looked at between full rounds, so the
            // thread ends with all the links under their own names.
            for (int i = 0; i < 50; ++i) {
                const std::string name = tmp / ("d/link" + std::to_string(i));
                ::rename(name.c_str(), (name + ".away").c_str());
                ::rename((name + ".away").c_str(), name.c_str());
            }
        }
    });
    int odd = 0;
    // Whether a rename falls into a listing is a matter of timing, so the run is repeated. The
    // bound of 200 is well above the 50 links, so none is cut from the list.
    for (int run = 0; run < 40; ++run) {
        for (const std::string& label : labels(listed_directory(quillfold({"-f", "200", tmp / "d"}).out)))
            odd += label.rfind("Error, not a file nor a directory", 0) == 0;
    }
    // The thread uses local variables by reference, and destroying a std::thread that was not
    // joined ends the process. There is no ASSERT between its start and this point that could skip
    // the join.
    done = true;
    renamer.join();
    EXPECT_EQ(odd, 0);
}

// A chain of folders deeper than the descriptors a process may hold is
// listed whole: each folder is opened from its parent, which is let go
// once its last sub-directory is open.
TEST(Listing, ADeepChainNeedsFewDescriptors)
{
    TempDir tmp;
    std::string path = tmp.mkdir("chain");
    // Each folder is made inside the one before, so a failed step has to stop the test. The chain
    // is 121 folders deep with its top, below the level of 200 asked for.
    for (int level = 0; level < 120; ++level) {
        path += "/level";
        ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
    }
    const std::vector<std::string> args = {"-l", "200", tmp / "chain"};
    // The run without a limit gives the expected output for the limited one.
    const RunResult whole = quillfold(args);
    // With 24 descriptors, holding one open for each of the 121 folders would fail long before the
    // end.
    std::vector<std::string> limited = {"prlimit", "--nofile=24", "--", quillfold_binary()};
    limited.insert(limited.end(), args.begin(), args.end());
    const RunResult few = run(limited);
    EXPECT_EQ(few.status, 0);
    EXPECT_EQ(few.out, whole.out);
    EXPECT_EQ(few.out.find("Too many open files"), std::string::npos);
    // Two runs that stop early at the same place would still be equal. The innermost folder is the
    // only empty one, so this text shows that the reference run reached the bottom.
    EXPECT_NE(whole.out.find("No items, open with rox"), std::string::npos) << "the innermost folder is listed";
}
