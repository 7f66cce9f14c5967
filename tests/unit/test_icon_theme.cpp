// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include <gtest/gtest.h>

#include <filesystem>

#include "icon_theme.hpp"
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
