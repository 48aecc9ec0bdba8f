/*
 * Receives one OMT source by name on its own thread. start launches recvLoop, which shows a status
 * picture, connects, and then alternates between serveTurn and a receive call, passing frames to
 * onVideo or onAudio. Those deliver pictures, write sound to the input's ring and report the
 * format. The setters only leave a wanted value and the statistics getters only read atomics, so
 * the library's receiver belongs to the receive thread until the destructor has joined it.
 */
#include "devices/netvideo/omt_source.h"

#include "devices/netvideo/omt_discovery.h"

#include "audio/audio_ring.h"
#include "devices/netvideo/omt_lib.h"
#include "devices/netvideo/omt_video.h"
#include "devices/netvideo/status_picture.h"
#include "model/input_state.h"
#include "outputs/clock.h"
#include "platform/thread_qos.h"
#include "sources/frame_feed.h"

#include <cmath>

namespace kvn {

namespace {

// Bounds how long a silent source can delay the stop flag, a new tally or a new preview flag.
constexpr int kReceiveTimeoutMs = 100;
constexpr int kCreateTypes = omt::FrameVideo | omt::FrameAudio | omt::FrameMetadata;  // 7
constexpr int kReceiveTypes = omt::FrameVideo | omt::FrameAudio;                     // 6
constexpr std::size_t kOmtRingFrames = 96000;  // two seconds at 48 kHz

// A device label that is set wins over the url, even when it is empty. An empty name makes
// recvLoop end after its first status picture.
std::string sourceNameOf(const InputState& input)
{
    if (input.source.deviceLabel)
        return *input.source.deviceLabel;
    return input.source.url.value_or("");
}

}  // namespace

OmtSource::OmtSource(const InputState& input, Library library)
    : Source(input),
      sourceName_(sourceNameOf(input)),
      suggestedQuality_(omt::qualityValue(input.source.omtQuality.value_or("Default"))),
      library_(library ? library : omt::libraryOrError)
{
    // A ring that already exists is kept. The two channels match the stereo pairs that onAudio
    // writes.
    if (!std::atomic_load(&audio))
        ensureAudioRing(2, kOmtRingFrames);
}

OmtSource::~OmtSource()
{
    // The join can last as long as a receive call that is under way. The receiver is destroyed
    // after it, because the loop uses the receiver until it ends.
    stop_.store(true);
    if (thread_.joinable())
        thread_.join();
    if (receiver_)
        lib_->receive_destroy(receiver_);
    receiver_ = nullptr;
}

void OmtSource::showPlaceholder(const QString& message)
{
    deliverImage(networkStatusPicture(QStringLiteral("OMT"), QColor("#1E88E5"), message));
}

void OmtSource::fail(const std::string& error)
{
    showPlaceholder(QString::fromStdString(error));
    SourceInfo info;
    info.error = error;
    report(info);
}

void OmtSource::start()
{
    thread_ = std::thread([this] { recvLoop(); });
}

bool OmtSource::connect()
{
    std::string error;
    const omt::Lib* lib = library_(&error);
    if (!lib) {
        fail(error);
        return false;
    }
    const std::string address = omt::runtimeNameOf(sourceName_);
    omt::receive_t* receiver = lib->receive_create(address.c_str(), kCreateTypes, omt::kPreferUyvyOrBgra, 0);
    if (!receiver) {
        fail("Unable to create OMT receiver");
        return false;
    }
    // Stored only on success. After a failure receiver_ stays null, the destructor has nothing to
    // destroy and the statistics keep their -1.
    lib_ = lib;
    receiver_ = receiver;
    startUs_.store(nowUs());
    // A quality of 0 means that nothing is suggested to the sender.
    if (suggestedQuality_ != 0)
        lib->receive_setsuggestedquality(receiver, suggestedQuality_);
    return true;  // a tally or preview set before the receiver goes out on the first turn
}

void OmtSource::serveTurn()
{
    int value = 0;
    if (tally_.due(value)) {
        // The fields are in the order preview, program, while the bits run the other way: a value
        // of 1 gives {0, 1}, 2 gives {1, 0} and 3 gives both.
        omt::Tally tally{(value & 2) != 0 ? 1 : 0, (value & 1) != 0 ? 1 : 0};
        lib_->receive_settally(receiver_, &tally);
    }
    if (flags_.due(value))
        lib_->receive_setflags(receiver_, value);
    // This entry point can be absent from the library. Then both counters stay at -1 and
    // timingInfo returns false.
    if (lib_->receive_getvideostatistics) {
        omt::Statistics statistics{};
        lib_->receive_getvideostatistics(receiver_, &statistics);
        dropped_.store(statistics.FramesDropped);
        bytes_.store(statistics.BytesReceived);
    }
}

void OmtSource::recvLoop()
{
    setThreadQos(ThreadWorker);
    // Drawn here rather than where the source is made: the first text
    // drawn loads fonts, milliseconds the GUI thread cannot spare.
    showPlaceholder(sourceName_.empty() ? QStringLiteral("No source selected")
                                        : QStringLiteral("Connecting to %1\u2026").arg(QString::fromStdString(sourceName_)));
    // Returning ends the thread with the last status picture left showing; nothing here tries
    // again.
    if (sourceName_.empty() || !connect())
        return;
    // Only this thread and the destructor (after joining it) touch these.
    const omt::Lib& lib = *lib_;
    omt::receive_t* const receiver = receiver_;
    while (!stop_.load()) {
        // Runs before the blocking receive, so a tally or preview flag set early reaches the
        // library before the first wait.
        serveTurn();
        const omt::MediaFrame* frame = lib.receive(receiver, kReceiveTypes, kReceiveTimeoutMs);
        if (!frame)
            continue;
        if (frame->Type == omt::FrameVideo)
            onVideo(*frame);
        else if (frame->Type == omt::FrameAudio)
            onAudio(*frame);
    }
}

void OmtSource::onVideo(const omt::MediaFrame& frame)
{
    // Null for an unknown codec or data too short for its size; such a frame changes neither the
    // picture nor the reported format.
    std::shared_ptr<VideoFrame> picture = omt::copyPicture(frame);
    if (!picture)
        return;
    picture->colourSpace = omt::colourSpaceOf(frame);
    picture->fullRange = false;
    // From 100 ns units to microseconds: 10,000,000 becomes 1,000,000. A frame without a timestamp
    // takes its time of arrival.
    picture->ptsUs = frame.Timestamp > 0 ? frame.Timestamp / 10 : nowUs();
    const double fps = frame.FrameRateD > 0 ? double(frame.FrameRateN) / frame.FrameRateD : 0;
    // The tolerance still tells 29.97 from 30, which differ by 0.03. The last size starts at 0 x
    // 0, so the first usable picture is reported.
    const bool changed = frame.Width != lastWidth_ || frame.Height != lastHeight_ || std::abs(fps - lastFps_) > 0.01;
    deliver(std::move(picture));
    if (!changed)
        return;
    lastWidth_ = frame.Width;
    lastHeight_ = frame.Height;
    lastFps_ = fps;
    SourceInfo info;
    info.width = frame.Width;
    info.height = frame.Height;
    info.fps = fps;
    if (audioSeen_)
        info.hasAudio = true;
    info.clearError = true;
    report(info);
}

void OmtSource::onAudio(const omt::MediaFrame& frame)
{
    // Holding the shared pointer keeps this ring alive until the block is written, even if the
    // input's ring is replaced meanwhile.
    const std::shared_ptr<AudioRing> ring = std::atomic_load(&audio);
    if (!frame.Data || frame.Codec != omt::codecs::FPA1 || frame.SamplesPerChannel <= 0 || frame.Channels <= 0 || !ring)
        return;
    const std::size_t samples = std::size_t(frame.SamplesPerChannel);
    // The planes lie one after another: 480 samples of two channels need 480 * 2 * 4 = 3840 bytes.
    if (std::size_t(frame.DataLength) < samples * std::size_t(frame.Channels) * sizeof(float))
        return;  // shorter than its planes
    const auto* plane0 = static_cast<const float*>(frame.Data);
    // Mono sound uses its single plane for both sides.
    const float* plane1 = frame.Channels >= 2 ? plane0 + samples : plane0;
    interleaveStereo(plane0, plane1, frame.Channels, samples, interleaved_);
    resampler_.process(interleaved_.data(), samples, frame.SampleRate, resampled_);
    // The ring counts frames, and each holds two floats, hence the division.
    ring->write(resampled_.data(), resampled_.size() / 2);
    if (audioSeen_)
        return;
    // Set once, so later blocks report nothing. The report repeats the last known picture format,
    // which is all zeros if sound came first.
    audioSeen_ = true;
    SourceInfo info;
    info.width = lastWidth_;
    info.height = lastHeight_;
    info.fps = lastFps_;
    info.hasAudio = true;
    info.clearError = true;
    report(info);
}

void OmtSource::setTally(bool program, bool preview)
{
    tally_.want((preview ? 2 : 0) + (program ? 1 : 0));
}

void OmtSource::setPreview(bool on)
{
    flags_.want(on ? omt::kReceivePreview : 0);
}

std::int64_t OmtSource::sourceDropped()
{
    return dropped_.load();
}

bool OmtSource::timingInfo(SourceTiming& out)
{
    const std::int64_t bytes = bytes_.load();
    // Still -1 until the receive thread has read statistics. connect stores startUs_ before that,
    // so a count of 0 or more also means the start time is valid.
    if (bytes < 0)
        return false;
    out.durationMs = double(nowUs() - startUs_.load()) / 1000.0;
    out.bytes = bytes;
    return true;
}

}  // namespace kvn
