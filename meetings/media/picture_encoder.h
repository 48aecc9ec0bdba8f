#pragma once
// One return encoder thread's work on each picture, the guest calls' and
// the meeting senders' alike: the rate the peer's loss reports allow, the
// encoder kept open (changed live, opened again, or kept), the picture's
// place on the 90 kHz timeline (which runs on across reopenings), the
// forced key frames, and each encoded frame handed to the sink with its RTP
// timestamp. What a service differs in are values (its rate rules and
// key-frame spacing) and its opener; what it shows of the encoder and how
// it logs a failure stay its own (the events).
//
// Thread: the encoder thread that owns it.
#include "meetings/media/send_rate.h"
#include "meetings/media/video_encoder.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace kvn::telemost {

class SendFeedback;

struct EncoderRules {
    RateRules rate;
    int64_t keySpacingUs;
};

class PictureEncoder {
public:
    // Opens the record for width x height at fps and kbps; false with the error.
    using Opener = std::function<bool(VideoEncoder&, int width, int height, int fps, int kbps, std::string& error)>;
    // An encoded frame and its RTP timestamp (the base plus its pts, modulo 2^32).
    using Sink = std::function<void(const uint8_t* data, size_t size, uint32_t timestamp)>;
    struct Events {
        std::function<void(const VideoEncoder& encoder)> opened;  // a key frame is asked for too
        std::function<void(int kbps)> rateChanged;                // live, on the open encoder
        std::function<void(const std::string& error)> failed;    // an error text unlike the last one
    };

    PictureEncoder(EncoderRules rules, uint32_t timestampBase, Opener open, Events events);

    // One picture at `nowUs` for a target rate and frame rate, with the
    // track's send feedback (may be null). `keyframeWanted` is the
    // sender's request flag: set by an opening, cleared when a key frame is
    // forced. False when the picture was dropped (no encoder, a short
    // buffer, an encoder that refused it: closed, opened with the next).
    bool encode(const Nv12Picture& picture, int64_t nowUs, int targetKbps, int fps, const SendFeedback* feedback,
                std::atomic<bool>& keyframeWanted, const Sink& sink);

    const VideoEncoder& encoder() const { return encoder_; }
    // The loss of the last report, in percent.
    int lossPercent() const { return lossPercent_; }

private:
    int rate(int targetKbps, const SendFeedback* feedback, int64_t nowUs);
    bool open(const Nv12Picture& picture, int fps, int kbps, int64_t nowUs, std::atomic<bool>& keyframeWanted);

    VideoEncoder encoder_;
    RateController rate_;
    KeyframeGate keyframes_;
    const uint32_t timestampBase_;
    const Opener open_;
    const Events events_;
    int64_t origin_ = -1;  // the first picture's time: never reset
    int64_t lastReportUs_ = 0;
    int64_t lastOpenUs_ = 0;
    int lossPercent_ = 0;
    std::string lastError_;
};

}  // namespace kvn::telemost
