#pragma once
// The program's as-run log: one in-memory list of what went on air and
// when, in time order, at most 100000 events, each timed on the session's
// clock. The capture (asrun_capture.cpp) compares the show with the log's
// copy of what was on air after every frame and a function observer
// remembers the calls; every appended event is printed on standard output
// and, with the option dailyCsv, appended to the day's CSV file in the
// data folder, in time order: one waits there while an event dated before
// it may still come (a program change dated at its transition's start, a
// stop dated when its flag first dropped), 5 s at most. The exports read the log through
// the cut list; readers notice changes by `revision`. Nothing is saved.
// GUI thread only, no locks.
#include "production/insight/asrun_types.h"

#include <QString>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kvn {
class Store;
struct FunctionCall;
struct HeldFile;
}  // namespace kvn

namespace kvn::asrun {

// The main mix's running transition as the render plan shows it.
struct PlanTransition {
    std::string stingerInput;  // empty: no stinger
    int effect = 0;            // row in the transition effects
};

// What the log reads of the program; the module fills it from the engine
// and the outputs, tests from fakes.
struct LogEnv {
    Store* store = nullptr;
    std::function<double()> now;                                    // wall clock, ms since 1970
    std::function<double()> frameRate;                              // the engine's rate (<= 1: 29.97 is used)
    std::function<std::optional<PlanTransition>()> mainTransition;  // none: no transition runs
    std::function<std::string()> tbarEffect;                        // the manual T-bar's effect
    std::function<std::string()> outputStats;                       // "kvn.outputs" statsJson, "" when absent
    std::function<QString()> dataFolder;                            // where "asrun/" lives; empty: the data folder
    std::function<bool(const FunctionCall&)> execute;               // a local control's call (Engine::tryExecute)
};

inline constexpr std::size_t kMaxEvents = 100000;
inline constexpr std::size_t kTrimEvents = 10000;
inline constexpr double kMarkerShowMs = 2000;
inline constexpr double kDebounceMs = 150;

class DailyCsvWriter;

// The timecode rule as it stands now (the rate and the drop-frame mode),
// read once for loops that make many timecodes.
struct Timecoder {
    double rate = 29.97;
    bool dropFrame = false;

    std::string frames(std::int64_t frames) const;
    std::int64_t toFrames(double ms) const;
    std::string ms(double ms) const { return frames(toFrames(ms)); }
    std::string event(const Event& e) const { return ms(e.time - e.origin); }
};

class Log {
public:
    Log();
    explicit Log(LogEnv env);
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // The process-wide log, made on first use; the insight module attaches it.
    static Log& instance();
    void attach(LogEnv env) { env_ = std::move(env); }
    const LogEnv& env() const { return env_; }

    // The session clock and "Session Started" (through the first capture).
    // The module connects the capture and the observer.
    void start();
    // After every rendered frame (asrun_capture.cpp).
    void capture();
    // Every outermost function call that succeeded.
    void onFunction(const FunctionCall& call);

    // Stores a filled event; sets id, origin and recording itself.
    void append(Event event);
    // Prints and writes every event not told yet (the end of a session).
    void tellAll();
    // The text actually used ("Marker <n>" for an empty one).
    std::string addMarker(const std::string& text);
    void clear();
    // The newest marker while it is to be shown on the Output monitor.
    std::string currentMarker() const;
    // One value per event: its duration in ms, -1 when it has none; `running`
    // (when given) is set for the events still open.
    std::vector<double> durations(std::vector<bool>* running = nullptr) const;

    Timecoder timecoder() const { return {frameRate(), dropFrameMode()}; }
    std::string timecode(std::int64_t frames) const;
    std::string timecodeForMs(double ms) const;
    std::string eventTimecode(const Event& event) const { return timecodeForMs(event.time - event.origin); }
    double frameRate() const;
    std::int64_t toFrames(double ms) const;
    bool dropFrameMode() const;
    double now() const;

    // Cuts, ranges and takes (asrun_cuts.cpp).
    struct Span {
        double from = 0;
        double to = 0;
    };
    Span exportRange(RangeKind requested, RangeKind* used = nullptr) const;
    std::vector<Cut> cuts(double from, double to) const;
    std::optional<Take> bestTake(double from, double to) const;

    // Files (asrun_files.cpp) and exports. The daily file is written on a
    // thread of its own; flushDailyCsv returns once it holds every event.
    void writeDailyCsv(const Event& event) const;
    void flushDailyCsv() const;
    std::string exportCsv() const;
    std::string exportEdl(RangeKind range) const;
    std::string exportFcpxml(RangeKind range) const;
    std::string exportChapters(RangeKind range, bool includeProgram) const;
    std::vector<ScreenTimeRow> screenTime(double from, double to) const;
    std::string exportScreenTime(RangeKind range) const;

    // The effect of the main-mix transition that is starting.
    std::string transitionEffect() const;
    Options options() const;
    std::string presetName() const;

    const std::vector<Event>& events() const { return events_; }
    std::uint64_t revision() const { return revision_; }
    double sessionStart() const { return sessionStart_; }
    const std::vector<Range>& recordings() const { return recordings_; }
    const std::vector<Range>& streams() const { return streams_; }
    const std::vector<Take>& takes() const { return takes_; }

private:
    void fill(Event& event, const std::string& key) const;
    // The events dated up to what no later one can precede are told.
    void tellSettled();
    // The earliest time an event still to come may be dated (now, or a
    // transition's start, a stop still filtered, a take not yet reported),
    // never more than the longest wait before now.
    double settledUntil() const;
    void tell(const Event& event) const;
    void captureStart(double now);
    void captureRecording(double now);
    void captureStreams(double now);
    void captureMultiCorder(double now);
    void captureExternal(double now);
    void capturePreset(double now);
    void captureProgram(double now);
    void captureOverlays(double now);
    void captureFadeToBlack(double now);
    std::string effectForFunction(const std::string& name) const;

    LogEnv env_;
    std::unique_ptr<DailyCsvWriter> daily_;
    std::vector<Event> events_;
    std::deque<Event> untold_;  // appended, not yet printed nor written, in time order
    std::uint64_t nextId_ = 0;
    std::uint64_t revision_ = 0;
    double sessionStart_ = 0;
    std::vector<Range> recordings_;
    std::vector<Range> streams_;
    std::vector<Take> takes_;
    std::int32_t markerCount_ = 0;
    std::string markerText_;
    double markerUntil_ = 0;

    // The capture's copy of what is on air; clearing keeps it.
    bool started_ = false;
    std::optional<std::string> programKey_;
    bool transitionRunning_ = false;
    double transitionStart_ = 0;
    std::string runningEffect_;
    std::string lastFunction_;
    double lastFunctionTime_ = 0;
    std::array<std::string, 8> overlayKeys_{};
    std::array<bool, 8> overlayOn_{};
    bool recordingOn_ = false;
    bool multiCorderOn_ = false;
    bool externalOn_ = false;
    bool fadeToBlackOn_ = false;
    std::vector<bool> streamOn_;
    std::string presetPath_;
    std::string presetName_;
    // The start/stop filters of the outputs; clearing leaves them too.
    Debounce recordingDebounce_;
    Debounce multiCorderDebounce_;
    Debounce externalDebounce_;
    std::vector<Debounce> streamDebounce_;
};

// Fills the event's input fields from the store's input of that key (the
// title and number stay as they were when no input has it).
void fillInput(const Store& store, Event& event, const std::string& key);
// The effect a function name implies, or empty (needs the show and settings).
std::string effectForFunction(const Store& store, const std::string& name, const std::string& tbarEffect);

// Shared texts of the exports.
std::string formatHms(double ms);           // "%02lld:%02lld:%02lld", hours not wrapped
std::string flattenText(std::string text);  // LF, TAB, CR -> space
std::string formatLocalTime(double ms, const char* pattern);
std::string csvField(const std::string& text);
// A number with a point and `decimals` decimals, whatever the locale.
std::string fixed(double value, int decimals);

// The export folder: the option, else the recording folder, else Documents.
std::string exportFolder(const Store& store);
// The path of a new export file: the export folder, else the recording
// folder, else Documents; "<preset> <label> <date time>.<extension>".
std::string defaultExportPath(const Store& store, const std::string& label, const std::string& extension);
// Writes atomically; the absolute path, or ApiError "Unable to create the
// folder …" / "Unable to write …".
std::string writeExportFile(const std::string& path, const std::string& content);
// The same into `file`, the nearest folder of `path` held since it was
// judged (app/write_judge.h); the folders below it are made beneath it.
std::string writeExportFile(const HeldFile& file, const std::string& path, const std::string& content);

// Helpers of the exports: the EDL's reel of a cut (new names recorded in
// `reels`), FCPXML's rational times and rate fractions, and XML escaping
// (C0 controls but TAB, LF and CR dropped, bad UTF-8 as U+FFFD).
std::string reelName(const Cut& cut, std::map<std::string, std::string>& reels);
std::string rationalTime(std::int64_t frames, std::int64_t numerator, std::int64_t denominator);
struct Fraction {
    std::int64_t numerator = 30000;
    std::int64_t denominator = 1001;
};
Fraction rateFraction(double rate);
std::string xmlEscape(std::string_view text);

}  // namespace kvn::asrun
