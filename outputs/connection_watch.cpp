/*
 * Folds one look at the sinks into a flag per link, steps the state kept from the previous check,
 * and reports whether anything visible changed. A stream is down as soon as one of its sinks is
 * not running, while an SRT output is connected as soon as one is. Both compare against their own
 * arrays, so the same watch object must serve successive checks.
 */
#include "outputs/connection_watch.h"
#include "model/outputs_status.h"

namespace kvn {

namespace {
constexpr int kGoodChecksToRecover = 3;
constexpr int kLostToastMs = 8000;
constexpr int kBackToastMs = 4000;
constexpr const char* kLost = kConnectionLost;
}  // namespace

bool StreamLinkWatch::check(const std::vector<LinkSink>& sinks, const std::function<bool(int)>& streaming,
                            std::vector<LinkNotice>& notices)
{
    std::array<bool, 5> down{};
    std::array<std::string, 5> errors{};
    for (const LinkSink& sink : sinks)
        if (sink.status != "Running" && sink.tag >= 0 && sink.tag < 5) {
            down[std::size_t(sink.tag)] = true;
            if (!sink.error.empty())
                errors[std::size_t(sink.tag)] = sink.error;
        }
    std::array<std::string, 5> why{};
    for (std::size_t i = 0; i < 5; ++i) {
        const std::string stream = "Stream " + std::to_string(i + 1);
        if (!streaming(int(i))) {
            streamState[i] = 0;
        } else if (down[i]) {
            // Any bad check restarts the count, so good checks must be consecutive; a count left
            // by a stopped stream is cleared here too.
            recoveryChecks[i] = 0;
            if (streamState[i] == 1) {
                streamState[i] = 2;
                notices.push_back({stream + ": " + kLost, kLostToastMs});
            } else if (streamState[i] == 0 && !errors[i].empty()) {
                // Without an error text the state stays 0, with no notice or reason: the first
                // connection is still being made.
                streamState[i] = 3;
                notices.push_back({stream + " cannot connect: " + errorReason(errors[i]), kLostToastMs});
            }
            if (streamState[i] == 2)
                why[i] = kLost;
            else if (streamState[i] == 3)
                why[i] = errorReason(errors[i].empty() ? reasons[i] : errors[i]);
        } else if (streamState[i] == 2) {
            // After a loss, good checks one and two still report the stream down; the third sets
            // state 1 and announces it.
            if (++recoveryChecks[i] < kGoodChecksToRecover) {
                down[i] = true;
                why[i] = kLost;
            } else {
                streamState[i] = 1;
                recoveryChecks[i] = 0;
                notices.push_back({stream + ": connected again", kBackToastMs});
            }
        } else {
            if (streamState[i] == 3)
                notices.push_back({stream + ": connected", kBackToastMs});
            streamState[i] = 1;
        }
    }
    if (down == streamDown && why == reasons)
        return false;
    streamDown = down;
    reasons = why;
    return true;
}

bool SrtLinkWatch::check(const std::vector<Output>& outputs, const std::function<bool(int)>& srtRuns,
                         std::vector<LinkNotice>& notices)
{
    std::array<bool, 4> connected{};
    for (const Output& output : outputs)
        for (const LinkSink& sink : output.sinks)
            if (sink.status == "Running" && output.index >= 0 && output.index < 4)
                connected[std::size_t(output.index)] = true;
    for (std::size_t i = 0; i < 4; ++i) {
        if (connected[i] == srtConnected[i])
            continue;
        const std::string output = "SRT Output " + std::to_string(i + 1);
        // An output whose session is gone was stopped, so it gets no disconnect line, yet the
        // change is still stored and returned.
        if (connected[i])
            notices.push_back({output + ": connected", 0});
        else if (srtRuns(int(i)))
            notices.push_back({output + ": disconnected", 0});
    }
    if (connected == srtConnected)
        return false;
    srtConnected = connected;
    return true;
}

}  // namespace kvn
