// What the client asks of the media server for the streams the window
// wants, and whose picture each receive slot shows. Pure; apart from the
// client so that the fuzzer takes it alone.
#include "meetings/mtslink/mtslink_client.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace kvn::mtslink {

namespace {

constexpr std::string_view kShareSuffix = "#share";

}  // namespace

StreamTargets chooseTargets(const std::vector<MtsLink::Participant>& participants, const std::map<std::string, int>& wanted)
{
    StreamTargets out;
    // One pass over each list: a large meeting wanted whole stays linear.
    std::unordered_multimap<std::string_view, const MtsLink::Participant*> byId;
    byId.reserve(participants.size());
    for (const MtsLink::Participant& p : participants)
        byId.emplace(p.id, &p);
    for (const auto& [target, height] : wanted) {
        const bool screen = target.size() > kShareSuffix.size() && target.ends_with(kShareSuffix);
        const std::string_view id =
            screen ? std::string_view(target).substr(0, target.size() - kShareSuffix.size()) : std::string_view(target);
        const auto [from, to] = byId.equal_range(id);
        for (auto it = from; it != to; ++it) {
            const MtsLink::Participant& p = *it->second;
            if (screen && p.sharing && !p.screenStream.empty())
                out.screens[p.screenStream] = p.id;
            else if (!screen && p.video && !p.cameraStream.empty())
                out.pins.push_back(p.cameraStream);
        }
    }
    std::sort(out.pins.begin(), out.pins.end());
    out.pins.erase(std::unique(out.pins.begin(), out.pins.end()), out.pins.end());
    if (out.pins.size() > StreamTargets::kMostPins)
        out.pins.resize(StreamTargets::kMostPins);
    return out;
}

std::optional<MtsLink::StreamOwner> slotOwner(const std::map<std::string, MtsLink::StreamOwner>& owners,
                                              const std::vector<std::string>& pins, const std::string& stream)
{
    const auto found = owners.find(stream);
    if (found == owners.end() || !std::binary_search(pins.begin(), pins.end(), stream))
        return std::nullopt;
    return found->second;
}

}  // namespace kvn::mtslink
