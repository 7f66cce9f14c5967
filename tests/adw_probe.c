// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
/* A libadwaita program for the tests: prints "dark=1" or "dark=0", whether
 * its style manager shows dark colours, at start and at each change. With
 * --fonts it prints its font settings instead (probe_fonts.h). */
#include <adwaita.h>
#include <stdio.h>
#include <string.h>

#include "probe_fonts.h"

static gboolean fonts = FALSE;

static void print_dark(AdwStyleManager* manager)
{
    printf("dark=%d\n", adw_style_manager_get_dark(manager) ? 1 : 0);
    fflush(stdout);
}

static void on_dark(AdwStyleManager* manager, GParamSpec* property, gpointer data)
{
    (void)property;
    (void)data;
    print_dark(manager);
}

static void on_activate(GApplication* app, gpointer data)
{
    (void)data;
    static gboolean started = FALSE;
    if (started)
        return;
    started = TRUE;
    g_application_hold(app);  /* runs without a window, until it is ended */
    if (fonts) {
        probe_watch_fonts(gtk_settings_get_default());
        return;
    }
    AdwStyleManager* manager = adw_style_manager_get_default();
    g_signal_connect(manager, "notify::dark", G_CALLBACK(on_dark), NULL);
    print_dark(manager);
}

int main(int argc, char** argv)
{
    if (argc > 1 && strcmp(argv[1], "--fonts") == 0) {
        fonts = TRUE;
        argv[1] = argv[0];
        --argc;
        ++argv;
    }
    AdwApplication* app = adw_application_new("org.quillfold.AdwProbe", G_APPLICATION_NON_UNIQUE);
    g_signal_connect(app, "activate", G_CALLBACK(on_activate), NULL);
    const int status = g_application_run(G_APPLICATION(app), argc, argv);
    g_object_unref(app);
    return status;
}
