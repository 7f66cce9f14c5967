// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "settings_manager.hpp"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "fspath.hpp"
#include "gtk3_settings.hpp"
#include "helpers.hpp"
#include "process_info.hpp"
#include "quote.hpp"
#include "run_command.hpp"
#include "x11_refresh.hpp"
#include "xdg_dirs.hpp"
#include "xsettingsd_config.hpp"
#include "xsettings_view.hpp"

namespace {

// Finds the program that publishes XSETTINGS on each X screen and tells it new settings.
// find_settings_managers asks the display for each selection's owner, sorts the owner by its
// command name, and has check_manager fill in what telling that kind takes: a config file, a
// command, a session bus. tell_settings later acts on that filled-in record, by a signal or by
// commands, so the survey has to come first. For pekwm_sys, pekwm_sys_saved can then wait for the
// save file. Programs of an unknown kind go into a separate list, from which untold_text writes
// advice for the user.
const char* const kNames[] = {"xsettingsd", "PekWM's pekwm_sys", "xfsettingsd", "gnome-settings-daemon"};

bool known_kind(const std::string& comm, SettingsManager::Kind& kind)
{
    const std::pair<const char*, SettingsManager::Kind> kinds[] = {
        {"xsettingsd", SettingsManager::Kind::xsettingsd},
        {"pekwm_sys", SettingsManager::Kind::pekwm_sys},
        {"xfsettingsd", SettingsManager::Kind::xfsettingsd},
        {"gsd-xsettings", SettingsManager::Kind::gnome}};
    // The whole command name has to match. `kind` is written on a match alone, so a caller must
    // not read it after false.
    for (const auto& [name, value] : kinds) {
        if (comm == name) {
            kind = value;
            return true;
        }
    }
    return false;
}

// An installed command: `name` in PATH.
std::string installed(const std::string& name)
{
    const char* path = std::getenv("PATH");
    // An unset PATH falls back to two system folders; the first folder with an executable of that
    // name wins, as in a shell.
    for (const std::string& dir : split_list(path ? path : "/usr/bin:/bin")) {
        std::string candidate = path_join(dir, name);
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}

// `name` beside the program that the process runs, else in PATH.
std::string beside(pid_t pid, const std::string& name)
{
    const std::string exe = process_exe(pid);
    if (!exe.empty()) {
        // Keeps the slash and swaps the last part: /usr/local/bin/pekwm_sys gives
        // /usr/local/bin/pekwm_ctrl. This prefers the command installed with the running manager
        // over another copy earlier in PATH.
        std::string candidate = exe.substr(0, exe.rfind('/') + 1) + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return installed(name);
}

// The session bus that the process is on: its DBUS_SESSION_BUS_ADDRESS,
// else the bus of its XDG_RUNTIME_DIR; "" when it has neither. Its
// commands are sent there: without one, they would start a bus of their
// own, and wait for a manager that is not on it.
std::string session_bus(pid_t pid)
{
    std::string address, runtime;
    // An address that is set but empty counts as none and falls through to the runtime folder.
    if (process_env(pid, "DBUS_SESSION_BUS_ADDRESS", address) && !address.empty())
        return address;
    struct stat st;
    // The path is offered only when a socket is there now, so a runtime folder without a bus gives
    // "" and check_manager refuses.
    if (process_env(pid, "XDG_RUNTIME_DIR", runtime) && ::stat((runtime + "/bus").c_str(), &st) == 0 &&
        S_ISSOCK(st.st_mode))
        return "unix:path=" + runtime + "/bus";
    return "";
}

// The window's number in hexadecimal, the form that X tools print. 32 bytes are ample: "0x", 16
// digits for 64 bits and the ending null make 19.
std::string window_text(unsigned long window)
{
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%lx", window);
    return hex;
}

std::string screen_text(int screen)
{
    return "screen " + std::to_string(screen);
}

std::string base_name(const std::string& path)
{
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole text is kept. A path
    // that ends in a slash gives "", which program_name tests for.
    return path.substr(path.rfind('/') + 1);
}

// "PROGRAM (process N)" for a process of any kind.
std::string process_text(pid_t pid)
{
    const ProcessInfo info = process_info(pid);
    // Left unset on purpose: the conditional below reads it only after known_kind has returned
    // true and filled it in.
    SettingsManager::Kind kind;
    const std::string name = known_kind(info.comm, kind) ? kNames[static_cast<int>(kind)] : program_name(pid);
    return (name.empty() ? std::string("a program") : name) + " (process " + std::to_string(pid) + ")";
}

// The programs behind the screen's other XSETTINGS windows, for messages.
std::string others_on(XRefresh& display, int screen, unsigned long owner, pid_t pid)
{
    std::string text;
    for (unsigned long window : other_settings_windows(display, screen, owner)) {
        const pid_t other = window_pid(display, window);
        // The manager's own further windows are no rival. A window whose process is unknown (0) is
        // still reported, by its window number.
        if (other == pid)
            continue;
        text += (text.empty() ? "" : " and ") +
                (other != 0 ? process_text(other) : "the program of window " + window_text(window));
    }
    return text;
}

// xsettingsd installs its SIGHUP handler only once it serves every screen:
// while it starts, or waits for the manager it replaces to end, SIGHUP
// would end it. Waited for briefly, for one that is just starting.
bool handles_sighup(pid_t pid)
{
    // Signal N is bit N - 1 of the mask of caught signals, so SIGHUP, which is 1, is the lowest
    // bit.
    const unsigned long long bit = 1ull << (SIGHUP - 1);
    // 50 looks 10 ms apart: a manager that does not catch SIGHUP holds the caller up for about
    // half a second before false.
    for (int i = 0; i < 50; ++i) {
        if (process_info(pid).caught & bit)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Why xsettingsd cannot be told, or "": its file filled in.
std::string check_xsettingsd(XRefresh& display, int screen, unsigned long owner, SettingsManager& manager)
{
    const std::string who = describe(manager);
    // Comes before the search for the config file, since the signal's default action would end the
    // process. When the wait fails, other settings windows tell a hand-over that hangs from a
    // plain slow start, and the two get different advice.
    if (!handles_sighup(manager.pid)) {
        const std::string others = others_on(display, screen, owner, manager.pid);
        if (!others.empty())
            return who + " has taken the XSETTINGS selection of " + screen_text(screen) + " from " + others +
                   ", which still runs, and waits for it to end: until then neither can be told a theme. Keep one "
                   "settings manager: with PekWM 0.4, pekwm_sys is one, so end xsettingsd (kill " +
                   std::to_string(manager.pid) + ") and take it out of ~/.pekwm/start; or end the other. Then pick "
                   "the theme again";
        return who + " does not yet handle SIGHUP, which would end it instead of reloading its settings; pick the "
                     "theme again once it has started";
    }
    const XsettingsdFile file = xsettingsd_config(manager.pid);
    if (file.path.empty())
        return who + " reads none of its settings files now; pick the theme again once it runs with one";
    if (file.shared)
        return who + " reads " + file.path + ", a file for every user of this machine, which tintswap leaves "
               "alone. Copy it to ~/.xsettingsd, restart xsettingsd, and pick the theme again";
    // Set only once the file has passed both checks, so a refused manager carries no path that a
    // caller could rewrite.
    manager.config = file.path;
    return "";
}

// Why the manager of a known kind cannot be told, or "": what telling it
// takes filled in.
std::string check_manager(XRefresh& display, int screen, unsigned long owner, SettingsManager& manager)
{
    const ProcessInfo info = process_info(manager.pid);
    const std::string owns = ", the XSETTINGS manager of " + screen_text(screen) + ",";
    // Checked first, because the later steps signal the process or read its environment, which the
    // system denies to an ordinary user for another user's process.
    if (info.uid != ::getuid())
        return describe(manager) + owns + " runs as another user (uid " + std::to_string(info.uid) +
               "), so tintswap cannot tell it a theme";
    // T is stopped by a signal, t stopped by a tracer. A stopped xsettingsd still has its handler
    // in the caught mask, so handles_sighup would not notice; the signal would just stay pending.
    if (info.state == 'T' || info.state == 't')
        return describe(manager) + owns + " is stopped. Let it go on (kill -CONT " + std::to_string(manager.pid) +
               ") and pick the theme again";
    // xsettingsd returns from here, as it is told by a signal and needs no command. The other
    // kinds go on to the shared check that their command was found.
    switch (manager.kind) {
    case SettingsManager::Kind::xsettingsd: return check_xsettingsd(display, screen, owner, manager);
    case SettingsManager::Kind::pekwm_sys: {
        manager.command = beside(manager.pid, "pekwm_ctrl");
        std::string home;
        // With no HOME to be read, `saved` stays empty, and pekwm_sys_saved then answers true
        // without waiting.
        if (process_env(manager.pid, "HOME", home) && !home.empty())
            manager.saved = path_join(home, ".pekwm/xsettings.save");
        break;
    }
    case SettingsManager::Kind::xfsettingsd: manager.command = installed("xfconf-query"); break;
    case SettingsManager::Kind::gnome: manager.command = installed("gsettings"); break;
    }
    if (manager.command.empty())
        return describe(manager) + owns + " is told through " +
               (manager.kind == SettingsManager::Kind::pekwm_sys  ? "pekwm_ctrl"
                : manager.kind == SettingsManager::Kind::xfsettingsd ? "xfconf-query"
                                                                     : "gsettings") +
               ", which is not installed";
    // These two are reached through D-Bus. For pekwm_sys `bus` stays empty, and run_command gets
    // it that way.
    if (manager.kind == SettingsManager::Kind::xfsettingsd || manager.kind == SettingsManager::Kind::gnome) {
        manager.bus = session_bus(manager.pid);
        if (manager.bus.empty())
            return describe(manager) + owns + " runs without a session bus that tintswap can find, and it is told "
                                              "through one";
    }
    return "";
}

// Whether the survey names the process among the managers it cannot tell.
bool known_other(const ManagerSurvey& survey, pid_t pid)
{
    // Looked up before an entry is added, so a process that owns several screens is listed once,
    // with the first of them.
    for (const OtherManager& other : survey.others) {
        if (other.pid == pid)
            return true;
    }
    return false;
}

} // namespace

// Goes through the screens in order and stops at the first manager that cannot be told, with the
// reason in `refusal`; managers accepted before it stay in the list, so a caller has to look at
// `refusal` first. An unknown kind does not stop the survey but goes into `others`.
ManagerSurvey find_settings_managers(XRefresh& display)
{
    ManagerSurvey survey;
    for (int screen = 0; screen < display.screenCount(); ++screen) {
        const unsigned long owner = settings_owner(display, screen);
        // No owner means that no manager runs on this screen, which is no failure.
        if (owner == 0)
            continue;
        const pid_t pid = window_pid(display, owner);
        if (pid == 0) {
            survey.refusal = "the XSETTINGS manager of " + screen_text(screen) + " (window " + window_text(owner) +
                             ") is a program that tintswap cannot find on this machine, so it cannot tell it a theme";
            return survey;
        }
        bool known = false;
        // One process may own several selections: process 1234 on screens 0 and 1 becomes one
        // entry with screens {0, 1}. It is checked once and later told once.
        for (SettingsManager& manager : survey.managers) {
            if (manager.pid == pid) {
                manager.screens.push_back(screen);
                known = true;
            }
        }
        if (known)
            continue;
        SettingsManager manager;
        if (!known_kind(process_info(pid).comm, manager.kind)) {
            if (!known_other(survey, pid)) {
                std::string home;
                process_env(pid, "HOME", home);
                survey.others.push_back({pid, program_name(pid), screen, home});
            }
            continue;
        }
        // The pid and the kind must be in place before check_manager, which reads both, also for
        // the words of its refusals.
        manager.pid = pid;
        manager.screens.push_back(screen);
        survey.refusal = check_manager(display, screen, owner, manager);
        if (!survey.refusal.empty())
            return survey;
        // Added after the check, since the list takes a copy and check_manager fills in the
        // config, command, bus and save file.
        survey.managers.push_back(manager);
    }
    return survey;
}

std::string describe(const SettingsManager& manager)
{
    // The kind's number is the index into kNames, so that array must keep the order of the enum:
    // xsettingsd is 0, gnome is 3. A new kind needs its name at the same place.
    return std::string(kNames[static_cast<int>(manager.kind)]) + " (process " + std::to_string(manager.pid) + ")";
}

std::string program_name(pid_t pid)
{
    // argv comes first because the kernel cuts a command name to 15 bytes: mate-settings-daemon
    // would read mate-settings-d, and desktop_way compares the full name.
    const std::vector<std::string> argv = process_words(pid, "cmdline");
    if (!argv.empty() && !base_name(argv.front()).empty())
        return base_name(argv.front());
    const std::string exe = base_name(process_exe(pid));
    return exe.empty() ? process_comm(pid) : exe;
}

bool process_alive(pid_t pid)
{
    // A zombie (Z) keeps its entry, and kill succeeds on it, until its parent reaps it, so
    // existence alone does not show that it can take a setting.
    const ProcessInfo info = process_info(pid);
    return info.exists && info.state != 'Z' && info.state != 'X';
}

std::string pekwm_word(const std::string& text)
{
    std::string word;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c)) || c == '\\' || c == '\'' || c == '"')
            word += '\\';
        word += c;
    }
    return word;
}

namespace {

// The profile that lxsession runs (-s NAME, --session=NAME), else its
// DESKTOP_SESSION, else LXDE, as lxsession itself picks it.
std::string lxsession_profile(pid_t pid)
{
    const std::vector<std::string> argv = process_words(pid, "cmdline");
    // Starts at 1 to pass over the program's own name. The first option that matches wins, and a
    // last -s with nothing after it is ignored.
    for (std::size_t i = 1; i < argv.size(); ++i) {
        if ((argv[i] == "-s" || argv[i] == "--session") && i + 1 < argv.size())
            return argv[i + 1];
        // 10 is the length of "--session=", so --session=Lubuntu gives Lubuntu.
        if (argv[i].rfind("--session=", 0) == 0)
            return argv[i].substr(10);
    }
    std::string session;
    if (process_env(pid, "DESKTOP_SESSION", session) && !session.empty())
        return session;
    return "LXDE";
}

// MATE's GSettings key for a setting that mate-settings-daemon publishes.
std::string mate_key(const XSettingPick& setting)
{
    if (setting.name == "Gtk/CursorThemeName")
        return "org.mate.peripherals-mouse cursor-theme";
    if (setting.name == "Xft/DPI")
        return "org.mate.font-rendering dpi";
    // font-hinting loses its 5-letter prefix and becomes "org.mate.font-rendering hinting".
    // font-name is kept out of this and falls through to org.mate.interface with its name whole.
    if (setting.gsettingsKey.rfind("font-", 0) == 0 && setting.gsettingsKey != "font-name")
        return "org.mate.font-rendering " + setting.gsettingsKey.substr(5);
    return "org.mate.interface " + setting.gsettingsKey;
}

// The value that GNOME's and MATE's daemons take for the setting.
std::string gsettings_value(const XSettingPick& setting)
{
    return setting.gsettingsValue.empty() ? setting.value : setting.gsettingsValue;
}

// The dots an inch of an Xft/DPI value (1024ths).
std::string dots_an_inch(const XSettingPick& setting)
{
    // The value 98304 gives 96. The division is of whole numbers, so a fraction of a dot is
    // dropped.
    return std::to_string(std::atol(setting.value.c_str()) / 1024);
}

// The desktop's own way to switch the settings of `manager`.
std::string desktop_way(const OtherManager& manager, const std::vector<XSettingPick>& settings)
{
    std::string way;
    for (const XSettingPick& setting : settings) {
        if (manager.program == "mate-settings-daemon" && setting.gsettingsKey.empty())
            continue;  // published from another key
        // Comes after the skip above, so a setting left out leaves no stray separator behind.
        way += way.empty() ? "" : "; ";
        if (manager.program == "mate-settings-daemon") {
            way += "gsettings set " + mate_key(setting) + " " +
                   shell_quote(setting.name == "Xft/DPI" ? dots_an_inch(setting) : gsettings_value(setting));
        } else if (manager.program == "lxsession") {
            std::string config;
            // A relative XDG_CONFIG_HOME counts as unset, as the XDG rules have it. The test for
            // empty has to stand before front(), which is undefined on an empty string. The "~" is
            // for the reader of the message; no file is opened with this path.
            if (!process_env(manager.pid, "XDG_CONFIG_HOME", config) || config.empty() || config.front() != '/')
                config = path_join(manager.home.empty() ? "~" : manager.home, ".config");
            // The type letter goes straight before the name, as in sNet/ThemeName=Foo or
            // iXft/DPI=98304.
            way += (setting.integer ? "i" : "s") + setting.name + "=" + setting.value + " in the [GTK] group of " +
                   path_join(config, "lxsession/" + lxsession_profile(manager.pid) + "/desktop.conf");
        } else {
            way += "'" + setting.value + "' as " + setting.what;
        }
    }
    if (manager.program == "mate-settings-daemon")
        return "MATE's own way to switch it: " + way;
    if (manager.program == "lxsession")
        return "LXDE's own way to switch it: set " + way;
    return "Choose " + way + " in that program's own settings";
}

} // namespace

std::string settings_words(const std::vector<XSettingPick>& settings)
{
    std::string whats;
    // Words come in the order in which they first appear: settings worded A, A, B give "A and B".
    for (std::size_t i = 0; i < settings.size(); ++i) {
        bool said = false;  // two settings of one pick (Xft/Antialias, Xft/RGBA) have one word
        for (std::size_t j = 0; j < i; ++j)
            said = said || settings[j].what == settings[i].what;
        if (!said)
            whats += (whats.empty() ? "" : " and ") + settings[i].what;
    }
    return whats;
}

std::string untold_text(const OtherManager& manager, const std::vector<XSettingPick>& settings)
{
    const std::string whats = settings_words(settings);
    return whats + " that " + manager.program + " (process " + std::to_string(manager.pid) +
           "), the XSETTINGS manager of " + screen_text(manager.screen) +
           ", publishes, which running GTK 3 and 4 programs show and GTK+ 2.0 programs take over ~/.gtkrc-2.0's: "
           "tintswap cannot tell that program " + whats + ". " + desktop_way(manager, settings);
}

XSettingPick theme_setting(const std::string& name)
{
    // The members left out keep their defaults: a string setting whose `value` serves GSettings
    // and xfconf as it is.
    return {"Net/ThemeName", name, "gtk-theme", "the theme"};
}

Result<void> tell_settings(const SettingsManager& manager, const std::vector<XSettingPick>& settings, bool debug)
{
    // Time may have passed since the survey, for instance while files were rewritten, so the
    // process is looked up again before it is signalled or its command run.
    if (!process_alive(manager.pid))
        return Result<void>::failure(describe(manager) + " is gone");
    std::vector<std::vector<std::string>> commands;
    switch (manager.kind) {
    case SettingsManager::Kind::xsettingsd:
        // The values in `settings` are not sent here: xsettingsd takes them from its file. Success
        // means that the signal was sent, not that the file has been read again.
        if (::kill(manager.pid, SIGHUP) != 0)
            return Result<void>::failure(describe(manager) + " could not be told to read " + manager.config + ": " +
                                         std::strerror(errno));
        return {};
    case SettingsManager::Kind::pekwm_sys:
        for (const XSettingPick& setting : settings) {
            // Sys Dpi also sets Xft.dpi, and keeps the DPI for pekwm_sys's own.
            if (setting.name == "Xft/DPI")
                commands.push_back({manager.command, "Sys Dpi " + dots_an_inch(setting)});
            else
                commands.push_back({manager.command, (setting.integer ? "Sys XSetInt " : "Sys XSet ") + setting.name +
                                                         " " + pekwm_word(setting.value)});
        }
        // Has to stay after the loop: the save should hold the values just set.
        commands.push_back({manager.command, "Sys XSave"});
        break;
    case SettingsManager::Kind::xfsettingsd:
        for (const XSettingPick& setting : settings) {
            // The property is the setting's name after a slash, /Net/ThemeName. Where xfsettingsd
            // counts in another unit, xfconfValue replaces the published value.
            const std::string value = setting.xfconfValue.empty() ? setting.value : setting.xfconfValue;
            if (setting.integer)  // made where it is not there (its Xft/DPI comes empty)
                commands.push_back({manager.command, "-c", "xsettings", "-p", "/" + setting.name, "-n", "-t", "int",
                                    "-s", value});
            else
                commands.push_back({manager.command, "-c", "xsettings", "-p", "/" + setting.name, "-s", value});
        }
        break;
    case SettingsManager::Kind::gnome:
        for (const XSettingPick& setting : settings) {
            // A setting without a key is passed over without a word, so a list made up of such
            // settings runs no command and counts as success.
            if (!setting.gsettingsKey.empty())
                commands.push_back({manager.command, "set", "org.gnome.desktop.interface", setting.gsettingsKey,
                                    gsettings_value(setting)});
        }
        break;
    }
    // Stops at the first command that fails; those before it have taken effect and are not undone.
    // A result without a status carries its own reason, while a nonzero status is reported with
    // the command's path.
    for (const auto& argv : commands) {
        const Result<int> status = run_command(argv, manager.bus, debug);
        if (!status || *status != 0)
            return Result<void>::failure(describe(manager) + ": " +
                                         (status ? argv[0] + " failed (status " + std::to_string(*status) + ")"
                                                 : status.reason()));
    }
    return {};
}

namespace {

// The line of a setting that pekwm_sys saves: its value quoted as
// xsettingsd's, after the type letter (s, i).
std::string saved_line(const XSettingPick& setting)
{
    // For Xft/DPI the text to be quoted is i98304, letter and number together. The tab, quotes and
    // line end belong to the match, so a setting whose name or value merely begins or ends alike
    // is not taken for this one.
    return "\t\"" + setting.name + "\" = " + xsettings_string((setting.integer ? "i" : "s") + setting.value) + "\n";
}

} // namespace

bool pekwm_sys_saved(const SettingsManager& manager, const std::vector<XSettingPick>& settings, double told)
{
    if (manager.saved.empty())
        return true;
    auto all_saved = [&settings](const std::string& text) {
        for (const XSettingPick& setting : settings) {
            if (text.find(saved_line(setting)) == std::string::npos)
                return false;
        }
        return true;
    };
    // Outlives the loop, as the last look decides the answer when time runs out, after 100 looks
    // 10 ms apart, about a second.
    bool written = false;
    // pekwm_ctrl returns once PekWM has the command; pekwm_sys saves soon after.
    for (int i = 0; i < 100; ++i) {
        struct stat st;
        // The 10 ms of slack is for file times, which come from a coarser clock and can lag behind
        // `told`: told at 1000.000, a file dated 999.995 counts as new, one dated 999.980 as old.
        written = ::stat(manager.saved.c_str(), &st) == 0 &&
                  static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9 >= told - 0.01;
        const std::string text = written ? read_regular_file(manager.saved, 1 << 20) : "";
        // The closing brace at the very end shows that the file is written out and not caught
        // halfway. The length is tested first, since size() - 2 would wrap for a shorter text and
        // compare would throw.
        if (all_saved(text) && text.size() >= 2 && text.compare(text.size() - 2, 2, "}\n") == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // False therefore means that a fresh file was there at the last look but still lacked a
    // setting or its closing brace.
    return !written;  // not written at all: it keeps its settings elsewhere
}
