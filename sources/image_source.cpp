/*
 * Shows a picture file and plays it when it holds two or more frames. load starts a thread that
 * opens the file, delivers the first picture itself and leaves what follows in pending. The next
 * tick adopts that on the GUI thread, then looks for a changed file and steps the animation. The
 * frames and their schedule belong to the GUI thread, so the loader hands them over only through
 * pending, under framesMutex, while atomic flags carry the other signals between the two threads.
 */
#include "sources/image_source.h"

#include "model/input_kinds.h"
#include "model/input_source_fields.h"
#include "model/input_state.h"
#include "sources/animation_stream.h"
#include "sources/picture_reader.h"
#include "sources/release_thread.h"

#include <QFileInfo>
#include <algorithm>

namespace kvn {

namespace {

// Both fields at -1 stand for a missing file. The size is compared along with the time, so a
// rewrite that keeps the time but changes the length still counts as a change.
struct FileStamp {
    std::int64_t mtimeMs = -1;
    std::int64_t size = -1;
};

FileStamp stampOf(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return {info.lastModified().toMSecsSinceEpoch(), info.size()};
}

}  // namespace

// Defined here because the header only forward-declares AnimationStream, and destroying a
// unique_ptr to it needs the complete type.
ImageSource::Loaded::Loaded() = default;
ImageSource::Loaded::Loaded(Loaded&&) noexcept = default;
ImageSource::Loaded& ImageSource::Loaded::operator=(Loaded&&) noexcept = default;
ImageSource::Loaded::~Loaded() = default;

ImageSource::ImageSource(const InputState& input)
    : Source(input), path(QString::fromStdString(inputAddress(input.source).value_or("")))
{
}

ImageSource::~ImageSource()
{
    // Set before the join, so loadAnimation stops after the frame in hand instead of decoding all
    // the others first.
    ending = true;
    if (loader.joinable())
        loader.join();
}

void ImageSource::start() { load(false); }

void ImageSource::load(bool reload)
{
    // Assigning to a std::thread that is still joinable terminates the program, so a finished
    // loader must be joined too.
    if (loader.joinable())
        loader.join();
    // Taken before the file is read: a write that lands during decoding leaves a different stamp
    // on disk, and watchFile then loads again.
    const FileStamp stamp = stampOf(path);
    loadedMtimeMs = stamp.mtimeMs;
    loadedSize = stamp.size;
    loading = true;
    loader = std::thread([this, reload] { loadFile(reload); });
}

// Loader thread: delivers the first picture at once and hands the GUI
// thread's tick what plays after it.
void ImageSource::loadFile(bool reload)
{
    std::string refusal;
    std::unique_ptr<PictureFrames> pictures = PictureFrames::open(path, &refusal);
    int firstDelay = 0;
    FramePtr first = pictures ? pictureFrame(pictures->next(&firstDelay)) : nullptr;
    if (!first) {
        // A reload that fails keeps the picture and tries again; one past
        // the budget says so.
        if (reload && refusal.empty()) {
            // The loader leaves loadedMtimeMs to the GUI thread and asks for the retry through
            // this flag.
            reloadRequested = true;
        } else {
            SourceInfo info;
            info.error = refusal.empty() ? "Unable to load image" : "Unable to load image: " + refusal;
            report(info);
        }
        loading = false;
        return;
    }
    deliver(first);
    SourceInfo info;
    info.width = first->width;
    info.height = first->height;
    info.clearError = true;
    report(info);
    Loaded loaded;
    loaded.firstDelayMs = frameDelayMs(firstDelay);
    if (pictures->count() >= 2) {
        loaded.frames.push_back(std::move(first));
        loaded.delaysMs.push_back(loaded.firstDelayMs);
        loadAnimation(std::move(pictures), loaded);
    }
    {
        std::lock_guard lock(framesMutex);
        pending = std::move(loaded);
        // Raised only once pending is filled, and before loading is cleared, so this result is
        // already announced when watchFile may start another load.
        pendingReady = true;
    }
    loading = false;
}

// Loader thread: the frames after the first, held whole when they fit.
void ImageSource::loadAnimation(std::unique_ptr<PictureFrames> pictures, Loaded& loaded)
{
    const int count = pictures->count();
    // At least 1, as it divides heldBytes below.
    const std::int64_t frameBytes = std::max<std::int64_t>(decodedBytes(pictures->size().width(), pictures->size().height()), 1);
    if (count > kMostHeldFrames || decodedBytes(pictures->size().width(), pictures->size().height(), count) > heldBytes) {
        // With heldBytes at 100 MB and frames of 8 MB, 12 are decoded ahead. A frame larger than
        // heldBytes still gets one.
        const auto ahead = std::clamp<std::int64_t>(heldBytes / frameBytes, 1, count);
        loaded.stream = std::make_unique<AnimationStream>(std::move(pictures), int(ahead));
        // The first frame is already on show. Empty frames make animate play from the stream, and
        // firstDelayMs still times that first frame.
        loaded.frames.clear();
        loaded.delaysMs.clear();
        return;
    }
    // A frame that cannot be read ends the loop, and the animation plays with those read so far.
    // If only the first was read, it stays a still picture.
    while (int(loaded.frames.size()) < count && !ending) {
        int delay = 0;
        FramePtr frame = pictureFrame(pictures->next(&delay));
        if (!frame)
            break;
        loaded.frames.push_back(std::move(frame));
        loaded.delaysMs.push_back(frameDelayMs(delay));
    }
}

void ImageSource::adopt(Loaded loaded)
{
    frames = std::move(loaded.frames);
    delaysMs = std::move(loaded.delaysMs);
    // The stream a reload replaces ends aside: its decoder may be mid-frame.
    if (stream)
        endAside([old = std::shared_ptr<AnimationStream>(std::move(stream))]() mutable { old.reset(); });
    stream = std::move(loaded.stream);
    shownDelayMs = loaded.firstDelayMs;
    frameIndex = 0;
    nextFrameMs = 0;
}

void ImageSource::tick(double nowMs, const InputState&)
{
    if (pendingReady.exchange(false)) {
        Loaded loaded;
        {
            std::lock_guard lock(framesMutex);
            loaded = std::move(pending);
        }
        adopt(std::move(loaded));
    }
    // No file stamp equals -2, so watchFile takes the file as changed. The retry still waits for
    // two looks that agree.
    if (reloadRequested.exchange(false))
        loadedMtimeMs = -2;
    watchFile(nowMs);
    animate(nowMs);
}

void ImageSource::watchFile(double nowMs)
{
    if (nowMs < nextCheckMs || path.isEmpty() || loading)
        return;
    nextCheckMs = nowMs + kCheckIntervalMs;
    const FileStamp stamp = stampOf(path);
    // A missing file keeps the picture on show.
    if (stamp.mtimeMs < 0 || (stamp.mtimeMs == loadedMtimeMs && stamp.size == loadedSize))
        return;
    // If one look finds 500 bytes and the next 900, the candidate is replaced, and the load starts
    // only when a third look finds 900 again with the same time. This keeps a file that is still
    // being written from being loaded.
    if (stamp.mtimeMs == candidateMtimeMs && stamp.size == candidateSize) {
        candidateMtimeMs = -1;
        candidateSize = -1;
        load(true);
    } else {
        candidateMtimeMs = stamp.mtimeMs;
        candidateSize = stamp.size;
    }
}

void ImageSource::animate(double nowMs)
{
    if (frames.size() < 2 && !stream)
        return;
    const int shown = frames.size() >= 2 ? delaysMs[std::size_t(frameIndex)] : shownDelayMs;
    // The first call after adopt only schedules, so the first frame gets its full delay.
    if (nextFrameMs == 0)
        nextFrameMs = nowMs + shown;
    if (nowMs < nextFrameMs)
        return;
    if (frames.size() >= 2) {
        frameIndex = (frameIndex + 1) % std::int64_t(frames.size());
        // Counted from now and not from the due time: a frame due at 100 but shown at 130 with a
        // delay of 40 lasts until 170, so late ticks cause no burst of frames.
        nextFrameMs = nowMs + delaysMs[std::size_t(frameIndex)];
        deliver(frames[std::size_t(frameIndex)]);
        return;
    }
    std::optional<AnimationStream::Frame> next = stream->take();
    if (!next)
        return;  // not decoded yet: the frame on show stays until it is
    shownDelayMs = frameDelayMs(next->delayMs);
    nextFrameMs = nowMs + shownDelayMs;
    deliver(std::move(next->picture));
}

namespace {
const bool imageKindSet = setSourceMaker("Image", [](const InputState& input) -> std::unique_ptr<Source> {
    return std::make_unique<ImageSource>(input);
});
}  // namespace

}  // namespace kvn
