#include "platform/rtc/rtcp_receiving_session.h"

#include "platform/rtc/rtcp_packets.h"
#include "platform/rtc/rtp_packets.h"

#include <cmath>

namespace kvn::rtc {
namespace {

constexpr std::chrono::milliseconds kReportInterval{1000};
constexpr uint32_t kSequenceSpan = 1u << 16;
constexpr uint16_t kMaxDropout = 3000;
constexpr uint16_t kMaxMisorder = 100;
constexpr uint32_t kDefaultClockRate = 90000;

}  // namespace

RtcpReceivingSession::RtcpReceivingSession() = default;

void RtcpReceivingSession::media(const Description::Media& description)
{
    std::lock_guard lock(mutex_);
    clockRates_.clear();
    for (const int payloadType : description.payloadTypes())
        if (const auto* map = description.rtpMap(payloadType); map && map->clockRate > 0)
            clockRates_[payloadType] = static_cast<uint32_t>(map->clockRate);
    const std::vector<uint32_t> ours = description.getSSRCs();
    ownSsrc_ = ours.empty() ? 1 : ours.front();
}

uint64_t RtcpReceivingSession::reportsSent() const
{
    std::lock_guard lock(mutex_);
    return reportsSent_;
}

void RtcpReceivingSession::incoming(message_vector& messages, const message_callback& send)
{
    const auto now = std::chrono::steady_clock::now();
    binary out;
    {
        std::lock_guard lock(mutex_);
        bool sawRtp = false;
        bool sawReport = false;
        for (const message_ptr& message : messages) {
            if (!message)
                continue;
            const auto* data = reinterpret_cast<const uint8_t*>(message->data());
            if (message->type == Message::Binary) {
                track(data, message->size(), now);
                sawRtp = true;
            } else if (message->type == Message::Control) {
                const uint32_t before = lastSr_;
                senderReport(data, message->size(), now);
                sawReport = sawReport || lastSr_ != before;
            }
        }
        const bool due = sawRtp && (!reported_ || now - lastReportAt_ >= kReportInterval);
        if (started_ && (sawReport || due))
            out = report(now);
    }
    if (!out.empty())
        send(controlMessage(std::move(out)));
}

void RtcpReceivingSession::track(const uint8_t* data, size_t size, std::chrono::steady_clock::time_point now)
{
    RtpHeader header;
    if (!readRtpHeader(data, size, header))
        return;
    const bool silent = now - lastHeard_ > std::chrono::seconds(2);
    if (!started_ || (header.ssrc != remoteSsrc_ && silent)) {
        // A new stream (or its successor after silence): RFC 3550's init_seq.
        started_ = true;
        remoteSsrc_ = header.ssrc;
        maxSequence_ = header.sequence;
        baseSequence_ = header.sequence;
        badSequence_ = kSequenceSpan + 1;
        cycles_ = 0;
        received_ = expectedPrior_ = receivedPrior_ = 0;
        jitter_ = 0;
        haveTransit_ = false;
    } else if (header.ssrc != remoteSsrc_) {
        return;  // another source on the track while the first one speaks
    } else {
        const uint16_t delta = uint16_t(header.sequence - maxSequence_);
        if (delta < kMaxDropout) {
            if (header.sequence < maxSequence_)
                cycles_ += kSequenceSpan;
            maxSequence_ = header.sequence;
        } else if (delta <= kSequenceSpan - kMaxMisorder) {
            // A very large jump: believed on its second packet in a row.
            if (header.sequence != badSequence_) {
                badSequence_ = (uint32_t(header.sequence) + 1) & (kSequenceSpan - 1);
                return;
            }
            maxSequence_ = header.sequence;
            baseSequence_ = header.sequence;
            cycles_ = 0;
            received_ = expectedPrior_ = receivedPrior_ = 0;
        }
    }
    lastHeard_ = now;
    ++received_;
    // Interarrival jitter (RFC 3550 section 6.4.1), in RTP clock units.
    auto rate = clockRates_.find(header.payloadType);
    const double clockRate = rate == clockRates_.end() ? kDefaultClockRate : rate->second;
    const double arrival = std::chrono::duration<double>(now.time_since_epoch()).count() * clockRate;
    const double transit = arrival - double(header.timestamp);
    if (haveTransit_) {
        double d = std::fabs(transit - lastTransit_);
        if (d > 1e9)
            d = 0;  // the timestamp wrapped
        jitter_ += (d - jitter_) / 16.0;
    }
    lastTransit_ = transit;
    haveTransit_ = true;
}

void RtcpReceivingSession::senderReport(const uint8_t* data, size_t size, std::chrono::steady_clock::time_point now)
{
    forEachRtcp(data, size, [&](const RtcpView& packet) {
        uint32_t ssrc = 0;
        SenderInfo info;
        if (readSenderInfo(packet, ssrc, info) && started_ && ssrc == remoteSsrc_) {
            lastSr_ = uint32_t(info.ntpTime >> 16);
            lastSrAt_ = now;
        }
    });
}

binary RtcpReceivingSession::report(std::chrono::steady_clock::time_point now)
{
    ReportBlock block;
    block.ssrc = remoteSsrc_;
    const uint32_t extendedMax = cycles_ + maxSequence_;
    const uint32_t expected = extendedMax - baseSequence_ + 1;
    block.cumulativeLost = static_cast<int32_t>(int64_t(expected) - int64_t(received_));
    const uint32_t expectedInterval = expected - expectedPrior_;
    const uint32_t receivedInterval = received_ - receivedPrior_;
    expectedPrior_ = expected;
    receivedPrior_ = received_;
    const int64_t lostInterval = int64_t(expectedInterval) - int64_t(receivedInterval);
    block.fractionLost = expectedInterval == 0 || lostInterval <= 0
                             ? 0
                             : uint8_t(std::min<int64_t>(255, (lostInterval << 8) / expectedInterval));
    block.highestSequence = extendedMax;
    block.jitter = static_cast<uint32_t>(jitter_);
    if (lastSr_) {
        block.lastSenderReport = lastSr_;
        const double delay = std::chrono::duration<double>(now - lastSrAt_).count();
        block.delaySinceLastSenderReport = static_cast<uint32_t>(delay * 65536.0);
    }
    binary out = writeReceiverReport(ownSsrc_, {block});
    if (bitrate_ > 0) {
        const binary remb = writeRemb(ownSsrc_, bitrate_, {remoteSsrc_});
        out.insert(out.end(), remb.begin(), remb.end());
    }
    lastReportAt_ = now;
    reported_ = true;
    ++reportsSent_;
    return out;
}

bool RtcpReceivingSession::requestKeyframe(const message_callback& send)
{
    binary pli;
    {
        std::lock_guard lock(mutex_);
        if (!started_)
            return false;
        pli = writePli(ownSsrc_, remoteSsrc_);
    }
    send(controlMessage(std::move(pli)));
    return true;
}

bool RtcpReceivingSession::requestBitrate(unsigned int bitrate, const message_callback& send)
{
    binary remb;
    {
        std::lock_guard lock(mutex_);
        bitrate_ = bitrate;
        if (!started_)
            return true;  // goes with the first report
        remb = writeRemb(ownSsrc_, bitrate, {remoteSsrc_});
    }
    send(controlMessage(std::move(remb)));
    return true;
}

}  // namespace kvn::rtc
