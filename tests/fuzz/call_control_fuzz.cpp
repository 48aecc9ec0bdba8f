// What a call's peer sends on the control channel, from any bytes: the
// text read by the one JSON reader, then as a message by its type. Nothing
// may crash or throw; a chat line is valid UTF-8 of at most 1000 bytes,
// and the video settings a host sends read back as JSON.
#include "meetings/call/guest_messages.h"
#include "model/json.h"

#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvn::Json message;
    try {
        message = kvn::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const std::exception&) {
        return 0;  // dropped
    }
    if (!message.is_object())
        return 0;
    const kvn::call::ControlMessage control = kvn::call::readControlMessage(message);
    if (control.chat.size() > kvn::call::kChatBytes || (control.kind != kvn::call::ControlKind::Chat && !control.chat.empty()))
        std::abort();
    (void)kvn::dumpJson(kvn::Json{{"text", control.chat}});  // throws on a character cut in two
    if (control.video)
        (void)kvn::parseJson(*control.video);
    return 0;
}
