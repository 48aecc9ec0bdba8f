/*
 * Passes frames through two slots by swapping, so the pushing and popping sides get old buffers
 * back instead of copying pixels.
 */
#include "devices/netvideo/net_sender.h"

#include <chrono>
#include <utility>

namespace kvn::netout {

void swap(Frame& a, Frame& b) noexcept
{
    a.pixels.swap(b.pixels);
    std::swap(a.width, b.width);
    std::swap(a.height, b.height);
    std::swap(a.format, b.format);
    std::swap(a.ptsUs, b.ptsUs);
    a.gpu.swap(b.gpu);
}

void FrameQueue::push(Frame& frame)
{
    {
        std::lock_guard lock(mutex);
        // Full, so the oldest goes: head 0 becomes 1, count 1, and the new frame lands in slot (1
        // + 1) % 2 = 0.
        if (count == 2) {
            head = (head + 1) % 2;
            count = 1;
            ++dropped;
        }
        swap(frame, entries[(head + count) % 2]);
        ++count;
    }
    wake.notify_one();
}

// Neither locks nor tests for empty: the caller holds the mutex and has seen count > 0.
void FrameQueue::pop(Frame& frame)
{
    swap(frame, entries[head]);
    head = (head + 1) % 2;
    --count;
}

bool FrameQueue::waitFor(std::unique_lock<std::mutex>& lock, int ms)
{
    return wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return count > 0 || closed; });
}

void FrameQueue::close()
{
    {
        std::lock_guard lock(mutex);
        closed = true;
    }
    wake.notify_all();
}

}  // namespace kvn::netout
