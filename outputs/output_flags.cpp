// The production's output status fields kept in step with the sessions,
// the statistics document, and the console traces of KVN_OUTPUTS_STATS.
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

std::string flagText(const std::vector<bool>& flags)
{
    std::string text;
    for (bool flag : flags)
        text += flag ? '1' : '0';
    return text;
}

}  // namespace

void Outputs::refreshFlags()
{
    if (closing_ || outputsStatusPinned())
        return;
    Store& s = store();
    const OutputsStatus& now = s.state.outputsStatus;
    OutputsStatus next = now;
    next.recording = hasSession("record", -1) || hasSession("record2", -1);
    next.streaming.assign(std::max<std::size_t>(now.streaming.size(), 5), false);
    for (std::size_t i = 0; i < next.streaming.size(); ++i)
        next.streaming[i] = isStreaming(int(i));
    next.srt.assign(std::max<std::size_t>(now.srt.size(), 4), false);
    for (std::size_t i = 0; i < next.srt.size(); ++i)
        next.srt[i] = hasSession("srt", int(i));
    next.external = hasSession("external", -1) || externalOn_;
    next.multiCorder = hasSession("multicorder", -1);
    if (next.recording && !(now.recordingStart > 0)) {
        const auto startOf = [this](const char* kind) {
            const double ms = sessionStartMs(kind);
            return ms > 0 ? ms : enc::epochMs();
        };
        next.recordingStart = std::min(startOf("record2"), startOf("record"));
    }
    const bool anyStream = std::find(next.streaming.begin(), next.streaming.end(), true) != next.streaming.end();
    if (anyStream && !(now.streamingStart > 0))
        next.streamingStart = std::max(sessionStartMs("livelan"), sessionStartMs("stream"));
    // Lost and connected links as the connection notices last saw them.
    next.streamingDown.assign(next.streaming.size(), false);
    for (std::size_t i = 0; i < next.streamingDown.size() && i < connections_.streamDown.size(); ++i)
        next.streamingDown[i] = next.streaming[i] && connections_.streamDown[i];
    next.srtConnected.assign(next.srt.size(), false);
    for (std::size_t i = 0; i < next.srtConnected.size() && i < connections_.srtConnected.size(); ++i)
        next.srtConnected[i] = next.srt[i] && connections_.srtConnected[i];
    if (next == now)
        return;
    s.patch(
        [&next](ProductionState& state) {
            OutputsStatus& o = state.outputsStatus;
            o.recording = next.recording;
            o.streaming = next.streaming;
            o.srt = next.srt;
            o.external = next.external;
            o.multiCorder = next.multiCorder;
            o.streamingDown = next.streamingDown;
            o.srtConnected = next.srtConnected;
            o.recordingStart = next.recordingStart;
            o.streamingStart = next.streamingStart;
        },
        false);
    if (statsTimer_.isActive()) {
        std::printf("[outputs-state] recording=%d streaming=%s down=%s srt=%s srtConnected=%s external=%d "
                    "multiCorder=%d\n",
                    int(next.recording), flagText(next.streaming).c_str(), flagText(next.streamingDown).c_str(),
                    flagText(next.srt).c_str(), flagText(next.srtConnected).c_str(), int(next.external),
                    int(next.multiCorder));
        std::fflush(stdout);
    }
}

QString Outputs::statsJson() const
{
    Json sessions = Json::array();
    const double now = enc::epochMs();
    for (const SessionInfo& info : this->sessions()) {
        Json sinks = Json::array();
        for (const enc::SinkStats& sink : info.stats.sinks)
            sinks.push_back({{"bytes", sink.bytes},
                             {"connectedMs", sink.connectedMs},
                             {"dropped", sink.dropped},
                             {"error", maskSecrets(sink.error)},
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
                            {"kind", info.kind},
                            {"name", info.name},
                            {"resolution", info.resolution},
                            {"sinks", sinks},
                            {"source", info.source},
                            {"startMs", info.startMs},
                            {"target", info.target}});
    }
    return QString::fromStdString(sessions.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void Outputs::traceStats()
{
    if (running_.empty())
        return;
    std::printf("[outputs-stats] %s\n", statsJson().toUtf8().constData());
    {
        std::lock_guard lock(captureMutex_);
        for (const auto& [name, feed] : feeds_)
            std::printf("[outputs-capture] %s ticks=%lld missed=%lld\n", name.c_str(), (long long)feed.ticks,
                        (long long)feed.missed);
    }
    std::fflush(stdout);
}

}  // namespace kvn
