#include "platform/memory_return.h"

#include <malloc.h>
#include <mimalloc.h>

// Present only in the program, which links mimalloc; elsewhere (tests,
// benchmarks, sanitized builds) the C library's allocator stays.
#pragma weak mi_option_set
#pragma weak mi_collect

namespace kvn {

namespace {
// Pictures and textures are larger: each has a mapping of its own, which
// the system takes back on free. A fixed threshold also keeps the allocator
// from raising it after the first large free, which would put every later
// picture into arenas that keep their memory.
constexpr int kMapFromBytes = 1 << 20;
constexpr int kTrimAboveBytes = 1 << 20;
// A few arenas for the many threads (decoders, encoders, the software GPU's
// workers): each arena keeps some free memory of its own.
constexpr int kArenas = 8;

bool mimallocLinked() { return &mi_option_set != nullptr; }
}  // namespace

void tuneAllocator()
{
    if (mimallocLinked()) {
        // Memory a thread freed goes back to the system at once, also a
        // thread's that ended (a removed input's decoders): so memory
        // returns after inputs go, as with the C library's trim.
        mi_option_set(mi_option_page_reset, 1);
        mi_option_set(mi_option_abandoned_page_decommit, 1);
        mi_option_set(mi_option_decommit_delay, 0);
        mi_option_set(mi_option_segment_decommit_delay, 0);
        return;
    }
    mallopt(M_MMAP_THRESHOLD, kMapFromBytes);
    mallopt(M_TRIM_THRESHOLD, kTrimAboveBytes);
    mallopt(M_ARENA_MAX, kArenas);
}

void returnFreeMemory()
{
    if (mimallocLinked())
        mi_collect(true);
    else
        malloc_trim(0);
}

}  // namespace kvn
