// A relay's answers, from any bytes (the relay is a service on the
// internet), read as the host's relay steps read them: the first two bytes
// are the status, the rest the answer's body. The register answer's Call
// ID, a POST's error text, the poll answer (a refusal, a failure, or the
// ICE servers and the messages handed on), each join and hang-up read as
// the guest's own would be. Nothing may crash or throw; every text read
// can be written again.
#include "fuzz_check.h"
#include "meetings/call/guest_messages.h"
#include "model/json.h"

#include <cstdint>
#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kvn::call;
    using kvn::fuzz::check;
    if (size < 2)
        return 0;
    // The statuses the steps tell apart, and any other.
    static constexpr int kStatuses[] = {0, -1, 200, 403, 404, 500};
    const int status = data[0] < 6 ? kStatuses[data[0]] : data[0] * 4;
    const bool failed = data[1] & 1;
    kvn::Json answer = kvn::tryParseJson(std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2));
    if (answer.is_discarded())
        answer = kvn::Json();  // an answer that is no JSON reads as null
    kvn::Json written = kvn::Json::array();
    written.push_back(postError(failed, answer, "transport"));
    if (const std::optional<std::string> id = registeredCallId(status, answer)) {
        check(status == 200 && answerIsOk(answer) && !id->empty());
        written.push_back(*id);
    }
    const RelayPoll poll = readRelayPoll(status, answer);
    check(poll.kind != RelayPoll::Kind::Online || (status == 200 && answerIsOk(answer)));
    check(poll.kind == RelayPoll::Kind::Online || (poll.messages.empty() && !poll.ice));
    written.push_back(poll.refusal);
    if (poll.ice)
        for (const IceServer& server : *poll.ice)
            written.push_back({server.url, server.username, server.credential});
    for (const kvn::Json& message : poll.messages) {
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
