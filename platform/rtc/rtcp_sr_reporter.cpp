#include "platform/rtc/rtcp_sr_reporter.h"

#include "platform/rtc/rtcp_packets.h"
#include "platform/rtc/rtp_packets.h"

namespace kvn::rtc {
namespace {

constexpr std::chrono::milliseconds kReportInterval{1000};

}  // namespace

RtcpSrReporter::RtcpSrReporter(std::shared_ptr<RtpPacketizationConfig> config) : rtpConfig(std::move(config)) {}

void RtcpSrReporter::setNeedsToReport()
{
    std::lock_guard lock(mutex_);
    needsReport_ = true;
}

uint32_t RtcpSrReporter::lastReportedTimestamp() const
{
    std::lock_guard lock(mutex_);
    return lastReported_;
}

void RtcpSrReporter::outgoing(message_vector& messages, const message_callback&)
{
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    for (const message_ptr& message : messages) {
        if (!message || message->type != Message::Binary)
            continue;
        const auto* data = reinterpret_cast<const uint8_t*>(message->data());
        RtpHeader header;
        if (!readRtpHeader(data, message->size(), header) || header.ssrc != rtpConfig->ssrc)
            continue;
        size_t payload = message->size() - header.headerLength;
        if ((data[0] & 0x20) && payload > 0)
            payload -= std::min<size_t>(payload, data[message->size() - 1]);
        ++packets_;
        octets_ += static_cast<uint32_t>(payload);
        lastTimestamp_ = header.timestamp;
        lastSentAt_ = now;
        sent_ = true;
    }
    if (!sent_ || (!needsReport_ && now - lastReportAt_ < kReportInterval))
        return;
    // The RTP time of this instant: the last packet's, run on by the clock.
    const double elapsed = std::chrono::duration<double>(now - lastSentAt_).count();
    SenderInfo info;
    info.ntpTime = ntpNow();
    info.rtpTimestamp = lastTimestamp_ + static_cast<uint32_t>(elapsed * rtpConfig->clockRate);
    info.packetCount = packets_;
    info.octetCount = octets_;
    binary report = writeSenderReport(rtpConfig->ssrc, info);
    const binary sdes = writeSdesCname(rtpConfig->ssrc, rtpConfig->cname);
    report.insert(report.end(), sdes.begin(), sdes.end());
    messages.push_back(controlMessage(std::move(report)));
    lastReportAt_ = now;
    needsReport_ = false;
    lastReported_ = info.rtpTimestamp;
}

}  // namespace kvn::rtc
