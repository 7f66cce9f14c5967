// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
/* Records files as recently used, the way every GTK 3 program does: through
 * GtkRecentManager, which writes $XDG_DATA_HOME/recently-used.xbel itself.
 * Usage: recent_writer URI-OR-PATH...; a path is made a URI by GLib. Each
 * is added once the one before is in, a little later, so that their times
 * differ; then it waits for the manager to write the file. Prints "written"
 * and exits 0, or exits 1 when GTK did not write in time. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>

static gboolean written = FALSE;

static void on_changed(GtkRecentManager* manager, gpointer loop)
{
    (void)manager;
    written = TRUE;
    g_main_loop_quit(loop);
}

static gboolean on_timeout(gpointer loop)
{
    g_main_loop_quit(loop);
    return G_SOURCE_REMOVE;
}

/* Runs the main loop until `uri` is in the manager, for at most 10 s. */
static gboolean wait_for_item(GtkRecentManager* manager, const char* uri)
{
    gint64 until = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    GtkRecentInfo* info;
    while ((info = gtk_recent_manager_lookup_item(manager, uri, NULL)) == NULL) {
        if (g_get_monotonic_time() > until)
            return FALSE;
        g_main_context_iteration(NULL, FALSE);
        g_usleep(1000);
    }
    gtk_recent_info_unref(info);
    return TRUE;
}

int main(int argc, char** argv)
{
    gtk_init(&argc, &argv);
    GtkRecentManager* manager = gtk_recent_manager_get_default();
    GMainLoop* loop = g_main_loop_new(NULL, FALSE);
    g_signal_connect(manager, "changed", G_CALLBACK(on_changed), loop);
    for (int i = 1; i < argc; ++i) {
        gchar* uri = strncmp(argv[i], "file:", 5) == 0 || strstr(argv[i], "://") != NULL
                         ? g_strdup(argv[i])
                         : g_filename_to_uri(argv[i], NULL, NULL);
        if (uri == NULL) {
            fprintf(stderr, "recent_writer: no URI for %s\n", argv[i]);
            return 1;
        }
        if (i > 1)
            g_usleep(20000);  /* the next a little later */
        gtk_recent_manager_add_item(manager, uri);
        if (!wait_for_item(manager, uri)) {
            fprintf(stderr, "recent_writer: %s was not added\n", uri);
            return 1;
        }
        g_free(uri);
        written = FALSE;  /* a write from before this one holds too little */
    }
    /* The manager writes the file on its next "changed" (its own handler
     * runs first), which now holds every file. */
    g_timeout_add_seconds(10, on_timeout, loop);
    g_main_loop_run(loop);
    if (!written) {
        fprintf(stderr, "recent_writer: the manager did not write\n");
        return 1;
    }
    puts("written");
    return 0;
}
