#pragma once
// One replay audio recording: an audio tap pumped into a 16-bit stereo .pcm
// at 48 kHz with an .aidx of spans, so that sound is found by wall-clock
// time like the pictures. pump (GUI thread) only empties the tap into a
// queue; a writer thread of the recorder's own appends and trims, so the
// GUI thread never waits on the disk. One lock guards files, index and
// reader; readAt runs on any thread. The files are names in the session's
// held folder, each opened beneath it.
#include "replay/replay_files.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kvn {

class AudioTapHost;
struct AudioTap;

class AudioRecorder {
public:
    // `source` names the tap ("Master", "ch:" + input key, bus letters);
    // empty or no `taps`: no tap (only direct appends write it).
    AudioRecorder(HeldFolderPtr folder, const std::string& name, const std::string& source, int channels,
                  AudioTapHost* taps);
    ~AudioRecorder();  // removes the tap, closes the files
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    // GUI thread: queues what the tap holds for the writer, as sound that
    // ends at `nowMs`.
    void pump(double nowMs);
    // Writes interleaved frames of `channels` floats that begin at `startMs`
    // now, on the caller's thread (imports; the writer for pumped sound).
    void append(const float* frames, std::int64_t count, int channels, double startMs);
    // The writer cuts the recording before `timeMs`.
    void requestTrim(double timeMs);
    // Waits until the writer has written and trimmed everything asked of it.
    void finish();
    // Throws away what the tap holds (while recording is off).
    void discard();
    // Fills `out` with `frames` stereo frames from `timeMs` on; silence
    // before the recording, past a span's end and where nothing was read.
    void readAt(double timeMs, float* out, std::int64_t frames);
    // Cuts the recording before `timeMs` now, on the caller's thread.
    void trimBefore(double timeMs);
    // Empties the files and the index (the session's "Delete All").
    void deleteAudio();

    // The files' names in folder(), and their paths as the folder was named
    // (for messages: nothing opens them by path).
    const HeldFolder& folder() const { return *folder_; }
    const std::string& pcmName() const { return pcmName_; }
    const std::string& indexName() const { return aidxName_; }
    std::string pcmPath() const { return shown(pcmName_); }
    std::string indexPath() const { return shown(aidxName_); }
    bool hasTap() const { return tap_ != nullptr; }
    std::size_t recordCount() const;
    double firstTime() const;  // 0 when empty
    double endTime() const;
    std::int64_t framesWritten() const;

private:
    struct Chunk {
        std::vector<float> frames;  // interleaved, `channels` a frame
        int channels = 2;
        double start = 0;
    };
    void writerLoop();
    void closeFiles();  // under the lock
    std::string shown(const std::string& name) const { return folder_->shown().toStdString() + "/" + name; }

    const int channels_;
    const HeldFolderPtr folder_;
    const std::string pcmName_, aidxName_;
    AudioTapHost* taps_;
    std::shared_ptr<AudioTap> tap_;
    std::vector<std::int16_t> samples_;  // append's buffer, under the lock

    std::mutex queueMutex_;
    std::condition_variable work_, idle_;
    std::deque<Chunk> queue_;
    double trimRequest_ = 0;
    bool busy_ = false;
    bool stop_ = false;
    std::thread writer_;

    mutable std::mutex mutex_;
    std::vector<AudioIndexRecord> index_;
    std::int64_t framesWritten_ = 0;
    double endTime_ = 0;
    int pcmFd_ = -1, aidxFd_ = -1, reader_ = -1;
    bool warned_ = false;
};

}  // namespace kvn
