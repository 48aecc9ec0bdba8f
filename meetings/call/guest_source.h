#pragma once
// The source of a "VideoCall" input and the guest registry that feeds it.
// A session never holds its input's source: it delivers pictures and sound
// by input key and session id, and the registry passes them on only while
// that id is the one bound to the input. So an input's source can be made
// again during a call, and a replaced session can no longer reach its input.
//
// One process-wide mutex guards the registry and every GuestSource's format
// fields; every function here takes it for its whole run. Pictures come from
// a session's presentation thread, sound from the network thread that
// decodes it, binding from the GUI thread.
#include "meetings/common/participant_source.h"

#include <cstdint>
#include <string>

namespace kvn {
struct InputState;
}

namespace kvn::call {

// A participant source (meetings/common/participant_source.h: the one
// picture hand-off, rate snapper and sound prefill) that starts at the
// format configured for the guest and shows a placeholder between guests.
class GuestSource : public meeting::ParticipantSource {
public:
    explicit GuestSource(const InputState& input);
    ~GuestSource() override;

    void start() override;
    void apply(const InputState& input) override;
    // The guest format the call's settings ask of the guest; a GUI-thread
    // copy, so that asking never waits on the registry.
    std::optional<AskedFormat> askedFormat() override;

    // Under the registry mutex (the registry's steps call them).
    void takePicture(const FramePtr& picture, std::int64_t nowMs);
    void showPlaceholder();

private:
    bool hasGuestVideo_ = false;
    AskedFormat asked_;  // GUI thread
};

// The size and rate expected of the guest: what the call asks of it
// (mediaSpecFor: guestResolution within 160x90 to 3840x2160, even, and
// guestFps within 1 to 60; else 1280 x 720 at 30).
struct GuestFormat {
    int width = 1280;
    int height = 720;
    double fps = 30.0;
};
GuestFormat configuredGuestFormat(const InputState& input);

// Binds a session id to the input (its counters start again), or unbinds
// it with 0: with `keepPicture` the input keeps the last guest picture,
// without it the placeholder and the configured format return.
void bindGuestInput(const std::string& key, std::uint64_t sessionId, bool keepPicture);
void deliverGuestPicture(const std::string& key, std::uint64_t sessionId, FramePtr picture);
// Interleaved stereo float at 48 kHz. A ring holding under 10 ms gets 40 ms
// of silence ahead of the samples.
void writeGuestAudio(const std::string& key, std::uint64_t sessionId, const float* samples, int frames);
void guestCounters(const std::string& key, std::int64_t* pictures, std::int64_t* audioFrames);
// The session id bound to the input (0 for none).
std::uint64_t boundGuestSession(const std::string& key);

// deliverGuestPicture at a given monotonic time (tests drive the rate).
void deliverGuestPictureAt(const std::string& key, std::uint64_t sessionId, FramePtr picture, std::int64_t nowMs);

// The shared 1280 x 720 black NV12 picture (video range).
FramePtr guestPlaceholder();

}  // namespace kvn::call
