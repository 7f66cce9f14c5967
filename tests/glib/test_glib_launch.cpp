// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The commands of --apps and --open-with judged by GLib's own launch of the
// same desktop entry with the same file (g_app_info_launch): the program
// and the arguments each starts, read as every PekWM release reads the
// menu, are GLib's, for every field code and every hostile name.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "pekwm_menu.hpp"
#include "process.hpp"
#include "tempdir.hpp"

namespace {

const std::vector<std::string> kNames = {
    "a blank", "it's", "q\"q", "back\\slash", "dollar$", "x$_HOME", "`id`", "a;b", "50%", "%f %u", "-rf",
    "caf\xc3\xa9", "new\nline",
    // Bytes that start a UTF-8 character, with none after them.
    "\xc3\\x", "\xf0$_HOME",
};

// A program that appends a line per call to `log`: each argument as " x"
// and its bytes in hex.
std::string write_recorder(const TempDir& home)
{
    const std::string script = home / "record";
    std::ofstream(script) << "#!/bin/sh\n"
                             "line=\n"
                             "for a in \"$@\"; do\n"
                             "  line=\"$line x$(printf '%s' \"$a\" | od -An -v -tx1 | tr -d ' \\n')\"\n"
                             "done\n"
                             "printf '%s\\n' \"$line\" >> '"
                          << home / "calls.log" << "'\n";
    ::chmod(script.c_str(), 0755);
    return script;
}

// The calls recorded, once there are `calls` (or after a bound).
std::vector<std::string> wait_for_calls(const TempDir& home, std::size_t calls)
{
    std::vector<std::string> lines;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        lines.clear();
        std::istringstream in(read_file(home / "calls.log"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        if (lines.size() >= calls || std::chrono::steady_clock::now() > deadline)
            return lines;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

class GlibLaunch : public testing::Test {
protected:
    void SetUp() override
    {
        recorder = write_recorder(home);
        home.mkdir(".config");
        home.mkdir(".local");
        home.mkdir(".local/share");
        home.mkdir(".local/share/applications");
        home.mkdir("files");
        home.write(".config/mimeapps.list", "[Default Applications]\ntext/plain=judge.desktop\n");
        env = {{"HOME", home.path()},
               {"XDG_CONFIG_HOME", home / ".config"},
               {"XDG_DATA_HOME", home / ".local/share"},
               {"XDG_CONFIG_DIRS", home / "no-config"},
               {"XDG_DATA_DIRS", std::string("/usr/share")},
               {"XDG_CACHE_HOME", home / "cache"},
               {"XDG_CURRENT_DESKTOP", std::nullopt}};
    }

    // The desktop entry "Judge" that runs the recorder with `args`.
    std::string writeEntry(const std::string& args, bool terminal = false) const
    {
        return home.write(".local/share/applications/judge.desktop",
                          "[Desktop Entry]\nType=Application\nName=Judge\nIcon=judge-icon\nMimeType=text/plain;\n"
                          "Exec=" + recorder + " " + args + "\n" + (terminal ? "Terminal=true\n" : ""));
    }

    // What GLib's launch of `entry` with `file` started, as recorded.
    std::string glibCall(const std::string& entry, const std::string& file)
    {
        const RunResult launched = run({GLIB_LAUNCH_PROBE_BIN, entry, file}, {"", env, ""});
        EXPECT_EQ(launched.status, 0) << launched.err;
        return lastCall();
    }

    // What picking `label` in quillfold's menu for `args` starts, as PekWM
    // `version` reads it, as recorded; "" when the menu has no such entry.
    // An empty `label`: the one entry that is not the folder's "Open in".
    std::string quillfoldCall(const std::vector<std::string>& args, const std::string& label, PekwmVersion version)
    {
        std::vector<std::string> argv = {QUILLFOLD_BIN, std::string("--pekwm=") + pekwm_version_name(version)};
        argv.insert(argv.end(), args.begin(), args.end());
        const RunResult menu = run(argv, {"", env, ""});
        EXPECT_EQ(menu.status, 0) << menu.err;
        const std::vector<PekNode> items = parse_pekwm(menu.out);
        for (const PekNode* entry : all_entries(items)) {
            if (label.empty() ? entry->value.rfind("Open in ", 0) == 0 : entry->value != label)
                continue;
            const std::vector<PekAction> actions = entry_actions(*entry, {{"HOME", home.path()}}, version);
            EXPECT_EQ(actions.size(), 1u) << menu.out;
            const RunResult started = run(action_argv(actions.at(0), version), {"", env, ""});
            EXPECT_EQ(started.status, 0) << started.err;
            return lastCall();
        }
        ADD_FAILURE() << "no entry \"" << label << "\" in\n" << menu.out;
        return "";
    }

    std::string lastCall()
    {
        const std::vector<std::string> calls = wait_for_calls(home, ++mCalls);
        EXPECT_EQ(calls.size(), mCalls) << "nothing was started";
        return calls.size() == mCalls ? calls.back() : "";
    }

    TempDir home;
    std::string recorder;
    std::map<std::string, std::optional<std::string>> env;

private:
    std::size_t mCalls = 0;
};

// Each field code, alone and in a word, and the deprecated ones.
const std::vector<std::string> kExecForms = {
    "%f", "%F", "%u", "%U", "--first %i %f", "%c %f", "%k %f", "100%% %f", "--file=%f", "\"quoted word\" %f",
    "%f %d %D %n %N %v %m",
};

} // namespace

TEST_F(GlibLaunch, OpenWithStartsWhatGlibStarts)
{
    for (const std::string& form : kExecForms) {
        const std::string entry = writeEntry(form);
        for (const std::string& name : kNames) {
            const std::string file = home.write("files/" + name + ".txt");
            const std::string judged = glibCall(entry, file);
            for (PekwmVersion version : all_pekwm_versions())
                EXPECT_EQ(quillfoldCall({"--open-with", file}, "Open (Judge)", version), judged)
                    << "Exec " << form << ", file " << name << ", PekWM " << pekwm_version_name(version);
        }
    }
}

// --apps gives the folder's entry the same command as the submenu's "Open".
TEST_F(GlibLaunch, AppsStartsWhatGlibStarts)
{
    const std::string entry = writeEntry("--first %i %f");
    for (const std::string& name : kNames) {
        if (::access((home / "one").c_str(), F_OK) != 0)
            home.mkdir("one");
        const std::string file = home.write("one/" + name + ".txt");
        const std::string judged = glibCall(entry, file);
        for (PekwmVersion version : all_pekwm_versions())
            EXPECT_EQ(quillfoldCall({"--apps", home / "one"}, "", version), judged)
                << "file " << name << ", PekWM " << pekwm_version_name(version);
        run({"rm", "-r", home / "one"});
    }
}

namespace {

// An argument as the recorder writes it.
std::string recorded(const std::string& argument)
{
    static const char digits[] = "0123456789abcdef";
    std::string text = " x";
    for (unsigned char c : argument) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

} // namespace

// Terminal=true: the application's own command (GLib's, as it launches it
// without the terminal) after --terminal's command and -e; without
// --terminal, after x-terminal-emulator's when PATH has one; with neither,
// no entry, and --debug says why.
TEST_F(GlibLaunch, TerminalApplicationsRunInTheTerminal)
{
    const std::string file = home.write("files/it's $x %f.txt");
    const std::string own = glibCall(writeEntry("--first %f"), file);
    writeEntry("--first %f", true);
    for (PekwmVersion version : all_pekwm_versions())
        EXPECT_EQ(quillfoldCall({"--terminal=" + recorder + " --terminal", "--open-with", file}, "Open (Judge)",
                                version),
                  recorded("--terminal") + recorded("-e") + recorded(recorder) + own)
            << pekwm_version_name(version);

    home.mkdir("bin");
    home.write("bin/x-terminal-emulator", "#!/bin/sh\nexec " + recorder + " --emulator \"$@\"\n");
    ::chmod((home / "bin/x-terminal-emulator").c_str(), 0755);
    env["PATH"] = home / "bin" + ":/usr/bin:/bin";
    EXPECT_EQ(quillfoldCall({"--open-with", file}, "Open (Judge)", PekwmVersion::v0_4),
              recorded("--emulator") + recorded("-e") + recorded(recorder) + own);

    home.mkdir("empty");
    env["PATH"] = home / "empty";
    const RunResult menu = run({QUILLFOLD_BIN, "--debug", "--open-with", file}, {"", env, ""});
    EXPECT_EQ(menu.status, 0) << menu.err;
    EXPECT_EQ(menu.out.find("Judge"), std::string::npos) << menu.out;
    EXPECT_NE(menu.out.find("Entry = \"thunar\""), std::string::npos) << menu.out;
    EXPECT_NE(menu.err.find("judge.desktop: Terminal=true, and neither --terminal nor x-terminal-emulator on PATH"),
              std::string::npos)
        << menu.err;
}

// With --type-icons each application has its own icon from the theme, or
// the file its Icon names; one with no icon, and the -e entry, have none.
TEST_F(GlibLaunch, EachApplicationWithItsOwnIcon)
{
    home.mkdir(".local/share/icons");
    home.mkdir(".local/share/icons/hicolor");
    home.mkdir(".local/share/icons/hicolor/16x16");
    home.mkdir(".local/share/icons/hicolor/16x16/apps");
    home.write(".local/share/icons/hicolor/index.theme",
               "[Icon Theme]\nName=Hicolor\nDirectories=16x16/apps\n\n[16x16/apps]\nSize=16\nContext=Applications\n"
               "Type=Fixed\n");
    const std::string themed = home.write(".local/share/icons/hicolor/16x16/apps/judge-icon.png", "png");
    const std::string own = home.write("own icon.png", "png");
    writeEntry("%f");
    home.write(".local/share/applications/other.desktop",
               "[Desktop Entry]\nType=Application\nName=Other\nIcon=" + own + "\nExec=" + recorder +
                   " %f\nMimeType=text/plain;\n");
    home.write(".local/share/applications/plain.desktop",
               "[Desktop Entry]\nType=Application\nName=Plain\nExec=" + recorder + " %f\nMimeType=text/plain;\n");
    home.write(".config/mimeapps.list", "[Default Applications]\ntext/plain=judge.desktop\n"
                                        "[Added Associations]\ntext/plain=other.desktop;plain.desktop;\n");
    const std::string file = home.write("files/notes.txt");
    const RunResult menu = run({QUILLFOLD_BIN, "--type-icons", "--icon-theme=hicolor", "--open-with", file},
                               {"", env, ""});
    ASSERT_EQ(menu.status, 0) << menu.err;
    std::map<std::string, std::string> icons;
    const std::vector<PekNode> items = parse_pekwm(menu.out);
    for (const PekNode* entry : all_entries(items))
        icons[entry->value] = entry->child("Icon") != nullptr ? entry->child("Icon")->value : "(none)";
    EXPECT_EQ(icons["Open (Judge)"], themed) << menu.out;
    EXPECT_EQ(icons["Other"], own) << menu.out;
    EXPECT_EQ(icons["Plain"], "") << menu.out;
    EXPECT_EQ(icons["thunar"], "") << menu.out;
}

// --open-with's folder menu looks nothing up, also with --apps: every file
// is a submenu that a nested run fills, and no index of the applications
// is made; the nested run of a file looks them up, and keeps the index.
TEST_F(GlibLaunch, TheFolderMenuLooksNothingUp)
{
    writeEntry("%f");
    home.mkdir("folder");
    const std::string file = home.write("folder/notes.txt");
    const auto indexes = [&] { return run({"find", home.path(), "-name", "apps-*"}).out; };
    const RunResult menu = run({QUILLFOLD_BIN, "--apps", "--open-with", home / "folder"}, {"", env, ""});
    ASSERT_EQ(menu.status, 0) << menu.err;
    EXPECT_EQ(menu.out.find(recorder), std::string::npos) << menu.out;
    EXPECT_NE(menu.out.find("--apps --open-with '" + file + "'"), std::string::npos) << menu.out;
    EXPECT_EQ(indexes(), "");

    const RunResult fileMenu = run({QUILLFOLD_BIN, "--open-with", file}, {"", env, ""});
    ASSERT_EQ(fileMenu.status, 0) << fileMenu.err;
    EXPECT_NE(fileMenu.out.find(recorder), std::string::npos) << fileMenu.out;
    EXPECT_NE(indexes(), "");
}
