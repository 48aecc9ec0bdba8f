/*
 * Turns the signalling payloads, whose shape the server decides, into plain records for the
 * session. The readers look members up through shared helpers, test the type of what they find and
 * fall back to a default or skip the element, so a malformed part costs that part and not the
 * message. They keep no state and do not depend on one another's order. Where a caller must tell
 * "nothing to act on" from "an empty answer", as with slots and acknowledgements, the result is an
 * optional.
 */
#include "meetings/telemost/goloom_messages.h"

#include "meetings/common/json_members.h"
#include "meetings/telemost/signalling_text.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace kvn::telemost {

using meeting::flagOf;
using meeting::memberOf;
using meeting::textOf;

namespace {

// Used when the interval is absent or not a number; a number out of range is clamped instead.
constexpr int kDefaultPingMs = 5000;
constexpr int kMinPingMs = 1000;
constexpr int kMaxPingMs = 30000;

// Any JSON number, held to the range before it becomes an int: a float
// past int's range must not be cast.
int pingIntervalOf(const Json& value)
{
    // Clamped as a double and cast afterwards: 1e12 becomes 30000, and 0.5 becomes 1000.
    if (value.is_number_float())
        return int(std::clamp(value.get<double>(), double(kMinPingMs), double(kMaxPingMs)));
    // Must come before the signed test, which is true for unsigned numbers too. A value above the
    // signed 64-bit range read as signed would turn negative and clamp to 1000 instead of 30000.
    if (value.is_number_unsigned())
        return int(std::clamp<std::uint64_t>(value.get<std::uint64_t>(), kMinPingMs, kMaxPingMs));
    // Negative numbers end up here: -5 gives 1000.
    if (value.is_number_integer())
        return int(std::clamp<std::int64_t>(value.get<std::int64_t>(), kMinPingMs, kMaxPingMs));
    return kDefaultPingMs;
}

GoloomParticipant readParticipant(const Json& element)
{
    const Json& meta = memberOf(element, "meta");
    GoloomParticipant p;
    p.id = textOf(element, "id");
    p.name = textOf(meta, "name");
    // The element's own flag wins, then the one in "meta", then false. An explicit false in the
    // element therefore beats a true in "meta".
    p.sendAudio = flagOf(element, "sendAudio").value_or(flagOf(meta, "sendAudio").value_or(false));
    p.sendVideo = flagOf(element, "sendVideo").value_or(flagOf(meta, "sendVideo").value_or(false));
    p.sendSharing = flagOf(element, "sendSharing").value_or(false);
    p.networkScore = textOf(element, "networkScore");
    // Empty is the single mark for "no rating", which lets onUpdateDescription and
    // onUpsertDescription keep an earlier rating.
    if (p.networkScore == kUnratedScore)
        p.networkScore.clear();
    return p;
}

}  // namespace

ServerHello readServerHello(const Json& payload)
{
    ServerHello hello;
    const Json& servers = memberOf(memberOf(payload, "rtcConfiguration"), "iceServers");
    // Anything but an array leaves the member null, and onServerHello then puts an empty array in
    // its place.
    if (servers.is_array())
        hello.iceServers = JsonValue(servers);
    hello.pingMs = pingIntervalOf(memberOf(memberOf(payload, "pingPongConfiguration"), "pingInterval"));
    return hello;
}

std::string serverErrorText(const Json& payload)
{
    // A value that is not a string is shown as its JSON text, so a numeric code of 403 reads
    // "403".
    const auto said = [&](const char* key) {
        const Json& value = memberOf(payload, key);
        return value.is_string() ? value.get<std::string>() : wireText(value);
    };
    if (meeting::has(payload, "description"))
        return said("description");
    if (meeting::has(payload, "code"))
        return said("code");
    return wireText(payload);
}

std::optional<std::pair<std::string, std::string>> ackRefusal(const Json& ack)
{
    const Json& status = memberOf(ack, "status");
    // The default makes an acknowledgement without a code count as accepted.
    const std::string code = textOf(status, "code", "OK");
    if (code == "OK")
        return std::nullopt;
    return std::pair{code, textOf(status, "description")};
}

SubscriberOffer readSubscriberOffer(const Json& payload)
{
    return {textOf(payload, "sdp"), meeting::intOf(payload, "pcSeq", 1)};
}

RemoteCandidate readRemoteCandidate(const Json& payload)
{
    // Whatever is not exactly "PUBLISHER", a missing target included, goes to the subscriber
    // connection.
    return {textOf(payload, "target") == "PUBLISHER", textOf(payload, "candidate"), textOf(payload, "sdpMid")};
}

std::vector<GoloomParticipant> readDescriptions(const Json& payload, const std::string& selfId)
{
    std::vector<GoloomParticipant> list;
    const Json& descriptions = memberOf(payload, "description");
    if (!descriptions.is_array())
        return list;
    for (const Json& element : descriptions) {
        if (!element.is_object())
            continue;
        GoloomParticipant p = readParticipant(element);
        // Later updates and removals find a participant by id, so one without an id could not be
        // maintained. Leaving out this client keeps the slot count to the others.
        if (p.id.empty() || p.id == selfId)
            continue;
        list.push_back(std::move(p));
    }
    return list;
}

std::vector<std::string> readRemovedIds(const Json& payload)
{
    // Entries that are not strings are skipped; a payload without a list removes nobody.
    std::vector<std::string> ids;
    const Json& list = memberOf(payload, "descriptionId");
    if (list.is_array())
        for (const Json& id : list)
            if (id.is_string())
                ids.push_back(id.get<std::string>());
    return ids;
}

std::vector<std::pair<std::string, std::string>> readQualityReports(const Json& payload)
{
    std::vector<std::pair<std::string, std::string>> out;
    const Json& reports = memberOf(payload, "participantsQualityReport");
    if (!reports.is_array())
        return out;
    for (const Json& report : reports) {
        std::string id = textOf(report, "participantId");
        // The id may come under either name; "participantId" is preferred. A report with neither
        // is kept with an empty id, which matches no participant, as readDescriptions admits none
        // without one.
        if (id.empty())
            id = textOf(report, "id");
        out.emplace_back(std::move(id), textOf(report, "networkScore"));
    }
    return out;
}

std::optional<std::vector<GoloomSlot>> readSlotsConfig(const Json& payload, int currentKey)
{
    // A missing key reads as 0 and is accepted. With currentKey 3, a key of 3 or 0 passes and a
    // key of 2 is refused. Read as 64 bits, so a large key is not cut down to one that happens to
    // match.
    const std::int64_t key = meeting::int64Of(payload, "key", 0);
    if (key != 0 && key != currentKey)
        return std::nullopt;  // the answer to an older request
    std::vector<GoloomSlot> list;
    const Json& elements = memberOf(payload, "slots");
    // An empty list, not nullopt: the caller takes it as "no slots assigned" and clears its own.
    if (!elements.is_array())
        return list;
    for (const Json& element : elements) {
        GoloomSlot slot;
        // Both names are tried, the screen share last, so a slot that carried both would end as
        // the share.
        for (const auto& [name, share] :
             {std::pair{"participantVideoByMid", false}, std::pair{"participantScreenSharingByMid", true}}) {
            const Json& by = memberOf(element, name);
            if (!by.is_object())
                continue;
            slot.participantId = textOf(by, "participantId");
            slot.mid = textOf(by, "mid");
            slot.screenShare = share;
        }
        // Added even when neither name was found. The position is the slot's number, and skipping
        // a free slot would shift those behind it.
        list.push_back(std::move(slot));
    }
    return list;
}

}  // namespace kvn::telemost
