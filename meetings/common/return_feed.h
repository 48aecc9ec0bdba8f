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
// The steps are the return path's (return_path.h); the session is this
// feed's own end.
//
// Threads: everything here runs on the GUI thread except ReturnTarget's
// onFrame (render thread, under the target's mutex) and audioLoop (the
// sound thread). The session pointer is cleared under the target's mutex
// before the session leaves, so the hook never reaches a session that is
// going; the hook keeps the target alive, so the feed and its service may
// be deleted while the render thread runs.
#include "meetings/common/return_path.h"

#include <QMetaObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class QObject;

namespace kvn::telemost {
struct Nv12Picture;
}

namespace kvn {
class ReturnTapPass;
}

namespace kvn::meeting {

class MeetingSession;

// The render thread's share of the feed, kept by the frame hook.
class ReturnTarget {
public:
    explicit ReturnTarget(std::string captureName);
    ~ReturnTarget();

    // Render thread, after every rendered frame at `fps`.
    void onFrame(const ReturnPorts& ports, double fps);
    // Render thread, when read-backs arrived between frames: the picture
    // goes at once when the credit holds one.
    void onReadBack(const ReturnPorts& ports);

    // GUI thread.
    void set(bool active, const ViewKind& view, MeetingSession* session);
    void resetCredit();

    const std::string captureName;

private:
    std::mutex mutex_;  // every field below; held through onFrame
    bool active_ = false;
    ViewKind view_;
    MeetingSession* session_ = nullptr;
    ReturnCapture capture_;
    ReturnCredit credit_;
    std::unique_ptr<telemost::Nv12Picture> picture_;  // the capture's read-back, handed to the session
    bool waiting_ = false;  // picture_ holds a read-back not sent yet

    // Mutex held.
    void take(const ReturnPorts& ports);
    void send();
};

// The return size of a production of `width` x `height`: fitted into
// 1280x720, its shape kept, sides even and at least 2.
std::pair<int, int> returnSize(int width, int height);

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
    bool soundThreadRunning() const { return sound_.running(); }
    std::string tapName() const { return sound_.tapName(); }
    std::shared_ptr<AudioTap> tap() const { return sound_.tap(); }
    const std::shared_ptr<ReturnTarget>& target() const { return target_; }

private:
    // Sound thread, each tick: what waits in the tap, in blocks.
    void audioLoop(AudioTap& tap);

    MeetingSession& session_;
    const Owner owner_;
    const std::shared_ptr<ReturnPorts> ports_;  // shared with the frame hook
    const std::shared_ptr<ReturnTarget> target_;
    std::string videoSource_ = "Output 1";
    std::string audioSource_ = "Master";
    QMetaObject::Connection frameConnection_;
    bool returnActive_ = false;
    ReturnViewUse viewUse_;
    const std::unique_ptr<ReturnTapPass> pass_;  // the sound thread's
    ReturnSound sound_;
};

}  // namespace kvn::meeting
