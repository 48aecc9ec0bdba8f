#include "platform/rtc/rtcp_receiving_session.h"

#include "platform/rtc/rtcp_packets.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

namespace kvn::rtc {
namespace {

constexpr int64_t kReportIntervalUs = 1000000;
// RFC 3550 appendix A.1: how far ahead a number may jump, and lie behind,
// and still be the stream's.
constexpr int64_t kMaxDropout = 3000;
constexpr int64_t kMaxMisorder = 100;
constexpr uint32_t kDefaultClockRate = 90000;

int64_t steadyUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// KVN_RTC_NO_RR: no receiver reports (nor REMB); NACKs and PLIs still go.
bool reportsOff()
{
    static const bool off = std::getenv("KVN_RTC_NO_RR") != nullptr;
    return off;
}

}  // namespace

// What one round found to send, sent once the mutex is let go.
struct RtcpReceivingSession::Due {
    uint32_t sender = 0;
    uint32_t media = 0;
    std::vector<uint16_t> nacks;
    binary report;
};

RtcpReceivingSession::RtcpReceivingSession() : RtcpReceivingSession(Settings{}) {}

RtcpReceivingSession::RtcpReceivingSession(Settings settings)
    : settings_(std::move(settings)), clockRates_(settings_.clockRates)
{
}

RtcpReceivingSession::~RtcpReceivingSession() = default;

int64_t RtcpReceivingSession::now() const { return settings_.clock ? settings_.clock() : steadyUs(); }

void RtcpReceivingSession::media(const Description::Media& description)
{
    std::lock_guard lock(mutex_);
    if (settings_.clockRates.empty()) {
        clockRates_.clear();
        for (const int payloadType : description.payloadTypes())
            if (const auto* map = description.rtpMap(payloadType); map && map->clockRate > 0)
                clockRates_[payloadType] = static_cast<uint32_t>(map->clockRate);
    }
    const std::vector<uint32_t> ours = description.getSSRCs();
    ownSsrc_ = ours.empty() ? 1 : ours.front();
}

uint32_t RtcpReceivingSession::senderSsrc() const { return settings_.senderSsrc ? settings_.senderSsrc : ownSsrc_; }

uint32_t RtcpReceivingSession::remoteSsrc() const
{
    std::lock_guard lock(mutex_);
    return started_ ? remoteSsrc_ : 0;
}

uint64_t RtcpReceivingSession::reportsSent() const
{
    std::lock_guard lock(mutex_);
    return reportsSent_;
}

void RtcpReceivingSession::incoming(message_vector& messages, const message_callback& send)
{
    const int64_t nowUs = now();
    Due due;
    {
        std::lock_guard lock(mutex_);
        bool sawMedia = false;
        bool sawReport = false;
        for (const message_ptr& message : messages) {
            if (!message)
                continue;
            if (message->type == Message::Binary) {
                RtpHeader header;
                if (readRtp(*message, header))
                    sawMedia = received(header, nowUs) || sawMedia;
            } else if (message->type == Message::Control) {
                const int64_t before = lastSrAtUs_;
                senderReport(reinterpret_cast<const uint8_t*>(message->data()), message->size(), nowUs);
                sawReport = sawReport || lastSrAtUs_ != before;
            }
        }
        due = collect(nowUs, sawMedia, sawReport);
    }
    sendDue(due, send);
}

void RtcpReceivingSession::incomingRtp(const RtpHeader& header, const message_callback& send)
{
    const int64_t nowUs = now();
    Due due;
    {
        std::lock_guard lock(mutex_);
        due = collect(nowUs, received(header, nowUs), false);
    }
    sendDue(due, send);
}

RtcpReceivingSession::Due RtcpReceivingSession::collect(int64_t nowUs, bool sawMedia, bool sawReport)
{
    Due due;
    if (!started_)
        return due;
    due.sender = senderSsrc();
    due.media = remoteSsrc_;
    if (settings_.nacks)
        due.nacks = missing_.due(nowUs);
    const bool time = sawMedia && (!reported_ || nowUs - lastReportAtUs_ >= kReportIntervalUs);
    if ((sawReport || time) && !reportsOff())
        due.report = report(nowUs);
    return due;
}

void RtcpReceivingSession::sendDue(Due& due, const message_callback& send)
{
    if (!due.nacks.empty()) {
        nacked_ += int64_t(due.nacks.size());
        send(controlMessage(writeNack(due.sender, due.media, packNacks(due.nacks))));
    }
    if (!due.report.empty())
        send(controlMessage(std::move(due.report)));
}

void RtcpReceivingSession::startStream(const RtpHeader& header)
{
    // A new stream (another SSRC, or a sender that started over): RFC
    // 3550's init_seq, and nothing of the old one is asked for.
    started_ = true;
    remoteSsrc_ = header.ssrc;
    baseSequence_ = sequences_.restart(header.sequence);
    badSequence_ = -1;
    received_ = expectedPrior_ = receivedPrior_ = 0;
    jitter_ = 0;
    haveTransit_ = false;
    lastSr_ = 0;
    missing_.clear();
}

bool RtcpReceivingSession::received(const RtpHeader& header, int64_t nowUs)
{
    if (auto rtx = settings_.retransmissions.find(header.payloadType); rtx != settings_.retransmissions.end()) {
        if (header.payloadLength > 1)  // the number it carries came back
            missing_.found(uint16_t(header.payload[0] << 8 | header.payload[1]));
        return false;
    }
    if (!settings_.clockRates.empty() && !settings_.clockRates.count(header.payloadType))
        return false;
    if (!started_ || header.ssrc != remoteSsrc_) {
        startStream(header);
    } else {
        const int64_t ahead = sequences_.place(header.sequence) - sequences_.highest();
        if (ahead >= 0 && ahead < kMaxDropout) {
            sequences_.unwrap(header.sequence);
        } else if (ahead < -kMaxMisorder || ahead >= kMaxDropout) {
            // A very large jump: believed on its second packet in a row.
            if (header.sequence != badSequence_) {
                badSequence_ = uint16_t(header.sequence + 1);
                return false;
            }
            startStream(header);
        }
        // Within kMaxMisorder behind: reordered or repeated, counted.
    }
    ++received_;
    if (settings_.nacks)
        missing_.arrived(header.sequence, nowUs);

    // Interarrival jitter (RFC 3550 section 6.4.1) in RTP clock units: the
    // change of transit time, timestamps compared across their wrap.
    auto rate = clockRates_.find(header.payloadType);
    const double clockRate = rate == clockRates_.end() ? kDefaultClockRate : rate->second;
    if (haveTransit_) {
        const double arrived = double(nowUs - lastArrivalUs_) * clockRate / 1e6;
        const double sent = double(int32_t(header.timestamp - lastTimestamp_));
        jitter_ += (std::fabs(arrived - sent) - jitter_) / 16.0;
    }
    lastArrivalUs_ = nowUs;
    lastTimestamp_ = header.timestamp;
    haveTransit_ = true;
    return true;
}

void RtcpReceivingSession::senderReport(const uint8_t* data, size_t size, int64_t nowUs)
{
    forEachRtcp(data, size, [&](const RtcpView& packet) {
        uint32_t ssrc = 0;
        SenderInfo info;
        if (readSenderInfo(packet, ssrc, info) && started_ && ssrc == remoteSsrc_) {
            lastSr_ = uint32_t(info.ntpTime >> 16);
            lastSrAtUs_ = nowUs;
        }
    });
}

binary RtcpReceivingSession::report(int64_t nowUs)
{
    ReportBlock block;
    block.ssrc = remoteSsrc_;
    const uint32_t expected = uint32_t(sequences_.highest() - baseSequence_ + 1);
    // Repeats counted in received_ make no gain of the cumulative loss.
    block.cumulativeLost = static_cast<int32_t>(std::max<int64_t>(0, int64_t(expected) - int64_t(received_)));
    const uint32_t expectedInterval = expected - expectedPrior_;
    const uint32_t receivedInterval = received_ - receivedPrior_;
    expectedPrior_ = expected;
    receivedPrior_ = received_;
    const int64_t lostInterval = int64_t(expectedInterval) - int64_t(receivedInterval);
    block.fractionLost = expectedInterval == 0 || lostInterval <= 0
                             ? 0
                             : uint8_t(std::min<int64_t>(255, (lostInterval << 8) / expectedInterval));
    block.highestSequence = sequences_.extendedHighest();
    block.jitter = static_cast<uint32_t>(jitter_);
    if (lastSr_) {
        block.lastSenderReport = lastSr_;
        block.delaySinceLastSenderReport = static_cast<uint32_t>((nowUs - lastSrAtUs_) * 65536 / 1000000);
    }
    binary out = writeReceiverReport(senderSsrc(), {block});
    if (bitrate_ > 0) {
        const binary remb = writeRemb(senderSsrc(), bitrate_, {remoteSsrc_});
        out.insert(out.end(), remb.begin(), remb.end());
    }
    lastReportAtUs_ = nowUs;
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
        pli = writePli(senderSsrc(), remoteSsrc_);
    }
    send(controlMessage(std::move(pli)));
    return true;
}

bool RtcpReceivingSession::requestBitrate(unsigned int bitrate, const message_callback& send)
{
    if (bitrate == 0)
        return false;  // nothing asked (a pump's flush walks the chain so)
    binary remb;
    {
        std::lock_guard lock(mutex_);
        bitrate_ = bitrate;
        if (!started_ || reportsOff())
            return true;  // goes with the first report
        remb = writeRemb(senderSsrc(), bitrate, {remoteSsrc_});
    }
    send(controlMessage(std::move(remb)));
    return true;
}

}  // namespace kvn::rtc
