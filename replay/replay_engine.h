#pragma once
// The instant replay: one process-wide engine that turns the primary Replay
// input's settings into a recording session (a camera recorder per replay
// camera, their sound and the master sound, and the Clips recorders), takes
// the cameras' pictures off the render thread with smoothed wall-clock time
// stamps, pumps the sound after every frame and guards the disk.
//
// Threads: everything on the GUI thread except onFrame (the render thread's
// frame hook). The GUI thread swaps the capture list under the capture
// mutex; onFrame holds it for the whole hook and, inside it, one recorder's
// queue lock per push. Recorders are shared: a capture, a reader or an
// import keeps a replaced recorder alive until it lets go.
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QImage;
class QString;

namespace kvn {

class AudioRecorder;
class AudioTapHost;
class CameraRecorder;
class Engine;
class FlyWorker;
class HeldFolder;
class Source;
class Store;
struct FunctionCall;
struct FunctionRegistration;
struct InputState;
struct ReplayChannel;
struct ReplayExportJob;
struct ReplayPlayItem;
struct ReplayEvent;
struct ReplaySource;
struct ViewKind;

// The primary Replay input (the first whose title does not end with " - B")
// and its configuration; null without one.
const InputState* replayInput(const Store& store);
const ReplaySource* replayConfig(const Store& store);

class ReplayEngine : public QObject {
    Q_OBJECT

public:
    // Bytes free on the volume of a path; none when it cannot be measured.
    using FreeSpace = std::function<std::optional<std::uint64_t>(const QString& path)>;

    // What the engine works with; init fills it from the process engine,
    // tests hand their own (a null compositor or audio host is passed over).
    struct Services {
        Store* store = nullptr;
        AudioTapHost* taps = nullptr;
        std::function<double()> frameRate;  // frames per second
        std::function<double()> nowMs;      // wall clock, ms since the epoch
        FreeSpace freeSpace;                // QStorageInfo when empty
        // The render thread's read-backs (NV12); the compositor's
        // drainCapture and dropCapture when init fills them.
        using PixelSink = std::function<void(std::vector<std::uint8_t>& pixels, int age)>;
        std::function<int(const std::string& name, const ViewKind& view, int width, int height,
                          const PixelSink& sink, std::int64_t frame)>
            drainCapture;
        std::function<void(const std::string& name)> dropCapture;
        // The main mix: its active input, a transition to an input, and an
        // input's triggers; the engine's switcher and triggers when init fills them.
        std::function<std::optional<std::string>()> activeInput;
        std::function<void(const std::string& effect, double durationMs, const std::string& key)> transition;
        std::function<void(const std::string& key, const std::string& event)> fireTriggers;
        // The running source of an input (the Replay input's live
        // pass-through); the engine's sourceFor when init fills it.
        std::function<Source*(const std::string& key)> sourceFor;
        // Adds the List input that exported events go to ({"replayEvents":
        // true}, "Replay Events") and gives its key; the engine's input list
        // when init fills it.
        std::function<std::string()> addList;
        // The fly-through worker renders go to; the process-wide one when null.
        FlyWorker* flyWorker = nullptr;
    };

    static ReplayEngine& instance();
    ReplayEngine();
    ~ReplayEngine() override;

    // Start-up: wires the engine into the process engine (frame hook,
    // frameRendered, Store::changed, the quit).
    void init(Engine& engine);
    // The wiring's data alone, without connections (tests).
    void attach(Services services);

    // Rebuilds the session when its settings changed.
    void syncSession();
    void setRecording(bool on);
    bool isRecording() const;
    // Render thread, after every frame.
    void onFrame(std::int64_t frame, double frameRate);
    // GUI thread, after every rendered frame.
    void afterFrame();
    void checkDiskSpace();

    // The recorder of camera 0..15 or 16 (the Clips); the audio recorder of
    // key -1 (master), 0..15 or 16; null when there is none.
    std::shared_ptr<CameraRecorder> recorder(int camera) const;
    std::shared_ptr<AudioRecorder> audioRecorder(int key) const;
    // The recorded picture of camera number 1..16 (17: the Clips) at
    // `timeMs` (0 or less: the newest); null on failure.
    QImage cameraImage(int cameraNumber, double timeMs);
    // Deletes the session's recorded video and sound (not the Clips).
    void deleteSessionVideo();

    // --- What the Replay inputs read (GUI thread unless said) ---

    const Store* store() const;
    // The replay's wall clock (ms since the epoch); any thread.
    double nowMs() const;
    // The running source of an input; null when none runs.
    Source* runningSource(const std::string& key) const;

    // --- Clip import (replay/clip_import.cpp) ---

    // Queues files for the import thread; each becomes a clip event on the
    // Clips camera. Throws kvn::ApiError ("No Instant Replay input", "No
    // file to import", "File not found: <path>", "No Instant Replay
    // session"); a missing path is reported after the others were queued.
    void importFiles(const std::vector<std::string>& paths);
    // Queues a fly-through render's video ahead of user files; its result
    // (and "error: no clip" when the file or the Clips recorder is missing)
    // reaches the event only while `generation` is still its render's.
    // The video is the file `name` beneath `fly`, the folder the render held.
    void importFly(const std::shared_ptr<const HeldFolder>& fly, const QString& name, int eventId, int generation);
    // Ends the import thread and drops the queue (the job being imported
    // ends unreported); the quit and a session folder change.
    void stopImports();
    // The import thread's body.
    void runImports();
    // "Importing %1 %2 %" (" (%1 more)") while importing, else the last
    // failed import's text (empty when none).
    std::string importStatus() const;
    bool importing() const;

    // --- Clip export (replay/event_export.cpp) ---

    // Writes the selected complete events as MP4 files into the export
    // folder on a worker thread of the engine's, then adds the written files
    // to the "Replay Events" List input. Throws kvn::ApiError ("No selected
    // events to move to the List", "Unable to create <folder>").
    void moveSelectedEventsToList();
    // Writes the last complete event as a high-quality MP4 into the export
    // folder on a worker thread (what "ReplayExportLastEvent" does while no
    // export dialog is registered); the result is logged.
    void exportLastEvent();
    // Writes the jobs one after the other on an export thread (the export
    // dialog's run). On the GUI thread, while `owner` lives: `progress` with
    // the share of the whole run done (0..1), then `done` with the failed
    // jobs' texts in job order (empty when every file was written).
    void runExportJobs(std::vector<ReplayExportJob> jobs, int mode, QObject* owner,
                       std::function<void(double share)> progress,
                       std::function<void(std::vector<QString> errors)> done);
    // Ends the export threads (the quit): each stops after its frame.
    void stopExports();
    // Export threads still writing.
    int exportsRunning() const;

    // --- Fly-through renders (replay/fly_renders.cpp, GUI thread) ---

    // A new event round the current moment (the live edge of the preset's
    // first camera, else the position) with that preset, then its render;
    // 0 without a Replay input. Throws kvn::ApiError ("No fly-through
    // '<name>' (Configure Instant Replay ▸ Fly-throughs)", "Fly-through
    // '<name>' needs at least two cameras").
    int markFly(const std::string& name);
    // Gives an event a preset (empty or "None" clears its fly-through but
    // keeps "flyAt" and "flySeconds"), a freeze point (ms) and a flight
    // length (s; not above 0: the preset's), then renders it. Throws for an
    // unknown preset like markFly.
    void setEventFly(int id, const std::string& name, std::optional<double> freezeMs,
                     std::optional<double> seconds);
    // Checks an event's render and queues it ("waiting", or "error: " and
    // the reason); every render and clear starts a new generation, and only
    // the newest generation's results reach the event.
    void renderFly(int id);
    // Starts the camera export of the queued renders whose cameras have
    // recorded 1150 ms past the freeze point (at most 8 s after it, at once
    // while not recording); the tick calls it every 200 ms or more.
    void pollFly(double nowMs);
    // The render request, and the camera clips exported into a fresh work
    // folder on an export thread; the result goes to the worker and on to
    // importFly.
    void flyExport(int id, int generation);
    // "fly" in the session folder, made when missing beneath the held
    // session folder; null without a session.
    std::shared_ptr<const HeldFolder> heldFlyFolder() const;
    // The event table's fly-through text ("✈ <preset>" and its state).
    QString flyStatusText(const ReplayEvent& event) const;
    // The quit: the worker is killed and no render's answer, export or
    // import reaches the show any more (the export threads are joined by
    // stopExports).
    void stopFly();

    // --- Events and channels (GUI thread) ---

    // One store patch over the primary Replay input's configuration, copied
    // to the secondary; then `changed`. Nothing without a Replay input.
    void editCfg(const std::function<void(ReplaySource&)>& edit, bool structural);
    // "A", "B" or "AB" (the channels linked).
    std::string mode() const;
    // The channels a call acts on: "A" [0], "B" [1], else by the mode.
    std::vector<int> channelsFor(const std::string& channel) const;
    ReplayChannel& channel(int index);  // 0: A, 1: B
    // Newest and oldest recorded time of a camera (0..16), or of the mode's
    // cameras for -1; 0 when nothing is recorded.
    double liveEdge(int camera) const;
    double bufferStart(int camera) const;
    // The events of a list (-1: the current one) in stored order.
    std::vector<const ReplayEvent*> listEvents(int list) const;
    std::vector<int> selectedIds() const;
    const ReplayEvent* firstSelected() const;
    // The event with the latest in point (the earlier one on a tie).
    const ReplayEvent* lastEvent() const;
    void select(const std::vector<int>& ids);
    int lastAddedId() const;
    // Adds an event on the first channel's camera and selects it; 0 without a Replay input.
    int addEvent(double inMs, double outMs, int list);
    void markIn();
    void markOut();
    void cancelMark();
    // An event of `seconds` ending at the live edge (or the position when
    // `recorded` and not live).
    void markInOut(double seconds, bool recorded);
    // Deletes the events and takes them out of the selection.
    void deleteEvents(const std::vector<int>& ids);
    // A structural edit of every event with that id.
    void editEvent(int id, const std::function<void(ReplayEvent&)>& edit);
    // Bytes on disk of every recorder's files.
    std::int64_t sessionBytes() const;

    // --- The Replay functions (GUI thread) ---

    // Performs the replay function `name` (catalogue spelling); false when
    // it is not one. Throws kvn::ApiError ("No Instant Replay input", ...).
    bool handle(const std::string& name, const FunctionCall& call);
    // The registrations of every Replay function this engine performs.
    std::vector<FunctionRegistration> functionRegistrations();

    // --- Channel playback (GUI thread) ---

    void setMode(const std::string& mode);
    // Shows camera 0..16 on a channel; the position stays.
    void setCamera(int channel, int camera);
    // Leaves the clip camera for the camera shown before, at its live edge.
    void restoreCamera(int channel);
    void setLive(bool on);
    void leaveLive(const std::vector<int>& channels);
    // Clamped to 0..4; the playing and queued items take it too.
    void setSpeed(double speed);
    // Moves the acted-on channels to `timeMs`, kept inside the recording.
    void seek(double timeMs);
    void playPause();
    // Shows a clip event paused at its in point.
    void cueClip(const ReplayEvent& event);
    void swapChannels();
    // Moves a channel `n` recorded pictures on (back for n < 0).
    void stepFrames(int channel, int n);
    // Plays the events in that order on the first channel, cutting the main
    // output to the Replay input when `toOutput` and autoTransition are set.
    void playEvents(const std::vector<int>& ids, bool toOutput, bool allAngles);
    void playItem(int channel, const ReplayPlayItem& item);
    void nextItem(int channel);
    void replayItem(int channel);
    void stopEvents(bool returnToPrevious);
    void eventsCompleted(int channel);
    // The per-frame advance, after every rendered frame.
    void tick(double nowMs);
    // The position of channel 0 (A) or 1 (B); a negative channel is the
    // first acted-on one (B in mode "B", else A).
    double channelPosition(int channel) const;
    // Plays the complete event (in before out) with the greatest in point,
    // the earliest stored on a tie, with all its angles; nothing without one.
    void playLastEvent(bool toOutput);

    // The production's frame rate (frames per second; 0 when unknown).
    double frameRate() const;
    // The session folder of the current settings; empty without a Replay input.
    std::string sessionFolder() const;
    // Test harness: every recorder's files, records and times as JSON.
    std::string recordersJson() const;

Q_SIGNALS:
    void changed();
    void positionChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace kvn
