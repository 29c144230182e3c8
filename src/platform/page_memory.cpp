/*
 * Wraps mmap, munmap and madvise for page-sized memory; on systems other than Unix, mapping yields
 * nullptr and the rest does nothing.
 */
#include "platform/page_memory.h"

#include <cstdint>

#if defined(__unix__)
#include <sys/mman.h>
#include <unistd.h>
#endif

bool systemMapsPages() noexcept
{
#if defined(__unix__)
    return true;
#else
    return false;
#endif
}

void *mapZeroedPages(std::size_t bytes) noexcept
{
#if defined(__unix__)
    if (bytes == 0)
        return nullptr;
    void *p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure as MAP_FAILED, which is not null.
    return p == MAP_FAILED ? nullptr : p;
#else
    (void)bytes;
    return nullptr;
#endif
}

void unmapPages(void *p, std::size_t bytes) noexcept
{
#if defined(__unix__)
    if (p)
        munmap(p, bytes);
#else
    (void)p;
    (void)bytes;
#endif
}

void discardPages(void *begin, std::size_t bytes) noexcept
{
#if defined(__unix__)
    static const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096);
    // Start rounds up and end down, sparing neighbours on shared pages: with 4096-byte pages,
    // 10000 bytes from 5000 discard only 8192 to 12288.
    const auto from = (std::uintptr_t(begin) + page - 1) / page * page;
    const auto to = (std::uintptr_t(begin) + bytes) / page * page;
    // A range inside one page can give to < from, and the unsigned difference would wrap.
    if (begin && to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_DONTNEED);
#else
    (void)begin;
    (void)bytes;
#endif
}
