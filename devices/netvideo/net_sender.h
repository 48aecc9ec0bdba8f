#pragma once
// The network video senders (NDI, OMT) as the sender controller sees them:
// what one sender is to publish, the sender interface, the picture record
// handed from the compositor to a sender, and the two-entry queue between
// the render thread and a sender's own thread.
#include "render/capture_format.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kvn::netout {

enum class Proto : int { Ndi = 0, Omt = 1, Syphon = 2 };

// One wanted sender.
struct SenderPlan {
    std::string key;          // "out<slot index>", "bus:M", "bus:<letter>" or "cam:<input key>"
    std::string name;         // the published name
    std::string audioSource;  // the audio tap's source; empty: no sound
    std::string quality;      // the output slot's OMT quality; empty for other senders
    float gain = 1.0f;        // linear
    bool video = true;
    int outputIndex = -1;     // 0-based output slot; -1 for bus and input senders
    std::string inputKey;     // the input a per-input sender shows
};

// One picture in flight. Only ever moved or exchanged, never copied, so
// that pixel buffers circulate between the compositor's read-backs, the
// controller and the sender instead of being made anew.
struct Frame {
    std::vector<std::uint8_t> pixels;  // the CPU read-back; empty for a GPU picture
    int width = 0;
    int height = 0;
    CaptureFormat format = CaptureFormat::Uyvy;
    std::int64_t ptsUs = 0;      // steady clock, when the picture was rendered
    std::shared_ptr<void> gpu;   // a GPU picture of the compositor's, or null

    Frame() = default;
    Frame(Frame&&) noexcept = default;
    Frame& operator=(Frame&&) noexcept = default;
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
};

void swap(Frame& a, Frame& b) noexcept;

// Two pictures at most: a third drops the older one (counted), so the
// render thread never waits for a sender and latency stays at two frames.
struct FrameQueue {
    std::mutex mutex;
    std::condition_variable wake;
    Frame entries[2];
    int head = 0;
    int count = 0;  // 0 to 2
    bool closed = false;
    std::int64_t dropped = 0;

    // Render thread: exchanges `frame` into the queue; `frame` then holds
    // what that entry held (an old picture whose buffers it may reuse).
    void push(Frame& frame);
    // The caller holds the mutex and count > 0: the oldest picture into `frame`.
    void pop(Frame& frame);
    // Waits with `lock` held on the mutex until a picture or the close, at
    // most `ms`; whether either came.
    bool waitFor(std::unique_lock<std::mutex>& lock, int ms);
    // Wakes every waiter for good.
    void close();
};

// A sender; the controller owns each through a shared pointer.
class Sender {
public:
    // What a sender does not know is -1.
    struct Stats {
        double kbps = -1.0;  // the OMT sender's is megabits per second
        std::int64_t frames = -1;
        std::int64_t dropped = -1;
        std::int64_t connections = -1;
    };

    // Stops the sender's threads and closes its send instance.
    virtual ~Sender() = default;
    // The send instance exists; a sender that is not open when made is discarded.
    virtual bool isOpen() const = 0;
    // Only senders with pictures are fed them.
    virtual bool hasVideo() const = 0;
    virtual const std::string& name() const = 0;
    // Render thread, before each frame's pictures.
    virtual void setFrameRate(int numerator, int denominator, bool straightAlpha) = 0;
    // Render thread: one picture, exchanged into the sender's queue.
    virtual void submit(Frame& frame) = 0;
    // A sender that takes GPU pictures is offered them first.
    virtual bool acceptsGpuFrames() const { return false; }
    virtual Stats stats() const = 0;

protected:
    Sender() = default;
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;
};

}  // namespace kvn::netout
