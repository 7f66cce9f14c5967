// -s NAME --gtk3: GTK+ 2.0's rc file when the theme has one, GTK 3's and
// 4's settings.ini, and the running XSETTINGS manager, which switches the
// running GTK 3 and 4 programs at once.
#include <cstdlib>
#include <iostream>
#include <sys/stat.h>
#include <vector>

#include "fspath.hpp"
#include "gtk3_settings.hpp"
#include "gtk_options.hpp"
#include "rc_file.hpp"
#include "set_theme.hpp"
#include "settings_manager.hpp"
#include "themes.hpp"
#include "utf8.hpp"
#include "x11_refresh.hpp"

namespace {

// A file that the switch rewrites, and its new text.
struct Planned {
    std::string path;
    std::string content;
};

std::string config_home()
{
    const char* value = std::getenv("XDG_CONFIG_HOME");
    return value != nullptr && value[0] == '/' ? value : path_join(HomePath, ".config");
}

// GTK 3's settings are UTF-8 text, one name a line: no other bytes, no
// control characters.
bool settings_can_hold(const std::string& name)
{
    for (std::size_t at = 0; at < name.size();) {
        std::size_t length = utf8_char_length(std::string_view(name).substr(at));
        if (length == 0 || static_cast<unsigned char>(name[at]) < 0x20 || name[at] == 0x7f)
            return false;
        at += length;
    }
    return true;
}

// `path` as it will be, its old text read first; false with a message
// when it cannot be read.
bool plan(const std::string& path, std::string (*rewrite)(const std::string&, const std::string&),
          const std::string& theme, std::vector<Planned>& files)
{
    RcRead old = read_file_whole(path);
    if (old.state == RcRead::State::failed)
        return tintswap_fails(old.error + "; nothing changed");
    files.push_back({path, rewrite(old.state == RcRead::State::read ? old.content : "", theme)});
    return true;
}

// The folders that lead to `path`, made where missing.
void make_parents(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0755);
}

std::string joined(const std::vector<std::string>& paths)
{
    std::string text;
    for (const std::string& path : paths)
        text += (text.empty() ? "" : ", ") + path;
    return text.empty() ? "nothing" : text;
}

} // namespace

bool set_gtk3_theme(const std::string& theme)
{
    std::ostream* trace = options.debug ? &std::cerr : nullptr;
    find_gtk3_themes();
    if (trace)
        *trace << "Set theme to: " << theme << " (GTK 3 and 4 too)" << std::endl;
    auto found = ThemePaths.find(theme);
    if (found == ThemePaths.end()) {
        std::string dirs;
        for (const std::string& dir : gtk3_theme_dirs())
            dirs += (dirs.empty() ? "" : ", ") + dir;
        return tintswap_fails("no theme named '" + theme + "' in " + dirs + "; nothing changed");
    }
    if (!settings_can_hold(theme))
        return tintswap_fails("'" + theme + "' is not a name that GTK 3's settings can hold (UTF-8 without control "
                              "characters); nothing changed");
    const std::string theme_dir = found->second;

    // Everything that can fail is checked before any file is replaced.
    const bool gtk2 = is_theme(theme_dir);
    const std::string gtkrcp = gtkrc_path();
    Gtk2Switch rc;
    if (gtk2 && !read_cleaned_rc(gtkrcp, trace, rc))
        return false;
    std::vector<Planned> files;
    for (const char* version : {"gtk-3.0", "gtk-4.0"}) {
        if (!plan(path_join(path_join(config_home(), version), "settings.ini"), with_gtk_theme_name, theme, files))
            return false;
    }
    const SettingsManager manager = find_settings_manager();
    if (trace)
        *trace << "Settings manager: " << describe(manager) << std::endl;
    if (manager.kind == SettingsManager::Kind::xsettingsd &&
        !plan(manager.config, with_xsettings_theme_name, theme, files))
        return false;
    XRefresh display;
    std::string error;
    if ((gtk2 || manager.kind != SettingsManager::Kind::none) && !display.open(error))
        return tintswap_fails(error + "; nothing changed");

    std::vector<std::string> written;
    if (gtk2) {
        format_rc(theme_dir, trace, rc);
        error = replace_file(gtkrcp, rc.content);
        if (!error.empty())
            return tintswap_fails(error + "; the old file is unchanged, and nothing else changed");
        written.push_back(gtkrcp);
    }
    for (const Planned& file : files) {
        make_parents(file.path);
        error = replace_file(file.path, file.content);
        if (!error.empty())
            return tintswap_fails(error + "; the old file is unchanged; written before it: " + joined(written));
        written.push_back(file.path);
    }

    // The manager first: xsettingsd reloads on SIGHUP while it waits, not
    // while it is busy with the messages that GTK+ 2.0 programs get.
    const std::string notTold = "; written: " + joined(written) + ", but running programs were not told";
    bool published = manager.kind == SettingsManager::Kind::none;
    // Told again while it has not published the name: a busy xsettingsd can
    // let a SIGHUP wait. Each telling is the same, so once more does no harm.
    for (int attempt = 0; attempt < 6 && !published; ++attempt) {
        if (!tell_theme(manager, theme, error))
            return tintswap_fails(error + notTold);
        published = display.published(theme, 0.5);
    }
    if (!published)
        return tintswap_fails(describe(manager) + " does not publish the theme (Net/ThemeName) after it was told" +
                              notTold);
    if (gtk2) {
        note_rc_files_setting(gtkrcp);
        tell_gtk2_programs(display);
    }
    if (manager.kind == SettingsManager::Kind::none)
        std::cerr << "tintswap: no XSETTINGS manager runs for this display, so running GTK 3 and 4 programs take "
                     "the theme when they start again. To switch them at once, run xsettingsd (Debian package "
                     "xsettingsd), for example from ~/.pekwm/start, and pick the theme again."
                  << std::endl;
    return true;
}
