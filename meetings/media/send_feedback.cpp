#include "meetings/media/send_feedback.h"

#include "meetings/media/rtcp_bytes.h"

#include <mutex>
#include <random>

namespace kvn::telemost {

SendFeedback::SendFeedback(uint32_t ssrc, std::shared_ptr<MediaClock> clock) : ssrc(ssrc), clock_(std::move(clock)) {}

SendFeedback::~SendFeedback() = default;

void SendFeedback::incoming(rtc::message_vector& messages, const rtc::message_callback&)
{
    for (const rtc::message_ptr& message : messages) {
        if (!message || message->type != rtc::Message::Control)
            continue;
        const auto* data = reinterpret_cast<const uint8_t*>(message->data());
        const size_t length = message->size();
        for (size_t at = 0; at + 8 <= length;) {
            const size_t size = 4 * (size_t(readU16(data + at + 2)) + 1);
            if (at + size > length)
                break;  // a length that runs past the message: nothing more is read
            const uint8_t type = data[at + 1];
            const size_t blocks = type == 200 ? 28 : type == 201 ? 8 : 0;
            if (blocks != 0) {
                const int count = data[at] & 0x1F;
                for (int i = 0; i < count && blocks + 24 * size_t(i + 1) <= size; ++i) {
                    const uint8_t* block = data + at + blocks + 24 * size_t(i);
                    if (readU32(block) == ssrc) {
                        fractionLost = block[4];
                        reportUs = clock_->nowUs();
                    }
                }
            }
            at += size;
        }
    }
}

uint32_t randomSsrc()
{
    static std::mutex mutex;
    static std::mt19937 generator = [] {
        std::random_device device;
        return std::mt19937(device());
    }();
    std::lock_guard lock(mutex);
    return uint32_t(generator());
}

}  // namespace kvn::telemost
