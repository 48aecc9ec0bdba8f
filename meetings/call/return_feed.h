#pragma once
// The return feed the connected calls share: what each call's return
// picture is captured from, and its capture state, kept under one mutex
// between the GUI thread (which rebuilds the list after every frame) and
// the render thread's frame hook. The call service makes it at once; the
// capture and pacing fill it.
#include "render/view_kind.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kvn::call {

class Session;

// One return picture as the encoder takes it: NV12, a full luma plane then
// the interleaved half-size chroma.
struct ReturnPicture {
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
    std::int64_t timeUs = 0;  // steady clock
};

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

class ReturnFeed {
public:
    struct Counters {
        std::uint64_t frames = 0;
        std::uint64_t captureMisses = 0;
    };
    // Drops the input's entries and state; the state's counters (0 and 0 without one).
    Counters forget(const std::string& inputKey);

    std::mutex mutex;
    std::vector<ReturnEntry> entries;
    std::map<std::string, ReturnState> states;
    double clockAdjustment = 0.0;
    double lastStampUs = -1.0;
};

}  // namespace kvn::call
