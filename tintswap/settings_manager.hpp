// The XSETTINGS manager that tells running GTK 3 and 4 programs (and GTK+
// 2.0 ones) the theme: which one runs for this user and display, and how
// to change its Net/ThemeName.
#pragma once
#include <string>
#include <sys/types.h>

struct SettingsManager {
    enum class Kind { none, xsettingsd, pekwm_sys, xfsettingsd, gnome };
    Kind kind = Kind::none;
    pid_t pid = 0;
    std::string config;   // xsettingsd: the file it reads
    std::string command;  // pekwm_sys: its pekwm_ctrl; xfsettingsd: xfconf-query; gnome: gsettings
};

// The one that runs for our user and DISPLAY, in this order: xsettingsd,
// PekWM's pekwm_sys, xfsettingsd, gnome-settings-daemon (gsd-xsettings).
// The two last count only when their command is installed.
SettingsManager find_settings_manager();

// "xsettingsd (process 1234)" and the like, for messages.
std::string describe(const SettingsManager& manager);

// Tells the manager the new theme: for xsettingsd, whose file the caller
// has already rewritten, SIGHUP; for the others, their own command. False,
// with `error` saying why, when that fails.
bool tell_theme(const SettingsManager& manager, const std::string& name, std::string& error);

// A name as PekWM's word splitter reads it back: "\" before blanks,
// quotes and backslashes.
std::string pekwm_word(const std::string& text);
