/*
 * Turns JSON of unknown shape into typed records, giving a missing or mistyped member a fixed
 * fallback. Lookups go through memberOf, and the text helpers on top of it differ in what they
 * accept: join fields drop booleans and containers, control fields drop containers, while hang-up
 * fields and memberText keep them as JSON. The relay answer readers first weigh the HTTP status
 * and answerIsOk, then pull out text with memberText. Nothing is kept between calls, so the
 * readers need no order.
 */
#include "meetings/call/guest_messages.h"

#include "meetings/call/utf8_cut.h"
#include "model/json.h"
#include "model/utf8_text.h"

#include <QList>
#include <QString>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace kvn::call {

namespace {

using Json = nlohmann::json;

// Counted in code points, not bytes: 60 emoji of four bytes each pass whole as 240 bytes.
constexpr std::size_t kNameCharacters = 60;

// The result points into `object` and is good only while that value lives unchanged. A member
// holding JSON null still gives a non-null pointer, so callers decide themselves what null means.
const Json* memberOf(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::string compact(const Json& value) { return dumpJson(value); }

// A join field: strings as they are, integers in decimal, other numbers cut
// toward zero; anything else empty.
std::string joinField(const Json& request, const char* key)
{
    const Json* found = memberOf(request, key);
    if (!found)
        return {};
    if (found->is_string())
        return found->get<std::string>();
    // True for unsigned values too, so 18446744073709551615 keeps every digit; as a double it
    // would be rounded.
    if (found->is_number_integer())
        return found->dump();
    if (found->is_number_float()) {
        const double value = std::trunc(found->get<double>());
        char text[64];
        // Truncating -0.5 gives negative zero, which would print as "-0"; the comparison with 0
        // turns it into "0". 12.9 prints as "12".
        std::snprintf(text, sizeof text, "%.0f", value == 0 ? 0.0 : value);
        return text;
    }
    return {};
}

std::string guestName(const std::string& raw)
{
    // Trimming comes before the count, so leading blanks do not use up the 60 characters.
    QString name = QString::fromStdString(validUtf8(raw)).trimmed();
    // Cut by characters, not UTF-16 units: a pair is never split.
    const QList<uint> characters = name.toUcs4();
    if (characters.size() > qsizetype(kNameCharacters))
        name = QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()), kNameCharacters);
    return name.isEmpty() ? std::string("Guest") : name.toStdString();
}

// A hang-up field: strings as they are, anything else as its compact JSON.
std::string hangupField(const Json& request, const char* key)
{
    const Json* found = memberOf(request, key);
    if (!found)
        return {};
    // A null member becomes the text "null" here, whereas memberText gives an empty string for it.
    return found->is_string() ? found->get<std::string>() : compact(*found);
}

// A control member: strings as they are, numbers and booleans as JSON; else empty.
std::string controlField(const Json& message, const char* key)
{
    const Json* found = memberOf(message, key);
    if (!found)
        return {};
    if (found->is_string())
        return found->get<std::string>();
    return found->is_number() || found->is_boolean() ? found->dump() : std::string();
}

}  // namespace

JoinRequest readJoinRequest(const Json& request)
{
    JoinRequest join;
    // Password and SDP get no trimming or length limit; only the name is normalised.
    join.password = joinField(request, "password");
    join.sdp = joinField(request, "sdp");
    join.name = guestName(joinField(request, "name"));
    return join;
}

HangupRequest readHangupRequest(const Json& request)
{
    // Filled by position: both fields are strings, so swapping them or reordering the struct would
    // still compile.
    return {hangupField(request, "id"), hangupField(request, "password")};
}

ControlMessage readControlMessage(const Json& message)
{
    // Names match whole and case-sensitively: "Chat" finds no row and leaves the default kind,
    // Other.
    static const std::pair<const char*, ControlKind> kKinds[] = {
        {"settings", ControlKind::Settings}, {"reconnect", ControlKind::Reconnect}, {"away", ControlKind::Away},
        {"bye", ControlKind::Bye},           {"chat", ControlKind::Chat},
    };
    ControlMessage out;
    const std::string type = controlField(message, "type");
    for (const auto& [name, kind] : kKinds)
        if (type == name)
            out.kind = kind;
    if (out.kind == ControlKind::Settings)
        if (const Json* video = memberOf(message, "video"))
            out.video = compact(*video);
    // The string is built in the same expression as the temporary from controlField, so nothing
    // cutUtf8 returns outlives the text it was cut from.
    if (out.kind == ControlKind::Chat)
        out.chat = std::string(cutUtf8(controlField(message, "text"), kChatBytes));
    return out;
}

std::string memberText(const Json& object, const char* key)
{
    const Json* found = memberOf(object, key);
    if (!found || found->is_null())
        return {};
    return found->is_string() ? found->get<std::string>() : compact(*found);
}

RelayMessage readRelayMessage(const Json& message)
{
    RelayMessage out;
    if (!message.is_object())
        return out;
    const std::string type = memberText(message, "type");
    out.kind = type == "join" ? RelayMessage::Kind::Join : type == "hangup" ? RelayMessage::Kind::Hangup
                                                                            : RelayMessage::Kind::Other;
    // Filled for kind Other as well, so an unknown type keeps its request id.
    out.rid = memberText(message, "rid");
    out.peer = memberText(message, "peer");
    return out;
}

std::optional<std::vector<IceServer>> relayIceServers(const Json& answer)
{
    const Json* ice = memberOf(answer, "ice");
    // "ice": [] gives an empty list, but a missing or non-array "ice" gives nullopt, so callers
    // can tell "no servers" from "nothing said".
    if (!ice || !ice->is_array())
        return std::nullopt;
    std::vector<IceServer> servers;
    for (const Json& server : *ice)
        servers.push_back({memberText(server, "url"), memberText(server, "username"), memberText(server, "credential")});
    return servers;
}

bool answerIsOk(const Json& body)
{
    const Json* ok = memberOf(body, "ok");
    // The type test must come first, since get<bool> throws on a non-boolean. The number 1 and the
    // string "true" do not count as ok.
    return ok && ok->is_boolean() && ok->get<bool>();
}

std::string postError(bool failed, const Json& body, const std::string& networkError)
{
    if (!failed)
        return {};
    std::string error = memberText(body, "error");
    // A missing, null or empty "error" falls back to the transport's text.
    return error.empty() ? networkError : error;
}

std::optional<std::string> registeredCallId(int status, const Json& body)
{
    if (status != 200 || !answerIsOk(body))
        return std::nullopt;
    std::string id = memberText(body, "id");
    if (id.empty())
        return std::nullopt;
    return id;
}

RelayPoll readRelayPoll(int status, const Json& body)
{
    RelayPoll poll;
    // Tested before the ok check, and by presence alone: a null "error" still refuses, with an
    // empty text. A bare 404 without that member falls through and stays Failed.
    if ((status == 403 || status == 404) && memberOf(body, "error")) {
        poll.kind = RelayPoll::Kind::Refused;
        poll.refusal = memberText(body, "error");
        return poll;
    }
    if (status != 200 || !answerIsOk(body))
        return poll;
    poll.kind = RelayPoll::Kind::Online;
    poll.ice = relayIceServers(body);
    // Copies the entries, so the poll does not depend on `body` afterwards. A missing or non-array
    // list leaves the poll Online with no messages.
    if (const Json* messages = memberOf(body, "messages"); messages && messages->is_array())
        poll.messages.assign(messages->begin(), messages->end());
    return poll;
}

}  // namespace kvn::call
