// What the client reads of the service's answers, apart from the client so
// that tests, the fuzzer and the benchmark take it alone: ids, the event's
// session, the guest login's refusal, the participant poll's merge, the
// media channel's switchers.
#include "meetings/mtslink/mtslink_client.h"

#include "meetings/common/json_members.h"

#include <nlohmann/json.hpp>
#include <unordered_map>

namespace kvn::mtslink {

using meeting::boolOf;
using meeting::memberOf;
using meeting::textOf;

namespace {

// `where`: each listed id's place in the list, so a long answer merges in one pass.
void mergeEntry(const Json& entry, const std::string& ownUserId, const std::string& mainSpeaker, Roster& roster,
                std::unordered_map<std::string, size_t>& where)
{
    if (!entry.is_object() || boolOf(entry, "isDeleted", false))
        return;
    // A top-level "userId" wins; the id inside "user" is read only when that member is missing.
    const std::string id =
        MtsLink::idText(entry.contains("userId") ? entry["userId"] : memberOf(memberOf(entry, "user"), "id"));
    // The client's own entry is left out, so its stream gets no owner in streamOwners either.
    if (id.empty() || id == ownUserId)
        return;
    const std::string stream = textOf(entry, "publicKey");
    const Json& kind = memberOf(entry, "typeMedia");
    // A missing or non-text "typeMedia" counts as a camera entry.
    const bool screen = kind.is_string() && kind.get<std::string>() != "conference";
    // The size before the push is the index the new participant will get: the first id maps to 0,
    // the second to 1. An id seen before returns its stored place, and the size is ignored.
    const auto [place, fresh] = where.try_emplace(id, roster.participants.size());
    if (fresh) {
        MtsLink::Participant added;
        added.id = id;
        added.name = textOf(memberOf(entry, "user"), "nickname");
        if (added.name.empty())
            added.name = id;
        roster.participants.push_back(std::move(added));
    }
    // Looked up after the push, which may move the vector's elements.
    MtsLink::Participant* found = &roster.participants[place->second];
    const bool hasStream = boolOf(entry, "hasStream", true);
    if (screen) {
        // The defaults differ by kind: a screen entry without "hasVideo" counts as shared, a
        // camera entry without it as off.
        found->sharing = hasStream && boolOf(entry, "hasVideo", true);
        found->screenStream = stream;
    } else {
        found->video = hasStream && boolOf(entry, "hasVideo", false);
        found->audio = hasStream && boolOf(entry, "hasAudio", false);
        found->cameraStream = stream;
    }
    if (!stream.empty())
        roster.streamOwners[stream] = {id, screen};
    // The flag is only ever set here, so a camera entry cannot clear what a screen entry marked,
    // or the reverse.
    if (!mainSpeaker.empty() && mainSpeaker == stream)
        found->speaking = true;
}

}  // namespace

std::string eventSessionOf(const Json& reply)
{
    std::string id;
    for (const char* key : {"eventSessions", "sessions"}) {
        // Both lists are looked at, and an id from "sessions" replaces one from "eventSessions".
        // An empty result means neither had one.
        const Json& list = memberOf(reply, key);
        if (list.is_array() && !list.empty())
            if (std::string candidate = MtsLink::idText(memberOf(list.front(), "id")); !candidate.empty())
                id = std::move(candidate);
    }
    return id;
}

std::string guestRefusal(int status, const Json& reply)
{
    // An empty text means the guest is in. A 200 whose body is not an object still counts as a
    // refusal and reads "(HTTP 200)".
    if (status >= 200 && status <= 299 && reply.is_object())
        return {};
    std::string why = status == 404 ? std::string("There is no such MTS Link meeting")
                                    : "MTS Link did not let a guest in (HTTP " + std::to_string(status) + ")";
    if (const Json& error = memberOf(reply, "error"); error.is_object())
        why += ": " + textOf(error, "message");
    return why;
}

std::string MtsLink::idText(const Json& value) { return meeting::idText(value); }

Roster readRoster(const Json& conferences, const Json& screens, const std::string& ownUserId,
                  const std::string& mainSpeaker)
{
    Roster roster;
    std::unordered_map<std::string, size_t> where;
    // Conferences go first and set the order. User 7 listed in both becomes one participant with
    // camera and screen; a user found only among the screens is appended.
    for (const Json* list : {&conferences, &screens})
        if (list->is_array())
            for (const Json& entry : *list)
                mergeEntry(entry, ownUserId, mainSpeaker, roster, where);
    return roster;
}

std::optional<Switchers> readSwitchers(const Json& message)
{
    const Json& switchers = memberOf(message, "switchers");
    // No list at all differs from an empty one: nullopt makes onSwitchers ignore the message,
    // while an empty list clears the slots.
    if (!switchers.is_array())
        return std::nullopt;
    Switchers out;
    const Json& seq = memberOf(message, "seq");
    out.seq = seq.is_number_integer() ? seq.get<std::int64_t>() : 0;
    for (const Json& switcher : switchers) {
        // An entry is added even for a switcher without video, because onSwitchers pairs names
        // with slots by index; skipping one would shift the rest.
        std::string& name = out.streams.emplace_back();
        if (!switcher.is_object() || !boolOf(switcher, "video", false))
            continue;
        name = textOf(switcher, "name");
        // Cuts the suffix and what follows it: "abc-alias2" is found at 3 and becomes "abc".
        if (const size_t alias = name.find("-alias"); name.size() >= 6 && alias != std::string::npos)
            name.resize(alias);
    }
    out.mainSpeaker = textOf(message, "mainSpeaker");
    return out;
}

}  // namespace kvn::mtslink
