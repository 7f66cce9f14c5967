#include "places.hpp"

#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "dirscan.hpp"
#include "fspath.hpp"
#include "helpers.hpp"
#include "ls_menu.hpp"
#include "ls_options.hpp"
#include "quote.hpp"
#include "say.hpp"
#include "start_path.hpp"

namespace {

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// %XX decoded; false for a "%" without two hex digits after it, or a NUL.
bool percent_decoded(const std::string& text, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        int high = i + 2 < text.size() ? hex_value(text[i + 1]) : -1;
        int low = i + 2 < text.size() ? hex_value(text[i + 2]) : -1;
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

// The name that the folder's own listing has for it ("home" for
// "/home/", "/" for "//").
std::string folder_name(const std::string& path)
{
    return path_last_element(resolveStartPath(path, ""));
}

} // namespace

std::vector<Place> parse_bookmarks(const std::string& text, std::vector<std::string>& notes)
{
    std::vector<Place> places;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        const std::size_t blank = line.find(' ');
        const std::string uri = line.substr(0, blank);
        std::string label = blank == std::string::npos ? "" : line.substr(blank + 1);
        std::string rest;
        if (uri.compare(0, 8, "file:///") == 0)
            rest = uri.substr(7);
        else if (uri.compare(0, 17, "file://localhost/") == 0)
            rest = uri.substr(16);
        else {
            notes.push_back("bookmark left out, not a local folder: " + line);
            continue;
        }
        std::string path;
        if (!percent_decoded(rest, path)) {
            notes.push_back("bookmark left out, not a path: " + line);
            continue;
        }
        if (path.size() > 1 && path.back() == '/')
            path.pop_back();
        if (path_status(path).type != PathType::directory) {
            notes.push_back("bookmark left out, no such folder: " + path);
            continue;
        }
        places.push_back({label.empty() ? folder_name(path) : label, path});
    }
    return places;
}

std::string bookmarks_path(const std::string& home)
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string base = config != nullptr && config[0] == '/' ? config : path_join(home, ".config");
    return path_join(base, "gtk-3.0/bookmarks");
}

bool addPlaces(Menu* menu)
{
    std::string error;
    const std::string home = home_directory(error);
    if (home.empty()) {
        say("quillfold: " + error);
        return false;
    }
    std::vector<std::string> notes;
    std::vector<Place> places = {{folder_name(home), home}};
    const std::string bookmarks = read_regular_file(bookmarks_path(home), SIZE_MAX);
    for (Place& place : parse_bookmarks(bookmarks, notes))
        places.push_back(std::move(place));
    if (options.debug) {
        for (const std::string& note : notes)
            say("# " + note);
    }
    const std::string command = nested_run_command();
    const std::string icon = options.show_icons ? options.folder_icon : "";
    for (const Place& place : places)
        menu->addDynamicEntry(shown_name(place.label), command + " --title=" + shell_quote(place.label),
                              shell_quote(place.path), icon, false);
    return true;
}
