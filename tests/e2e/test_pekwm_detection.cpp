// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// Which PekWM quillfold writes for: --pekwm, or what the environment shows.
// PekWM is stood in for by copies of this test program named pekwm (0.1)
// or pekwm_wm (0.2 on), each with a release in the mark that PekWM's own
// binaries hold ("pekwm: version " and the release, in .rodata); such a
// copy runs `-c COMMAND` as PekWM runs a menu's command, through /bin/sh
// in a child. A copy of /bin/sh stands in for a PekWM whose binary names
// no release. The real releases are in the pekwm tests.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "menu_form.hpp"
#include "pekwm_text.hpp"
#include "quillfold_fixture.hpp"
#include "quote.hpp"

// The mark, with room for any release; a copy gets its release written
// over the 0.0.0.
extern const char kStandInMark[32];
const char kStandInMark[32] = "pekwm: version \0" "0.0.0";

namespace {

constexpr std::size_t kMarkSize = 16;  // "pekwm: version " and its NUL

// A copy named pekwm or pekwm_wm is PekWM, and nothing else: before any test
// starts, it runs `-c COMMAND` and ends with the command's status.
const bool kIsStandIn = [] {
    const std::string name = program_invocation_short_name;
    if (name != "pekwm" && name != "pekwm_wm")
        return false;
    std::vector<std::string> args;
    const std::string cmdline = read_file("/proc/self/cmdline");
    for (std::size_t at = 0; at < cmdline.size(); at = cmdline.find('\0', at) + 1)
        args.push_back(cmdline.substr(at, cmdline.find('\0', at) - at));
    if (args.size() != 3 || args[1] != "-c")
        ::_exit(64);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl("/bin/sh", "sh", "-c", args[2].c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}();

// The stand-ins, made once: <dir>/<release>/pekwm_wm (0.1.18: pekwm).
class StandIns {
public:
    StandIns()
    {
        std::ifstream in("/proc/self/exe", std::ios::binary);
        const std::string self((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t mark = self.find(std::string(kStandInMark, kMarkSize + 5));
        if (mark == std::string::npos || self.find(std::string(kStandInMark, kMarkSize), mark + 1) != std::string::npos)
            throw std::runtime_error("this test program does not hold its mark once");
        for (const std::string release : {"0.1.18", "0.2.1", "0.3.2", "0.4.1"}) {
            std::string copy = self;
            std::string text = release;
            text.resize(sizeof kStandInMark - kMarkSize, '\0');
            copy.replace(mark + kMarkSize, text.size(), text);
            mTmp.mkdir(release);
            const std::string path = program(release);
            std::ofstream(path, std::ios::binary) << copy;
            ::chmod(path.c_str(), 0755);
        }
    }

    // The stand-in for `release`: pekwm_wm, or pekwm for 0.1.18.
    std::string program(const std::string& release) const
    {
        return mTmp / release + (release == "0.1.18" ? "/pekwm" : "/pekwm_wm");
    }

private:
    TempDir mTmp;
};

const StandIns& stand_ins()
{
    static const StandIns made;
    return made;
}

class Detection : public testing::Test {
protected:
    void SetUp() override
    {
        bin = tmp.mkdir("bin");
        std::filesystem::copy_file("/bin/sh", bin + "/pekwm_wm");
        dir = tmp.mkdir("top");
        tmp.mkdir("top/sub");
        tmp.write("top/file");
    }

    // The option that nested runs get, from a listing run by our pekwm_wm
    // with `env`; `path_prefix` is put in front of PATH for quillfold alone.
    std::string handed_on(const std::map<std::string, std::optional<std::string>>& env,
                          const std::string& path_prefix = "")
    {
        RunOptions options;
        options.env = env;
        std::string command = shell_quote(quillfold_binary()) + " " + shell_quote(dir) + "; :";  // ": " keeps sh the parent
        if (!path_prefix.empty())
            command = "PATH=" + shell_quote(path_prefix) + ":\"$PATH\" " + command;
        RunResult r = run({bin + "/pekwm_wm", "-c", command}, options);
        EXPECT_EQ(r.status, 0) << r.err;
        std::size_t at = r.out.find(" --pekwm=");
        return at == std::string::npos ? "" : r.out.substr(at + 1, r.out.find(' ', at + 1) - at - 1);
    }

    // The stand-in for `release` in a new folder `folder` of its own (a hard
    // link: /proc names the running program by the name it was started as).
    std::string install(const std::string& release, const std::string& folder)
    {
        const std::string from = stand_ins().program(release);
        const std::string to = tmp.mkdir(folder) + "/" + std::filesystem::path(from).filename().string();
        std::error_code error;
        std::filesystem::create_hard_link(from, to, error);
        if (error)
            std::filesystem::copy_file(from, to);
        return to;
    }

    // What the listing of `top`, holding "a_$x", is written for when `wm`
    // runs `before` and then quillfold `options` with PEKWM_CONFIG_PATH set.
    std::string listing_under(const std::string& wm, const std::string& before = "", const std::string& options = "")
    {
        RunOptions run_options;
        run_options.env["PEKWM_CONFIG_PATH"] = tmp.path();
        const std::string command =
            before + shell_quote(quillfold_binary()) + " " + options + " " + shell_quote(dir) + "; :";
        RunResult r = run({wm, "-c", command}, run_options);
        EXPECT_EQ(r.status, 0) << r.err;
        return written_for(r.out);
    }

    TempDir tmp;
    std::string bin, dir;
};

} // namespace

// Each release names itself in its binary; 0.1.18 is pekwm, the later
// ones pekwm_wm. A nested run is handed the release found.
TEST_F(Detection, EachReleaseFromItsBinary)
{
    ASSERT_FALSE(kIsStandIn);
    EXPECT_EQ(handed_on({{"PEKWM_CONFIG_PATH", std::nullopt}}), "");  // 0.1.18 sets nothing
    EXPECT_EQ(handed_on({{"PEKWM_CONFIG_PATH", ""}}), "");
    tmp.write("top/a_$x");
    const std::vector<std::pair<std::string, PekwmVersion>> releases = {
        {"0.1.18", PekwmVersion::v0_1}, {"0.2.1", PekwmVersion::v0_2},
        {"0.3.2", PekwmVersion::v0_3},  {"0.4.1", PekwmVersion::v0_4}};
    for (const auto& [release, reading] : releases)
        EXPECT_EQ(listing_under(install(release, release)), as_written_for(reading)) << release;
}

// quillfold run with a cleaned environment (env -i, or sudo -u nobody in
// a Dynamic line: no PEKWM_CONFIG_PATH) finds the PekWM among its
// ancestors all the same; as another user it knows that PekWM by its
// name, and reads its release from the binary that its command line
// names, where that user may read it.
TEST_F(Detection, ACleanedEnvironmentStillShowsThePekwm)
{
    tmp.write("top/a_$x");
    const std::vector<std::pair<std::string, PekwmVersion>> releases = {
        {"0.1.18", PekwmVersion::v0_1}, {"0.2.1", PekwmVersion::v0_2},
        {"0.3.2", PekwmVersion::v0_3},  {"0.4.1", PekwmVersion::v0_4}};
    const std::string copy = tmp / "quillfold-copy";
    std::filesystem::copy_file(quillfold_binary(), copy);
    const std::string as_nobody = "setpriv --reuid=65534 --regid=65534 --clear-groups -- " + shell_quote(copy);
    RunOptions unset;
    unset.env["PEKWM_CONFIG_PATH"] = std::nullopt;
    for (const auto& [release, reading] : releases) {
        const std::string wm = install(release, release);
        std::vector<std::pair<std::string, std::string>> starts = {
            {"env -i", "env -i " + shell_quote(quillfold_binary())}};
        if (running_as_root())
            starts.emplace_back("as nobody", as_nobody);
        for (const auto& [how, start] : starts) {
            RunResult r = run({wm, "-c", start + " " + shell_quote(dir) + "; :"}, unset);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(written_for(r.out), as_written_for(reading)) << release << " " << how;
        }
    }
    if (!running_as_root())
        return;
    // A PekWM binary that the other user may not read: 0.2 or later, by its name.
    const std::string wm = install("0.4.1", "shut");
    ::chmod((tmp / "shut").c_str(), 0700);
    RunResult r = run({wm, "-c", as_nobody + " " + shell_quote(dir) + "; :"}, unset);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(written_for(r.out), as_written_for(PekwmVersion::any_from_0_2)) << r.out;
}

// What the signs of old said, and what misled them: PEKWM_CONFIG_PATH
// exported by hand, PATH changed by a wrapper, quillfold run from a key
// binding, a pekwm_sys left beside pekwm_wm or missing beside it, a
// package upgraded while PekWM runs. None of it changes what the running
// binary says.
TEST_F(Detection, WhatMisledTheSignsOfOld)
{
    tmp.write("top/a_$x");
    const std::string v018 = install("0.1.18", "v018");
    const std::string v021 = install("0.2.1", "v021");
    const std::string v032 = install("0.3.2", "v032");
    const std::string v041 = install("0.4.1", "v041");
    tmp.write("v032/pekwm_sys");  // left by a 0.4 install
    struct Case {
        std::string wm, before, options;
        PekwmVersion want;
        const char* what;
    };
    const std::string upgrade = "rm -f " + shell_quote(v032) + " && ln " + shell_quote(stand_ins().program("0.4.1")) +
                                " " + shell_quote(v032) + " && ";
    const std::vector<Case> cases = {
        {v018, "", "", PekwmVersion::v0_1, "0.1.18 with PEKWM_CONFIG_PATH exported in a profile"},
        {v021, "PATH=/opt/x:\"$PATH\" ", "", PekwmVersion::v0_2, "0.2.1 under a wrapper that puts a folder first"},
        {v032, "PATH=\"$PATH\":/opt/x ", "", PekwmVersion::v0_3, "0.3.2 with a folder put last in PATH"},
        {v032, "", "-c", PekwmVersion::v0_3, "0.3.2 running quillfold -c from a key binding"},
        {v032, "", "", PekwmVersion::v0_3, "0.3.2 with a pekwm_sys beside it"},
        {v032, upgrade, "", PekwmVersion::v0_3, "0.3.2 whose package became 0.4.1 while it runs"},
        {v041, "", "", PekwmVersion::v0_4, "0.4.1 without pekwm_sys beside it"},
        {v041, "PATH=/opt/x:\"$PATH\" ", "", PekwmVersion::v0_4, "0.4.1 under a wrapper that sets PATH"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(listing_under(c.wm, c.before, c.options), as_written_for(c.want)) << c.what;
    // 0.1.18 started from a terminal of a 0.4.1 session: the nearest PekWM
    // is the one that runs the menu.
    const std::string listing = shell_quote(quillfold_binary()) + " " + shell_quote(dir) + "; :";
    RunOptions options;
    options.env["PEKWM_CONFIG_PATH"] = tmp.path();
    RunResult r = run({v041, "-c", shell_quote(v018) + " -c " + shell_quote(listing) + "; :"}, options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(written_for(r.out), as_written_for(PekwmVersion::v0_1)) << "0.1.18 started in a 0.4.1 session";
}

// A PekWM whose binary names no release: a pekwm is 0.1, a pekwm_wm is 0.2
// or later (ShellExec), and with no PekWM among our ancestors it could be
// any. The labels then show the same in every release, and nothing is
// handed on: the nested runs, which PekWM starts, look for themselves.
TEST_F(Detection, WhenTheBinaryNamesNoRelease)
{
    tmp.write("top/a_$x");
    EXPECT_EQ(listing_under(bin + "/pekwm_wm"), as_written_for(PekwmVersion::any_from_0_2));
    tmp.mkdir("old");
    std::filesystem::copy_file("/bin/sh", tmp / "old/pekwm");
    EXPECT_EQ(listing_under(tmp / "old/pekwm"), as_written_for(PekwmVersion::v0_1));
    if (runs_under_a_pekwm())
        GTEST_SKIP() << "this test runs under a PekWM, which quillfold would find";
    RunOptions options;
    options.env["PEKWM_CONFIG_PATH"] = tmp.path();
    EXPECT_EQ(written_for(quillfold({dir}, options).out), as_written_for(PekwmVersion::any));
}

// A menu for a release that is not known runs the same in each: a file,
// the folder, a nested level, "Terminal here", whatever their names; its
// labels show the same in each.
TEST_F(Detection, AMenuForAnyReleaseRunsTheSameInEach)
{
    if (runs_under_a_pekwm())
        GTEST_SKIP() << "this test runs under a PekWM, which quillfold would find";
    const std::vector<std::string> names = {"it's $_HOME", "q\"q \\ a;b", "my_file", "\xc3\\x", "\xe9\"q", "`id`"};
    const std::string top = tmp.mkdir("hard $x \xc3\\ it's");
    for (const std::string& name : names)
        tmp.write("hard $x \xc3\\ it's/" + name);
    tmp.mkdir("hard $x \xc3\\ it's/sub_dir");
    Recorder recorder(tmp);
    RunOptions options;
    options.env["PEKWM_CONFIG_PATH"] = tmp.path();
    RunResult r = quillfold({"-m", recorder.command(), "-e", recorder.command(),
                             "--terminal=" + recorder.command() + " \"$PWD\"", top},
                            options);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_NE(r.out.find("Exec /bin/sh -c"), std::string::npos) << r.out;
    const PekNode listing = listed_directory(r.out);
    for (PekwmVersion release : all_pekwm_versions()) {
        const char* in = pekwm_version_name(release);
        EXPECT_EQ(recorder.pick(entry(listing, "Terminal here"), release), std::vector<std::string>{top}) << in;
        EXPECT_EQ(recorder.pick(entry(listing, "Open in " + recorder.command()), release),
                  std::vector<std::string>{top})
            << in;
        for (const std::string& name : names) {
            const std::string label = shown_label(name, PekwmVersion::any);
            EXPECT_EQ(recorder.pick(entry(listing, label), release), std::vector<std::string>{top + "/" + name})
                << name << " in " << in;
            std::vector<std::string> warnings;
            EXPECT_EQ(drawn_label(label, {}, release, &warnings), label) << name;
            EXPECT_EQ(warnings, std::vector<std::string>{}) << name;
        }
        RunResult nested = run_dynamic(entry(listing, shown_label("sub_dir", PekwmVersion::any)), release);
        EXPECT_EQ(nested.status, 0) << nested.err;
        EXPECT_EQ(listed_directory(nested.out).value, "sub_dir") << in;
    }
}

// With no sign of a newer PekWM the menu is what it always was; the
// option, when given, wins over the signs and is handed on as given.
TEST_F(Detection, TheOptionWinsAndNoSignKeepsTheMenu)
{
    RunResult plain = quillfold({dir}, {});
    EXPECT_NE(plain.out.find("Actions = \"Exec rox '" + dir + "' &\""), std::string::npos) << plain.out;
    EXPECT_NE(plain.out.find(" -l1 -f15 -mrox -ethunar -n32 '" + dir + "/sub' \""), std::string::npos) << plain.out;

    tmp.write("bin/pekwm_sys");
    RunOptions options;
    options.env["PEKWM_CONFIG_PATH"] = tmp.path();
    RunResult given = run({bin + "/pekwm_wm", "-c", shell_quote(quillfold_binary()) + " --pekwm=0.1.18 " +
                                                        shell_quote(dir) + "; :"},
                          options);
    EXPECT_NE(given.out.find("Actions = \"Exec rox '" + dir + "' &\""), std::string::npos) << given.out;
    EXPECT_NE(given.out.find(" -n32 --pekwm=0.1 '" + dir + "/sub' \""), std::string::npos) << given.out;

    RunResult newer = quillfold({"--pekwm", "0.4.3", dir});
    EXPECT_NE(newer.out.find("Actions = \"ShellExec rox '" + dir + "' &\""), std::string::npos) << newer.out;
    EXPECT_NE(newer.out.find(" -n32 --pekwm=0.4 '" + dir + "/sub' \""), std::string::npos) << newer.out;
}

TEST_F(Detection, ABadVersionIsAUsageError)
{
    for (const char* value : {"--pekwm=", "--pekwm=latest", "--pekwm=4", "--pekwm=0.4.1.2"}) {
        RunResult r = quillfold({value, dir});
        EXPECT_EQ(r.status, 64) << value;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("is not a PekWM version, such as 0.1.18 or 0.4.1"), std::string::npos) << r.err;
    }
}
