// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "set_look.hpp"

#include <cstdlib>
#include <map>
#include <unistd.h>

#include "fspath.hpp"
#include "gtk3_settings.hpp"
#include "gtk_options.hpp"
#include "gtkrc.hpp"
#include "look_themes.hpp"
#include "pekwm_version.hpp"
#include "say.hpp"
#include "set_theme.hpp"
#include "switch_lock.hpp"
#include "themes.hpp"
#include "x11_refresh.hpp"
#include "xdg_dirs.hpp"

namespace {

// The strings in which an icon switch and a cursor switch differ, so that plan_look and
// set_look_theme can run one path for both. The fields point at string literals, so copies need no
// ownership.
struct KindWords {
    const char* kind;        // for the lock and messages: "icons", "cursors"
    const char* what;        // "the icon theme"
    const char* xsetting;    // Net/IconThemeName
    const char* gsettings;   // icon-theme
    const char* gtkSetting;  // gtk-icon-theme-name
};

// Whatever is not icons gets the cursor words, so a further LookKind would need a case of its own
// here.
KindWords words(LookKind kind)
{
    if (kind == LookKind::icons)
        return {"icons", "the icon theme", "Net/IconThemeName", "icon-theme", "gtk-icon-theme-name"};
    return {"cursors", "the cursor theme", "Gtk/CursorThemeName", "cursor-theme", "gtk-cursor-theme-name"};
}

// The separator goes in front of each folder once there is text: "/a" and "/b" give "/a, /b", and
// an empty list gives "".
std::string joined(const std::vector<std::string>& dirs)
{
    std::string text;
    for (const std::string& dir : dirs)
        text += (text.empty() ? "" : ", ") + dir;
    return text;
}

// The theme checked: false with a message when there is none.
bool known_theme(LookKind kind, const std::string& name)
{
    const auto themes = kind == LookKind::icons ? find_icon_themes() : find_cursor_themes();
    if (themes.count(name) == 0)
        return tintswap_fails(std::string("no ") + (kind == LookKind::icons ? "icon" : "cursor") + " theme named '" +
                              name + "' in " + joined(icon_theme_dirs()) + "; nothing changed");
    // Checked here because the same name later goes into settings.ini, when nothing may be refused
    // halfway.
    if (!settings_can_hold(name))
        return tintswap_fails("'" + name + "' is not a name that GTK 3's settings can hold (UTF-8 without control "
                              "characters); nothing changed");
    return true;
}

// qt5ct's and qt6ct's files, where a session uses them: the one that
// QT_QPA_PLATFORMTHEME names, and any that exists already.
std::vector<std::string> qt_configs()
{
    std::vector<std::string> files;
    const char* platform = std::getenv("QT_QPA_PLATFORMTHEME");
    for (const char* tool : {"qt5ct", "qt6ct"}) {
        const std::string file = path_join(path_join(xdg_config_home(HomePath), tool), std::string(tool) + ".conf");
        // Either sign is enough, so both tools can be listed. A tool that the variable names is
        // listed even without a file: plan_file then starts from empty text. The null test must
        // come before the std::string is made.
        if ((platform != nullptr && std::string(platform) == tool) || ::access(file.c_str(), F_OK) == 0)
            files.push_back(file);
    }
    return files;
}

// libXcursor splits Inherits at blanks, "," and ";", and reads no escape.
bool xcursor_can_name(const std::string& name)
{
    return name.find_first_of(" \t,;") == std::string::npos;
}

// A value as Qt's settings files read one back: quoted, with "\" before
// '"' and "\", when it holds what they would take apart.
std::string qt_value(const std::string& value)
{
    // Needs a non-empty value, for front() and back(). Blanks matter only at the ends: My Icons
    // stays bare, while A,B becomes "A,B" in quotes.
    if (value.find_first_of("\"\\,;=#") == std::string::npos && value.front() != ' ' && value.back() != ' ')
        return value;
    std::string quoted = "\"";
    for (char c : value) {
        // The backslash goes in before the character it protects, so a"b comes out as "a\"b".
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// Only reads files and collects their new texts; run_switch writes them later, in the order they
// are planned here. A false return therefore leaves the disk as it was.
bool plan_look(XRefresh& display, LookKind kind, const std::string& name, SwitchPlan& plan)
{
    const KindWords w = words(kind);
    plan.theme = name;
    // Both lists must be filled before plan_gtk3 runs, as it loops over them to rewrite
    // settings.ini and xsettingsd's file. The managers get the plain name, the ini files the form
    // that key_file_value returns.
    plan.settings = {{w.xsetting, name, w.gsettings, w.what}};
    plan.ini = {{w.gtkSetting, key_file_value(name)}};
    const std::string setting = w.gtkSetting;
    // Capturing by reference is fine: plan_file calls the lambda before it returns and keeps only
    // the resulting text.
    if (!plan_file(gtkrc_path(), [&](const std::string& old) { return with_rc_setting(old, setting, name); }, plan))
        return false;
    // Makes run_switch tell the running GTK+ 2.0 programs, after the managers.
    plan.gtk2 = true;
    const std::string pointer = path_join(HomePath, ".icons/default/index.theme");
    if (kind == LookKind::cursors && xcursor_can_name(name)) {
        // What X programs that follow no XSETTINGS take at their start.
        if (!plan_file(pointer, [&](const std::string& old) {
                return with_key_file_setting(old, "Icon Theme", "Inherits", name);
            }, plan))
            return false;
    } else if (kind == LookKind::cursors) {
        // Not a failure: the other files and the managers still get the new name.
        say("tintswap: " + pointer + " is left as it was: libXcursor reads no theme name with a blank, ',' or ';' "
            "there, so X programs that follow neither XSETTINGS nor the Xcursor.theme resource keep their cursors");
    } else {
        for (const std::string& file : qt_configs()) {
            if (!plan_file(file, [&](const std::string& old) {
                    return with_key_file_setting(old, "Appearance", "icon_theme", qt_value(name));
                }, plan))
                return false;
        }
    }
    return plan_gtk3(display, plan);
}

} // namespace

bool set_look_theme(LookKind kind, const std::string& name)
{
    if (!known_theme(kind, name))
        return false;
    // It also keeps run_switch from calling note_published_theme, which would compare plan.theme,
    // here an icon or cursor theme's name, with the published GTK theme.
    options.gtk3 = true;  // GTK 3 and 4 follow every part of the look
    XRefresh display;
    std::string error;
    if (!display.open(error))
        return tintswap_fails(error + "; nothing changed");
    SwitchLock lock;
    if (!lock.take(30, error, words(kind).kind))
        return tintswap_fails(error + "; nothing changed");
    XRefresh::watch(XRefresh::kAnswer);
    // Success although nothing was written: a later pick is waiting and does the switching.
    if (lock.superseded())
        return true;
    SwitchPlan plan;
    // A plan that fails stops before run_switch, so nothing is half written. Both have given their
    // message by then.
    if (!plan_look(display, kind, name, plan) || !run_switch(display, plan))
        return false;
    if (kind == LookKind::cursors) {
        // Comes after run_switch, so a failure here can no longer say that nothing changed.
        if (!display.setResource("Xcursor.theme", name, error))
            return tintswap_fails(error + "; the files and running programs were switched");
        const PekwmSigns signs = read_pekwm_signs();
        // One sign of PekWM is enough for this note, which leaves the result true.
        if (signs.config_path || signs.nearest != PekwmProgram::none)
            say("tintswap: PekWM makes its own cursors when it starts: its window frames and the desktop show the "
                "cursor theme '" + name + "' after PekWM restarts");
    }
    return true;
}
