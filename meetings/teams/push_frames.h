#pragma once
// What arrives on the Teams push channel, read into records: the frames
// ("type:id:endpoint:data"), a pushed request with its callback path and
// body, and the address the channel's "trouter.connected" event gives.
// Pure functions; any thread (a request's body is read on the push worker).
#include "model/json.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>

namespace kvn::teams {

struct PushFrame {
    // By the frame's number: 0, 1, 2, 3, 5, 6; a type that is no number
    // reads as Closed, another number as Other.
    enum class Type { Closed, Connected, Heartbeat, Request, Event, Ack, Other };
    Type type = Type::Closed;
    QByteArray data;  // after the third ":"; empty without one
};
// None for a text without ":" (ignored).
std::optional<PushFrame> readPushFrame(const QByteArray& frame);

struct PushedRequest {
    JsonValue request;  // the request object, its "body" member null (what it held is `body`)
    std::string path;   // the callback path after the call agent's id and the address's random part; empty for none
    JsonValue body;     // see pushedBody
};
// A request frame's data; none when it is no JSON object.
std::optional<PushedRequest> readPushedRequest(const QByteArray& data);
// The body of a pushed request as JSON: null without a string body,
// discarded when it does not decode (base64 of gzip when the request's
// "X-Microsoft-Skype-Content-Encoding" header, in any case, says "gzip").
Json pushedBody(const Json& request);

// The push address of an event frame's data: none unless it is the
// "trouter.connected" event; empty when that names no "surl".
std::optional<QString> connectedAddress(const QByteArray& data);

}  // namespace kvn::teams
