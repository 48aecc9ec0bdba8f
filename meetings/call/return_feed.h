#pragma once
// The return feed the connected calls share: what each call's return
// picture is captured from, and its capture state, kept under one mutex
// between the GUI thread (which rebuilds the list after every frame) and
// the render thread's frame hook, which captures each call's view, paces
// it to the call's frame rate and hands it to the call's encoder. The hook
// only copies read-backs that are already there: it never waits for the
// GPU or for an encoder.
#include "meetings/call/return_picture.h"
#include "meetings/common/return_path.h"
#include "render/view_kind.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kvn {
class Engine;
}

namespace kvn::call {

class Session;

struct ReturnEntry {
    std::string inputKey;
    std::string captureName;  // "call:" + input key
    std::shared_ptr<Session> session;
    ViewKind view;
    bool none = false;  // the return picture is "None": black every 500 ms
    int width = 1280;
    int height = 720;
    int fps = 30;
};

struct ReturnState {
    ReturnPicture picture;  // also the capture's read-back
    double lastBlackMs = -1e9;
    meeting::ReturnCredit credit;
    meeting::ReturnCapture capture;
    std::uint64_t frames = 0;         // hook passes while the picture is not "None"
    std::uint64_t captureMisses = 0;  // frames after which no read-back came
    bool waiting = false;  // `picture` holds a read-back not sent yet
    bool arrived = false;  // a read-back came since the last frame's pass
};

// The view a call's return picture names: as kvn::resolveReturnView, and
// "Replay" (also as what an output shows) is the first Replay input, else
// the programme. GUI thread.
ViewKind resolveReturnView(Engine& engine, const std::string& name);

// The capture time smoothed onto the frame grid: a stamp within four
// periods of the last one moves by whole periods (at least one) and 2 % of
// the way to `nowUs`; any other is `nowUs`. (The pacing is the return
// path's credit, meetings/common/return_path.h.)
double smoothedStampUs(double lastStampUs, double nowUs, double periodUs);
// A black NV12 picture (luma 16, chroma 128) of that size.
void fillBlack(ReturnPicture& picture, int width, int height);

class ReturnFeed {
public:
    struct Counters {
        std::uint64_t frames = 0;
        std::uint64_t captureMisses = 0;
    };
    using Clock = std::function<std::int64_t()>;  // steady microseconds

    // Set before the hook first runs: the compositor's captures (its
    // pollCapture and output size), the clock.
    void setPorts(meeting::ReturnPorts ports) { ports_ = std::move(ports); }
    void setClock(Clock clock) { clock_ = std::move(clock); }

    // GUI thread: what to capture from the next frame on.
    void replace(std::vector<ReturnEntry> entries, double clockAdjustment);
    // Drops the input's entries and state; the state's counters (0 and 0 without one).
    Counters forget(const std::string& inputKey);
    // Render thread, after every frame: captures, paces and hands over.
    void onFrame(std::int64_t frame, double fps);
    // Render thread, when read-backs arrived between frames: a call's
    // picture goes at once when its credit holds one.
    void onReadBack();

    std::mutex mutex;
    std::vector<ReturnEntry> entries;
    std::map<std::string, ReturnState> states;
    double clockAdjustment = 0.0;
    double lastStampUs = -1.0;

private:
    std::int64_t nowUs() const;
    // Mutex held: the newest read-back into the state's picture; false when none came.
    bool take(const ReturnEntry& entry, ReturnState& state);
    // Mutex held: the state's picture to the call's encoder when the credit holds one.
    void send(const ReturnEntry& entry, ReturnState& state, double stampUs);

    meeting::ReturnPorts ports_;
    Clock clock_;
};

}  // namespace kvn::call
