// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
/* The floor for tintswap --list: the least a program can do for the same
 * job. It reads $GTK_DATA_PREFIX/share/themes (or /usr/share/themes) and
 * $HOME/.themes, checks each entry's gtk-2.0/gtkrc with one status query,
 * and prints the smallest menu that PekWM takes: one Exec entry a theme,
 * in the order found (no sorting, no quoting, no second name check). */
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

static void list(const char* dir)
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
        snprintf(rc, sizeof rc, "%s/gtk-2.0/gtkrc", d->d_name);
        if (fstatat(fd, rc, &st, 0) == 0 && S_ISREG(st.st_mode))
            printf("Entry = \"%s\" { Actions = \"Exec tintswap -s '%s'\" }\n", d->d_name, d->d_name);
    }
    closedir(stream);
}

int main(void)
{
    char dir[4096];
    const char* prefix = getenv("GTK_DATA_PREFIX");
    snprintf(dir, sizeof dir, "%s/share/themes", prefix ? prefix : "/usr");
    fputs("Dynamic {\n", stdout);
    list(dir);
    snprintf(dir, sizeof dir, "%s/.themes", getenv("HOME") ? getenv("HOME") : ".");
    list(dir);
    fputs("}\n", stdout);
    return 0;
}
