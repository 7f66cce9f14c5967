// Switching the user's GTK+ 2.0 theme.
#pragma once
#include <string>

// Rewrites ~/.gtkrc-2.0 to include `theme`, keeping the old settings below
// the marker line, then tells running GTK+ 2.0 programs to re-read it.
// False, with a message on standard error, when the theme is not installed,
// the file cannot be read or replaced, or no X display can be reached; the
// file is then unchanged.
bool set_theme(std::string theme);
