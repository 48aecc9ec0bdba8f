// What the MTS Link media server sends on the media channel, from any
// bytes: a message read as the channel reads it (a JSON object), then its
// switchers. Nothing may crash or throw; a slot's stream never keeps an
// "-alias" suffix.
#include "meetings/mtslink/mtslink_client.h"
#include "model/json.h"

#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const kvn::Json message = kvn::tryParseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!message.is_object())
        return 0;
    const std::optional<kvn::mtslink::Switchers> read = kvn::mtslink::readSwitchers(message);
    if (!read)
        return 0;
    for (const std::string& stream : read->streams)
        if (stream.find("-alias") != std::string::npos)
            std::abort();
    return 0;
}
