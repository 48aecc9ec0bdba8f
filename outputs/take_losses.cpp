#include "outputs/take_losses.h"

#include "outputs/encoder/session.h"
#include "outputs/output_sessions.h"

#include <algorithm>

namespace kvn {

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
            if (entry->session && ofTake(*entry)) {
                const enc::SessionStats stats = entry->session->stats();
                tally.frames += stats.frames;
                tally.dropped += stats.dropped;
                tally.edges += stats.edgeDropped;
            }
    return tally;
}

bool TakeLosses::finished(const OutputEntry& entry, const enc::SessionStats& stats, const OutputSessions& sessions,
                          FrameTally& final)
{
    if (!ofTake(entry))
        return false;
    done_.frames += stats.frames;
    done_.dropped += stats.dropped;
    done_.edges += stats.edgeDropped;
    for (const auto* list : {&sessions.running(), &sessions.finishing()})
        for (const std::shared_ptr<OutputEntry>& other : *list)
            if (other.get() != &entry && ofTake(*other))
                return false;
    final = done_;
    startMs_ = 0;  // over: later sessions start a take of their own
    return true;
}

}  // namespace kvn
