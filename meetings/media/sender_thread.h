#pragma once
// A sender's encoder thread and its track, against stop: the thread starts
// with the first attach and never once the sender is stopping (a thread
// started then would never be joined); stop wakes it, joins it and closes
// the track. The sender's own `stopping` flag is the one it sets.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace kvn::rtc {
class Track;
}

namespace kvn::telemost {

class SenderThread {
public:
    explicit SenderThread(std::atomic<bool>& stopping) : stopping_(stopping) {}
    ~SenderThread() { join(); }
    SenderThread(const SenderThread&) = delete;
    SenderThread& operator=(const SenderThread&) = delete;

    // Under the start lock: false (nothing done) once stopping; otherwise
    // `install` runs and then `body` starts unless it runs already.
    bool attach(const std::function<void()>& install, std::function<void()> body);
    // Once: sets stopping, calls `wake`, joins the thread; then the track
    // `takeTrack` hands over is closed. False when stopped before.
    bool stop(const std::function<void()>& wake, const std::function<std::shared_ptr<rtc::Track>()>& takeTrack);

private:
    void join();

    std::atomic<bool>& stopping_;
    std::mutex startMutex_;
    std::thread thread_;
};

}  // namespace kvn::telemost
