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

namespace {

bool fail(const std::string& text)
{
    std::cerr << "tintswap: " << text << std::endl;
    return false;
}

// GTK+ 2.0 reads the files in GTK2_RC_FILES instead of ~/.gtkrc-2.0.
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

} // namespace

bool set_theme(std::string theme)
{
    const std::string gtkrcp = path_join(HomePath, ".gtkrc-2.0");
    std::ostream* trace = options.debug ? &std::cerr : nullptr;
    find_themes();
    if (trace)
        *trace << "Set theme to: " << theme << std::endl;

    RcRead old = read_rc(gtkrcp);
    if (old.state == RcRead::State::failed)
        return fail(old.error + "; nothing changed");
    std::string rc;
    if (old.state == RcRead::State::read)
        rc = clean_rc(old.content, trace);
    else if (trace)
        *trace << "Not found" << std::endl;

    auto found = ThemePaths.find(theme);
    if (found == ThemePaths.end() || found->second.empty())
        return fail("no theme named '" + theme + "' in " + system_theme_dir() + " or " +
                    path_join(HomePath, ".themes") + "; nothing changed");

    // Everything that can fail is checked before the file is replaced.
    XRefresh display;
    std::string error;
    if (!display.open(error))
        return fail(error + "; nothing changed");

    if (trace)
        *trace << " -*- Format" << std::endl;
    rc = new_rc(found->second, rc, old.state == RcRead::State::read && uses_crlf(old.content));
    if (trace)
        *trace << "----- RC\n" << rc << "\n--------" << std::endl;

    error = replace_rc(gtkrcp, rc);
    if (!error.empty())
        return fail(error + "; the old file is unchanged");
    note_rc_files_setting(gtkrcp);
    XRefresh::onLostDisplay(1, "the X display went away: the theme is set in the rc file, but running programs "
                               "were not told");
    display.broadcast();
    return true;
}
