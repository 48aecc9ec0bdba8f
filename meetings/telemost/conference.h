#pragma once
// The conference connection: a canonical meeting link and a display name
// become one request to the service's conference API, whose answer is
// either the join information of the meeting's media server or one of a
// fixed set of refusal texts (with a flag for a guest held in the
// meeting's waiting room). One request per call: what follows a refusal
// or a wait is the caller's decision. GUI thread; the answer is parsed and
// judged beside it.
#include "model/json.h"

#include <QString>
#include <functional>
#include <string>

class QNetworkAccessManager;
class QObject;

namespace kvn::telemost {

struct Endpoints;

struct JoinInfo {
    std::string roomId;          // "room_id"
    std::string peerId;          // "peer_id"
    std::string credentials;     // "credentials"
    std::string mediaServerUrl;  // "client_configuration"."media_server_url": the media server's WebSocket
    std::string serviceName = "telemost";  // "client_configuration"."service_name"
};

using ConnectionDone = std::function<void(const JoinInfo& info, const QString& error, bool waiting)>;

// The request's time-out: no data for this long ends it as unreachable.
inline constexpr int kConnectionTimeoutMs = 15000;
// The whole answer must have arrived this long after the request (the
// time-out counts silence only).
inline constexpr int kAnswerDeadlineMs = 30000;

// Starts the request for `link` (as normalizeLink gives it) and returns.
// `done` runs once on the GUI thread (`context`'s) after the reply finished
// and was read, never once `context` is gone; `error` is empty exactly when `info` is usable.
void requestConnection(QNetworkAccessManager& network, const QString& link, const QString& displayName,
                       QObject* context, ConnectionDone done);
// The same against another endpoint table, time-out and deadline (test sessions).
void requestConnection(QNetworkAccessManager& network, const QString& link, const QString& displayName,
                       QObject* context, ConnectionDone done, const Endpoints& endpoints,
                       int timeoutMs = kConnectionTimeoutMs, int deadlineMs = kAnswerDeadlineMs);

// An answer object read: true with `info` filled, else false with `error`.
// Members of unexpected JSON types count as refusals.
bool parseJoinAnswer(const Json& answer, JoinInfo& info, std::string& error);

// One random UUID per process, lower case without braces, made on first use.
const QString& clientInstanceId();
// A fresh random UUID in the same form.
QString randomUuid();

}  // namespace kvn::telemost
