#pragma once
// The rundown service: owns the document (kept in step with the show's ext
// "rundown"), runs the show through named function calls, keeps the show and
// segment clocks and answers the state snapshot the pages, tiles and windows
// read. GUI thread only; its tick runs every 100 ms for the life of the
// process.
#include "model/json.h"
#include "production/showctl/rundown_data.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kvn {
class Presets;
struct HeldFile;
class Store;
struct FunctionCall;
struct InputState;
enum class SecretsWritten : std::uint8_t;  // model/preset_formats.h
}  // namespace kvn

namespace kvn::showctl {

// Milliseconds on a process-wide monotonic clock started at first use.
std::int64_t monotonicMs();
// Replaces the clock (tests drive it); an empty function restores it.
void setMonotonicClock(std::function<std::int64_t()> clock);

// What the rundown uses of the program: the store it reads and patches, and
// the engine it runs calls through.
struct RundownEnv {
    Store* store = nullptr;
    // Engine::tryExecute as `caller`: false with the failure's text in `error`.
    std::function<bool(const FunctionCall& call, const Caller& caller, std::string* error)> execute;
    // Engine::resolveInput without the preview fallback; null when not found.
    std::function<const InputState*(const std::string& reference)> resolveInput;
    // Whether a transition runs on the main mix.
    std::function<bool()> mainTransitionRunning;
};

// What a segment is to the running show, as the snapshot writes it.
enum class SegmentStatus { Pending, Done, OnAir, Next };
const char* statusText(SegmentStatus status);

// "#D8DADD" when neutral (no planned end), "#FF3B30" below 0, "#FF9500" up
// to 30 s, else "#3CDC5A".
const char* remainingColour(double ms, bool neutral);

class Rundown : public QObject {
    Q_OBJECT

public:
    explicit Rundown(RundownEnv env, QObject* parent = nullptr);
    ~Rundown() override;

    // The process rundown, made by the show-control module's init (install).
    static Rundown& instance();
    static Rundown& install(RundownEnv env);

    // --- Storage (rundown_store.cpp) ---
    // Loads from the show, then follows preset loads and store changes, and
    // starts the 100 ms tick.
    void init(Presets* presets);
    // Makes the show's stored rundown the document and clears the live state.
    void loadFromPreset();
    // Takes a rundown written elsewhere; the show keeps running.
    void followStore();
    // The only way to change the document: runs `change`, then mends ids,
    // negative durations and a vanished on-air segment, and stores it.
    void edit(const std::function<void(RundownData&)>& change);
    const RundownData& data() const { return data_; }
    int indexOf(const std::string& id) const;

    // --- Running (rundown_running.cpp); failures are kvn::ApiError ---
    void start();
    void stop();
    void startStop();
    void reset();
    void next();
    void previous();
    void select(const std::string& value);
    void selectIndex(int index);
    void addTime(double seconds);
    void goTo(int index, bool runActions);
    // Runs a segment's input, overlay and steps without touching the live
    // state; the failures joined with "; " go to `error` when given.
    void runSegment(int index, std::string* error);
    void tick();
    // A named call through the engine, as a remote control would make it.
    bool runFunction(const FunctionCall& call, std::string* error);

    // --- Clock readings (ms; rundown_clocks.cpp) ---
    int liveIndex() const;
    int nextIndex() const;
    bool isOpen() const;  // the live segment has no planned end
    double segmentElapsed() const;
    double plannedDuration(int index) const;
    double segmentRemaining() const;
    double showElapsed() const;
    double plannedTotal() const;
    double remainingTotal() const;
    double overUnder() const;
    QDateTime projectedEnd() const;
    double actualDuration(int index) const;
    QDateTime segmentStart(int index) const;  // on air, or projected; invalid when neither
    SegmentStatus status(int index) const;
    // The three readings of every segment in one pass (each single reading
    // above finds the live segment again), for the Rundown window's table.
    struct SegmentReading {
        SegmentStatus status = SegmentStatus::Pending;
        QDateTime start;  // invalid when none
        double actual = -1;
    };
    std::vector<SegmentReading> readings() const;

    bool running() const { return running_; }
    bool started() const { return started_; }
    bool ended() const { return ended_; }
    const std::string& liveId() const { return liveId_; }
    const std::string& error() const { return error_; }
    double addedMs() const { return addedMs_; }

    // The snapshot the web page, tiles and overlay read (rundown_state.cpp).
    Json stateJson() const;

    // --- CSV (rundown_csv.cpp) ---
    // Replaces (or with `append` extends) the segments from a CSV file;
    // false with the reason in `error`, the rundown unchanged.
    bool importCsv(const std::string& path, bool append, std::string* error = nullptr);
    // The same in two halves: the file read and its rows parsed beside the
    // GUI thread (any thread: the rows, or none with the reason), then the
    // rows taken in on the GUI thread.
    using CsvRows = std::vector<std::vector<std::string>>;
    // `othersFile`, when given, says whether the file is another account's
    // (model/bounded_file.h); the segments taken in keep `storer`.
    static std::optional<CsvRows> readCsvRows(const std::string& path, std::string* error, bool* othersFile = nullptr);
    bool importRows(const CsvRows& rows, bool append, std::string* error = nullptr, const StoredBy& storer = {});
    bool exportCsv(const std::string& path, std::string* error = nullptr) const;
    // The same into `file`, the folder of `path` held since it was judged
    // (app/write_judge.h); written for a caller past this user, the steps'
    // secrets left out (model/secret_fields.h).
    bool exportCsv(const HeldFile& file, const std::string& path, SecretsWritten secrets,
                   std::string* error = nullptr) const;

Q_SIGNALS:
    void dataChanged();
    void liveChanged();
    void ticked();

private:
    // The readings above for a live and next index found once (the
    // snapshot reads every segment).
    double plannedDuration(int index, int live) const;
    double actualDuration(int index, int live) const;
    SegmentStatus status(int index, int live, int next) const;
    std::vector<std::optional<qint64>> segmentStartsMs() const;  // ms since the epoch
    // Nothing on air, no actual or on-air times; delayed steps dropped.
    void clearLive();
    void takeOverlayOut(int following);
    void endShow();
    void adopt(const Json& stored);
    // Runs a segment's call as `caller` (its storer's, model/stored_by.h).
    bool call(const FunctionCall& call, const Caller& caller, std::vector<std::string>& errors);
    std::int64_t now() const { return monotonicMs(); }

    RundownEnv env_;
    RundownData data_;
    std::unique_ptr<Json> lastJson_;  // what was last written to or read from the show
    bool running_ = false;
    bool started_ = false;
    bool ended_ = false;
    std::string liveId_;
    std::int64_t showStart_ = 0;
    std::int64_t segmentStart_ = 0;
    std::int64_t holdStart_ = 0;
    double addedMs_ = 0;
    std::map<std::string, double> actualMs_;
    std::map<std::string, QDateTime> onAirAt_;
    QDateTime endedAt_;
    std::uint32_t serial_ = 0;
    std::string error_;
    QTimer tickTimer_;
};

}  // namespace kvn::showctl
