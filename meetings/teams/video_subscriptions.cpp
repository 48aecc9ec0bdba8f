#include "meetings/teams/video_subscriptions.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace kvn::teams {

namespace {

const std::string kShare = "#share";
constexpr int kShareHeight = 1080;
constexpr int kLeastHeight = 180, kMostHeight = 1080;

Json pictureRequest(const SlotSubscription& slot, int height, std::int32_t sequence)
{
    const int fs = maxFrameSize(height);
    const Json params{{"max-fs", fs}, {"max-mbps", fs * 30}, {"max-fps", 3000}, {"profile-level-id", "64001f"}};
    return {{"type", "sr"},
            {"controlVideoStreaming",
             {{"sequenceNumber", sequence},
              {"controlInfo", {{"sourceId", slot.source}, {"streamMsid", slot.streamId}, {"fmtParams", Json::array({params})}}}}}};
}

}  // namespace

int maxFrameSize(int height) { return ((height * 16 / 9 + 15) / 16) * ((height + 15) / 16); }

std::vector<WantedStream> wantedStreams(const std::map<std::string, int>& wanted,
                                        const std::map<std::string, SourceView>& roster)
{
    std::vector<WantedStream> out;
    for (const auto& [key, height] : wanted) {
        const bool share = key.size() > kShare.size() && key.compare(key.size() - kShare.size(), kShare.size(), kShare) == 0;
        const std::string id = share ? key.substr(0, key.size() - kShare.size()) : key;
        const auto it = roster.find(id);
        if (it == roster.end())
            continue;
        const std::int32_t source = share ? it->second.screen : it->second.camera;
        if (source < 0 || !(share ? it->second.sharing : it->second.cameraOn))
            continue;
        out.push_back({id, source, height, share});
    }
    return out;
}

std::vector<SlotReset> assignSlots(std::vector<SlotSubscription>& slots, const std::vector<WantedStream>& streams,
                                   bool ready, std::uint64_t& generation, std::int32_t& sequence, Json& requests)
{
    std::vector<const WantedStream*> taken(slots.size(), nullptr);
    std::vector<bool> placed(streams.size(), false);
    // Keeping: a stream stays in the slot that already shows it.
    for (size_t e = 0; e < streams.size(); ++e)
        for (size_t s = 0; s < slots.size(); ++s)
            if (!taken[s] && slots[s].share == streams[e].share && slots[s].source == streams[e].source &&
                slots[s].owner == streams[e].participant) {
                taken[s] = &streams[e];
                placed[e] = true;
                break;
            }
    // Filling: the others take the first free slot of their kind, or none.
    for (size_t e = 0; e < streams.size(); ++e)
        for (size_t s = 0; !placed[e] && s < slots.size(); ++s)
            if (!taken[s] && slots[s].share == streams[e].share) {
                taken[s] = &streams[e];
                placed[e] = true;
            }

    std::vector<SlotReset> resets;
    if (!requests.is_array())
        requests = Json::array();
    for (size_t s = 0; s < slots.size(); ++s) {
        SlotSubscription& slot = slots[s];
        const WantedStream* stream = taken[s];
        const std::string owner = stream ? stream->participant : std::string();
        const std::int32_t source = stream ? stream->source : -1;
        if (owner != slot.owner || source != slot.source) {
            slot.owner = owner;
            slot.source = source;
            slot.generation = ++generation;
            resets.push_back({s, slot.generation, !owner.empty()});
        }
        if (!stream || !ready)
            continue;
        const int height = stream->share ? kShareHeight : std::clamp(stream->height, kLeastHeight, kMostHeight);
        if (slot.requestedSource == source && slot.requestedHeight == height)
            continue;
        slot.requestedSource = source;
        slot.requestedHeight = height;
        requests.push_back(pictureRequest(slot, height, ++sequence));
    }
    return resets;
}

}  // namespace kvn::teams
