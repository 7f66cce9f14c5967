/* SPDX-License-Identifier: GPL-2.0-or-later
 * Copyright (C) 2026 The quillfold developers */
/* GLib's own launch of a desktop entry with one file, for tests that
 * compare the program and arguments it starts.
 * Usage: glib_launch_probe DESKTOP-FILE FILE
 * Launches the entry with FILE as a GFile (g_app_info_launch); status 1
 * with GLib's message when it cannot. */
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <stdio.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: glib_launch_probe DESKTOP-FILE FILE\n");
        return 2;
    }
    GDesktopAppInfo* app = g_desktop_app_info_new_from_filename(argv[1]);
    if (app == NULL) {
        fprintf(stderr, "glib_launch_probe: %s: not a desktop entry GLib reads\n", argv[1]);
        return 1;
    }
    GFile* file = g_file_new_for_path(argv[2]);
    GList* files = g_list_append(NULL, file);
    GError* error = NULL;
    const gboolean launched = g_app_info_launch(G_APP_INFO(app), files, NULL, &error);
    if (!launched)
        fprintf(stderr, "glib_launch_probe: %s\n", error->message);
    g_clear_error(&error);
    g_list_free(files);
    g_object_unref(file);
    g_object_unref(app);
    return launched ? 0 : 1;
}
