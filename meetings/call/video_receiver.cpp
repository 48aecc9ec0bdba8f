#include "meetings/call/video_receiver.h"

#include "meetings/call/h264_depacketizer.h"
#include "meetings/call/playout.h"
#include "meetings/call/reorder_buffer.h"
#include "meetings/call/rtp_header.h"
#include "meetings/call/video_decoder.h"

#include <chrono>

namespace kvn::call {

namespace {

std::int64_t steadyUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

constexpr std::int64_t kPeriodicRequestUs = 1000000;

}  // namespace

VideoReceiver::VideoReceiver(MediaCounters& counters, Hooks hooks)
    : counters_(counters), hooks_(std::move(hooks)), playout_(std::make_unique<PlayoutQueue>())
{
}

VideoReceiver::~VideoReceiver() = default;

void VideoReceiver::queueVideoPacket(rtc::binary packet)
{
    {
        std::lock_guard lock(packetMutex_);
        if (packets_.size() > kMaxQueuedPackets)
            packets_.pop_front();
        packets_.push_back({steadyUs(), std::move(packet)});
    }
    packetReady_.notify_one();
}

void VideoReceiver::wake()
{
    {
        std::lock_guard lock(packetMutex_);
    }
    packetReady_.notify_all();
    {
        std::lock_guard lock(playoutMutex_);
    }
    playoutReady_.notify_all();
}

void VideoReceiver::videoDecodeLoop(const std::atomic<bool>& closed)
{
    ReorderBuffer reorder(counters_, steadyUs());
    H264Depacketizer depacketizer;
    H264Decoder decoder;
    PlayoutScheduler scheduler;
    bool waitingForKey = true;
    bool started = false;
    std::int64_t extendedTimestamp = -1;
    std::uint32_t lastTimestamp = 0;
    std::int64_t lastPeriodicRequestUs = 0;

    const auto schedule = [&](H264Decoder::Picture&& picture) {
        if (picture.broken)
            hooks_.requestKeyframe(false);
        if (!picture.frame)
            return;
        ++counters_.framesDecoded;
        const std::int64_t now = steadyUs();
        const std::int64_t due = scheduler.schedule(picture.mediaUs, now);
        counters_.playoutMs = scheduler.playoutMs();
        bool dropped = false;
        {
            std::lock_guard lock(playoutMutex_);
            dropped = playout_->insert({due, std::move(picture.frame)});
        }
        if (dropped)
            ++counters_.framesDropped;
        playoutReady_.notify_one();
    };
    const auto decodeUnit = [&](AccessUnit&& unit) {
        extendedTimestamp = extendedTimestamp < 0 ? 0
                                                  : extendedTimestamp + static_cast<std::int32_t>(unit.timestamp - lastTimestamp);
        lastTimestamp = unit.timestamp;
        const std::int64_t mediaUs = extendedTimestamp * 100 / 9;
        if (unit.damaged) {
            ++counters_.damagedFrames;
            waitingForKey = true;
            hooks_.requestKeyframe(false);
            return;
        }
        if (!decoder.available() || unit.bytes.empty() || (!unit.key && waitingForKey))
            return;
        const H264Decoder::Result result = decoder.decode(unit, mediaUs, schedule);
        if (result == H264Decoder::Result::Decoded) {
            if (unit.key)
                waitingForKey = false;
        } else if (result == H264Decoder::Result::Failed) {
            waitingForKey = true;
            decoder.flush();
            hooks_.requestKeyframe(false);
        }
    };
    const ReorderBuffer::Sink toDepacketizer = [&](const std::vector<std::uint8_t>& bytes) {
        if (const std::optional<RtpHeader> header = parseRtpHeader(bytes.data(), bytes.size()))
            depacketizer.push(*header, decodeUnit);
    };

    std::deque<Received> taken;
    while (!closed) {
        {
            std::unique_lock lock(packetMutex_);
            const auto wait = std::chrono::milliseconds(reorder.waitingForHole() ? 5 : 100);
            packetReady_.wait_for(lock, wait, [&] { return !packets_.empty() || closed.load(); });
            taken.swap(packets_);
        }
        if (closed)
            break;
        const std::int64_t now = steadyUs();
        reorder.tick(now);
        const int payloadType = payloadType_.load();
        for (Received& received : taken) {
            const auto* data = reinterpret_cast<const std::uint8_t*>(received.packet.data());
            const std::optional<RtpHeader> header = parseRtpHeader(data, received.packet.size());
            if (!header || header->payloadType != payloadType)
                continue;
            ++counters_.videoPackets;
            started = true;
            std::vector<std::uint8_t> bytes(data, data + received.packet.size());
            reorder.push(header->sequence, std::move(bytes), received.arrivalUs, toDepacketizer);
        }
        taken.clear();
        reorder.drain(steadyUs(), toDepacketizer);
        if (waitingForKey && started && now - lastPeriodicRequestUs > kPeriodicRequestUs) {
            lastPeriodicRequestUs = now;
            hooks_.requestKeyframe(true);
        }
    }
}

void VideoReceiver::presentLoop(const std::atomic<bool>& closed)
{
    int lastWidth = 0, lastHeight = 0;
    while (!closed) {
        ScheduledPicture next;
        {
            std::unique_lock lock(playoutMutex_);
            if (playout_->empty()) {
                playoutReady_.wait_for(lock, std::chrono::milliseconds(100));
                continue;
            }
            const std::int64_t c = playout_->front().dueUs - steadyUs();
            if (c > 1000) {
                playoutReady_.wait_for(lock, std::chrono::microseconds(std::min<std::int64_t>(c, 50000)));
                continue;
            }
            if (c < -5000)
                ++counters_.framesLate;
            next = playout_->take();
        }
        if (next.picture->width != lastWidth || next.picture->height != lastHeight) {
            lastWidth = next.picture->width;
            lastHeight = next.picture->height;
            if (hooks_.onVideoSize)
                hooks_.onVideoSize(lastWidth, lastHeight);
        }
        hooks_.deliver(std::move(next.picture));
        ++counters_.framesShown;
    }
}

}  // namespace kvn::call
