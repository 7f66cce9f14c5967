/* SPDX-License-Identifier: GPL-2.0-or-later
 * Copyright (C) 2026 The quillfold developers */
/* What GLib itself makes of names and URIs, for tests that compare.
 * Usage: glib_probe guess|uri, then one input a line on standard input.
 *   guess: the content type g_content_type_guess gives a file name with
 *          no data (what a GTK program shows), "" when no glob matched;
 *   uri:   the path g_filename_from_uri gives, in hex, and its host name
 *          ("-" for none), or "refused".
 * One output line an input line. */
#include <gio/gio.h>
#include <stdio.h>
#include <string.h>

static void guess(const char* name)
{
    gboolean uncertain = FALSE;
    gchar* type = g_content_type_guess(name, NULL, 0, &uncertain);
    /* No glob matched: the unknown type, flagged uncertain. */
    gboolean none = uncertain && strcmp(type, "application/octet-stream") == 0;
    printf("%s\n", none ? "" : type);
    g_free(type);
}

static void from_uri(const char* uri)
{
    gchar* host = NULL;
    gchar* path = g_filename_from_uri(uri, &host, NULL);
    if (path == NULL) {
        g_free(host); /* set before a fault of the path is found */
        printf("refused\n");
        return;
    }
    for (const char* p = path; *p != '\0'; ++p)
        printf("%02x", (unsigned char)*p);
    printf(" %s\n", host != NULL ? host : "-");
    g_free(path);
    g_free(host);
}

int main(int argc, char** argv)
{
    if (argc != 2 || (strcmp(argv[1], "guess") != 0 && strcmp(argv[1], "uri") != 0)) {
        fprintf(stderr, "usage: glib_probe guess|uri < lines\n");
        return 2;
    }
    const gboolean names = strcmp(argv[1], "guess") == 0;
    char line[8192];
    while (fgets(line, sizeof line, stdin) != NULL) {
        line[strcspn(line, "\n")] = '\0';
        if (names)
            guess(line);
        else
            from_uri(line);
    }
    return 0;
}
