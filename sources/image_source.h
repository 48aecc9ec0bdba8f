#pragma once
#include "sources/source.h"

#include <QImage>
#include <QString>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace kvn {

// A still or animated picture file, decoded on a loader thread and loaded
// again when the file changes on disk (two looks 250 ms apart must agree).
class ImageSource : public Source {
public:
    explicit ImageSource(const InputState& input);
    ~ImageSource() override;

    void start() override;
    void tick(double nowMs, const InputState& input) override;

    static constexpr double kCheckIntervalMs = 250;
    static constexpr int kMinDelayMs = 20;

    // How long a frame shows for the delay its reader gives: shorter, zero
    // and negative delays show for kMinDelayMs.
    static int frameDelayMs(int readerDelayMs) { return readerDelayMs <= kMinDelayMs ? kMinDelayMs : readerDelayMs; }

    std::int64_t loadedMtimeMs = -1;  // -1 missing, -2 forces a reload
    std::int64_t loadedSize = -1;
    std::int64_t candidateMtimeMs = -1;
    std::int64_t candidateSize = -1;
    double nextCheckMs = 0;
    std::atomic<bool> loading{false};
    std::atomic<bool> reloadRequested{false};
    QString path;
    std::vector<QImage> frames;  // GUI thread
    std::vector<int> delaysMs;
    std::int64_t frameIndex = 0;
    double nextFrameMs = 0;      // 0 = not yet scheduled
    std::thread loader;
    std::mutex framesMutex;      // guards the pending frames
    std::atomic<bool> pendingReady{false};
    std::vector<QImage> pendingFrames;
    std::vector<int> pendingDelaysMs;

private:
    void load(bool reload);
    void loadFile(bool reload);  // loader thread
    void watchFile(double nowMs);
    void animate(double nowMs);
};

}  // namespace kvn
