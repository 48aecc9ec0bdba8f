#pragma once
// What the peer reports about the video this side sends: the loss of the
// report block about our SSRC (sender and receiver reports) and the REMB
// bit rate, as the meetings' send feedback reads them
// (telemost::readSendReports). Written on the layer's thread, read by the
// return encoder and the statistics line.
#include "platform/rtc/media_handler.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace kvn::telemost {
struct SendReport;
}

namespace kvn::call {

class SendFeedback : public rtc::MediaHandler {
public:
    explicit SendFeedback(std::uint32_t ssrc) : ssrc_(ssrc) {}

    void incoming(rtc::message_vector& messages, const rtc::message_callback& send) override;
    // One RTCP compound packet at `nowUs` (what incoming does per message).
    void read(const std::uint8_t* data, std::size_t size, std::int64_t nowUs);

    int fractionLost() const { return fractionLost_.load(); }
    std::int64_t reportTimeUs() const { return reportTimeUs_.load(); }
    std::uint64_t rembBps() const { return rembBps_.load(); }

private:
    void keep(const telemost::SendReport& report, std::int64_t nowUs);

    const std::uint32_t ssrc_;
    std::atomic<int> fractionLost_{0};
    std::atomic<std::int64_t> reportTimeUs_{0};
    std::atomic<std::uint64_t> rembBps_{0};
};

}  // namespace kvn::call
