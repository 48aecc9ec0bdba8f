// What the video bridge sends on its data channel, from any bytes: a text
// read as the channel reads it (a JSON object, nesting capped), then as a
// message by its class. Nothing may crash or throw; sources come only
// with the two sources maps, a sound source names no video facts.
#include "meetings/jitsi/bridge_messages.h"

#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kvn::jitsi;
    kvn::Json message;
    try {
        message = kvn::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const std::exception&) {
        return 0;
    }
    if (!message.is_object())
        return 0;
    const BridgeMessage read = readBridgeMessage(message);
    const bool maps = read.kind == BridgeMessage::Kind::VideoSources || read.kind == BridgeMessage::Kind::AudioSources;
    if (!maps && !read.sources.empty())
        std::abort();
    if (read.kind == BridgeMessage::Kind::AudioSources)
        for (const BridgeSource& source : read.sources)
            if (source.rtx != 0 || !source.name.empty() || source.desktop)
                std::abort();
    return 0;
}
