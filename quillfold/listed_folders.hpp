// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The folders that one run lists statically, so that a folder reached again
// (through a link or a bind mount back to a folder above, to the start
// folder or one of its real ancestors, or to one already listed) is not
// listed again: the walk then stays bounded by the number of distinct
// folders, whatever the depth bound.
#pragma once
#include <set>
#include <string>

#include "dirscan.hpp"

class ListedFolders {
public:
    explicit ListedFolders(std::string start);

    // Whether the folder `id` may be listed now; it then counts as listed.
    bool take(const FolderId& id);

private:
    void addStartAndAncestors();

    std::string mStart;
    bool mStarted = false;
    std::set<FolderId> mListed;
};
