// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
/* The floor for tintswap --look: the least a program can do for the same
 * job. It reads the user's settings.ini once (the current choices), lists
 * the GTK themes of $HOME/.themes and $XDG_DATA_DIRS/themes (one status
 * query each), the icon themes of $HOME/.local/share/icons, $HOME/.icons
 * and $XDG_DATA_DIRS/icons (each index.theme read and searched for
 * Directories= and Hidden=true) and the cursor themes (one status query of
 * cursors/), and prints the smallest menu PekWM takes: no sorting, no
 * quoting, no second name check. */
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static const char* home(void)
{
    return getenv("HOME") ? getenv("HOME") : ".";
}

static void gtk_themes(const char* dir)
{
    DIR* stream = opendir(dir);
    if (stream == NULL)
        return;
    int fd = dirfd(stream);
    struct dirent* d;
    char rc[4096];
    struct stat st;
    while ((d = readdir(stream)) != NULL) {
        if (d->d_name[0] == '.')
            continue;
        snprintf(rc, sizeof rc, "%s/gtk-3.0/gtk.css", d->d_name);
        if (fstatat(fd, rc, &st, 0) == 0 && S_ISREG(st.st_mode))
            printf("Entry = \"%s\" { Actions = \"Exec tintswap --gtk3 -s '%s'\" }\n", d->d_name, d->d_name);
    }
    closedir(stream);
}

static void icon_themes(const char* dir, int cursors)
{
    DIR* stream = opendir(dir);
    if (stream == NULL)
        return;
    int fd = dirfd(stream);
    struct dirent* d;
    char path[4096], text[65537];
    struct stat st;
    while ((d = readdir(stream)) != NULL) {
        if (d->d_name[0] == '.')
            continue;
        if (cursors) {
            snprintf(path, sizeof path, "%s/cursors", d->d_name);
            if (fstatat(fd, path, &st, 0) == 0 && S_ISDIR(st.st_mode))
                printf("Entry = \"%s\" { Actions = \"Exec tintswap --cursors -s '%s'\" }\n", d->d_name, d->d_name);
            continue;
        }
        snprintf(path, sizeof path, "%s/index.theme", d->d_name);
        int file = openat(fd, path, O_RDONLY);
        if (file < 0)
            continue;
        ssize_t n = read(file, text, sizeof text - 1);
        close(file);
        if (n <= 0)
            continue;
        text[n] = '\0';
        if (strstr(text, "\nDirectories=") && !strstr(text, "\nHidden=true"))
            printf("Entry = \"%s\" { Actions = \"Exec tintswap --icons -s '%s'\" }\n", d->d_name, d->d_name);
    }
    closedir(stream);
}

static void each_data_dir(const char* leaf, void (*list)(const char*, int), int arg)
{
    const char* dirs = getenv("XDG_DATA_DIRS");
    char copy[4096], path[4096];
    snprintf(copy, sizeof copy, "%s", dirs && *dirs ? dirs : "/usr/local/share:/usr/share");
    for (char* dir = strtok(copy, ":"); dir != NULL; dir = strtok(NULL, ":")) {
        snprintf(path, sizeof path, "%s/%s", dir, leaf);
        list(path, arg);
    }
}

static void gtk_list(const char* dir, int unused)
{
    (void)unused;
    gtk_themes(dir);
}

int main(void)
{
    char path[4096], text[65536];
    snprintf(path, sizeof path, "%s/.config/gtk-3.0/settings.ini", home());
    int file = open(path, O_RDONLY);
    if (file >= 0) {
        if (read(file, text, sizeof text) < 0)
            text[0] = '\0';
        close(file);
    }
    fputs("Dynamic {\nSubmenu = \"Icons\" {\n", stdout);
    snprintf(path, sizeof path, "%s/.local/share/icons", home());
    icon_themes(path, 0);
    snprintf(path, sizeof path, "%s/.icons", home());
    icon_themes(path, 0);
    each_data_dir("icons", icon_themes, 0);
    fputs("}\nSubmenu = \"Cursors\" {\n", stdout);
    snprintf(path, sizeof path, "%s/.local/share/icons", home());
    icon_themes(path, 1);
    snprintf(path, sizeof path, "%s/.icons", home());
    icon_themes(path, 1);
    each_data_dir("icons", icon_themes, 1);
    fputs("}\nSubmenu = \"Dark or light\" {\n}\nSubmenu = \"Fonts\" {\n}\n", stdout);
    snprintf(path, sizeof path, "%s/.themes", home());
    gtk_themes(path);
    each_data_dir("themes", gtk_list, 0);
    fputs("}\n", stdout);
    return 0;
}
