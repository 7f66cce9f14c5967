// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include <gtest/gtest.h>

#include <sstream>

#include "gtkrc.hpp"

namespace {

const std::string kMarker = "\n###-- Added by tintswap don't change anything before this line";

struct Switch {
    std::string file;
    std::string trace;
};

Switch switch_to(const std::string& dir, const std::string& old)
{
    std::ostringstream trace;
    std::string file = new_rc(dir, clean_rc(old, &trace));
    return {file, trace.str()};
}

} // namespace

TEST(Gtkrc, MarkerText)
{
    EXPECT_EQ(std::string(Warning), kMarker);
    EXPECT_EQ(sizeof Warning, 64u);
}

TEST(Gtkrc, WorkedExampleFooThenBarThenBar)
{
    const std::string original = "gtk-font-name = \"Sans 10\"\n"
                                 "include \"/usr/share/themes/Old/gtk-2.0/gtkrc\"\n"
                                 "gtk-toolbar-style = GTK_TOOLBAR_ICONS\n";
    const std::string kept = "gtk-font-name = \"Sans 10\"\n"
                             "#include \"/usr/share/themes/Old/gtk-2.0/gtkrc\"\n"
                             "gtk-toolbar-style = GTK_TOOLBAR_ICONS\n";
    Switch foo = switch_to("/home/user/.themes/Foo", original);
    EXPECT_EQ(foo.file, "include \"/home/user/.themes/Foo/gtk-2.0/gtkrc\"" + kMarker + "\n\n" + kept);
    EXPECT_EQ(foo.trace, "Comment out 'includes' [.]\n -*- Deleting inital newlines and spaces []\n");

    Switch bar = switch_to("/usr/share/themes/Bar", foo.file);
    EXPECT_EQ(bar.file, "include \"/usr/share/themes/Bar/gtk-2.0/gtkrc\"" + kMarker + "\n\n" + kept);
    EXPECT_EQ(bar.trace, "Comment out 'includes' []\n -*- Deleting inital newlines and spaces [..]\n");

    EXPECT_EQ(switch_to("/usr/share/themes/Bar", bar.file).file, bar.file);
}

TEST(Gtkrc, CleaningRules)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"include \"a\"\ninclude \"b\"\n", "#include \"a\"\n#include \"b\"\n"},
        {"x\n#include \"old\"\n", "x\n#include \"old\"\n"},           // commented once only
        {"x\nincludes = 1\n", "x\n#includes = 1\n"},                  // any word starting so, at the line start
        {"\n \n\tx", "\tx"},                                          // tabs stop the removal
        {"head" + kMarker + "\nmid" + kMarker + "\ntail", "mid" + kMarker + "\ntail"},  // first marker only
        {"include \"t\"" + kMarker + "\n\n \n\n", ""},
        {"a" + kMarker + "include x", "#include x"},
        // A marker on the first line, with no newline before it.
        {"###-- Added by tintswap don't change anything before this line\n\nkeep", "keep"},
        // Wherever GTK+ reads an include statement, it is commented out.
        {"x\n  include \"a\"\n\tinclude \"b\"\n", "x\n  #include \"a\"\n\t#include \"b\"\n"},
        {"  include \"a\"\n", "#include \"a\"\n"},
        {"gtk-font-name = \"Sans 10\" include \"a\"\nnext\n", "gtk-font-name = \"Sans 10\" #include \"a\"\nnext\n"},
        {"/* old */ include \"a\"\n", "/* old */ #include \"a\"\n"},
        {"/* one\n two */include \"a\"\n", "/* one\n two */#include \"a\"\n"},
        {"x include\"a\"\n", "x #include\"a\"\n"},
        {"x include 'a'\n", "x #include 'a'\n"},
        // ... and nowhere else.
        {"gtk-key-theme-name = \"include\" # include this\n", "gtk-key-theme-name = \"include\" # include this\n"},
        {"/* include \"a\"\n include \"b\" */\n", "/* include \"a\"\n include \"b\" */\n"},
        {"x = \"a \\\" include\"\n", "x = \"a \\\" include\"\n"},
        {"my-include = 1\nx_include = 2\n", "my-include = 1\nx_include = 2\n"},
        {"style \"s\" { bg[NORMAL] = \"#fff\" }\n", "style \"s\" { bg[NORMAL] = \"#fff\" }\n"},
        // CRLF files: their line ends stay, and leading empty lines go.
        {"\r\nx\r\ninclude \"a\"\r\n", "x\r\n#include \"a\"\r\n"},
        {"\rx", "\rx"},
    };
    for (const auto& [old, cleaned] : cases)
        EXPECT_EQ(clean_rc(old, nullptr), cleaned) << old;
}

TEST(Gtkrc, CrlfFilesKeepTheirLineEnds)
{
    const std::string old = "gtk-font-name = \"Sans 10\"\r\ninclude \"/old/gtkrc\"\r\n";
    ASSERT_TRUE(uses_crlf(old));
    EXPECT_FALSE(uses_crlf("a\nb\r\n"));
    const std::string once = new_rc("/t/A", clean_rc(old, nullptr), true);
    const std::string crlfMarker = "\r\n###-- Added by tintswap don't change anything before this line\r\n\r\n";
    EXPECT_EQ(once, "include \"/t/A/gtk-2.0/gtkrc\"" + crlfMarker +
                        "gtk-font-name = \"Sans 10\"\r\n#include \"/old/gtkrc\"\r\n");
    const std::string twice = new_rc("/t/B", clean_rc(once, nullptr), uses_crlf(once));
    EXPECT_EQ(twice, "include \"/t/B/gtk-2.0/gtkrc\"" + crlfMarker +
                         "gtk-font-name = \"Sans 10\"\r\n#include \"/old/gtkrc\"\r\n");
}

TEST(Gtkrc, EmptyFileGivesTheSameAsNone)
{
    std::ostringstream trace;
    EXPECT_EQ(new_rc("/t", clean_rc("", &trace)), "include \"/t/gtk-2.0/gtkrc\"" + kMarker + "\n\n");
    EXPECT_EQ(trace.str(), "Comment out 'includes' []\n -*- Deleting inital newlines and spaces []\n");
}

TEST(Gtkrc, QuotesAndBackslashesInTheThemeDirectory)
{
    EXPECT_EQ(new_rc("/t/a \"b\" \\c", ""), "include \"/t/a \\\"b\\\" \\\\c/gtk-2.0/gtkrc\"" + kMarker + "\n\n");
    EXPECT_EQ(new_rc("/t/%1%", "%2%"), "include \"/t/%1%/gtk-2.0/gtkrc\"" + kMarker + "\n\n%2%");
}

// What appearance tools leave: gtk-theme-name names the pick, wherever GTK+
// reads it as a setting and however it is written on its line; the include
// of ~/.gtkrc-2.0.mine stays in effect; everything else as before.
TEST(Gtkrc, OtherToolsLinesNameThePick)
{
    const std::pair<std::string, std::string> cases[] = {
        {"gtk-theme-name=\"Old\"\n", "gtk-theme-name=\"New \\\"1\\\"\"\n"},
        {"gtk-theme-name = \"Old\"\r\n", "gtk-theme-name = \"New \\\"1\\\"\"\r\n"},
        {"x\n  gtk-theme-name\t=\t'Old' # a comment\n", "x\n  gtk-theme-name\t=\t\"New \\\"1\\\"\" # a comment\n"},
        {"gtk-theme-name: \"Old\"\n", "gtk-theme-name: \"New \\\"1\\\"\"\n"},
        {"gtk-theme-name = \"O\\\"ld\" gtk-font-name = \"Sans\"\n",
         "gtk-theme-name = \"New \\\"1\\\"\" gtk-font-name = \"Sans\"\n"},
        // Not a setting of its own, or not on one line: as it was.
        {"# gtk-theme-name=\"Old\"\n", "# gtk-theme-name=\"Old\"\n"},
        {"/* gtk-theme-name=\"Old\" */\n", "/* gtk-theme-name=\"Old\" */\n"},
        {"x = \"gtk-theme-name=\\\"Old\\\"\"\n", "x = \"gtk-theme-name=\\\"Old\\\"\"\n"},
        {"my-gtk-theme-name=\"Old\"\n", "my-gtk-theme-name=\"Old\"\n"},
        {"gtk-theme-name-x=\"Old\"\n", "gtk-theme-name-x=\"Old\"\n"},
        // As GTK+ reads it too: over lines and comments, with "_" for "-".
        {"gtk-theme-name =\n\"Old\"\n", "gtk-theme-name =\n\"New \\\"1\\\"\"\n"},
        {"gtk-theme-name\n= \"Old\"\n", "gtk-theme-name\n= \"New \\\"1\\\"\"\n"},
        {"gtk-theme-name = /* x */ \"Old\"\n", "gtk-theme-name = /* x */ \"New \\\"1\\\"\"\n"},
        {"gtk-theme-name # x\n = \"Old\"\n", "gtk-theme-name # x\n = \"New \\\"1\\\"\"\n"},
        {"gtk_theme_name = \"Old\"\n", "gtk_theme_name = \"New \\\"1\\\"\"\n"},
        {"gtk-theme-name = \"Old\n", "gtk-theme-name = \"Old\n"},  // a string that does not end
        // An include in between is commented out, and GTK+ then reads past it.
        {"gtk-theme-name\ninclude \"x\"\n= \"Old\"\n", "gtk-theme-name\n#include \"x\"\n= \"New \\\"1\\\"\"\n"},
        {"gtk-key-theme-name=\"Emacs\"\n", "gtk-key-theme-name=\"Emacs\"\n"},
        // The user's own file stays included; other includes do not.
        {"include \"/home/u/.gtkrc-2.0.mine\"\n", "include \"/home/u/.gtkrc-2.0.mine\"\n"},
        {"include '/home/u/.gtkrc-2.0.mine'\n", "include '/home/u/.gtkrc-2.0.mine'\n"},
        {"include \"/home/u/.gtkrc-2.0.mine.bak\"\n", "#include \"/home/u/.gtkrc-2.0.mine.bak\"\n"},
        {"include \"/home/u/x.gtkrc-2.0.mine/gtkrc\"\n", "#include \"/home/u/x.gtkrc-2.0.mine/gtkrc\"\n"},
        {"include \"/usr/share/themes/Old/gtk-2.0/gtkrc\"\n", "#include \"/usr/share/themes/Old/gtk-2.0/gtkrc\"\n"},
    };
    for (const auto& [old, cleaned] : cases)
        EXPECT_EQ(clean_rc(old, nullptr, "New \"1\""), cleaned) << old;
    // Without a name, the setting stays as it was.
    EXPECT_EQ(clean_rc("gtk-theme-name=\"Old\"\n", nullptr), "gtk-theme-name=\"Old\"\n");
}

// One setting of the look set, wherever GTK+ reads it as a setting; every
// other byte kept, include statements too; else a line added at the end.
TEST(Gtkrc, SettingTakesTheNewValue)
{
    const std::string icons = "gtk-icon-theme-name";
    const std::pair<std::string, std::string> cases[] = {
        {"gtk-icon-theme-name = \"Old\"\n", "gtk-icon-theme-name = \"New\"\n"},
        {"gtk-icon-theme-name=\"Old\"\n", "gtk-icon-theme-name=\"New\"\n"},
        {"gtk-icon-theme-name: \"Old\"\n", "gtk-icon-theme-name: \"New\"\n"},
        {"gtk-icon-theme-name = 'Old'\n", "gtk-icon-theme-name = \"New\"\n"},
        {"gtk-icon-theme-name = \"O\\\"l\\\\d\"\n", "gtk-icon-theme-name = \"New\"\n"},
        {"gtk_icon_theme_name = \"Old\"\n", "gtk_icon_theme_name = \"New\"\n"},
        {"gtk-icon_theme-name = \"Old\"\n", "gtk-icon_theme-name = \"New\"\n"},
        {"  gtk-icon-theme-name\t=\t\"Old\" # mine\n", "  gtk-icon-theme-name\t=\t\"New\" # mine\n"},
        // Over lines and comments, as GTK+'s scanner reads it.
        {"gtk-icon-theme-name =\n  \"Old\"\n", "gtk-icon-theme-name =\n  \"New\"\n"},
        {"gtk-icon-theme-name\n= \"Old\"\n", "gtk-icon-theme-name\n= \"New\"\n"},
        {"gtk-icon-theme-name /* was */ = # x\n \"Old\"\n", "gtk-icon-theme-name /* was */ = # x\n \"New\"\n"},
        // Each time it is set.
        {"gtk-icon-theme-name=\"A\"\nx=1\ngtk-icon-theme-name=\"B\"\n",
         "gtk-icon-theme-name=\"New\"\nx=1\ngtk-icon-theme-name=\"New\"\n"},
        {"gtk-font-name = \"Sans\" gtk-icon-theme-name = \"Old\" gtk-key-theme-name = \"Emacs\"\n",
         "gtk-font-name = \"Sans\" gtk-icon-theme-name = \"New\" gtk-key-theme-name = \"Emacs\"\n"},
        // Other settings and the include statements as they were.
        {"include \"/usr/share/themes/T/gtk-2.0/gtkrc\"\ngtk-icon-theme-name=\"Old\"\ninclude \"/h/.gtkrc-2.0.mine\"\n",
         "include \"/usr/share/themes/T/gtk-2.0/gtkrc\"\ngtk-icon-theme-name=\"New\"\ninclude \"/h/.gtkrc-2.0.mine\"\n"},
        {"gtk-icon-theme-name = \"Old\"\r\ngtk-font-name = \"Sans 10\"\r\n",
         "gtk-icon-theme-name = \"New\"\r\ngtk-font-name = \"Sans 10\"\r\n"},
        {"gtk-theme-name=\"Old\"\ngtk-icon-theme-name=\"Old\"\n", "gtk-theme-name=\"Old\"\ngtk-icon-theme-name=\"New\"\n"},
        // Not a setting of its own: untouched, and the setting added.
        {"# gtk-icon-theme-name = \"Old\"\n", "# gtk-icon-theme-name = \"Old\"\ngtk-icon-theme-name = \"New\"\n"},
        {"/* gtk-icon-theme-name = \"Old\"\n */\n",
         "/* gtk-icon-theme-name = \"Old\"\n */\ngtk-icon-theme-name = \"New\"\n"},
        {"gtk-key-theme-name = \"gtk-icon-theme-name = \\\"Old\\\"\"\n",
         "gtk-key-theme-name = \"gtk-icon-theme-name = \\\"Old\\\"\"\ngtk-icon-theme-name = \"New\"\n"},
        {"x = 'gtk-icon-theme-name = \"Old\"'\n", "x = 'gtk-icon-theme-name = \"Old\"'\ngtk-icon-theme-name = \"New\"\n"},
        {"my-gtk-icon-theme-name = \"Old\"\n", "my-gtk-icon-theme-name = \"Old\"\ngtk-icon-theme-name = \"New\"\n"},
        {"gtk-icon-theme-name-x = \"Old\"\n", "gtk-icon-theme-name-x = \"Old\"\ngtk-icon-theme-name = \"New\"\n"},
        {"gtk-icon-theme-name = \"Old\n", "gtk-icon-theme-name = \"Old\ngtk-icon-theme-name = \"New\"\n"},
        // Absent: a line at the end, in the file's line ends.
        {"", "gtk-icon-theme-name = \"New\"\n"},
        {"gtk-font-name = \"Sans 10\"\n", "gtk-font-name = \"Sans 10\"\ngtk-icon-theme-name = \"New\"\n"},
        {"gtk-font-name = \"Sans 10\"", "gtk-font-name = \"Sans 10\"\ngtk-icon-theme-name = \"New\"\n"},
        {"gtk-font-name = \"Sans 10\"\r\n", "gtk-font-name = \"Sans 10\"\r\ngtk-icon-theme-name = \"New\"\r\n"},
        {"gtk-font-name = \"Sans 10\"\r\nx = 1", "gtk-font-name = \"Sans 10\"\r\nx = 1\r\ngtk-icon-theme-name = \"New\"\r\n"},
        {"include \"/t/gtk-2.0/gtkrc\"" + kMarker + "\n\n",
         "include \"/t/gtk-2.0/gtkrc\"" + kMarker + "\n\ngtk-icon-theme-name = \"New\"\n"},
        {"include \"/a/gtkrc\"\n", "include \"/a/gtkrc\"\ngtk-icon-theme-name = \"New\"\n"},
    };
    for (const auto& [before, after] : cases)
        EXPECT_EQ(with_rc_setting(before, icons, "New"), after) << before;
    // The value as a GTK+ string; the same for the cursor theme.
    EXPECT_EQ(with_rc_setting("", icons, "it's \"x\" $y \\"), "gtk-icon-theme-name = \"it's \\\"x\\\" $y \\\\\"\n");
    EXPECT_EQ(with_rc_setting("gtk-icon-theme-name = \"I\"\ngtk-cursor-theme-name='C'\n", "gtk-cursor-theme-name", "D"),
              "gtk-icon-theme-name = \"I\"\ngtk-cursor-theme-name=\"D\"\n");
    // A second switch changes nothing more.
    const std::string once = with_rc_setting("gtk-font-name = \"Sans\"", icons, "New");
    EXPECT_EQ(with_rc_setting(once, icons, "New"), once);
}
