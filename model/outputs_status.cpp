/*
 * Answers questions about the outputs' run-time status and writes it as JSON. The stream functions
 * share one reading of the parallel lists: a stream is on air, down, or neither, and bitAt takes a
 * slot beyond a list's end as false.
 */
#include "model/outputs_status.h"

#include "model/json_fields.h"
#include "model/outputs_status_pin.h"

#include <algorithm>
#include <cstdio>

namespace kvn {

// The reference leads to one flag for the whole process, so callers both read and set it through
// this call.
bool& outputsStatusPinned()
{
    static bool pinned = false;
    return pinned;
}

void to_json(Json& j, const OutputsStatus& r)
{
    j = Json::object();
    // Only the members named here are written; streamingReason and the frame counts, for example,
    // are not.
    KVN_FOR_EACH(KVN_WRITE_MEMBER, recording, recordingStart, external, streaming, streamingStart, multiCorder,
                 playList, playListIndex, fullscreen, srt, streamingDown, srtConnected, ndiOff, omtOff,
                 fullscreenOn)
}

std::string droppedFramesText(std::int64_t dropped, std::int64_t frames)
{
    // No frames gives a share of 0 instead of a division by zero, shown as "<0.1".
    const double share = frames > 0 ? 100.0 * double(dropped) / double(frames) : 0.0;
    char shown[32];
    if (share >= 10)
        std::snprintf(shown, sizeof shown, "%.0f", share);
    else if (share >= 0.1)
        std::snprintf(shown, sizeof shown, "%.1f", share);
    else
        std::snprintf(shown, sizeof shown, "<0.1");
    return std::to_string(dropped) + " of " + std::to_string(frames) + " frames dropped (" + shown + " %)";
}

std::string errorReason(const std::string& error)
{
    const std::size_t colon = error.rfind(": ");
    return colon == std::string::npos ? error : error.substr(colon + 2);
}

namespace {
bool bitAt(const std::vector<bool>& bits, std::size_t i) { return i < bits.size() && bits[i]; }
}  // namespace

StreamLink streamLink(const OutputsStatus& status, std::size_t slot)
{
    // On air is tested first and wins should both bits be set.
    if (bitAt(status.streaming, slot))
        return StreamLink::OnAir;
    if (!bitAt(status.streamingDown, slot))
        return StreamLink::Off;
    const std::string reason = slot < status.streamingReason.size() ? status.streamingReason[slot] : std::string();
    // The lost connection is recognised by its exact text, so whoever sets that reason must use
    // kConnectionLost; other wording would read as CannotConnect.
    return reason.empty() || reason == kConnectionLost ? StreamLink::Connecting : StreamLink::CannotConnect;
}

bool streamRuns(const OutputsStatus& status, std::size_t slot)
{
    return bitAt(status.streaming, slot) || bitAt(status.streamingDown, slot);
}

bool anyStreamRuns(const OutputsStatus& status)
{
    for (std::size_t i = 0; i < std::max(status.streaming.size(), status.streamingDown.size()); ++i)
        if (streamRuns(status, i))
            return true;
    return false;
}

std::string streamTrouble(const OutputsStatus& status)
{
    // A stream that is down without a reason is passed over, so a later one may be reported. Slot
    // 1 is shown as "Stream 2".
    for (std::size_t i = 0; i < status.streamingDown.size(); ++i)
        if (status.streamingDown[i] && i < status.streamingReason.size() && !status.streamingReason[i].empty())
            return "Stream " + std::to_string(i + 1) + ": " + status.streamingReason[i];
    return {};
}

}  // namespace kvn
