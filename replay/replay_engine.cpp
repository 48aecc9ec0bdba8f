// The replay engine's life and its small operations: start-up wiring, the
// recording switch, recorder access, still pictures and Delete All.
#include "replay/replay_engine.h"

#include "app/log.h"
#include "audio/audio_engine.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "engine/frame_pacer.h"
#include "engine/input_list.h"
#include "engine/running_sources.h"
#include "engine/switcher.h"
#include "engine/triggers.h"
#include "model/input_state.h"
#include "model/replay_source.h"
#include "model/store.h"
#include "render/compositor.h"
#include "replay/audio_recorder.h"
#include "replay/camera_recorder.h"
#include "replay/replay_decoder.h"
#include "replay/replay_engine_impl.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>

#include <chrono>
#include <nlohmann/json.hpp>

namespace kvn {

namespace {

// Ties the replay engine to the running program through a Services bundle of pointers and
// callbacks, and holds the small operations that need little more than that bundle and the
// recorder maps. Once init has run, store changes lead to syncSession, and each rendered frame
// drives onFrame through the compositor's hook, then afterFrame and tick through a signal. The
// camera and audio maps belong to the GUI thread, while the capture list is shared with the render
// thread and is touched here only under captureMutex. Worker threads are stopped before the
// recorders are let go.
double wallClockMs()
{
    using namespace std::chrono;
    // Counting in microseconds before dividing keeps the fraction of a millisecond: 1500250 µs
    // becomes 1500.25 ms.
    return double(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count()) / 1000.0;
}

}  // namespace

// init leaves nowMs empty, so the process engine runs on the system clock; a clock handed in
// through attach takes precedence.
double ReplayEngine::Impl::now() const { return services.nowMs ? services.nowMs() : wallClockMs(); }

ReplayEngine& ReplayEngine::instance()
{
    // Since this object is never deleted, its destructor does not run; its threads are ended by
    // the aboutToQuit handler that init connects.
    static ReplayEngine* engine = new ReplayEngine;  // lives until exit: the recorders' threads outlast main
    return *engine;
}

ReplayEngine::ReplayEngine() : d(std::make_unique<Impl>(*this)) {}

ReplayEngine::~ReplayEngine()
{
    // The threads end first: destroying a std::thread that is still joinable would terminate the
    // program.
    stopImports();
    stopExports();
    {
        // Capture entries share ownership of the recorders, so they go before the maps. The inner
        // scope gives the mutex back before recorders are released below.
        std::lock_guard lock(d->captureMutex);
        d->captures.clear();
    }
    d->cameras.clear();
    d->audio.clear();
}

// Replaces the whole bundle: a callback missing from the new services is empty afterwards, even if
// it was set before.
void ReplayEngine::attach(Services services) { d->services = std::move(services); }

// The audio engine and compositor pointers are fetched once, here, so the devices must already
// exist. The callbacks keep a reference to `engine`, which must outlive their use.
void ReplayEngine::init(Engine& engine)
{
    Services services;
    services.store = &engine.store();
    services.taps = engine.devices().audioEngine();
    services.frameRate = [&engine] { return engine.pacer().frameRate(); };
    Compositor* compositor = engine.devices().compositor();
    // Without a compositor both capture callbacks stay empty and the frame hook further down is
    // not added.
    if (compositor) {
        services.drainCapture = [compositor](const std::string& name, const ViewKind& view, int width, int height,
                                             const Services::PixelSink& sink, std::int64_t frame) {
            return compositor->drainCapture(name, view, width, height, CaptureFormat::Nv12, sink, frame);
        };
        services.dropCapture = [compositor](const std::string& name) { compositor->dropCapture(name); };
    }
    services.activeInput = [&engine] { return engine.switcher().mixPA("main").second; };
    services.transition = [&engine](const std::string& effect, double durationMs, const std::string& key) {
        engine.switcher().transition("main", effect, durationMs, key);
    };
    services.fireTriggers = [&engine](const std::string& key, const std::string& event) {
        engine.triggers().fireTriggers(key, event);
    };
    services.sourceFor = [&engine](const std::string& key) { return engine.sources().sourceFor(key); };
    // The "replayEvents" parameter is the mark replayEventsToList searches for, so later exports
    // find this input again instead of adding another. An empty key tells that function there is
    // no list to fill.
    services.addList = [&engine] {
        InputSource source;
        source.params = JsonValue(nlohmann::json{{"replayEvents", true}});
        try {
            return engine.inputList().addInput("List", source, "Replay Events").key;
        } catch (const std::exception& error) {  // a full show: the clips stay in their folder
            logWarning(QStringLiteral("Replay: the events list was not added: ") + QString::fromUtf8(error.what()));
            return std::string();
        }
    };
    // The services must be in place before the hook and the connections below, because a frame may
    // arrive as soon as they exist and the handlers read them.
    attach(std::move(services));
    if (compositor)
        compositor->addFrameHook([this](std::int64_t frame, double rate) { onFrame(frame, rate); });
    connect(&engine, &Engine::frameRendered, this, [this] {
        afterFrame();
        tick(d->now());
    });
    connect(&engine.store(), &Store::changed, this, [this] { syncSession(); });
    // stopFly comes first so that no fly-through result from the threads ended next still reaches
    // the show. The lock then lasts to the end of the handler, keeping the frame hook out while
    // captures and cameras are emptied.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
        stopFly();
        stopImports();
        stopExports();
        std::lock_guard lock(d->captureMutex);
        d->captures.clear();
        d->cameras.clear();
    });
}

// Changes both the runtime flag and the flag stored with the input. Without a store or a Replay
// input it returns before touching either.
void ReplayEngine::setRecording(bool on)
{
    Store* store = d->services.store;
    const InputState* input = store ? replayInput(*store) : nullptr;
    if (!input || !input->source.replay)
        return;
    d->recording = on;
    const ReplaySource& replay = *input->source.replay;
    if (on && !replay.autoDelete) {
        const std::string configured = d->sessionFolder(replay);
        const QString parent = QFileInfo(QString::fromStdString(configured)).absolutePath();
        const std::optional<std::uint64_t> free = d->freeBytes(parent.toStdString());
        // The limit is 2 * 1024^3 bytes. An unmeasurable volume gives no value and no warning, and
        // low space does not stop the recording from starting.
        if (free && *free < 2147483648ull)
            logWarning(QStringLiteral("Instant Replay: less than 2 GB disk space available"));
    }
    // Starting to record pauses the channels, except those in the middle of an event sequence.
    if (on)
        for (ReplayChannel& channel : d->channels)
            if (!channel.sequenceActive)
                channel.playing = false;
    // Copied because `input` points into the very state that the patch edits.
    const std::string key = input->key;
    // The flag is what a reopened show asks about: the Last Preset follows it.
    store->advanceRevision();
    // The input is looked up again by key inside the patch. Switching on also makes the replay
    // live; switching off leaves `live` as it was.
    store->patch(
        [&key, on](ProductionState& state) {
            for (InputState& candidate : state.inputs)
                if (candidate.key == key && candidate.source.replay) {
                    candidate.source.replay->recording = on;
                    if (on)
                        candidate.source.replay->live = true;
                }
        },
        false);
    Q_EMIT changed();
}

bool ReplayEngine::isRecording() const { return d->recording; }

const Store* ReplayEngine::store() const { return d->services.store; }

double ReplayEngine::nowMs() const { return d->now(); }

Source* ReplayEngine::runningSource(const std::string& key) const
{
    return d->services.sourceFor ? d->services.sourceFor(key) : nullptr;
}

// Uses find because operator[] would insert a null recorder for an unknown key. The returned share
// keeps the recorder alive even if the session is rebuilt meanwhile.
std::shared_ptr<CameraRecorder> ReplayEngine::recorder(int camera) const
{
    const auto it = d->cameras.find(camera);
    return it == d->cameras.end() ? nullptr : it->second;
}

std::shared_ptr<AudioRecorder> ReplayEngine::audioRecorder(int key) const
{
    const auto it = d->audio.find(key);
    return it == d->audio.end() ? nullptr : it->second;
}

// Syncs first so the picture comes from the recorders of the current settings. Numbers are one
// above the map keys: 1 reads key 0, and 17 reads key 16, the Clips.
QImage ReplayEngine::cameraImage(int cameraNumber, double timeMs)
{
    syncSession();
    const std::shared_ptr<CameraRecorder> camera = recorder(cameraNumber - 1);
    if (!camera)
        return {};
    if (timeMs <= 0)
        timeMs = camera->lastTime();
    VideoIndexRecord record;
    std::vector<std::uint8_t> packet;
    // The order matters: lookup fills the record that readPacket needs. A time still not above 0
    // means there is no newest picture to show.
    if (timeMs <= 0 || !camera->lookup(timeMs, record) || !camera->readPacket(record, packet))
        return {};
    ReplayDecoder decoder;
    return decoder.decodeRgb(camera->proRes(), camera->qualityScale() <= 4 ? 1 : 0, packet);
}

double ReplayEngine::frameRate() const { return d->services.frameRate ? d->services.frameRate() : 0; }

// Empties the recorders but keeps them in their maps, and leaves the event list alone. The master
// sound has key -1, so it is deleted with the cameras' sound.
void ReplayEngine::deleteSessionVideo()
{
    for (auto& [key, camera] : d->cameras)
        if (key != kClipsKey)
            camera->deleteVideo();
    for (auto& [key, audio] : d->audio)
        if (key != kClipsKey)
            audio->deleteAudio();
    Q_EMIT changed();
}

// JSON object keys are text, so the master sound appears under "-1" and the Clips under "16".
// Starting from object() makes an empty map print as {} instead of null.
std::string ReplayEngine::recordersJson() const
{
    nlohmann::json cameras = nlohmann::json::object();
    for (const auto& [key, camera] : d->cameras)
        cameras[std::to_string(key)] = {{"data", camera->dataPath()},
                                        {"index", camera->indexPath()},
                                        {"proRes", camera->proRes()},
                                        {"records", camera->recordCount()},
                                        {"first", camera->firstTime()},
                                        {"last", camera->lastTime()},
                                        {"dropped", camera->droppedPictures()}};
    nlohmann::json audio = nlohmann::json::object();
    for (const auto& [key, recorder] : d->audio)
        audio[std::to_string(key)] = {{"pcm", recorder->pcmPath()},
                                      {"index", recorder->indexPath()},
                                      {"tap", recorder->hasTap()},
                                      {"records", recorder->recordCount()},
                                      {"first", recorder->firstTime()},
                                      {"last", recorder->endTime()},
                                      {"frames", recorder->framesWritten()}};
    return nlohmann::json{{"recording", d->recording}, {"folder", sessionFolder()}, {"cameras", cameras},
                          {"audio", audio},     {"importing", importing()}, {"importStatus", importStatus()},
                          {"exporting", exportsRunning()}}
        .dump();
}

}  // namespace kvn
