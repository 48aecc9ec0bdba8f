// The production's output status fields as the families write them, the
// statistics document, and the console traces of KVN_OUTPUTS_STATS.
#include "model/json.h"
#include "model/outputs_status_pin.h"
#include "model/production_state.h"
#include "model/store.h"
#include "outputs/encoder/session.h"
#include "outputs/outputs.h"
#include "sources/url_redaction.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

namespace kvn {

namespace {

// One digit per flag with the first flag leftmost: true, false, true gives "101", and an empty
// list gives an empty text.
std::string flagText(const std::vector<bool>& flags)
{
    std::string text;
    for (bool flag : flags)
        text += flag ? '1' : '0';
    return text;
}

}  // namespace

// Lets each family write its fields into one copy of the status and stores that copy in a single
// patch, so a half-updated status never reaches the store.
void Outputs::refreshFlags()
{
    // While the outputs close or the status is pinned, the stored status stays as it is.
    if (closing_ || outputsStatusPinned())
        return;
    Store& store = *services_.store;
    const OutputsStatus& now = store.state.outputsStatus;
    // Starting from the current values keeps the fields that no family writes.
    OutputsStatus next = now;
    for (const FamilyEntry& entry : families_)
        entry.family->writeStatus(next);
    if (next == now)
        return;
    // The trace follows the flags; the frame counts move on every turn.
    OutputsStatus flagsBefore = now;
    // With the new counts copied in, the comparison below sees the other fields only. A turn that
    // just moves recordingFrames from 300 to 315 is still stored but prints no trace.
    flagsBefore.recordingFrames = next.recordingFrames;
    flagsBefore.recordingDropped = next.recordingDropped;
    flagsBefore.streamingFrames = next.streamingFrames;
    flagsBefore.streamingDropped = next.streamingDropped;
    const bool flagsChanged = !(flagsBefore == next);
    // `now` refers into the store, so both comparisons with the old status must come before this
    // patch.
    store.patch([&next](ProductionState& state) { state.outputsStatus = next; }, false);
    if (flagsChanged && statsTimer_.isActive()) {
        std::printf("[outputs-state] recording=%d streaming=%s down=%s srt=%s srtConnected=%s external=%d "
                    "multiCorder=%d\n",
                    int(next.recording), flagText(next.streaming).c_str(), flagText(next.streamingDown).c_str(),
                    flagText(next.srt).c_str(), flagText(next.srtConnected).c_str(), int(next.external),
                    int(next.multiCorder));
        // Output to a pipe or a file is buffered in blocks; without the flush a trace could show
        // up long after the change.
        std::fflush(stdout);
    }
}

// Builds one object per session, each with its own list of sinks; without sessions the result is
// an empty array.
QString Outputs::statsJson() const
{
    Json sessions = Json::array();
    // Read once, so that the durations of all sessions refer to the same instant. A session
    // started at 1000 ms and read at 61000 ms has run for 60000 ms.
    const double now = enc::epochMs();
    for (const SessionInfo& info : sessions_.infos()) {
        Json sinks = Json::array();
        for (const enc::SinkStats& sink : info.stats.sinks)
            sinks.push_back({{"bytes", sink.bytes},
                             {"connectedMs", sink.connectedMs},
                             {"dropped", sink.dropped},
                             {"error", redactAddresses(sink.error)},
                             {"kbps", sink.kbps},
                             {"label", sink.label},
                             {"lossPct", sink.lossPct},
                             {"reconnects", sink.reconnects},
                             {"rttMs", sink.rttMs},
                             {"status", sink.status},
                             {"tag", sink.tag},
                             {"target", sink.target}});
        sessions.push_back({{"audio", info.audio},
                            {"audioEncoder", info.stats.audioEncoder},
                            {"bytes", info.stats.bytes},
                            {"codec", info.codec},
                            {"dropped", info.stats.dropped},
                            {"durationMs", now - info.startMs},
                            {"encoder", info.stats.encoder},
                            {"file", info.file},
                            {"fileBytes", info.fileBytes},
                            {"fps", info.stats.fps},
                            {"frames", info.stats.frames},
                            {"id", info.id},
                            {"index", info.index},
                            {"kbps", info.stats.kbps},
                            {"kind", outputKindName(info.kind)},
                            {"name", info.name},
                            {"resolution", info.resolution},
                            {"sinks", sinks},
                            {"source", info.source},
                            {"startMs", info.startMs},
                            {"target", info.target}});
    }
    return QString::fromStdString(dumpJson(sessions));
}

void Outputs::traceStats()
{
    // Without a running session nothing is printed, not even the capture feeds.
    if (sessions_.running().empty())
        return;
    // The temporary byte array lives until the end of this statement, so its data pointer is valid
    // for the whole print.
    std::printf("[outputs-stats] %s\n", statsJson().toUtf8().constData());
    // The casts match %lld, whatever integer type the counters have.
    for (const CaptureFeed& feed : pictures_.feeds())
        std::printf("[outputs-capture] %s ticks=%lld missed=%lld\n", feed.name.c_str(), (long long)feed.ticks,
                    (long long)feed.missed);
    std::fflush(stdout);
}

}  // namespace kvn
