#include "outputs/take_losses.h"

#include "outputs/encoder/session.h"
#include "outputs/output_sessions.h"

#include <algorithm>

namespace kvn {

FrameTally sessionTally(const enc::SessionStats& stats)
{
    std::int64_t sinksDropped = 0;
    std::int64_t worstSink = 0;
    for (const enc::SinkStats& sink : stats.sinks) {
        sinksDropped += sink.dropped;
        // One that never connected lost the take, which its stop tells.
        if (sink.connectedMs > 0)
            worstSink = std::max(worstSink, sink.dropped);
    }
    FrameTally tally;
    tally.frames = std::max(stats.takeFrames, stats.frames);
    tally.dropped = std::clamp<std::int64_t>(stats.dropped - sinksDropped + worstSink, 0, tally.frames);
    tally.edges = std::min(stats.edgeDropped, tally.dropped);
    return tally;
}

void FrameTally::add(const FrameTally& other)
{
    frames += other.frames;
    dropped += other.dropped;
    edges += other.edges;
}

TakeLosses::TakeLosses(std::vector<OutputKind> kinds) : kinds_(std::move(kinds)) {}

void TakeLosses::begin(double nowMs)
{
    startMs_ = nowMs;
    done_ = {};
}

bool TakeLosses::ofTake(const OutputEntry& entry) const
{
    return startMs_ > 0 && entry.startMs >= startMs_
           && std::find(kinds_.begin(), kinds_.end(), entry.kind) != kinds_.end();
}

FrameTally TakeLosses::now(const OutputSessions& sessions) const
{
    FrameTally tally = done_;
    for (const auto* list : {&sessions.running(), &sessions.finishing()})
        for (const std::shared_ptr<OutputEntry>& entry : *list)
            if (entry->session && ofTake(*entry))
                tally.add(sessionTally(entry->session->stats()));
    return tally;
}

bool TakeLosses::finished(const OutputEntry& entry, const enc::SessionStats& stats, const OutputSessions& sessions,
                          FrameTally& final)
{
    if (!ofTake(entry))
        return false;
    done_.add(sessionTally(stats));
    for (const auto* list : {&sessions.running(), &sessions.finishing()})
        for (const std::shared_ptr<OutputEntry>& other : *list)
            if (other.get() != &entry && ofTake(*other))
                return false;
    final = done_;
    startMs_ = 0;  // over: later sessions start a take of their own
    return true;
}

}  // namespace kvn
