// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "listed_folders.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ListedFolders::ListedFolders(std::string start) : mStart(std::move(start)) {}

bool ListedFolders::take(const FolderId& id)
{
    if (!mStarted)
        addStartAndAncestors();
    return mListed.insert(id).second;
}

// The start folder and each real ancestor of it up to the root (so that a
// link to "/" counts); asked only once a folder is listed statically.
void ListedFolders::addStartAndAncestors()
{
    mStarted = true;
    int fd = open_path(mStart, O_PATH | O_DIRECTORY);
    for (int depth = 0; fd >= 0 && depth < 100000; ++depth) {
        const std::optional<FolderId> id = folder_id_of(fd);
        if (!id || !mListed.insert(*id).second)
            break;  // the root is its own parent
        int parent = ::openat(fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = parent;
    }
    if (fd >= 0)
        ::close(fd);
}
