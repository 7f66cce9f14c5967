// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// An icon theme folder's icon-theme.cache read by IconCache
// (quillfold/icon_cache.hpp), which --type-icons maps from any theme folder.
//
// Input: the bytes of a cache file.
//
// Invariants:
//  1. It never reads outside the input (the sanitizers watch) nor loops.
//  2. What it says agrees with a plain reference of gtk-update-icon-cache's
//     layout (big-endian; header 1.0, hash offset, directory list offset;
//     buckets of chains of icons: next, name, image list of (directory,
//     flags, data)), which walks the chain of the name's own bucket (by the
//     hash of the name as signed chars) to its first icon of that name:
//     each format given for a name (those of the first chains, and a few
//     more) and a directory is the reference's; while the cache stays
//     usable, every format of the reference is given.
//  3. The directories are the reference's list, in order.
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "icon_cache.hpp"

namespace {

struct Reader {
    const std::uint8_t* data;
    std::size_t size;

    std::optional<std::uint32_t> u32(std::uint64_t at) const
    {
        if (at + 4 > size)
            return std::nullopt;
        return std::uint32_t(data[at]) << 24 | std::uint32_t(data[at + 1]) << 16 | std::uint32_t(data[at + 2]) << 8 |
               data[at + 3];
    }
    std::optional<std::uint16_t> u16(std::uint64_t at) const
    {
        if (at + 2 > size)
            return std::nullopt;
        return static_cast<std::uint16_t>(data[at] << 8 | data[at + 1]);
    }
    std::optional<std::string> text(std::uint64_t at) const
    {
        std::string out;
        for (; at < size; ++at) {
            if (data[at] == 0)
                return out;
            out += static_cast<char>(data[at]);
        }
        return std::nullopt;
    }
};

std::uint32_t hash_of(const std::string& name)
{
    std::uint32_t h = static_cast<std::uint32_t>(static_cast<signed char>(name[0]));
    for (std::size_t i = 1; i < name.size(); ++i)
        h = h * 31 + static_cast<std::uint32_t>(static_cast<signed char>(name[i]));
    return h;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const IconCache cache(reinterpret_cast<const char*>(data), size);
    const Reader r{data, size};

    // The reference's directory list.
    std::vector<std::string> directories;
    bool listOk = false;
    const auto major = r.u16(0), minor = r.u16(2);
    const auto hash = r.u32(4), list = r.u32(8);
    if (major && minor && hash && list && *major == 1 && *minor == 0) {
        if (const auto count = r.u32(*list); count && std::uint64_t(*list) + 4 + std::uint64_t(*count) * 4 <= size) {
            listOk = true;
            for (std::uint32_t i = 0; i < *count && listOk; ++i) {
                const auto at = r.u32(std::uint64_t(*list) + 4 + 4 * std::uint64_t(i));
                const auto name = at ? r.text(*at) : std::nullopt;
                if (name)
                    directories.push_back(*name);
                else
                    listOk = false;
            }
        }
    }
    const auto buckets = hash ? r.u32(*hash) : std::nullopt;
    const bool hashOk =
        buckets && *buckets > 0 && std::uint64_t(*hash) + 4 + std::uint64_t(*buckets) * 4 <= size;
    if (!listOk || !hashOk) {
        FUZZ_CHECK(!cache.usable(), "a cache without a whole header and tables is not usable");
        return 0;
    }
    FUZZ_CHECK(cache.usable(), "a whole header and tables");
    std::vector<std::string> got;
    for (std::string_view d : cache.directories())
        got.emplace_back(d);
    FUZZ_CHECK(got == directories, "the directory list");

    // The names to ask for: those in the first chains, and a few more.
    std::set<std::string> names = {"text-x-generic", "folder", "", "a"};
    for (std::uint32_t b = 0; b < *buckets && b < 64; ++b) {
        auto chain = r.u32(std::uint64_t(*hash) + 4 + 4 * std::uint64_t(b));
        for (int steps = 0; chain && *chain != 0xffffffff && steps < 64; ++steps) {
            const auto nameAt = r.u32(std::uint64_t(*chain) + 4);
            const auto name = nameAt ? r.text(*nameAt) : std::nullopt;
            if (name && names.size() < 256)
                names.insert(*name);
            chain = r.u32(*chain);
        }
    }
    for (const std::string& name : names) {
        // The name's first icon in its own bucket, and its formats by
        // directory; `whole` false when the walk met an offset outside.
        bool whole = true, found = false;
        std::map<int, unsigned> formats;
        if (!name.empty()) {
            auto chain = r.u32(std::uint64_t(*hash) + 4 + 4 * std::uint64_t(hash_of(name) % *buckets));
            for (std::size_t steps = 0; whole && !found && chain && *chain != 0xffffffff && steps <= size; ++steps) {
                const auto next = r.u32(*chain), nameAt = r.u32(std::uint64_t(*chain) + 4);
                const auto text = nameAt ? r.text(*nameAt) : std::nullopt;
                whole = next && text;
                if (whole && *text == name) {
                    found = true;
                    const auto images = r.u32(std::uint64_t(*chain) + 8);
                    const auto count = images ? r.u32(*images) : std::nullopt;
                    whole = count && std::uint64_t(*images) + 4 + std::uint64_t(*count) * 8 <= size;
                    for (std::uint32_t i = 0; whole && i < *count; ++i) {
                        const auto dir = r.u16(std::uint64_t(*images) + 4 + 8 * std::uint64_t(i));
                        const auto flags = r.u16(std::uint64_t(*images) + 6 + 8 * std::uint64_t(i));
                        formats.emplace(int(*dir), *flags & 7u);
                    }
                }
                if (whole && !found)
                    chain = next;
            }
            whole = whole && chain.has_value();
        }
        for (int dir = -1; dir < 4; ++dir) {
            const unsigned got = cache.formats(name, dir);
            auto it = formats.find(dir);
            const unsigned want = found && it != formats.end() ? it->second : 0;
            const std::string what = printable(name) + " in directory " + std::to_string(dir);
            if (got != 0)
                FUZZ_CHECK(whole && got == want, "formats the reference has: " + what);
            else if (cache.usable() && whole)
                FUZZ_CHECK(want == 0, "formats found while usable: " + what);
        }
    }
    return 0;
}
