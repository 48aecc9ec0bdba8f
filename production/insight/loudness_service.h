#pragma once
// The live loudness measurement: a 2-channel tap on the master or a bus of
// the audio engine, measured on a thread of its own by one loudness meter,
// with an hour of momentary and short-term history. Readers (the windows,
// the tile, the functions and the route) poll it; it sends nothing. Every
// operation runs on the GUI thread and holds the service's locks only for
// copies and swaps, never while a chunk is measured; they are taken before
// the audio engine's tap-list lock, never after it.
#include "audio/loudness_meter.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kvn {

class AudioTapHost;
class Store;

namespace loud {

// One 100 ms segment; −∞ where the meter had no value.
struct HistoryPoint {
    float momentary;
    float shortTerm;
};

}  // namespace loud

class LoudnessService {
public:
    static constexpr std::uint64_t kHistory = 36000;  // one hour of segments

    // The process service, made on first use; it taps the process engine.
    static LoudnessService& instance();

    // A service over `store` (its settings) that asks `taps` for the audio
    // engine to tap; `taps` may answer null (no engine: nothing is measured).
    LoudnessService(Store& store, std::function<AudioTapHost*()> taps);
    // Ends the thread; the tap is dropped without the audio engine, which may
    // be gone by then.
    ~LoudnessService();
    LoudnessService(const LoudnessService&) = delete;
    LoudnessService& operator=(const LoudnessService&) = delete;

    // A fresh meter and history, the stored source tapped, the thread
    // started; nothing when running. Throws std::system_error when no thread
    // can be started (then nothing runs and no tap is held).
    void start();
    // Ends the thread (waking it when idle; the join waits at most for the
    // chunk in hand) and hands the tap back; meter and history stay.
    void stop();
    bool running() const;
    // Integrated loudness, range, maxima, time and history start again.
    void reset();
    // Moves to another mix (any spelling normaliseLoudnessSource takes) and
    // starts the measurement again; the current or an unknown one changes
    // nothing. The settings are not written.
    void setSource(const std::string& name);
    std::string source() const;

    // Audio keeps being drained while paused, but nothing is measured.
    std::atomic<bool> paused{false};

    loud::Readings readings() const;
    // The newest min(count, held) segments, oldest first.
    std::vector<loud::HistoryPoint> history(std::uint64_t count) const;
    // The status document, compact JSON: readings (null where undefined),
    // source, paused, target, preset, tpLimit and tolerance.
    std::string statusJson() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kvn
