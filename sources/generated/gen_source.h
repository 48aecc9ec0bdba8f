#pragma once
// The base of every input whose picture the program draws itself (test
// signals, clocks, QR codes, visualisers, monitors, the presenter's inputs).
// One render worker thread per input asks the kind whether a picture is due,
// lets it draw into a pooled 32-bit picture and hands that picture to the
// input without copying; a kind with sound writes its ring from the same
// worker (renderAudio). Pictures follow the output size setting and the
// engine's frame rate.
//
// Threads: construction, start, tick, apply (with applyParams) and the
// destructor on the GUI thread; needsRedraw, render, renderAudio and
// isAnimated on the worker, with the worker's own copy of the parameters.
// `mutex_` guards the hand-over between the two and is never held while a
// hook runs. A derived class calls stopWorker() first in its destructor.
#include "sources/generated/params.h"
#include "sources/source.h"

#include <QImage>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kvn {
class EngineHost;
}

namespace kvn::gen {

class GenSource : public Source {
public:
    // `host` gives the frame rate, frame counter and settings; null: 29.97
    // frames per second at 1920 x 1080.
    GenSource(const InputState& input, EngineHost* host);
    ~GenSource() override;

    // Reports the size (clearing any status text), notes the start time and
    // starts the worker. Throws std::system_error when no thread starts.
    void start() override;
    // Follows the frame rate and size; wakes an animated kind's worker.
    void tick(double nowMs, const InputState& input) override;
    // Takes the input's parameters; a change calls applyParams and wakes
    // the worker.
    void apply(const InputState& input) override;

    // Ends the worker; safe to call twice, before start and during a wait.
    void stopWorker();
    // Asks for a picture though the parameters did not change.
    void requestRedraw();
    // Seconds since the start on the steady clock.
    double elapsed() const;
    // A copy of the current parameter object. Any thread.
    Json paramsSnapshot();

protected:
    // Worker: whether to draw now; `changed` says the parameters or size
    // changed since the last picture, or a redraw was asked for.
    virtual bool needsRedraw(const Params& params, double t, std::int64_t frameIndex, bool changed);
    // Worker: draws into `picture` (cleared to transparent); true delivers it.
    virtual bool render(QImage& picture, const Params& params, double t, std::int64_t frameIndex, bool changed) = 0;
    // Worker, on every pass: writes the kind's sound into its ring.
    virtual void renderAudio(const Params& params, double seconds);
    // Worker: whether the picture changes with time (ticks then wake it).
    virtual bool isAnimated(const Params& params);
    // GUI thread, outside the lock, after the parameters changed.
    virtual void applyParams(const Params& oldParams, const Params& newParams);

    // Worker: a picture of `size` that no frame holds (pool of three).
    std::shared_ptr<QImage> acquirePicture(QSize size);

    // Worker: wraps the picture as a frame without copying and delivers it.
    void deliverPicture(const std::shared_ptr<QImage>& picture, double t);

    EngineHost* host() const { return host_; }
    double fps() const { return fps_.load(std::memory_order_relaxed); }
    // Worker: the frame index and display time of the latest tick it took.
    std::int64_t anchorFrame() const { return anchorFrame_; }
    double anchorSeconds() const { return anchorSeconds_; }

private:
    QSize currentSize() const;
    double hostRate() const;
    void renderLoop();

    EngineHost* host_;
    std::mutex mutex_;
    std::condition_variable wake_;
    JsonValue params_;           // guarded
    bool paramsChanged_ = true;  // guarded
    bool stopRequested_ = false; // guarded
    bool tickPending_ = false;   // guarded
    std::int64_t tickFrame_ = 0; // guarded
    double tickTime_ = 0;        // guarded
    std::int64_t firstFrame_ = -1;   // worker
    std::int64_t anchorFrame_ = 0;   // worker
    double anchorSeconds_ = 0;       // worker
    std::thread worker_;
    std::atomic<double> fps_;
    std::atomic<bool> animated_{true};
    std::atomic<int> width_;
    std::atomic<int> height_;
    std::vector<std::shared_ptr<QImage>> pictures_;  // worker
    std::atomic<std::chrono::steady_clock::rep> startTime_;
};

}  // namespace kvn::gen
