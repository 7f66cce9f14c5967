// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The built tintswap under a real X server (two screens): HOME and the
// system theme directory (through GTK_DATA_PREFIX) point into a tree made
// by each test; real GTK+ 2.0 and GTK 3 programs show what a switch does.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <thread>

#include "background.hpp"
#include "pekwm_menu.hpp"
#include "process.hpp"
#include "quote.hpp"
#include "tempdir.hpp"

inline const std::string kMarker = "\n###-- Added by tintswap don't change anything before this line";

class Tintswap : public testing::Test {
protected:
    void SetUp() override
    {
        tmp.mkdir("prefix");
        tmp.mkdir("prefix/share");
        system = tmp.mkdir("prefix/share/themes");
        home = tmp.mkdir("home");
        user = tmp.mkdir("home/.themes");
        rc = home + "/.gtkrc-2.0";
        env["DISPLAY"] = x.display();
        env["HOME"] = home;
        env["GTK_DATA_PREFIX"] = tmp / "prefix";
        env["GTK2_RC_FILES"] = std::nullopt;
        env["XDG_RUNTIME_DIR"] = tmp.mkdir("runtime");  // the switches' lock
        // Mesa, which GTK 4 loads, takes its shader cache from here, else
        // from the password file's home (not HOME).
        env["XDG_CACHE_HOME"] = home + "/.cache";
    }

    // A theme whose windows have the background `colour`.
    std::string theme(const std::string& dir, const std::string& name, const std::string& colour = "#808080") const
    {
        std::string path = dir + "/" + name;
        std::filesystem::create_directories(path + "/gtk-2.0");
        std::ofstream(path + "/gtk-2.0/gtkrc") << "style \"probe\" { bg[NORMAL] = \"" << colour << "\" }\n"
                                               << "class \"GtkWindow\" style \"probe\"\n";
        return path;
    }

    RunResult tintswap(std::vector<std::string> args, std::vector<std::string> prefix = {}) const
    {
        RunOptions options;
        options.env = env;
        std::vector<std::string> argv = prefix;
        argv.push_back(TINTSWAP_BIN);
        argv.insert(argv.end(), args.begin(), args.end());
        return run(argv, options);
    }

    std::string self() const { return std::filesystem::canonical(TINTSWAP_BIN).string(); }

    // As an unprivileged user when the test runs as root (root reads and
    // writes anywhere), from a copy of the binary that such a user can run.
    RunResult tintswap_unprivileged(std::vector<std::string> args)
    {
        if (!running_as_root())
            return tintswap(args);
        std::string copy = tmp / "tintswap-copy";
        std::filesystem::copy_file(TINTSWAP_BIN, copy, std::filesystem::copy_options::overwrite_existing);
        std::vector<std::string> argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--", copy};
        argv.insert(argv.end(), args.begin(), args.end());
        RunOptions options;
        options.env = env;
        return run(argv, options);
    }

    XServer x{2};  // two screens: every screen is told of a switch
    TempDir tmp;
    std::string system, home, user, rc;
    std::map<std::string, std::optional<std::string>> env;
};


// A GTK+ 2.0 program (or, given, a GTK 3 one) that shows a window and
// prints its background colour each time its style is set anew.
class Probe {
public:
    Probe(const std::map<std::string, std::optional<std::string>>& env, const std::string& display,
          const std::string& program = GTK_PROBE_BIN)
    {
        if (program.empty())
            return;
        RunOptions options;
        options.env = env;
        options.env["DISPLAY"] = display;
        // Without a session bus of the test's, none is started for it (and left behind).
        auto bus = env.find("DBUS_SESSION_BUS_ADDRESS");
        if (bus == env.end() || !bus->second)
            options.env["DBUS_SESSION_BUS_ADDRESS"] = "disabled:";
        options.env["NO_AT_BRIDGE"] = "1";
        mProbe = std::make_unique<Background>(std::vector<std::string>{program}, options);
        mapped = mProbe->waitForLine([](const std::string& l) { return l == "mapped"; }) == "mapped";
        start = mProbe->waitForLine([](const std::string& l) { return l.rfind("bg ", 0) == 0; });
    }
    // Waits (bounded) for the colour `want`, "#rrrrggggbbbb".
    bool shows(const std::string& want)
    {
        return mProbe->waitForLine([&](const std::string& l) { return l == "bg " + want; }) == "bg " + want;
    }
    // The GTK+ 2.0 probe's icon theme, once it says one other than the
    // last it said; the last when it says none within `wait`.
    std::string icons(std::chrono::milliseconds wait = std::chrono::seconds(10))
    {
        const std::string said = mProbe->waitForLine(
            [&](const std::string& l) { return l.rfind("icons ", 0) == 0 && l != "icons " + mIcons; }, wait);
        if (!said.empty())
            mIcons = said.substr(6);
        return mIcons;
    }

    bool mapped = false;
    std::string start;

private:
    std::unique_ptr<Background> mProbe;
    std::string mIcons;
};

// Skips the test when the probe cannot be built here.
#define NEEDS_GTK_PROBE()                                                                            \
    if (std::string(GTK_PROBE_BIN).empty())                                                         \
    GTEST_SKIP() << "GTK+ 2.0 (libgtk2.0-dev) is not installed, so no GTK+ 2.0 program can show the switch"

inline const char kRed[] = "#ffff00000000";
inline const char kBlue[] = "#00000000ffff";
inline const char kGreen[] = "#0000ffff0000";


// The labels of a look menu's entries: submenu ("" for the top) to labels.
inline std::map<std::string, std::vector<std::string>> look_labels(const std::string& menu)
{
    std::map<std::string, std::vector<std::string>> labels;
    const std::vector<PekNode> items = parse_pekwm(menu);
    for (const PekNode& item : items.front().children) {
        if (item.key == "Submenu") {
            for (const PekNode* entry : all_entries(item.children))
                labels[item.value].push_back(entry->value);
        } else if (item.key == "Entry") {
            labels[""].push_back(item.value);
        }
    }
    return labels;
}

// A libadwaita program, a session bus of its own and dconf behind it.
#define NEEDS_ADWAITA_SESSION()                                                                           \
    if (std::string(ADW_PROBE_BIN).empty())                                                               \
        GTEST_SKIP() << "libadwaita (libadwaita-1-dev) is needed for a libadwaita program";               \
    if (run({"sh", "-c", "command -v dbus-run-session && command -v gsettings && test -x "                \
                         "/usr/libexec/dconf-service"}).status != 0)                                      \
    GTEST_SKIP() << "dbus-run-session (dbus), gsettings and dconf-service (dconf-service) are needed"

#define NEEDS_GTK3_PROBE()                                                                              \
    if (std::string(GTK3_PROBE_BIN).empty() || std::string(GTK_PROBE_BIN).empty())                     \
    GTEST_SKIP() << "GTK 3 and GTK+ 2.0 (libgtk-3-dev, libgtk2.0-dev) are needed for programs that show the switch"

class Gtk3 : public Tintswap {
protected:
    void SetUp() override
    {
        Tintswap::SetUp();
        config = tmp.mkdir("config");
        env["XDG_CONFIG_HOME"] = config;
        env["XDG_DATA_HOME"] = std::nullopt;
        env["XDG_DATA_DIRS"] = tmp / "prefix/share";
        env["GTK_THEME"] = std::nullopt;
    }

    // Nothing of the session bus or the GSettings of the session that runs
    // the tests; the runtime folder as a session's own.
    void leaveTheSessionBusOut()
    {
        env["DBUS_SESSION_BUS_ADDRESS"] = std::nullopt;
        env["GSETTINGS_BACKEND"] = std::nullopt;
        env["GSETTINGS_SCHEMA_DIR"] = "/usr/share/glib-2.0/schemas";  // the data folders are the test's
        ::chmod(env["XDG_RUNTIME_DIR"]->c_str(), 0700);
    }

    // A theme for both toolkits, whose windows have the background `colour`.
    std::string theme3(const std::string& dir, const std::string& name, const std::string& colour)
    {
        std::string path = theme(dir, name, colour);
        std::filesystem::create_directories(path + "/gtk-3.0");
        std::ofstream(path + "/gtk-3.0/gtk.css") << "window { background-color: " << colour << "; }\n";
        return path;
    }

    std::string ini(const char* version) const { return config + "/" + version + "/settings.ini"; }

    // The Net/ThemeName that the screen's manager publishes, as
    // dump_xsettings reads it; "" when none.
    std::string published(int screen = 0) const
    {
        RunOptions options;
        options.env["DISPLAY"] = x.display();
        options.env["XAUTHORITY"] = x.authority().empty() ? std::nullopt : std::optional(x.authority());
        const std::string out = run({"dump_xsettings", "-s", std::to_string(screen)}, options).out;
        const std::string key = "Net/ThemeName \"";
        const std::size_t at = out.find(key);
        return at == std::string::npos ? "" : out.substr(at + key.size(), out.find('"', at + key.size()) - at - key.size());
    }

    // Waits (up to 30 s) until the screen's manager publishes `name`.
    bool publishes(const std::string& name, int screen = 0) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (published(screen) != name) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // A manager started with the test's environment and `more`, serving
    // once the screen publishes `theme`.
    std::unique_ptr<Background> manager(const std::vector<std::string>& argv, const std::string& theme = "Old",
                                        int screen = 0,
                                        const std::map<std::string, std::optional<std::string>>& more = {})
    {
        RunOptions options;
        options.env = env;
        for (const auto& [name, value] : more)
            options.env[name] = value;
        auto process = std::make_unique<Background>(argv, options);
        EXPECT_TRUE(publishes(theme, screen)) << argv[0] << " does not serve";
        return process;
    }

    // The libadwaita probe on a session bus of its own (dconf), which is
    // put in `env` for the programs started after it; it prints "dark=0"
    // or "dark=1" as its colours change.
    std::unique_ptr<Background> adwaita_session()
    {
        RunOptions options;
        options.env = env;
        options.env["GSK_RENDERER"] = "cairo";
        options.env["NO_AT_BRIDGE"] = "1";
        auto session = std::make_unique<Background>(
            std::vector<std::string>{"dbus-run-session", "--", "sh", "-c",
                                     "printf 'bus %s\\n' \"$DBUS_SESSION_BUS_ADDRESS\"; exec " +
                                         shell_quote(ADW_PROBE_BIN)},
            options);
        const std::string bus = session->waitForLine([](const std::string& l) { return l.rfind("bus ", 0) == 0; });
        EXPECT_FALSE(bus.empty()) << "dbus-run-session named no bus";
        if (!bus.empty())
            env["DBUS_SESSION_BUS_ADDRESS"] = bus.substr(4);
        return session;
    }

    std::string config;
};

// GTK 3 prints colours as #rrggbb.
inline const char kRed3[] = "#ff0000";
inline const char kBlue3[] = "#0000ff";

