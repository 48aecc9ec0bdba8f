// The Zoom plug-in's JSON messages, from any bytes: read as the reader
// thread reads a JSON frame, then every member a handler acts on (the
// participants, the speaker, the languages, a block request, texts,
// flags and numbers). Nothing may crash or throw; a block asked for is of
// a real stream and within the largest block, and every text can be
// written again.
#include "meetings/zoom/plugin_message_fields.h"
#include "meetings/zoom/plugin_protocol.h"

#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kvn::zoom;
    const std::optional<kvn::Json> message = readMessageObject(std::vector<std::uint8_t>(data, data + size));
    if (!message)
        return 0;
    kvn::Json written = kvn::Json::array();
    for (const Participant& p : readParticipants(*message))
        written.push_back({p.id, p.name, p.host, p.muted});
    written.push_back(readActiveSpeaker(*message));
    for (const std::string& language : readLanguages(*message))
        written.push_back(language);
    if (const std::optional<BlockNeed> need = readBlockNeed(*message))
        if (need->stream == 0 || need->bytes > kLargestBlock)
            std::abort();
    for (const char* key : {"t", "state", "error", "meeting", "topic", "reason", "from", "text", "name"})
        written.push_back(textOf(*message, key));
    written.push_back({intOf(*message, "protocol", 0), intOf(*message, "code", 0), intOf(*message, "w", 0),
                       intOf(*message, "h", 0), int64Of(*message, "ms", 0), boolOf(*message, "granted", false)});
    (void)compactJson(written);
    return 0;
}
