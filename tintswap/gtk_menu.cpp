// tintswap: a PekWM menu of the GTK+ 2.0 themes, and switching between them.
#include <cstdlib>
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

// HOME when it names a folder from the root, else the home directory of the
// user's account (GTK+ 2.0 finds ~/.gtkrc-2.0 in the same way).
bool read_home()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        HomePath = home;
        return true;
    }
    if (const passwd* entry = ::getpwuid(::getuid())) {
        if (entry->pw_dir != nullptr && entry->pw_dir[0] == '/') {
            HomePath = entry->pw_dir;
            return true;
        }
    }
    std::cerr << "tintswap: HOME is " << (home ? "not a path from the root ('" + std::string(home) + "')" : "not set")
              << " and user " << ::getuid() << " has no home directory in the user database" << std::endl;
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
