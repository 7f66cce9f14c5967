#include "set_theme.hpp"

#include <cstdlib>
#include <iostream>
#include <sstream>

#include "fspath.hpp"
#include "gtk_options.hpp"
#include "gtkrc.hpp"
#include "rc_file.hpp"
#include "themes.hpp"
#include "x11_refresh.hpp"

bool tintswap_fails(const std::string& text)
{
    std::cerr << "tintswap: " << text << std::endl;
    return false;
}

std::string gtkrc_path()
{
    return path_join(HomePath, ".gtkrc-2.0");
}

bool read_cleaned_rc(const std::string& gtkrcp, std::ostream* trace, Gtk2Switch& gtk2)
{
    gtk2.old = read_file_whole(gtkrcp);
    if (gtk2.old.state == RcRead::State::failed)
        return tintswap_fails(gtk2.old.error + "; nothing changed");
    if (gtk2.old.state == RcRead::State::read)
        gtk2.content = clean_rc(gtk2.old.content, trace);
    else if (trace)
        *trace << "Not found" << std::endl;
    return true;
}

void format_rc(const std::string& theme_dir, std::ostream* trace, Gtk2Switch& gtk2)
{
    if (trace)
        *trace << " -*- Format" << std::endl;
    gtk2.content = new_rc(theme_dir, gtk2.content, gtk2.old.state == RcRead::State::read && uses_crlf(gtk2.old.content));
    if (trace)
        *trace << "----- RC\n" << gtk2.content << "\n--------" << std::endl;
}

void note_rc_files_setting(const std::string& gtkrcp)
{
    const char* files = std::getenv("GTK2_RC_FILES");
    if (files == nullptr)
        return;
    std::istringstream list(files);
    for (std::string file; std::getline(list, file, ':');) {
        if (file == gtkrcp)
            return;
    }
    std::cerr << "tintswap: GTK2_RC_FILES is set, so GTK+ 2.0 programs read " << files << " and not " << gtkrcp
              << "; the theme shows once GTK2_RC_FILES is unset or names " << gtkrcp << " too" << std::endl;
}

void tell_gtk2_programs(XRefresh& display)
{
    XRefresh::onLostDisplay(1, "the X display went away: the theme is set in the rc file, but running programs "
                               "were not told");
    display.broadcast();
}

bool set_theme(std::string theme)
{
    if (options.gtk3)
        return set_gtk3_theme(theme);
    const std::string gtkrcp = gtkrc_path();
    std::ostream* trace = options.debug ? &std::cerr : nullptr;
    find_themes();
    if (trace)
        *trace << "Set theme to: " << theme << std::endl;

    Gtk2Switch gtk2;
    if (!read_cleaned_rc(gtkrcp, trace, gtk2))
        return false;

    auto found = ThemePaths.find(theme);
    if (found == ThemePaths.end() || found->second.empty())
        return tintswap_fails("no theme named '" + theme + "' in " + system_theme_dir() + " or " +
                              path_join(HomePath, ".themes") + "; nothing changed");

    // Everything that can fail is checked before the file is replaced.
    XRefresh display;
    std::string error;
    if (!display.open(error))
        return tintswap_fails(error + "; nothing changed");

    format_rc(found->second, trace, gtk2);
    error = replace_file(gtkrcp, gtk2.content);
    if (!error.empty())
        return tintswap_fails(error + "; the old file is unchanged");
    note_rc_files_setting(gtkrcp);
    tell_gtk2_programs(display);
    return true;
}
