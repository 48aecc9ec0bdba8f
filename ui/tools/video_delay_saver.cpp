/*
 * Turns the newest part of a Video Delay buffer into a video file while rendering goes on. The GUI
 * thread freezes the buffer and queues reads on the render thread, at most one at a time; each
 * moves a few pictures into a shared queue, which the saver's own thread empties into the encoder.
 * When reading ends the buffer is released, and when encoding ends the result goes back to the GUI
 * thread, which reports it and may add the clip to a List input. A finished saver stays in the
 * registry until a later save or the exit removes it.
 */
#include "ui/tools/video_delay_saver.h"

#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "engine/frame_pacer.h"
#include "engine/input_list.h"
#include "model/api_error.h"
#include "model/input_kinds.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "platform/thread_qos.h"
#include "render/compositor.h"
#include "ui/tools/video_delay_clip.h"
#include "ui/windows/message_boxes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMetaObject>
#include <QObject>
#include <QRegularExpression>
#include <QStandardPaths>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace kvn {

namespace {

constexpr int kReadsPerFrame = 6;       // read-backs per rendered frame
// Bounds memory when the encoder is slower than the reads: four full reads of 6 fill the queue,
// and later ones take only as many as have left it since.
constexpr int kMostWaiting = 24;        // pictures queued for the encoder at most
constexpr double kLongestClipMs = 3600000.0;
constexpr int kToastMs = 2500;

double paramNumber(const InputState& input, const char* key, double fallback)
{
    if (!input.source.params || !input.source.params->get().is_object())
        return fallback;
    const Json& params = input.source.params->get();
    const auto it = params.find(key);
    return it != params.end() && it->is_number() ? it->get<double>() : fallback;
}

std::string paramText(const InputState& input, const char* key, const std::string& fallback)
{
    if (!input.source.params || !input.source.params->get().is_object())
        return fallback;
    const Json& params = input.source.params->get();
    const auto it = params.find(key);
    return it != params.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// delaySaving as the compositor reads it: true freezes the buffer.
void setSaving(Engine& engine, const std::string& key, bool saving)
{
    // The patch stores an edited copy of params, so the other keys stay; params that are missing
    // or not an object start again as an empty object.
    engine.patchInput(
        key,
        [saving](InputState& input) {
            JsonValue params = input.source.params && input.source.params->get().is_object()
                                   ? *input.source.params
                                   : JsonValue::emptyObject();
            params.editObject()["delaySaving"] = saving;
            input.source.params = std::move(params);
        },
        false);
}

// "<folder>/<name> <stamp><ext>", with " (2)", " (3)" … before the
// extension when that file exists already. The file is made at once, so
// that a second clip of the same title within the second takes the next name.
QString reservePath(const QString& folder, const QString& name, const QString& extension)
{
    const QString stem = folder + QLatin1Char('/') + name + QLatin1Char(' ') +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh-mm-ss"));
    QString path = stem + extension;
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stem + QStringLiteral(" (%1)").arg(n) + extension;
    QFile(path).open(QIODevice::WriteOnly);
    return path;
}

// What the render thread's reads hand the encoder; it outlives the saver
// while a read is queued.
struct Pictures {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<QImage> queue;
    bool inputDone = false;   // no more pictures will come
    bool readQueued = false;  // a read waits for the render thread
    // Pictures read so far over all reads, not the queue's length; the next read goes on from
    // here.
    int taken = 0;
};

// Render thread: the next few pictures of the frozen buffer, oldest first.
void readPictures(Compositor& compositor, Pictures& pictures, const std::string& key, int wanted)
{
    // A buffer shorter than asked gives a shorter clip. An empty one gives 0, which ends the input
    // on the first read.
    const int total = std::min(compositor.delayFrameCount(key), wanted);
    int taken = 0;
    int room = 0;
    {
        // The lock covers only the counters here and the hand-over below, so the encoder can go on
        // taking pictures during the reads.
        std::lock_guard lock(pictures.mutex);
        taken = pictures.taken;
        room = kMostWaiting - int(pictures.queue.size());
    }
    std::vector<QImage> read;
    // With 400 pictures in the buffer and 250 wanted, the first read takes indexes 249 down to 244
    // and the last one ends at 0. This needs the buffer frozen: a new picture would shift the
    // indexes between reads.
    for (int n = 0; n < std::min(kReadsPerFrame, room) && taken < total; ++n, ++taken)
        read.push_back(compositor.delayFrame(key, total - taken - 1));
    {
        std::lock_guard lock(pictures.mutex);
        for (QImage& picture : read)
            pictures.queue.push_back(std::move(picture));
        pictures.taken = taken;
        pictures.inputDone = pictures.inputDone || taken >= total;
        // Cleared even when a full queue left no room and nothing was read; the next rendered
        // frame then asks again.
        pictures.readQueued = false;
    }
    pictures.wake.notify_one();
}

class Saver : public QObject {
public:
    Saver(Engine& engine, std::string inputKey, int framesWanted, QString path, bool addToList, QString codec)
        : engine_(engine), inputKey_(std::move(inputKey)), framesWanted_(framesWanted), path_(std::move(path)),
          addToList_(addToList), codec_(std::move(codec))
    {
    }

    ~Saver() override
    {
        QObject::disconnect(frameConnection_);
        {
            // No wait on pictures that will not come: the thread drains what it has.
            std::lock_guard lock(pictures_->mutex);
            pictures_->inputDone = true;
        }
        pictures_->wake.notify_all();
        // The thread uses path_, fps_ and codec_ of this object, so it must end before the members
        // are destroyed.
        if (thread_.joinable())
            thread_.join();
    }

    bool finished() const { return finished_; }
    // At exit: a buffer frozen for an unfinished clip records again.
    void abandon()
    {
        if (!finished_)
            setSaving(engine_, inputKey_, false);
    }

    void start()
    {
        // The buffer is frozen before the first read can be asked for, and fps_ is set before the
        // thread starts because encode() reads it without a lock.
        setSaving(engine_, inputKey_, true);
        frameConnection_ = QObject::connect(&engine_, &Engine::frameRendered, this, [this] { askForPictures(); });
        fps_ = engine_.pacer().frameRate();
        thread_ = std::thread([this] { encode(); });
    }

private:
    // Once a rendered frame: a few more pictures, read by the render thread
    // (the GUI thread does not wait for its frame).
    void askForPictures()
    {
        Compositor* compositor = engine_.devices().compositor();
        bool done = false;
        bool ask = false;
        {
            std::lock_guard lock(pictures_->mutex);
            // Without a compositor nothing more can be read, so the clip ends with the pictures
            // already queued.
            if (!compositor)
                pictures_->inputDone = true;
            done = pictures_->inputDone;
            ask = !done && !pictures_->readQueued;
            pictures_->readQueued = pictures_->readQueued || ask;
        }
        if (done) {
            pictures_->wake.notify_one();
            endReading();
        } else if (ask) {
            // The read carries its own share of the queue and copies of the key and count instead
            // of this, because it may run after the saver is gone.
            compositor->runLater([compositor, pictures = pictures_, key = inputKey_, wanted = framesWanted_] {
                readPictures(*compositor, *pictures, key, wanted);
            });
        }
    }

    // The buffer records again once every picture of the clip was read.
    void endReading()
    {
        // Reached from two sides: the first rendered frame after the last read, or finish() when
        // the encoder was quicker. The flag makes the second call do nothing.
        if (readingEnded_)
            return;
        readingEnded_ = true;
        QObject::disconnect(frameConnection_);
        setSaving(engine_, inputKey_, false);
    }

    void encode()
    {
        setThreadQos(0);
        ClipWriter writer;
        QString error;
        bool any = false;
        for (;;) {
            QImage picture;
            {
                std::unique_lock lock(pictures_->mutex);
                // Wakes for a picture or for the end of the input. An empty queue after the wait
                // therefore means the end, and pictures queued before it are still encoded.
                pictures_->wake.wait(lock, [this] { return !pictures_->queue.empty() || pictures_->inputDone; });
                if (pictures_->queue.empty())
                    break;
                picture = std::move(pictures_->queue.front());
                pictures_->queue.pop_front();
            }
            // After an error the loop still empties the queue, without encoding. If it stopped,
            // the queue would stay full, the reads would not reach their end and the buffer would
            // stay frozen.
            if (picture.isNull() || !error.isEmpty())
                continue;
            // The file is opened late because the first usable picture gives the clip its width
            // and height.
            if (!writer.isOpen()) {
                error = writer.open(path_, picture.width(), picture.height(), fps_, codec_);
                if (!error.isEmpty())
                    continue;
            }
            error = writer.write(picture);
            any = any || error.isEmpty();
        }
        const QString closed = writer.close();
        // An error from closing counts only when nothing failed earlier, so the first cause is the
        // one reported.
        if (error.isEmpty())
            error = closed;
        if (error.isEmpty() && !any) {
            error = QStringLiteral("The Video Delay buffer is empty");
            QFile::remove(path_);  // only the reserved name, nothing written
        }
        // finish() changes the engine's inputs and shows messages, so it is queued to the saver's
        // own thread; Qt drops the call if the saver is destroyed first.
        QMetaObject::invokeMethod(this, [this, error] { finish(error); }, Qt::QueuedConnection);
    }

    void finish(const QString& error)
    {
        endReading();
        if (error.isEmpty()) {
            if (addToList_)
                warnOnFailure([this] { addToList(); });
            showToast(QStringLiteral("Saved Video Delay clip ") + QFileInfo(path_).fileName(), kToastMs);
        } else {
            showWarning(QStringLiteral("Video Delay: ") + error, QStringLiteral("Kavren"));
        }
        finished_ = true;
    }

    void addToList()
    {
        std::string key;
        // The list is known by its videoDelayClips mark, not by its title, so a renamed list is
        // still found. With several marked lists the last one gets the clip.
        for (const InputState& input : engine_.store().state.inputs)
            if (inputKind(input.type).role == InputRole::PlayList && input.source.params && input.source.params->get().is_object() &&
                input.source.params->get().value("videoDelayClips", false))
                key = input.key;
        if (key.empty()) {
            InputSource source;
            source.params = JsonValue(Json{{"videoDelayClips", true}});
            key = engine_.inputList().addInput("List", source, "Video Delay Clips").key;
        }
        engine_.patchInput(key, [path = path_.toStdString()](InputState& input) {
            if (!input.list)
                input.list = ListState{};
            input.list->items.push_back({.path = path, .enabled = true});
        });
    }

    Engine& engine_;
    std::string inputKey_;
    int framesWanted_;
    QString path_;
    bool addToList_;
    QString codec_;
    double fps_ = 25.0;
    std::atomic<bool> finished_{false};
    QMetaObject::Connection frameConnection_;
    bool readingEnded_ = false;
    std::thread thread_;
    std::shared_ptr<Pictures> pictures_ = std::make_shared<Pictures>();
};

std::map<std::string, std::unique_ptr<Saver>>& savers()
{
    static std::map<std::string, std::unique_ptr<Saver>> registry;
    return registry;
}

}  // namespace

int clipFrames(double durationMs, double fps)
{
    if (!std::isfinite(durationMs) || durationMs > kLongestClipMs)
        durationMs = kLongestClipMs;
    // 10000 ms at 25 fps gives 250 frames; 10 ms gives 0.25, which rounds to 0 and is raised to 1.
    const double frames = std::round(durationMs / 1000.0 * fps);
    return std::isfinite(frames) ? std::max(1, int(frames)) : 1;
}

void saveVideoDelayClip(Engine& engine, const InputState& given, double durationMs)
{
    const InputState* input = engine.store().inputByKey(given.key);
    if (!input || !picturedBy(input->type, PictureOrigin::VideoDelay))
        throw ApiError("Not a Video Delay input");
    const std::string key = input->key;
    // Finished savers go first; otherwise an earlier clip of this input would block the next one.
    std::erase_if(savers(), [](const auto& entry) { return entry.second->finished(); });
    if (savers().count(key))
        throw ApiError("A clip of this Video Delay is already being saved");
    // Without a positive duration the input's own setting decides: 7.5 seconds gives 7500 ms,
    // while a setting of 0 or less gives 10000 ms.
    if (!(durationMs > 0)) {  // NaN too
        const double seconds = paramNumber(*input, "delaySaveSeconds", 10);
        durationMs = std::isfinite(seconds) && seconds > 0 ? std::min(seconds * 1000, kLongestClipMs) : 10000;
    }
    const int framesWanted = clipFrames(durationMs, engine.pacer().frameRate());
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) + QStringLiteral("/Kavren Video Delay");
    QDir().mkpath(folder);
    // Keeps letters and digits of any script, spaces and hyphens, so that a title cannot add
    // folders to the path: "Cam 1: Left/Right" becomes "Cam 1_ Left_Right".
    static const QRegularExpression unsafe(QStringLiteral("[^\\p{L}\\p{N} \\-]"));
    const QString name = QString::fromStdString(input->title).replace(unsafe, QStringLiteral("_"));
    const QString codec = input->source.saveCodec ? QString::fromStdString(*input->source.saveCodec)
                                                  : QStringLiteral("Kavren Video Codec");
    const QString path = reservePath(folder, name, clipExtension(codec));
    const bool addToList = paramText(*input, "delaySaveLocation", "List") == "List";
    auto saver = std::make_unique<Saver>(engine, key, framesWanted, path, addToList, codec);
    saver->start();
    savers()[key] = std::move(saver);
}

bool videoDelayClipSaving(const std::string& inputKey)
{
    const auto it = savers().find(inputKey);
    return it != savers().end() && !it->second->finished();
}

void stopVideoDelaySavers()
{
    // Every buffer is released before the first saver is destroyed, because clear() then waits for
    // the encoder threads one after another.
    for (auto& [key, saver] : savers())
        saver->abandon();
    savers().clear();
}

}  // namespace kvn
