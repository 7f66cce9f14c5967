// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The text of ~/.gtkrc-2.0: the old settings cleaned, and the new content
// with the theme's include line and the marker line on top.
#pragma once
#include <ostream>
#include <string>

// The marker line, with the newline that ends the include line before it.
extern const char Warning[64];

// The old content without the first marker and what stands before it, its
// include statements commented out wherever GTK+ would read one (but for
// the include of ~/.gtkrc-2.0.mine, the user's own settings), each
// gtk-theme-name setting naming `theme` when given, its leading newlines
// (CRLF ones too) and spaces removed; in one pass. With `trace`, the steps
// are reported there as they happen.
std::string clean_rc(const std::string& rc, std::ostream* trace, const std::string& theme = "");

// Whether the file's lines end in CRLF (its first line does).
bool uses_crlf(const std::string& rc);

// The new file: the include line of `theme_dir`, the marker, an empty line
// and `cleaned`, with CRLF line ends when `crlf`. A `"` or `\` in the
// directory is escaped for GTK+'s parser.
std::string new_rc(const std::string& theme_dir, std::string cleaned, bool crlf = false);

// Whether the rc text sets gtk-theme-name, as GTK+ reads it.
bool names_a_theme(const std::string& rc);

// Whether the rc text sets `setting` (gtk-icon-theme-name...), as GTK+
// reads it.
bool sets_rc_setting(const std::string& rc, const std::string& setting);

// The rc text with each `setting` (gtk-icon-theme-name...) that GTK+ reads
// in it set to `value`, else with a line that sets it added at the end;
// every other byte, include statements too, as it was (but an include
// between a setting's name and its value, which GTK+ would stop at: it is
// commented out, as the theme's switch does).
std::string with_rc_setting(const std::string& rc, const std::string& setting, const std::string& value);
