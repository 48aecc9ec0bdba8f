#include "outputs/outputs.h"
#include "app/log.h"
#include "app/startup_hooks.h"
#include "audio/audio_engine.h"
#include "engine/view_names.h"
#include "model/app_settings.h"
#include "model/input_state.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "engine/view_demand.h"
#include "model/production_state.h"
#include "model/store.h"
#include "outputs/capture_host.h"
#include "outputs/clock.h"
#include "outputs/encoder/session.h"
#include "render/compositor.h"
#include "sources/url_redaction.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QTime>
#include <algorithm>
#include <cstdio>

namespace kvn {

namespace {

constexpr int kMaxLogLines = 300;
// The outputs the start-up options ask for start this long after start-up.
constexpr int kStartupOutputsMs = 2000;
constexpr int kLogLinesDropped = 100;

bool wantsGlobalHeader(const std::vector<enc::SinkParams>& sinks)
{
    if (sinks.empty())
        return false;
    const AVOutputFormat* format = av_guess_format(sinks.front().format.c_str(), nullptr, nullptr);
    return format && (format->flags & AVFMT_GLOBALHEADER);
}

std::int64_t fileSize(const std::string& path)
{
    if (path.empty())
        return 0;
    const QFileInfo info(QString::fromStdString(path));
    return info.exists() ? info.size() : 0;
}

}  // namespace

Outputs& Outputs::instance()
{
    static Outputs* outputs = new Outputs(OutputsServices{});
    return *outputs;
}

Outputs::Outputs(OutputsServices services, QObject* parent) : QObject(parent), services_(std::move(services))
{
    setObjectName(QStringLiteral("kvn.outputs"));
    for (int which : {0, 1})
        connect(&splitTimers_[which], &QTimer::timeout, this, [this, which] { splitRecordings(which); });
    connect(&multiCorderTimer_, &QTimer::timeout, this, [this] {
        stopMultiCorder();
        try {
            startMultiCorder();
        } catch (const std::exception& error) {
            log(std::string("MultiCorder: ") + error.what());
        }
    });
    connect(&statsTimer_, &QTimer::timeout, this, [this] { traceStats(); });
    connectionTimer_.setInterval(500);
    connect(&connectionTimer_, &QTimer::timeout, this, [this] { checkConnections(); });
}

Store& Outputs::store() const { return services_.store ? *services_.store : Store::instance(); }

// In this order: the open full-screen windows, the SRT outputs' settings,
// then the sessions that follow their sources.
void Outputs::onSettingsChanged()
{
    for (int n = 0; n < 4; ++n)
        if (fullscreens_[n])
            refreshFullscreen(n);
    syncSrtOutputs();
    followSources();
}

void Outputs::startupOutputs()
{
    const OptionsSettings options = store().settings.options;
    if (options.startFullscreen)
        openAllFullscreens();
    if (options.startExternal) {
        try {
            startExternal();
        } catch (const std::exception& error) {
            log(error.what());
        }
    }
    if (options.startSrt) {
        try {
            startSrtOutput();
        } catch (const std::exception& error) {
            log(error.what());
        }
    }
}

ViewKind Outputs::viewOf(const std::string& name) const
{
    if (initialised_)
        return viewKindFor(name, 0);
    const Store& s = store();
    const ViewNameContext context{s.settings, s.state.inputs,
                                  [&s](const std::string& text) -> const InputState* { return s.findInput(text); },
                                  [](const std::string&) { return std::string("main"); }};
    return viewKindFor(context, name, 0);
}

Outputs::~Outputs()
{
    // Sessions report through queued calls to this object: end them while it
    // still stands. The store may already be gone: no status patches now.
    closing_ = true;
    stopAll(true);
}

void Outputs::init()
{
    if (initialised_)
        return;
    initialised_ = true;
    setParent(QCoreApplication::instance());
    Engine& engine = Engine::instance();
    if (Compositor* compositor = engine.devices().compositor()) {
        ownCaptures_ = compositorCaptures(*compositor);
        services_.captures = ownCaptures_.get();
        compositor->addFrameHook([this](std::int64_t frame, double fps) { onFrame(frame, fps); });
    }
    services_.taps = engine.devices().audioEngine();
    services_.store = &engine.store();
    services_.execute = [&engine](const FunctionCall& call, std::string* error) {
        return engine.tryExecute(call, error);
    };
    services_.multiviewUsers = [&engine](int delta) {
        if (delta > 0)
            engine.views().addExternalMultiviewUser();
        else
            engine.views().removeExternalMultiviewUser();
    };
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { stopAll(true); });
    connect(services_.store, &Store::changed, this, [this] { refreshFlags(); });
    connect(services_.store, &Store::settingsChanged, this, [this] { onSettingsChanged(); });
    installFfmpegLogFilter();  // FFmpeg's own messages never carry a key or passphrase
    syncSrtOutputs();
    connectionTimer_.start();
    QTimer::singleShot(kStartupOutputsMs, this, [this] { startupOutputs(); });
    if (qEnvironmentVariableIsSet("KVN_OUTPUTS_STATS")) {
        statsTimer_.setInterval(1000);
        statsTimer_.start();
    }
    scheduleDialogTrace();
}

std::shared_ptr<Outputs::Entry> Outputs::createSession(const std::string& kind, int index, const std::string& name,
                                                       const enc::VideoParams& video, const enc::AudioParams& audio,
                                                       const std::string& audioSource, const ViewKind& view,
                                                       const std::vector<enc::SinkParams>& sinks)
{
    auto entry = std::make_shared<Entry>();
    ++sessionCounter_;
    entry->id = kind + "-" + std::to_string(index) + "-" + std::to_string(sessionCounter_);
    entry->kind = kind;
    entry->index = index;
    entry->name = name;
    entry->startMs = enc::epochMs();
    if (audio.enabled && !audioSource.empty() && services_.taps)
        entry->tap = services_.taps->addTap(audioSource, audio.channels);
    try {
        const bool globalHeader = wantsGlobalHeader(sinks);
        enc::VideoParams videoCopy = video;
        const CaptureFormat format = video.captureFormat();
        videoCopy.gpuFrames = services_.captures && services_.captures->gpuSurfaces()
                              && Compositor::captureFourcc(format) != 0 && video.wantsGpuFrames();
        entry->session = std::make_shared<enc::Session>(name, videoCopy, audio, entry->tap, globalHeader);
        for (const enc::SinkParams& config : sinks) {
            const int sink = entry->session->addSink(config);
            if (kind == "stream")
                entry->streamSinks[config.tag] = sink;
        }
        const std::string id = entry->id;
        entry->session->setStatusCallback([this, id](const std::string& message, bool error, int tag) {
            QMetaObject::invokeMethod(
                this, [this, id, message, error, tag] { onError(id, message, error, tag); }, Qt::QueuedConnection);
        });
        entry->session->setFinishedCallback([this, id] {
            QMetaObject::invokeMethod(this, [this, id] { sessionFinished(id); }, Qt::QueuedConnection);
        });
        entry->session->start();
        if (video.enabled) {
            std::lock_guard lock(captureMutex_);
            entry->capture = "pending";
            CaptureRequest request;
            request.entry = entry;
            request.view = view;
            request.width = video.captureWidth >= 1 ? video.captureWidth : video.width;
            request.height = video.captureHeight >= 1 ? video.captureHeight : video.height;
            request.format = format;
            request.gpu = videoCopy.gpuFrames;
            request.syncGroup = syncGroup_;
            request.requestedUs = nowUs();
            requests_.push_back(std::move(request));
        }
    } catch (...) {
        // The entry is not listed: nothing else would ever remove its tap.
        if (entry->tap && services_.taps)
            services_.taps->removeTap(entry->tap);
        throw;
    }
    running_.push_back(entry);
    Q_EMIT sessionsChanged();
    return entry;
}

void Outputs::stopSession(const std::shared_ptr<Entry>& entry)
{
    const auto at = std::find(running_.begin(), running_.end(), entry);
    if (at == running_.end())
        return;
    running_.erase(at);
    finishing_.push_back(entry);
    if (entry->tap && services_.taps)
        services_.taps->removeTap(entry->tap);
    if (entry->session)
        entry->session->stop();
    Q_EMIT sessionsChanged();
}

void Outputs::stopAll(bool wait)
{
    closeFullscreen(-1);
    // The windows go now, while the compositor still presents their screens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    stopSplitTimers();
    multiCorderTimer_.stop();
    if (hasSession("multicorder", -1))
        takes_.end(false, {});
    for (const std::shared_ptr<Entry>& entry : std::vector(running_))
        stopSession(entry);
    if (wait) {
        for (const std::shared_ptr<Entry>& entry : std::vector(finishing_)) {
            if (entry->session)
                entry->session->join();
            sessionFinished(entry->id);
        }
        joinHelpers();
    }
    refreshFlags();
}

void Outputs::joinHelpers()
{
    std::vector<std::thread> helpers;
    {
        std::lock_guard lock(helpersMutex_);
        helpers.swap(helpers_);
    }
    for (std::thread& helper : helpers)
        if (helper.joinable())
            helper.join();
}

void Outputs::onError(const std::string& id, const std::string& message, bool error, int tag)
{
    const std::shared_ptr<Entry> entry = find(id);
    const std::string label = entry ? entry->name : id;
    log(error ? label + " error: " + message : label + ": " + message);
    if (!error || !entry || std::find(running_.begin(), running_.end(), entry) == running_.end())
        return;
    if (entry->kind == "stream" && tag >= 0 && entry->streamSinks.size() > 1) {
        // One destination of several failed: the others go on.
        if (const auto sink = entry->streamSinks.find(tag); sink != entry->streamSinks.end()) {
            entry->session->removeSink(sink->second);
            entry->streamSinks.erase(sink);
        }
    } else {
        stopSession(entry);
    }
    if (entry->kind == "record" || entry->kind == "record2" || entry->kind == "wav") {
        if (services_.store)
            services_.store->patch(
                [&message](ProductionState& state) { state.outputsStatus.recordingError = message; }, false);
        const bool recording = std::any_of(running_.begin(), running_.end(), [](const auto& other) {
            return other->kind == "record" || other->kind == "record2";
        });
        if (!recording) {
            stopSplitTimers();
            for (const std::shared_ptr<Entry>& other : std::vector(running_))
                if (other->kind == "wav")
                    stopSession(other);
        }
    }
    refreshFlags();
    requestToast(QString::fromStdString(maskSecrets(label + ": " + message)), 5000);
}

void Outputs::sessionFinished(const std::string& id)
{
    auto findIn = [&id](std::vector<std::shared_ptr<Entry>>& list) {
        return std::find_if(list.begin(), list.end(), [&id](const auto& entry) { return entry->id == id; });
    };
    std::shared_ptr<Entry> entry;
    bool selfEnded = false;
    if (auto at = findIn(finishing_); at != finishing_.end()) {
        entry = *at;
    } else if (auto there = findIn(running_); there != running_.end()) {
        entry = *there;
        selfEnded = true;
    }
    if (!entry)
        return;
    if (entry->session)
        entry->session->join();
    if (selfEnded && entry->tap && services_.taps)
        services_.taps->removeTap(entry->tap);
    const enc::SessionStats stats = entry->session ? entry->session->stats() : enc::SessionStats{};
    std::string line = entry->name + " finished: " + (entry->file.empty() ? entry->target : entry->file) + " ("
                       + formatHms(enc::epochMs() - entry->startMs) + ", " + std::to_string(stats.frames)
                       + " frames, " + std::to_string(stats.dropped) + " dropped";
    if (!entry->file.empty()) {
        char size[64];
        std::snprintf(size, sizeof size, ", %.2f MB", double(fileSize(entry->file)) / 1048576.0);
        line += size;
    }
    if (!stats.encoder.empty())
        line += ", " + stats.encoder;
    line += ")";
    log(line);
    // A recording stopped before its encoder took a picture leaves a file no
    // player opens: say so rather than let the report above pass for success.
    const bool recording = entry->kind == "record" || entry->kind == "record2";
    if (recording && !captureOf(*entry).empty() && stats.frames == 0 && stats.error.empty()) {
        const std::string message = entry->name + " error: no pictures were recorded in " + entry->file
                                    + " (stopped before the encoder had started)";
        log(message);
        requestToast(QString::fromStdString(message), 5000);
    }
    std::erase(finishing_, entry);
    std::erase(running_, entry);
    refreshFlags();
    Q_EMIT sessionsChanged();
}

void Outputs::log(const std::string& text)
{
    const std::string shown = maskSecrets(text);
    const QString line = QTime::currentTime().toString(QStringLiteral("HH:mm:ss ")) + QString::fromStdString(shown);
    logLines_.append(line);
    if (logLines_.size() > kMaxLogLines)
        logLines_.remove(0, kLogLinesDropped);
    std::printf("[outputs] %s\n", shown.c_str());
    std::fflush(stdout);
    logInfo(QStringLiteral("Outputs: ") + QString::fromStdString(shown));
    Q_EMIT logAdded(line);
}

std::shared_ptr<Outputs::Entry> Outputs::find(const std::string& id) const
{
    for (const auto* list : {&running_, &finishing_})
        for (const std::shared_ptr<Entry>& entry : *list)
            if (entry->id == id)
                return entry;
    return nullptr;
}

bool Outputs::hasSession(const std::string& kind, int index) const
{
    return std::any_of(running_.begin(), running_.end(), [&](const std::shared_ptr<Entry>& entry) {
        return entry->kind == kind && (index < 0 || entry->index == index);
    });
}

std::vector<Outputs::SessionInfo> Outputs::sessions() const
{
    std::vector<SessionInfo> infos;
    for (const std::shared_ptr<Entry>& entry : running_) {
        SessionInfo info;
        info.id = entry->id;
        info.kind = entry->kind;
        info.name = entry->name;
        info.source = entry->source;
        info.audio = entry->audio;
        info.resolution = entry->resolution;
        info.codec = entry->codec;
        info.target = entry->target;
        info.file = entry->file;
        info.inputKey = entry->inputKey;
        info.index = entry->index;
        info.startMs = entry->startMs;
        for (const auto& [stream, sink] : entry->streamSinks)
            info.streams.push_back(stream);
        if (entry->session)
            info.stats = entry->session->stats();
        info.fileBytes = fileSize(entry->file);
        infos.push_back(std::move(info));
    }
    return infos;
}

std::string formatHms(double ms)
{
    long long seconds = ms >= 1000 ? static_cast<long long>(ms / 1000) : 0;
    char text[64];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", seconds / 3600, (seconds / 60) % 60, seconds % 60);
    return text;
}

}  // namespace kvn
