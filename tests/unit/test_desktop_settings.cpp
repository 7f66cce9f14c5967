// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include <gtest/gtest.h>

#include <cstdlib>

#include "desktop_settings.hpp"
#include "helpers.hpp"
#include "tempdir.hpp"

namespace {

// The icon theme that this machine's /etc/gtk-3.0 or /usr/share/gtk-3.0
// sets for every user ("" on most).
std::string fixed_system_setting()
{
    for (const char* file : {"/etc/gtk-3.0/settings.ini", "/usr/share/gtk-3.0/settings.ini"}) {
        const std::string theme = key_file_setting(read_regular_file(file, 1 << 20), "Settings", "gtk-icon-theme-name");
        if (!theme.empty())
            return theme;
    }
    return "";
}

// XDG_CONFIG_HOME unset for the test's length: ~/.config is used.
class DesktopSettings : public testing::Test {
protected:
    void SetUp() override
    {
        const char* value = std::getenv("XDG_CONFIG_HOME");
        if (value)
            mSaved = value, mHad = true;
        ::unsetenv("XDG_CONFIG_HOME");
        const char* dirs = std::getenv("XDG_CONFIG_DIRS");
        if (dirs)
            mSavedDirs = dirs, mHadDirs = true;
        ::setenv("XDG_CONFIG_DIRS", (tmp / "xdg1:relative:" + tmp / "xdg2").c_str(), 1);
        tmp.mkdir("home");
        tmp.mkdir("home/.config");
        tmp.mkdir("home/.config/gtk-3.0");
    }
    void TearDown() override
    {
        if (mHad)
            ::setenv("XDG_CONFIG_HOME", mSaved.c_str(), 1);
        if (mHadDirs)
            ::setenv("XDG_CONFIG_DIRS", mSavedDirs.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_DIRS");
    }
    std::string mSavedDirs;
    bool mHadDirs = false;
    TempDir tmp;
    std::string home() const { return tmp / "home"; }

private:
    std::string mSaved;
    bool mHad = false;
};

} // namespace

// As xdg-user-dirs writes the file, and what people write in it by hand.
TEST_F(DesktopSettings, UserFolders)
{
    tmp.write("home/.config/user-dirs.dirs",
              "# This file is written by xdg-user-dirs-update\n"
              "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
              "XDG_DOWNLOAD_DIR=\"$HOME/Downloads/\"\n"
              "XDG_TEMPLATES_DIR=\"$HOME/\"\n"            // the home folder: none
              "XDG_MUSIC_DIR=\"/srv/music\"\n"
              "XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\"\"\r\n"
              "XDG_VIDEOS_DIR=relative\n"                  // not quoted: passed over
              "XDG_PUBLICSHARE_DIR=\"Public\"\n"           // not from the root: passed over
              "NOT_A_DIR=\"$HOME/x\"\n");
    const std::map<std::string, std::string> want = {{"DESKTOP", home() + "/Desktop"},
                                                      {"DOWNLOAD", home() + "/Downloads"},
                                                      {"MUSIC", "/srv/music"},
                                                      {"PICTURES", home() + "/My \"Pics\""}};
    EXPECT_EQ(xdg_user_dirs(home()), want);
    EXPECT_TRUE(xdg_user_dirs(tmp / "nobody").empty());
}

// settings.ini first (its last setting), then ~/.gtkrc-2.0.
TEST_F(DesktopSettings, IconThemeSetting)
{
    EXPECT_EQ(gtk_icon_theme_setting(home()), fixed_system_setting());
    tmp.write("home/.gtkrc-2.0", "# x\ngtk-icon-theme-name = \"Tango\"\ngtk-font-name=\"Sans 10\"\n");
    EXPECT_EQ(gtk_icon_theme_setting(home()), "Tango");
    tmp.write("home/.config/gtk-3.0/settings.ini",
              "[Other]\ngtk-icon-theme-name=No\n[Settings]\ngtk-icon-theme-name=Old\ngtk-icon-theme-name = Papirus\n");
    EXPECT_EQ(gtk_icon_theme_setting(home()), "Papirus");
    tmp.write("home/.config/gtk-3.0/settings.ini", "[Settings]\ngtk-theme-name=Adwaita\n");
    EXPECT_EQ(gtk_icon_theme_setting(home()), "Tango");
}

// GTK 3's files for every user when the user sets nothing: of the folders
// of XDG_CONFIG_DIRS (relative ones passed over) the last wins, as GTK
// reads each over the one before; /etc/gtk-3.0 and /usr/share/gtk-3.0 after.
TEST_F(DesktopSettings, IconThemeSettingForEveryUser)
{
    const std::vector<std::string> files = {tmp / "xdg2/gtk-3.0/settings.ini", tmp / "xdg1/gtk-3.0/settings.ini",
                                            "/etc/gtk-3.0/settings.ini", "/usr/share/gtk-3.0/settings.ini"};
    EXPECT_EQ(gtk_system_settings_files(), files);
    for (const char* dir : {"xdg1", "xdg1/gtk-3.0", "xdg2", "xdg2/gtk-3.0"})
        tmp.mkdir(dir);
    tmp.write("xdg1/gtk-3.0/settings.ini", "[Settings]\ngtk-icon-theme-name=First\n");
    EXPECT_EQ(gtk_icon_theme_setting(home()), "First");
    tmp.write("xdg2/gtk-3.0/settings.ini", "[Settings]\ngtk-theme-name=Other\ngtk-icon-theme-name = Second\n");
    EXPECT_EQ(gtk_icon_theme_setting(home()), "Second");
    tmp.write("home/.gtkrc-2.0", "gtk-icon-theme-name = \"Users\"\n");
    EXPECT_EQ(gtk_icon_theme_setting(home()), "Users");
    tmp.write("home/.config/gtk-3.0/settings.ini", "[Settings]\ngtk-icon-theme-name=UsersIni\n");
    EXPECT_EQ(gtk_icon_theme_setting(home()), "UsersIni");
    ::unsetenv("XDG_CONFIG_DIRS");
    EXPECT_EQ(gtk_system_settings_files().front(), "/etc/xdg/gtk-3.0/settings.ini");
}

// A key's value in its group only, the last one, blanks and a CR off.
TEST(KeyFile, SettingInItsGroup)
{
    const std::string text = "Inherits=Outside\n"
                             "[Icon Theme Extra]\nInherits=Longer\n"
                             "[Icon Theme]\r\n  Inherits =  First \r\nName=x\n# Inherits=Comment\n"
                             "[Other]\nInherits=Other\n"
                             "[Icon Theme]\nInherits=Last\r\n";
    EXPECT_EQ(key_file_setting(text, "Icon Theme", "Inherits"), "Last");
    EXPECT_EQ(key_file_setting(text, "Icon Theme", "Name"), "x");
    EXPECT_EQ(key_file_setting(text, "Other", "Inherits"), "Other");
    EXPECT_EQ(key_file_setting(text, "Icon Theme", "Missing"), "");
    EXPECT_EQ(key_file_setting("[Icon Theme]\n  Inherits =  First \r\n", "Icon Theme", "Inherits"), "First");
    EXPECT_EQ(key_file_setting("", "Icon Theme", "Inherits"), "");
}
