// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// tintswap runs for a few milliseconds, builds one menu of many small
// strings, and ends. Small blocks come from one region, one after the
// other, and are never handed back one by one: the process gives them
// back all at once. Larger blocks go to malloc and free as usual. Linked
// into tintswap only (not under the sanitizers) and into tests/alloc's
// test.
//
// Measured against the C library's malloc, the same objects linked both
// ways, medians of 1 000 to 1 500 interleaved runs: `tintswap --list` with
// 1 000 themes 1.7 to 3.4 % faster (3 010 small blocks), with 10 themes no
// gain (0 to 1.6 % slower, 40 blocks). quillfold gained nothing (a short
// run, 52 blocks, 1.1 to 1.5 % slower; a folder of 100 000 entries within
// 0.5 %) and links none: the region's mapping costs what a few dozen
// malloc calls save.
//
// Threads: each takes a run of the region for itself (one atomic step per
// run) and cuts its blocks from that run with plain thread-local pointers,
// so that the common case costs what a single-threaded bump does. When the
// region is used up, or cannot be mapped, small blocks go to malloc too.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace {

constexpr std::size_t kRegion = std::size_t{64} << 20;  // address space only: pages come as they are touched
constexpr std::size_t kSmall = 256;
constexpr std::size_t kAlign = alignof(std::max_align_t);
constexpr std::size_t kRun = std::size_t{256} << 10;  // what a thread takes of the region at once
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
constexpr std::uintptr_t kSmallRun = std::uintptr_t{1} << 20;
static_assert(kRegion % kRun == 0 && kRun % kAlign == 0 && kSmall <= kRun, "runs tile the region");

std::atomic<char*> Base{nullptr};  // set once, never changed after
std::atomic<std::size_t> Taken{0};  // of the region, in runs handed to threads; kRegion or more: none left

// This thread's run: [Next, End), both null until it takes one.
thread_local char* Next = nullptr;
thread_local char* End = nullptr;

// The region, mapped by whichever thread gets here first; null when it
// cannot be mapped (small blocks then come from malloc).
char* region()
{
    if (char* base = Base.load(std::memory_order_acquire))
        return base;
    void* mapped = ::mmap(nullptr, kRegion, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED) {
        char* other = Base.load(std::memory_order_acquire);
        if (other == nullptr)
            Taken.store(kRegion, std::memory_order_relaxed);  // not again on every block
        return other;
    }
    char* base = static_cast<char*>(mapped);
    char* expected = nullptr;
    if (!Base.compare_exchange_strong(expected, base, std::memory_order_acq_rel, std::memory_order_acquire)) {
        ::munmap(mapped, kRegion);  // another thread's came first
        return expected;
    }
    // A large menu (past its first few MiB) takes huge pages: far fewer
    // page faults; a short run never gets that far.
    auto huge = (reinterpret_cast<std::uintptr_t>(base) + kSmallRun + kHugePage - 1) & ~(kHugePage - 1);
    ::madvise(reinterpret_cast<void*>(huge), reinterpret_cast<std::uintptr_t>(base) + kRegion - huge, MADV_HUGEPAGE);
    return base;
}

std::size_t rounded(std::size_t size)
{
    return size == 0 ? kAlign : (size + kAlign - 1) & ~(kAlign - 1);
}

// A new run for this thread, with the first `rounded` bytes of it handed
// out; null when the region has none left.
void* take_run(std::size_t rounded)
{
    if (Taken.load(std::memory_order_relaxed) >= kRegion)
        return nullptr;
    char* base = region();
    if (base == nullptr)
        return nullptr;
    const std::size_t at = Taken.fetch_add(kRun, std::memory_order_relaxed);
    if (at >= kRegion)
        return nullptr;
    char* block = base + at;
    Next = block + rounded;
    End = block + kRun;
    return block;
}

// A small block past the end of this thread's run, or a large one.
[[gnu::noinline]] void* take_elsewhere(std::size_t size)
{
    if (size <= kSmall) {
        if (void* block = take_run(rounded(size)))
            return block;
    }
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void* take(std::size_t size)
{
    if (size <= kSmall) {
        const std::size_t length = rounded(size);
        char* block = Next;
        if (static_cast<std::size_t>(End - block) >= length) {
            Next = block + length;
            return block;
        }
    }
    return take_elsewhere(size);
}

void give_back(void* block) noexcept
{
    // Whatever thread a block comes from: the region's blocks stay where
    // they are, the others were malloc's.
    const char* base = Base.load(std::memory_order_relaxed);
    if (base != nullptr &&
        reinterpret_cast<std::uintptr_t>(block) - reinterpret_cast<std::uintptr_t>(base) < kRegion)
        return;
    std::free(block);
}

} // namespace

void* operator new(std::size_t size)
{
    return take(size);
}

void* operator new[](std::size_t size)
{
    return take(size);
}

void operator delete(void* block) noexcept
{
    give_back(block);
}

void operator delete[](void* block) noexcept
{
    give_back(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    give_back(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    give_back(block);
}
