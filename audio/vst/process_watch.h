#pragma once
// A plug-in's process calls on a thread of their own, watched block by
// block, so that a plug-in that hangs can never hold the mix: the mix thread
// hands a block over and waits for it only until the block's budget ends. A
// late block passes dry (the plug-in finishes it into its own buffers); a
// plug-in that has not answered a block in time for `stoppedAfterNs` is given
// up and stays bypassed, its thread left where it hangs. A call that throws
// is given up at once.
//
// Threads: `run` on one thread at a time (the mix thread); the rest on any.
// The body runs on the watch's own thread; what it touches must outlive a
// thread that never comes back (see `inCall`).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace kvn::vst {

class ProcessWatch {
public:
    struct Limits {
        std::int64_t budgetNs = 5'000'000;            // half of a 480-frame block at 48 kHz
        std::int64_t stoppedAfterNs = 1'000'000'000;  // no block answered in time for this long
    };
    // One block of planar stereo in place, on the watch's thread.
    using Body = std::function<void(float* left, float* right, int frames)>;

    enum class Outcome : std::uint8_t {
        Answered,  // processed in time: the block holds the plug-in's output
        Dry,       // late, or the thread still busy with an earlier block: unchanged
        GivenUp,   // the plug-in is bypassed for good: unchanged
    };
    enum class Fault : std::uint8_t { None, StoppedAnswering, Threw };

    ProcessWatch(Body body, Limits limits);
    // Ends and joins the thread; one inside a call that never returned is
    // left running (detached) with what it holds.
    ~ProcessWatch();
    ProcessWatch(const ProcessWatch&) = delete;
    ProcessWatch& operator=(const ProcessWatch&) = delete;

    Outcome run(float* left, float* right, int frames);

    Fault fault() const { return fault_.load(std::memory_order_acquire); }
    // Neither given up nor inside a call for longer than a block's budget:
    // what the GUI thread checks before it asks the plug-in anything else.
    bool answering() const;
    // Whether the thread is inside the body now: then it cannot be joined.
    bool inCall() const;
    // Stops handing blocks over and ends the thread unless it is inside a
    // call (`wait`: one about to finish is given a moment); true when it
    // ended. Later runs pass blocks dry.
    bool stop(bool wait = true);
    // Lowers a given-up thread to idle priority, so that a plug-in spinning
    // in its call takes no processor time from the show. Any thread.
    void demote();

    // Frames one hand-over carries; longer blocks go in pieces.
    static constexpr int kMostFrames = 4096;

    // What the watch and its thread share (process_watch.cpp).
    struct Shared;

private:
    void miss(std::int64_t now);

    std::shared_ptr<Shared> shared_;
    std::thread thread_;
    Limits limits_;
    std::uint32_t posted_ = 0;           // run's own count of blocks handed over
    std::int64_t missingSince_ = 0;      // first block not answered in time; 0: none
    std::atomic<Fault> fault_{Fault::None};
};

}  // namespace kvn::vst
