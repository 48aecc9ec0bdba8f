/*
 * Receives one NDI source on its own thread and turns what the runtime captures into pictures,
 * sound and signal reports. start launches recvLoop, which shows a status picture, connects, then
 * alternates between serving waiting calls and capturing one frame for onVideo or onAudio. Tally
 * is kept as a wanted value, while metadata and PTZ are posted as closures; serveCalls carries
 * them out and refreshes the atomics from which sendMetadata and ptz answer at once. The receiver
 * is reference counted, so pictures that wrap its buffers can outlive the source.
 */
#include "devices/netvideo/ndi_source.h"

#include "app/log.h"
#include "audio/audio_ring.h"
#include "devices/netvideo/ndi_discovery.h"
#include "devices/netvideo/ndi_lib.h"
#include "devices/netvideo/ndi_video.h"
#include "devices/netvideo/status_picture.h"
#include "model/input_state.h"
#include "outputs/clock.h"
#include "platform/thread_qos.h"
#include "sources/frame_feed.h"
#include "sources/recycled_allocator.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace kvn {

namespace {

constexpr std::uint32_t kCaptureTimeoutMs = 100;
constexpr auto kErrorPause = std::chrono::milliseconds(50);
constexpr std::size_t kRingFrames = 96000;  // two seconds at 48 kHz
constexpr const char* kReceiverName = "Kavren";

// The keep-alive of a wrapped picture: the frame record and the receiver,
// given back to the runtime when the picture's last user lets go.
struct WrappedVideo {
    ndi::video_frame_v2_t record;
    std::shared_ptr<NdiSource::Handle> handle;
    WrappedVideo(const ndi::video_frame_v2_t& frame, std::shared_ptr<NdiSource::Handle> receiver)
        : record(frame), handle(std::move(receiver))
    {
    }
    // The body runs before the members are destroyed, so the buffer goes back while handle still
    // keeps the receiver alive. If this was the last handle, the receiver is destroyed right
    // after.
    ~WrappedVideo() { handle->lib->recv_free_video_v2(handle->instance, &record); }
    WrappedVideo(const WrappedVideo&) = delete;
    WrappedVideo& operator=(const WrappedVideo&) = delete;
};

// The move commands: pan and tilt are the speed times these factors.
struct Move {
    const char* name;
    float pan;
    float tilt;
};
// Positive pan is left and positive tilt is up: PTZMoveDownRight at speed 0.5 gives pan -0.5 and
// tilt -0.5. The stop entry has zero factors, so its result is zero at any speed.
constexpr Move kMoves[] = {
    {"PTZMoveLeft", 1, 0},      {"PTZMoveRight", -1, 0},    {"PTZMoveUp", 0, 1},
    {"PTZMoveDown", 0, -1},     {"PTZMoveUpLeft", 1, 1},    {"PTZMoveUpRight", -1, 1},
    {"PTZMoveDownLeft", 1, -1}, {"PTZMoveDownRight", -1, -1}, {"PTZMoveStop", 0, 0},
};

enum class LensCall { ZoomSpeed, FocusSpeed, AutoFocus, Home };
struct LensCommand {
    const char* name;
    LensCall call;
    float factor;  // of the speed
};
constexpr LensCommand kLensCommands[] = {
    {"PTZZoomIn", LensCall::ZoomSpeed, 1},     {"PTZZoomOut", LensCall::ZoomSpeed, -1},
    {"PTZZoomStop", LensCall::ZoomSpeed, 0},   {"PTZFocusNear", LensCall::FocusSpeed, 1},
    {"PTZFocusFar", LensCall::FocusSpeed, -1}, {"PTZFocusStop", LensCall::FocusSpeed, 0},
    {"PTZFocusManual", LensCall::FocusSpeed, 0}, {"PTZFocusAuto", LensCall::AutoFocus, 0},
    {"PTZHome", LensCall::Home, 0},
};

QString firstMessage(const std::string& sourceName, bool audioOnly)
{
    const QString name = QString::fromStdString(sourceName);
    if (sourceName.empty())
        return QStringLiteral("No source selected");
    return audioOnly ? QStringLiteral("Audio Only \u2014 %1").arg(name) : QStringLiteral("Connecting to %1\u2026").arg(name);
}

}  // namespace

NdiSource::Handle::~Handle()
{
    if (instance)
        lib->recv_destroy(instance);
}

NdiSource::NdiSource(const InputState& input, Runtime runtime)
    : Source(input),
      sourceName_(input.source.deviceLabel.value_or("")),
      lowBandwidth_(input.source.ndiLowBandwidth.value_or(false)),
      audioOnly_(input.source.ndiAudioOnly.value_or(false)),
      runtime_(runtime ? runtime : ndi::runtimeOrError)
{
    // Done before the receive thread exists, so that onAudio can find a ring from its first frame.
    // A ring that is already there is kept.
    if (!std::atomic_load(&audio))
        ensureAudioRing(2, kRingFrames);
}

NdiSource::~NdiSource()
{
    // The thread is joined first, so it can deliver nothing more once the feed has been emptied
    // below.
    stop_.store(true);
    if (thread_.joinable())
        thread_.join();
    FramePtr latest;
    std::vector<FramePtr> queued;
    {
        // The pictures are swapped out under the lock and released after it, because releasing a
        // wrapped picture calls into the runtime and should not hold up the feed's other users.
        std::lock_guard lock(feed->mutex);
        latest.swap(feed->latest);
        queued.swap(feed->queue);
    }
    // The pictures go back to the runtime here unless a render plan or a
    // capture still holds them; the receiver lives until the last one goes.
    latest.reset();
    queued.clear();
    handle_.reset();
}

void NdiSource::showPlaceholder(const QString& message)
{
    deliverImage(networkStatusPicture(QStringLiteral("NDI"), QColor("#7B2FBE"), message));
}

void NdiSource::fail(const std::string& error)
{
    showPlaceholder(QString::fromStdString(error));
    SourceInfo info;
    info.error = error;
    report(info);
}

void NdiSource::start()
{
    thread_ = std::thread([this] { recvLoop(); });
}

bool NdiSource::connect()
{
    std::string error;
    const ndi::Lib* lib = runtime_(&error);
    if (!lib) {
        fail(error);
        return false;
    }
    // Both strings are named locals because settings borrows their characters, which must last
    // through recv_create_v3.
    const std::string url = ndi::urlOf(sourceName_);
    const std::string runtimeName = ndi::runtimeNameOf(sourceName_);
    ndi::recv_create_v3_t settings;
    settings.source_to_connect_to.p_ndi_name = runtimeName.c_str();
    settings.source_to_connect_to.p_url_address = url.empty() ? nullptr : url.c_str();
    settings.color_format = ndi::recv_color_format_UYVY_BGRA;
    // Audio only wins when both options are set.
    settings.bandwidth = audioOnly_      ? ndi::recv_bandwidth_audio_only
                         : lowBandwidth_ ? ndi::recv_bandwidth_lowest
                                         : ndi::recv_bandwidth_highest;
    settings.allow_video_fields = false;
    settings.p_ndi_recv_name = kReceiverName;
    ndi::recv_instance_t instance = lib->recv_create_v3(&settings);
    if (!instance) {
        fail("Unable to create NDI receiver");
        return false;
    }
    handle_ = std::make_shared<Handle>(lib, instance);
    tally_.reset(-1);  // a tally set before the receiver existed goes out on the first turn
    metadataEntry_.store(lib->recv_send_metadata != nullptr);
    return true;
}

void NdiSource::serveCalls()
{
    const ndi::Lib& lib = *handle_->lib;
    const ndi::recv_instance_t instance = handle_->instance;
    int value = 0;
    // The tally goes out ahead of the posted calls, and the published answers are refreshed last.
    if (tally_.due(value)) {
        const ndi::tally_t tally{(value & 1) != 0, (value & 2) != 0};
        lib.recv_set_tally(instance, &tally);
    }
    calls_.runWaiting();
    // Without the count the runtime cannot say; the send is tried.
    connections_.store(lib.recv_get_no_connections ? lib.recv_get_no_connections(instance) : 1);
    // A missing entry point counts as no support, which makes ptz decline.
    ptzSupported_.store(lib.recv_ptz_is_supported && lib.recv_ptz_is_supported(instance));
}

void NdiSource::recvLoop()
{
    setThreadQos(ThreadWorker);
    // The status picture is drawn here, not where the source is made: the
    // first text drawn loads fonts (milliseconds on the GUI thread).
    showPlaceholder(firstMessage(sourceName_, audioOnly_));
    // Leaving here keeps the published flags at their initial false, so sendMetadata and ptz go on
    // declining.
    if (sourceName_.empty() || !connect())
        return;
    const ndi::Lib& lib = *handle_->lib;
    const ndi::recv_instance_t instance = handle_->instance;
    while (!stop_.load()) {
        serveCalls();
        // New records for each turn, so a handler sees no values left from an earlier capture. The
        // capture below waits at most 100 ms, which bounds how long a stop or a posted call is
        // held up by an idle source.
        ndi::video_frame_v2_t video;
        ndi::audio_frame_v3_t sound;
        ndi::metadata_frame_t metadata;
        switch (lib.recv_capture_v3(instance, &video, &sound, &metadata, kCaptureTimeoutMs)) {
        case ndi::frame_type_video:
            onVideo(video);
            break;
        case ndi::frame_type_audio:
            onAudio(sound);
            break;
        case ndi::frame_type_metadata:
            // Incoming metadata is not read, but its buffer still has to go back to the runtime.
            lib.recv_free_metadata(instance, &metadata);
            break;
        case ndi::frame_type_error:
            // An error can come back without any wait, and the loop would then spin at full speed.
            std::this_thread::sleep_for(kErrorPause);
            break;
        default:  // nothing, or a status change
            break;
        }
    }
}

void NdiSource::onVideo(const ndi::video_frame_v2_t& frame)
{
    if (!handle_)
        return;
    const ndi::Lib& lib = *handle_->lib;
    const ndi::Layout* layout = ndi::layoutOf(frame.FourCC);
    // The buffer must be returned exactly once on each path: here for an unusable frame or unknown
    // layout, right after the copy for a copied picture, and through WrappedVideo when the last
    // user of a wrapped picture lets go.
    if (!frame.p_data || frame.xres <= 0 || frame.yres <= 0 || frame.line_stride_in_bytes <= 0 || !layout) {
        lib.recv_free_video_v2(handle_->instance, &frame);
        return;
    }
    std::shared_ptr<VideoFrame> picture;
    if (layout->handling == ndi::Handling::Wrapped) {
        picture = ndi::wrapPicture(*layout, frame);
        picture->owner = std::allocate_shared<WrappedVideo>(RecycledAllocator<WrappedVideo>(), frame, handle_);
    } else {
        picture = ndi::copyOpaque(*layout, frame);
        lib.recv_free_video_v2(handle_->instance, &frame);
    }
    // Chosen by height, since the record has no field for the colour matrix: 1080 rows take
    // BT.709, 576 rows BT.601.
    picture->colourSpace = frame.yres >= 720 ? 709 : 601;
    picture->fullRange = false;
    // Timestamps count units of 100 ns, so 10,000,000 becomes 1,000,000 microseconds. Zero,
    // negative and undefined times are replaced by the local clock.
    picture->ptsUs = frame.timestamp > 0 && frame.timestamp != ndi::recv_timestamp_undefined ? frame.timestamp / 10
                                                                                               : nowUs();
    const double rate = frame.frame_rate_D > 0 ? double(frame.frame_rate_N) / frame.frame_rate_D : 0;
    const bool interlaced = frame.frame_format_type == ndi::frame_format_type_interleaved;
    // Interleaved 30000/1001 is 29.97, below 35, and is reported as 59.94. An interlaced rate of
    // 50 is taken to count fields already and stays 50.
    const double fps = interlaced && rate < 35 ? rate * 2 : rate;  // fields of an interlaced picture
    // The last size starts at 0 and a usable width is positive, so the first picture is reported.
    // The tolerance of 0.01 ignores rounding yet still tells 59.94 from 60.
    const bool changed = frame.xres != lastWidth_ || frame.yres != lastHeight_ || interlaced != lastInterlaced_ ||
                         std::abs(fps - lastFps_) > 0.01;
    // After this the picture may already have been released and its buffer returned, so the code
    // below reads just the plain numbers in frame, not its pixels.
    deliver(std::move(picture));
    if (!changed)
        return;
    lastWidth_ = frame.xres;
    lastHeight_ = frame.yres;
    lastFps_ = fps;
    lastInterlaced_ = interlaced;
    SourceInfo info;
    info.width = frame.xres;
    info.height = frame.yres;
    info.fps = fps;
    info.interlaced = interlaced;
    if (audioSeen_)
        info.hasAudio = true;
    info.clearError = true;
    report(info);
}

void NdiSource::onAudio(const ndi::audio_frame_v3_t& frame)
{
    if (!handle_)
        return;
    const ndi::Lib& lib = *handle_->lib;
    const std::shared_ptr<AudioRing> ring = std::atomic_load(&audio);
    // Sound that fails this test is dropped, but its buffer is still freed at the end.
    if (frame.p_data && frame.no_samples > 0 && frame.no_channels > 0 && ring && frame.FourCC == ndi::codes::FLTp) {
        const auto* plane0 = reinterpret_cast<const float*>(frame.p_data);
        // The stride is in bytes, so it is added before the cast to float. Mono uses its one plane
        // for both sides.
        const auto* plane1 = frame.no_channels >= 2
                                 ? reinterpret_cast<const float*>(frame.p_data + frame.channel_stride_in_bytes)
                                 : plane0;
        interleaveStereo(plane0, plane1, frame.no_channels, std::size_t(frame.no_samples), interleaved_);
        resampler_.process(interleaved_.data(), std::size_t(frame.no_samples), frame.sample_rate, resampled_);
        // Two floats make one stereo frame: 1920 floats are written as 960 frames.
        ring->write(resampled_.data(), resampled_.size() / 2);
        if (!audioSeen_) {
            audioSeen_ = true;
            SourceInfo info;
            info.hasAudio = true;
            info.clearError = true;
            // Before the first picture there is no size or rate to give, so the report carries
            // sound alone.
            if (lastWidth_ != 0) {
                info.width = lastWidth_;
                info.height = lastHeight_;
                info.fps = lastFps_;
            }
            report(info);
        }
    }
    lib.recv_free_audio_v3(handle_->instance, &frame);
}

void NdiSource::setTally(bool program, bool preview)
{
    // Program alone gives 1, preview alone 2, both 3; serveCalls splits the bits again. The -1
    // that connect resets to lies outside this range, so it matches no real tally.
    tally_.want((preview ? 2 : 0) + (program ? 1 : 0));
}

NdiSource::Sent NdiSource::sendMetadata(const std::string& text)
{
    // connections_ starts at 0, so a text sent before the first serveCalls is declined.
    if (!metadataEntry_.load() || connections_.load() <= 0)
        return Sent::Declined;
    // The closure runs after the caller has returned, so it holds its own copy of the text. Queued
    // therefore says nothing about the runtime's answer; a refusal is just logged.
    const bool queued = calls_.post([this, text] {
        std::string data = text;
        ndi::metadata_frame_t frame;
        // A text of "abc" has length 4.
        frame.length = std::int32_t(data.size() + 1);
        frame.timecode = ndi::send_timecode_synthesize;
        frame.p_data = data.data();
        if (!handle_->lib->recv_send_metadata(handle_->instance, &frame))
            logWarning(QStringLiteral("NDI command to %1 was not taken by the runtime")
                           .arg(QString::fromStdString(sourceName_)));
    });
    return queued ? Sent::Queued : Sent::HeldUp;
}

namespace {

// The runtime's calls of one PTZ command of the table at speed `s`.
void runPtz(const ndi::Lib& lib, ndi::recv_instance_t instance, const Move* move, const LensCommand* command, float s)
{
    // The caller must give a move or a command, as command is used unchecked when move is null.
    // Entry points are tested one by one, and a missing one is passed over silently.
    if (move) {
        if (lib.recv_ptz_pan_tilt_speed)
            lib.recv_ptz_pan_tilt_speed(instance, s * move->pan, s * move->tilt);
        return;
    }
    switch (command->call) {
    case LensCall::ZoomSpeed:
        if (lib.recv_ptz_zoom_speed)
            lib.recv_ptz_zoom_speed(instance, s * command->factor);
        break;
    case LensCall::FocusSpeed:
        if (lib.recv_ptz_focus_speed)
            lib.recv_ptz_focus_speed(instance, s * command->factor);
        break;
    case LensCall::AutoFocus:
        if (lib.recv_ptz_auto_focus)
            lib.recv_ptz_auto_focus(instance);
        break;
    // The speed plays no part here. Pan/tilt and zoom are tested separately, so one still goes out
    // when the other is missing.
    case LensCall::Home:
        if (lib.recv_ptz_pan_tilt)
            lib.recv_ptz_pan_tilt(instance, 0, 0);
        if (lib.recv_ptz_zoom)
            lib.recv_ptz_zoom(instance, 0);
        break;
    }
}

}  // namespace

NdiSource::Sent NdiSource::ptz(const std::string& name, double speed)
{
    if (!ptzSupported_.load())
        return Sent::Declined;
    const Move* move = nullptr;
    const LensCommand* lens = nullptr;
    // Names must match exactly, case included. The pointers refer to constant tables that last as
    // long as the program, so the posted closure can keep them.
    for (const Move& m : kMoves)
        if (name == m.name)
            move = &m;
    for (const LensCommand& c : kLensCommands)
        if (name == c.name)
            lens = &c;
    if (!move && !lens)
        return Sent::Declined;
    // A speed of 0 becomes 0.05, 0.5 stays and 3 becomes 1. Raising the speed cannot turn a stop
    // command into movement, because its factor is 0.
    const float s = float(std::min(speed >= 0.05 ? speed : 0.05, 1.0));  // NaN: the slowest
    const bool queued = calls_.post([this, move, lens, s] { runPtz(*handle_->lib, handle_->instance, move, lens, s); });
    return queued ? Sent::Queued : Sent::HeldUp;
}

}  // namespace kvn
