#include "meetings/media/recv_feedback.h"

#include "meetings/media/rtcp_bytes.h"

#include <algorithm>
#include <cstdlib>

namespace kvn::telemost {
namespace {

constexpr uint32_t kSenderSsrc = 1;
constexpr int64_t kReportIntervalUs = 1000000;
constexpr int64_t kNackSpacingUs = 60000;
constexpr int64_t kNackGiveUpUs = 400000;
constexpr int kNackTries = 3;
constexpr int kLargestNackedJump = 150;

bool receiverReportsOff()
{
    static const bool off = std::getenv("KVN_RTC_NO_RR") != nullptr;
    return off;
}

rtc::message_ptr controlMessage(const std::vector<uint8_t>& bytes)
{
    return rtc::make_message(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size(), rtc::Message::Control);
}

}  // namespace

std::vector<uint8_t> pictureLossIndication(uint32_t mediaSsrc)
{
    std::vector<uint8_t> out{0x81, 0xCE, 0x00, 0x02};
    putU32(out, kSenderSsrc);
    putU32(out, mediaSsrc);
    return out;
}

std::vector<uint8_t> genericNack(uint32_t mediaSsrc, const std::vector<uint16_t>& numbers)
{
    std::vector<std::pair<uint16_t, uint16_t>> entries;  // PID, BLP
    for (uint16_t number : numbers) {
        if (!entries.empty()) {
            const uint16_t distance = uint16_t(number - entries.back().first - 1);
            if (distance <= 15) {
                entries.back().second |= uint16_t(1u << distance);
                continue;
            }
        }
        entries.push_back({number, 0});
    }
    std::vector<uint8_t> out{0x81, 0xCD};
    putU16(out, uint32_t(2 + entries.size()));
    putU32(out, kSenderSsrc);
    putU32(out, mediaSsrc);
    for (const auto& [pid, blp] : entries) {
        putU16(out, pid);
        putU16(out, blp);
    }
    return out;
}

std::vector<uint8_t> rembPacket(uint32_t mediaSsrc, uint32_t bitrate)
{
    uint32_t mantissa = bitrate;
    uint32_t exponent = 0;
    while (mantissa > 0x3FFFF) {
        mantissa >>= 1;
        ++exponent;
    }
    std::vector<uint8_t> out{0x8F, 0xCE, 0x00, 0x05};
    putU32(out, kSenderSsrc);
    putU32(out, 0);
    out.insert(out.end(), {'R', 'E', 'M', 'B', 1});
    out.push_back(uint8_t(exponent << 2 | (mantissa >> 16 & 0x03)));
    putU16(out, mantissa);
    putU32(out, mediaSsrc);
    return out;
}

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
    std::vector<uint16_t> nacks;
    std::vector<uint8_t> report;
    uint32_t ssrc = 0;
    uint16_t highest = 0;
    {
        std::lock_guard lock(mutex_);
        for (const rtc::message_ptr& message : messages) {
            if (!message)
                continue;
            const auto* data = reinterpret_cast<const uint8_t*>(message->data());
            if (message->type == rtc::Message::Control) {
                senderReports(data, message->size(), now);
                continue;
            }
            if (message->type != rtc::Message::Binary)
                continue;
            RtpInfo info;
            if (!parseRtp(data, message->size(), info))
                continue;
            if (payloads_.rtx.count(info.payloadType)) {
                if (info.payloadLength > 1)
                    missing_.erase(readU16(info.payload));  // the number it carries came back
            } else if (payloads_.codecs.count(info.payloadType)) {
                mediaPacket(info, now);
            }
        }
        nacks = selectNacks(now);
        if (mediaSsrc_ != 0 && now - lastReport_ >= kReportIntervalUs && !receiverReportsOff()) {
            lastReport_ = now;
            report = receiverReport(now);
        }
        ssrc = mediaSsrc_;
        highest = highestSeq_;
    }
    if (ssrc == 0)
        return;
    if (!nacks.empty()) {
        std::sort(nacks.begin(), nacks.end(),
                  [highest](uint16_t a, uint16_t b) { return int16_t(a - highest) < int16_t(b - highest); });
        send(controlMessage(genericNack(ssrc, nacks)));
        nacked_ += int64_t(nacks.size());
    }
    if (!report.empty())
        send(controlMessage(report));
}

void RecvFeedback::senderReports(const uint8_t* data, size_t length, int64_t now)
{
    for (size_t at = 0; at + 8 <= length;) {
        const size_t size = (size_t(readU16(data + at + 2)) + 1) * 4;
        if (at + size > length)
            return;
        if (data[at + 1] == 200 && size >= 28 && mediaSsrc_ != 0 && readU32(data + at + 4) == mediaSsrc_) {
            lastSrNtp_ = readU32(data + at + 10);
            lastSrArrival_ = now;
        }
        at += size;
    }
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
    if (!seqStarted_) {
        baseSeq_ = highestSeq_ = seq;
        seqStarted_ = true;
        return;
    }
    const int16_t ahead = int16_t(uint16_t(seq - highestSeq_));
    if (ahead <= 0) {
        missing_.erase(seq);  // a retransmission or a late packet
        return;
    }
    if (video_) {
        if (ahead <= kLargestNackedJump) {
            for (uint16_t n = uint16_t(highestSeq_ + 1); n != seq; ++n)
                missing_[n] = Missing{now, 0, 0};
        } else {
            missing_.clear();
        }
    }
    if (seq < highestSeq_)
        ++cycles_;
    highestSeq_ = seq;
}

std::vector<uint16_t> RecvFeedback::selectNacks(int64_t now)
{
    std::vector<uint16_t> selected;
    for (auto it = missing_.begin(); it != missing_.end();) {
        Missing& entry = it->second;
        if (now - entry.firstSeen > kNackGiveUpUs || entry.sent >= kNackTries) {
            it = missing_.erase(it);
            continue;
        }
        if (entry.lastSent == 0 || now - entry.lastSent >= kNackSpacingUs) {
            selected.push_back(it->first);
            entry.lastSent = now;
            ++entry.sent;
        }
        ++it;
    }
    return selected;
}

std::vector<uint8_t> RecvFeedback::receiverReport(int64_t now)
{
    const uint32_t expected = (uint32_t(cycles_) << 16) + highestSeq_ - baseSeq_ + 1;
    const int64_t intervalExpected = int64_t(expected) - int64_t(expectedPrior_);
    const int64_t intervalReceived = int64_t(received_) - int64_t(receivedPrior_);
    uint32_t fraction = 0;
    if (intervalExpected != 0 && intervalReceived < intervalExpected)
        fraction = uint32_t(std::min<int64_t>(255, (intervalExpected - intervalReceived) * 256 / intervalExpected));
    uint32_t cumulative = 0;
    if (received_ < expected)
        cumulative = uint32_t(std::min<uint64_t>(expected - received_, 0xFFFFFF));
    expectedPrior_ = expected;
    receivedPrior_ = received_;

    std::vector<uint8_t> out{0x81, 0xC9, 0x00, 0x07};
    putU32(out, kSenderSsrc);
    putU32(out, mediaSsrc_);
    out.push_back(uint8_t(fraction));
    putU24(out, cumulative);
    putU16(out, cycles_);
    putU16(out, highestSeq_);
    putU32(out, 0);  // jitter
    putU32(out, lastSrNtp_);
    putU32(out, lastSrArrival_ != 0 ? uint32_t((now - lastSrArrival_) * 65536 / 1000000) : 0);
    if (const uint32_t bitrate = rembBitrate_.load(); bitrate != 0) {
        const std::vector<uint8_t> remb = rembPacket(mediaSsrc_, bitrate);
        out.insert(out.end(), remb.begin(), remb.end());
    }
    return out;
}

bool RecvFeedback::requestKeyframe(const rtc::message_callback& send)
{
    const uint32_t ssrc = mediaSsrc();
    if (ssrc == 0)
        return false;
    send(controlMessage(pictureLossIndication(ssrc)));
    return true;
}

bool RecvFeedback::requestBitrate(unsigned int bitrate, const rtc::message_callback& send)
{
    rembBitrate_ = bitrate;
    return true;
}

}  // namespace kvn::telemost
