#include "meetings/jitsi/bridge_messages.h"

#include <nlohmann/json.hpp>

namespace kvn::jitsi {

namespace {

std::string textOf(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::uint32_t numberOf(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer())
        return 0;
    const auto n = it->get<std::int64_t>();
    return n > 0 && n <= 0xFFFFFFFFLL ? std::uint32_t(n) : 0;
}

void readSources(const Json& message, bool video, std::vector<BridgeSource>& out)
{
    const auto list = message.find("mappedSources");
    if (list == message.end() || !list->is_array())
        return;
    for (const Json& entry : *list) {
        if (!entry.is_object())
            continue;
        BridgeSource source;
        source.ssrc = numberOf(entry, "ssrc");
        source.owner = textOf(entry, "owner");
        if (video) {
            source.rtx = numberOf(entry, "rtx");
            source.name = textOf(entry, "source");
            const bool named = source.name.find("-v") != std::string::npos && !source.name.ends_with("-v0");
            source.desktop = textOf(entry, "videoType") == "DESKTOP" || named;
        }
        out.push_back(std::move(source));
    }
}

}  // namespace

BridgeMessage readBridgeMessage(const Json& message)
{
    BridgeMessage out;
    if (!message.is_object())
        return out;
    out.colibriClass = textOf(message, "colibriClass");
    if (out.colibriClass == "VideoSourcesMap") {
        out.kind = BridgeMessage::Kind::VideoSources;
        readSources(message, true, out.sources);
    } else if (out.colibriClass == "AudioSourcesMap") {
        out.kind = BridgeMessage::Kind::AudioSources;
        readSources(message, false, out.sources);
    } else if (out.colibriClass == "DominantSpeakerEndpointChangeEvent") {
        out.kind = BridgeMessage::Kind::DominantSpeaker;
        out.speaker = textOf(message, "dominantSpeakerEndpoint");
    }
    return out;
}

}  // namespace kvn::jitsi
