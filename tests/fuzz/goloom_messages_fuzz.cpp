// What a Telemost media server sends on the signalling channel: one text
// as the session parses it, each of its parts read by the reader its name
// selects (and every part by each reader, whatever its name). Nothing may
// crash, throw or cast a number out of range (the sanitizers watch); the
// ping interval is held within 1 to 30 s, the ICE servers are an array or none,
// no participant is without an id or the client itself, and a slot
// assignment for an older request is passed over.
#include "fuzz_check.h"
#include "meetings/telemost/goloom_messages.h"
#include "model/json.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

namespace {

using namespace kvn::telemost;
using kvn::fuzz::check;

void readAll(const kvn::Json& payload)
{
    const ServerHello hello = readServerHello(payload);
    check(hello.pingMs >= 1000 && hello.pingMs <= 30000 && (hello.iceServers.isNull() || hello.iceServers.get().is_array()));
    (void)serverErrorText(payload);
    if (const auto refusal = ackRefusal(payload))
        check(refusal->first != "OK");
    (void)readSubscriberOffer(payload);
    (void)readRemoteCandidate(payload);
    for (const GoloomParticipant& p : readDescriptions(payload, "me"))
        check(!p.id.empty() && p.id != "me" && p.networkScore != kUnratedScore);
    (void)readRemovedIds(payload);
    (void)readQualityReports(payload);
    const auto slots = readSlotsConfig(payload, 3);
    const kvn::Json& key = payload.is_object() && payload.contains("key") ? payload["key"] : kvn::Json();
    if (key.is_number_integer() && key != 0 && key != 3)
        check(!slots);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const kvn::Json message = kvn::tryParseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (message.is_discarded())
        return 0;
    readAll(message);
    if (message.is_object())
        for (const auto& [name, payload] : message.items())
            readAll(payload);
    return 0;
}
