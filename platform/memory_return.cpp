#include "platform/memory_return.h"

#include <malloc.h>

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
}  // namespace

void tuneAllocator()
{
    mallopt(M_MMAP_THRESHOLD, kMapFromBytes);
    mallopt(M_TRIM_THRESHOLD, kTrimAboveBytes);
    mallopt(M_ARENA_MAX, kArenas);
}

void returnFreeMemory() { malloc_trim(0); }

}  // namespace kvn
