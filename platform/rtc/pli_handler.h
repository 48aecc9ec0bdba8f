#pragma once
// Calls its callback when the peer asks for a key frame: a picture loss
// indication (RFC 4585), a full intra request (RFC 5104, or RFC 2032's
// packet type 196). Requests in one compound packet count once.
#include "platform/rtc/media_handler.h"

#include <atomic>
#include <functional>

namespace kvn::rtc {

class PliHandler final : public MediaHandler {
public:
    explicit PliHandler(std::function<void()> onPli);

    void incoming(message_vector& messages, const message_callback& send) override;

    uint64_t requests() const { return requests_.load(); }

private:
    const std::function<void()> onPli_;
    std::atomic<uint64_t> requests_{0};
};

}  // namespace kvn::rtc
