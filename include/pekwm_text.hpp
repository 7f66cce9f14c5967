// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// Labels and action text written so that a given PekWM version shows and
// runs them as meant, on top of the escaping in quote.hpp.
#pragma once
#include <cstddef>
#include <string>

#include "pekwm_version.hpp"
#include "quote.hpp"

// Stand-ins for what no label can show: a newline, a tab, and from 0.3 on
// a "$" that PekWM would expand (or warn about).
extern const char kNewlineStandIn[];  // U+21B5 ↵
extern const char kTabStandIn[];      // U+21E5 ⇥
extern const char kDollarStandIn[];   // U+FF04 ＄
// and in every version for each byte that is not part of valid UTF-8,
// which no PekWM draws (0.1.18 cuts the label there, Pango warns).
extern const char kNotUtf8StandIn[];  // U+FFFD �
// When the release is not known, each "_", which 0.4 would take as a
// shortcut mark and the others show; one that the usual fonts have (0.1
// and 0.2 draw with one font, where 0.3 on finds another for a character).
extern const char kUnderscoreStandIn[];  // U+02CD ˍ

// The label text that `version` shows as `text`: the stand-ins above, and
// from 0.4 on the first "_" doubled (PekWM drops it as a shortcut mark).
// For the targets any and any_from_0_2, text that every release shows the
// same: the stand-ins for "$" (as from 0.3 on) and for each "_".
// Always valid UTF-8.
std::string shown_label(const std::string& text, PekwmVersion version);

// That label escaped for PekWM's quoted strings, written at `dst`, which
// has label_room(text.size()) bytes; returns the end of what was written.
char* put_shown_label(char* dst, const std::string& text, PekwmVersion version);
inline std::size_t label_room(std::size_t size)
{
    return 2 * (3 * size + 1);
}

// The action keyword as `version` knows it: from 0.2 on Exec no longer
// uses the shell, ShellExec does.
const std::string& keyword_from_0_2(const std::string& action);

// For a menu that every release reads the same (PekwmVersion::any): the
// keyword and the start of the action's text. 0.1.18 has no ShellExec and
// its Exec runs `/bin/sh -c TEXT`, where later releases split TEXT into
// words themselves (StringUtil::shell_split) and run those. So the fields
// of an Exec action (command, path, "&") are written as words that the
// shell and that splitter read the same (word_text), after
//     Exec /bin/sh -c 'eval "$@"' sh
// which, in every release, runs a /bin/sh that joins those words with
// blanks and runs them as shell text: what ShellExec runs. Dynamic runs
// `/bin/sh -c TEXT` in every release: "Dynamic eval" and the same words.
// Other actions are as they are.
const std::string& keyword_for_any(const std::string& action);

inline const std::string& action_keyword(const std::string& action, PekwmVersion version)
{
    if (version == PekwmVersion::v0_1)
        return action;
    return version == PekwmVersion::any ? keyword_for_any(action) : keyword_from_0_2(action);
}

// How many bytes PekWM's UTF-8 walk takes for a character starting with `byte`.
std::size_t pekwm_char_length(unsigned char byte);

// PekWM 0.2 on splits actions character by character, so a byte from
// 0xC0 up swallows the bytes after it, an escaping "\" among them. Shell
// text with such a byte not followed by its UTF-8 continuation gets quotes
// after it that the shell drops ('' or "", as the quoting there needs).
bool needs_lead_padding(const std::string& shell_text);
std::string pad_lead_bytes(const std::string& shell_text);

// The same for shell text handed on in a word (word_text), with no '"'
// among the quotes: the word escapes a '"' with a "\" that the walk could
// swallow. A lone lead byte between double quotes gets single quotes of
// its own: "a\xc3b" becomes "a"'\xc3'''"b".
std::string pad_lead_bytes_in_word(const std::string& shell_text);

// Shell text as one word that /bin/sh and PekWM's Exec splitter (0.2 on)
// both read as that text: "TEXT" with a "\" before each \ " $ and `, after
// pad_lead_bytes_in_word; nothing for an empty text. The splitter walks
// UTF-8 characters as the action split does, takes a "\" to escape any
// character (in quotes too), and ends a word at its closing quote.
std::string word_text(const std::string& shell_text);

// Shell text escaped as action text for `version`, written at `dst`, which
// has shell_text_room(text) bytes. Inline for 0.1, which needs no padding:
// every entry of a large listing comes here.
char* put_padded_shell_text(char* dst, const std::string& text);
std::size_t padded_shell_text_room(const std::string& text);
char* put_word_text(char* dst, const std::string& text);
std::size_t word_text_room(const std::string& text);

inline char* put_shell_text(char* dst, const std::string& text, PekwmVersion version)
{
    if (version == PekwmVersion::v0_1)
        return put_action(dst, text);
    return version == PekwmVersion::any ? put_word_text(dst, text) : put_padded_shell_text(dst, text);
}

inline std::size_t shell_text_room(const std::string& text, PekwmVersion version)
{
    if (version == PekwmVersion::v0_1)
        return 4 * text.size();
    return version == PekwmVersion::any ? word_text_room(text) : padded_shell_text_room(text);
}
