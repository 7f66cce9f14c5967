// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// A GTK+ 2.0 program for the tests: shows a window and prints its style's
// background colour at start and each time its style is set anew, and its
// icon theme ("icons NAME") at start and each time it changes. With
// --fonts it also prints its font settings (probe_fonts.h).
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>

#include "probe_fonts.h"

static void print_colour(GtkWidget* widget)
{
    GdkColor c = gtk_widget_get_style(widget)->bg[GTK_STATE_NORMAL];
    printf("bg #%04x%04x%04x\n", c.red, c.green, c.blue);
    fflush(stdout);
}

static void on_style_set(GtkWidget* widget, GtkStyle*, gpointer)
{
    print_colour(widget);
}

static void print_icons()
{
    gchar* icons = NULL;
    g_object_get(gtk_settings_get_default(), "gtk-icon-theme-name", &icons, NULL);
    printf("icons %s\n", icons ? icons : "");
    fflush(stdout);
    g_free(icons);
}

static void on_icons_set(GObject*, GParamSpec*, gpointer)
{
    print_icons();
}

static gboolean on_mapped(GtkWidget* widget, GdkEvent*, gpointer)
{
    gchar* font = NULL;
    g_object_get(gtk_settings_get_default(), "gtk-font-name", &font, NULL);
    printf("font %s\n", font ? font : "");
    g_free(font);
    printf("mapped\n");
    print_colour(widget);
    print_icons();
    g_signal_connect(gtk_settings_get_default(), "notify::gtk-icon-theme-name", G_CALLBACK(on_icons_set), NULL);
    return FALSE;
}

int main(int argc, char** argv)
{
    gtk_init(&argc, &argv);
    if (argc > 1 && strcmp(argv[1], "--fonts") == 0)
        probe_watch_fonts(gtk_settings_get_default());
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "probe");
    gtk_window_set_default_size(GTK_WINDOW(window), 200, 100);
    g_signal_connect(window, "style-set", G_CALLBACK(on_style_set), NULL);
    g_signal_connect(window, "map-event", G_CALLBACK(on_mapped), NULL);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
