/*
 * Reads the peer's reports, from one raw buffer or from messages passing the chain, into the
 * latest loss and REMB values.
 */
#include "meetings/call/send_feedback.h"

#include "meetings/media/send_feedback.h"

#include <chrono>

namespace kvn::call {

void SendFeedback::keep(const telemost::SendReport& report, std::int64_t nowUs)
{
    // A missing field leaves the last value standing. Only a loss report renews reportTimeUs_, so
    // REMB alone cannot make old loss look fresh.
    if (report.fractionLost) {
        fractionLost_ = *report.fractionLost;
        reportTimeUs_ = nowUs;
    }
    if (report.rembBps)
        rembBps_ = *report.rembBps;
}

void SendFeedback::read(const std::uint8_t* data, std::size_t size, std::int64_t nowUs)
{
    keep(telemost::readSendReport(data, size, ssrc_), nowUs);
}

void SendFeedback::incoming(rtc::message_vector& messages, const rtc::message_callback&)
{
    using namespace std::chrono;
    keep(telemost::readSendReports(messages, ssrc_),
         duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace kvn::call
