// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// An icon theme folder's icon-theme.cache, as gtk-update-icon-cache writes
// it and GTK reads it: which icon names each of the theme's directories
// holds, and in which formats. Every offset read is checked against the
// file's size: a cache cut short or made up is found broken, never read
// past its end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class IconCache {
public:
    // The formats of an icon in a directory, as the cache marks them.
    enum Format : unsigned { xpm = 1, svg = 2, png = 4 };

    // The cache of the theme folder `folder`, mapped into memory, when it
    // is there, current by GTK's rule (not older than the folder, to the
    // second) and of version 1.0 with its tables inside the file; else null.
    static std::unique_ptr<IconCache> open(const std::string& folder);

    // A cache read from `data` (kept by the caller while this is used).
    IconCache(const char* data, std::size_t size);
    ~IconCache();
    IconCache(const IconCache&) = delete;
    IconCache& operator=(const IconCache&) = delete;

    // False when the header or the tables lie outside the data, or a
    // lookup found an offset that does.
    bool usable() const { return !mBroken; }
    // The modification time of the file, in seconds (0 for data).
    std::time_t mtime() const { return mMtime; }

    // The directories (relative to the folder) that hold icons, in order.
    const std::vector<std::string_view>& directories() const { return mDirectories; }
    // The index of `directory` there, -1 when the cache has no icon in it.
    int directoryIndex(std::string_view directory) const;

    // The formats (Format bits) of icon `name` in directory `index`: 0 when
    // there is no such icon, or the cache is broken.
    unsigned formats(std::string_view name, int index) const;

private:
    bool read16(std::size_t at, std::uint16_t& value) const;
    bool read32(std::size_t at, std::uint32_t& value) const;
    bool text(std::size_t at, std::string_view& value) const;
    bool fail() const;
    void parse();

    const char* mData = nullptr;
    std::size_t mSize = 0;
    void* mMap = nullptr;  // the mapping that open made, unmapped at the end
    std::time_t mMtime = 0;
    std::uint32_t mHash = 0, mBuckets = 0;
    std::vector<std::string_view> mDirectories;
    mutable bool mBroken = false;
    // Chain steps of all lookups: a real cache's chains are a few icons
    // long, so a run that walks a million is reading a broken one.
    mutable std::size_t mSteps = 0;
    static constexpr std::size_t kMostSteps = std::size_t{1} << 20;
    static constexpr std::size_t kLongestText = 4096;
};
