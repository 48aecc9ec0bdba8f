#pragma once
// One replay camera's recording: a bounded queue of NV12 pictures, a writer
// thread that encodes each picture on its own (Motion JPEG or ProRes) and
// appends it to the camera's data file, and the whole index in memory. The
// files are names in the session's held folder, each opened beneath it.
//
// Threads: the render thread pushes (pushDroppingOldest), the writer thread
// encodes, writes and trims, any thread reads (lookup, step, readPacket,
// firstTime, lastTime). Locks: the queue lock (queue, limit, trim request;
// never held across a disk write, so a push never waits for the disk), the
// append lock (the open files; held while a packet is appended), the index
// lock (the index) and the file lock (the reader, trims, the codec
// fallback). Writing takes the append lock then the index lock; a trim the
// file lock, inside it the append lock, then the index lock; every other
// thread holds one at a time.
#include "replay/replay_files.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kvn {

// A picture waiting for the writer: NV12 (width × height luma bytes, then
// height / 2 rows of width interleaved Cb Cr bytes). Width 0: a flush marker.
struct RecordedFrame {
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
    double time = 0;  // ms since the epoch
};

class CameraRecorder {
public:
    // Chooses the codec (an existing recording in `folder` keeps its own)
    // and starts the writer thread, which first loads the index (until
    // then lookups find nothing; finish waits for it). `camera` is
    // 0-based; `qualityScale` 4, 6 or 10; `targetMbps` above 0 selects
    // Motion JPEG with bitrate control.
    CameraRecorder(HeldFolderPtr folder, int camera, int qualityScale, double targetMbps);
    ~CameraRecorder();  // stops the writer (queued pictures are lost), closes everything
    CameraRecorder(const CameraRecorder&) = delete;
    CameraRecorder& operator=(const CameraRecorder&) = delete;

    // Render thread: appends a picture, dropping the oldest at the limit;
    // never waits for the writer.
    void pushDroppingOldest(RecordedFrame frame);
    // Imports: appends a picture, waiting while the queue is at its limit
    // (no picture is dropped); gives up when the recorder stops or `cancel`
    // is set. False when the picture was not queued.
    bool pushWaiting(RecordedFrame frame, const std::atomic<bool>& cancel);
    void setQueueLimit(int pictures);
    // The writer cuts everything before `timeMs` (ms since the epoch).
    void requestTrim(double timeMs);
    // Flushes the encoder and waits until the writer has written everything queued.
    void finish();

    // The record shown at `timeMs`: the last not after it, or the first when
    // the time is before all; false when the index is empty.
    bool lookup(double timeMs, VideoIndexRecord& record) const;
    // The time of the record `n` records after the one at or before `timeMs`
    // (clamped to the index); false when the index is empty.
    bool step(double timeMs, int n, double& result) const;
    // The first record after `timeMs`, or the last when none is later;
    // false when the index is empty.
    bool after(double timeMs, VideoIndexRecord& record) const;
    // The packet bytes of a record; true only when all of them were read.
    bool readPacket(const VideoIndexRecord& record, std::vector<std::uint8_t>& packet);
    double firstTime() const;  // 0 when empty
    double lastTime() const;
    std::size_t recordCount() const;
    // Pictures dropped at the queue limit so far.
    std::uint64_t droppedPictures() const { return dropped_.load(); }

    bool proRes() const { return codec_.load() == ReplayCodec::ProRes; }
    int qualityScale() const { return qualityScale_; }
    int camera() const { return camera_; }
    // The files' names in folder(), and their paths as the folder was named
    // (for messages: nothing opens them by path).
    const HeldFolder& folder() const { return *folder_; }
    std::string dataName() const;
    std::string indexName() const;
    std::string dataPath() const;
    std::string indexPath() const;

    // Writer thread; public for the benchmark, which drives one directly.
    void encode(const RecordedFrame& frame);
    // Empties the queue, the index and the files (the session's "Delete All").
    void deleteVideo();

private:
    struct Encoder;
    void writerLoop();
    void loadIndex();  // writer thread, first
    bool openEncoder(int width, int height);
    bool fallBackToMotionJpeg();
    void closeEncoder();
    void flushEncoder();
    void writePackets();
    void appendPacket(const std::uint8_t* data, int size, std::int64_t stamp);
    void trimBefore(double timeMs);
    void setPaths(ReplayCodec codec);
    void closeFiles();  // under the append lock
    void closeFilesAndReader();  // under the file lock

    const int camera_;
    const int qualityScale_;
    const double target_;
    const HeldFolderPtr folder_;
    const std::string base_;
    std::atomic<ReplayCodec> codec_{ReplayCodec::MotionJpeg};
    std::string dataName_, indexName_;  // under the file lock or the writer

    mutable std::mutex indexMutex_;
    std::vector<VideoIndexRecord> index_;

    std::mutex fileMutex_;
    int reader_ = -1;

    std::mutex queueMutex_;
    std::condition_variable work_, idle_;
    std::deque<RecordedFrame> queue_;
    std::vector<std::vector<std::uint8_t>> discarded_;  // dropped pictures, freed by the writer
    int queueLimit_ = 6;
    bool busy_ = false;
    double trimRequest_ = 0;
    bool stop_ = false;
    std::atomic<std::uint64_t> dropped_{0};

    std::mutex appendMutex_;
    int dataFd_ = -1, indexFd_ = -1;
    bool warnedWrite_ = false;

    // Writer thread only.
    std::unique_ptr<Encoder> encoder_;
    std::int64_t lastStamp_;
    double currentScale_ = 8;
    double averageRate_ = 0;
    std::int64_t lastPacketTime_ = 0;
    bool warnedClock_ = false;

    std::thread writer_;
};

// The bitrate control's step for one packet: the new quality scale from the
// current one, the measured rate and the target (pure; tests hold it to the
// documented figures).
struct RateStep {
    double scale;
    double average;
};
RateStep rateControlStep(double scale, double average, double packetBytes, double intervalSeconds,
                         double targetMbps);

}  // namespace kvn
