// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "icon_cache.hpp"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fspath.hpp"

namespace {

constexpr std::uint32_t kEnd = 0xffffffff;

// gtk-update-icon-cache's hash of a name: its bytes as signed chars.
std::uint32_t name_hash(std::string_view name)
{
    if (name.empty())
        return 0;
    auto byte = [](char c) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c))); };
    std::uint32_t hash = byte(name[0]);
    for (std::size_t i = 1; i < name.size(); ++i)
        hash = (hash << 5) - hash + byte(name[i]);
    return hash;
}

} // namespace

std::unique_ptr<IconCache> IconCache::open(const std::string& folder)
{
    struct stat folderState, cacheState;
    if (::stat(folder.c_str(), &folderState) != 0)
        return nullptr;
    // O_NONBLOCK: a FIFO in its place must not hold the run.
    const int fd = ::open(path_join(folder, "icon-theme.cache").c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    void* map = MAP_FAILED;
    // GTK's rule: a cache older than its folder is outdated.
    if (::fstat(fd, &cacheState) == 0 && S_ISREG(cacheState.st_mode) && cacheState.st_size >= 12 &&
        cacheState.st_mtime >= folderState.st_mtime)
        map = ::mmap(nullptr, static_cast<std::size_t>(cacheState.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED)
        return nullptr;
    auto cache = std::make_unique<IconCache>(static_cast<const char*>(map), static_cast<std::size_t>(cacheState.st_size));
    cache->mMap = map;
    cache->mMtime = cacheState.st_mtime;
    if (!cache->usable())
        return nullptr;
    return cache;
}

IconCache::IconCache(const char* data, std::size_t size) : mData(data), mSize(size)
{
    parse();
}

IconCache::~IconCache()
{
    if (mMap != nullptr)
        ::munmap(mMap, mSize);
}

bool IconCache::fail() const
{
    mBroken = true;
    return false;
}

bool IconCache::read16(std::size_t at, std::uint16_t& value) const
{
    if (at > mSize || mSize - at < 2)
        return fail();
    const auto* bytes = reinterpret_cast<const unsigned char*>(mData + at);
    value = static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
    return true;
}

bool IconCache::read32(std::size_t at, std::uint32_t& value) const
{
    if (at > mSize || mSize - at < 4)
        return fail();
    const auto* bytes = reinterpret_cast<const unsigned char*>(mData + at);
    value = std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
    return true;
}

// A NUL-ended string that begins at `at` and ends inside the data, of at
// most kLongestText bytes: names and folders are short, and a cache made
// to have every one run on for megabytes would make each read cost that.
bool IconCache::text(std::size_t at, std::string_view& value) const
{
    if (at >= mSize)
        return fail();
    const void* end = std::memchr(mData + at, '\0', std::min(mSize - at, kLongestText + 1));
    if (end == nullptr)
        return fail();
    value = std::string_view(mData + at, static_cast<std::size_t>(static_cast<const char*>(end) - (mData + at)));
    return true;
}

// The header (version 1.0, the hash's and the directory list's offsets),
// the bucket table and every directory name.
void IconCache::parse()
{
    std::uint16_t major = 0, minor = 0;
    std::uint32_t list = 0, count = 0;
    if (!read16(0, major) || !read16(2, minor) || !read32(4, mHash) || !read32(8, list))
        return;
    if (major != 1 || minor != 0) {
        fail();
        return;
    }
    if (!read32(mHash, mBuckets) || mBuckets == 0 || (mSize - mHash - 4) / 4 < mBuckets) {
        fail();
        return;
    }
    // Images name their directory in 16 bits.
    if (!read32(list, count) || (mSize - list - 4) / 4 < count || count > 0x10000) {
        fail();
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t offset = 0;
        std::string_view name;
        if (!read32(list + 4 + std::size_t(4) * i, offset) || !text(offset, name))
            return;
        mDirectories.push_back(name);
    }
}

int IconCache::directoryIndex(std::string_view directory) const
{
    for (std::size_t i = 0; i < mDirectories.size() && i < 0xffff; ++i) {
        if (mDirectories[i] == directory)
            return static_cast<int>(i);
    }
    return -1;
}

unsigned IconCache::formats(std::string_view name, int index) const
{
    if (mBroken || index < 0 || name.empty() || name.find('\0') != std::string_view::npos)
        return 0;
    std::uint32_t chain = kEnd;
    if (!read32(mHash + 4 + std::size_t(4) * (name_hash(name) % mBuckets), chain))
        return 0;
    // A chain is at most as long as the icons (12 bytes each) that fit in
    // the file: one that loops is broken.
    for (std::size_t steps = 0; chain != kEnd; ++steps) {
        std::uint32_t nameAt = 0, next = 0;
        std::string_view found;
        if (steps > mSize / 12 || ++mSteps > kMostSteps || !read32(chain, next) ||
            !read32(std::size_t(chain) + 4, nameAt) ||
            !text(nameAt, found)) {
            fail();
            return 0;
        }
        if (found == name)
            break;
        chain = next;
    }
    if (chain == kEnd)
        return 0;
    std::uint32_t images = 0, count = 0;
    if (!read32(std::size_t(chain) + 8, images) || !read32(images, count))
        return 0;
    if ((mSize - images - 4) / 8 < count) {
        fail();
        return 0;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint16_t directory = 0, flags = 0;
        const std::size_t at = std::size_t(images) + 4 + std::size_t(8) * i;
        if (!read16(at, directory) || !read16(at + 2, flags))
            return 0;
        if (directory == index)
            return flags & (xpm | svg | png);
    }
    return 0;
}
