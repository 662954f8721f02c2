// Every view refresh rebuilds columns of up to a few megabytes each. By default glibc hands such
// blocks back to the kernel on free, so the next refresh pays a page fault for every page
// again (a third of the time of opening a 100,000-record test). Keeping them in the heap makes
// repeated refreshes cheap at the cost of holding on to the peak memory of one refresh.
#pragma once

namespace hyx {

// Call once at program start, before any large allocation.
void tuneAllocatorForLargeTables();

}  // namespace hyx
