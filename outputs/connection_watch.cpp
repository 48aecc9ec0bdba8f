#include "outputs/connection_watch.h"

namespace kvn {

namespace {
constexpr int kGoodChecksToRecover = 3;
constexpr int kLostToastMs = 8000;
constexpr int kBackToastMs = 4000;
}  // namespace

bool ConnectionWatch::check(const std::vector<LinkSample>& samples, const std::function<bool(int)>& streaming,
                            const std::function<bool(int)>& srtRuns, std::vector<LinkNotice>& notices)
{
    std::array<bool, 5> down{};
    std::array<bool, 4> connected{};
    for (const LinkSample& sample : samples) {
        for (const LinkSample::Sink& sink : sample.sinks) {
            const bool running = sink.status == "Running";
            if (sample.kind == "stream" && !running && sink.tag >= 0 && sink.tag < 5)
                down[std::size_t(sink.tag)] = true;
            if (sample.kind == "srt" && running && sample.index >= 0 && sample.index < 4)
                connected[std::size_t(sample.index)] = true;
        }
    }
    for (std::size_t i = 0; i < 5; ++i) {
        const std::string stream = "Stream " + std::to_string(i + 1);
        if (!streaming(int(i))) {
            streamState[i] = 0;
        } else if (down[i]) {
            recoveryChecks[i] = 0;
            if (streamState[i] == 1) {
                streamState[i] = 2;
                notices.push_back({stream + ": the connection is lost, reconnecting", kLostToastMs});
            }
        } else if (streamState[i] == 2) {
            if (++recoveryChecks[i] < kGoodChecksToRecover) {
                down[i] = true;
            } else {
                streamState[i] = 1;
                recoveryChecks[i] = 0;
                notices.push_back({stream + ": connected again", kBackToastMs});
            }
        } else {
            streamState[i] = 1;
        }
    }
    for (std::size_t i = 0; i < 4; ++i) {
        if (connected[i] == srtConnected[i])
            continue;
        const std::string output = "SRT Output " + std::to_string(i + 1);
        if (connected[i])
            notices.push_back({output + ": connected", 0});
        else if (srtRuns(int(i)))
            notices.push_back({output + ": disconnected", 0});
    }
    if (down == streamDown && connected == srtConnected)
        return false;
    streamDown = down;
    srtConnected = connected;
    return true;
}

}  // namespace kvn
