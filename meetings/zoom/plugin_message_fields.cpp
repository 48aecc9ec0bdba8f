/*
 * Turns the plug-in's JSON messages into plain values for the message handlers. The list readers
 * share one array lookup that answers an empty array for a missing or mistyped member, so
 * malformed input gives empty results instead of errors. Nothing is kept between calls.
 */
#include "meetings/zoom/plugin_message_fields.h"

#include "meetings/zoom/plugin_protocol.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace kvn::zoom {

namespace {

Participant participantFrom(const Json& element)
{
    Participant p;
    p.id = intOf(element, "id", 0);
    p.name = textOf(element, "name");
    p.host = boolOf(element, "host", false);
    p.cohost = boolOf(element, "cohost", false);
    p.me = boolOf(element, "me", false);
    p.video = boolOf(element, "video", false);
    // Without a "muted" member the participant counts as muted; the other flags default to false.
    p.muted = boolOf(element, "muted", true);
    p.share = boolOf(element, "share", false);
    p.talking = boolOf(element, "talking", false);
    p.hand = boolOf(element, "hand", false);
    return p;
}

// Returns a reference into `message` or to the shared empty array, so the result must not outlive
// `message`.
const Json& arrayOf(const Json& message, const char* key)
{
    static const Json empty = Json::array();
    if (!message.is_object())
        return empty;
    const auto found = message.find(key);
    return found != message.end() && found->is_array() ? *found : empty;
}

}  // namespace

std::vector<Participant> readParticipants(const Json& users)
{
    std::vector<Participant> list;
    for (const Json& element : arrayOf(users, "list"))
        list.push_back(participantFrom(element));
    return list;
}

std::int32_t readActiveSpeaker(const Json& speaker)
{
    const Json& ids = arrayOf(speaker, "ids");
    return ids.empty() ? 0 : intValue(ids.front(), 0);
}

std::vector<std::string> readLanguages(const Json& langs)
{
    std::vector<std::string> languages;
    for (const Json& element : arrayOf(langs, "list"))
        if (element.is_string())
            languages.push_back(element.get<std::string>());
    return languages;
}

std::optional<BlockNeed> readBlockNeed(const Json& need)
{
    const std::uint64_t bytes = uint64Of(need, "bytes", 0);
    // A negative stream, say -5, is raised to 0 before the cast and so refused below.
    const std::uint32_t stream = std::uint32_t(std::max<std::int64_t>(0, int64Of(need, "stream", 0)));
    if (stream == 0 || bytes > kLargestBlock)
        return std::nullopt;
    return BlockNeed{stream, bytes};
}

}  // namespace kvn::zoom
