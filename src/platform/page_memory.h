// Large blocks of memory in whole pages from the system. Pages come zeroed
// and take no memory until first written, so a block that is filled little
// by little (a chart's sample ring of a million samples) costs only what
// has been written; pages no longer needed can be given back before the
// block itself goes.
#pragma once

#include <cstddef>

// Whether the system maps pages this way; where it does not, a caller
// takes zeroed memory from the heap instead.
bool systemMapsPages() noexcept;
// A block of that many bytes, zeroed, in whole pages mapped from the
// system; nullptr when the mapping fails (or the system maps none).
void *mapZeroedPages(std::size_t bytes) noexcept;
// Gives back a block from mapZeroedPages (bytes as asked for).
void unmapPages(void *p, std::size_t bytes) noexcept;
// Gives the memory of the whole pages inside [begin, begin + bytes) back to
// the system; the block stays usable and those pages read zero afterwards.
// Any block of ordinary memory may be passed (heap or mapped); where the
// system has no such call nothing happens.
void discardPages(void *begin, std::size_t bytes) noexcept;
