#pragma once
// The return feed the connected calls share: what each call's return
// picture is captured from, and its capture state, kept under one mutex
// between the GUI thread (which rebuilds the list after every frame) and
// the render thread's frame hook, which captures each call's view, paces
// it to the call's frame rate and hands it to the call's encoder. The hook
// only copies read-backs that are already there: it never waits for the
// GPU or for an encoder.
#include "meetings/call/return_picture.h"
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
    ReturnPicture picture;
    double lastBlackMs = -1e9;
    double credit = 1.0;
    std::uint64_t frames = 0;         // hook passes while the picture is not "None"
    std::uint64_t captureMisses = 0;  // passes with no read-back ready
};

// The view a call's return picture names: as kvn::resolveReturnView, and
// "Replay" (also as what an output shows) is the first Replay input, else
// the programme. GUI thread.
ViewKind resolveReturnView(Engine& engine, const std::string& name);

// The frame hook's pacing, as pure steps. The capture time smoothed onto
// the frame grid: a stamp within four periods of the last one moves by
// whole periods (at least one) and 2 % of the way to `nowUs`; any other
// is `nowUs`.
double smoothedStampUs(double lastStampUs, double nowUs, double periodUs);
// A pass earns min(fps / engine fps, 1) of a picture, at most 2 held; a
// picture goes when a whole one is held (and is then spent).
void earnCredit(double& credit, int fps, double engineFps);
bool spendCredit(double& credit);
// A black NV12 picture (luma 16, chroma 128) of that size.
void fillBlack(ReturnPicture& picture, int width, int height);

class ReturnFeed {
public:
    struct Counters {
        std::uint64_t frames = 0;
        std::uint64_t captureMisses = 0;
    };
    // The compositor's read-back of a named capture (pollCapture in NV12).
    using Poll = std::function<bool(const std::string& name, const ViewKind& view, int width, int height,
                                    std::vector<std::uint8_t>& pixels)>;
    using Clock = std::function<std::int64_t()>;  // steady microseconds

    // Set before the hook first runs.
    void setPoll(Poll poll) { poll_ = std::move(poll); }
    void setClock(Clock clock) { clock_ = std::move(clock); }

    // GUI thread: what to capture from the next frame on.
    void replace(std::vector<ReturnEntry> entries, double clockAdjustment);
    // Drops the input's entries and state; the state's counters (0 and 0 without one).
    Counters forget(const std::string& inputKey);
    // Render thread, after every frame: captures, paces and hands over.
    void onFrame(std::int64_t frame, double fps);

    std::mutex mutex;
    std::vector<ReturnEntry> entries;
    std::map<std::string, ReturnState> states;
    double clockAdjustment = 0.0;
    double lastStampUs = -1.0;

private:
    std::int64_t nowUs() const;

    Poll poll_;
    Clock clock_;
};

}  // namespace kvn::call
