#include "recent.hpp"

#include "fspath.hpp"
#include "helpers.hpp"
#include "ls_menu.hpp"
#include "ls_options.hpp"
#include "menu.hpp"
#include "quote.hpp"
#include "say.hpp"
#include "type_icons.hpp"
#include "xbel_reader.hpp"

const char kRecentFilesLabel[] = "Recent files";

namespace {

// As many as a folder's listing shows before it cuts the list.
std::size_t files_shown()
{
    const long long most = static_cast<long long>(options.max_files) + 2;
    return most < 1 ? 1 : static_cast<std::size_t>(most);
}

} // namespace

bool addRecentFiles(Menu* menu)
{
    std::string error;
    const std::string home = home_directory(error);
    if (home.empty()) {
        say("quillfold: " + error);
        return false;
    }
    const RecentFiles recent = read_recent_files(recent_files_path(home), files_shown(), options.debug);
    if (options.debug) {
        for (const std::string& note : recent.notes)
            say("# recent files: " + note);
    }
    if (recent.files.empty()) {
        menu->addNothingEntry("No recent files", "", false);
        return true;
    }
    const std::string icon = options.show_icons ? options.file_icon : "";
    menu->reserveEntries(recent.files.size());
    for (const RecentFile& file : recent.files) {
        const std::size_t slash = file.path.rfind('/');
        const std::string folder = slash == 0 ? "/" : file.path.substr(0, slash);
        const std::string name = file.path.substr(slash + 1);
        std::string typeIcon = RunTypeIcons != nullptr ? RunTypeIcons->file(folder, name) : "";
        menu->addExecEntry(shown_name(name), options.execapp, shell_quote(file.path),
                           typeIcon.empty() ? icon : typeIcon, false);
    }
    return true;
}
