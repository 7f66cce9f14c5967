// The folders that one run lists statically, so that a link leading back
// (to a folder above, to the start folder or one of its real ancestors, or
// to one already listed) is not listed again: the walk then stays bounded
// by the number of distinct folders, whatever the depth bound.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "dirscan.hpp"

class ListedFolders {
public:
    explicit ListedFolders(std::string start);

    // Whether the folder at `path` may be listed now (and it then counts as
    // listed). `target` is what it is when a link led to it, else null.
    // Until a link leads to a folder, folders are new by construction (a
    // folder has one parent), so nothing is asked of the file system.
    bool take(const std::string& path, const FolderId* target);

private:
    void identifyAll();

    std::string mStart;
    bool mIdentifying = false;
    std::vector<std::string> mUnidentified;  // listed before any link led anywhere
    std::set<FolderId> mListed;
};
