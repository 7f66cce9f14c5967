// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <sys/stat.h>

#include "gtk_options.hpp"
#include "process.hpp"
#include "tempdir.hpp"
#include "theme_menu.hpp"
#include "themes.hpp"

namespace {

// A system theme directory (through GTK_DATA_PREFIX) and a home.
class Themes : public testing::Test {
protected:
    // ThemePaths, options and HomePath are globals that outlive a test, so each test starts by
    // resetting them. Both theme directories exist but are empty at first, and HomePath points
    // into the temporary tree, which keeps the real ~/.themes out of the results.
    void SetUp() override
    {
        ThemePaths.clear();
        options = arguments{};
        tmp.mkdir("prefix");
        tmp.mkdir("prefix/share");
        system = tmp.mkdir("prefix/share/themes");
        HomePath = tmp.mkdir("home");
        user = tmp.mkdir("home/.themes");
        ::setenv("GTK_DATA_PREFIX", (tmp / "prefix").c_str(), 1);
    }

    // A theme directory `name` in `dir`, with gtk-2.0/gtkrc.
    std::string theme(const std::string& dir, const std::string& name) const
    {
        std::string path = dir + "/" + name;
        ::mkdir(path.c_str(), 0755);
        ::mkdir((path + "/gtk-2.0").c_str(), 0755);
        // tmp.write wants a path relative to the temporary directory, so its path and one slash
        // are cut off: with /tmp/x as that directory, /tmp/x/home/.themes/Zed becomes
        // home/.themes/Zed. `dir` must therefore lie inside it.
        tmp.write(path.substr(tmp.path().size() + 1) + "/gtk-2.0/gtkrc", "# theme\n");
        return path;
    }

    // The menu text for the themes now on disk. list_themes does the search itself, so the map is
    // emptied first and a second call in one test starts afresh.
    std::string menu(bool command)
    {
        options.command = command;
        ThemePaths.clear();
        std::ostringstream out;
        list_themes(PekwmVersion::v0_1, out);
        return out.str();
    }

    TempDir tmp;
    // The paths of prefix/share/themes and home/.themes, both set by SetUp.
    std::string system, user;
};

} // namespace

TEST_F(Themes, SystemThemeDirectoryComesFromGtk)
{
    // Only GTK_DATA_PREFIX was set, to the prefix directory; share/themes is added to it.
    EXPECT_EQ(system_theme_dir(), system);
}

TEST_F(Themes, UserThemeWinsAndNamesSortByBytes)
{
    theme(system, "Shared");
    theme(system, "alpha");
    std::string mine = theme(user, "Shared");
    theme(user, "Zed");
    theme(user, "shared");
    theme(user, "Blue-Dark");
    theme(user, "Blue");
    theme(user, "Bluebird");
    EXPECT_TRUE(find_themes());
    std::vector<std::string> names;
    // The names are taken in the map's own order, without sorting, since that order is what is
    // tested.
    for (const auto& [name, dir] : ThemePaths)
        names.push_back(name);
    // Blue is a prefix of the next two and comes first; then '-' (0x2d) goes before 'b' (0x62),
    // and capitals before small letters, so Zed precedes alpha. Shared and shared are two themes.
    EXPECT_EQ(names, (std::vector<std::string>{"Blue", "Blue-Dark", "Bluebird", "Shared", "Zed", "alpha", "shared"}));
    EXPECT_EQ(ThemePaths["Shared"], mine);
    EXPECT_EQ(ThemePaths["alpha"], system + "/alpha");
}

TEST_F(Themes, WhatCountsAsATheme)
{
    // This theme lies outside both searched directories and is reached only through the link, so
    // it must be listed under the link's name and path.
    std::string elsewhere = theme(tmp.path(), "Elsewhere");
    tmp.symlink("home/.themes/Linked", elsewhere);
    tmp.mkdir("home/.themes/Dangling");
    tmp.mkdir("home/.themes/Dangling/gtk-2.0");
    tmp.symlink("home/.themes/Dangling/gtk-2.0/gtkrc", "missing");
    tmp.mkdir("home/.themes/DirRc");
    tmp.mkdir("home/.themes/DirRc/gtk-2.0");
    tmp.mkdir("home/.themes/DirRc/gtk-2.0/gtkrc");
    tmp.mkdir("home/.themes/NoRc");
    tmp.mkdir("home/.themes/NoRc/gtk-2.0");
    tmp.mkdir("home/.themes/Gtk3Only");
    tmp.mkdir("home/.themes/Gtk3Only/gtk-3.0");
    tmp.write("home/.themes/plain-file");
    tmp.mkdir("home/.themes/Pipe");
    tmp.mkdir("home/.themes/Pipe/gtk-2.0");
    tmp.mkfifo("home/.themes/Pipe/gtk-2.0/gtkrc");  // would hang every program that reads it
    theme(user, ".hidden");

    // Entries that merely lack a usable gtkrc are dropped in silence; messages are for those that
    // cannot be examined.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(find_themes());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Only a regular file, after links, makes a theme.
    EXPECT_EQ(ThemePaths, (ThemeMap{{".hidden", user + "/.hidden"}, {"Linked", user + "/Linked"}}));
    EXPECT_TRUE(is_theme(user + "/Linked"));
    EXPECT_FALSE(is_theme(user + "/Dangling"));
    EXPECT_FALSE(is_theme(user + "/plain-file"));
}

TEST_F(Themes, MissingDirectoriesAreReported)
{
    ::rmdir(user.c_str());
    ::rmdir(system.c_str());
    // Both directories could be removed because no theme was made in them. With neither there the
    // search fails, and the system's message comes before the user's.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(find_themes());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Couldn't find the system-wide theme dir " + system + "\nNo ~/.themes found.\n");

    tmp.write("home/.themes");  // a file, not a directory
    // One directory that can be read is enough for success, though the other is still reported.
    theme(tmp.mkdir("prefix/share/themes"), "Only");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(find_themes());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "No ~/.themes found.\n");
}

TEST_F(Themes, JoinsWithoutDoubleSlashes)
{
    theme(user, "Mine");
    HomePath += "/";
    // The directory is still empty in this first pass; Sys is made after it, and the second pass
    // has it to find.
    iterate_dir(system + "/");
    theme(system, "Sys");
    iterate_dir(system + "/");
    EXPECT_TRUE(find_themes());
    EXPECT_EQ(ThemePaths["Mine"], user + "/Mine");
    EXPECT_EQ(ThemePaths["Sys"], system + "/Sys");
}

TEST_F(Themes, UnreadablePartsArePassedOver)
{
    // Root is not held back by permission bits, so this half would see no error then. The loop of
    // links below fails for root as well.
    if (!running_as_root()) {
        theme(user, "Good");
        std::string closed = theme(user, "Closed");
        ::chmod(closed.c_str(), 0);
        // Mode 0 on Closed stops the path lookup inside it, so the message names its gtkrc, and
        // Good must be found all the same.
        testing::internal::CaptureStderr();
        EXPECT_TRUE(find_themes());
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("passing over, cannot examine " + closed + "/gtk-2.0/gtkrc: Permission denied"),
                  std::string::npos)
            << err;
        EXPECT_EQ(ThemePaths.count("Good"), 1u);
    }
    // A loop of links is passed over like any entry that cannot be examined.
    tmp.symlink("home/.themes/loop", "loop");
    theme(user, "Fine");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(find_themes());
    std::string err = testing::internal::GetCapturedStderr();
    // The text is searched for, not compared whole: without root, the closed directory from above
    // is still there and can be reported again.
    EXPECT_NE(err.find("passing over, cannot examine " + user + "/loop: Too many levels of symbolic links"),
              std::string::npos)
        << err;
    EXPECT_EQ(ThemePaths.count("Fine"), 1u);
}

TEST_F(Themes, MenuInBothFormsAndTheBareList)
{
    FullExecPath = "/usr/bin/tintswap";
    theme(user, "Zed");
    theme(system, "Bluebird");
    // Bluebird is the system's and Zed the user's; both go into one list ordered by name, wherever
    // they come from.
    EXPECT_EQ(menu(false),
              "Dynamic {\n"
              "    Entry = \"Bluebird\" { Icon = \"\"; Actions = \"Exec /usr/bin/tintswap -s 'Bluebird' &\" }\n"
              "    Entry = \"Zed\" { Icon = \"\"; Actions = \"Exec /usr/bin/tintswap -s 'Zed' &\" }\n"
              "}\n");
    // With options.command set, the entries are the same but lose the Dynamic block and its
    // indentation.
    EXPECT_EQ(menu(true),
              "Entry = \"Bluebird\" { Icon = \"\"; Actions = \"Exec /usr/bin/tintswap -s 'Bluebird' &\" }\n"
              "Entry = \"Zed\" { Icon = \"\"; Actions = \"Exec /usr/bin/tintswap -s 'Zed' &\" }\n");
    std::ostringstream bare;
    list_themes_no_menu(bare);
    EXPECT_EQ(bare.str(), "Bluebird\nZed\n");
}

TEST_F(Themes, HardNamesAndPathsInTheMenu)
{
    FullExecPath = "/opt/my tools/tintswap";
    theme(user, "it's $5; ok");
    // The shell needs 'it'\''s $5; ok' for this name. In the printed command that one backslash
    // becomes four, and $ and ; each get two in front; the C++ literal doubles them all again. The
    // entry's title keeps the name as it is, and the program's path is quoted because of its
    // blank, unlike /usr/bin/tintswap above.
    EXPECT_EQ(menu(true), "Entry = \"it's $5; ok\" { Icon = \"\"; Actions = \"Exec '/opt/my tools/tintswap' "
                          "-s 'it'\\\\\\\\''s \\\\$5\\\\; ok' &\" }\n");
}

TEST_F(Themes, NothingPrintedWithoutThemes)
{
    options.debug = true;
    // Without themes even the empty Dynamic block is left out, and debug adds nothing to the
    // stream.
    EXPECT_EQ(menu(false), "");
    std::ostringstream bare;
    list_themes_no_menu(bare);
    EXPECT_EQ(bare.str(), "");
}

// GTK 3 loads its built-in themes before any folder of the same name: one
// entry each, at its place among libgtk-3's resources; GTK+ 2.0 still
// finds a folder's part, and its own list holds folders alone.
TEST_F(Themes, Gtk3sBuiltInThemesComeFirstAndOnce)
{
    const char* saved[] = {std::getenv("XDG_DATA_HOME"), std::getenv("XDG_DATA_DIRS")};
    // The values are copied because setenv may invalidate what getenv returned; afterwards `saved`
    // serves only to tell unset from set.
    const std::string kept[] = {saved[0] ? saved[0] : "", saved[1] ? saved[1] : ""};
    ::setenv("XDG_DATA_HOME", (tmp / "data").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (tmp / "prefix/share").c_str(), 1);
    const std::string adwaita = theme(user, "Adwaita");
    theme(system, "HighContrast2");
    EXPECT_TRUE(find_gtk3_themes());
    // The user's Adwaita folder gives way to the resource, while HighContrast2 only resembles a
    // built-in name and keeps its folder.
    EXPECT_EQ(ThemePaths, (ThemeMap{{"Adwaita", "resource:///org/gtk/libgtk/theme/Adwaita"},
                                    {"HighContrast", "resource:///org/gtk/libgtk/theme/HighContrast"},
                                    {"HighContrast2", system + "/HighContrast2"},
                                    {"HighContrastInverse", "resource:///org/gtk/libgtk/theme/HighContrastInverse"}}));
    // The folder hidden by the built-in theme is still found here; a built-in theme without a
    // folder gives "".
    EXPECT_EQ(gtk2_theme_dir("Adwaita"), adwaita);
    EXPECT_EQ(gtk2_theme_dir("HighContrast"), "");
    for (const char* name : {"Adwaita", "HighContrast", "HighContrastInverse"})
        EXPECT_TRUE(is_gtk3_builtin(name)) << name;
    for (const char* name : {"adwaita", "Adwaita-dark", "HighContrast2", ""})
        EXPECT_FALSE(is_gtk3_builtin(name)) << name;
    // The map still holds the resource paths, which must not be taken for results of the next
    // search.
    ThemePaths.clear();
    EXPECT_TRUE(find_themes());
    EXPECT_EQ(ThemePaths, (ThemeMap{{"Adwaita", adwaita}, {"HighContrast2", system + "/HighContrast2"}}));
    const char* names[] = {"XDG_DATA_HOME", "XDG_DATA_DIRS"};
    // A variable that was unset is removed again, not left empty. The checks above are all
    // EXPECTs, which do not end the test, so a failed one still reaches this loop.
    for (int i = 0; i < 2; ++i) {
        if (saved[i])
            ::setenv(names[i], kept[i].c_str(), 1);
        else
            ::unsetenv(names[i]);
    }
}
