// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// Which PekWM reads our menus. The releases read menu text differently:
// 0.1 runs Exec through the shell; from 0.2 on Exec splits its own words
// (ShellExec uses the shell) and walks UTF-8 characters when it splits
// actions; from 0.3 on labels expand $VARIABLES; from 0.4 on the first _
// of a label marks a keyboard shortcut.
#pragma once
#include <optional>
#include <string>
#include <string_view>

enum class PekwmVersion {
    v0_1,
    v0_2,
    v0_3,
    v0_4,
    // Targets only, for when the release is not known: a menu that every
    // release from 0.1.18 on (any), or from 0.2 on, reads the same.
    any,
    any_from_0_2,
};

// "0.1.18", "0.3", "0.4.2", "1.0": the reading of that release (0.1 for
// anything before 0.2, 0.4 for 0.4 and later); nothing for other text.
std::optional<PekwmVersion> parse_pekwm_version(std::string_view text);

// "0.1", "0.2", "0.3" or "0.4"; "any" and "any from 0.2" for the targets
// that are not a release.
const char* pekwm_version_name(PekwmVersion version);

// True for the four releases, false for the targets any and any_from_0_2.
inline bool is_pekwm_release(PekwmVersion version)
{
    return version <= PekwmVersion::v0_4;
}

// The PekWM programs that run menu commands: 0.1's window manager is
// `pekwm`; from 0.2 on `pekwm` is a launcher that starts `pekwm_wm` (and
// is never the parent of what the window manager runs).
enum class PekwmProgram { none, pekwm, pekwm_wm };

// What a program started by PekWM can see of it.
struct PekwmSigns {
    bool config_path = false;  // PEKWM_CONFIG_PATH is set: pekwm_wm sets it (0.2 on), a profile may too
    PekwmProgram nearest = PekwmProgram::none;  // the nearest ancestor that is a PekWM
    std::optional<PekwmVersion> built;          // the release that its binary names
};

// The release that the nearest PekWM's binary names; else 0.1 for a
// `pekwm`, any_from_0_2 for a `pekwm_wm`. With no PekWM among our
// ancestors: any with PEKWM_CONFIG_PATH, else 0.1, the menu as it always
// was.
PekwmVersion version_from_signs(const PekwmSigns& signs);

// The release named in the binary at `path` (PekWM's "pekwm: version "
// string and the version after it, in its .rodata section); nothing when
// it names none or cannot be read.
std::optional<PekwmVersion> release_named_in(const std::string& path);

// The signs of the running PekWM, read from the environment and /proc
// (no program run), also when the environment was cleaned: a PekWM of
// another user (quillfold run through sudo) is known by its name, and its
// binary found from its command line.
PekwmSigns read_pekwm_signs();

struct argp_state;

// The argp callback's part for --pekwm=VERSION: stores the version's name
// ("0.1".."0.4") in `into`, or ends the run with a usage error (64).
void take_pekwm_option(const argp_state* state, const char* arg, std::string& into);

// version_from_signs(read_pekwm_signs()).
PekwmVersion detect_pekwm_version();

// The version that --pekwm gave (as parse_pekwm_version reads it), or,
// when it gave none (""), the detected one.
PekwmVersion chosen_pekwm_version(const std::string& given);

// " --pekwm=V" for `target`, the PekWM that the menu is written for, to
// hand the choice on to the runs that a menu starts: when it was given, or
// is a release newer than 0.1; else nothing, so that a menu for 0.1 reads
// as it always has, and so that the runs started by a PekWM that we could
// not tell look for themselves.
std::string pekwm_option_text(bool given, PekwmVersion target);
