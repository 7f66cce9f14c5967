// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// --sort through the built binary: folders, then files, each in order; the
// file bound keeping the first ones in that order; nested runs keeping the
// key.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>

#include "quillfold_fixture.hpp"

namespace {

const char* const kUtf8Locale = "en_US.UTF-8";

bool have_locale(const char* name)
{
    RunResult r = run_shell("locale -a");
    std::string wanted = name;
    std::transform(wanted.begin(), wanted.end(), wanted.begin(), ::tolower);
    wanted.erase(std::remove(wanted.begin(), wanted.end(), '-'), wanted.end());
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        std::transform(line.begin(), line.end(), line.begin(), ::tolower);
        line.erase(std::remove(line.begin(), line.end(), '-'), line.end());
        if (line == wanted)
            return true;
    }
    return false;
}

void set_mtime(const std::string& path, time_t seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// The labels after the top entries ("Open in ..", "Not all files shown ..").
std::vector<std::string> listed(const std::vector<std::string>& args, const std::string& locale = "C")
{
    RunOptions run_options;
    run_options.env["LC_ALL"] = locale;
    RunResult r = quillfold(args, run_options);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> shown = labels(listed_directory(r.out));
    if (!shown.empty())
        shown.erase(shown.begin());
    return shown;
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

} // namespace

TEST(Sort, FoldersThenFilesEachInOrder)
{
    TempDir tmp;
    std::string dir = tmp.mkdir("d");
    for (const char* name : {"src10", "Src2", "src1"})
        tmp.mkdir(std::string("d/") + name);
    for (const char* name : {"b.txt", "A.txt", "img12.png", "img9.png", "Img10.png"})
        tmp.write(std::string("d/") + name);
    struct Case {
        const char* key;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {"name", {"Src2", "src1", "src10", "A.txt", "Img10.png", "b.txt", "img12.png", "img9.png"}},
        {"natural", {"src1", "Src2", "src10", "A.txt", "b.txt", "img9.png", "Img10.png", "img12.png"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(listed({std::string("--sort=") + c.key, dir}), c.order) << c.key;
    // Without --sort, or with none: the folder's own order, byte for byte.
    RunResult plain = quillfold({dir});
    EXPECT_EQ(quillfold({"--sort=none", dir}).out, plain.out);
}

// In a locale with a collation of its own, files come in the order that ls
// shows them in that locale; names that it cannot read come last, in byte
// order.
TEST(Sort, NameFollowsTheLocaleAsLsDoes)
{
    if (!have_locale(kUtf8Locale))
        GTEST_SKIP() << "no " << kUtf8Locale << " locale here (make test-deps makes it, as root)";
    TempDir tmp;
    std::string dir = tmp.mkdir("d");
    const std::vector<std::string> names = {
        "b", "B", "a", "A", "\xc3\xa9t\xc3\xa9", "ete", "Eta", "f", "_under", "zz-top", "z z", "10", "9", "#hash",
        "\xc3\x85ngstr\xc3\xb6m", "Zebra", "caf\xc3\xa9", "cafe", "\xce\xb1lpha",
        // Names whose collation keys (strxfrm) and strcoll disagree in glibc 2.36.
        "1a", "1-A", "1 A", "1_A", "1.A", "photo1a.jpg", "photo1 A.jpg"};
    for (const std::string& name : names)
        tmp.write("d/" + name);
    RunOptions in_locale;
    in_locale.env["LC_ALL"] = kUtf8Locale;
    RunResult ls = run({"ls", "-1", "--quoting-style=literal", dir}, in_locale);
    ASSERT_EQ(ls.status, 0);
    std::vector<std::string> want = lines_of(ls.out);
    want.erase(std::remove(want.begin(), want.end(), "#hash"), want.end());  // a temporary file: not shown
    EXPECT_EQ(listed({"-f", "100", "--sort=name", dir}, kUtf8Locale), want);
    // A cut list holds the first names in that order too.
    for (const char* most : {"1", "3", "6"}) {
        const std::size_t kept = static_cast<std::size_t>(std::atoi(most)) + 2;
        std::vector<std::string> first(want.begin(), want.begin() + static_cast<std::ptrdiff_t>(kept));
        EXPECT_EQ(listed({"-f", most, "--sort=name", dir}, kUtf8Locale), first) << "-f " << most;
    }

    for (const char* unreadable : {"\xff" "a", "\xc3", "\xe2\x82"})
        tmp.write(std::string("d/") + unreadable);
    want.insert(want.end(), {"\xc3", "\xe2\x82", "\xff" "a"});
    std::vector<std::string> got = listed({"-f", "100", "--sort=name", dir}, kUtf8Locale);
    // The labels show U+FFFD for such bytes; the order is what counts.
    ASSERT_EQ(got.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.end() - 3),
              std::vector<std::string>(want.begin(), want.end() - 3));
    EXPECT_EQ(std::vector<std::string>(got.end() - 3, got.end()),
              (std::vector<std::string>{"\xef\xbf\xbd", "\xef\xbf\xbd\xef\xbf\xbd", "\xef\xbf\xbd" "a"}));
}

TEST(Sort, TimeIsNewestFirstForFoldersAndFiles)
{
    TempDir tmp;
    std::string dir = tmp.mkdir("d");
    const std::pair<const char*, time_t> folders[] = {{"old", 1000}, {"new", 3000}, {"mid", 2000}};
    const std::pair<const char*, time_t> files[] = {
        {"jan", 1700000000}, {"tie-b", 1750000000}, {"tie-a", 1750000000}, {"future", 4102444800}, {"epoch", 0},
        // Past what nanoseconds hold (2262) and before (1677): at the ends.
        {"y2300", 10413792000}, {"y1600", -11676096000}};
    for (const auto& [name, when] : folders)
        set_mtime(tmp.mkdir(std::string("d/") + name), when);
    for (const auto& [name, when] : files)
        set_mtime(tmp.write(std::string("d/") + name), when);
    EXPECT_EQ(listed({"--sort=time", dir}),
              (std::vector<std::string>{"new", "mid", "old", "y2300", "future", "tie-a", "tie-b", "jan", "epoch", "y1600"}));
}

// With the file bound, the files kept are the first ones in the key's
// order, whatever order the folder lists them in.
TEST(Sort, TheBoundKeepsTheFirstFilesInOrder)
{
    TempDir tmp;
    std::string dir = tmp.mkdir("d");
    std::vector<std::string> by_name, by_time;
    for (int i = 0; i < 40; ++i) {
        std::string name = "f" + std::to_string(i);
        set_mtime(tmp.write("d/" + name), 1000000 + (i * 7919) % 40);  // a shuffled order of times
        by_name.push_back(name);
    }
    std::vector<std::string> natural = by_name;
    std::sort(by_name.begin(), by_name.end());
    by_time = by_name;
    std::sort(by_time.begin(), by_time.end(), [](const std::string& a, const std::string& b) {
        auto when = [](const std::string& n) { return (std::stoi(n.substr(1)) * 7919) % 40; };
        return when(a) > when(b);
    });
    const std::pair<const char*, std::vector<std::string>*> cases[] = {
        {"name", &by_name}, {"natural", &natural}, {"time", &by_time}};
    for (const auto& [key, order] : cases) {
        RunOptions c_locale;
        c_locale.env["LC_ALL"] = "C";
        RunResult r = quillfold({"-f", "3", std::string("--sort=") + key, dir}, c_locale);
        std::vector<std::string> shown = labels(listed_directory(r.out));
        ASSERT_EQ(shown.size(), 6u) << key;
        EXPECT_EQ(shown[0], "Not all files shown, open with rox");
        EXPECT_EQ(std::vector<std::string>(shown.begin() + 1, shown.end()),
                  std::vector<std::string>(order->begin(), order->begin() + 5))
            << key;
    }
}

// A nested run sorts in the same way, and the -d entries too.
TEST(Sort, NestedRunsAndFolderEntriesKeepTheKey)
{
    TempDir tmp;
    std::string dir = tmp.mkdir("d");
    tmp.mkdir("d/sub");
    for (const char* name : {"x10", "x9", "X1"})
        tmp.write(std::string("d/sub/") + name);
    for (const char* name : {"b", "a"})
        tmp.mkdir(std::string("d/") + name);
    RunResult top = quillfold({"--sort=natural", dir});
    const PekNode listing = listed_directory(top.out);
    RunResult nested = run_dynamic(entry(listing, "sub"));
    std::vector<std::string> shown = labels(listed_directory(nested.out));
    EXPECT_EQ(shown, (std::vector<std::string>{"Open in rox", "X1", "x9", "x10"}));
    EXPECT_EQ(listed({"-d", "--sort=name", dir}), (std::vector<std::string>{"+ a", "+ b", "+ sub"}));
}

// A folder large enough that helper threads make the keys: the same first
// files as a plain sort of all the names gives, and every folder in order.
TEST(Sort, ALargeFolderKeepsTheSameFirstFiles)
{
    TempDir tmp;
    std::string dir = tmp.mkdir("d");
    struct File {
        std::string name;
        time_t mtime;
    };
    std::vector<File> files;
    std::vector<std::string> folders;
    for (int i = 0; i < 9000; ++i) {
        const int scrambled = (i * 7919) % 9000;
        std::string name = std::string(i % 3 ? "img" : "IMG") + std::to_string(scrambled) + "-" + std::string(i % 40, 'x');
        if (i % 100 == 0) {
            folders.push_back("dir" + std::to_string(scrambled));
            tmp.mkdir("d/" + folders.back());
            continue;
        }
        files.push_back({name, 1600000000 + (scrambled % 500) * 60});
        set_mtime(tmp.write("d/" + name), files.back().mtime);
    }
    auto by_name = [](const File& a, const File& b) { return a.name < b.name; };
    auto natural = [](const File& a, const File& b) {
        auto number = [](const std::string& n) { return std::stoi(n.substr(3)); };
        return number(a.name) != number(b.name) ? number(a.name) < number(b.name) : a.name < b.name;
    };
    auto newest = [](const File& a, const File& b) { return a.mtime != b.mtime ? a.mtime > b.mtime : a.name < b.name; };
    std::sort(folders.begin(), folders.end());
    struct Case {
        const char* key;
        std::function<bool(const File&, const File&)> order;
    };
    for (const Case& c : {Case{"name", by_name}, Case{"natural", natural}, Case{"time", newest}}) {
        std::vector<File> want = files;
        std::sort(want.begin(), want.end(), c.order);
        std::vector<std::string> got = listed({"-d", "-f", "10", "-n", "100", std::string("--sort=") + c.key, dir});
        ASSERT_EQ(got.size(), folders.size() + 12) << c.key;
        std::vector<std::string> shown_files(got.begin() + static_cast<long>(folders.size()), got.end());
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(shown_files[i], want[i].name) << c.key << " file " << i;
        if (std::string(c.key) == "name") {
            std::vector<std::string> shown_folders(got.begin(), got.begin() + static_cast<long>(folders.size()));
            for (std::string& folder : shown_folders)
                folder.erase(0, 2);  // "+ "
            EXPECT_EQ(shown_folders, folders);
        }
    }
}

// A folder long enough that helper threads check the order by strcoll too,
// listed whole, with names whose collation keys and strcoll disagree all
// through it: the order of ls, and the same where no thread may start.
TEST(Sort, ALongListingInALocaleIsInTheOrderOfLs)
{
    if (!have_locale(kUtf8Locale))
        GTEST_SKIP() << "no " << kUtf8Locale << " locale here (make test-deps makes it, as root)";
    TempDir tmp;
    std::string dir = tmp.mkdir("d");
    const char* const tails[] = {"a", "-A", " A", "_A", ".A", "A", "-b", " b"};
    for (int i = 0; i < 6000; ++i) {
        const int scrambled = (i * 7919) % 6000;
        tmp.write("d/" + std::to_string(scrambled / 8) + tails[scrambled % 8]);
    }
    RunOptions in_locale;
    in_locale.env["LC_ALL"] = kUtf8Locale;
    RunResult ls = run({"ls", "-1", "--quoting-style=literal", dir}, in_locale);
    ASSERT_EQ(ls.status, 0);
    const std::vector<std::string> want = lines_of(ls.out);
    ASSERT_EQ(want.size(), 6000u);
    EXPECT_EQ(listed({"-f", "10000", "--sort=name", dir}, kUtf8Locale), want);
    if (!running_as_root())
        return;
    const std::string copy = tmp / "quillfold";
    ASSERT_EQ(run({"install", "-m", "755", quillfold_binary(), copy}).status, 0);
    in_locale.env["ASAN_OPTIONS"] = "detect_leaks=0";  // its leak check needs a thread of its own
    RunResult free_run = run({copy, "-f", "10000", "--sort=name", dir}, in_locale);
    RunResult limited = run({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--", "prlimit",
                             "--nproc=1", "--", copy, "-f", "10000", "--sort=name", dir},
                            in_locale);
    EXPECT_EQ(limited.status, 0) << limited.err;
    EXPECT_EQ(limited.out, free_run.out);
}

// Where no helper thread may start (a process limit), the keys are made in
// the one thread: the same menu, and no abort.
TEST(Sort, WithoutHelperThreadsTheSameMenu)
{
    if (!running_as_root())
        GTEST_SKIP() << "needs root, to run as another user under a process limit";
    TempDir tmp;
    std::string dir = tmp.mkdir("d");
    for (int i = 0; i < 3000; ++i)
        tmp.write("d/f" + std::to_string((i * 7919) % 3000));
    const std::string copy = tmp / "quillfold";
    ASSERT_EQ(run({"install", "-m", "755", quillfold_binary(), copy}).status, 0);
    RunOptions options;
    options.env["ASAN_OPTIONS"] = "detect_leaks=0";  // its leak check needs a thread of its own
    for (const char* key : {"name", "natural", "time"}) {
        const std::string sort = std::string("--sort=") + key;
        RunResult free_run = run({copy, "-f", "40", sort, dir}, options);
        RunResult limited = run({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--", "prlimit",
                                 "--nproc=1", "--", copy, "-f", "40", sort, dir},
                                options);
        EXPECT_EQ(limited.status, 0) << key << ": " << limited.err;
        EXPECT_EQ(limited.out, free_run.out) << key;
    }
}
