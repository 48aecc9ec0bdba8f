#pragma once
// The layer's own thread: a GLib main context and loop that libnice, the
// DTLS timers and every incoming packet run on. Never Qt's thread, never
// the default GLib context. Started on first use, stopped by cleanup().
#include <glib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace kvn::rtc::detail {

class Loop {
public:
    // The running loop, started when there is none.
    static std::shared_ptr<Loop> get();
    // The running loop or nullptr (for clean-up).
    static std::shared_ptr<Loop> current();
    ~Loop();

    GMainContext* context() const { return context_; }
    bool onLoopThread() const { return std::this_thread::get_id() == threadId_; }

    // Runs `task` on the loop thread later (never inside this call).
    void post(std::function<void()> task);
    // Runs `task` on the loop thread after `delay`; the source id it
    // returns stops it with cancel() (loop thread only).
    guint schedule(std::chrono::milliseconds delay, std::function<void()> task);
    // Calls `task` every `period` until it returns false.
    guint repeat(std::chrono::milliseconds period, std::function<bool()> task);
    void cancel(guint source);

    // Stops the loop and joins its thread (never from the loop thread);
    // the next get() starts a new one.
    static void stop();

private:
    Loop();
    void run();
    void quitSoon();

    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    std::thread thread_;
    std::thread::id threadId_;
};

}  // namespace kvn::rtc::detail
