// Switching the user's GTK+ 2.0 theme (and, with --gtk3, GTK 3's and 4's).
#pragma once
#include <ostream>
#include <string>

#include "rc_file.hpp"

class XRefresh;

// Rewrites ~/.gtkrc-2.0 to include `theme`, keeping the old settings below
// the marker line, then tells running GTK+ 2.0 programs to re-read it.
// With --gtk3, set_gtk3_theme instead. False, with a message on standard
// error, when the theme is not installed, the file cannot be read or
// replaced, or no X display can be reached; the file is then unchanged.
bool set_theme(std::string theme);

// The GTK 3 and 4 switch (set_gtk3_theme.cpp): ~/.gtkrc-2.0 as above when
// the theme has gtk-2.0/gtkrc, GTK 3's and 4's settings.ini, and the
// running XSETTINGS manager, if any.
bool set_gtk3_theme(const std::string& theme);

// The steps of a GTK+ 2.0 switch, which both switches take.
struct Gtk2Switch {
    RcRead old;           // the rc file as it was
    std::string content;  // cleaned, then the new file
};

// A message on standard error ("tintswap: TEXT"); false.
bool tintswap_fails(const std::string& text);
std::string gtkrc_path();
bool read_cleaned_rc(const std::string& gtkrcp, std::ostream* trace, Gtk2Switch& gtk2);
void format_rc(const std::string& theme_dir, std::ostream* trace, Gtk2Switch& gtk2);
// Says on standard error when GTK2_RC_FILES hides `gtkrcp`.
void note_rc_files_setting(const std::string& gtkrcp);
void tell_gtk2_programs(XRefresh& display);
