// What the MTS Link service says of who is in the meeting and what its
// media server forwards, from any bytes: a JSON object whose
// "conferences" and "screens" are the participant poll's two answers,
// "switchers" a list of the media channel's messages and "wanted" the
// window's targets, read and acted on as the client does. Nothing may
// crash or throw; at most 8 cameras are pinned, each once and in order,
// each a wanted participant's camera; a screen is played only for a
// wanted participant sharing it; a slot shows only a pinned stream's owner.
#include "fuzz_check.h"
#include "meetings/mtslink/mtslink_client.h"
#include "model/json.h"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kvn::mtslink;
    using kvn::fuzz::check;
    const kvn::Json input = kvn::tryParseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!input.is_object())
        return 0;
    const auto member = [&](const char* key) { return input.contains(key) ? input[key] : kvn::Json(); };
    std::string mainSpeaker;
    std::vector<std::string> slots(4);
    const kvn::Json switchers = member("switchers");
    if (switchers.is_array())
        for (const kvn::Json& message : switchers)
            if (std::optional<Switchers> read = readSwitchers(message)) {
                for (std::size_t i = 0; i < slots.size(); ++i)
                    slots[i] = i < read->streams.size() ? read->streams[i] : std::string();
                mainSpeaker = read->mainSpeaker;
            }
    const Roster roster = readRoster(member("conferences"), member("screens"), "me", mainSpeaker);
    std::map<std::string, int> wanted;
    const kvn::Json targets = member("wanted");
    if (targets.is_object())
        for (const auto& [key, height] : targets.items())
            wanted[key] = height.is_number_integer() ? 1 : 0;
    const StreamTargets chosen = chooseTargets(roster.participants, wanted);
    check(chosen.pins.size() <= StreamTargets::kMostPins && std::is_sorted(chosen.pins.begin(), chosen.pins.end()) &&
          std::adjacent_find(chosen.pins.begin(), chosen.pins.end()) == chosen.pins.end());
    const auto wantedParticipant = [&](const std::string& key, auto holds) {
        return std::any_of(roster.participants.begin(), roster.participants.end(),
                           [&](const MtsLink::Participant& p) { return wanted.count(key.empty() ? p.id : key) && holds(p); });
    };
    for (const std::string& pin : chosen.pins)
        check(wantedParticipant({}, [&](const MtsLink::Participant& p) { return p.video && p.cameraStream == pin; }));
    for (const auto& screen : chosen.screens)
        check(wantedParticipant(screen.second + "#share", [&](const MtsLink::Participant& p) {
            return p.id == screen.second && p.sharing && p.screenStream == screen.first;
        }));
    for (const std::string& stream : slots)
        if (const std::optional<MtsLink::StreamOwner> owner = slotOwner(roster.streamOwners, chosen.pins, stream))
            check(std::binary_search(chosen.pins.begin(), chosen.pins.end(), stream) && !owner->id.empty());
    return 0;
}
