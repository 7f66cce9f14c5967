// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// GTK 3's own icon lookup for the tests: for each line of standard input,
// icon names separated by blanks, the file that gtk_icon_theme_choose_icon
// picks in the theme THEME at SIZE pixels ("" for none), one a line.
// Needs no display.
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: gtk3_icon_probe THEME SIZE < names\n");
        return 2;
    }
    GtkIconTheme* theme = gtk_icon_theme_new();
    gtk_icon_theme_set_custom_theme(theme, argv[1]);
    const int size = atoi(argv[2]);
    char line[8192];
    while (fgets(line, sizeof line, stdin)) {
        line[strcspn(line, "\n")] = '\0';
        gchar** names = g_strsplit(line, " ", -1);
        GtkIconInfo* info = gtk_icon_theme_choose_icon(theme, (const gchar**)names, size, 0);
        const gchar* file = info != NULL ? gtk_icon_info_get_filename(info) : NULL;
        printf("%s\n", file != NULL ? file : "");
        if (info != NULL)
            g_object_unref(info);
        g_strfreev(names);
    }
    g_object_unref(theme);
    return 0;
}
