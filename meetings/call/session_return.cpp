// A session's return media: the return picture handed over by the frame
// hook, the return video encoder's thread (rate, encoder, key frames) and
// the return audio's thread (the mix-minus tap into Opus).
#include "meetings/call/session.h"

#include "app/log.h"
#include "audio/audio_tap.h"
#include "audio/return_tap.h"
#include "meetings/call/return_audio.h"
#include "meetings/call/return_encoder.h"
#include "meetings/call/send_feedback.h"
#include "meetings/common/return_path.h"
#include "meetings/media/opus_encoder.h"
#include "platform/rtc/track.h"

#include <chrono>

namespace kvn::call {

namespace {

// The longest returnVideoLoop sleeps before it looks again; a new picture or close() wakes it
// sooner.
constexpr auto kEncoderWait = std::chrono::milliseconds(200);

std::int64_t steadyNowUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Gives true only when the track took the frame, so the callers' counters leave out whatever a
// closed track refused.
bool sendOn(rtc::Track& track, const std::uint8_t* data, int size, std::uint32_t timestamp)
{
    try {
        return track.isOpen() &&
               track.sendFrame(reinterpret_cast<const std::byte*>(data), std::size_t(size), rtc::FrameInfo(timestamp));
    } catch (const std::exception&) {
        return false;  // closed meanwhile
    }
}

}  // namespace

void Session::pushReturnPicture(ReturnPicture& picture)
{
    {
        std::lock_guard lock(encoderMutex_);
        std::swap(returnSlot_, picture);  // the caller keeps the slot's former buffer to fill next
        returnPending_ = true;
    }
    // Counts every picture handed over, also those replaced before the encoder took them, so it
    // can run ahead of videoFramesSent. The notify comes after the unlock, so the woken thread
    // does not run straight into a held mutex.
    ++counters_.picturesOffered;
    encoderReady_.notify_one();
}

std::string Session::encoderName() const
{
    std::lock_guard lock(settingsMutex_);
    return encoderName_;
}

// The events hold a plain pointer to the session. That holds good because the encoder lives inside
// returnVideoLoop, which close() joins.
telemost::PictureEncoder::Events Session::encoderEvents()
{
    telemost::PictureEncoder::Events events;
    events.opened = [this](const EncoderState& encoder) {
        {
            // The name is read from other threads through encoderName(), hence the lock; it shares
            // settingsMutex_ with the settings.
            std::lock_guard lock(settingsMutex_);
            encoderName_ = encoder.name;
        }
        counters_.encoderWidth = encoder.width;
        counters_.encoderHeight = encoder.height;
        counters_.encoderKbps = encoder.kbps;
    };
    events.rateChanged = [this](int kbps) { counters_.encoderKbps = kbps; };
    events.failed = [](const std::string& error) {
        logWarning(QStringLiteral("Kavren Call: return video encoder: ") + QString::fromStdString(error));
    };
    return events;
}

void Session::returnVideoLoop()
{
    telemost::PictureEncoder encoder({kCallRateRules, kCallKeySpacingUs}, random32(), &openH264Encoder,
                                     encoderEvents());
    ReturnPicture picture;  // the thread's own buffer, swapped with the slot's
    while (true) {
        {
            std::unique_lock lock(encoderMutex_);
            // A timeout with nothing pending just starts the next round. closed_ is tested before
            // the picture, so one still waiting at hang-up is not encoded.
            encoderReady_.wait_for(lock, kEncoderWait, [this] { return returnPending_ || closed_.load(); });
            if (closed_)
                break;
            if (!returnPending_)
                continue;
            // The swap gives the last round's buffer back to the slot and takes the new picture
            // out. Encoding then runs without encoderMutex_, so the render thread can go on
            // replacing the slot.
            std::swap(picture, returnSlot_);
            returnPending_ = false;
        }
        std::shared_ptr<rtc::Track> track;
        std::shared_ptr<SendFeedback> feedback;
        bool maySend = false;
        {
            std::lock_guard lock(connectionMutex_);
            track = videoTrack_;
            feedback = sendFeedback_;
            maySend = sendVideo_;
        }
        // The picture is dropped, not kept for later: by the time the track opens a newer one will
        // be in the slot. A side under 16 pixels, such as 15 x 720, is not encoded.
        if (!track || !maySend || !track->isOpen() || picture.width < 16 || picture.height < 16)
            continue;
        // Read for each picture, so a new bit rate or frame rate applies from the next one without
        // restarting the thread.
        const MediaSpec wanted = settings();
        encoder.encode(picture, steadyNowUs(), wanted.returnKbps, wanted.returnFps, feedback.get(), forceKeyFrame_,
                       [&](const std::uint8_t* data, std::size_t size, std::uint32_t timestamp) {
                           if (sendOn(*track, data, int(size), timestamp)) {
                               ++counters_.videoFramesSent;
                               counters_.videoBytesSent += std::uint64_t(size);
                           }
                       });
        counters_.lossPercent = encoder.lossPercent();
    }
}

void Session::returnAudioLoop()
{
    telemost::OpusEncoder encoder;
    if (!encoder.open()) {
        logWarning(QStringLiteral("Kavren Call: no Opus encoder — the guest receives no return audio"));
        return;
    }
    const int frameSize = encoder.frameSize();
    // RTP timestamps start at a random value and count samples: with 960 per frame the third frame
    // carries the base plus 1920. The unsigned sum wraps at 32 bits, as RTP expects.
    const std::uint32_t timestampBase = random32();
    std::int64_t samples = 0;
    std::vector<float> pending;
    const std::unique_ptr<ReturnTapPass> pass = makeReturnTapPass();
    meeting::ReturnTicks ticks;
    while (!closed_ && ticks.next()) {
        std::shared_ptr<AudioTap> tap;
        std::shared_ptr<rtc::Track> track;
        bool maySend = false;
        bool newTap = false;
        {
            std::lock_guard lock(connectionMutex_);
            tap = returnTap_;
            track = audioTrack_;
            maySend = sendAudio_;
            newTap = tapChanged_.exchange(false);
        }
        // Samples left from the former tap, and those waiting in the new one's ring, are thrown
        // away, so the guest hears the present sound and not a backlog.
        if (newTap) {
            pending.clear();
            if (tap)
                tap->ring.discardWaiting();
        }
        if (!tap || !track || !maySend)
            continue;
        drainReturnTap(*tap, *pass, pending);
        // Two floats per sample, for stereo. With 960 samples a frame is 1920 floats: 5000 pending
        // give two frames, 3840 are used and 1160 stay for the next tick.
        const std::size_t frameFloats = std::size_t(frameSize) * 2;
        std::size_t used = 0;
        while (pending.size() - used >= frameFloats) {
            encoder.encode(pending.data() + used, samples, [&](const std::uint8_t* data, int size) {
                if (sendOn(*track, data, size, std::uint32_t(timestampBase + std::uint32_t(samples))))
                    ++counters_.audioPacketsSent;
            });
            // The count moves on even when the send failed, so later timestamps still match the
            // sound's place in time.
            samples += frameSize;
            used += frameFloats;
        }
        // Erased once after the loop, so the remainder is shifted to the front a single time and
        // not for each frame.
        pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(used));
    }
    encoder.flush();
}

}  // namespace kvn::call
