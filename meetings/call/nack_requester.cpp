/*
 * Counts the packets asked for again and, for tests, thins out the outgoing RTP. The loss share
 * comes from the constructor or, when that is negative, from the environment.
 */
#include "meetings/call/nack_requester.h"

#include "meetings/call/call_net.h"
#include "platform/rtc/rtcp_receiving_session.h"

#include <algorithm>
#include <cstdlib>

namespace kvn::call {

int testLossPercent()
{
    static const int percent = [] {
        const char* value = std::getenv("KVN_CALL_TEST_LOSS");
        if (!value)
            return 0;
        char* end = nullptr;
        const long parsed = std::strtol(value, &end, 10);
        // The whole value must be a number: "5x" leaves `end` on the x and gives 0, while "250" is
        // cut to 100.
        return end != value && *end == 0 && parsed > 0 ? static_cast<int>(std::min(parsed, 100L)) : 0;
    }();
    return percent;
}

NackRequester::NackRequester(std::shared_ptr<const rtc::RtcpReceivingSession> feedback, int lossPercent)
    : feedback_(std::move(feedback)), lossPercent_(lossPercent)
{
}

std::uint64_t NackRequester::requested() const
{
    return feedback_ ? std::uint64_t(feedback_->nacked()) : 0;
}

void NackRequester::outgoing(rtc::message_vector& messages, const rtc::message_callback&)
{
    const int percent = lossPercent_ >= 0 ? lossPercent_ : testLossPercent();
    if (percent <= 0)
        return;
    // At 30 percent, draws of 0 to 29 drop the packet; messages that are not binary stay.
    std::erase_if(messages, [percent](const rtc::message_ptr& message) {
        return message && message->type == rtc::Message::Binary && static_cast<int>(random32() % 100) < percent;
    });
}

}  // namespace kvn::call
