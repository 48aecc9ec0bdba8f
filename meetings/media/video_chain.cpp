/*
 * Turns queued RTP packets into pictures handed over at their due times, on two loops joined by a
 * paced queue. decodeLoop takes the waiting packets in one swap and gives them to ChainRound,
 * where the reorder buffer calls back into depacketize, the assembler calls back into
 * decodePicture, and a decoded picture ends in queueForPacing. paceLoop takes the front picture
 * once it is due and frees it after delivery. The generation number ties the two together: reset
 * changes it, the receive thread restarts its state when it sees the change, and the pacing thread
 * discards pictures tagged with another number.
 */
#include "meetings/media/video_chain.h"

#include "meetings/media/frame_assembler.h"
#include "meetings/media/picture_decoder.h"
#include "meetings/media/reorder_buffer.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <set>
#include <utility>

namespace kvn::telemost {

namespace {

constexpr int64_t kKeyframeSpacingUs = 300000;
constexpr int64_t kForcedRequestEveryUs = 1000000;
constexpr int64_t kGapWaitSliceUs = 5000;
constexpr int64_t kIdleWaitSliceUs = 100000;
// A picture due within 1 ms is handed over now rather than waited for.
constexpr int64_t kDueSliceUs = 1000;
constexpr int64_t kPaceSliceUs = 50000;
constexpr int64_t kLateUs = 5000;

}  // namespace

// The state only the receive thread touches: ordering, assembly, the
// decoder and the pacing of what it decodes.
class ChainRound {
public:
    // The callbacks capture this and reach members declared after order_, so they must not run
    // before all members are built, and the object must not be copied or moved.
    explicit ChainRound(VideoChain& chain)
        : chain_(chain), order_(
                             chain.name_, chain.counts_,
                             [this](const RtpInfo& packet) { depacketize(packet); },
                             [this] { streamChanged(); }),
          assembler_([this](const FrameAssembler::Units& units, bool damaged, bool keyframe, uint32_t timestamp) {
              decodePicture(units, damaged, keyframe, timestamp);
          }),
          decoder_(chain.decoderThreads_, chain.calls_.findDecoder)
    {
        order_.beginRound(chain.clock_->nowUs());
    }

    bool waitingForGap() const { return order_.waitingForGap(); }
    uint64_t generation() const { return generation_; }

    void round(std::deque<VideoChain::Packet>& batch)
    {
        const MediaClock& clock = *chain_.clock_;
        // The version is compared without the lock, so a round with an unchanged map takes no
        // mutex. It is read again under the lock because setPayloads changes map and version
        // together there; the pair copied here therefore belongs together.
        if (chain_.payloadsVersion_.load() != payloadsVersion_) {
            std::lock_guard lock(chain_.payloadsMutex_);
            payloads_ = chain_.payloads_;
            payloadsVersion_ = chain_.payloadsVersion_.load();
            failedCodecs_.clear();
        }
        order_.beginRound(clock.nowUs());
        // Comes before the batch is added, so its packets enter the restarted buffer instead of
        // being dropped with the old contents.
        if (const uint64_t generation = chain_.generation_.load(); generation != generation_)
            startGeneration(generation);
        for (VideoChain::Packet& packet : batch)
            if (packet.header.read())
                order_.add(std::move(packet.bytes), packet.header, packet.arrivalUs, payloads_);
            else
                order_.add(std::move(packet.bytes), packet.arrivalUs, payloads_);
        // Runs for an empty batch too, because decodeLoop also calls a round when its wait merely
        // times out.
        order_.drain(clock.nowUs());

        const int64_t now = clock.nowUs();
        const bool active = chain_.active_.load();
        // Nothing is asked for before a packet has been counted or while the stream is parked.
        // With a key frame awaited and the last request of either kind 200 ms old, the forced one
        // waits another 100 ms, even if the last forced one is over a second old.
        if (needKeyframe_ && active && chain_.counts_.videoPackets.load() > 0 &&
            now - lastForcedRequest_ > kForcedRequestEveryUs &&
            now - chain_.lastKeyframeRequest_.load() >= kKeyframeSpacingUs) {
            // Forced requests keep the spacing too; a refused one is tried
            // again on a later round.
            lastForcedRequest_ = now;
            chain_.requestKeyframe(true);
        }
        // decodePicture skips pictures while the stream is parked, so later ones could refer to
        // pictures the decoder never saw. Decoding after the return must begin at a key frame; the
        // flag also keeps this from repeating each round.
        if (!active && !needKeyframe_) {
            needKeyframe_ = true;
            assembler_.reset();
        }
    }

private:
    // Storing the number also lets decodeLoop wait again, as its wait ends whenever the chain's
    // generation differs from this one.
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
        failedCodecs_.clear();
    }

    // Called by the reorder buffer. The half-built picture is dropped and a key frame awaited, but
    // unlike a new generation this leaves the decoder, the timeline and the pacing as they are.
    void streamChanged()
    {
        assembler_.reset();
        needKeyframe_ = true;
    }

    void depacketize(const RtpInfo& info)
    {
        const auto codec = payloads_.codecs.find(info.payloadType);
        if (codec == payloads_.codecs.end())
            return;
        // The decoder is opened by the first packet that needs it and again when the payload type
        // maps to another codec. A failure is remembered, so neither the attempt nor the
        // decoderFor callback repeats for every packet.
        if (!decoder_.isOpen() || codec->second != decoder_.codec()) {
            // A codec that failed waits for a new generation or payload map.
            if (failedCodecs_.count(codec->second))
                return;
            const bool opened = decoder_.open(codec->second) == PictureDecoder::Opened::Open;
            if (opened)
                needKeyframe_ = true;
            else
                failedCodecs_.insert(codec->second);
            if (chain_.calls_.decoderFor)
                chain_.calls_.decoderFor(codec->second, opened);
            // Units collected under the previous codec must not be joined with those of the new
            // one.
            assembler_.reset();
            if (!opened)
                return;
        }
        assembler_.add(info, videoCodecOf(codec->second));
    }

    void decodePicture(const FrameAssembler::Units& units, bool damaged, bool keyframe, uint32_t timestamp)
    {
        // Computed before any return, so the timeline also follows the timestamps of pictures that
        // are damaged or skipped.
        const int64_t pts = timeline_.ptsUs(timestamp);
        if (damaged) {
            ++chain_.counts_.damagedFrames;
            needKeyframe_ = true;
            chain_.requestKeyframe(false);
            return;
        }
        if (!decoder_.isOpen() || units.empty() || !chain_.active_.load() || (needKeyframe_ && !keyframe))
            return;
        PictureDecoder::Decoded decoded = decoder_.decode(units, pts, keyframe);
        // A flagged picture is still shown: a fresh key frame is requested, but needKeyframe_ is
        // left alone, so decoding goes on meanwhile.
        if (decoded.flagged > 0)
            chain_.requestKeyframe(false);
        if (decoded.error) {
            needKeyframe_ = true;
            decoder_.flush();
            chain_.requestKeyframe(false);
            return;
        }
        // Cleared only after the decoder took the key frame without an error; until then each
        // picture that is not a key frame is skipped above.
        if (keyframe)
            needKeyframe_ = false;
        if (!decoded.picture)
            return;
        ++chain_.counts_.framesDecoded;
        chain_.width_ = decoded.picture->width;
        chain_.height_ = decoded.picture->height;
        const int64_t due = pacing_.due(pts, chain_.clock_->nowUs());
        chain_.counts_.playoutMs = pacing_.playoutMs();
        // Ownership passes to the paced queue here, and the tag lets paceLoop recognise the
        // picture as outdated if reset comes before its time.
        chain_.queueForPacing(decoded.picture, due, generation_);
    }

    VideoChain& chain_;
    PayloadMap payloads_;
    uint64_t payloadsVersion_ = 0;
    std::set<std::string> failedCodecs_;  // this generation and payload map
    ReorderBuffer order_;
    FrameAssembler assembler_;
    PictureDecoder decoder_;
    PictureTimeline timeline_;
    PacingWindow pacing_;
    bool needKeyframe_ = true;
    int64_t lastForcedRequest_ = 0;
    uint64_t generation_ = 0;
};

VideoChain::VideoChain(std::string name, int decoderThreads, VideoCounts& counts, Calls calls,
                       std::shared_ptr<MediaClock> clock)
    : name_(std::move(name)), decoderThreads_(decoderThreads), calls_(std::move(calls)), clock_(std::move(clock)),
      counts_(counts)
{
}

VideoChain::~VideoChain() = default;

void VideoChain::setPayloads(PayloadMap payloads)
{
    std::lock_guard lock(payloadsMutex_);
    // Leaving the version alone means a repeated map does not give failed codecs another try.
    if (payloads == payloads_)
        return;
    payloads_ = std::move(payloads);
    ++payloadsVersion_;
}

void VideoChain::queuePacket(const uint8_t* data, size_t length, const rtc::RtpRecord& header)
{
    // Stamped before the lock is taken, so waiting for the mutex does not count as network delay.
    const int64_t arrival = clock_->nowUs();
    Packet packet{arrival, std::vector<uint8_t>(data, data + length), header};
    {
        std::lock_guard lock(queueMutex_);
        if (packetQueue_.size() > kMaxQueuedPackets)
            packetQueue_.pop_front();
        packetQueue_.push_back(std::move(packet));
    }
    queueCond_.notify_one();
}

void VideoChain::reset(uint64_t generation, bool active)
{
    generation_ = generation;
    active_ = active;
    // The generation is already changed at this point. A picture the receive thread still queues
    // after this clearing carries the old tag, and paceLoop discards it.
    clearPaced();
    // decodeLoop checks the generation under this mutex, so holding it here keeps the notification
    // from falling between that check and the wait.
    std::lock_guard lock(queueMutex_);
    queueCond_.notify_all();
}

void VideoChain::clearPaced()
{
    std::lock_guard lock(pacedMutex_);
    pacedQueue_.clear();
}

// The stop flag must be set before this call. Each loop checks it under its own mutex, so taking
// that mutex before notifying ensures that a loop which just read false is already waiting. The
// first lock is released before the second is taken.
void VideoChain::wake()
{
    {
        std::lock_guard lock(queueMutex_);
        queueCond_.notify_all();
    }
    std::lock_guard lock(pacedMutex_);
    pacedCond_.notify_all();
}

bool VideoChain::requestKeyframe(bool force)
{
    const int64_t now = clock_->nowUs();
    if (!force && now - lastKeyframeRequest_.load() < kKeyframeSpacingUs)
        return false;
    // Stamped before sending, so a failed send uses up the interval as well: after one at 0 ms, an
    // unforced call at 200 ms is refused and one at 300 ms goes ahead.
    lastKeyframeRequest_ = now;
    if (!calls_.sendKeyframeRequest || !calls_.sendKeyframeRequest())
        return false;
    ++counts_.pliSent;
    return true;
}

void VideoChain::decodeLoop(const std::atomic<bool>& stop)
{
    // Lives on this thread's stack, so each run of the loop starts with an empty buffer and awaits
    // a key frame.
    ChainRound state(*this);
    std::deque<Packet> batch;
    while (true) {
        {
            std::unique_lock lock(queueMutex_);
            const int64_t deadline = clock_->nowUs() + (state.waitingForGap() ? kGapWaitSliceUs : kIdleWaitSliceUs);
            while (!stop.load() && packetQueue_.empty() && generation_.load() == state.generation() &&
                   clock_->nowUs() < deadline)
                clock_->waitUntil(queueCond_, lock, deadline);
            // The swap keeps the lock short: packets can be queued again while this batch is
            // decoded. The batch was cleared after the last round, so the queue gets an empty
            // deque back.
            batch.swap(packetQueue_);
        }
        if (stop.load())
            return;
        state.round(batch);
        batch.clear();
    }
}

void VideoChain::queueForPacing(AVFrame* picture, int64_t dueUs, uint64_t generation)
{
    bool dropped = false;
    {
        std::lock_guard lock(pacedMutex_);
        dropped = pacedQueue_.insert({dueUs, generation, picture});
    }
    if (dropped)
        ++counts_.framesDropped;
    pacedCond_.notify_one();
}

void VideoChain::paceLoop(const std::atomic<bool>& stop)
{
    std::unique_lock lock(pacedMutex_);
    while (!stop.load()) {
        const int64_t now = clock_->nowUs();
        if (pacedQueue_.empty()) {
            clock_->waitUntil(pacedCond_, lock, now + kIdleWaitSliceUs);
            continue;
        }
        const int64_t due = pacedQueue_.front().dueUs;
        if (due - now > kDueSliceUs) {
            // The wait is cut into slices of at most 50 ms: a picture due in 80 ms is waited for
            // in 50 and then about 30. A newly queued picture also wakes the loop, which then
            // looks at the front again.
            clock_->waitUntil(pacedCond_, lock, now + std::min<int64_t>(due - now, kPaceSliceUs));
            continue;
        }
        // Once taken out, the picture belongs to this thread, so clearPaced cannot free it while
        // deliver runs without the lock.
        PacedPicture picture = pacedQueue_.takeFront();
        lock.unlock();
        // Checked again at the last moment, since reset may have changed either value after the
        // picture was queued.
        if (picture.generation == generation_.load() && active_.load()) {
            if (now - due > kLateUs)
                ++counts_.framesLate;
            calls_.deliver(picture.picture, picture.generation);
            ++counts_.framesShown;
        }
        av_frame_free(&picture.picture);
        lock.lock();
    }
}

}  // namespace kvn::telemost
