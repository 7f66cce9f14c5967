// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// tintswap: a PekWM menu of the GTK+ 2.0 themes, and switching between them.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

#include "command_line.hpp"
#include "gtk_options.hpp"
#include "helpers.hpp"
#include "look_menu.hpp"
#include "menu.hpp"
#include "say.hpp"
#include "pekwm_version.hpp"
#include "set_theme.hpp"
#include "switch_pick.hpp"
#include "theme_menu.hpp"
#include "themes.hpp"

namespace {

// GTK+ 2.0 finds ~/.gtkrc-2.0 in the same way.
bool read_home()
{
    const Result<std::string> home = home_directory();
    if (!home) {
        say("tintswap: " + home.reason());
        return false;
    }
    HomePath = home.value();
    return true;
}

// A closed standard output is taken by the next file opened (a lock, the
// X connection, a child's output): /dev/null holds its place instead, and
// the listing fails as it would on the closed one.
bool standard_output_open()
{
    if (::fcntl(STDOUT_FILENO, F_GETFD) >= 0 || errno != EBADF)
        return true;
    const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (fd >= 0 && fd != STDOUT_FILENO)
        ::close(fd);
    return false;
}

// At the end of the run, also argp's after its help, usage or version:
// what went to standard output through stdio and was not all written ends
// the run with status 1.
void end_if_output_failed()
{
    if (const std::optional<std::string> failure = standard_output_failure()) {
        say(*failure);
        ::_exit(1);
    }
}

// The one font setting that the command line picks.
bool switch_font_setting()
{
    if (!options.font_size.empty())
        return switch_pick(PickKind::font_size, options.font_size);
    if (!options.antialias.empty())
        return switch_pick(PickKind::antialias, options.antialias);
    if (!options.hinting.empty())
        return switch_pick(PickKind::hinting, options.hinting);
    return switch_pick(PickKind::dpi, options.dpi);
}

} // namespace

int main(int argc, char** argv)
{
    const bool output_open = standard_output_open();
    std::atexit(end_if_output_failed);
    parse_opt(argc, argv);
    FullExecPath = get_selfpath(options.debug);
    if (FullExecPath.empty())
        return 1;
    const PekwmVersion pekwm = chosen_pekwm_version(options.pekwm);  // the PekWM that the menus are for
    if (!read_home())
        return 1;

    int status = 0;
    Result<void> written;
    const bool listing = !options.scheme && !options.font_pick() && (options.list || options.theme_name.empty());
    const bool kind = options.icons || options.cursors;
    const LookKind which = options.icons ? LookKind::icons : LookKind::cursors;
    // The menu listed, kept to the end of the run: freeing it would only
    // slow the listing.
    std::unique_ptr<Menu> menu;
    if (options.scheme)
        status = switch_pick(PickKind::scheme, scheme_name(*options.scheme), *options.scheme) ? 0 : 1;
    else if (options.font_pick())
        status = switch_font_setting() ? 0 : 1;
    else if (options.fonts && !listing)
        status = switch_pick(PickKind::font_family, options.theme_name) ? 0 : 1;
    else if (options.fonts) {
        // Its reason is a whole sentence: the families not found, or not written.
        if (const Result<void> listed = list_fonts(pekwm, menu); !listed) {
            say("tintswap: " + listed.reason());
            status = 1;
        }
    } else if (options.look)
        written = list_look(pekwm, menu);
    else if (kind && listing)
        written = list_look_kind(which, pekwm, menu);
    else if (kind)
        status = switch_pick(options.icons ? PickKind::icons : PickKind::cursors, options.theme_name) ? 0 : 1;
    else if (options.list && options.no_menu)
        written = list_themes_no_menu();
    else if (listing)
        written = list_themes(pekwm, menu);
    else if (!set_theme(options.theme_name))
        status = 1;
    if (listing && (!output_open || !written)) {  // a full disk, a closed or broken pipe
        say(std::string("tintswap: cannot write the ") + (options.no_menu ? "list" : "menu") + ": " +
            (output_open ? written.reason() : system_reason(EBADF)));
        status = 1;
    }
    // What the run built (the themes, the menu) goes with the process: no
    // time spent taking it apart.
    std::_Exit(status);
}
