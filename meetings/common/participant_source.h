#pragma once
// A source that shows a participant, whichever service feeds it: a start
// format (1280 x 720 at 30 frames a second unless the owner expects
// another) reported at the start, then each new picture size and the
// measured rate (at most once a second), status cards or a still, and
// sound with a prefill of silence when its ring runs low. The meeting
// modules' sources (MeetingSource), the Zoom source and the guest calls'
// GuestSource are built on it; each decides how pictures and sound reach
// it.
//
// Threads: the constructor, start and destructor on the GUI thread; the
// hand-offs on whichever thread delivers, under the feeding module's lock
// (the registry's, the Zoom slots'), so the source is never destroyed
// during one.
#include "sources/source.h"

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <deque>

namespace kvn::meeting {

// Frames of sound at 48 kHz a participant source's ring holds: one second.
inline constexpr std::uint64_t kParticipantRingFrames = 48000;

// What a participant source reports before pictures come, and the rate it
// reports until it measured one.
struct ParticipantFormat {
    int width = 1280;
    int height = 720;
    double fps = 30;
    bool operator==(const ParticipantFormat&) const = default;
};

class ParticipantSource : public Source {
public:
    using Format = ParticipantFormat;

    // Makes the source's ring (one second of 48 kHz stereo) when it has none.
    explicit ParticipantSource(const InputState& input, Format start = {});
    ~ParticipantSource() override;

    bool isLive() override { return true; }
    // Reports the start format; the engine has installed the report
    // callback by then.
    void start() override;

    // One received picture (arrival at `nowMs`, steady milliseconds; the
    // clock when -1); a card; sound (48 kHz interleaved stereo).
    void showFrame(FramePtr picture, std::int64_t nowMs = -1);
    void showCard(const QImage& card);
    void pushMeetingAudio(const float* samples, std::size_t frames);

protected:
    const Format& startFormat() const { return start_; }
    void setStartFormat(Format start) { start_ = start; }
    // Reports the start format.
    void reportStart();
    // Shows `still` and reports the start format until the next picture
    // (whose size is then reported, and its rate once measured).
    void showStill(FramePtr still);

private:
    void sendReport(int width, int height);

    Format start_;
    int reportedWidth_ = 0;
    int reportedHeight_ = 0;
    double rate_ = 0;  // last reported measured rate; 0: none
    std::int64_t lastReportMs_ = 0;
    std::deque<std::int64_t> arrivals_;
};

// The standard rate within 4 % nearest to a measured one (tried in the
// order 15, 23.976, 24, 25, 29.97, 30, 48, 50, 59.94, 60; a later one wins
// only when strictly nearer), else the measured rate rounded (29.5 →
// 29.97, 27 → 27). The one snapper of received rates.
double snapRate(double measured);

}  // namespace kvn::meeting
