#pragma once
// The return picture: the program's view sent back into the meeting. The
// render thread captures it after every rendered frame (ReturnFeed::onFrame,
// a compositor frame hook), at most 30 pictures a second, fits it into the
// size the meeting asked for with black borders, converts NV12 to I420 and
// writes it into the stream-0 block; the note thread (returnNotesLoop)
// then tells the plug-in, so the render thread never writes to the pipe.
//
// The GUI thread says what to capture (set, stop) under the feed's mutex,
// which the render thread holds only to read it and to pace.
// The frame hook owns the feed and the feed its notes, both by shared
// pointer, and neither reaches the meeting service: the service may go
// while the render thread runs on.
#include "meetings/common/return_path.h"
#include "render/view_kind.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kvn::zipc {
class Pipe;
class Shm;
}  // namespace kvn::zipc

namespace kvn::zoom {

// The mailbox of the newest return picture's notice, read by one thread.
struct ReturnNotes {
    std::mutex mutex;
    std::condition_variable wake;
    bool pending = false;
    std::array<std::uint8_t, 16> note{};  // stream 0, slot, sequence
    std::shared_ptr<zipc::Pipe> pipe;     // where the note goes
};
// The note thread: above-normal priority, then every pending note sent as
// one picture notice; a newer note replaces one not sent yet. Never ends.
void returnNotesLoop(std::shared_ptr<ReturnNotes> notes);

// The capture "zoom:return", its fit and pacing are the return path's
// (meetings/common/return_path.h); the I420 picture, the block and the
// note are this feed's own.
class ReturnFeed {
public:
    explicit ReturnFeed(meeting::ReturnPorts ports);
    ReturnFeed(const ReturnFeed&) = delete;
    ReturnFeed& operator=(const ReturnFeed&) = delete;

    // Render thread, after every rendered frame at `fps`: paces, captures,
    // converts, writes and notes one picture while active with a block.
    void onFrame(double fps);

    // GUI thread: what to capture, at what size, into which block, told on
    // which pipe.
    void set(bool active, const ViewKind& view, int width, int height, std::shared_ptr<zipc::Shm> shm,
             std::shared_ptr<zipc::Pipe> pipe);
    // Inactive; block and pipe let go.
    void stop();
    // A fresh start of the pacing: the first read-back is sent at once.
    void resetCredit();

    // Pictures written so far.
    std::int64_t sequence() const;

private:
    // Render thread: the note of a picture written, to the note thread.
    void note(std::uint32_t slot, std::uint64_t sequence, std::shared_ptr<zipc::Pipe> pipe);

    const meeting::ReturnPorts ports_;
    mutable std::mutex mutex_;  // the fields up to sequence_
    bool active_ = false;
    ViewKind view_;
    int width_ = 1280;
    int height_ = 720;
    std::shared_ptr<zipc::Shm> shm_;
    std::shared_ptr<zipc::Pipe> pipe_;
    meeting::ReturnCredit credit_;
    std::int64_t sequence_ = 0;
    // The render thread's own.
    meeting::ReturnCapture capture_;
    std::vector<std::uint8_t> nv12_;     // the read-back
    std::vector<std::uint8_t> picture_;  // the I420 picture sent
    std::shared_ptr<ReturnNotes> notes_;  // made with the first picture written
};

// The resolutions the set-up's windows and menus offer, made once (the
// return sources they offer: meeting_setup.h).
const std::vector<std::string>& resolutionChoices();

}  // namespace kvn::zoom
