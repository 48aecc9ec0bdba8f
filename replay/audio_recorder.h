#pragma once
// One replay audio recording: an audio tap pumped into a 16-bit stereo .pcm
// at 48 kHz with an .aidx of spans, so that sound is found by wall-clock
// time like the pictures. One lock guards files, index and reader; pump and
// trimBefore run on the GUI thread, readAt on any.
#include "replay/replay_files.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kvn {

class AudioTapHost;
struct AudioTap;

class AudioRecorder {
public:
    // `source` names the tap ("Master", "ch:" + input key, bus letters);
    // empty or no `taps`: no tap (only direct appends write it).
    AudioRecorder(const std::string& folder, const std::string& name, const std::string& source, int channels,
                  AudioTapHost* taps);
    ~AudioRecorder();  // removes the tap, closes the files
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    // GUI thread: writes what the tap holds, as sound that ends at `nowMs`.
    void pump(double nowMs);
    // Writes interleaved frames of `channels` floats that begin at `startMs`.
    void append(const float* frames, std::int64_t count, int channels, double startMs);
    // Throws away what the tap holds (while recording is off).
    void discard();
    // Fills `out` with `frames` stereo frames from `timeMs` on; silence
    // before the recording, past a span's end and where nothing was read.
    void readAt(double timeMs, float* out, std::int64_t frames);
    // Cuts the recording before `timeMs`.
    void trimBefore(double timeMs);
    // Empties the files and the index (the session's "Delete All").
    void deleteAudio();

    std::string pcmPath() const { return pcmPath_; }
    std::string indexPath() const { return aidxPath_; }
    bool hasTap() const { return tap_ != nullptr; }
    std::size_t recordCount() const;
    double firstTime() const;  // 0 when empty
    double endTime() const;
    std::int64_t framesWritten() const;

private:
    void closeFiles();  // under the lock

    const int channels_;
    const std::string pcmPath_, aidxPath_;
    AudioTapHost* taps_;
    std::shared_ptr<AudioTap> tap_;
    std::vector<float> block_;  // the pump's buffer, kept between pumps
    std::vector<std::int16_t> samples_;

    mutable std::mutex mutex_;
    std::vector<AudioIndexRecord> index_;
    std::int64_t framesWritten_ = 0;
    double endTime_ = 0;
    int pcmFd_ = -1, aidxFd_ = -1, reader_ = -1;
    bool warned_ = false;
};

}  // namespace kvn
