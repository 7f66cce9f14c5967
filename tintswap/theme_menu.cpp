#include "theme_menu.hpp"

#include <iostream>

#include "gtk_options.hpp"
#include "menu.hpp"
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
    const std::string command = shell_quote_if_needed(FullExecPath);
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
