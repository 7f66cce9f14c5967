// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "set_look.hpp"

#include <map>

#include "fspath.hpp"
#include "gtk3_settings.hpp"
#include "gtkrc.hpp"
#include "look_themes.hpp"
#include "pekwm_version.hpp"
#include "qt_configs.hpp"
#include "themes.hpp"
#include "x_resources.hpp"

namespace {

// A kind of the look, and its words.
struct LookWords {
    // The key that words() searches for; the row's other fields are read only after it matches.
    PickKind kind;
    const char* theme;       // "icon": "no icon theme named..."
    const char* what;        // "the icon theme"
    // The name and the GSettings key below go together into the one entry of plan.settings, which
    // plan_gtk3 uses to rewrite an xsettingsd configuration.
    const char* xsetting;    // Net/IconThemeName
    const char* gsettings;   // icon-theme
    const char* gtkSetting;  // gtk-icon-theme-name
    std::map<std::string, std::string> (*find)();  // the themes installed
    // The files of the kind beside ~/.gtkrc-2.0 and settings.ini.
    Outcome (*planOwn)(const std::string& name, SwitchPlan& plan);
};

// Qt programs, through qt5ct and qt6ct where a session uses them.
Outcome plan_qt_icons(const std::string& name, SwitchPlan& plan)
{
    Outcome outcome;
    // With no Qt configuration in use the loop does nothing, and the empty outcome counts as
    // success.
    for (const QtConfig& file : qt_configs()) {
        // The first file that cannot be planned ends the loop, and outcome carries the reason to
        // plan_look.
        if (!carry(outcome, plan_file(file.path, [&](const std::string& old) {
                return with_key_file_setting(old, "Appearance", "icon_theme", qt_value(name));
            }, plan)))
            break;
    }
    return outcome;
}

// libXcursor splits Inherits at blanks, "," and ";", and reads no escape.
bool xcursor_can_name(const std::string& name)
{
    // A theme called "My Cursors" would be taken as two themes, "My" and "Cursors", so such a name
    // must not reach Inherits.
    return name.find_first_of(" \t,;") == std::string::npos;
}

// What X programs that follow no XSETTINGS take at their start.
Outcome plan_pointer(const std::string& name, SwitchPlan& plan)
{
    const std::string pointer = path_join(HomePath, ".icons/default/index.theme");
    // This is a success with a note, not a failure, so the rest of the cursor pick still goes
    // ahead.
    if (!xcursor_can_name(name))
        return Outcome::success(tintswap_line(
            pointer + " is left as it was: libXcursor reads no theme name with a blank, ',' or ';' there, so X "
                      "programs that follow neither XSETTINGS nor the Xcursor.theme resource keep their cursors"));
    return plan_file(pointer, [&](const std::string& old) {
        return with_key_file_setting(old, "Icon Theme", "Inherits", name);
    }, plan);
}

// Rows are filled by position, so their order must follow the fields of LookWords. A new kind
// needs its own row here, or words() hands it the icon row.
const LookWords kLookKinds[] = {
    {PickKind::icons, "icon", "the icon theme", "Net/IconThemeName", "icon-theme", "gtk-icon-theme-name",
     find_icon_themes, plan_qt_icons},
    {PickKind::cursors, "cursor", "the cursor theme", "Gtk/CursorThemeName", "cursor-theme",
     "gtk-cursor-theme-name", find_cursor_themes, plan_pointer},
};

const LookWords& words(PickKind kind)
{
    for (const LookWords& row : kLookKinds) {
        if (row.kind == kind)
            return row;
    }
    return kLookKinds[0];
}

} // namespace

// Compares positions in the planned text, because GTK+ 2.0 lets the later of two settings win.
std::string users_own_setting_note(const std::string& rc, const std::string& setting, const std::string& what)
{
    const std::size_t include = rc.rfind("/.gtkrc-2.0.mine");
    const std::size_t set = rc.rfind(setting);
    // With the include at 90, a setting at 40 can be overridden and the check goes on; one at 120
    // comes later and wins, so there is no note. npos is the largest size_t, so an absent setting
    // needs its own test or it would count as coming after the include.
    if (include == std::string::npos || (set != std::string::npos && set > include))
        return "";
    const std::string mine = path_join(HomePath, ".gtkrc-2.0.mine");
    const Result<std::optional<std::string>> own = read_file_whole(mine);
    // A file that is absent or cannot be read only means no note; it does not stop the pick.
    if (!own || !*own || !sets_rc_setting(**own, setting))
        return "";
    return tintswap_line(mine + " names " + what + " (" + setting + "), which GTK+ 2.0 programs take over the "
                         "pick; take that line out for the pick to show");
}

Outcome check_look_theme(const SwitchRequest& request)
{
    const LookWords& w = words(request.kind);
    // The lookup comes before the check of the name, so a mistyped theme is reported as not
    // installed.
    if (w.find().count(request.pick) == 0)
        return Outcome::failure(tintswap_line(std::string("no ") + w.theme + " theme named '" + request.pick +
                                              "' in " + joined(icon_theme_dirs()) + "; nothing changed"));
    const Result<std::string> held = holdable_name(request.pick);
    return held ? Outcome::success() : Outcome::failure(tintswap_line(held.reason()));
}

// Only fills the plan: the shared steps first, then the kind's own files through planOwn.
Outcome plan_look(const SwitchRequest& request, XRefresh&, SwitchPlan& plan)
{
    const LookWords& w = words(request.kind);
    const std::string& name = request.pick;
    plan.theme = name;
    // Assigns the whole list, where plan_theme appends: a look pick publishes this one setting.
    plan.settings = {{w.xsetting, name, w.gsettings, w.what}};
    // plan_gtk3 writes this pair into both settings.ini files; an empty value there would remove
    // the key instead.
    plan.ini = {{w.gtkSetting, key_file_value(name)}};
    const std::string setting = w.gtkSetting;
    Outcome outcome;
    // GTK+ 2.0 reads the file again only when its seconds grew.
    if (!carry(outcome, plan_file(gtkrc_path(), [&](const std::string& old) {
            return with_rc_setting(old, setting, name);
        }, plan, FileTime::newer)))
        return outcome;
    plan.gtk2 = true;
    // Must run before planOwn, which can add files of its own: back() has to be the ~/.gtkrc-2.0
    // just planned.
    outcome.message += users_own_setting_note(plan.files.back().content, w.gtkSetting, w.what);
    // The result of carry needs no test, as this is the last step and outcome is returned either
    // way.
    carry(outcome, w.planOwn(name, plan));
    return outcome;
}

Outcome tell_cursors(const SwitchRequest& request, XRefresh& display, SwitchPlan&)
{
    // The files are already written by now, so the message cannot say "nothing changed" as the
    // checks before the plan do.
    if (const Result<void> set = set_resource(display, "Xcursor.theme", request.pick); !set)
        return Outcome::failure(tintswap_line(set.reason() + "; the files and running programs were switched"));
    const PekwmSigns signs = read_pekwm_signs();
    // Either sign of PekWM is enough for the note; without both, the pick ends silently.
    if (!signs.config_path && signs.nearest == PekwmProgram::none)
        return Outcome::success();
    return Outcome::success(tintswap_line("PekWM makes its own cursors when it starts: its window frames and the "
                                          "desktop show the cursor theme '" + request.pick +
                                          "' after PekWM restarts"));
}
