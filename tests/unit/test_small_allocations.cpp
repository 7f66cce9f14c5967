// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The programs' operator new and delete (include/small_allocations.cpp),
// linked into this test as into them: small blocks cut from one region,
// the others from malloc, from many threads at once (quillfold --sort has
// helper threads). Each block gets a pattern of its own, and every block
// must keep it, lie apart from all the others, be aligned for any type,
// and go back with the delete that matches its new, in any thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <malloc.h>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kAlign = alignof(std::max_align_t);
constexpr std::uint32_t kThreads = 8;

struct Block {
    unsigned char* at;
    std::size_t size;
    std::uint64_t seed;  // of its pattern: the thread and the block's number
    bool array;          // from new[], so back with delete[]
};

using SizeOf = std::size_t (*)(std::uint32_t thread, std::uint32_t i);

std::uint32_t mix(std::uint32_t thread, std::uint32_t i)
{
    std::uint32_t h = (i + 1) * 2654435761u ^ (thread + 1) * 40503u;
    h ^= h >> 15;
    return h * 2246822519u;
}

// As a menu's: mostly short strings, all of 0..300 bytes (across the
// small limit of 256), and every 997th a large one.
std::size_t menu_size(std::uint32_t thread, std::uint32_t i)
{
    const std::uint32_t h = mix(thread, i);
    if (i % 997 == 0)
        return 1024 + h % (64 << 10);
    if (h % 4 != 0)
        return (h >> 8) % 49;
    return (h >> 8) % 301;
}

// Small, and large enough that a few threads use the region up.
std::size_t near_limit_size(std::uint32_t thread, std::uint32_t i)
{
    return 200 + (mix(thread, i) >> 8) % 57;  // 200..256
}

unsigned char pattern(std::uint64_t seed, std::size_t byte)
{
    return static_cast<unsigned char>((seed * 0x9E3779B97F4A7C15ull + byte * 0xD1B54A32D192ED03ull) >> 56);
}

Block make_block(std::uint32_t thread, std::uint32_t i, SizeOf size_of)
{
    Block block;
    block.size = size_of(thread, i);
    block.seed = std::uint64_t{thread} << 32 | i;
    block.array = i % 3 == 0;
    block.at = static_cast<unsigned char*>(block.array ? ::operator new[](block.size) : ::operator new(block.size));
    for (std::size_t byte = 0; byte < block.size; ++byte)
        block.at[byte] = pattern(block.seed, byte);
    return block;
}

// Sized and unsized deletes in turn (clang before 17 has no sized ones
// unless asked).
void delete_array(void* block, [[maybe_unused]] std::size_t size, bool sized)
{
#if __cpp_sized_deallocation
    if (sized) {
        ::operator delete[](block, size);
        return;
    }
#endif
    (void)sized;
    ::operator delete[](block);
}

void give_back(const Block& block)
{
    const bool sized = block.seed % 2 != 0;
    if (block.array) {
        delete_array(block.at, block.size, sized);
        return;
    }
#if __cpp_sized_deallocation
    if (sized) {
        ::operator delete(block.at, block.size);
        return;
    }
#endif
    ::operator delete(block.at);
}

// The first faults among the blocks, or "" when there is none.
std::string faults_in(std::vector<Block> blocks)
{
    std::ostringstream out;
    std::size_t faults = 0;
    auto fault = [&](const Block& block, const char* what) {
        if (faults++ < 5)
            out << "block " << (block.seed >> 32) << ":" << (block.seed & 0xffffffff) << " of " << block.size
                << " bytes at " << static_cast<void*>(block.at) << ": " << what << "\n";
    };
    for (const Block& block : blocks) {
        if (block.at == nullptr) {
            fault(block, "null");
            continue;
        }
        if (reinterpret_cast<std::uintptr_t>(block.at) % kAlign != 0)
            fault(block, "not aligned for std::max_align_t");
        for (std::size_t byte = 0; byte < block.size; ++byte) {
            if (block.at[byte] != pattern(block.seed, byte)) {
                fault(block, "its pattern was overwritten");
                break;
            }
        }
    }
    // Blocks of 0 bytes too must be distinct: each takes at least one.
    std::sort(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) {
        return reinterpret_cast<std::uintptr_t>(a.at) < reinterpret_cast<std::uintptr_t>(b.at);
    });
    for (std::size_t i = 1; i < blocks.size(); ++i) {
        const Block& before = blocks[i - 1];
        if (reinterpret_cast<std::uintptr_t>(before.at) + std::max<std::size_t>(before.size, 1) >
            reinterpret_cast<std::uintptr_t>(blocks[i].at))
            fault(blocks[i], "overlaps the block before it");
    }
    if (faults > 5)
        out << "and " << faults - 5 << " more\n";
    return out.str();
}

// Runs `work(thread)` in kThreads threads that start together.
template <typename Work>
void in_threads(Work work)
{
    std::atomic<std::uint32_t> ready{0};
    std::vector<std::thread> threads;
    for (std::uint32_t t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < kThreads)
                std::this_thread::yield();
            work(t);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
}

std::vector<Block> all_of(const std::vector<std::vector<Block>>& each)
{
    std::vector<Block> all;
    for (const std::vector<Block>& blocks : each)
        all.insert(all.end(), blocks.begin(), blocks.end());
    return all;
}

// Blocks in every thread at once: `count` from each, checked, and then each
// thread gives back its neighbour's while it takes `again` new ones, which
// are checked and given back in this thread. "" when all is well.
std::string flood(std::uint32_t count, std::uint32_t again, SizeOf size_of)
{
    std::vector<std::vector<Block>> first(kThreads);
    in_threads([&](std::uint32_t t) {
        first[t].reserve(count);
        for (std::uint32_t i = 0; i < count; ++i)
            first[t].push_back(make_block(t, i, size_of));
    });
    std::string faults = faults_in(all_of(first));
    if (!faults.empty())
        return "taken at once:\n" + faults;

    std::vector<std::vector<Block>> second(kThreads);
    in_threads([&](std::uint32_t t) {
        const std::vector<Block>& neighbours = first[(t + 1) % kThreads];
        second[t].reserve(again);
        for (std::uint32_t i = 0; i < count || i < again; ++i) {
            if (i < count)
                give_back(neighbours[i]);
            if (i < again)
                second[t].push_back(make_block(t, count + i, size_of));
        }
    });
    faults = faults_in(all_of(second));
    if (!faults.empty())
        return "taken while others were given back:\n" + faults;
    for (const Block& block : all_of(second))
        give_back(block);
    return "";
}

} // namespace

// Ahead of the others: the test only holds while the region has room
// (ctest runs each case in a process of its own).
TEST(SmallAllocations, SmallBlocksFollowEachOtherInAThreadsRun)
{
    // Nothing else is taken in that thread between them.
    constexpr std::size_t kSizes[] = {1, 16, 17, 300, 256, 0, 8, 257, 48};
    unsigned char* got[std::size(kSizes)];
    std::thread([&] {
        for (std::size_t i = 0; i < std::size(kSizes); ++i)
            got[i] = static_cast<unsigned char*>(::operator new(kSizes[i]));
    }).join();
    EXPECT_EQ(got[1], got[0] + 16);
    EXPECT_EQ(got[2], got[1] + 16);
    EXPECT_EQ(got[4], got[2] + 32) << "300 bytes are not small";
    EXPECT_EQ(got[5], got[4] + 256);
    EXPECT_EQ(got[6], got[5] + 16) << "0 bytes take a block of their own";
    EXPECT_EQ(got[8], got[6] + 16) << "257 bytes are not small";
    for (unsigned char* block : got)
        ::operator delete(block);
}

TEST(SmallAllocations, ZeroBytesAndBlocksOfEverySmallSize)
{
    std::vector<Block> blocks;
    for (std::uint32_t size = 0; size <= 300; ++size)
        blocks.push_back(make_block(0, size, [](std::uint32_t, std::uint32_t i) -> std::size_t { return i; }));
    for (std::uint32_t i = 0; i < 100; ++i)
        blocks.push_back(make_block(1, i, [](std::uint32_t, std::uint32_t) -> std::size_t { return 0; }));
    EXPECT_EQ(faults_in(blocks), "");
    for (const Block& block : blocks)
        give_back(block);
    void* block = ::operator new(std::size_t{0}, std::nothrow);
    EXPECT_NE(block, nullptr);
    ::operator delete(block, std::nothrow);
}

TEST(SmallAllocations, ManyThreadsAtOnce)
{
    EXPECT_EQ(flood(100000, 25000, menu_size), "");
}

// Threads that use the region up at the same time go on with malloc, in a
// child process (this one keeps its region for the other cases).
TEST(SmallAllocations, ManyThreadsPastTheEndOfTheRegion)
{
    auto past_the_end = [] {
        const std::string faults = flood(50000, 10000, near_limit_size);  // some 88 MiB of the region's 64 at once
        if (!faults.empty()) {
            std::fputs(faults.c_str(), stderr);
            std::exit(1);
        }
        const std::string after = faults_in({make_block(9, 0, menu_size), make_block(9, 1, near_limit_size)});
        std::fputs(after.c_str(), stderr);
        std::exit(after.empty() ? 0 : 1);
    };
    EXPECT_EXIT(past_the_end(), testing::ExitedWithCode(0), "");
}

// The large blocks, given back in another thread than their own, are back
// with malloc (as far as malloc's figures show: its main arena's).
TEST(SmallAllocations, LargeBlocksGoBackToMallocFromAnyThread)
{
    constexpr std::size_t kCount = 2000, kSize = 4000;  // past the sizes that threads keep for themselves
    std::vector<void*> blocks;
    blocks.reserve(kCount);
    const std::size_t before = mallinfo2().uordblks;
    for (std::size_t i = 0; i < kCount; ++i)
        blocks.push_back(i % 2 == 0 ? ::operator new(kSize) : ::operator new[](kSize));
    const std::size_t held = mallinfo2().uordblks;
    if (held < before + kCount * kSize)
        GTEST_SKIP() << "malloc's figures do not show the blocks (another malloc, as under a sanitizer)";
    std::thread([&] {
        for (std::size_t i = 0; i < kCount; ++i) {
            if (i % 2 == 0)
                ::operator delete(blocks[i]);
            else
                delete_array(blocks[i], kSize, true);
        }
    }).join();
    EXPECT_LT(mallinfo2().uordblks, before + kSize) << "held " << held - before << " bytes more, before the deletes";
}
