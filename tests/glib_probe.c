/* SPDX-License-Identifier: GPL-2.0-or-later
 * Copyright (C) 2026 The quillfold developers */
/* What GLib itself makes of names and URIs, for tests that compare.
 * Usage: glib_probe guess|uri|apps, then one input a line on standard input.
 *   guess: the content type g_content_type_guess gives a file name with
 *          no data (what a GTK program shows), "" when no glob matched;
 *   uri:   the path g_filename_from_uri gives, in hex, and its host name
 *          ("-" for none), or "refused";
 *   apps:  for a MIME type, the desktop IDs of its default application
 *          (g_app_info_get_default_for_type), of all its applications
 *          (g_app_info_get_all_for_type) and of the recommended ones
 *          (g_app_info_get_recommended_for_type): three fields split by a
 *          blank, each a list of IDs in hex split by commas, "-" for none.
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

static void print_hex(const char* text)
{
    for (const char* p = text; *p != '\0'; ++p)
        printf("%02x", (unsigned char)*p);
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
    print_hex(path);
    printf(" %s\n", host != NULL ? host : "-");
    g_free(path);
    g_free(host);
}

/* The IDs of `infos` as one field; frees the list. */
static void print_ids(GList* infos)
{
    if (infos == NULL)
        printf("-");
    for (GList* at = infos; at != NULL; at = at->next) {
        const char* id = g_app_info_get_id(at->data);
        print_hex(id != NULL ? id : "");
        if (at->next != NULL)
            printf(",");
    }
    g_list_free_full(infos, g_object_unref);
}

static void apps(const char* type)
{
    GAppInfo* info = g_app_info_get_default_for_type(type, FALSE);
    print_ids(info != NULL ? g_list_append(NULL, info) : NULL);
    printf(" ");
    print_ids(g_app_info_get_all_for_type(type));
    printf(" ");
    print_ids(g_app_info_get_recommended_for_type(type));
    printf("\n");
}

int main(int argc, char** argv)
{
    const char* const modes[] = {"guess", "uri", "apps"};
    int mode = -1;
    for (int i = 0; argc == 2 && i < 3; ++i) {
        if (strcmp(argv[1], modes[i]) == 0)
            mode = i;
    }
    if (mode < 0) {
        fprintf(stderr, "usage: glib_probe guess|uri|apps < lines\n");
        return 2;
    }
    char line[8192];
    while (fgets(line, sizeof line, stdin) != NULL) {
        line[strcspn(line, "\n")] = '\0';
        if (mode == 0)
            guess(line);
        else if (mode == 1)
            from_uri(line);
        else
            apps(line);
        fflush(stdout);
    }
    return 0;
}
