#pragma once
// What one take of a family's sessions (a recording with its new files, the
// streams while any runs) has lost: its frames, and those without a picture
// of their own, as the operator is told while it runs and when it ends.
// GUI thread.
#include "outputs/output_kind.h"

#include <cstdint>
#include <vector>

namespace kvn {

namespace enc {
struct SessionStats;
}

class OutputSessions;
struct OutputEntry;

struct FrameTally {
    std::int64_t frames = 0;   // of the take so far, never fewer than dropped
    std::int64_t dropped = 0;  // as the outputs log counts them
    std::int64_t edges = 0;    // of those, at the files' ends (enc::SessionStats::edgeDropped)
    // Frames lost while the take ran, not only at its ends.
    bool lost() const { return dropped > edges; }
    void add(const FrameTally& other);
};

// One session's figures: the frames its take has passed, and those of them
// that lacked a picture of their own or never reached a destination, each
// frame counted once however many destinations lost it (the worst one's
// of those that ever connected).
FrameTally sessionTally(const enc::SessionStats& stats);

class TakeLosses {
public:
    explicit TakeLosses(std::vector<OutputKind> kinds);

    // A take starts at `nowMs` (ms since 1970): sessions of the kinds started
    // since belong to it.
    void begin(double nowMs);
    // Its figures so far: the running and stopping sessions of the take,
    // and those that finished.
    FrameTally now(const OutputSessions& sessions) const;
    // A session finished with `stats`: true when it was the take's last one,
    // `final` then holding the take's figures.
    bool finished(const OutputEntry& entry, const enc::SessionStats& stats, const OutputSessions& sessions,
                  FrameTally& final);

private:
    bool ofTake(const OutputEntry& entry) const;

    std::vector<OutputKind> kinds_;
    double startMs_ = 0;
    FrameTally done_;  // the take's sessions that have finished
};

}  // namespace kvn
