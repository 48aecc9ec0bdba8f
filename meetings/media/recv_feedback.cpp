#include "meetings/media/recv_feedback.h"

#include "platform/rtc/rtcp_packets.h"

#include <algorithm>
#include <cstdlib>

namespace kvn::telemost {
namespace {

constexpr int64_t kReportIntervalUs = 1000000;

bool receiverReportsOff()
{
    static const bool off = std::getenv("KVN_RTC_NO_RR") != nullptr;
    return off;
}

}  // namespace

RecvFeedback::RecvFeedback(PayloadMap payloads, bool video, std::shared_ptr<MediaClock> clock)
    : payloads_(std::move(payloads)), video_(video), clock_(std::move(clock))
{
}

RecvFeedback::~RecvFeedback() = default;

uint32_t RecvFeedback::mediaSsrc() const
{
    std::lock_guard lock(mutex_);
    return mediaSsrc_;
}

void RecvFeedback::incoming(rtc::message_vector& messages, const rtc::message_callback& send)
{
    const int64_t now = clock_->nowUs();
    std::unique_lock lock(mutex_);
    for (const rtc::message_ptr& message : messages) {
        if (!message)
            continue;
        const auto* data = reinterpret_cast<const uint8_t*>(message->data());
        if (message->type == rtc::Message::Control)
            senderReports(data, message->size(), now);
        else if (message->type == rtc::Message::Binary)
            received(data, message->size(), now);
    }
    answer(now, lock, send);
}

void RecvFeedback::incomingRtp(const uint8_t* data, size_t length, const rtc::message_callback& send)
{
    const int64_t now = clock_->nowUs();
    std::unique_lock lock(mutex_);
    received(data, length, now);
    answer(now, lock, send);
}

void RecvFeedback::received(const uint8_t* data, size_t length, int64_t now)
{
    RtpInfo info;
    if (!parseRtp(data, length, info))
        return;
    if (payloads_.rtx.count(info.payloadType)) {
        if (info.payloadLength > 1)  // the number it carries came back
            missing_.found(uint16_t(info.payload[0] << 8 | info.payload[1]));
    } else if (payloads_.codecs.count(info.payloadType)) {
        mediaPacket(info, now);
    }
}

void RecvFeedback::answer(int64_t now, std::unique_lock<std::mutex>& lock, const rtc::message_callback& send)
{
    const std::vector<uint16_t> nacks = video_ ? missing_.due(now) : std::vector<uint16_t>();
    rtc::binary report;
    if (mediaSsrc_ != 0 && now - lastReport_ >= kReportIntervalUs && !receiverReportsOff()) {
        lastReport_ = now;
        report = receiverReport(now);
    }
    const uint32_t ssrc = mediaSsrc_;
    lock.unlock();
    if (ssrc == 0)
        return;
    if (!nacks.empty()) {
        send(rtc::controlMessage(rtc::writeNack(kFeedbackSenderSsrc, ssrc, rtc::packNacks(nacks))));
        nacked_ += int64_t(nacks.size());
    }
    if (!report.empty())
        send(rtc::controlMessage(std::move(report)));
}

void RecvFeedback::senderReports(const uint8_t* data, size_t length, int64_t now)
{
    rtc::forEachRtcp(data, length, [&](const rtc::RtcpView& packet) {
        uint32_t sender = 0;
        rtc::SenderInfo info;
        if (mediaSsrc_ != 0 && rtc::readSenderInfo(packet, sender, info) && sender == mediaSsrc_) {
            lastSrNtp_ = uint32_t(info.ntpTime >> 16);
            lastSrArrival_ = now;
        }
    });
}

void RecvFeedback::mediaPacket(const RtpInfo& info, int64_t now)
{
    if (info.ssrc != mediaSsrc_) {
        mediaSsrc_ = info.ssrc;
        seqStarted_ = false;
        missing_.clear();
        received_ = receivedPrior_ = 0;
        expectedPrior_ = 0;
        cycles_ = 0;
    }
    ++received_;
    const uint16_t seq = info.sequence;
    if (video_)
        missing_.arrived(seq, now);
    if (!seqStarted_) {
        baseSeq_ = highestSeq_ = seq;
        seqStarted_ = true;
        return;
    }
    const int16_t ahead = int16_t(uint16_t(seq - highestSeq_));
    if (ahead <= 0)
        return;  // a retransmission or a late packet
    if (seq < highestSeq_)
        ++cycles_;
    highestSeq_ = seq;
}

rtc::binary RecvFeedback::receiverReport(int64_t now)
{
    const uint32_t expected = (uint32_t(cycles_) << 16) + highestSeq_ - baseSeq_ + 1;
    const int64_t intervalExpected = int64_t(expected) - int64_t(expectedPrior_);
    const int64_t intervalReceived = int64_t(received_) - int64_t(receivedPrior_);
    rtc::ReportBlock block;
    block.ssrc = mediaSsrc_;
    if (intervalExpected != 0 && intervalReceived < intervalExpected)
        block.fractionLost = uint8_t(std::min<int64_t>(255, (intervalExpected - intervalReceived) * 256 / intervalExpected));
    // Cumulative loss is a signed 24-bit field: its largest value.
    if (received_ < expected)
        block.cumulativeLost = int32_t(std::min<uint64_t>(expected - received_, 0x7FFFFF));
    block.highestSequence = uint32_t(cycles_) << 16 | highestSeq_;
    block.lastSenderReport = lastSrNtp_;
    block.delaySinceLastSenderReport = lastSrArrival_ != 0 ? uint32_t((now - lastSrArrival_) * 65536 / 1000000) : 0;
    expectedPrior_ = expected;
    receivedPrior_ = received_;

    rtc::binary out = rtc::writeReceiverReport(kFeedbackSenderSsrc, {block});
    if (const uint32_t bitrate = rembBitrate_.load(); bitrate != 0) {
        const rtc::binary remb = rtc::writeRemb(kFeedbackSenderSsrc, bitrate, {mediaSsrc_});
        out.insert(out.end(), remb.begin(), remb.end());
    }
    return out;
}

bool RecvFeedback::requestKeyframe(const rtc::message_callback& send)
{
    const uint32_t ssrc = mediaSsrc();
    if (ssrc == 0)
        return false;
    send(rtc::controlMessage(rtc::writePli(kFeedbackSenderSsrc, ssrc)));
    return true;
}

bool RecvFeedback::requestBitrate(unsigned int bitrate, const rtc::message_callback& send)
{
    rembBitrate_ = bitrate;
    return true;
}

}  // namespace kvn::telemost
