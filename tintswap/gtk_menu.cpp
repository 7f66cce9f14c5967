// tintswap: a PekWM menu of the GTK+ 2.0 themes, and switching between them.
#include <cstdlib>
#include <iostream>
#include <unistd.h>

#include "gtk_options.hpp"
#include "helpers.hpp"
#include "pekwm_version.hpp"
#include "set_theme.hpp"
#include "theme_menu.hpp"
#include "themes.hpp"

namespace {

// GTK+ 2.0 finds ~/.gtkrc-2.0 in the same way.
bool read_home()
{
    std::string error;
    HomePath = home_directory(error);
    if (HomePath.empty())
        std::cerr << "tintswap: " << error << std::endl;
    return !HomePath.empty();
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
    std::cerr.flush();
    // What the run built (the themes, the menu) goes with the process: no
    // time spent taking it apart.
    std::_Exit(status);
}
