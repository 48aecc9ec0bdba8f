#include "sources/image_source.h"

#include "model/input_kinds.h"
#include "model/input_source_fields.h"
#include "model/input_state.h"
#include "sources/still_reader.h"

#include <QFileInfo>
#include <QImageReader>

namespace kvn {

namespace {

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

ImageSource::ImageSource(const InputState& input)
    : Source(input), path(QString::fromStdString(inputAddress(input.source).value_or("")))
{
}

ImageSource::~ImageSource()
{
    if (loader.joinable())
        loader.join();
}

void ImageSource::start() { load(false); }

void ImageSource::load(bool reload)
{
    if (loader.joinable())
        loader.join();
    const FileStamp stamp = stampOf(path);
    loadedMtimeMs = stamp.mtimeMs;
    loadedSize = stamp.size;
    loading = true;
    loader = std::thread([this, reload] { loadFile(reload); });
}

// Loader thread: decodes every frame, delivers the first at once and hands
// the rest to the GUI thread's tick.
void ImageSource::loadFile(bool reload)
{
    std::vector<QImage> images;
    std::vector<int> delays;
    // A pipe or a device could hold the loader, and the GUI thread joining it, for good.
    if (isPlainFile(path)) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        for (QImage image = reader.read(); !image.isNull(); image = reader.read()) {
            images.push_back(image.convertToFormat(QImage::Format_RGBA8888_Premultiplied));
            delays.push_back(frameDelayMs(reader.nextImageDelay()));
            if (!reader.supportsAnimation() || reader.imageCount() < 2)
                break;
        }
        if (images.empty()) {  // a file Qt's readers do not know (HEIC, run-length TGA, ...)
            if (QImage still = decodeStillBesideQt(path); !still.isNull()) {
                images.push_back(std::move(still));
                delays.push_back(0);
            }
        }
    }
    if (images.empty()) {
        if (reload) {
            reloadRequested = true;
        } else {
            SourceInfo info;
            info.error = "Unable to load image";
            report(info);
        }
    } else {
        deliverImage(images.front());
        SourceInfo info;
        info.width = images.front().width();
        info.height = images.front().height();
        info.clearError = true;
        report(info);
        std::lock_guard lock(framesMutex);
        pendingFrames = std::move(images);
        pendingDelaysMs = std::move(delays);
        pendingReady = true;
    }
    loading = false;
}

void ImageSource::tick(double nowMs, const InputState&)
{
    if (pendingReady.exchange(false)) {
        std::lock_guard lock(framesMutex);
        frames = std::move(pendingFrames);
        delaysMs = std::move(pendingDelaysMs);
        frameIndex = 0;
        nextFrameMs = 0;
    }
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
    if (stamp.mtimeMs < 0 || (stamp.mtimeMs == loadedMtimeMs && stamp.size == loadedSize))
        return;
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
    if (frames.size() < 2)
        return;
    if (nextFrameMs == 0)
        nextFrameMs = nowMs + delaysMs.front();
    if (nowMs < nextFrameMs)
        return;
    frameIndex = (frameIndex + 1) % std::int64_t(frames.size());
    nextFrameMs = nowMs + delaysMs[std::size_t(frameIndex)];
    deliverImage(frames[std::size_t(frameIndex)]);
}

namespace {
const bool imageKindSet = setSourceMaker("Image", [](const InputState& input) -> std::unique_ptr<Source> {
    return std::make_unique<ImageSource>(input);
});
}  // namespace

}  // namespace kvn
