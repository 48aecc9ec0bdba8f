// The meeting service's return feed: started when the meeting connects,
// stopped when it ends, following the set-up's sources. The picture is the
// render thread's (return_feed.h), handed what to capture at every rendered
// frame; the sound runs on the return path's sound thread over a mix-minus
// tap.
#include "meetings/zoom/zoom_service.h"

#include "app/log.h"
#include "audio/audio_tap.h"
#include "meetings/zoom/return_sound.h"
#include "meetings/zoom/zipc.h"
#include "sources/source.h"

#include <cstring>
#include <nlohmann/json.hpp>

namespace kvn::zoom {

namespace {

constexpr int kLargestWidth = 1920;
constexpr int kLargestHeight = 1080;

}  // namespace

void Service::startReturnFeed()
{
    // Stopping first lets a restart begin from nothing, and makes a call while not ready simply
    // end the running feed.
    stopReturnFeed();
    if (!ready_)
        return;
    const bool videoOff = setup_.videoSource == "None";
    const bool audioOff = setup_.audioSource == "None";
    if (!videoOff) {
        const bool large = setup_.resolution == "1080P";
        // A size the meeting asked for earlier wins over the set-up; without one, "1080P" gives
        // 1920x1080 and every other choice 1280x720.
        returnWidth_ = askedWidth_ ? askedWidth_ : (large ? 1920 : 1280);
        returnHeight_ = askedHeight_ ? askedHeight_ : (large ? 1080 : 720);
        if (provideShm(0, zipc::shmSizeFor(returnWidth_, returnHeight_))) {
            if (ports_->onFrameRendered)
                frameConnection_ = ports_->onFrameRendered(this, [this] { updateReturnFeed(); });
            feed_->resetCredit();
            // Fills the feed at once instead of waiting for the next rendered frame to do it.
            updateReturnFeed();
        }
    }
    send(Json{{"t", "ret"},
              {"video", !videoOff},
              {"w", returnWidth_},
              {"h", returnHeight_},
              {"fps", 30},
              {"audio", !audioOff}});
    if (!audioOff) {
        // The tap is chosen before the sound thread starts. As the sound was stopped above, this
        // takes effect only while the meeting is wanted and connected.
        updateReturnAudio();
        sound_.start([this](AudioTap& tap) { returnAudioLoop(tap); });
    }
}

void Service::stopReturnFeed()
{
    // Disconnected before anything is cleared: the frame hook calls updateReturnFeed, which would
    // make the feed active again while returnShm_ is still held.
    if (frameConnection_)
        disconnect(frameConnection_);
    frameConnection_ = {};
    feed_->stop();
    viewUse_.follow(*ports_, nullptr);
    sound_.stop();
    returnShm_.reset();
}

void Service::updateReturnFeed()
{
    const bool active = returnShm_ && ready_;
    // Resolved anew on every call, so a change from one video source to another is picked up at
    // the next rendered frame without a restart.
    const ViewKind view = active && ports_->resolveView ? ports_->resolveView(setup_.videoSource) : ViewKind{};
    viewUse_.follow(*ports_, active ? &view : nullptr);
    std::shared_ptr<zipc::Pipe> pipe;
    {
        // Held only to copy the pointer, so this mutex and the one feed_->set() takes are never
        // held together here.
        std::lock_guard lock(pipeMutex_);
        pipe = pipe_;
    }
    feed_->set(active, view, returnWidth_, returnHeight_, active ? returnShm_ : nullptr, std::move(pipe));
}

void Service::setReturnSize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    // Each side is limited on its own and otherwise rounded down to even, since chroma planes have
    // half the width and height: 2560x721 becomes 1920x720.
    const int w = width > kLargestWidth ? kLargestWidth : width / 2 * 2;
    const int h = height > kLargestHeight ? kLargestHeight : height / 2 * 2;
    // Kept even when nothing changes now, because the next startReturnFeed prefers the asked size
    // to the set-up's.
    askedWidth_ = w;
    askedHeight_ = h;
    if (w == returnWidth_ && h == returnHeight_)
        return;
    logInfo(QStringLiteral("Zoom: return video %1x%2 (asked by Zoom)").arg(w).arg(h));
    returnWidth_ = w;
    returnHeight_ = h;
    if (returnShm_ && frameConnection_ && provideShm(0, zipc::shmSizeFor(w, h)))
        updateReturnFeed();
}

void Service::updateReturnAudio()
{
    if (!sound_.running() && !(wanted_ && state_ == "connected"))
        return;
    if (setup_.audioSource == "None")
        return;
    sound_.choose(returnTapName(zoomInputKeys(), setup_.audioSource));
}

void Service::returnSourcesChanged(const MeetingSetup& old)
{
    // setup_ already holds the new values. Only a switch to or from "None" needs a restart;
    // otherwise the frame hook follows the video source and the sound just chooses another tap.
    const bool videoSwitched = (old.videoSource == "None") != (setup_.videoSource == "None");
    const bool audioSwitched = (old.audioSource == "None") != (setup_.audioSource == "None");
    if (videoSwitched || audioSwitched)
        startReturnFeed();
    else
        updateReturnAudio();
}

// Every 10 ms, while the sound thread runs: the waiting sound of the tap,
// at most 100 ms of it, in blocks of 20 ms on stream 0.
void Service::returnAudioLoop(AudioTap& tap)
{
    std::shared_ptr<zipc::Pipe> pipe;
    {
        std::lock_guard lock(pipeMutex_);
        pipe = pipe_;
    }
    if (!pipe)
        return;
    std::uint8_t header[20] = {};
    const std::uint32_t stream = 0, rate = 48000;
    const std::uint16_t channels = 2, format = 1;
    std::memcpy(header, &stream, 4);
    std::memcpy(header + 4, &rate, 4);
    std::memcpy(header + 8, &channels, 2);
    std::memcpy(header + 10, &format, 2);
    soundPass_->run(tap.ring, [&](const std::int16_t* samples, std::size_t frames) {
        const std::uint64_t now = std::uint64_t(Source::steadyUs());
        // Bytes 12 to 19 are stamped for each block, while the first 12 stay the same for the
        // whole pass.
        std::memcpy(header + 12, &now, 8);
        // A frame is two channels of two bytes, so a full block of 960 frames is 3840 bytes.
        pipe->send(zipc::kAudioFrame, header, sizeof header, samples, frames * 4);
    });
}

}  // namespace kvn::zoom
