#include "listed_folders.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ListedFolders::ListedFolders(std::string start) : mStart(std::move(start)) {}

bool ListedFolders::take(const std::string& path, const FolderId* target)
{
    if (!mIdentifying && target == nullptr) {
        mUnidentified.push_back(path);
        return true;
    }
    if (!mIdentifying)
        identifyAll();
    FolderId id;
    if (target != nullptr)
        id = *target;
    else if (!folder_id(path, id))
        return true;  // its listing will say what is wrong with it
    return mListed.insert(id).second;
}

// The start folder and each real ancestor of it up to the root (so that a
// link to "/" counts), and every folder listed so far.
void ListedFolders::identifyAll()
{
    mIdentifying = true;
    int fd = open_path(mStart, O_PATH | O_DIRECTORY);
    for (int depth = 0; fd >= 0 && depth < 100000; ++depth) {
        struct stat st;
        if (::fstat(fd, &st) != 0 || !mListed.insert({st.st_dev, st.st_ino}).second)
            break;  // the root is its own parent
        int parent = ::openat(fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = parent;
    }
    if (fd >= 0)
        ::close(fd);
    for (const std::string& path : mUnidentified) {
        FolderId id;
        if (folder_id(path, id))
            mListed.insert(id);
    }
    mUnidentified.clear();
}
