// The meeting service's return feed: started when the meeting connects,
// stopped when it ends, following the set-up's sources. The picture is the
// render thread's (return_feed.h), handed what to capture at every rendered
// frame; the sound runs on a thread of its own over a mix-minus tap.
#include "meetings/zoom/zoom_service.h"

#include "app/log.h"
#include "audio/audio_engine.h"
#include "audio/audio_tap.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "engine/return_view.h"
#include "engine/view_demand.h"
#include "meetings/zoom/return_sound.h"
#include "meetings/zoom/zipc.h"
#include "sources/source.h"

#include <chrono>
#include <cstring>
#include <nlohmann/json.hpp>

namespace kvn::zoom {

namespace {

constexpr int kLargestWidth = 1920;
constexpr int kLargestHeight = 1080;

// Views the engine renders only while someone asks for them.
bool countedKind(const ViewKind& view)
{
    return view.kind == ViewKind::Multiview || view.kind == ViewKind::Input || view.kind == ViewKind::OverlaySubset;
}

}  // namespace

void Service::startReturnFeed()
{
    stopReturnFeed();
    if (!ready_)
        return;
    const bool videoOff = setup_.videoSource == "None";
    const bool audioOff = setup_.audioSource == "None";
    if (!videoOff) {
        const bool large = setup_.resolution == "1080P";
        returnWidth_ = askedWidth_ ? askedWidth_ : (large ? 1920 : 1280);
        returnHeight_ = askedHeight_ ? askedHeight_ : (large ? 1080 : 720);
        if (provideShm(0, zipc::shmSizeFor(returnWidth_, returnHeight_))) {
            if (engine_)
                frameConnection_ = connect(engine_, &Engine::frameRendered, this, &Service::updateReturnFeed);
            feed_->resetCredit();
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
        updateReturnAudio();
        audioRunning_ = true;
        audioThread_ = std::thread(&Service::returnAudioLoop, this);
    }
}

void Service::stopReturnFeed()
{
    if (frameConnection_)
        disconnect(frameConnection_);
    frameConnection_ = {};
    feed_->stop();
    countView(std::nullopt);
    {
        std::lock_guard lock(audioStopMutex_);
        audioRunning_ = false;
    }
    audioStop_.notify_all();
    if (audioThread_.joinable())
        audioThread_.join();
    std::shared_ptr<AudioTap> tap;
    {
        std::lock_guard lock(tapMutex_);
        tap.swap(tap_);
    }
    tapName_.clear();
    if (tap && engine_ && engine_->devices().audioEngine())
        engine_->devices().audioEngine()->removeTap(tap);
    returnShm_.reset();
}

void Service::updateReturnFeed()
{
    const bool active = returnShm_ && ready_;
    const ViewKind view = active && engine_ ? resolveReturnView(*engine_, setup_.videoSource) : ViewKind{};
    countView(active && countedKind(view) ? std::optional<ViewKind>(view) : std::nullopt);
    std::shared_ptr<zipc::Pipe> pipe;
    {
        std::lock_guard lock(pipeMutex_);
        pipe = pipe_;
    }
    feed_->set(active, view, returnWidth_, returnHeight_, active ? returnShm_ : nullptr, std::move(pipe));
}

// The engine renders an input's own view, a multiview or an output with
// some overlays only while someone asks: the feed asks for the one it sends.
void Service::countView(const std::optional<ViewKind>& view)
{
    if (view == countedView_)
        return;
    if (engine_ && countedView_)
        engine_->views().releaseView(*countedView_);
    if (engine_ && view)
        engine_->views().useView(*view);
    countedView_ = engine_ ? view : std::nullopt;
}

void Service::setReturnSize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    const int w = width > kLargestWidth ? kLargestWidth : width / 2 * 2;
    const int h = height > kLargestHeight ? kLargestHeight : height / 2 * 2;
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
    if (!audioRunning_ && !(wanted_ && state_ == "connected"))
        return;
    if (setup_.audioSource == "None")
        return;
    AudioEngine* audio = engine_ ? engine_->devices().audioEngine() : nullptr;
    const std::string name = returnTapName(zoomInputKeys(), setup_.audioSource);
    if (name == tapName_ || !audio)
        return;
    std::shared_ptr<AudioTap> tap = audio->addTap(name, 2);
    {
        std::lock_guard lock(tapMutex_);
        tap.swap(tap_);
    }
    tapName_ = name;
    if (tap)
        audio->removeTap(tap);
}

void Service::returnSourcesChanged(const MeetingSetup& old)
{
    const bool videoSwitched = (old.videoSource == "None") != (setup_.videoSource == "None");
    const bool audioSwitched = (old.audioSource == "None") != (setup_.audioSource == "None");
    if (videoSwitched || audioSwitched)
        startReturnFeed();
    else
        updateReturnAudio();
}

// Every 10 ms, while it runs: the waiting sound of the tap, at most 100 ms
// of it, in blocks of 20 ms on stream 0.
void Service::returnAudioLoop()
{
    ReturnSoundPass pass;
    std::uint8_t header[20] = {};
    const std::uint32_t stream = 0, rate = 48000;
    const std::uint16_t channels = 2, format = 1;
    std::memcpy(header, &stream, 4);
    std::memcpy(header + 4, &rate, 4);
    std::memcpy(header + 8, &channels, 2);
    std::memcpy(header + 10, &format, 2);
    std::unique_lock stop(audioStopMutex_);
    while (audioRunning_) {
        if (audioStop_.wait_for(stop, std::chrono::milliseconds(10), [this] { return !audioRunning_.load(); }))
            break;
        std::shared_ptr<AudioTap> tap;
        {
            std::lock_guard lock(tapMutex_);
            tap = tap_;
        }
        std::shared_ptr<zipc::Pipe> pipe;
        {
            std::lock_guard lock(pipeMutex_);
            pipe = pipe_;
        }
        if (!tap || !pipe)
            continue;
        pass.run(tap->ring, [&](const std::int16_t* samples, std::size_t frames) {
            const std::uint64_t now = std::uint64_t(Source::steadyUs());
            std::memcpy(header + 12, &now, 8);
            pipe->send(zipc::kAudioFrame, header, sizeof header, samples, frames * 4);
        });
    }
}

}  // namespace kvn::zoom
