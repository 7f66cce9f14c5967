#include "set_theme.hpp"

#include <cstring>
#include <gtk/gtk.h>
#include <iostream>

#include "fspath.hpp"
#include "gtk_options.hpp"
#include "gtkrc.hpp"
#include "rc_file.hpp"
#include "themes.hpp"

namespace {

bool fail(const std::string& text)
{
    std::cerr << "tintswap: " << text << std::endl;
    return false;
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

    if (trace)
        *trace << " -*- Format" << std::endl;
    rc = new_rc(found->second, rc);
    if (trace)
        *trace << "----- RC\n" << rc << "\n--------" << std::endl;

    std::string error = replace_rc(gtkrcp, rc);
    if (!error.empty())
        return fail(error + "; the old file is unchanged");
    send_refresh();
    return true;
}

void send_refresh()
{
    GdkEventClient event;
    std::memset(&event, 0, sizeof event);
    event.type = GDK_CLIENT_EVENT;
    event.window = nullptr;
    event.send_event = TRUE;
    event.message_type = gdk_atom_intern("_GTK_READ_RCFILES", FALSE);
    event.data_format = 8;
    gdk_event_send_clientmessage_toall(reinterpret_cast<GdkEvent*>(&event));
}
