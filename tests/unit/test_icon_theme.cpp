// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "helpers.hpp"
#include "icon_theme.hpp"
#include "process.hpp"
#include "tempdir.hpp"

namespace {

// A theme under `base`: its index.theme, and empty icon files.
void make_theme(const TempDir& tmp, const std::string& base, const std::string& name, const std::string& index,
                const std::vector<std::string>& icons)
{
    std::filesystem::create_directories(tmp / (base + "/" + name));
    tmp.write(base + "/" + name + "/index.theme", index);
    for (const std::string& icon : icons) {
        std::filesystem::create_directories(std::filesystem::path(tmp / (base + "/" + name + "/" + icon)).parent_path());
        tmp.write(base + "/" + name + "/" + icon);
    }
}

} // namespace

// Sizes matched by folder type, the Inherits chain (a loop and
// a missing theme passed over, hicolor last), then unthemed icons.
TEST(IconThemes, LookupBySizeThemeAndFallback)
{
    TempDir tmp;
    tmp.mkdir("user");
    tmp.mkdir("system");
    tmp.mkdir("pixmaps");
    make_theme(tmp, "system", "Mine",
               "[Icon Theme]\nName=Mine\nInherits=Missing,Parent,Mine\nDirectories=16x16/places,48x48/places,"
               "scalable/places,22x22/places\n"
               "[16x16/places]\nSize=16\nType=Fixed\n[48x48/places]\nSize=48\n"
               "[scalable/places]\nSize=64\nMinSize=8\nMaxSize=512\nType=Scalable\n"
               "[22x22/places]\nSize=22\nScale=2\n",
               {"16x16/places/folder.png", "48x48/places/folder.png", "scalable/places/big.svg",
                "48x48/places/only48.png", "22x22/places/scaled.png"});
    // The same theme in the user's folder, without an index: its icons count too.
    std::filesystem::create_directories(tmp / "user/Mine/16x16/places");
    tmp.write("user/Mine/16x16/places/mine.png");
    make_theme(tmp, "system", "Parent",
               "[Icon Theme]\nInherits=Mine\nDirectories=16x16/apps\n[16x16/apps]\nSize=16\nType=Fixed\n",
               {"16x16/apps/parental.png"});
    make_theme(tmp, "system", "hicolor", "[Icon Theme]\nDirectories=16x16/apps\n[16x16/apps]\nSize=16\n",
               {"16x16/apps/colour.png", "16x16/apps/parental.png"});
    tmp.write("pixmaps/plain.xpm");

    IconThemes themes({tmp / "user", tmp / "system"}, tmp / "pixmaps");
    EXPECT_EQ(themes.chain("Mine"), (std::vector<std::string>{"Mine", "Parent", "hicolor"}));
    const std::vector<std::string> png_svg = {"png", "svg"};
    const std::pair<std::pair<const char*, int>, std::string> cases[] = {
        {{"folder", 16}, tmp / "system/Mine/16x16/places/folder.png"},
        {{"folder", 48}, tmp / "system/Mine/48x48/places/folder.png"},
        {{"folder", 47}, tmp / "system/Mine/48x48/places/folder.png"},  // within the threshold
        {{"folder", 24}, tmp / "system/Mine/16x16/places/folder.png"},  // the closest
        {{"big", 16}, tmp / "system/Mine/scalable/places/big.svg"},
        {{"only48", 16}, tmp / "system/Mine/48x48/places/only48.png"},
        {{"mine", 16}, tmp / "user/Mine/16x16/places/mine.png"},
        {{"parental", 16}, tmp / "system/Parent/16x16/apps/parental.png"},  // before hicolor
        {{"colour", 16}, tmp / "system/hicolor/16x16/apps/colour.png"},
        {{"plain", 16}, ""},                                            // not an allowed extension
        {{"scaled", 22}, ""},                                           // scale 2 folders are for other screens
        {{"nothing", 16}, ""},
        {{"../hicolor/16x16/apps/colour", 16}, ""},
    };
    for (const auto& [query, file] : cases)
        EXPECT_EQ(themes.find("Mine", query.first, query.second, png_svg), file) << query.first << " " << query.second;
    EXPECT_EQ(themes.find("Mine", "plain", 16, {"png", "xpm"}), tmp / "pixmaps/plain.xpm");
    EXPECT_EQ(themes.find("Missing", "colour", 16, png_svg), tmp / "system/hicolor/16x16/apps/colour.png");
    EXPECT_EQ(themes.find("../system/Mine", "folder", 16, png_svg), "") << "no theme by a path";
}

// Debian's Adwaita, as the desktop has it.
TEST(IconThemes, Adwaita)
{
    if (!std::filesystem::exists("/usr/share/icons/Adwaita/index.theme"))
        GTEST_SKIP() << "adwaita-icon-theme is not installed";
    IconThemes themes({"/usr/share/icons"}, "/usr/share/pixmaps");
    const std::string folder = themes.find("Adwaita", "folder", 16, {"png", "svg"});
    EXPECT_FALSE(folder.empty());
    EXPECT_TRUE(std::filesystem::exists(folder)) << folder;
    EXPECT_EQ(themes.chain("Adwaita").back(), "hicolor");
}

// A list of names is looked up theme by theme, as GTK looks up a type's
// icon and its generic one: the theme's generic icon wins over the type's
// own icon in a theme it inherits. Files refused by the filter are not
// found, and the lookup goes on past them.
TEST(IconThemes, NamesThemeByThemeAndTheFilter)
{
    TempDir tmp;
    tmp.mkdir("icons");
    const std::string index = "[Icon Theme]\nInherits=hicolor\nDirectories=16x16/mimetypes\n"
                              "[16x16/mimetypes]\nSize=16\nType=Fixed\n";
    make_theme(tmp, "icons", "Mine", index, {"16x16/mimetypes/image-x-generic.png"});
    make_theme(tmp, "icons", "hicolor", index, {"16x16/mimetypes/image-png.png", "16x16/mimetypes/refused.png"});
    make_theme(tmp, "icons", "$dollar", index, {"16x16/mimetypes/refused.png"});
    IconThemes themes({tmp / "icons"}, tmp / "pixmaps");
    EXPECT_EQ(themes.find("Mine", std::vector<std::string>{"image-png", "image-x-generic"}, 16, {"png"}),
              tmp / "icons/Mine/16x16/mimetypes/image-x-generic.png");
    EXPECT_EQ(themes.find("Mine", std::vector<std::string>{"image-png"}, 16, {"png"}),
              tmp / "icons/hicolor/16x16/mimetypes/image-png.png");

    IconThemes filtered({tmp / "icons"}, tmp / "pixmaps",
                        [](const std::string& file) { return file.find('$') == std::string::npos; });
    EXPECT_EQ(filtered.find("$dollar", "refused", 16, {"png"}), tmp / "icons/hicolor/16x16/mimetypes/refused.png");
}

namespace {

namespace fs = std::filesystem;

bool have_program(const std::string& name)
{
    for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"})
        if (::access((std::string(dir) + "/" + name).c_str(), X_OK) == 0)
            return true;
    return false;
}

// The theme folder `theme` of /usr/share/icons again under `base`, its
// parts linked, without its icon-theme.cache: read by listing alone.
void link_without_cache(const std::string& base, const std::string& theme)
{
    const fs::path from = "/usr/share/icons/" + theme;
    fs::create_directories(base + "/" + theme);
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        if (entry.path().filename() != "icon-theme.cache")
            fs::create_symlink(entry.path(), base + "/" + theme + "/" + entry.path().filename().string());
    }
}

// Each icon name in a theme's folders of types and places.
std::set<std::string> icon_names(const std::string& theme)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator("/usr/share/icons/" + theme)) {
        const std::string path = entry.path().string();
        if (path.find("/mimetypes/") != std::string::npos || path.find("/places/") != std::string::npos)
            names.insert(entry.path().stem().string());
    }
    return names;
}

void set_mtime(const std::string& path, std::time_t seconds)
{
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

} // namespace

// What each theme's icon-theme.cache says is what a listing of its folders
// finds: the same file for every type and place icon of Adwaita, hicolor
// and Papirus (and names in none), at several sizes.
TEST(IconThemes, TheCacheFindsWhatTheListingFinds)
{
    TempDir tmp;
    const std::string base = tmp.mkdir("icons");
    std::vector<std::string> themes;
    std::set<std::string> names = {"no-such-icon", "text-x-no-such-type", "folder", "unknown"};
    for (const char* name : {"Adwaita", "hicolor", "Papirus"}) {
        if (!fs::exists(std::string("/usr/share/icons/") + name + "/icon-theme.cache"))
            continue;
        themes.push_back(name);
        link_without_cache(base, name);
        const std::set<std::string> more = icon_names(name);
        names.insert(more.begin(), more.end());
    }
    if (themes.empty())
        GTEST_SKIP() << "no icon theme with a cache is installed";
    IconThemes cached({"/usr/share/icons"}, "/usr/share/pixmaps");
    IconThemes listed({base}, "/usr/share/pixmaps");
    const std::vector<std::string> extensions = {"png", "svg", "xpm", "jpg"};
    std::size_t found = 0;
    for (const std::string& theme : themes) {
        for (int size : {16, 24, 48}) {
            for (const std::string& name : names) {
                const std::string want = cached.find(theme, name, size, extensions);
                std::string got = listed.find(theme, name, size, extensions);
                if (got.rfind(base, 0) == 0)
                    got = "/usr/share/icons" + got.substr(base.size());
                ASSERT_EQ(got, want) << theme << " " << name << " " << size;
                found += !want.empty();
            }
        }
    }
    EXPECT_GT(found, names.size()) << "the lookups found icons";
}

// A theme folder's cache, made by gtk-update-icon-cache, is trusted while it
// is current: when neither the folder nor a directory is newer than it. An
// outdated one, one that names an icon since removed, and a broken one are
// passed over for the folder's listing.
TEST(IconThemes, OnlyACurrentWholeCacheIsTrusted)
{
    if (!have_program("gtk-update-icon-cache"))
        GTEST_SKIP() << "gtk-update-icon-cache is not installed";
    TempDir tmp;
    tmp.mkdir("icons");
    make_theme(tmp, "icons", "Mine",
               "[Icon Theme]\nDirectories=16x16/mimetypes,16x16/places\n"
               "[16x16/mimetypes]\nSize=16\nType=Fixed\n[16x16/places]\nSize=16\nType=Fixed\n",
               {"16x16/mimetypes/text.png", "16x16/mimetypes/image.svg", "16x16/places/folder.png",
                "16x16/places/gone.png"});
    const std::string folder = tmp / "icons/Mine";
    const std::string cache = folder + "/icon-theme.cache";
    auto update = [&] {
        RunResult made = run_shell("gtk-update-icon-cache -q -f " + folder);
        ASSERT_EQ(made.status, 0) << made.err;
    };
    auto look = [&](const std::string& name) {
        return IconThemes({tmp / "icons"}, tmp / "pixmaps").find("Mine", name, 16, {"png", "svg"});
    };
    update();
    // Dated back before the cache: the new icon is not in it, as GTK sees it.
    struct stat st;
    ASSERT_EQ(::stat(cache.c_str(), &st), 0);
    const std::time_t made = st.st_mtime;
    tmp.write("icons/Mine/16x16/mimetypes/late.png");
    set_mtime(folder + "/16x16/mimetypes", made - 10);
    set_mtime(folder, made - 10);
    EXPECT_EQ(look("text"), folder + "/16x16/mimetypes/text.png");
    EXPECT_EQ(look("image"), folder + "/16x16/mimetypes/image.svg");
    EXPECT_EQ(look("late"), "") << "a current cache is the folder's whole content";
    // A directory newer than the cache is listed.
    set_mtime(folder + "/16x16/mimetypes", made + 10);
    EXPECT_EQ(look("late"), folder + "/16x16/mimetypes/late.png");
    EXPECT_EQ(look("folder"), folder + "/16x16/places/folder.png");
    // An icon removed, its directory then dated back: the cache's word is
    // checked against the file.
    fs::remove(folder + "/16x16/places/gone.png");
    set_mtime(folder + "/16x16/places", made - 10);
    EXPECT_EQ(look("gone"), "");
    EXPECT_EQ(look("folder"), folder + "/16x16/places/folder.png");
    // The folder newer than its cache: all of it listed, as GTK does.
    set_mtime(folder + "/16x16/mimetypes", made - 10);
    set_mtime(folder, made + 10);
    EXPECT_EQ(look("late"), folder + "/16x16/mimetypes/late.png");
}

// A cache cut short, or with bytes changed anywhere, reads nothing outside
// the file (the sanitizers watch) and names no file that is not there:
// each lookup gives the listing's file, or none.
TEST(IconThemes, ABrokenCacheIsHarmless)
{
    if (!have_program("gtk-update-icon-cache"))
        GTEST_SKIP() << "gtk-update-icon-cache is not installed";
    TempDir tmp;
    tmp.mkdir("icons");
    std::vector<std::string> icons;
    for (int i = 0; i < 40; ++i)
        icons.push_back("16x16/mimetypes/icon" + std::to_string(i) + (i % 3 == 0 ? ".svg" : ".png"));
    make_theme(tmp, "icons", "Mine",
               "[Icon Theme]\nDirectories=16x16/mimetypes\n[16x16/mimetypes]\nSize=16\nType=Fixed\n", icons);
    const std::string folder = tmp / "icons/Mine";
    ASSERT_EQ(run_shell("gtk-update-icon-cache -q -f " + folder).status, 0);
    const std::string whole = read_file(folder + "/icon-theme.cache");
    ASSERT_GT(whole.size(), 100u);
    auto check = [&](const std::string& cache, const std::string& what) {
        tmp.write("icons/Mine/icon-theme.cache", cache);
        IconThemes themes({tmp / "icons"}, tmp / "pixmaps");
        for (int i = 0; i < 42; ++i) {
            const std::string name = "icon" + std::to_string(i);
            const std::string file = themes.find("Mine", name, 16, {"png", "svg"});
            const std::string want = i < 40 ? folder + "/" + icons[i] : "";
            EXPECT_TRUE(file.empty() || file == want) << what << ": " << name << " gave " << file;
        }
    };
    for (std::size_t size = 0; size < whole.size(); size += 7)
        check(whole.substr(0, size), "cut at " + std::to_string(size));
    std::uint32_t seed = 1;
    for (int round = 0; round < 300; ++round) {
        std::string changed = whole;
        for (int n = 0; n < 4; ++n) {
            seed = seed * 1103515245 + 12345;
            changed[seed % changed.size()] = static_cast<char>(seed >> 16);
        }
        check(changed, "changed bytes, round " + std::to_string(round));
    }
    check(std::string(whole.size(), '\xff'), "all ones");

    // Made to cost: directory names that run on for a megabyte, and more
    // directories than an image can name; a FIFO in the cache's place.
    // Each is passed over, and the listing finds the icons.
    auto big_endian = [](std::uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    auto endless = [&](std::uint32_t directories) {
        std::string cache = std::string("\0\1\0\0", 4) + big_endian(12) + big_endian(20) + big_endian(1) +
                            big_endian(0xffffffff) + big_endian(directories);
        const std::uint32_t names = static_cast<std::uint32_t>(cache.size()) + 4 * directories;
        for (std::uint32_t i = 0; i < directories; ++i)
            cache += big_endian(names);
        return cache + std::string(std::size_t{1} << 20, 'x') + '\0';
    };
    auto listed = [&](const std::string& what) {
        IconThemes themes({tmp / "icons"}, tmp / "pixmaps");
        for (int i = 0; i < 40; i += 13)
            EXPECT_EQ(themes.find("Mine", "icon" + std::to_string(i), 16, {"png", "svg"}), folder + "/" + icons[i])
                << what;
    };
    for (std::uint32_t directories : {1000u, 70000u}) {
        tmp.write("icons/Mine/icon-theme.cache", endless(directories));
        listed(std::to_string(directories) + " endless directory names");
    }
    ASSERT_EQ(::unlink((folder + "/icon-theme.cache").c_str()), 0);
    ASSERT_EQ(::mkfifo((folder + "/icon-theme.cache").c_str(), 0600), 0);
    listed("a FIFO");
}
