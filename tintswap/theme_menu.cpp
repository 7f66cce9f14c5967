#include "theme_menu.hpp"

#include <iostream>

#include "gtk_options.hpp"
#include "menu.hpp"
#include "pekwm_version.hpp"
#include "quote.hpp"
#include "themes.hpp"

std::string FullExecPath;

void list_themes()
{
    list_themes(std::cout);
}

void list_themes(std::ostream& out)
{
    if (!find_themes())
        return;
    if (options.debug)
        std::cerr << "Found some themes. Make a menu:" << std::endl;
    Menu menu("GTK+ Themes", "");
    // A pick runs tintswap for the same PekWM, as given or as detected here.
    const std::string command = shell_quote_if_needed(FullExecPath) + pekwm_option_text(!options.pekwm.empty());
    for (const auto& [name, dir] : ThemePaths)
        menu.addExecEntry(name, command, "-s " + shell_quote(name), "", false);
    menu.printMenu(!options.command, out);
}

void list_themes_no_menu()
{
    list_themes_no_menu(std::cout);
}

void list_themes_no_menu(std::ostream& out)
{
    if (!find_themes())
        return;
    for (const auto& [name, dir] : ThemePaths)
        out << name << '\n' << std::flush;
}
