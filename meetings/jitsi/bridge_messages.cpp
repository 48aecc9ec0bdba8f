/*
 * Turns a parsed bridge message into a plain record by its "colibriClass", without throwing on
 * members that are missing or of the wrong type: they come out as 0 or empty. readBridgeMessage
 * picks the kind, and readSources fills the list for the video and audio maps.
 */
#include "meetings/jitsi/bridge_messages.h"

#include "meetings/common/json_members.h"

#include <nlohmann/json.hpp>

namespace kvn::jitsi {

namespace {

using meeting::textOf;

// An SSRC: a number from 1 to 2^32 - 1, else 0.
std::uint32_t numberOf(const Json& object, const char* key)
{
    // Checked in 64 bits before narrowing: 4294967297 would otherwise wrap to 1 and point at a
    // wrong stream.
    const std::uint64_t n = meeting::uint64Of(object, key, 0);
    return n <= 0xFFFFFFFFULL ? std::uint32_t(n) : 0;
}

void readSources(const Json& message, bool video, std::vector<BridgeSource>& out)
{
    const auto list = message.find("mappedSources");
    if (list == message.end() || !list->is_array())
        return;
    for (const Json& entry : *list) {
        // Entries that are no objects are skipped, but an object with a bad "ssrc" is kept with 0,
        // so the caller must expect that.
        if (!entry.is_object())
            continue;
        BridgeSource source;
        source.ssrc = numberOf(entry, "ssrc");
        source.owner = textOf(entry, "owner");
        if (video) {
            source.rtx = numberOf(entry, "rtx");
            source.name = textOf(entry, "source");
            // "ab-v1" counts as a share whatever its "videoType"; "ab-v0", or a name without "-v",
            // leaves the decision to the type.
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
    // Kept for unknown classes too, so the caller can still tell them apart when the kind is
    // Other.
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
