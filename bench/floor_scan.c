// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
/* The floor for quillfold: reads each directory once (readdir over
 * getdents), takes the type from the entry, stats only links and unknown
 * types (relative to the directory, so no path is built), and goes down to a
 * depth. With -p it prints one line (the path) per entry read, else only the
 * counts. Usage: floor_scan [-p] DEPTH DIR */
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static long dirs, files, others;
static int print_paths;

static void scan(int fd, const char* path, int depth)
{
    DIR* d = fdopendir(fd);
    if (d == NULL) {
        close(fd);
        return;
    }
    struct dirent* e;
    while ((e = readdir(d)) != NULL) {
        const char* name = e->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        unsigned char type = e->d_type;
        if (type == DT_LNK || type == DT_UNKNOWN) {
            struct stat st;
            type = fstatat(dirfd(d), name, &st, 0) != 0 ? DT_UNKNOWN
                   : S_ISDIR(st.st_mode)                 ? DT_DIR
                   : S_ISREG(st.st_mode)                 ? DT_REG
                                                         : DT_UNKNOWN;
        }
        char child[4096];
        if (print_paths || (type == DT_DIR && depth > 1)) {
            snprintf(child, sizeof child, "%s/%s", path, name);
            if (print_paths)
                puts(child);
        }
        if (type == DT_DIR) {
            ++dirs;
            if (depth > 1) {
                int sub = openat(dirfd(d), name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                if (sub >= 0)
                    scan(sub, child, depth - 1);
            }
        } else if (type == DT_REG) {
            ++files;
        } else {
            ++others;
        }
    }
    closedir(d);
}

int main(int argc, char** argv)
{
    int arg = 1;
    if (argc > 1 && strcmp(argv[1], "-p") == 0) {
        print_paths = 1;
        ++arg;
    }
    if (argc - arg != 2) {
        fprintf(stderr, "usage: floor_scan [-p] DEPTH DIR\n");
        return 64;
    }
    int fd = open(argv[arg + 1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
        scan(fd, argv[arg + 1], atoi(argv[arg]));
    if (!print_paths)
        printf("%ld dirs %ld files %ld others\n", dirs, files, others);
    return 0;
}
