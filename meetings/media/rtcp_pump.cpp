/*
 * Packets pass from any queueing thread to the one that calls requestBitrate, through queue_ under
 * lock_, in the order they were queued. When the queue is full it is the new packet that is lost,
 * not an older one.
 */
#include "meetings/media/rtcp_pump.h"

namespace kvn::telemost {

void RtcpPump::queueRtcp(std::vector<std::uint8_t> packet)
{
    std::lock_guard lock(lock_);
    if (queue_.size() < kMaxQueued)
        queue_.push_back(std::move(packet));
}

bool RtcpPump::empty() const
{
    std::lock_guard lock(lock_);
    return queue_.empty();
}

std::vector<std::vector<std::uint8_t>> RtcpPump::waiting() const
{
    std::lock_guard lock(lock_);
    return queue_;
}

bool RtcpPump::requestBitrate(unsigned int, const rtc::message_callback& send)
{
    std::vector<std::vector<std::uint8_t>> taken;
    {
        std::lock_guard lock(lock_);
        // Taking the whole queue at once lets send run without the lock; what is queued meanwhile
        // waits for the next request.
        taken.swap(queue_);
    }
    for (const std::vector<std::uint8_t>& packet : taken)
        send(rtc::make_message(reinterpret_cast<const std::byte*>(packet.data()), packet.size(),
                               rtc::Message::Control));
    return true;
}

}  // namespace kvn::telemost
