#include <gtest/gtest.h>

#include "gtk3_settings.hpp"

TEST(Gtk3Settings, ThemeNameInSettingsIni)
{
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

TEST(Gtk3Settings, ThemeNameInXsettingsd)
{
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
