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
            std::lock_guard lock(mutex_);
            inputDone_ = true;
        }
        wake_.notify_all();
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
        setSaving(engine_, inputKey_, true);
        frameConnection_ = QObject::connect(&engine_, &Engine::frameRendered, this, [this] { readSome(); });
        fps_ = engine_.pacer().frameRate();
        thread_ = std::thread([this] { encode(); });
    }

private:
    void readSome()
    {
        Compositor* compositor = engine_.devices().compositor();
        const int total = std::min(compositor ? compositor->delayFrameCount(inputKey_) : 0, framesWanted_);
        for (int n = 0; n < kReadsPerFrame && framesTaken_ < total; ++n) {
            {
                std::lock_guard lock(mutex_);
                if (int(queue_.size()) >= kMostWaiting)
                    break;
            }
            QImage picture = compositor->delayFrame(inputKey_, total - framesTaken_ - 1);
            ++framesTaken_;
            {
                std::lock_guard lock(mutex_);
                queue_.push_back(std::move(picture));
            }
            wake_.notify_one();
        }
        if (framesTaken_ >= total) {
            QObject::disconnect(frameConnection_);
            {
                std::lock_guard lock(mutex_);
                inputDone_ = true;
            }
            wake_.notify_one();
            setSaving(engine_, inputKey_, false);
        }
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
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return !queue_.empty() || inputDone_; });
                if (queue_.empty())
                    break;
                picture = std::move(queue_.front());
                queue_.pop_front();
            }
            if (picture.isNull() || !error.isEmpty())
                continue;
            if (!writer.isOpen()) {
                error = writer.open(path_, picture.width(), picture.height(), fps_, codec_);
                if (!error.isEmpty())
                    continue;
            }
            error = writer.write(picture);
            any = any || error.isEmpty();
        }
        const QString closed = writer.close();
        if (error.isEmpty())
            error = closed;
        if (error.isEmpty() && !any) {
            error = QStringLiteral("The Video Delay buffer is empty");
            QFile::remove(path_);  // only the reserved name, nothing written
        }
        QMetaObject::invokeMethod(this, [this, error] { finish(error); }, Qt::QueuedConnection);
    }

    void finish(const QString& error)
    {
        if (error.isEmpty()) {
            if (addToList_)
                addToList();
            showToast(QStringLiteral("Saved Video Delay clip ") + QFileInfo(path_).fileName(), kToastMs);
        } else {
            setSaving(engine_, inputKey_, false);
            showWarning(QStringLiteral("Video Delay: ") + error, QStringLiteral("Kavren"));
        }
        finished_ = true;
    }

    void addToList()
    {
        std::string key;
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
    int framesTaken_ = 0;
    QString path_;
    bool addToList_;
    QString codec_;
    double fps_ = 25.0;
    std::atomic<bool> finished_{false};
    QMetaObject::Connection frameConnection_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<QImage> queue_;
    bool inputDone_ = false;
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
    const double frames = std::round(durationMs / 1000.0 * fps);
    return std::isfinite(frames) ? std::max(1, int(frames)) : 1;
}

void saveVideoDelayClip(Engine& engine, const InputState& given, double durationMs)
{
    const InputState* input = engine.store().inputByKey(given.key);
    if (!input || !picturedBy(input->type, PictureOrigin::VideoDelay))
        throw ApiError("Not a Video Delay input");
    const std::string key = input->key;
    std::erase_if(savers(), [](const auto& entry) { return entry.second->finished(); });
    if (savers().count(key))
        throw ApiError("A clip of this Video Delay is already being saved");
    if (!(durationMs > 0)) {  // NaN too
        const double seconds = paramNumber(*input, "delaySaveSeconds", 10);
        durationMs = std::isfinite(seconds) && seconds > 0 ? std::min(seconds * 1000, kLongestClipMs) : 10000;
    }
    const int framesWanted = clipFrames(durationMs, engine.pacer().frameRate());
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) + QStringLiteral("/Kavren Video Delay");
    QDir().mkpath(folder);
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
    for (auto& [key, saver] : savers())
        saver->abandon();
    savers().clear();
}

}  // namespace kvn
