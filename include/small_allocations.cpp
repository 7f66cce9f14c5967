// Both programs run for a few milliseconds, build one menu of many small
// strings, and end. Small blocks come from one region, one after the
// other, and are never handed back one by one: the process gives them
// back all at once. Larger blocks go to malloc and free as usual. Linked
// into the programs only (not the tests, not under the sanitizers).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace {

constexpr std::size_t kRegion = std::size_t{64} << 20;  // address space only: pages come as they are touched
constexpr std::size_t kSmall = 256;
constexpr std::size_t kAlign = alignof(std::max_align_t);
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
constexpr std::uintptr_t kSmallRun = std::uintptr_t{1} << 20;

char* Base = nullptr;
char* Next = nullptr;
char* End = nullptr;

void* take(std::size_t size)
{
    if (size <= kSmall) {
        if (Base == nullptr) {
            void* region = ::mmap(nullptr, kRegion, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                                  -1, 0);
            if (region != MAP_FAILED) {
                Base = Next = static_cast<char*>(region);
                End = Base + kRegion;
                // A large menu (past its first few MiB) takes huge pages: far
                // fewer page faults; a short run never gets that far.
                auto huge = (reinterpret_cast<std::uintptr_t>(Base) + kSmallRun + kHugePage - 1) & ~(kHugePage - 1);
                ::madvise(reinterpret_cast<void*>(huge), reinterpret_cast<std::uintptr_t>(End) - huge, MADV_HUGEPAGE);
            }
        }
        std::size_t rounded = (size + kAlign - 1) & ~(kAlign - 1);
        if (Next != nullptr && static_cast<std::size_t>(End - Next) >= rounded) {
            void* block = Next;
            Next += rounded == 0 ? kAlign : rounded;
            return block;
        }
    }
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void give_back(void* block) noexcept
{
    char* at = static_cast<char*>(block);
    if (at >= Base && at < End)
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
