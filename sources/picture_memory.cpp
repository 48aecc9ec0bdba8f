#include "sources/picture_memory.h"

#include "platform/memory_return.h"
#include "sources/buffer_pool.h"
#include "sources/release_thread.h"
#include "sources/video_frame.h"

#include <atomic>
#include <chrono>
#include <cstdint>

namespace kvn {

namespace {
// A source whose end takes longer than this (a reader stuck in an open)
// keeps its memory; the others' is returned without it.
constexpr std::chrono::milliseconds kEndPatience{10000};
std::atomic<std::uint64_t> newestReturn{0};
}  // namespace

void returnPictureMemory()
{
    const std::uint64_t mine = ++newestReturn;
    afterEnds(
        [mine] {
            // A later removal returns it all once its own ends are done.
            if (mine != newestReturn.load())
                return;
            VideoFrame::bufferPool().releaseFree();
            returnFreeMemory();
        },
        kEndPatience);
}

}  // namespace kvn
