/*
 * Peer RTCP is parsed into a SendReport first and published to the atomics by keep second, so both
 * entry points, read for raw bytes and incoming for message batches, store in the same way. Other
 * threads may read the atomics without a lock. A value absent from a report leaves the earlier one
 * standing.
 */
#include "meetings/media/send_feedback.h"

#include "platform/rtc/rtcp_packets.h"

#include <vector>

namespace kvn::telemost {

SendReport readSendReport(const uint8_t* data, size_t size, uint32_t ssrc)
{
    SendReport report;
    // Runs once per packet of the compound, so the last matching block and the last REMB win.
    rtc::forEachRtcp(data, size, [&](const rtc::RtcpView& packet) {
        for (const rtc::ReportBlock& block : rtc::readReportBlocks(packet))
            if (block.ssrc == ssrc)
                report.fractionLost = block.fractionLost;
        uint64_t bitrate = 0;
        std::vector<uint32_t> named;  // not consulted
        if (rtc::readRemb(packet, bitrate, named))
            report.rembBps = bitrate;
    });
    return report;
}

SendReport readSendReports(const rtc::message_vector& messages, uint32_t ssrc)
{
    SendReport report;
    for (const rtc::message_ptr& message : messages) {
        if (!message || message->type != rtc::Message::Control)
            continue;
        const SendReport one = readSendReport(reinterpret_cast<const uint8_t*>(message->data()), message->size(), ssrc);
        // Tests whether a value is present, not whether it is nonzero: a reported loss of 0 does
        // replace an earlier 40.
        if (one.fractionLost)
            report.fractionLost = one.fractionLost;
        if (one.rembBps)
            report.rembBps = one.rembBps;
    }
    return report;
}

SendFeedback::SendFeedback(uint32_t ssrc, std::shared_ptr<MediaClock> clock) : ssrc(ssrc), clock_(std::move(clock)) {}

SendFeedback::~SendFeedback() = default;

void SendFeedback::keep(const SendReport& report, int64_t nowUs)
{
    if (report.fractionLost) {
        // Stored before reportUs, so a reader that sees the new time and then loads the loss gets
        // this report's loss or a newer one.
        fractionLost = *report.fractionLost;
        reportUs = nowUs;
    }
    if (report.rembBps)
        rembBps = *report.rembBps;
}

void SendFeedback::read(const uint8_t* data, size_t size, int64_t nowUs) { keep(readSendReport(data, size, ssrc), nowUs); }

void SendFeedback::incoming(rtc::message_vector& messages, const rtc::message_callback&)
{
    const SendReport report = readSendReports(messages, ssrc);
    // The clock is read only when the batch held something; batches without feedback leave the
    // state untouched.
    if (report.fractionLost || report.rembBps)
        keep(report, clock_->nowUs());
}

}  // namespace kvn::telemost
