// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// Switching the user's GTK+ 2.0 theme (and, with --gtk3, GTK 3's and 4's).
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "rc_file.hpp"
#include "settings_manager.hpp"

class XRefresh;

// Rewrites ~/.gtkrc-2.0 to include `theme`, keeping the old settings below
// the marker line, then tells running GTK+ 2.0 programs to re-read it.
// With --gtk3 also GTK 3's and 4's settings.ini and the XSETTINGS
// managers that run (set_gtk3_theme.cpp). One switch at a time; a switch
// that finds a later pick waiting leaves the work to it. Everything is
// checked before a file is replaced. False, with a message on standard
// error saying what was written and what was not, when it fails.
bool set_theme(std::string theme);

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
    std::vector<XSettingPick> settings;  // what the managers are told
    std::vector<std::pair<std::string, std::string>> ini;  // settings.ini keys and values (as key files hold
                                                           // them); an empty value takes the key out
    bool gtk2 = false;            // files.front() is ~/.gtkrc-2.0
    std::vector<Planned> files;   // in the order they are written
    ManagerSurvey survey;         // --gtk3: the managers to tell
    bool surveyed = false;        // survey found already
};

// A message on standard error ("tintswap: TEXT"); false.
bool tintswap_fails(const std::string& text);

// ~/.gtkrc-2.0.
std::string gtkrc_path();

// The files of a switch to the GTK theme `theme` (~/.gtkrc-2.0), and what
// settings.ini and the managers get (plan.ini, plan.settings); false, with
// a message, when there is no such theme or a file cannot be replaced.
bool plan_theme(const std::string& theme, SwitchPlan& plan);

// Writes the plan's files, tells the managers, then the running GTK+ 2.0
// programs (when the plan rewrites ~/.gtkrc-2.0); false, with a message
// saying what was done and what was not, when a step fails.
bool run_switch(XRefresh& display, SwitchPlan& plan);

// Adds the new text of `path` to the plan, made by `rewrite` from its old
// text ("" when there is none); false, with a message, when it cannot be
// read or must not be replaced.
bool plan_file(const std::string& path, const std::function<std::string(const std::string&)>& rewrite,
               SwitchPlan& plan);

// The GTK 3 and 4 part of the plan (set_gtk3_theme.cpp): the settings.ini
// files (plan.ini), and the managers of every screen with their files
// (plan.settings); false, with a message, when one cannot be read or a
// manager cannot be told.
bool plan_gtk3(XRefresh& display, SwitchPlan& plan);

// Says on standard error when GTK2_RC_FILES hides `gtkrcp`.
void note_rc_files_setting(const std::string& gtkrcp);
