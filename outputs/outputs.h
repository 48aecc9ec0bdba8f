#pragma once
// The output controller: owns every output session of the program (each an
// encoder session fed with the compositor's pictures and an audio tap's
// sound), keeps the outputs log and the picture of the running sessions.
//
// Threads: the GUI thread for everything but onFrame, the compositor's frame
// hook, which runs on the render thread and shares only the capture requests,
// feeds and entries' `capture` with the GUI thread, under captureMutex.
// Sessions report through queued calls.
#include "outputs/capture_feed.h"
#include "outputs/connection_watch.h"
#include "outputs/encoder/encoder_params.h"
#include "outputs/take_recorder.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kvn {

class AudioTapHost;
class CaptureHost;
class FullscreenWindow;
class Store;
struct AudioTap;
struct FunctionCall;
struct RecorderSettings;
struct StreamingDestination;

// What the controller uses of the rest of the program; the process's in the
// program, fakes in tests. Not owned.
struct OutputsServices {
    CaptureHost* captures = nullptr;
    AudioTapHost* taps = nullptr;
    Store* store = nullptr;  // the production state's recording error
    // GUI thread: the engine's multiview users change by +1 or -1.
    std::function<void(int delta)> multiviewUsers;
    // GUI thread: runs a named function (the virtual cameras'); false with
    // the error text. Unset: no function is available.
    std::function<bool(const FunctionCall& call, std::string* error)> execute;
};

class Outputs : public QObject {
    Q_OBJECT

public:
    struct Entry {
        std::string id;
        std::string kind;  // "record", "record2", "wav", "stream", "livelan", "srt", "external", "multicorder", "inputrec"
        std::string name;
        std::string source;
        std::string audio;
        std::string resolution;
        std::string codec;
        std::string target;
        std::string file;
        std::string inputKey;
        std::string encoderKey;
        int index = 0;
        double startMs = 0;
        std::shared_ptr<enc::Session> session;
        std::shared_ptr<AudioTap> tap;
        std::string capture;  // "pending", then the feed's name; guarded by captureMutex
        std::string viewSource;
        std::map<int, int> streamSinks;  // stream index (sink tag) to sink index
    };

    struct SessionInfo {
        std::string id, kind, name, source, audio, resolution, codec, target, file, inputKey;
        int index = 0;
        double startMs = 0;
        std::vector<int> streams;
        enc::SessionStats stats;
        std::int64_t fileBytes = 0;
    };

    struct CaptureRequest {
        std::shared_ptr<Entry> entry;
        ViewKind view;
        int width = 0;
        int height = 0;
        CaptureFormat format = CaptureFormat::Nv12;
        bool gpu = false;
        int syncGroup = 0;
        std::int64_t requestedUs = 0;
    };

    // The process-wide controller, made on first use.
    static Outputs& instance();
    // A controller of its own over these services (tests).
    explicit Outputs(OutputsServices services, QObject* parent = nullptr);
    ~Outputs() override;

    // Once: takes the process engine's compositor and audio engine, registers
    // the frame hook and stops every output when the application quits.
    void init();

    // GUI thread. Makes, starts and lists a session; the caller fills the
    // texts after. What a step throws reaches the caller, and a tap already
    // added is removed again.
    std::shared_ptr<Entry> createSession(const std::string& kind, int index, const std::string& name,
                                         const enc::VideoParams& video, const enc::AudioParams& audio,
                                         const std::string& audioSource, const ViewKind& view,
                                         const std::vector<enc::SinkParams>& sinks);
    // Moves a running session to `finishing`, removes its tap and asks it to stop.
    void stopSession(const std::shared_ptr<Entry>& entry);
    // Stops every running session; with `wait`, joins them and reports them finished.
    void stopAll(bool wait);

    // Adds a line (time prefixed) to the outputs log; GUI thread.
    void log(const std::string& text);
    std::shared_ptr<Entry> find(const std::string& id) const;
    // A negative index matches any.
    bool hasSession(const std::string& kind, int index) const;
    std::vector<SessionInfo> sessions() const;
    const QStringList& logLines() const { return logLines_; }

    // --- Recording (GUI thread; a start that fails throws kvn::ApiError) ---
    // Recording, Recording 2 when enabled, the WAV recording when set, and
    // the "New File Every" timers; nothing while one of them runs.
    void startRecording();
    // Stops the timers and every "record", "record2" and "wav" session.
    void stopRecording();
    // One recorder's session with a new file: position 0 "Recording", 1 "Recording 2".
    std::shared_ptr<Entry> startRecorder(const RecorderSettings& recorder, int position);
    // The separate WAV recording of the first recorder's sound.
    std::shared_ptr<Entry> startWavRecording();
    // The recorder's next file in the recording folder, by the name template.
    std::string recordingPath(const RecorderSettings& recorder, const std::string& extension) const;
    // The path, or its first free " 2" … " 999" variant; throws when all are taken.
    std::string uniquePath(const std::string& path) const;
    // A "New File Every" turn: 0 Recording and WAV, 1 Recording 2, other values all.
    void splitRecordings(int which);
    // Tests: the length of one "New File Every" minute, in ms.
    void setSplitMinuteMs(int ms) { splitMinuteMs_ = ms; }
    // The earliest start of the running sessions of that kind; 0 when none.
    double sessionStartMs(const std::string& kind) const;
    bool isStreaming(int index) const;
    double earliestStart(const std::string& kind) const { return sessionStartMs(kind); }
    // The running sessions of that kind, in list order.
    std::vector<std::shared_ptr<Entry>> sessionsOfKind(const std::string& kind) const;

    // --- Streams (GUI thread; a start that fails throws kvn::ApiError) ---
    // Every destination of the show, or the one of that 0-based index; one
    // encoder per encoder key, one sink per destination.
    void startStreaming(std::optional<int> index = std::nullopt);
    // Every stream and LiveLAN session, or the one destination of that index.
    void stopStreaming(std::optional<int> index = std::nullopt);
    // The programme as local HLS for the HTTP server's /livelan/hls/.
    void startLiveLan(int index, const StreamingDestination& destination);
    // Container, URL and options of a sink for a stream target; refuses
    // anything but rtmp(s/t/e), srt, udp and files.
    static void sinkSpecFromUrl(const std::string& target, enc::SinkParams& sink);

    // --- SRT outputs ---
    // "ffmpeg" when FFmpeg sends srt://, else "libsrt" when the library loads, else empty.
    static std::string srtEngineName();
    // Every SRT output that is set up, or Output index+1's.
    void startSrtOutput(std::optional<int> index = std::nullopt);
    void stopSrtOutput(std::optional<int> index = std::nullopt);
    // Restarts the SRT outputs whose settings changed (the first pass only remembers).
    void syncSrtOutputs();

    // --- MultiCorder and input recordings (GUI thread; starts throw kvn::ApiError) ---
    // One take: a file per selected source, WAV companions and bus files,
    // all attached to the pictures together; nothing while it runs.
    void startMultiCorder();
    void stopMultiCorder();
    // Nothing when the input is already being recorded.
    void startInputRecording(const std::string& inputKey);
    bool isInputRecording(const std::string& inputKey) const;
    // An empty key stops every input recording.
    void stopInputRecording(const std::string& inputKey);
    // Whether a MultiCorder file or an input recording records the input's picture.
    bool recordsInput(const std::string& inputKey) const;
    TakeRecorder& takes() { return takes_; }

    // --- The External output (GUI thread) ---
    // Renderers, virtual cameras and MPEG-TS over UDP to 127.0.0.1:5000+n,
    // as each External output's settings ask; throws kvn::ApiError.
    void startExternal();
    void stopExternal();
    // Stops and forgets the renderers the External output started.
    void stopExternalRenderers();
    bool externalOn() const { return externalOn_; }

    // After a settings change: running sessions whose source now shows
    // another view move to that view's pictures without a restart.
    void followSources();

    // Every 500 ms: turns lost and regained stream and SRT links into notices.
    void checkConnections();
    // Brings the production's output status fields in step with the sessions.
    void refreshFlags();

    // A still of the Output (empty key) or an input, written by a thread of
    // its own; answers the path at once. Throws for a path that leaves the
    // recording folder or a folder that cannot be made.
    std::string snapshot(const std::string& inputKey, const std::string& requested);

    // --- Full-screen outputs (GUI thread; n is the full-screen number 0-3) ---
    // Opens output n on its display (replacing an open one); nothing for an
    // n outside 0-3 or the settings, or a display "None" or empty.
    void openFullscreen(int n);
    void openAllFullscreens();
    // n negative: all four.
    void closeFullscreen(int n);
    // n negative: opens all four when none is open, else closes all.
    void toggleFullscreen(int n);
    // An open window n brought in line with its settings (view, range, cursor).
    void refreshFullscreen(int n);
    // The production's `fullscreen` and `fullscreenOn` in step with the windows.
    void publishFullscreens();
    FullscreenWindow* fullscreenWindow(int n) const;

    // (H.264, HEVC) hardware encoders once the probe has run; it starts on the first call.
    static std::pair<std::string, std::string> encoderAvailability();

    // The statistics document of the running sessions (compact JSON).
    Q_INVOKABLE QString statsJson() const;

    // Render thread: the frame hook.
    void onFrame(std::int64_t frame, double fps);
    // Synchronised starts: requests made while a group is set attach together.
    void setSyncGroup(int group);
    int newSyncGroup() { return ++syncGroupCounter_; }
    // A waiting request attaches once its session started or ended, or 2 s after it was made.
    static bool requestReady(const CaptureRequest& request, std::int64_t nowUs);
    // Tests: the feeds as they stand (copies).
    std::vector<CaptureFeed> feeds() const;
    std::string captureOf(const Entry& entry) const;

Q_SIGNALS:
    void sessionsChanged();
    void logAdded(QString line);

private:
    void onError(const std::string& id, const std::string& message, bool error, int tag);
    void sessionFinished(const std::string& id);
    void processCaptureRequests();
    CaptureFeed& feedFor(const ViewKind& view, int width, int height, CaptureFormat format, bool gpu,
                         bool fromRenderThread);
    void attachCapture(Entry& entry, const std::shared_ptr<enc::Session>& session, const CaptureRequest& request);
    void deliverFrame(CaptureFeed& feed, std::int64_t frameTimeUs, double periodUs,
                      std::vector<std::uint8_t>* pixels, std::shared_ptr<void> gpu, int age);
    void changeMultiviewUsers(int delta, bool fromRenderThread);
    Store& store() const;
    void startSplitTimers(const std::vector<RecorderSettings>& recorders);
    void stopSplitTimers();
    void traceStats();
    void scheduleDialogTrace();
    void joinHelpers();
    // A source name's view over this controller's settings and show.
    ViewKind viewOf(const std::string& name) const;
    void onSettingsChanged();
    // The start-up options' outputs: full-screen, External, SRT.
    void startupOutputs();

    OutputsServices services_;
    std::unique_ptr<CaptureHost> ownCaptures_;  // the process's, made by init
    std::vector<std::shared_ptr<Entry>> running_;
    std::vector<std::shared_ptr<Entry>> finishing_;
    mutable std::mutex captureMutex_;
    std::map<std::string, CaptureFeed> feeds_;  // by name
    std::vector<CaptureRequest> requests_;
    bool requestsWaiting_ = false;
    int syncGroup_ = 0;
    int syncGroupCounter_ = 0;
    QStringList logLines_;
    int sessionCounter_ = 0;
    bool initialised_ = false;
    bool closing_ = false;  // being destroyed
    QTimer splitTimers_[2];  // "New File Every" of Recording and Recording 2
    int splitMinuteMs_ = 60000;
    QTimer multiCorderTimer_;  // "New File Every" of the MultiCorder
    TakeRecorder takes_;
    bool externalOn_ = false;
    std::vector<int> externalRenderers_;  // External outputs handed to a renderer
    std::vector<int> externalCameras_;    // virtual cameras (0 the first) the External output started
    QTimer statsTimer_;  // KVN_OUTPUTS_STATS
    QTimer connectionTimer_;
    ConnectionWatch connections_;
    std::array<std::string, 8> srtSignatures_;
    bool srtFirstPassDone_ = false;
    FullscreenWindow* fullscreens_[4] = {};
    // Snapshot writers and the encoder probe: joined before the controller goes.
    std::mutex helpersMutex_;
    std::vector<std::thread> helpers_;
};

// "%02lld:%02lld:%02lld" hours, minutes and seconds of `ms`.
std::string formatHms(double ms);

}  // namespace kvn
