// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "type_icons.hpp"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "desktop_settings.hpp"
#include "fspath.hpp"
#include "helpers.hpp"
#include "cache_file.hpp"
#include "icon_raster.hpp"
#include "icon_theme.hpp"
#include "menu.hpp"
#include "mime_globs.hpp"
#include "mime_icons.hpp"
#include "say.hpp"
#include "xdg_dirs.hpp"

bool pekwm_icon_path_ok(std::string_view path)
{
    for (char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '$' || byte < 0x20 || byte == 0x7f)
            return false;
    }
    return !path.empty() && path.front() == '/';
}

namespace {

// How long the icons being made from SVG may take, all together, before a
// run goes on without them: PekWM waits for the menu.
constexpr double kRasterSeconds = 3.0;


bool ends_with(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Whether a part of the path between slashes is "." or "..": one pass
// (a run asks this of every icon it shows).
bool has_dot_part(std::string_view path)
{
    for (std::size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/', slash + 1)) {
        std::size_t end = slash + 1;
        while (end < path.size() && path[end] == '.' && end - slash <= 2)
            ++end;
        if (end > slash + 1 && end - slash <= 3 && (end == path.size() || path[end] == '/'))
            return true;
    }
    return false;
}

std::string env_or_empty(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}


// The icon names to look for, stage by stage: a stage's names in each
// theme in turn, then the next stage.
using Stages = std::vector<std::vector<std::string>>;

// The user's own folders by the name user-dirs.dirs gives them.
const std::map<std::string, std::string>& user_folder_icons()
{
    // Made once, when the first folder is looked at.
    static const std::map<std::string, std::string> icons = {
        {"DESKTOP", "user-desktop"},       {"DOCUMENTS", "folder-documents"}, {"DOWNLOAD", "folder-download"},
        {"MUSIC", "folder-music"},         {"PICTURES", "folder-pictures"},   {"VIDEOS", "folder-videos"},
        {"TEMPLATES", "folder-templates"}, {"PUBLICSHARE", "folder-publicshare"},
    };
    return icons;
}

} // namespace

struct TypeIcons::State {
    int size = 16;
    bool debug = false;
    std::string home, cacheFolder, indexPath, pngFolder, key;
    bool cacheTrusted = false;  // the cache folder is the user's alone
    std::vector<std::string> dataDirs;  // $XDG_DATA_HOME, then $XDG_DATA_DIRS
    std::vector<std::string> iconBases;
    CacheFile index;
    bool indexed = false;  // an index is in use (loaded or made)
    std::optional<CompiledGlobs> globs;  // the index's, made at the first lookup
    std::string theme;

    std::optional<IconThemes> themes;    // made when a need is not in the index
    std::optional<MimeIcons> mimeIcons;
    std::optional<IconRaster> raster;
    std::optional<bool> canRasterise;
    std::optional<bool> pngFolderTrusted;
    std::vector<std::pair<std::string, std::string>> pending;  // PNGs being made, and their needs
    std::unordered_map<std::string, bool> whole;              // PNGs of the cache checked this run

    std::vector<std::string> mimeFolders() const
    {
        std::vector<std::string> folders;
        for (const std::string& dir : dataDirs)
            folders.push_back(path_join(dir, "mime"));
        return folders;
    }

    // The theme asked for, else the one GTK is set to; when that is not
    // installed, GTK 3's default, else hicolor.
    std::string chosenTheme(const std::string& option)
    {
        const std::string wanted = !option.empty() ? option : gtk_icon_theme_setting(home);
        if (!wanted.empty() && iconThemes().installed(wanted))
            return wanted;
        return iconThemes().installed("Adwaita") ? "Adwaita" : "hicolor";
    }

    // The files the index is made from: a change to any remakes it. The
    // MIME database's files and a theme's cache are replaced by renames,
    // which change their folder.
    std::vector<std::string> sources()
    {
        std::vector<std::string> files = mimeFolders();
        const std::string config = xdg_config_home(home);
        files.push_back(path_join(config, "gtk-3.0/settings.ini"));
        files.push_back(path_join(home, ".gtkrc-2.0"));
        for (const std::string& file : gtk_system_settings_files())
            files.push_back(file);
        files.push_back(path_join(config, "user-dirs.dirs"));
        files.insert(files.end(), iconBases.begin(), iconBases.end());
        for (const std::string& member : iconThemes().chain(theme)) {
            for (const std::string& base : iconBases) {
                const std::string folder = path_join(base, member);
                if (::access(folder.c_str(), F_OK) != 0)
                    continue;  // its base folder's state tells when it comes
                files.push_back(folder);
                files.push_back(path_join(folder, "index.theme"));
            }
        }
        const std::string program = IconRaster::find_program();
        files.push_back(program.empty() ? "/usr/bin/rsvg-convert" : program);
        files.push_back(pngFolder);  // a PNG removed is made again
        return files;
    }

    // Made at the first lookup: a run whose icons are all in the index reads
    // no theme.
    const IconThemes& iconThemes()
    {
        if (!themes) {
            std::vector<std::string> bases(iconBases.begin(), iconBases.end() - 1);
            themes.emplace(bases, iconBases.back(), [this](const std::string& file) { return usable(file); });
        }
        return *themes;
    }

    // A file PekWM can be given: by its own path, or for an SVG the PNG
    // made of it, when that is made or can be.
    bool usable(const std::string& file)
    {
        if (!ends_with(file, ".svg"))
            return iconPathOk(file);
        const std::string png = pngOf(file);
        return iconPathOk(png) && (madeWhole(png) || rasterising());
    }

    // The rule of every icon path a menu gets, found now or read from the
    // index: one PekWM takes as it is, with no "." or ".." in it, in an
    // icon folder or a PNG of this cache.
    bool iconPathOk(const std::string& file) const
    {
        if (!pekwm_icon_path_ok(file) || has_dot_part(file))
            return false;
        if (inPngFolder(file))
            return true;
        for (const std::string& base : iconBases) {
            if (file.size() > base.size() + 1 && file.compare(0, base.size(), base) == 0 &&
                (base.back() == '/' || file[base.size()] == '/'))
                return true;
        }
        return false;
    }

    // A name this cache gives a PNG, in its folder.
    bool inPngFolder(const std::string& file) const
    {
        const std::size_t name = pngFolder.size() + 1;
        return file.size() == name + 20 && file.compare(0, pngFolder.size(), pngFolder) == 0 &&
               file[pngFolder.size()] == '/' && ends_with(file, ".png") &&
               file.find_first_not_of("0123456789abcdef", name) == name + 16;
    }

    // A PNG of the cache as this run made it or finds it: one cut short
    // or emptied (a crash, a disk error) is made again.
    bool madeWhole(const std::string& png)
    {
        auto [it, added] = whole.emplace(png, false);
        if (added)
            it->second = pngFolderOk() && checkedWhole(png);
        return it->second;
    }

    // Read whole once (every chunk there), then known by its state in the
    // index: a PNG cut short or rewritten has another size or time.
    bool checkedWhole(const std::string& png)
    {
        std::string state;
        if (!ownState(png, state))
            return false;
        const std::string* known = index.value(wholeKey(png));
        if (known != nullptr && *known == state)
            return true;
        if (!IconRaster::whole(png))
            return false;
        index.setValue(wholeKey(png), state);
        return true;
    }

    // A PNG this run made, known whole from now on.
    void madeNow(const std::string& png)
    {
        std::string state;
        if (ownState(png, state))
            index.setValue(wholeKey(png), state);
    }

    // The index's key for what a PNG of the cache was when found whole.
    std::string wholeKey(const std::string& png) const
    {
        return "whole:" + png.substr(pngFolder.size() + 1);
    }

    // The size and time of a PNG that is the user's own plain file.
    static bool ownState(const std::string& png, std::string& state)
    {
        struct stat st;
        if (::lstat(png.c_str(), &st) != 0 || !own_file(st))
            return false;
        state = file_state(st);
        return true;
    }

    // The folder of the PNGs the user's alone, made when missing.
    bool pngFolderOk()
    {
        if (!pngFolderTrusted) {
            pngFolderTrusted = false;
            if (cacheTrusted) {
                const Result<void> made = make_private_folder(pngFolder);
                pngFolderTrusted = made.ok();
                if (!made && debug)
                    say("# type icons: no PNGs: " + made.reason());
            }
        }
        return *pngFolderTrusted;
    }

    // Lower-case names: PekWM keeps images by their path in upper case.
    std::string pngOf(const std::string& svg) const
    {
        return path_join(pngFolder, cache_name(svg + "\n" + file_state(svg)) + ".png");
    }

    void makeIndex(const std::string& option)
    {
        MimeGlobs globs;
        for (const std::string& folder : mimeFolders()) {
            const Result<bool> read = globs.addFile(path_join(folder, "globs2"));
            if (!read && debug)
                say("# " + read.reason());
        }
        theme = chosenTheme(option);
        index.make(key, sources(), globs.compile());
        index.setValue("theme", theme);
        index.setValue("userdir:" + home, "user-home");
        for (const auto& [name, path] : xdg_user_dirs(home)) {
            auto icon = user_folder_icons().find(name);
            if (icon != user_folder_icons().end())
                index.setValue("userdir:" + path, icon->second);
        }
        indexed = true;
        if (debug)
            say("# type icons: index made for the icon theme " + theme);
    }

    bool rasterising()
    {
        if (!canRasterise) {
            raster.emplace(IconRaster::find_program(), kRasterSeconds);
            canRasterise = raster->available() && cacheTrusted && pekwm_icon_path_ok(pngFolder) &&
                           ::access(pngFolder.substr(0, pngFolder.rfind('/')).c_str(), W_OK) == 0;
        }
        return *canRasterise;
    }

    // The PNG that stands for `svg` at this size in the cache, started now
    // when it is not made yet; "" when it cannot be.
    std::string rasterised(const std::string& svg, const std::string& need)
    {
        const std::string png = pngOf(svg);
        if (madeWhole(png))
            return png;
        if (!rasterising() || !pngFolderOk() || !raster->start(svg, png, size))
            return "";
        pending.emplace_back(png, need);
        whole[png] = true;
        return png;
    }

    Stages stagesOf(const std::string& need)
    {
        if (need.compare(0, 5, "type:") == 0) {
            const std::string type = need.substr(5);
            if (!mimeIcons)
                mimeIcons.emplace(mimeFolders());
            Stages stages = {mimeIcons->names(type)};
            if (type == "inode/symlink")
                stages.push_back({"emblem-symbolic-link"});
            // An odd entry says it is an error; a file is a page at least.
            stages.push_back({type.compare(0, 6, "inode/") == 0 ? "dialog-warning" : "text-x-generic"});
            stages.push_back({"unknown"});
            return stages;
        }
        if (need.compare(0, 7, "folder:") == 0)
            return {{need.substr(7)}, {"folder"}};
        if (need == "exec")
            return {{"application-x-executable"}, {"text-x-generic"}, {"unknown"}};
        if (need == "plain")
            return {{"text-x-generic"}, {"unknown"}};
        if (need == "open")
            return {{"folder-open", "document-open"}, {"folder"}};
        if (need == "terminal")
            return {{"utilities-terminal", "terminal"}};
        if (need == "error")
            return {{"dialog-error"}, {"dialog-warning"}};
        if (need.compare(0, 4, "app:") == 0)
            return {{need.substr(4)}};
        if (need == "recent")
            return {{"document-open-recent", "folder-recent"}, {"folder"}};
        return {{"folder"}};
    }

    // The icon of a need, "" for none; `kept` false when that is for this
    // run only (a PNG that could not be started).
    std::string lookUp(const std::string& need, bool& kept)
    {
        kept = true;
        for (const std::vector<std::string>& names : stagesOf(need)) {
            const std::string file = iconThemes().find(theme, names, size, {"png", "svg", "xpm", "jpg"});
            if (file.empty())
                continue;
            if (!ends_with(file, ".svg"))
                return file;
            const std::string png = rasterised(file, need);
            kept = !png.empty();
            return png;
        }
        return "";
    }

    std::string icon(const std::string& need)
    {
        const std::string* known = index.value(need);
        if (known != nullptr &&
            (known->empty() || (iconPathOk(*known) && (!inPngFolder(*known) || madeWhole(*known)))))
            return *known;
        bool kept = true;
        const std::string file = lookUp(need, kept);
        if (kept)
            index.setValue(need, file);
        return file;
    }
};

TypeIcons::TypeIcons(const Result<std::string>& home, const std::string& theme, int size, bool debug)
    : mState(std::make_unique<State>())
{
    State& s = *mState;
    s.size = size;
    s.debug = debug;
    if (!home) {  // no cache, no user folders, no GTK setting: no icons
        if (debug)
            say("# type icons: none: " + home.reason());
        mState.reset();
        return;
    }
    s.home = home.value();
    const std::string dataHome = xdg_data_home(s.home);
    s.dataDirs.push_back(dataHome);
    for (const std::string& dir : xdg_data_dirs())
        s.dataDirs.push_back(dir);
    s.iconBases = {path_join(dataHome, "icons"), path_join(s.home, ".icons")};
    for (const std::string& dir : xdg_data_dirs())
        s.iconBases.push_back(path_join(dir, "icons"));
    s.iconBases.push_back("/usr/share/pixmaps");

    s.cacheFolder = cache_folder(s.home);
    s.key = "3\t" + theme + "\t" + std::to_string(size) + "\t" + s.home + "\t" + dataHome + "\t" +
            env_or_empty("XDG_DATA_DIRS") + "\t" + xdg_config_home(s.home) + "\t" + s.cacheFolder + "\t" +
            env_or_empty("XDG_CONFIG_DIRS");
    const std::string name = cache_name(s.key);
    // Another user's cache, or one that others may change, is not used:
    // the icons are looked up again, and those of SVG alone left out.
    const Result<std::string> trusted = trusted_cache_folder(s.home, true);
    s.cacheTrusted = trusted.ok();
    if (!s.cacheTrusted && debug)
        say("# type icons: the cache is not used: " + trusted.reason());
    const std::string& folder = s.cacheTrusted ? trusted.value() : s.cacheFolder;
    s.indexPath = path_join(folder, "icons-" + name + ".index");
    s.pngFolder = path_join(folder, "png-" + name);
    if (s.cacheTrusted && s.index.load(s.indexPath, s.key)) {
        const std::string* chosen = s.index.value("theme");
        s.theme = chosen != nullptr ? *chosen : s.chosenTheme(theme);
        s.indexed = true;
        return;
    }
    s.makeIndex(theme);
}

TypeIcons::~TypeIcons() = default;

std::string TypeIcons::file(const std::string& folder, std::string_view name)
{
    if (!mState)
        return "";
    State& s = *mState;
    if (!s.globs)
        s.globs.emplace(s.index.body());  // the index stays as it is from now on
    const std::string_view type = s.globs->typeOf(name);
    if (!type.empty())
        return s.icon("type:" + std::string(type));
    struct stat st;
    const std::string path = path_join(folder, name);
    const bool executable = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0;
    return s.icon(executable ? "exec" : "plain");
}

std::string TypeIcons::folder(const std::string& path)
{
    if (!mState)
        return "";
    State& s = *mState;
    const std::string* special = s.index.value("userdir:" + path);
    return s.icon(special != nullptr ? "folder:" + *special : "folder");
}

std::string TypeIcons::odd(mode_t format)
{
    if (!mState)
        return "";
    switch (format & S_IFMT) {
    case S_IFIFO: return mState->icon("type:inode/fifo");
    case S_IFSOCK: return mState->icon("type:inode/socket");
    case S_IFBLK: return mState->icon("type:inode/blockdevice");
    case S_IFCHR: return mState->icon("type:inode/chardevice");
    case 0: return mState->icon("type:inode/symlink");
    default: return mState->icon("error");
    }
}

std::string TypeIcons::role(IconRole role)
{
    if (!mState)
        return "";
    switch (role) {
    case IconRole::open_folder: return mState->icon("open");
    case IconRole::terminal: return mState->icon("terminal");
    case IconRole::recent: return mState->icon("recent");
    case IconRole::error: break;
    }
    return mState->icon("error");
}

std::string TypeIcons::app(const std::string& icon)
{
    if (!mState || icon.empty())
        return "";
    State& s = *mState;
    if (icon.front() != '/')
        return icon.find('/') == std::string::npos ? s.icon("app:" + icon) : "";
    if (!pekwm_icon_path_ok(icon) || has_dot_part(icon))
        return "";
    return ends_with(icon, ".svg") ? s.rasterised(icon, "app:" + icon) : icon;
}

void TypeIcons::finish(Menu& menu)
{
    if (!mState)
        return;
    State& s = *mState;
    if (s.raster) {
        std::vector<std::string> refused;
        const std::vector<std::string> failed = s.raster->finish(&refused);
        for (const std::string& png : failed) {
            menu.replaceIcon(png, "");
            // An SVG that rsvg-convert refuses stays without an icon; one
            // that took too long or found the disk full is tried again.
            for (const auto& [made, need] : s.pending) {
                if (made != png)
                    continue;
                if (std::find(refused.begin(), refused.end(), png) != refused.end())
                    s.index.setValue(need, "");
                else
                    s.index.eraseValue(need);
            }
            if (s.debug)
                say("# type icons: cannot make " + png);
        }
        for (const auto& [made, need] : s.pending) {
            if (std::find(failed.begin(), failed.end(), made) == failed.end())
                s.madeNow(made);
        }
    }
    if (!s.index.changed() || !s.cacheTrusted)
        return;
    // Before the folder's state is taken again (a removal changes it): each
    // PNG the index names is checked by every run that uses it.
    remove_stale_temporaries(s.pngFolder);
    s.index.restamp(s.pngFolder);
    const Result<void> saved = s.index.save(s.indexPath);
    if (!saved && s.debug)
        say("# type icons: the index is not kept: " + saved.reason());
}
