/*
 * Plays a replay channel as an ordinary input, turning the engine's channel position into pictures
 * and sound. Each tick tops up the audio ring, then either passes on the live camera's newest
 * frame or looks up the recorded packet for the position and hands it to a playback thread. That
 * thread reads, decodes, blends a running dissolve into the picture and delivers it. One mutex
 * guards the request going to the thread, another the last picture and dissolve state coming back.
 * When there is nothing to show, a drawn placeholder is delivered once.
 */
#include "replay/replay_input_source.h"

#include "app/log.h"
#include "audio/audio_ring.h"
#include "model/input_kinds.h"
#include "model/input_state.h"
#include "model/replay_source.h"
#include "model/store.h"
#include "platform/thread_qos.h"
#include "replay/audio_recorder.h"
#include "replay/camera_recorder.h"
#include "replay/playback_rules.h"
#include "replay/replay_decoder.h"
#include "replay/replay_engine.h"
#include "replay/replay_events.h"
#include "sources/frame_feed.h"
#include "sources/media_source.h"
#include "sources/release_thread.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace kvn {

namespace {

constexpr std::uint64_t kRingFrames = 48001;  // one second and one frame at 48 kHz
constexpr double kPlaybackFramesPerMs = 48.0;
constexpr int kPlaybackCameraSlots = 16;

// Initialising this constant registers the maker as a side effect, so the "Replay" type is known
// without an explicit call.
const bool makerSet = setSourceMaker("Replay", [](const InputState& input) -> std::unique_ptr<Source> {
    return std::make_unique<ReplayInputSource>(input, ReplayEngine::instance());
});

// A null configuration counts as no cameras, and so do slots that are unset or hold an empty
// string. Slots from index 16 up are ignored.
bool anyCameraSet(const ReplaySource* replay)
{
    if (!replay)
        return false;
    for (int i = 0; i < kPlaybackCameraSlots && i < int(replay->cameras.size()); ++i)
        if (replay->cameras[std::size_t(i)] && !replay->cameras[std::size_t(i)]->empty())
            return true;
    return false;
}

QImage placeholderPicture(bool camerasSet)
{
    QImage image(1280, 720, QImage::Format_RGBA8888_Premultiplied);
    image.fill(QColor("#101418"));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(QColor("#AEB4BA"));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(44);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    // Centring in a 660 high box puts the title around y = 330; the hint's box spans 380 to 440,
    // so it sits below the title without overlap.
    painter.drawText(QRect(0, 0, 1280, 660), Qt::AlignCenter, QStringLiteral("Instant Replay"));
    font.setPixelSize(24);
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    painter.drawText(QRect(0, 380, 1280, 60), Qt::AlignCenter,
                     camerasSet ? QStringLiteral("Waiting for recorded video")
                                : QStringLiteral("Select cameras in the Instant Replay settings"));
    return image;
}

}  // namespace

struct ReplayInputSource::Impl {
    explicit Impl(ReplayEngine& r) : replay(r) {}

    ReplayEngine& replay;

    // Guarded by requestMutex.
    std::mutex requestMutex;
    std::condition_variable requestSignal;
    // A mailbox for one request: a newer one overwrites one not yet taken, so a slow decoder skips
    // pictures instead of falling behind. Null means nothing is waiting.
    std::shared_ptr<CameraRecorder> requested;
    VideoIndexRecord requestedRecord;
    bool stop = false;

    // GUI thread.
    bool placeholderShown = false;
    // Only compared with the current recorder, never dereferenced, so it does not keep the
    // recorder alive.
    const CameraRecorder* lastRecorder = nullptr;
    std::int64_t lastOffset = -1;
    std::int64_t liveCounter = -1;
    int itemsSeen = 0;
    bool sequenceSeen = false;
    // Position in milliseconds of the next recorded sound to read; it means something only while
    // audioContinuous is true.
    double audioPosition = 0;
    bool audioContinuous = false;
    std::vector<float> sound;
    std::vector<float> musicSound;
    std::unique_ptr<MediaSource> music;
    std::string musicFile;
    bool musicPlaying = false;

    // Playback thread.
    ReplayDecoder decoder;
    std::vector<std::uint8_t> packet;

    // Guarded by outputMutex.
    std::mutex outputMutex;
    // Shares ownership with the delivered frame; it is const because a picture must not change
    // once it has been handed out.
    std::shared_ptr<const VideoFrame> current;
    std::shared_ptr<const VideoFrame> dissolveFrom;
    double dissolveStart = 0;
    double dissolveLength = 0;

    std::thread thread;

    // Makes the next recorded lookup count as new. Without it, returning from live to the same
    // packet would leave the live picture standing.
    void forgetRequest()
    {
        lastRecorder = nullptr;
        lastOffset = -1;
    }

    // A music source's reader may be stuck in an open: it ends on a thread of its own.
    void dropMusic()
    {
        if (!music)
            return;
        // Moving into a shared_ptr makes the lambda copyable and leaves music null, so the next
        // use of music builds a new source.
        endAside([m = std::shared_ptr<MediaSource>(std::move(music))]() mutable { m.reset(); });
        musicPlaying = false;
    }
};

ReplayInputSource::ReplayInputSource(const InputState& input, ReplayEngine& replay)
    : Source(input), d(std::make_unique<Impl>(replay))
{
    // Started in the body, once d exists, because loop() uses it at once.
    d->thread = std::thread([this] { loop(); });
}

ReplayInputSource::~ReplayInputSource()
{
    {
        // Setting stop under the mutex prevents a lost wake-up: the thread cannot check the
        // condition, miss the change and then sleep.
        std::lock_guard lock(d->requestMutex);
        d->stop = true;
    }
    d->requestSignal.notify_all();
    // The thread uses d and deliver(), so it must have ended before any members are destroyed.
    if (d->thread.joinable())
        d->thread.join();
    d->dropMusic();
}

void ReplayInputSource::start()
{
    showPlaceholder();
    if (!std::atomic_load(&audio))
        ensureAudioRing(2, kRingFrames);
    SourceInfo info;
    info.hasAudio = true;
    info.clearError = true;
    report(info);
}

void ReplayInputSource::showPlaceholder()
{
    if (d->placeholderShown)
        return;
    d->placeholderShown = true;
    const Store* store = d->replay.store();
    deliverImage(placeholderPicture(anyCameraSet(store ? replayConfig(*store) : nullptr)));
}

void ReplayInputSource::tick(double, const InputState&)
{
    const Store* store = d->replay.store();
    const ReplaySource* replay = store ? replayConfig(*store) : nullptr;
    if (!replay) {
        showPlaceholder();
        return;
    }
    const InputState* secondary = replayInputB(*store);
    const ReplayChannel& channel = d->replay.channel(secondary && secondary->key == id ? 1 : 0);
    // Comes before the early returns below, so sound keeps flowing while the picture is live,
    // unchanged or missing.
    pumpAudio(channel, *replay);

    // Live pass-through of the channel camera's own input.
    if (replay->live && replay->liveSources && !channel.sequenceActive && channel.camera >= 0 &&
        channel.camera < int(replay->cameras.size()) && channel.camera < kPlaybackCameraSlots) {
        const std::optional<std::string>& slot = replay->cameras[std::size_t(channel.camera)];
        Source* live = slot && !slot->empty() ? d->replay.runningSource(*slot) : nullptr;
        if (live && live->feed) {
            const std::int64_t counter = live->feed->serial.load();
            // An unchanged serial means this frame was already handled.
            if (counter == d->liveCounter)
                return;
            d->liveCounter = counter;
            if (FramePtr picture = live->feed->latestFrame()) {
                deliver(std::move(picture));
                d->placeholderShown = false;
                d->forgetRequest();
            }
            // Leaves even when the feed has no frame yet: a running live source keeps recorded
            // pictures out.
            return;
        }
    }
    // Forgets the serial, so going live again delivers the feed's frame even if it has not
    // advanced meanwhile.
    d->liveCounter = -1;

    // A new event item of a running sequence dissolves from the last picture.
    if (channel.current && channel.itemsStarted != d->itemsSeen) {
        const double length = replayDissolveMs(*replay, channel.current->speed);
        // The first item ever seen and the first after a tick without a sequence cut straight in.
        // sequenceSeen still holds the previous tick's value here, which is why it is updated only
        // afterwards.
        if (d->itemsSeen != 0 && d->sequenceSeen && !channel.current->seamless && length > 0) {
            std::lock_guard lock(d->outputMutex);
            d->dissolveFrom = d->current;
            d->dissolveStart = d->replay.nowMs();
            d->dissolveLength = length;
        }
        d->itemsSeen = channel.itemsStarted;
    }
    d->sequenceSeen = channel.sequenceActive;

    const std::shared_ptr<CameraRecorder> camera = d->replay.recorder(channel.camera);
    VideoIndexRecord record;
    if (!camera || !camera->lookup(channel.position, record)) {
        showPlaceholder();
        return;
    }
    // Slow or paused playback can stay on one packet for several ticks; it is requested only once.
    if (camera.get() == d->lastRecorder && record.offset == d->lastOffset)
        return;
    d->lastRecorder = camera.get();
    d->lastOffset = record.offset;
    d->placeholderShown = false;
    {
        std::lock_guard lock(d->requestMutex);
        d->requested = camera;
        d->requestedRecord = record;
    }
    d->requestSignal.notify_one();
}

void ReplayInputSource::loop()
{
    setThreadQos(ThreadWorker);
    for (;;) {
        std::shared_ptr<CameraRecorder> camera;
        VideoIndexRecord record;
        {
            std::unique_lock lock(d->requestMutex);
            // The predicate covers spurious wake-ups and requests made before the wait began.
            // Reading and decoding happen after the lock is released, so tick() is not held up by
            // them.
            d->requestSignal.wait(lock, [this] { return d->stop || d->requested; });
            if (d->stop)
                return;
            camera = std::move(d->requested);
            d->requested.reset();
            record = d->requestedRecord;
        }
        // A failed read or decode skips the request, and the picture delivered before it stays.
        if (!camera->readPacket(record, d->packet))
            continue;
        const bool proRes = camera->proRes();
        const int profile = camera->qualityScale() <= 4 ? 1 : 0;
        camera.reset();  // a replaced recorder may go now
        std::shared_ptr<VideoFrame> picture;
        if (!d->decoder.decode(proRes, profile, d->packet, picture))
            continue;
        // Milliseconds to microseconds: 2.5 becomes 2500.
        picture->ptsUs = std::int64_t(record.time * 1000.0);
        {
            std::lock_guard lock(d->outputMutex);
            // Progress of the dissolve: started at 1000 ms with a length of 400, it is 0.25 at
            // 1100. A zero length gives 1, which means no blend.
            const double c =
                d->dissolveLength > 0 ? (d->replay.nowMs() - d->dissolveStart) / d->dissolveLength : 1.0;
            const VideoFrame* from = d->dissolveFrom.get();
            // Blending needs two pictures of the same size, format and colour space. On a
            // mismatch, or once progress reaches 1, the old picture is released and the dissolve
            // ends.
            if (from && c < 1 && from->width == picture->width && from->height == picture->height &&
                from->format == picture->format && from->colourSpace == picture->colourSpace)
                replayBlend(*picture, *from, c);
            else
                d->dissolveFrom.reset();
            // Stores the blended result, so a dissolve that begins during another starts from what
            // was last shown.
            d->current = picture;
        }
        deliver(std::move(picture));
    }
}

void ReplayInputSource::pumpAudio(const ReplayChannel& channel, const ReplaySource& replay)
{
    const std::shared_ptr<AudioRing> ring = std::atomic_load(&audio);
    if (!ring)
        return;
    const std::uint64_t waiting = ring->available();
    if (waiting >= std::uint64_t(kReplaySoundFrames))
        return;
    const std::int64_t n = kReplaySoundFrames - std::int64_t(waiting);
    // Interleaved stereo, zeroed first, so whatever no source fills goes out as silence.
    d->sound.assign(std::size_t(n) * 2, 0.0f);

    const ReplaySound sound = replaySound(channel, replay);
    if (sound == ReplaySound::Recorded) {
        const int shown = channel.current ? channel.current->camera : channel.camera;
        const std::shared_ptr<AudioRecorder> recorder =
            d->replay.audioRecorder(replayAudioKey(replay.audioSource, shown));
        const double position = channel.position - double(waiting) / kPlaybackFramesPerMs;
        // Reading carries on from its own counter while it stays within kReplaySoundResyncMs of
        // the channel. Small timing differences then cause no jumps in the sound, while a seek or
        // a restart does move it.
        if (!d->audioContinuous || std::fabs(d->audioPosition - position) > kReplaySoundResyncMs)
            d->audioPosition = position;
        if (recorder)
            recorder->readAt(d->audioPosition, d->sound.data(), n);
        // Advances even without a recorder; 480 frames are 10 ms.
        d->audioPosition += double(n) / kPlaybackFramesPerMs;
        d->audioContinuous = true;
    } else {
        d->audioContinuous = false;
    }

    if (sound == ReplaySound::Music) {
        // The source is kept as long as the file stays the same, so switching music off and on
        // does not open it again.
        if (!d->music || d->musicFile != replay.musicFile) {
            d->dropMusic();
            InputState record;
            record.key = id + ":music";
            record.type = "AudioFile";
            record.source.path = replay.musicFile;
            MediaOptions options;
            options.path = replay.musicFile;
            options.audioOnly = true;
            options.loop = true;
            d->music = makeMediaSource(record, options);
            d->musicFile = replay.musicFile;
            d->musicPlaying = false;
            // Captures the file name by value, since the callback can outlive this call's replay
            // reference.
            d->music->onInfo = [file = replay.musicFile](const SourceInfo& info) {
                if (info.error)
                    logWarning(QStringLiteral("Instant Replay music %1: %2")
                                   .arg(QString::fromStdString(file), QString::fromStdString(*info.error)));
            };
            d->music->start();
        }
        if (!d->musicPlaying) {
            d->music->play();
            d->musicPlaying = true;
        }
        if (const std::shared_ptr<AudioRing> musicRing = std::atomic_load(&d->music->audio)) {
            d->musicSound.resize(std::size_t(n) * std::size_t(musicRing->channels()));
            const std::uint64_t got = musicRing->read(d->musicSound.data(), std::uint64_t(n));
            // A fourth-power volume curve: 100 gives 1, 50 gives 0.0625, and negative values are
            // raised to 0.
            const float gain = float(std::pow(std::max(replay.musicVolume, 0.0) / 100.0, 4.0));
            const int channels = musicRing->channels();
            // Fewer frames than asked for leave the rest silent. Mono feeds both sides through
            // min(c, channels - 1); with more than two channels only the first two are used.
            for (std::uint64_t i = 0; i < got; ++i)
                for (int c = 0; c < 2; ++c)
                    d->sound[i * 2 + std::size_t(c)] +=
                        gain * d->musicSound[i * std::size_t(channels) + std::size_t(std::min(c, channels - 1))];
        }
    } else if (d->musicPlaying) {
        d->music->pause();
        d->musicPlaying = false;
    }
    ring->write(d->sound.data(), std::uint64_t(n));
}

}  // namespace kvn
