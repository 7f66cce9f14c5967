// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The one switch routine, for a pick of every kind: the display opened,
// the lock taken, the display watched, the work left to a later pick,
// then the kind's plan, the files written, the running programs told, and
// what was done said. Each kind gives its plan and its words in a row of
// the table of kinds (switch_pick.cpp): a new kind is a file of its own, a
// row there and an entry in a menu.
#pragma once
#include <string>

#include "result.hpp"
#include "switch_plan.hpp"

class XRefresh;

// A step of a kind's own: its plan, or a telling of its own.
using KindStep = Outcome (*)(const SwitchRequest& request, XRefresh& display, SwitchPlan& plan);

// A row of the table of kinds.
struct SwitchKind {
    PickKind kind;
    const char* lock;       // whose picks are counted apart (switch_lock.hpp): "" for GTK themes
    bool gtk3;              // GTK 3 and 4 follow every pick of the kind, --gtk3 or not
    const char* standDown;  // --debug's line when a later pick is waiting; nullptr for none
    // --debug's words before the pick is looked for (the search may say
    // its own first); nullptr for none.
    std::string (*picked)(const SwitchRequest& request);
    // Before the display is opened: the pick checked; nullptr for none.
    Outcome (*check)(const SwitchRequest& request);
    // What the switch writes and tells; the GTK 3 and 4 part (gtk3_plan.hpp)
    // comes after it.
    KindStep plan;
    // Once the files are written and the managers and GTK+ 2.0 programs
    // told: the programs that only the kind tells, and its last words, in
    // steps that each run (their words said as each ends) when one before
    // failed too; ended by nullptr.
    const KindStep* tell;
};

// Switches every program that can follow it to `pick` (a theme's name, or
// for a scheme dark, light or default, named as `scheme`), as --gtk3 and
// --debug say. One
// switch at a time; a switch that finds a later pick of its kind waiting
// leaves the work to it. Everything is checked before a file is replaced.
// The words of each step are said on standard error as it ends. False
// when a step fails.
bool switch_pick(PickKind kind, const std::string& pick, Scheme scheme = Scheme::default_);
