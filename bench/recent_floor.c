// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
/* The floor for quillfold --recent: the least a program can do for the same
 * job. It reads $XDG_DATA_HOME/recently-used.xbel (or that of
 * ~/.local/share) whole, finds each href=" with strstr and no XML library,
 * takes its tag's modified and visited text as they are (ISO times in UTC
 * compare as text), keeps the newest 17, checks each with one status query
 * and prints the smallest menu that PekWM takes. Nothing is decoded nor
 * quoted. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#define MOST 17

struct mark {
    const char* href;  /* after "file://", up to its quote (made NUL) */
    const char* time;  /* 20 characters */
};

static const char* attribute(const char* tag, const char* end, const char* name)
{
    const char* at = strstr(tag, name);
    return at != NULL && at < end ? at + strlen(name) : NULL;
}

int main(void)
{
    char path[4096];
    const char* data = getenv("XDG_DATA_HOME");
    if (data != NULL && data[0] == '/')
        snprintf(path, sizeof path, "%s/recently-used.xbel", data);
    else
        snprintf(path, sizeof path, "%s/.local/share/recently-used.xbel", getenv("HOME") ? getenv("HOME") : ".");
    int fd = open(path, O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0)
        return 1;
    char* text = malloc((size_t)st.st_size + 1);
    size_t size = 0;
    for (ssize_t n; size < (size_t)st.st_size && (n = read(fd, text + size, (size_t)st.st_size - size)) > 0;)
        size += (size_t)n;
    text[size] = '\0';
    close(fd);

    struct mark kept[MOST];
    int count = 0;
    for (char* at = text; (at = strstr(at, "href=\"")) != NULL;) {
        char* href = at + 6;
        char* quote = strchr(href, '"');
        char* end = quote != NULL ? strchr(quote, '>') : NULL;
        if (end == NULL)
            break;
        *quote = '\0';
        at = end;
        if (strncmp(href, "file://", 7) != 0)
            continue;
        const char* modified = attribute(quote + 1, end, "modified=\"");
        const char* visited = attribute(quote + 1, end, "visited=\"");
        const char* time = modified == NULL || (visited != NULL && strncmp(visited, modified, 20) > 0) ? visited : modified;
        if (time == NULL)
            continue;
        /* Insertion into the newest MOST, newest first. */
        int i = count < MOST ? count++ : MOST;
        while (i > 0 && strncmp(kept[i - 1].time, time, 20) < 0) {
            if (i < MOST)
                kept[i] = kept[i - 1];
            --i;
        }
        if (i < MOST) {
            kept[i].href = href + 7;
            kept[i].time = time;
        }
    }
    fputs("Dynamic {\nSubmenu = \"Recent files\" {\n", stdout);
    for (int i = 0; i < count; ++i) {
        if (stat(kept[i].href, &st) == 0 && S_ISREG(st.st_mode)) {
            const char* name = strrchr(kept[i].href, '/');
            printf("Entry = \"%s\" { Actions = \"Exec xdg-open '%s' &\" }\n", name ? name + 1 : kept[i].href,
                   kept[i].href);
        }
    }
    fputs("}\n}\n", stdout);
    free(text);
    return 0;
}
