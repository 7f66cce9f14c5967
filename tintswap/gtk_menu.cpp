// tintswap: a PekWM menu of the GTK+ 2.0 themes, and switching between them.
#include <cstdlib>
#include <iostream>
#include <fstream>
#include <sstream>
#include <vector>
#include <unistd.h>

#include "gtk_options.hpp"
#include "helpers.hpp"
#include "pekwm_version.hpp"
#include "set_theme.hpp"
#include "theme_menu.hpp"
#include "themes.hpp"

namespace {

// The home directory of user `uid` in /etc/passwd, or "". tintswap is a
// static program, and the C library's user database calls would load
// modules of a shared C library into it; the file is read directly.
std::string home_in_passwd(uid_t uid)
{
    std::ifstream passwd("/etc/passwd");
    for (std::string line; std::getline(passwd, line);) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, ':');)
            fields.push_back(field);
        if (fields.size() >= 6 && fields[2] == std::to_string(uid))
            return fields[5];
    }
    return "";
}

// HOME when it names a folder from the root, else the home directory of the
// user's account (GTK+ 2.0 finds ~/.gtkrc-2.0 in the same way).
bool read_home()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        HomePath = home;
        return true;
    }
    const std::string account = home_in_passwd(::getuid());
    if (!account.empty() && account[0] == '/') {
        HomePath = account;
        return true;
    }
    std::cerr << "tintswap: HOME is " << (home ? "not a path from the root ('" + std::string(home) + "')" : "not set")
              << " and user " << ::getuid() << " has no home directory in /etc/passwd" << std::endl;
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
    std::cerr.flush();
    // What the run built (the themes, the menu) goes with the process: no
    // time spent taking it apart.
    std::_Exit(status);
}
