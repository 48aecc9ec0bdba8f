#pragma once
#include "sources/picture_budget.h"
#include "sources/source.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kvn {

class AnimationStream;
class PictureFrames;

// A still or animated picture file, decoded on a loader thread and loaded
// again when the file changes on disk (two looks 250 ms apart must agree).
// An animation whose frames fit in `heldBytes` is held whole; a larger one
// is decoded as it plays (AnimationStream), that much of it ahead. A
// picture past the picture budget is refused, the reason on the input.
class ImageSource : public Source {
public:
    explicit ImageSource(const InputState& input);
    ~ImageSource() override;

    void start() override;
    void tick(double nowMs, const InputState& input) override;
    // It owns no Qt object, and its end waits for its decoders.
    bool endsOffGuiThread() const override { return true; }

    static constexpr double kCheckIntervalMs = 250;
    static constexpr int kMinDelayMs = 20;
    // More frames than this are decoded as they play, however small.
    static constexpr int kMostHeldFrames = 1000;

    // How long a frame shows for the delay its reader gives: shorter, zero
    // and negative delays show for kMinDelayMs.
    static int frameDelayMs(int readerDelayMs) { return readerDelayMs <= kMinDelayMs ? kMinDelayMs : readerDelayMs; }

    // What an animation holds decoded at once; set before start.
    std::int64_t heldBytes = kAnimationHeldBytes;
    std::int64_t loadedMtimeMs = -1;  // -1 missing, -2 forces a reload
    std::int64_t loadedSize = -1;
    std::int64_t candidateMtimeMs = -1;
    std::int64_t candidateSize = -1;
    double nextCheckMs = 0;
    std::atomic<bool> loading{false};
    std::atomic<bool> reloadRequested{false};
    std::atomic<bool> ending{false};  // the loader stops at the next frame
    QString path;
    // GUI thread: an animation held whole, or the one decoded as it plays.
    std::vector<FramePtr> frames;
    std::vector<int> delaysMs;
    std::unique_ptr<AnimationStream> stream;
    int shownDelayMs = 0;  // of the stream's frame on show
    std::int64_t frameIndex = 0;
    double nextFrameMs = 0;  // 0 = not yet scheduled

    // What a load hands the GUI thread's tick.
    struct Loaded {
        std::vector<FramePtr> frames;
        std::vector<int> delaysMs;
        std::unique_ptr<AnimationStream> stream;
        int firstDelayMs = 0;
        Loaded();
        Loaded(Loaded&&) noexcept;
        Loaded& operator=(Loaded&&) noexcept;
        ~Loaded();
    };
    std::thread loader;
    std::mutex framesMutex;  // guards the pending load
    std::atomic<bool> pendingReady{false};
    Loaded pending;

private:
    void load(bool reload);
    void loadFile(bool reload);  // loader thread
    void loadAnimation(std::unique_ptr<PictureFrames> pictures, Loaded& loaded);  // loader thread
    void adopt(Loaded loaded);
    void watchFile(double nowMs);
    void animate(double nowMs);
};

}  // namespace kvn
