// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
/* A GTK 4 program for the tests: shows a window and prints "mapped", then
 * "colours BG FG", its theme's theme_bg_color and theme_fg_color as
 * #rrggbb, at start and each time its theme name changes. With --fonts it
 * also prints its font settings (probe_fonts.h). */
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>

#include "probe_fonts.h"

static GtkWidget* window;

static void print_hex(const char* name)
{
    GdkRGBA colour;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gboolean found = gtk_style_context_lookup_color(gtk_widget_get_style_context(window), name, &colour);
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (found)
        printf(" #%02x%02x%02x", (int)(colour.red * 255 + 0.5), (int)(colour.green * 255 + 0.5),
               (int)(colour.blue * 255 + 0.5));
    else
        printf(" none");
}

static gboolean print_colours(gpointer data)
{
    (void)data;
    printf("colours");
    print_hex("theme_bg_color");
    print_hex("theme_fg_color");
    printf("\n");
    fflush(stdout);
    return G_SOURCE_REMOVE;
}

static void on_theme(GObject* settings, GParamSpec* property, gpointer data)
{
    (void)settings;
    (void)property;
    (void)data;
    g_idle_add(print_colours, NULL);
}

static void on_map(GtkWidget* widget, gpointer data)
{
    (void)widget;
    (void)data;
    printf("mapped\n");
    print_colours(NULL);
}

int main(int argc, char** argv)
{
    gtk_init();
    if (argc > 1 && strcmp(argv[1], "--fonts") == 0)
        probe_watch_fonts(gtk_settings_get_default());
    window = gtk_window_new();
    gtk_window_set_title(GTK_WINDOW(window), "probe4");
    gtk_window_set_default_size(GTK_WINDOW(window), 200, 100);
    g_signal_connect(window, "map", G_CALLBACK(on_map), NULL);
    g_signal_connect(gtk_settings_get_default(), "notify::gtk-theme-name", G_CALLBACK(on_theme), NULL);
    gtk_window_present(GTK_WINDOW(window));
    for (;;)
        g_main_context_iteration(NULL, TRUE);
    return 0;
}
