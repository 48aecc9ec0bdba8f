#pragma once
// The scoreboards' running clocks and the one road by which a scoreboard's
// parameters change. A clock is never advanced by a timer: its value is
// computed from a base value and a start instant, and whenever it is set,
// started or stopped that pair goes into the record (base value plus a
// wall-clock start moment), so a running clock survives a save, a preset
// load and a restart and goes on from the right value.
//
// Threads: Scoreboards and everything it does run on the GUI thread. A
// ScoreRt is also read by its input's drawing thread, always under its own
// mutex; no mutex is held across a store patch.
#include "production/presenter/score_model.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace kvn {
class Store;
}

namespace kvn::presenter {

// The common time base: milliseconds of the steady clock since the first
// call. Any thread.
double nowMs();
// The wall-clock milliseconds since 1970 of the nowMs instant t.
double wallClockMs(double t);
// Where nowMs and the wall clock come from; tests install their own (any
// null member: the real clock). GUI thread, before the clocks are read.
struct TimeSource {
    double (*steadyMs)() = nullptr;  // monotonic milliseconds, any origin
    double (*wallMs)() = nullptr;    // milliseconds since 1970-01-01 UTC
};
void setTimeSource(TimeSource source);

// One input's running clocks; the caller holds `mutex` for every member.
struct ScoreRt {
    std::mutex mutex;
    int rev = -1;  // the clockRev this record last wrote or loaded
    bool running = false;  // the game clock (the shot clock runs with it)
    bool countDown = true;
    double clockMs = 0;  // stopped: the value; running: the value at startedAt
    double startedAt = 0;  // nowMs instants
    double shotMs = 24000;
    double shotStartedAt = 0;
    double limit = -1;  // a counting-up clock stops here; -1: no limit

    // Loads the record's clocks; a clock saved running goes on, less the
    // time that passed since its wall-clock start.
    void reload(const ScoreParams& params);
    double clockAt(double t) const;
    double shotAt(double t) const;
};

struct ClockState {
    double clockMs = 0;
    double shotMs = 0;
    bool running = false;
};

// The scoreboards of one store: their ScoreRt records by input key, the
// clock operations and editScore with its throttled Last Preset save.
class Scoreboards : public QObject {
public:
    // `saveLast` writes the Last Preset when the store's revision moved
    // (Presets::writeLastInBackground in the program).
    Scoreboards(Store& store, std::function<void()> saveLast, QObject* parent = nullptr);
    ~Scoreboards() override;

    Store& store() const { return store_; }

    // The key's record, made and loaded from the input on first use; kept
    // until the program ends.
    std::shared_ptr<ScoreRt> scoreRtFor(const std::string& key);
    // Brings the record in line with `params`: reloaded when the clock
    // revision is not its own, else only the direction and limit.
    void syncScoreRt(const std::string& key, const ScoreParams& params);

    ClockState clockState(const std::string& key);
    // Game clock = max(ms, 0) from now on, running or not.
    void setClock(const std::string& key, double ms);
    // Starts both clocks when the sport has a clock and time is left.
    void clockStart(const std::string& key);
    void clockStop(const std::string& key);
    // Shot clock = ms from now on; negative or NaN: the record's full length.
    void setShotClock(const std::string& key, double ms);
    // Another period, its clock values loaded, the clock stopped.
    void periodStep(const std::string& key, int delta);
    // Stops the clock, resets the game and reloads the clocks.
    void scoreReset(const std::string& key);
    // Stops a running clock that reached its end (a later turn); the
    // input's source calls it on every tick.
    void autoStop(const std::string& key);

    // Runs `edit` on the input's record through one store patch and merges
    // the record into its `params` (other keys stay). An exception from
    // `edit` passes with the show unchanged. Then the Last Preset is saved
    // at once, or at most once per 150 ms during a burst.
    void editScore(const std::string& key, const std::function<void(ScoreParams&)>& edit, bool structural);
    // Writes the clocks into the record, runs `edit` (may be empty) and
    // raises clockRev in the same patch.
    void persist(const std::string& key, const std::function<void(ScoreParams&)>& edit, bool structural);

private:
    void scheduleSave();
    void saveNow();
    void refreshAfterPersist(const std::string& key, int rev);

    Store& store_;
    std::function<void()> saveLast_;
    std::map<std::string, std::shared_ptr<ScoreRt>> records_;
    QTimer saveTimer_;
    double lastSaveMs_ = 0;
    bool savedOnce_ = false;
};

}  // namespace kvn::presenter
