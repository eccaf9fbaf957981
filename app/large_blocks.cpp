// Large blocks in huge pages, for the programs (linked into `zerkalon`,
// `zerkalon-cli` and the benchmarks) and for libzerkalon's own blocks (its
// version script keeps these functions local to it; no other library).
//
// A large text passes through several blocks of its own size (the file's
// bytes, its UTF-8 form, the text area's buffer, the search run's copy), and
// the kernel fills each one a 4 KB page at a time on its first touch. On
// this kind of virtual machine such a page fault costs tens of microseconds:
// touching 61 MB took 350 ms, more than converting it. With transparent huge
// pages (which the system grants on request, "madvise") a block is filled
// 2 MB at a time: 20 ms for the same 61 MB. So every block of at least
// kLargeBlock bytes that the C++ allocation functions hand out is aligned to
// a huge page and asks for huge pages before it is touched. Smaller blocks,
// and everything else, come from malloc as ever; every block goes back
// through free, so the usual deallocation functions stay as they are.
#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZERKALON_OWN_ALLOCATION 0  // the sanitizers' allocators keep their checks
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ZERKALON_OWN_ALLOCATION 0
#endif
#endif
#ifndef ZERKALON_OWN_ALLOCATION
#define ZERKALON_OWN_ALLOCATION 1
#endif

#if ZERKALON_OWN_ALLOCATION
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kLargeBlock = std::size_t{4} << 20;

void* Allocate(std::size_t size) {
    if (size >= kLargeBlock) {
        void* p = nullptr;
        if (posix_memalign(&p, kHugePage, size) == 0) {
            // Whole huge pages only; a refusal leaves ordinary pages, which
            // work as well, only slower.
            (void)madvise(p, size / kHugePage * kHugePage, MADV_HUGEPAGE);
            return p;
        }
    }
    return std::malloc(size == 0 ? 1 : size);
}

void* AllocateOrThrow(std::size_t size) {
    for (;;) {
        if (void* p = Allocate(size)) return p;
        const std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

}  // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return AllocateOrThrow(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#endif
