#pragma once
// What guests, peers and the relay send the call service, read into
// records: a join and a hang-up request, a control-channel message and the
// relay's poll answers. Pure functions of the parsed JSON (any value, any
// type); any thread. The call service acts on the records.
#include "meetings/call/call_net.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

namespace kvn::call {

struct JoinRequest {
    // "password" and "sdp": strings as they are, integers in decimal,
    // other numbers cut toward zero; anything else empty.
    std::string password;
    std::string sdp;
    // "name" read so, made valid UTF-8, trimmed and cut to 60 characters;
    // "Guest" when nothing is left.
    std::string name;
};
JoinRequest readJoinRequest(const nlohmann::json& request);

// "id" and "password" of a hang-up: strings as they are, anything else as
// its compact JSON; empty when absent or the request is no object.
struct HangupRequest {
    std::string id;
    std::string password;
};
HangupRequest readHangupRequest(const nlohmann::json& request);

// A control-channel message by its "type" (a string, number or boolean
// member as text); Other for any other type and for a message that is no
// object.
enum class ControlKind { Other, Settings, Reconnect, Away, Bye, Chat };
inline constexpr std::size_t kChatBytes = 1000;
struct ControlMessage {
    ControlKind kind = ControlKind::Other;
    std::optional<std::string> video;  // Settings: the "video" member as compact JSON, when present
    std::string chat;                  // Chat: "text" cut to kChatBytes on a character boundary
};
ControlMessage readControlMessage(const nlohmann::json& message);

// A member as text: strings as they are, other values as compact JSON
// (invalid UTF-8 replaced); empty when absent, null, or `object` is no object.
std::string memberText(const nlohmann::json& object, const char* key);

// One message of a relay's poll answer: a join or a hang-up handed on, with
// the join's request id and the caller's address as the relay names them.
struct RelayMessage {
    enum class Kind { Other, Join, Hangup };
    Kind kind = Kind::Other;
    std::string rid;
    std::string peer;
};
RelayMessage readRelayMessage(const nlohmann::json& message);
// The "ice" list of a poll answer (each entry's "url", "username" and
// "credential" as member text); none when the answer carries no list.
std::optional<std::vector<IceServer>> relayIceServers(const nlohmann::json& answer);

// An answer's "ok" member is the boolean true.
bool answerIsOk(const nlohmann::json& body);
// The error text of a POST's answer: none when it did not fail, else the
// body's "error" as member text, else the transport's own text.
std::string postError(bool failed, const nlohmann::json& body, const std::string& networkError);
// The Call ID of a register answer: its "id" as member text when the
// status is 200, the answer ok and the id not empty.
std::optional<std::string> registeredCallId(int status, const nlohmann::json& body);

// A poll answer: the relay refused the Call ID (403 or 404 with an "error":
// register again), the poll failed, or the host is online, with the ICE
// list when one came and the messages handed on, in order.
struct RelayPoll {
    enum class Kind { Refused, Failed, Online };
    Kind kind = Kind::Failed;
    std::string refusal;  // Refused: the "error" as member text
    std::optional<std::vector<IceServer>> ice;
    std::vector<nlohmann::json> messages;
};
RelayPoll readRelayPoll(int status, const nlohmann::json& body);

}  // namespace kvn::call
