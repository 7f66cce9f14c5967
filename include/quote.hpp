// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// Quoting for the two readers of our output: PekWM's menu parser and /bin/sh.
#pragma once
#include <string>
#include <string_view>

// A label or an icon between PekWM's double quotes: `\` and `"` escaped.
std::string quote_label(const std::string& text);

// Action text between PekWM's double quotes. PekWM unescapes the quoted
// string, expands `$NAME`/`$_NAME` and splits actions at `;`; escaping
// `\`, `;` and `$` for that layer first hands the shell exactly `text`.
std::string quote_action(const std::string& text);

// The same, written at `dst`, which has room for 2 (label) or 4 (action)
// bytes per byte of `text`; returns the end of what was written.
char* put_label(char* dst, const std::string& text);
char* put_action(char* dst, const std::string& text);

// put_label with each newline and each tab written as `newline` and `tab`
// (3 bytes at most each), for a label that must show on one line.
char* put_one_line_label(char* dst, const std::string& text, const char* newline, const char* tab);

// One POSIX shell word: 'text', each ' written as '\''.
std::string shell_quote(const std::string& text);

// shell_quote of `dir` joined with `name`, built in one piece.
std::string shell_quote_path(std::string_view dir, std::string_view name);

// True for a non-empty text of letters, digits and _ . / : = + , @ % -
// only: the shell reads it as one word, unchanged.
bool is_plain_word(const std::string& text);

// `text` as it stands when plain, else as a shell word.
std::string shell_quote_if_needed(const std::string& text);
