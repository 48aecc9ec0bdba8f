// A relay's answers, from any bytes (the relay is a service on the
// internet): the register answer's Call ID, the poll answer's ICE servers
// and its messages, each join and hang-up read as the guest's own would
// be. Nothing may crash or throw; every text read can be written again.
#include "meetings/call/guest_messages.h"
#include "model/json.h"

#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kvn::call;
    kvn::Json answer;
    try {
        answer = kvn::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const std::exception&) {
        return 0;  // an answer that is no JSON reads as null
    }
    kvn::Json written = kvn::Json::array();
    written.push_back(memberText(answer, "id"));
    written.push_back(memberText(answer, "error"));
    if (const auto ice = relayIceServers(answer))
        for (const IceServer& server : *ice)
            written.push_back({server.url, server.username, server.credential});
    if (const auto messages = answer.find("messages"); answer.is_object() && messages != answer.end() &&
                                                        messages->is_array())
        for (const kvn::Json& message : *messages) {
            const RelayMessage relayed = readRelayMessage(message);
            if (!message.is_object() && relayed.kind != RelayMessage::Kind::Other)
                std::abort();
            written.push_back({relayed.rid, relayed.peer});
            if (relayed.kind == RelayMessage::Kind::Join)
                written.push_back(readJoinRequest(message).name);
            else if (relayed.kind == RelayMessage::Kind::Hangup)
                written.push_back(readHangupRequest(message).id);
        }
    (void)kvn::dumpJson(written);
    return 0;
}
