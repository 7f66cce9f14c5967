// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include <gtest/gtest.h>

#include "gtk3_settings.hpp"

// with_gtk_theme_name takes the whole text of the file and returns the whole new text. A line in
// [Settings] that sets the key is rewritten in place; with none, a line goes in directly under the
// group's header; with no such group, header and line are added at the end.
TEST(Gtk3Settings, ThemeNameInSettingsIni)
{
    // Each pair is the text before and after. A rewritten line loses its leading blanks and those
    // around "=", but keeps its own line end, LF or CRLF. A key set twice is rewritten twice, so a
    // reader gets the new name whether it takes the first line or the last. The NUL case needs its
    // length spelled out, as a plain literal would end at the NUL: 11 bytes for the first header
    // line, 13 for the second and 19 for the key line make 43, before and after alike, since Old
    // and Red are equally long.
    const std::pair<std::string, std::string> cases[] = {
        {"", "[Settings]\ngtk-theme-name=Red\n"},
        {"[Other]\nx=1", "[Other]\nx=1\n[Settings]\ngtk-theme-name=Red\n"},  // no group yet, no final newline
        {"[Settings]\ngtk-font-name=Sans 10\n", "[Settings]\ngtk-theme-name=Red\ngtk-font-name=Sans 10\n"},
        {"[Settings]\ngtk-theme-name = Old\nx=1\n", "[Settings]\ngtk-theme-name=Red\nx=1\n"},
        {"[Settings]\n#gtk-theme-name=Old\n", "[Settings]\ngtk-theme-name=Red\n#gtk-theme-name=Old\n"},
        {"[Settings]\ngtk-theme-name=A\ngtk-theme-name=B\n", "[Settings]\ngtk-theme-name=Red\ngtk-theme-name=Red\n"},
        {"[Other]\ngtk-theme-name=Keep\n[Settings]\n", "[Other]\ngtk-theme-name=Keep\n[Settings]\ngtk-theme-name=Red\n"},
        {"# mine\n[Settings]\r\ngtk-font-name=X\r\n", "# mine\n[Settings]\r\ngtk-theme-name=Red\r\ngtk-font-name=X\r\n"},
        {"[Settings]\r\ngtk-theme-name=Old\r\n", "[Settings]\r\ngtk-theme-name=Red\r\n"},
        {"[Settings]", "[Settings]\ngtk-theme-name=Red\n"},
        {"  [Settings]  \n  gtk-theme-name=Old\n", "  [Settings]  \ngtk-theme-name=Red\n"},
        // A byte-order mark, with which GLib reads no key file, goes.
        {"\xef\xbb\xbf[Settings]\ngtk-theme-name=Blue\n", "[Settings]\ngtk-theme-name=Red\n"},
        {"\xef\xbb\xbf\xef\xbb\xbf[Settings]\n", "[Settings]\ngtk-theme-name=Red\n"},
        // GLib reads a line up to a NUL byte in it; form feeds are blanks.
        {std::string("[Settings]\n[Settings]\0x\ngtk-theme-name=Old\n", 43),
         std::string("[Settings]\n[Settings]\0x\ngtk-theme-name=Red\n", 43)},
        {"[Settings]\n\fgtk-theme-name=Old\n", "[Settings]\ngtk-theme-name=Red\n"},
        // A CR that ends the file stays part of its last line's text.
        {"[Other]\nk=v\r", "[Other]\nk=v\r\r\n[Settings]\ngtk-theme-name=Red\n"},
        // ... but a vertical tab is part of a key name for GLib: another key.
        {"[Settings]\ngtk-theme-name\v=Old\n", "[Settings]\ngtk-theme-name=Red\ngtk-theme-name\v=Old\n"},
    };
    for (const auto& [before, after] : cases)
        EXPECT_EQ(with_gtk_theme_name(before, "Red"), after) << before;
    // Values as GLib's key files escape them.
    EXPECT_EQ(with_gtk_theme_name("", " Deep \\ Ocean"), "[Settings]\ngtk-theme-name=\\sDeep \\\\ Ocean\n");
}

// This format has no groups, so a setting is found by its name at the start of a line, after any
// blanks. The name must match whole: Net/ThemeNameX is another setting and keeps its line.
TEST(Gtk3Settings, ThemeNameInXsettingsd)
{
    // A matching line is written anew with one space and no indent, its CRLF kept. If the name is
    // absent, the line goes at the end, after a last line without a newline has been given one.
    const std::pair<std::string, std::string> cases[] = {
        {"", "Net/ThemeName \"Red\"\n"},
        {"Xft/DPI 98304", "Xft/DPI 98304\nNet/ThemeName \"Red\"\n"},
        {"# Net/ThemeName \"x\"\nNet/ThemeName \"Old\"\nNet/ThemeNameX 1\n",
         "# Net/ThemeName \"x\"\nNet/ThemeName \"Red\"\nNet/ThemeNameX 1\n"},
        {"  Net/ThemeName\t\"Old\"\r\nXft/DPI 1\r\n", "Net/ThemeName \"Red\"\r\nXft/DPI 1\r\n"},
    };
    for (const auto& [before, after] : cases)
        EXPECT_EQ(with_xsettings_theme_name(before, "Red"), after) << before;
    EXPECT_EQ(with_xsettings_theme_name("", "a \"q\" \\ b"), "Net/ThemeName \"a \\\"q\\\" \\\\ b\"\n");
}

// Any group and key (qt5ct's [Appearance], an index.theme's [Icon Theme]):
// only that key's lines change; other groups, keys and comments byte for byte.
TEST(Gtk3Settings, KeyFileSettingInItsGroup)
{
    // The group is part of each case, since the same key may stand in several groups of one text.
    struct Case {
        std::string group, before, after;
    };
    // The header must match whole, so [Icon Theme X] does not count as [Icon Theme], and
    // Inherits[de] is a key apart from Inherits. An added group takes the line end of the first
    // line: "; c\n" before CRLF lines gives LF, while a first line "[Other]\r\n" gives CRLF. In
    // the qt5ct text, "\\0" is a backslash and a digit, not a NUL, so the literal is not cut
    // short.
    const Case cases[] = {
        {"Icon Theme", "", "[Icon Theme]\nInherits=New\n"},
        {"Icon Theme", "[Icon Theme]\nName=Default\nComment=Mine\nInherits=Old\nHidden=true\n",
         "[Icon Theme]\nName=Default\nComment=Mine\nInherits=New\nHidden=true\n"},
        {"Icon Theme", "[Icon Theme]\nInherits = Old,hicolor\nInherits[de]=Alt\n",
         "[Icon Theme]\nInherits=New\nInherits[de]=Alt\n"},
        {"Icon Theme", "# made by hand\n[Icon Theme]\n# Inherits=Old\nName=x\n",
         "# made by hand\n[Icon Theme]\nInherits=New\n# Inherits=Old\nName=x\n"},
        // The key in another group is another setting.
        {"Icon Theme", "[Other]\nInherits=Keep\n[Icon Theme]\nInherits=Old\n[After]\nInherits=Keep\n",
         "[Other]\nInherits=Keep\n[Icon Theme]\nInherits=New\n[After]\nInherits=Keep\n"},
        {"Icon Theme", "[Other]\nInherits=Keep\n", "[Other]\nInherits=Keep\n[Icon Theme]\nInherits=New\n"},
        {"Icon Theme", "[Icon Theme X]\nInherits=Keep\n", "[Icon Theme X]\nInherits=Keep\n[Icon Theme]\nInherits=New\n"},
        {"Icon Theme", "; c\n[Other]\r\nk=v\r\n", "; c\n[Other]\r\nk=v\r\n[Icon Theme]\nInherits=New\n"},
        {"Icon Theme", "[Other]\r\nk=v\r\n", "[Other]\r\nk=v\r\n[Icon Theme]\r\nInherits=New\r\n"},
        {"Icon Theme", "[Other]\nk=v", "[Other]\nk=v\n[Icon Theme]\nInherits=New\n"},
        // qt5ct.conf: [Appearance] beside [Fonts] and [Interface].
        {"Appearance",
         "[Appearance]\ncolor_scheme_path=/usr/share/qt5ct/colors/airy.conf\ncustom_palette=false\n"
         "icon_theme=Old\nstandard_dialogs=default\nstyle=Fusion\n\n[Fonts]\n"
         "fixed=@Variant(\\0\\0\\0@\\0\\0\\0\\x12\\0M\\0o\\0n\\0o)\ngeneral=\"Sans,10,-1,5,50,0,0,0,0,0\"\n\n"
         "[Interface]\nicon_theme=Keep\n",
         "[Appearance]\ncolor_scheme_path=/usr/share/qt5ct/colors/airy.conf\ncustom_palette=false\n"
         "icon_theme=New\nstandard_dialogs=default\nstyle=Fusion\n\n[Fonts]\n"
         "fixed=@Variant(\\0\\0\\0@\\0\\0\\0\\x12\\0M\\0o\\0n\\0o)\ngeneral=\"Sans,10,-1,5,50,0,0,0,0,0\"\n\n"
         "[Interface]\nicon_theme=Keep\n"},
        {"Appearance", "[Fonts]\ngeneral=x\n[Appearance]\nstyle=Fusion\n",
         "[Fonts]\ngeneral=x\n[Appearance]\nicon_theme=New\nstyle=Fusion\n"},
    };
    for (const Case& c : cases) {
        // The key follows from the group. A case with a group other than these two would be tested
        // with Inherits.
        const std::string key = c.group == "Appearance" ? "icon_theme" : "Inherits";
        EXPECT_EQ(with_key_file_setting(c.before, c.group, key, "New"), c.after) << c.before;
    }
}

// A key taken out of [Settings] alone: every other line as it was.
TEST(Gtk3Settings, SettingTakenOut)
{
    // The key is matched to its end: the same name with "-x" after it is another key and stays.
    const std::string key = "gtk-application-prefer-dark-theme";
    // The line goes together with its line end, and each repeat of it goes too, but the header
    // stays even when its group is left empty. Where there is nothing to take out, the text comes
    // back unchanged: "[Settings]\nx=1" gets no final newline, unlike in the functions that set a
    // value.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"[Settings]\ngtk-application-prefer-dark-theme=true\n", "[Settings]\n"},
        {"# mine\n[Settings]\r\ngtk-theme-name=A\r\n gtk-application-prefer-dark-theme = 1\r\ngtk-font-name=B\r\n",
         "# mine\n[Settings]\r\ngtk-theme-name=A\r\ngtk-font-name=B\r\n"},
        {"[Settings]\n#gtk-application-prefer-dark-theme=1\n", "[Settings]\n#gtk-application-prefer-dark-theme=1\n"},
        {"[Settings]\ngtk-application-prefer-dark-theme=1\ngtk-application-prefer-dark-theme=0", "[Settings]\n"},
        {"[Other]\ngtk-application-prefer-dark-theme=1\n[Settings]\nx=1\n",
         "[Other]\ngtk-application-prefer-dark-theme=1\n[Settings]\nx=1\n"},
        {"[Settings]\ngtk-application-prefer-dark-theme-x=1\n", "[Settings]\ngtk-application-prefer-dark-theme-x=1\n"},
        {"[Settings]\nx=1", "[Settings]\nx=1"},
    };
    for (const auto& [before, after] : cases)
        EXPECT_EQ(without_gtk_setting(before, key), after) << before;
}

// The icon and cursor themes in xsettingsd's file: their own lines set,
// Net/ThemeName and every other line as they were.
TEST(Gtk3Settings, LookSettingsInXsettingsd)
{
    // The setting's name varies here, as with_xsetting works for any name, where
    // with_xsettings_theme_name sets Net/ThemeName alone.
    struct Case {
        std::string name, before, after;
    };
    // The value may follow the name with no blank between, as in Gtk/CursorThemeName"Old"; the new
    // line has one space. Gtk/CursorThemeSize shares only the start of the name and does not count
    // as the setting, so the new line is added after it, with CRLF as in the rest of that text.
    const Case cases[] = {
        {"Net/IconThemeName", "Net/ThemeName \"T\"\n", "Net/ThemeName \"T\"\nNet/IconThemeName \"New\"\n"},
        {"Net/IconThemeName", "Net/ThemeName \"T\"\nNet/IconThemeName \"Old\"\nXft/DPI 98304\n",
         "Net/ThemeName \"T\"\nNet/IconThemeName \"New\"\nXft/DPI 98304\n"},
        {"Net/IconThemeName", "# Net/IconThemeName \"x\"\n\tNet/IconThemeName\t\"Old\"\r\nNet/IconThemeNameX 1\r\n",
         "# Net/IconThemeName \"x\"\nNet/IconThemeName \"New\"\r\nNet/IconThemeNameX 1\r\n"},
        {"Net/IconThemeName", "Net/ThemeName \"T\"", "Net/ThemeName \"T\"\nNet/IconThemeName \"New\"\n"},
        {"Gtk/CursorThemeName", "Net/ThemeName \"T\"\r\nGtk/CursorThemeSize 24\r\n",
         "Net/ThemeName \"T\"\r\nGtk/CursorThemeSize 24\r\nGtk/CursorThemeName \"New\"\r\n"},
        {"Gtk/CursorThemeName", "Gtk/CursorThemeName \"Old\"\nNet/ThemeName \"T\"\nNet/CursorBlink 1\n",
         "Gtk/CursorThemeName \"New\"\nNet/ThemeName \"T\"\nNet/CursorBlink 1\n"},
        {"Gtk/CursorThemeName", "Gtk/CursorThemeName\"Old\"\n", "Gtk/CursorThemeName \"New\"\n"},
    };
    // The value goes through xsettings_string first, which makes it a string of this format;
    // numbers, such as the one for Xft/DPI, stand there without quotes.
    for (const Case& c : cases)
        EXPECT_EQ(with_xsetting(c.before, c.name, xsettings_string("New")), c.after) << c.before;
    // Only the double quotes are escaped here; the apostrophe and the dollar sign go in as they
    // are.
    EXPECT_EQ(with_xsetting("", "Net/IconThemeName", xsettings_string("it's \"x\" $y")),
              "Net/IconThemeName \"it's \\\"x\\\" $y\"\n");
}
