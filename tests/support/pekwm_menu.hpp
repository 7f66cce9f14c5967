// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// Reads menu text the way each PekWM release does, for checking what it
// will show and run: the quoted-string layer, variable expansion, the split
// into actions, the Exec splitter, and the label as the menu draws it.
// Written from PekWM's release sources (0.1.18, 0.2.1, 0.3.2, 0.4.1).
#pragma once
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "pekwm_version.hpp"

using Env = std::map<std::string, std::string>;

struct PekNode {
    std::string key;    // Entry, Submenu, Icon, Actions, Dynamic, ...
    std::string value;  // the quoted value, unescaped
    std::vector<PekNode> children;

    // The first child with this key, or null.
    const PekNode* child(const std::string& key) const;
};

// The items of a menu text; throws std::runtime_error on a syntax error.
// The quoted-string layer is the same in every release.
std::vector<PekNode> parse_pekwm(const std::string& text);

// PekWM's expansion of $_NAME (environment), $NAME (its own variables, none
// here) and, from 0.3 on, ${NAME}, $@ATOM and $&resource (none set here).
// Each variable that cannot be looked up adds PekWM's warning to `warnings`.
std::string expand_variables(const std::string& value, const Env& env, PekwmVersion version,
                             std::vector<std::string>* warnings = nullptr);

struct PekAction {
    std::string keyword;  // Exec, ShellExec, Dynamic, NO, ...
    std::string rest;     // the action's argument text
};

// Splits an Actions value at each unescaped ';' (a backslash escapes). From
// 0.2 on the split walks UTF-8 characters: a byte from 0xC0 up takes the
// next bytes with it, an escape among them.
std::vector<PekAction> split_actions(const std::string& value, PekwmVersion version);

// The actions of an entry as PekWM runs them: expansion, then the split.
std::vector<PekAction> entry_actions(const PekNode& entry, const Env& env, PekwmVersion version,
                                     std::vector<std::string>* warnings = nullptr);

// PekWM's own word splitter, which Exec uses from 0.2 on.
std::vector<std::string> pekwm_shell_split(const std::string& text);

// The process that PekWM starts for an action, empty when it starts none
// (NO, or an action that this release does not know).
std::vector<std::string> action_argv(const PekAction& action, PekwmVersion version);

// A label as the menu draws it: expanded from 0.3 on, its shortcut mark
// taken out from 0.4 on; 0.3 and later draw only the text before a newline
// and a tab as a blank.
std::string drawn_label(const std::string& value, const Env& env, PekwmVersion version,
                        std::vector<std::string>* warnings = nullptr);

// PekWM 0.4's parsePMenuName: the label without its first "_" (met as a
// character of its own), which marks the keyboard shortcut.
std::string without_shortcut_mark(const std::string& label);

// All Entry nodes below `items`, depth first, in order.
std::vector<const PekNode*> all_entries(const std::vector<PekNode>& items);

// The four readings, oldest first.
const std::vector<PekwmVersion>& all_pekwm_versions();

// For test names and messages: "0.1" .. "0.4".
void PrintTo(PekwmVersion version, std::ostream* out);
