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

// The label text that `version` shows as `text`: the stand-ins above, and
// from 0.4 on the first "_" doubled (PekWM drops it as a shortcut mark).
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

inline const std::string& action_keyword(const std::string& action, PekwmVersion version)
{
    return version == PekwmVersion::v0_1 ? action : keyword_from_0_2(action);
}

// How many bytes PekWM's UTF-8 walk takes for a character starting with `byte`.
std::size_t pekwm_char_length(unsigned char byte);

// PekWM 0.2 on splits actions character by character, so a byte from
// 0xC0 up swallows the bytes after it, an escaping "\" among them. Shell
// text with such a byte not followed by its UTF-8 continuation gets quotes
// after it that the shell drops ('' or "", as the quoting there needs).
bool needs_lead_padding(const std::string& shell_text);
std::string pad_lead_bytes(const std::string& shell_text);

// Shell text escaped as action text for `version`, written at `dst`, which
// has shell_text_room(text) bytes. Inline for 0.1, which needs no padding:
// every entry of a large listing comes here.
char* put_padded_shell_text(char* dst, const std::string& text);
std::size_t padded_shell_text_room(const std::string& text);

inline char* put_shell_text(char* dst, const std::string& text, PekwmVersion version)
{
    return version == PekwmVersion::v0_1 ? put_action(dst, text) : put_padded_shell_text(dst, text);
}

inline std::size_t shell_text_room(const std::string& text, PekwmVersion version)
{
    return version == PekwmVersion::v0_1 ? 4 * text.size() : padded_shell_text_room(text);
}
