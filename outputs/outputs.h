#pragma once
// The outputs façade ("kvn.outputs"): owns the one session list, the picture
// path that feeds it, the outputs log, and one controller per output family
// (full-screen windows, recordings, streams and LiveLAN, SRT outputs, the
// MultiCorder with input recordings, the External output, snapshots), each
// registered like any family added later (outputs/output_family.h). What it
// does itself is what crosses families: stopping everything, the
// production's output status flags, the link checks, running sessions
// following their sources, the statistics document, and the reports of
// sessions that fail or finish. The output functions reach each family
// through the operations below.
//
// Threads: the GUI thread, but for the picture path's frame hook (see
// outputs/capture_path.h). Sessions report through queued calls.
#include "model/registry.h"
#include "outputs/capture_path.h"
#include "outputs/external_outputs.h"
#include "outputs/fullscreens.h"
#include "outputs/helper_threads.h"
#include "outputs/multicorder.h"
#include "outputs/output_sessions.h"
#include "outputs/outputs_log.h"
#include "outputs/recordings.h"
#include "outputs/snapshots.h"
#include "outputs/srt_outputs.h"
#include "outputs/streams.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kvn {

class AudioTapHost;
class CaptureHost;
class Engine;
class OutputProbes;
class Store;
struct FunctionCall;

// What the façade uses of the rest of the program; the process engine's in
// the program, fakes in tests. Not owned.
struct OutputsServices {
    CaptureHost* captures = nullptr;  // null: no pictures
    AudioTapHost* taps = nullptr;     // null: no sound
    Store* store = nullptr;           // required: the show, its settings and the output status
    // GUI thread: the engine's multiview users change by +1 or -1.
    std::function<void(int delta)> multiviewUsers;
    // GUI thread: runs a named function (the virtual cameras'). Unset: none is available.
    FunctionRunner execute;
    // Source names as views; unset: over `store`, with every mix the main one.
    SourceViews views;
    // Shows the full-screen windows and gives the snapshots' pictures; null: neither.
    Engine* engine = nullptr;
    // What other modules install for the outputs (a recording's start timecode); null: none.
    const OutputProbes* probes = nullptr;
};

class Outputs : public QObject {
    Q_OBJECT

public:
    using Entry = OutputEntry;
    using SessionInfo = OutputSessionInfo;

    // The process-wide façade that init made; only after init. Kept for the
    // monitors' recording probes, which have no context to carry it.
    static Outputs& instance();
    // Once, from the outputs module's init: makes the process-wide façade
    // over the engine's compositor, audio engine, store, views and functions,
    // a child of the application; registers the frame hook, follows the
    // store, stops every output when the application quits and starts the
    // outputs the start-up options ask for. Later calls answer the same one.
    static Outputs& init(Engine& engine);
    // A façade of its own over these services (tests).
    explicit Outputs(OutputsServices services, QObject* parent = nullptr);
    ~Outputs() override;

    // --- The parts ---
    OutputSessions& sessionList() { return sessions_; }
    const OutputSessions& sessionList() const { return sessions_; }
    CapturePath& pictures() { return pictures_; }
    OutputsLog& log() { return log_; }
    const OutputsLog& log() const { return log_; }
    Fullscreens& fullscreens() { return fullscreens_; }
    Recordings& recordings() { return recordings_; }
    Streams& streams() { return streams_; }
    SrtOutputs& srtOutputs() { return srtOutputs_; }
    MultiCorder& multiCorder() { return multiCorder_; }
    ExternalOutputs& external() { return external_; }
    Snapshots& snapshots() { return snapshots_; }

    // A family plugs in: the façade asks it, after those registered before,
    // in everything it does across families. It must outlive the façade;
    // false when a family of its name is registered already.
    bool addFamily(OutputFamily& family);
    // The family that runs sessions of `kind`; null when none does.
    OutputFamily* familyOf(OutputKind kind) const;

    // --- Across families ---
    // Stops every family and every running session; with `wait`, joins them
    // and reports them finished.
    void stopAll(bool wait);
    // Brings the production's output status fields in step with the families.
    void refreshFlags();
    // Every 500 ms: the families' lost and regained links become notices,
    // and the output status follows the running takes' frame counts.
    void checkConnections();
    // After a settings change: running sessions whose source now shows
    // another view move to that view's pictures without a restart.
    void followSources();
    // The running sessions, in list order.
    std::vector<SessionInfo> sessions() const { return sessions_.infos(); }
    // A running session of the kind of that text ("srt", …) and index; a
    // negative index matches any.
    bool hasSession(const std::string& kind, int index) const;
    // The statistics document of the running sessions (compact JSON).
    Q_INVOKABLE QString statsJson() const;
    // Tests: the length of one "New File Every" minute, in ms.
    void setSplitMinuteMs(int ms);
    // (H.264, HEVC) hardware encoders once the probe has run; it starts on the first call.
    std::pair<std::string, std::string> encoderAvailability();

    // --- The output functions' operations, each handed to its family ---
    void startRecording();
    void stopRecording();
    void startStreaming(std::optional<int> index = std::nullopt);
    void stopStreaming(std::optional<int> index = std::nullopt);
    void startSrtOutput(std::optional<int> index = std::nullopt);
    void stopSrtOutput(std::optional<int> index = std::nullopt);
    void startMultiCorder();
    void stopMultiCorder();
    void startExternal();
    void stopExternal();
    std::string snapshot(const std::string& inputKey, const std::string& requested);
    void openFullscreen(int n);
    void openAllFullscreens();
    void closeFullscreen(int n);
    void toggleFullscreen(int n);
    void refreshFullscreen(int n);
    // Whether a MultiCorder file or an input recording records the input's
    // picture (the monitors' recording probe asks).
    bool recordsInput(const std::string& inputKey) const;

Q_SIGNALS:
    void sessionsChanged();
    void logAdded(QString line);

private:
    struct FamilyEntry {
        std::string name;
        OutputFamily* family = nullptr;
    };

    SessionFamilyParts familyParts();
    void onError(const std::string& id, const std::string& message, bool error, int tag);
    void sessionFinished(const std::string& id);
    void onSettingsChanged();
    // The start-up options' outputs: full-screen, External, SRT.
    void startupOutputs();
    void traceStats();
    void scheduleDialogTrace();

    OutputsServices services_;
    std::unique_ptr<CaptureHost> ownCaptures_;  // the process's, made by init
    bool closing_ = false;                     // being destroyed
    OutputsLog log_;
    HelperThreads helpers_;
    CapturePath pictures_;
    OutputSessions sessions_;
    Fullscreens fullscreens_;
    Recordings recordings_;
    Streams streams_;
    SrtOutputs srtOutputs_;
    MultiCorder multiCorder_;
    ExternalOutputs external_;
    Snapshots snapshots_;
    Registry<FamilyEntry, OnDuplicate::KeepFirst> families_;
    QTimer statsTimer_;  // KVN_OUTPUTS_STATS
    QTimer connectionTimer_;
};

}  // namespace kvn
