#pragma once
// The Audio Recorder: records sound only, one WAV file per track and take.
// For every recorded track it asks the audio engine for a tap, and a writer
// thread of its own empties the taps into the files every 20 ms, refreshing
// the headers every 5 s so that a killed process leaves readable files.
// start and stop run on the GUI thread; the recording flag and the start
// time may be read anywhere, the file paths under the recorder's lock.
#include "audio/wav_writer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class QDateTime;

namespace kvn {

struct AppSettings;
struct AudioTap;
class AudioTapHost;
class HeldFolder;

// One recorded track of the running take.
struct TrackFile {
    std::shared_ptr<AudioTap> tap;
    std::unique_ptr<WavWriter> writer;
};

class TrackRecorder {
public:
    TrackRecorder() = default;
    TrackRecorder(const TrackRecorder&) = delete;
    TrackRecorder& operator=(const TrackRecorder&) = delete;
    ~TrackRecorder();  // stops a running take

    // Starts a take of the stored tracks into the stored folder, the taps
    // coming from `taps` (which must outlive the take; null: no audio
    // engine): into `folder`, that folder held since it was judged
    // (app/write_judge.h), else the folder as its path leads now, made where
    // missing. Nothing happens while recording; failures throw
    // kvn::ApiError and leave the recorder idle.
    void start(AudioTapHost* taps, const AppSettings& settings, std::shared_ptr<const HeldFolder> folder = nullptr);
    // Ends the take: every file runs to this moment and gets its final
    // header; the taps are removed. Nothing happens while idle.
    void stop();

    bool recording() const { return recording_.load(); }
    // Milliseconds since the epoch when the take started.
    double startTime() const { return startTime_.load(); }
    // The files of the current (or last) take.
    std::vector<std::string> filePaths() const;

    // The writer thread's longest pass so far, in nanoseconds (benchmarks).
    std::int64_t longestPassNs() const { return longestPassNs_.load(std::memory_order_relaxed); }
    // The local time a take stamps its files with; tests set it.
    QDateTime (*now)() = nullptr;

private:
    void run();  // writer thread

    std::vector<TrackFile> files_;
    AudioTapHost* taps_ = nullptr;
    std::thread writer_;
    std::atomic<bool> stopRequest_{false};
    std::atomic<bool> recording_{false};
    std::atomic<double> startTime_{0};
    std::atomic<std::int64_t> longestPassNs_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> filePaths_;  // guarded by mutex_
};

// The process-wide recorder, made on first use and destroyed at exit.
TrackRecorder& trackRecorder();

// Empties `tap` into `writer`, 4800 frames at a time; writer thread.
void drainTap(AudioTap& tap, WavWriter& writer);

}  // namespace kvn
