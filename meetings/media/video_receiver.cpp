#include "meetings/media/video_receiver.h"

#include "meetings/media/frame_assembler.h"
#include "meetings/media/picture_decoder.h"
#include "meetings/media/recv_feedback.h"
#include "meetings/media/track_release.h"
#include "platform/rtc/track.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <utility>

namespace kvn::telemost {

namespace {

constexpr int64_t kKeyframeSpacingUs = 300000;
constexpr int64_t kForcedRequestEveryUs = 1000000;
constexpr int64_t kGapWaitSliceUs = 5000;
constexpr int64_t kIdleWaitSliceUs = 100000;

}  // namespace

// The state only the receive thread touches: ordering, assembly, the
// decoder and the pacing of what it decodes.
class ReceiveThread {
public:
    explicit ReceiveThread(VideoReceiver& receiver)
        : receiver_(receiver),
          order_(
              receiver.name_, receiver.counts_, [this](const std::vector<uint8_t>& packet) { depacketize(packet); },
              [this] { streamChanged(); }),
          assembler_([this](const FrameAssembler::Units& units, bool damaged, bool keyframe, uint32_t timestamp) {
              decodePicture(units, damaged, keyframe, timestamp);
          })
    {
    }

    bool waitingForGap() const { return order_.waitingForGap(); }
    uint64_t generation() const { return generation_; }

    void round(std::deque<VideoReceiver::Packet>& batch)
    {
        const MediaClock& clock = *receiver_.clock_;
        {
            std::lock_guard lock(receiver_.configMutex_);
            payloads_ = receiver_.payloads_;
        }
        order_.beginRound(clock.nowUs());
        if (const uint64_t generation = receiver_.generation_.load(); generation != generation_)
            startGeneration(generation);
        for (VideoReceiver::Packet& packet : batch)
            order_.add(std::move(packet.bytes), packet.arrivalUs, payloads_);
        order_.drain(clock.nowUs());

        const int64_t now = clock.nowUs();
        const bool active = receiver_.active_.load();
        if (needKeyframe_ && active && receiver_.counts_.packets.load() > 0 &&
            now - lastForcedRequest_ > kForcedRequestEveryUs &&
            now - receiver_.lastKeyframeRequest_.load() >= kKeyframeSpacingUs) {
            // Forced requests keep the spacing too; a refused one is tried
            // again on a later round.
            lastForcedRequest_ = now;
            receiver_.requestKeyframe(true);
        }
        if (!active && !needKeyframe_) {
            needKeyframe_ = true;
            assembler_.reset();
        }
    }

private:
    void startGeneration(uint64_t generation)
    {
        generation_ = generation;
        order_.restart();
        assembler_.reset();
        decoder_.flush();
        needKeyframe_ = true;
        timeline_.forget();
        pacing_.forget();
        lastForcedRequest_ = 0;
    }

    void streamChanged()
    {
        assembler_.reset();
        needKeyframe_ = true;
    }

    void depacketize(const std::vector<uint8_t>& packet)
    {
        RtpInfo info;
        if (!parseRtp(packet.data(), packet.size(), info))
            return;
        const auto codec = payloads_.codecs.find(info.payloadType);
        if (codec == payloads_.codecs.end())
            return;
        if (!decoder_.isOpen() || codec->second != decoder_.codec()) {
            if (decoder_.open(codec->second) != PictureDecoder::Opened::Missing) {
                receiver_.setCodec(codec->second);
                needKeyframe_ = true;
            }
            assembler_.reset();
        }
        assembler_.add(info, videoCodecOf(codec->second));
    }

    void decodePicture(const FrameAssembler::Units& units, bool damaged, bool keyframe, uint32_t timestamp)
    {
        const int64_t pts = timeline_.ptsUs(timestamp);
        if (damaged) {
            ++receiver_.damaged_;
            needKeyframe_ = true;
            receiver_.requestKeyframe(false);
            return;
        }
        if (!decoder_.isOpen() || units.empty() || !receiver_.active_.load() || (needKeyframe_ && !keyframe))
            return;
        PictureDecoder::Decoded decoded = decoder_.decode(units, pts, keyframe);
        if (decoded.flagged > 0)
            receiver_.requestKeyframe(false);
        if (decoded.error) {
            needKeyframe_ = true;
            decoder_.flush();
            receiver_.requestKeyframe(false);
            return;
        }
        if (keyframe)
            needKeyframe_ = false;
        if (!decoded.picture)
            return;
        ++receiver_.frames_;
        receiver_.width_ = decoded.picture->width;
        receiver_.height_ = decoded.picture->height;
        const int64_t due = pacing_.due(pts, receiver_.clock_->nowUs());
        receiver_.queueForPacing(decoded.picture, due, generation_);
    }

    VideoReceiver& receiver_;
    PayloadMap payloads_;
    ReorderBuffer order_;
    FrameAssembler assembler_;
    PictureDecoder decoder_;
    PictureTimeline timeline_;
    PacingWindow pacing_;
    bool needKeyframe_ = true;
    int64_t lastForcedRequest_ = 0;
    uint64_t generation_ = 0;
};

VideoReceiver::VideoReceiver(std::string name, FrameCallback onFrame, std::shared_ptr<MediaClock> clock)
    : name_(std::move(name)), onFrame_(std::move(onFrame)), clock_(std::move(clock))
{
    receiveThread_ = std::thread([this] { decodeLoop(); });
    try {
        pacingThread_ = std::thread([this] { paceLoop(); });
    } catch (...) {
        stopped_ = true;
        queueCond_.notify_all();
        receiveThread_.join();
        throw;
    }
}

VideoReceiver::~VideoReceiver() { stop(); }

void VideoReceiver::attach(std::shared_ptr<rtc::Track> track)
{
    if (!track || stopped_.load())
        return;
    rtc::Description::Media media = track->description();
    PayloadMap payloads = choosePayloads(media, true);
    track->setDescription(std::move(media));
    auto feedback = std::make_shared<RecvFeedback>(payloads, true, clock_);
    track->setMediaHandler(feedback);
    std::weak_ptr<VideoReceiver> weak = weak_from_this();
    track->onMessage(
        [weak](rtc::binary data) {
            if (auto self = weak.lock())
                self->queuePacket(reinterpret_cast<const uint8_t*>(data.data()), data.size());
        },
        nullptr);
    std::shared_ptr<rtc::Track> previous;
    {
        std::lock_guard lock(configMutex_);
        previous = std::exchange(track_, track);
        feedback_ = std::move(feedback);
        payloads_ = std::move(payloads);
    }
    if (previous != track)
        clearTrackCallbacks(previous);
}

void VideoReceiver::configure(PayloadMap payloads, RtcpSender sendRtcp)
{
    auto feedback = std::make_shared<RecvFeedback>(payloads, true, clock_);
    std::lock_guard lock(configMutex_);
    feedback_ = std::move(feedback);
    payloads_ = std::move(payloads);
    sendRtcp_ = std::move(sendRtcp);
}

void VideoReceiver::push(const uint8_t* data, size_t length)
{
    if (stopped_.load() || !data || length <= 11)
        return;
    std::shared_ptr<RecvFeedback> feedback;
    RtcpSender sendRtcp;
    {
        std::lock_guard lock(configMutex_);
        feedback = feedback_;
        sendRtcp = sendRtcp_;
    }
    if (feedback && sendRtcp) {
        rtc::message_vector messages{rtc::make_message(reinterpret_cast<const std::byte*>(data), length)};
        feedback->incoming(messages, [&sendRtcp](rtc::message_ptr message) {
            if (message) {
                const auto* bytes = reinterpret_cast<const uint8_t*>(message->data());
                sendRtcp(std::vector<uint8_t>(bytes, bytes + message->size()));
            }
        });
    }
    queuePacket(data, length);
}

void VideoReceiver::queuePacket(const uint8_t* data, size_t length)
{
    if (stopped_.load())
        return;
    const int64_t arrival = clock_->nowUs();
    {
        std::lock_guard lock(queueMutex_);
        if (packetQueue_.size() >= kMaxQueuedPackets)
            packetQueue_.pop_front();
        packetQueue_.push_back({arrival, std::vector<uint8_t>(data, data + length)});
    }
    queueCond_.notify_one();
}

void VideoReceiver::reset(uint64_t generation, bool active)
{
    generation_ = generation;
    active_ = active;
    {
        std::lock_guard lock(pacedMutex_);
        pacedQueue_.clear();
    }
    std::lock_guard lock(queueMutex_);
    queueCond_.notify_all();
}

void VideoReceiver::requestBitrate(uint32_t bitsPerSecond)
{
    std::shared_ptr<rtc::Track> track;
    {
        std::lock_guard lock(configMutex_);
        track = track_;
    }
    if (!track)
        return;
    try {
        track->requestBitrate(bitsPerSecond);
    } catch (...) {
    }
}

VideoReceiver::Stats VideoReceiver::stats() const
{
    Stats out;
    out.packets = counts_.packets.load();
    out.frames = frames_.load();
    out.shown = shown_.load();
    out.damaged = damaged_.load();
    out.plis = plis_.load();
    out.recovered = counts_.recovered.load();
    out.rtx = counts_.rtx.load();
    out.bytes = counts_.bytes.load();
    out.width = width_.load();
    out.height = height_.load();
    std::lock_guard lock(statsMutex_);
    out.codec = codec_;
    return out;
}

std::shared_ptr<RecvFeedback> VideoReceiver::feedback() const
{
    std::lock_guard lock(configMutex_);
    return feedback_;
}

void VideoReceiver::stop()
{
    if (stopped_.exchange(true))
        return;
    {
        std::lock_guard lock(queueMutex_);
        queueCond_.notify_all();
    }
    {
        std::lock_guard lock(pacedMutex_);
        pacedCond_.notify_all();
    }
    if (receiveThread_.joinable())
        receiveThread_.join();
    if (pacingThread_.joinable())
        pacingThread_.join();
    std::shared_ptr<rtc::Track> track;
    {
        std::lock_guard lock(configMutex_);
        track = std::move(track_);
    }
    clearTrackCallbacks(track);
    std::lock_guard lock(pacedMutex_);
    pacedQueue_.clear();
}

void VideoReceiver::setCodec(const std::string& codec)
{
    std::lock_guard lock(statsMutex_);
    codec_ = codec;
}

void VideoReceiver::decodeLoop()
{
    ReceiveThread state(*this);
    while (true) {
        std::deque<Packet> batch;
        {
            std::unique_lock lock(queueMutex_);
            const int64_t deadline =
                clock_->nowUs() + (state.waitingForGap() ? kGapWaitSliceUs : kIdleWaitSliceUs);
            while (!stopped_.load() && packetQueue_.empty() && generation_.load() == state.generation() &&
                   clock_->nowUs() < deadline)
                clock_->waitUntil(queueCond_, lock, deadline);
            batch.swap(packetQueue_);
        }
        if (stopped_.load())
            return;
        state.round(batch);
    }
}

void VideoReceiver::queueForPacing(AVFrame* picture, int64_t dueUs, uint64_t generation)
{
    {
        std::lock_guard lock(pacedMutex_);
        pacedQueue_.insert({dueUs, generation, picture});
    }
    pacedCond_.notify_one();
}

void VideoReceiver::paceLoop()
{
    std::unique_lock lock(pacedMutex_);
    while (!stopped_.load()) {
        const int64_t now = clock_->nowUs();
        if (pacedQueue_.empty()) {
            clock_->waitUntil(pacedCond_, lock, now + 100000);
            continue;
        }
        const int64_t due = pacedQueue_.front().dueUs;
        if (due - now > 1000) {
            clock_->waitUntil(pacedCond_, lock, now + std::min<int64_t>(due - now, 50000));
            continue;
        }
        PacedPicture picture = pacedQueue_.takeFront();
        lock.unlock();
        if (picture.generation == generation_.load() && active_.load()) {
            onFrame_(name_, picture.generation, picture.picture);
            ++shown_;
        }
        av_frame_free(&picture.picture);
        lock.lock();
    }
}

void VideoReceiver::requestKeyframe(bool force)
{
    const int64_t now = clock_->nowUs();
    if (!force && now - lastKeyframeRequest_.load() < kKeyframeSpacingUs)
        return;
    lastKeyframeRequest_ = now;
    std::shared_ptr<rtc::Track> track;
    std::shared_ptr<RecvFeedback> feedback;
    RtcpSender sendRtcp;
    {
        std::lock_guard lock(configMutex_);
        track = track_;
        feedback = feedback_;
        sendRtcp = sendRtcp_;
    }
    if (sendRtcp && feedback) {
        if (const uint32_t ssrc = feedback->mediaSsrc(); ssrc != 0) {
            sendRtcp(pictureLossIndication(ssrc));
            ++plis_;
        }
        return;
    }
    if (track && track->isOpen()) {
        try {
            if (track->requestKeyframe())
                ++plis_;
        } catch (...) {
        }
    }
}

}  // namespace kvn::telemost
