// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The look as picked stays the state: a pick repeated after a failed or
// killed one ends where a clean pick does, in every file and in what a
// real xsettingsd publishes; and with Dark chosen a theme pick takes the
// theme's dark variant, which running GTK 3 programs show. Xvfb, real
// xsettingsd, the GTK 3 probe.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

#include "tintswap_fixture.hpp"

namespace {

const char kGreen3[] = "#00ff00";
const char kBlack3[] = "#000000";
const char kWhite3[] = "#ffffff";

// Lines put in a file to make its new text larger than the write limit.
const std::string kPad = "#pad " + std::string(8000, 'x') + "\n";
const char kLimit[] = "--fsize=4096";

class LookState : public Gtk3 {
protected:
    void SetUp() override
    {
        Gtk3::SetUp();
        theme3(user, "Plain", kRed3);
        theme3(user, "Plain-dark", kBlue3);
        theme3(user, "T1", kWhite3);
        theme3(user, "T1-dark", kBlack3);
        theme3(user, "T2", kGreen3);
        record = home + "/.local/state/tintswap/look";
        xsettings = home + "/.xsettingsd";
        std::ofstream(xsettings) << "Xft/DPI 98304\nNet/ThemeName \"Old\"\n";
        xsettingsd = manager({"xsettingsd"});
    }

    // The files a pick writes, the padding taken out, and what the
    // manager publishes.
    std::map<std::string, std::string> state() const
    {
        std::map<std::string, std::string> files;
        for (const std::string& path : {rc, ini("gtk-3.0"), ini("gtk-4.0"), xsettings, record}) {
            std::istringstream in(std::filesystem::exists(path) ? read_file(path) : "(none)");
            std::string text;
            for (std::string line; std::getline(in, line);) {
                if (line.rfind("#pad ", 0) != 0)
                    text += line + "\n";
            }
            files[path] = text;
        }
        RunOptions options;
        options.env["DISPLAY"] = x.display();
        files["published"] = run({"dump_xsettings"}, options).out;
        return files;
    }

    // Every file as `files` holds it (the manager not told).
    void put(const std::map<std::string, std::string>& files) const
    {
        for (const auto& [path, text] : files) {
            if (path.front() == '/' && text != "(none)\n") {
                std::filesystem::create_directories(std::filesystem::path(path).parent_path());
                std::ofstream(path) << text;
            }
        }
    }

    // A home where tintswap picked Plain, then the scheme `scheme`.
    void start(const char* scheme)
    {
        std::filesystem::remove(record);
        for (const std::vector<std::string>& pick :
             {std::vector<std::string>{"--scheme=default"}, {"--gtk3", "-s", "Plain"},
              {std::string("--scheme=") + scheme}}) {
            const RunResult r = tintswap(pick);
            ASSERT_EQ(r.status, 0) << pick.back() << ": " << r.err;
        }
    }

    // The marked entries of --look.
    std::vector<std::string> marks() const
    {
        std::vector<std::string> found;
        for (const auto& [menu, labels] : look_labels(tintswap({"--look"}).out)) {
            for (const std::string& label : labels) {
                if (label.size() > 4 && label.compare(label.size() - 4, 4, " \xe2\x9c\x93") == 0)
                    found.push_back(label.substr(0, label.size() - 4));
            }
        }
        return found;
    }

    // Kills a pick as soon as its record is written, before or while its
    // files are.
    void kill_after_record(const std::vector<std::string>& pick)
    {
        RunOptions options;
        options.env = env;
        std::vector<std::string> argv = {TINTSWAP_BIN};
        argv.insert(argv.end(), pick.begin(), pick.end());
        std::filesystem::remove(record);
        Background running(argv, options);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ::kill(running.pid(), SIGKILL);
    }

    std::string record, xsettings;
    std::unique_ptr<Background> xsettingsd;
};

} // namespace

// A pick, and the scheme picked before it.
struct Pick {
    const char* start;
    std::vector<std::string> args;
    const char* shown;  // the theme published in the end
};

void PrintTo(const Pick& pick, std::ostream* out)
{
    *out << pick.start << " then " << pick.args.back();
}

class PickAgain : public LookState, public testing::WithParamInterface<Pick> {};

// The pick, failed in each way at each step, then picked again: every
// file, the record and what xsettingsd publishes are those of a clean
// pick, and --look marks the same.
TEST_P(PickAgain, AfterAFailureEndsAsACleanOne)
{
    const Pick& pick = GetParam();
    enum class Fault { none, full, readOnly, killed, untold };
    struct Case {
        Fault fault;
        const char* file;  // the file padded past the limit, or made read-only; "" none
    };
    const Case cases[] = {
        {Fault::none, ""},          {Fault::full, ".gtkrc-2.0"},     {Fault::full, "gtk-3.0"},
        {Fault::full, "gtk-4.0"},   {Fault::full, ".xsettingsd"},    {Fault::readOnly, "gtk-4.0"},
        {Fault::readOnly, ".xsettingsd"}, {Fault::killed, ""},       {Fault::untold, ""},
    };
    auto path_of = [&](const std::string& file) {
        return file == ".gtkrc-2.0" ? rc : file == ".xsettingsd" ? xsettings : ini(file.c_str());
    };
    {
        const std::string name = std::string(pick.start) + " then " + pick.args.back();
        std::map<std::string, std::string> clean;
        std::vector<std::string> cleanMarks;
        for (const Case& c : cases) {
            const std::string what = name + ", " + std::to_string(static_cast<int>(c.fault)) + " " + c.file;
            start(pick.start);
            ASSERT_FALSE(HasFailure()) << what;
            const std::string path = *c.file ? path_of(c.file) : "";
            if (c.fault == Fault::full) {
                std::ofstream(path, std::ios::app) << kPad;
                const RunResult failed = tintswap(pick.args, {"prlimit", kLimit, "--"});
                // The GTK+ 2.0 part alone writes no settings.ini nor xsettingsd's file.
                if (pick.args.front() != "-s" || c.file == std::string(".gtkrc-2.0")) {
                    EXPECT_EQ(failed.status, 1) << what << ": " << failed.err;
                    EXPECT_NE(failed.err.find("File too large"), std::string::npos) << what << ": " << failed.err;
                }
            } else if (c.fault == Fault::readOnly) {
                ::chmod(path.c_str(), 0444);
                const RunResult failed = tintswap(pick.args);
                ::chmod(path.c_str(), 0644);
                if (pick.args.front() != "-s") {
                    EXPECT_EQ(failed.status, 1) << what << ": " << failed.err;
                }
            } else if (c.fault == Fault::killed) {
                kill_after_record(pick.args);
            } else if (c.fault == Fault::untold) {
                put(clean);  // the files of the pick, and xsettingsd never told
            }
            const RunResult again = tintswap(pick.args);
            EXPECT_EQ(again.status, 0) << what << ": " << again.err;
            EXPECT_EQ(again.err.find("no dark variant"), std::string::npos) << what << ": " << again.err;
            EXPECT_TRUE(publishes(pick.shown)) << what;
            if (c.fault == Fault::none) {
                clean = state();
                cleanMarks = marks();
                continue;
            }
            EXPECT_EQ(state(), clean) << what;
            EXPECT_EQ(marks(), cleanMarks) << what;
        }
    }
}

const Pick kPicks[] = {
    {"light", {"--scheme=dark"}, "Plain-dark"},
    {"dark", {"--scheme=light"}, "Plain"},
    {"dark", {"--gtk3", "-s", "T1"}, "T1-dark"},
    {"dark", {"-s", "Plain"}, "Plain-dark"},
};

std::string pick_name(const testing::TestParamInfo<Pick>& info)
{
    const char* const names[] = {"Dark", "Light", "Gtk3Theme", "Gtk2Theme"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Picks, PickAgain, testing::ValuesIn(kPicks), pick_name);

// Without a record, as in a home that other tools set up, the current
// theme is the one the manager publishes, though no settings.ini names it.
TEST_F(LookState, WithoutARecordThePublishedThemeIsCurrent)
{
    std::ofstream(xsettings) << "Net/ThemeName \"Plain\"\n";
    ::kill(xsettingsd->pid(), SIGHUP);
    ASSERT_TRUE(publishes("Plain"));
    const RunResult r = tintswap({"--scheme=dark"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(publishes("Plain-dark"));
    EXPECT_NE(read_file(ini("gtk-4.0")).find("gtk-theme-name=Plain-dark\n"), std::string::npos);
}

// Dark chosen, a theme pick shows the theme's dark variant where one is
// installed, and dark colours otherwise; Light shows the light theme of
// a variant picked; the theme's own shows the theme as picked. Running
// GTK 3 programs show it, and --look marks it.
TEST_F(LookState, DarkStaysDarkForLaterThemePicks)
{
    NEEDS_GTK3_PROBE();
    ASSERT_EQ(tintswap({"--gtk3", "-s", "Plain"}).status, 0);
    Probe gtk3(env, x.display(), GTK3_PROBE_BIN);
    ASSERT_TRUE(gtk3.mapped);
    struct Step {
        std::vector<std::string> args;
        const char* theme;   // published, and marked
        const char* colour;  // what the running GTK 3 program shows
        const char* scheme;  // marked
        const char* dark;    // gtk-application-prefer-dark-theme; "" none
    };
    const Step steps[] = {
        {{"--scheme=dark"}, "Plain-dark", kBlue3, "Dark", "true"},
        {{"--gtk3", "-s", "Plain"}, "Plain-dark", kBlue3, "Dark", "true"},
        {{"--gtk3", "-s", "T1"}, "T1-dark", kBlack3, "Dark", "true"},
        {{"--gtk3", "-s", "T2"}, "T2", kGreen3, "Dark", "true"},
        {{"-s", "Plain"}, "Plain-dark", kBlue3, "Dark", "true"},  // ~/.gtkrc-2.0 alone
        {{"--gtk3", "-s", "Plain"}, "Plain-dark", kBlue3, "Dark", "true"},
        {{"--scheme=light"}, "Plain", kRed3, "Light", "false"},
        {{"--gtk3", "-s", "T1-dark"}, "T1", kWhite3, "Light", "false"},
        {{"--scheme=dark"}, "T1-dark", kBlack3, "Dark", "true"},
        {{"--scheme=default"}, "T1", kWhite3, "The theme's own", ""},
        {{"--gtk3", "-s", "T1-dark"}, "T1-dark", kBlack3, "The theme's own", ""},
        {{"--scheme=light"}, "T1", kWhite3, "Light", "false"},
    };
    std::string colour = kRed3;  // the probe prints a colour as it changes
    for (const Step& step : steps) {
        const std::string what = step.args.back();
        const RunResult r = tintswap(step.args);
        EXPECT_EQ(r.status, 0) << what << ": " << r.err;
        if (step.args.front() != "-s") {
            EXPECT_TRUE(publishes(step.theme)) << what;
            if (colour != step.colour) {
                EXPECT_TRUE(gtk3.shows(step.colour)) << what;
            }
            colour = step.colour;
            const std::string text = read_file(ini("gtk-3.0"));
            EXPECT_NE(text.find(std::string("gtk-theme-name=") + step.theme + "\n"), std::string::npos)
                << what << ": " << text;
            if (*step.dark) {
                EXPECT_NE(text.find(std::string("gtk-application-prefer-dark-theme=") + step.dark + "\n"),
                          std::string::npos)
                    << what << ": " << text;
            } else {
                EXPECT_EQ(text.find("gtk-application-prefer-dark-theme"), std::string::npos) << what << ": " << text;
            }
        }
        EXPECT_NE(read_file(rc).find(std::string("/") + step.theme + "/gtk-2.0/gtkrc\""), std::string::npos) << what;
        const std::vector<std::string> marked = marks();
        EXPECT_NE(std::find(marked.begin(), marked.end(), step.theme), marked.end()) << what;
        EXPECT_NE(std::find(marked.begin(), marked.end(), step.scheme), marked.end()) << what;
    }
    // A GTK 3 program started now shows the last pick too.
    Probe fresh(env, x.display(), GTK3_PROBE_BIN);
    EXPECT_EQ(fresh.start, std::string("bg ") + kWhite3);
}
