#pragma once
// The return feed of a meeting module: while the meeting is connected the
// program sends a picture and sound back into it, by default Output 1 and
// the master without the module's own inputs (a mix-minus, so that the
// participants do not hear themselves).
//
// The picture: a compositor frame hook (registered once, never removed)
// polls the capture named in the module's table in NV12, fitted into
// 1280x720, at most 30 a second, and pushes it to the session. The sound:
// a thread of its own reads the mix-minus tap every 10 ms and pushes it in
// blocks of at most 20 ms.
//
// Threads: everything here runs on the GUI thread except ReturnTarget's
// onFrame (render thread, under the target's mutex) and audioLoop (the
// sound thread). The session pointer is cleared under the target's mutex
// before the session leaves, so the hook never reaches a session that is
// going; the hook keeps the target alive, so the feed and its service may
// be deleted while the render thread runs.
#include "render/view_kind.h"

#include <QMetaObject>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class QObject;

namespace kvn {
class Engine;
struct AudioTap;
}  // namespace kvn

namespace kvn::telemost {
struct Nv12Picture;
}

namespace kvn::meeting {

class MeetingSession;

// What the feed reaches of the engine; tests give their own.
struct ReturnPorts {
    using Hook = std::function<void(std::int64_t frame, double fps)>;
    std::function<void(Hook hook)> addFrameHook;
    std::function<bool(const std::string& name, const ViewKind& view, int width, int height,
                       std::vector<std::uint8_t>& nv12)> pollCapture;       // render thread
    std::function<std::pair<int, int>()> outputSize;                         // render thread
    // Runs `slot` after every frame the engine renders, while `context` lives.
    std::function<QMetaObject::Connection(QObject* context, std::function<void()> slot)> onFrameRendered;
    std::function<ViewKind(const std::string& videoSource)> resolveView;
    // One more (true) or one fewer user of a view drawn only while watched.
    std::function<void(const ViewKind& view, bool use)> countView;
    std::function<std::shared_ptr<AudioTap>(const std::string& name, int channels)> addTap;
    std::function<void(const std::shared_ptr<AudioTap>& tap)> removeTap;
};

// The engine's compositor, views and audio engine; none without an engine,
// no hook or capture without a compositor.
ReturnPorts engineReturnPorts(Engine* engine);

// The render thread's share of the feed, kept by the frame hook.
class ReturnTarget {
public:
    explicit ReturnTarget(std::string captureName);
    ~ReturnTarget();

    // Render thread, after every rendered frame at `fps`.
    void onFrame(const ReturnPorts& ports, double fps);

    // GUI thread.
    void set(bool active, const ViewKind& view, MeetingSession* session);
    void resetCredit();

    const std::string captureName;

private:
    std::mutex mutex_;  // every field below; held through onFrame
    bool active_ = false;
    ViewKind view_;
    MeetingSession* session_ = nullptr;
    double credit_ = 1.0;
    std::vector<std::uint8_t> buffer_;             // the capture's read-back (swapped in)
    std::unique_ptr<telemost::Nv12Picture> picture_;  // what the session is handed
};

// The return size of a production of `width` x `height`: fitted into
// 1280x720, its shape kept, sides even and at least 2.
std::pair<int, int> returnSize(int width, int height);
// The picture-rate credit after a frame at `fps`: at most 30 a second,
// at most two owed after a stall.
double earnReturnCredit(double credit, double fps);

class ReturnFeed {
public:
    // `connected` tells whether the service's state is "connected";
    // `inputs` the module's inputs in input order.
    struct Owner {
        QObject* context = nullptr;
        std::function<bool()> connected;
        std::function<std::vector<std::string>()> inputs;
    };

    ReturnFeed(std::string captureName, MeetingSession& session, Owner owner, ReturnPorts ports);
    ~ReturnFeed();
    ReturnFeed(const ReturnFeed&) = delete;
    ReturnFeed& operator=(const ReturnFeed&) = delete;

    // Starts (or restarts) the return after a connect or a change of the
    // return sources: the session's send switches, the picture following
    // the engine's frames, the sound tap and its thread.
    void start(const std::string& videoSource, const std::string& audioSource, bool mutedSelf);
    // Stops all of it; safe when nothing runs.
    void stop();
    // What the hook captures; after every rendered frame.
    void update();
    // Makes or replaces the sound tap (it follows the module's inputs).
    void apply();

    // For tests and the state document.
    bool pictureOn() const { return returnActive_; }
    bool soundThreadRunning() const { return audioThread_.joinable(); }
    std::string tapName() const;
    std::shared_ptr<AudioTap> tap() const;
    const std::shared_ptr<ReturnTarget>& target() const { return target_; }

private:
    void audioLoop();
    void countView(const ViewKind* view);

    MeetingSession& session_;
    const Owner owner_;
    const std::shared_ptr<ReturnPorts> ports_;  // shared with the frame hook
    const std::shared_ptr<ReturnTarget> target_;
    std::string videoSource_ = "Output 1";
    std::string audioSource_ = "Master";
    QMetaObject::Connection frameConnection_;
    bool returnActive_ = false;
    bool counted_ = false;  // the return holds one use of countedView_
    ViewKind countedView_;
    mutable std::mutex tapMutex_;  // tap_ and tapName_
    std::shared_ptr<AudioTap> tap_;
    std::string tapName_;
    std::atomic<bool> audioRun_{false};
    std::mutex wakeMutex_;  // with audioWake_: a stop wakes the sound thread
    std::condition_variable audioWake_;
    std::thread audioThread_;
};

}  // namespace kvn::meeting
