#pragma once
// What one take of a family's outputs (Recording and Recording 2, each with
// its new files; the streams' destinations while any runs) has lost,
// output by output: its frames, and those without a picture of their own,
// as the operator is told while it runs and when it ends. GUI thread.
#include "outputs/output_kind.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kvn {

namespace enc {
struct SessionStats;
}

class OutputSessions;
struct OutputEntry;

struct FrameTally {
    std::int64_t frames = 0;    // of the take so far, never fewer than dropped
    std::int64_t dropped = 0;   // without a picture of their own, as the outputs log counts them
    std::int64_t repeated = 0;  // of those, written again with the picture before
    std::int64_t edges = 0;     // of those, at the files' ends (enc::SessionStats::edgeDropped)
    // Frames lost while the take ran, not only at its ends.
    bool lost() const { return dropped > edges; }
    // Frames with no picture at all where they lie (the file's gaps).
    std::int64_t leftOut() const { return dropped - repeated; }
    // The pictures written: the packets of its file.
    std::int64_t written() const { return frames - leftOut(); }
    void add(const FrameTally& other);
};

// One session's figures: the frames its take has passed, and those of them
// that lacked a picture of their own or never reached a destination, each
// frame counted once however many destinations lost it (the worst one's
// of those that ever connected).
FrameTally sessionTally(const enc::SessionStats& stats);
// The figures of one destination of a session (the sink of that tag): the
// frames without a picture of their own and those its sink left unsent,
// never more than the take's frames.
FrameTally destinationTally(const enc::SessionStats& stats, int tag);

// One output of a take (one recorder, one stream) and its figures.
struct OutputTally {
    std::string name;  // "Recording", "Recording 2", "Stream 1" ...
    FrameTally tally;
};

// The figures of a take's outputs, each output (kind and index) the sum
// of its files.
class OutputTallies {
public:
    void add(OutputKind kind, int index, const std::string& name, const FrameTally& tally);
    // The one that lost the largest part of its frames (of those that lost
    // none, the longest); empty figures when there is none.
    FrameTally worst() const;
    // In the outputs' order (Recording before Recording 2, Stream 1 before Stream 2).
    std::vector<OutputTally> list() const;

private:
    struct Output {
        OutputKind kind;
        int index;
        OutputTally figures;
    };
    std::vector<Output> outputs_;
};

class TakeLosses {
public:
    // Who one destination of a session whose sinks serve destinations is
    // (OutputFamily::reporter).
    using DestinationName = std::function<std::string(const OutputEntry& entry, int tag)>;

    // With `destination`, a session of a kind whose sinks serve
    // destinations (a stream's shared encoder) counts as one output a
    // destination it reached, each with its own figures; else each
    // session is its own output.
    explicit TakeLosses(std::vector<OutputKind> kinds, DestinationName destination = {});

    // A take starts at `nowMs` (ms since 1970): sessions of the kinds started
    // since belong to it.
    void begin(double nowMs);
    // Its figures so far, output by output (the running and stopping
    // sessions of the take, and those that finished): the one that lost the
    // largest part of its frames.
    FrameTally now(const OutputSessions& sessions) const;
    // A session finished with `stats`: true when it was the take's last one,
    // `final` then holding the take's figures, output by output.
    bool finished(const OutputEntry& entry, const enc::SessionStats& stats, const OutputSessions& sessions,
                  std::vector<OutputTally>& final);

private:
    bool ofTake(const OutputEntry& entry) const;
    // The take's figures of one of its sessions, output by output.
    void add(OutputTallies& tallies, const OutputEntry& entry, const enc::SessionStats& stats) const;

    std::vector<OutputKind> kinds_;
    DestinationName destination_;
    double startMs_ = 0;
    OutputTallies done_;  // the take's sessions that have finished
};

// One output of a take that ended by itself, as its file said why:
// "<file>: <reason>[; the file keeps its first <n> s][; <what to do>]".
struct OutputFailure {
    std::string name;  // "Recording", "Recording 2"
    std::string message;
};

// Why a take ended by itself, for the REC clock and the Record button: one
// output's message as it stands; several of one reason in one sentence
// whose every output's kept length follows the reason, what to do once
// ("disk/a.mp4, disk/b.mp4: No space left on device; Recording keeps its
// first 12.3 s, Recording 2 its first 11.9 s; free some space …"); of
// other reasons, each after its name, joined by "; ". Empty for none.
std::string takeFailureText(const std::vector<OutputFailure>& failures);

// "98337 of 120583 frames dropped (82 %)" for a take of one output; with
// several, those that lost frames, each after its name:
// "Recording 2: 3 of 1000 frames dropped (0.3 %)", joined by "; ", and
// those that lost the same together: "Recording and Recording 2: 3 of 1000
// frames dropped (0.3 %) each". Empty when none lost any.
std::string takeLossText(const std::vector<OutputTally>& outputs);

}  // namespace kvn
