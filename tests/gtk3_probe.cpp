// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// A GTK 3 program for the tests: shows a window and prints its background
// colour at start and each time its style changes. With --look it also
// prints "icons NAME" and "cursors NAME", its icon and cursor theme
// settings, at start and each time they change. With --fonts it prints
// its font settings (probe_fonts.h).
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>

#include "probe_fonts.h"

static void print_colour(GtkWidget* widget)
{
    GdkRGBA* colour = NULL;
    gtk_style_context_get(gtk_widget_get_style_context(widget), GTK_STATE_FLAG_NORMAL, "background-color", &colour,
                          NULL);
    if (colour) {
        printf("bg #%02x%02x%02x\n", (int)(colour->red * 255 + 0.5), (int)(colour->green * 255 + 0.5),
               (int)(colour->blue * 255 + 0.5));
        gdk_rgba_free(colour);
    }
    fflush(stdout);
}

static void on_style_updated(GtkWidget* widget, gpointer)
{
    print_colour(widget);
}

static gboolean on_mapped(GtkWidget* widget, GdkEvent*, gpointer)
{
    printf("mapped\n");
    print_colour(widget);
    return FALSE;
}

static void print_look(GtkSettings* settings, GParamSpec*, gpointer)
{
    gchar* icons = NULL;
    gchar* cursors = NULL;
    g_object_get(settings, "gtk-icon-theme-name", &icons, "gtk-cursor-theme-name", &cursors, NULL);
    printf("icons %s\ncursors %s\n", icons ? icons : "", cursors ? cursors : "");
    fflush(stdout);
    g_free(icons);
    g_free(cursors);
}

int main(int argc, char** argv)
{
    gtk_init(&argc, &argv);
    if (argc > 1 && strcmp(argv[1], "--look") == 0) {
        GtkSettings* settings = gtk_settings_get_default();
        print_look(settings, NULL, NULL);
        g_signal_connect(settings, "notify::gtk-icon-theme-name", G_CALLBACK(print_look), NULL);
        g_signal_connect(settings, "notify::gtk-cursor-theme-name", G_CALLBACK(print_look), NULL);
    }
    if (argc > 1 && strcmp(argv[1], "--fonts") == 0)
        probe_watch_fonts(gtk_settings_get_default());
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "probe3");
    gtk_window_set_default_size(GTK_WINDOW(window), 200, 100);
    g_signal_connect(window, "style-updated", G_CALLBACK(on_style_updated), NULL);
    g_signal_connect(window, "map-event", G_CALLBACK(on_mapped), NULL);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
