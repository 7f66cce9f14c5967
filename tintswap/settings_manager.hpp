// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The XSETTINGS managers that tell running GTK 3 and 4 programs (and GTK+
// 2.0 ones) the theme: the process that owns each screen's selection, as
// the X server says, and how to change its Net/ThemeName.
#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

#include "result.hpp"

class XRefresh;

struct SettingsManager {
    enum class Kind { xsettingsd, pekwm_sys, xfsettingsd, gnome };
    Kind kind = Kind::xsettingsd;
    pid_t pid = 0;
    std::vector<int> screens;  // the screens whose selection it owns
    std::string config;        // xsettingsd: the file it reads
    std::string command;       // pekwm_sys: its pekwm_ctrl; xfsettingsd: xfconf-query; gnome: gsettings
    std::string bus;           // xfsettingsd, gnome: the session bus it is on
    std::string saved;         // pekwm_sys: the file that Sys XSave writes
};

// A manager that tintswap knows by its name only (MATE's, lxsession's, any
// other): it publishes what its desktop's own settings hold, which tintswap
// leaves to that desktop; the files and the rest of a switch still switch.
struct OtherManager {
    pid_t pid = 0;
    std::string program;  // its full program name: mate-settings-daemon
    int screen = 0;       // the first screen whose selection it owns
    std::string home;     // its HOME, for lxsession's desktop.conf
};

struct ManagerSurvey {
    std::vector<SettingsManager> managers;  // one for each process, none when no manager runs
    std::vector<OtherManager> others;       // the managers of screens that tintswap cannot tell
    std::string refusal;                    // why running programs cannot be told; "" when they can
};

// The managers of every screen of `display`, each checked that it can be
// told: a process of ours on this machine, not stopped, of a kind that
// tintswap knows, able to take what it is sent (xsettingsd: SIGHUP caught,
// a file of the user's own), and not caught in a hand-over to another.
ManagerSurvey find_settings_managers(XRefresh& display);

// "xsettingsd (process 1234)" and the like, for messages.
std::string describe(const SettingsManager& manager);

// The program that a process runs, by its full name: the last part of its
// argv[0], else of the file it runs, else its 15-byte command name.
std::string program_name(pid_t pid);

// A setting that the managers publish, a string or an integer, and the key
// of GNOME's org.gnome.desktop.interface that holds it for gsd-xsettings.
struct XSettingPick {
    std::string name;          // Net/ThemeName, Net/IconThemeName, Gtk/CursorThemeName, Xft/DPI...
    std::string value;         // a string's text; an integer's number, in decimal
    std::string gsettingsKey;  // gtk-theme, icon-theme, font-hinting...; "" when gsd-xsettings publishes it
                               // from another key
    std::string what;          // "the theme", for messages
    bool integer = false;      // an integer setting (Xft/DPI, Xft/Antialias, Xft/Hinting)
    std::string gsettingsValue{};  // the key's value in GSettings' own words, when not `value` (grayscale,
                                 // text-scaling-factor's 1.25, a font name in GVariant's quotes)
    std::string xfconfValue{};     // xfsettingsd's, when not `value`: its Xft/DPI is in dots an inch
};

// The settings' words for messages: "the theme", "the icon theme and ...".
std::string settings_words(const std::vector<XSettingPick>& settings);

// What a manager that tintswap cannot tell leaves as it was, and the
// desktop's own way to switch it: a message for the user.
std::string untold_text(const OtherManager& manager, const std::vector<XSettingPick>& settings);

// The pick of a GTK theme.
XSettingPick theme_setting(const std::string& name);

// Tells the manager the new settings: for xsettingsd, whose file the
// caller has already rewritten, SIGHUP; for the others, their own command
// (its output on standard error with `debug`, else dropped). The reason
// when that fails.
Result<void> tell_settings(const SettingsManager& manager, const std::vector<XSettingPick>& settings, bool debug);

// Whether pekwm_sys saved the settings for its next start (in the file it
// keeps by default, written after `told`, seconds since the epoch), waited
// for briefly; true too when it wrote no such file: it keeps them elsewhere.
bool pekwm_sys_saved(const SettingsManager& manager, const std::vector<XSettingPick>& settings, double told);

// Whether the process still runs.
bool process_alive(pid_t pid);

// A name as PekWM's word splitter reads it back: "\" before blanks,
// quotes and backslashes.
std::string pekwm_word(const std::string& text);
