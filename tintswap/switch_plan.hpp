// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// What every kind of switch shares: the request, the plan of the files it
// writes and the settings it tells, and the steps that carry the plan out
// (write the files, tell the XSETTINGS managers, tell the running GTK+ 2.0
// programs). Each step gives back an Outcome; none prints.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "look_themes.hpp"
#include "rc_file.hpp"
#include "result.hpp"
#include "settings_manager.hpp"

class XRefresh;

// The kinds of pick that a switch makes; dpi last (the table of kinds in
// switch_pick.cpp is checked to hold a row for each up to it).
enum class PickKind { theme, icons, cursors, scheme, font_family, font_size, antialias, hinting, dpi };

// What a switch is asked to do, as the command line says it.
struct SwitchRequest {
    PickKind kind = PickKind::theme;
    std::string pick;    // the theme's name; for a scheme dark, light or default; a font pick's value
    Scheme scheme = Scheme::default_;  // a scheme's pick, as read from the command line
    bool gtk3 = false;   // GTK 3 and 4 too (--gtk3, or a kind that they always follow)
    bool debug = false;  // --debug: the steps traced on standard error
};

// A file that the switch rewrites, and its new text.
struct Planned {
    std::string path;
    std::string content;
    FileTime time = FileTime::now;
    bool existed = false;  // an old file is replaced
};

// What a switch writes and tells.
struct SwitchPlan {
    std::string theme;            // the GTK theme picked, or the value of the one setting picked
    std::string pickedTheme;      // the GTK theme as picked, of which `theme` may be the dark variant; "" for
                                  // a pick that leaves the theme
    std::vector<XSettingPick> settings;  // what the managers are told
    std::vector<std::pair<std::string, std::string>> ini;  // settings.ini keys and values (as key files hold
                                                           // them); an empty value takes the key out
    bool gtk2 = false;            // files.front() is ~/.gtkrc-2.0
    std::vector<Planned> files;   // in the order they are written
    ManagerSurvey survey;         // GTK 3 and 4: the managers to tell
    bool surveyed = false;        // survey found already
    std::optional<FontLook> fonts;  // the look's fonts as a font pick leaves them
    std::vector<std::pair<std::string, std::string>> resources;  // the display's X resources that the kind sets
    std::string closing;          // a kind's last words, said when the switch is done
    std::vector<std::string> unreached;  // what the switch does not reach, and how to: said last
};

// ~/.gtkrc-2.0, which the switches of every kind rewrite.
std::string gtkrc_path();

// The line "tintswap: TEXT" and its newline, as an Outcome's message holds it.
std::string tintswap_line(const std::string& text);

// Adds the words of `step` to those of `outcome`, and its failure; whether
// the step worked.
bool carry(Outcome& outcome, const Outcome& step);

// Names for messages: "a, b, c"; "" for none.
std::string joined(const std::vector<std::string>& names);

// `name`, when GTK 3's settings can hold it; else the reason, which says
// that nothing changed.
Result<std::string> holdable_name(const std::string& name);

// The old text of a file that the switch replaces (nothing when there is
// none); the reason when it cannot be read or must not be replaced.
Result<std::optional<std::string>> read_replaceable(const std::string& path);

// Adds the new text of `path` to the plan, made by `rewrite` from its old
// text ("" when there is none), written with `time`; a failure when it
// cannot be read or must not be replaced.
Outcome plan_file(const std::string& path, const std::function<std::string(const std::string&)>& rewrite,
                  SwitchPlan& plan, FileTime time = FileTime::now);

// What a run has done so far, for its messages: the files written, and
// whether running GTK+ 2.0 programs were told.
struct Progress {
    std::vector<std::string> written;
    std::vector<std::string> unwritten;
    bool gtk2Told = false;

    // "nothing changed", or "written: ...; not written: ..." and whether
    // GTK+ 2.0 programs were told.
    std::string text() const;
};

// A run that has written none of the plan's files yet.
Progress start_progress(const SwitchPlan& plan);

// Writes `file` of the plan, the next one that `progress` has not written;
// a failure saying what was written and what was not when it cannot be
// (running GTK+ 2.0 programs told first, when ~/.gtkrc-2.0 was written).
Outcome write_planned(XRefresh& display, const SwitchPlan& plan, const Planned& file, Progress& progress);

// Tells each manager of the survey the plan's settings, and waits until
// its screens publish them; a failure saying what was done when one does
// not.
Outcome tell_managers(const SwitchRequest& request, XRefresh& display, const SwitchPlan& plan, Progress& progress);

// What is said before the running GTK+ 2.0 programs are told, when the
// plan rewrites ~/.gtkrc-2.0: a setting or a manager that hides it.
Outcome gtk2_notes(const SwitchRequest& request, XRefresh& display, const SwitchPlan& plan);

// Tells the running GTK+ 2.0 programs to read their rc files again.
void tell_gtk2_programs(XRefresh& display, Progress& progress);

// What is said once the programs are told: the managers that tintswap
// cannot tell, and their desktop's own way; or that no manager runs, when
// GTK 3 and 4 programs would have followed one.
Outcome gtk3_notes(const SwitchRequest& request, const SwitchPlan& plan);
