#pragma once
// What a network receiver's callers ask of the runtime, made by the
// receiver's own receive thread before its next capture: a runtime may
// write to a socket under a lock, and a peer that stops reading must hold
// up that thread only, never the caller (the GUI thread).
//
// ReceiverCalls queues one-off calls (metadata, PTZ) in order, up to a
// limit, so that a held-up receiver fails further calls at once instead of
// piling them up. ToldValue keeps a value the runtime is told (tally,
// flags): the latest wins, and a value told twice reaches the runtime once.
#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace kvn {

class ReceiverCalls {
public:
    using Call = std::function<void()>;
    static constexpr std::size_t kLimit = 64;

    // Any thread: false (the call dropped) when kLimit calls already wait.
    bool post(Call call);
    // The receive thread: makes the waiting calls, oldest first.
    void runWaiting();

private:
    std::mutex mutex_;  // waiting_ only; never held across a call
    std::deque<Call> waiting_;
};

class ToldValue {
public:
    explicit ToldValue(int told = -1) : told_(told) {}
    // Any thread. -1 is "never set".
    void want(int value) { wanted_.store(value); }
    int wanted() const { return wanted_.load(); }
    // The receive thread: the value to tell now, false when it was told.
    bool due(int& value);
    // The receive thread, for a new receiver: what it already knows.
    void reset(int told) { told_ = told; }

private:
    std::atomic<int> wanted_{-1};
    int told_;  // the receive thread's only
};

}  // namespace kvn
