// tintswap: a PekWM menu of the GTK+ 2.0 themes, and switching between them.
#include <cstdlib>
#include <gtk/gtk.h>
#include <iostream>
#include <pwd.h>
#include <unistd.h>

#include "gtk_options.hpp"
#include "helpers.hpp"
#include "pekwm_version.hpp"
#include "set_theme.hpp"
#include "theme_menu.hpp"
#include "themes.hpp"

namespace {

// HOME, or when it is not set the home directory of the user's account.
bool read_home()
{
    if (const char* home = std::getenv("HOME")) {
        HomePath = home;
        return true;
    }
    if (const passwd* entry = ::getpwuid(::getuid())) {
        if (entry->pw_dir != nullptr) {
            HomePath = entry->pw_dir;
            return true;
        }
    }
    std::cerr << "tintswap: HOME is not set and user " << ::getuid() << " has no home directory in the user database"
              << std::endl;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    parse_opt(argc, argv);
    FullExecPath = get_selfpath(options.debug);
    TargetPekwm = chosen_pekwm_version(options.pekwm);
    if (!read_home())
        return 1;
    gtk_init(&argc, &argv);

    int status = 0;
    if (options.list && options.no_menu)
        list_themes_no_menu();
    else if (options.list || options.theme_name.empty())
        list_themes();
    else if (!set_theme(options.theme_name))
        status = 1;
    std::cout.flush();
    return status;
}
