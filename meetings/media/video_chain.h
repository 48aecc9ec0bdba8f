#pragma once
// One received video stream from RTP packets to paced pictures: the chain
// every video receiver (a meeting's, a guest call's) is built on. Packets
// wait in a queue (at most 4001: beyond 4000 the oldest goes); the receive
// loop takes them all at once, puts them in order (ReorderBuffer),
// depacketizes (FrameAssembler), decodes (PictureDecoder) and computes each
// picture's due time (PacingWindow); the pacing loop hands each picture
// over at its time. Damage and decoder errors wait for a key frame and ask
// for one (at most every 300 ms; forced once a second while one is awaited
// and the stream is shown). What differs between owners are values (the
// payload types, the decoder's threads) and small callbacks.
//
// Threads: the owner runs the two loops on threads of its own; every other
// call may come from any thread. The chain never holds two of its locks at
// once and calls out under none; deliver runs on the pacing thread and
// must not stop the chain's loops.
#include "meetings/media/media_clock.h"
#include "meetings/media/pacing.h"
#include "meetings/media/payload_map.h"
#include "meetings/media/picture_decoder.h"
#include "meetings/media/video_counts.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct AVFrame;

namespace kvn::telemost {

class VideoChain {
public:
    struct Calls {
        // Send a key-frame request now; true when one went out.
        std::function<bool()> sendKeyframeRequest;
        // Pacing thread, at the picture's time: the picture (decoder's
        // format and size) is freed when the call returns.
        std::function<void(AVFrame* picture, uint64_t generation)> deliver;
        // Receive thread: a decoder opened for the codec (true), or none
        // could be (false: FFmpeg has none, or it did not open). A codec
        // that failed is not tried again before the next generation or
        // payload map.
        std::function<void(const std::string& codec, bool opened)> decoderFor;
        // Where decoders come from; empty: FFmpeg's own.
        PictureDecoder::Lookup findDecoder;
    };

    static constexpr size_t kMaxQueuedPackets = 4000;

    // `name`: the stream's, in the packet log. `decoderThreads`: the
    // decoder's slice threads (0: FFmpeg's choice). `counts` outlives the
    // chain.
    VideoChain(std::string name, int decoderThreads, VideoCounts& counts, Calls calls,
               std::shared_ptr<MediaClock> clock);
    ~VideoChain();
    VideoChain(const VideoChain&) = delete;
    VideoChain& operator=(const VideoChain&) = delete;

    // A map equal to the one the chain has changes nothing.
    void setPayloads(PayloadMap payloads);
    // One RTP packet as it arrived, with its header when that was read
    // where the packet came in (else the receive loop reads it).
    void queuePacket(const uint8_t* data, size_t length, const rtc::RtpRecord& header = {});
    // Show (active) or park the stream under the owner's tag; a new tag
    // starts the stream afresh and drops pictures of the old one.
    void reset(uint64_t generation, bool active);
    // Unless forced, at most one request every 300 ms; true when sent.
    bool requestKeyframe(bool force);

    // The loops' bodies, until `stop` is set (then wake()).
    void decodeLoop(const std::atomic<bool>& stop);
    void paceLoop(const std::atomic<bool>& stop);
    void wake();
    // Frees the pictures waiting for their time.
    void clearPaced();

    int32_t width() const { return width_.load(); }
    int32_t height() const { return height_.load(); }
    const std::string& name() const { return name_; }

private:
    friend class ChainRound;

    struct Packet {
        int64_t arrivalUs;
        std::vector<uint8_t> bytes;
        rtc::RtpRecord header;
    };

    void queueForPacing(AVFrame* picture, int64_t dueUs, uint64_t generation);

    const std::string name_;
    const int decoderThreads_;
    const Calls calls_;
    const std::shared_ptr<MediaClock> clock_;

    std::mutex payloadsMutex_;
    PayloadMap payloads_;
    std::atomic<uint64_t> payloadsVersion_{0};  // counts the maps set

    std::atomic<bool> active_{false};
    std::atomic<uint64_t> generation_{0};
    std::atomic<int64_t> lastKeyframeRequest_{0};

    std::mutex queueMutex_;
    std::condition_variable queueCond_;
    std::deque<Packet> packetQueue_;

    std::mutex pacedMutex_;
    std::condition_variable pacedCond_;
    PacedQueue pacedQueue_;

    VideoCounts& counts_;
    std::atomic<int32_t> width_{0};
    std::atomic<int32_t> height_{0};
};

}  // namespace kvn::telemost
