// The host's side of the relay: its token and Call ID, the long poll that
// brings joins and hang-ups of callers who reach this host through the
// relay, the answers sent back, and the ICE servers the relay hands out.
// Also the one HTTP helper every relay and direct request goes through.
// GUI thread.
#include "app/log.h"
#include "app/version.h"
#include "meetings/call/call_service.h"
#include "meetings/call/call_targets.h"
#include "meetings/common/capped_https.h"
#include "meetings/call/guest_messages.h"
#include "model/control_settings.h"
#include "model/input_state.h"
#include "model/store.h"
#include "model/json.h"

#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslError>
#include <QUrl>
#include <nlohmann/json.hpp>

namespace kvn::call {

namespace {

using Json = nlohmann::json;

constexpr int kRegisterMs = 15000;
constexpr int kPollMs = 40000;
constexpr int kReplyMs = 15000;
constexpr int kRetryMs = 3000;
// A poll answered sooner than this without messages waits the rest of it:
// a broken or hostile relay that answers at once must not drive a request loop.
constexpr std::int64_t kQuickPollUs = 1000000;
constexpr int kQuickPollWaitMs = 1000;

std::string hostName() { return QHostInfo::localHostName().toStdString(); }

// Decides in applyCloud whether this host needs the relay at all.
bool hasHostInput()
{
    for (const InputState& input : Store::instance().state.inputs)
        if (hostsCalls(input))
            return true;
    return false;
}

}  // namespace

// Posts the body and hands the outcome to `done` as an HttpExchange. The Abort returned may be
// called at any later time, also after the reply has finished or been deleted. With a `callee`
// certificate only https is accepted, and only that certificate.
Abort CallService::networkPost(const std::string& url, const std::string& body, int timeoutMs,
                               const QSslCertificate& callee, std::function<void(HttpExchange)> done)
{
    if (!network_)
        network_ = new QNetworkAccessManager(this);
    QNetworkRequest request{QUrl(QString::fromStdString(url))};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(timeoutMs);
    if (!callee.isNull()) {
        // That one certificate and no authority: any other, however well
        // signed, fails the handshake before the request is written.
        QSslConfiguration tls = request.sslConfiguration();
        tls.setCaCertificates({callee});
        request.setSslConfiguration(tls);
    }
    QNetworkReply* reply = meeting::sendCappedHttps(
        *network_, this, request, "POST", QByteArray::fromStdString(body), "Kavren Call", meeting::readJson,
        [done = std::move(done)](const meeting::HttpsAnswer& answer) {
            HttpExchange exchange;
            exchange.status = answer.status;
            exchange.bytes = answer.body;
            exchange.json = answer.json;
            exchange.failed = !answer.error.isEmpty();
            // Marks only the transfer time-out, so that postJson can tell it from other failures.
            exchange.canceled = answer.transport && answer.error == QLatin1String(meeting::kNoAnswerInTime);
            exchange.networkError = answer.error.toStdString();
            done(std::move(exchange));
        },
        callee.isNull() ? meeting::Schemes::HttpOrHttps : meeting::Schemes::HttpsOnly);
    if (!reply)
        return [] {};
    if (!callee.isNull()) {
        // The callee's own certificate names no authority (and may not name
        // the address it is called by): it passes as exactly itself.
        QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply, callee](const QList<QSslError>&) {
            if (reply->sslConfiguration().peerCertificate() == callee)
                reply->ignoreSslErrors();
        });
        // The callee is also the sole authority here, so a certificate it had signed could pass
        // without raising sslErrors. Comparing again once encryption is up, before the request is
        // sent, catches that case.
        QObject::connect(reply, &QNetworkReply::encrypted, reply, [reply, callee] {
            if (reply->sslConfiguration().peerCertificate() != callee)
                reply->abort();
        });
    }
    QPointer<QNetworkReply> guarded(reply);
    return [guarded] {
        if (guarded && guarded->isRunning())
            guarded->abort();
    };
}

// Serialises the body, sends it and reduces the answer to status, JSON and error text for `done`.
// JSON that does not parse arrives as null, and `done` may be empty when nobody needs the answer.
Abort CallService::postJson(const std::string& url, const Json& body, int timeoutMs, PostDone done,
                            const QSslCertificate& callee)
{
    auto finished = [done = std::move(done)](HttpExchange exchange) {
        // Uses the JSON the transfer has already read, and parses the bytes only when there is
        // none.
        const Json answer = exchange.json ? exchange.json->get()
                                          : tryParseJson(std::string_view(exchange.bytes.constData(),
                                                                          std::size_t(exchange.bytes.size())));
        const Json parsed = answer.is_discarded() ? Json() : answer;
        const std::string error = postError(exchange.failed, parsed, exchange.networkError);
        int status = exchange.status;
        // A time-out without any HTTP status becomes -1, which relayFailed words as no answer; one
        // that came after a status keeps that status.
        if (exchange.canceled && status == 0)
            status = -1;
        if (done)
            done(status, parsed, error);
    };
    const std::string text = dumpJson(body);
    // A transport that is set takes the place of the network and gets the same callback, which it
    // may run before it returns.
    if (transport_)
        return transport_(url, text, timeoutMs, callee, std::move(finished));
    return networkPost(url, text, timeoutMs, callee, std::move(finished));
}

Abort CallService::postRelay(const std::string& path, const Json& body, int timeoutMs, PostDone done)
{
    return postJson(relayUrl() + path, body, timeoutMs, std::move(done));
}

// Runs applyCloud after `ms`, with at most one such wait valid. Starting again raises the serial:
// if the first wait holds serial 5 and the second 6, the first one's callback finds 6 and does
// nothing.
void CallService::startCloudTimer(int ms)
{
    cloudTimerRunning_ = true;
    const std::uint64_t serial = ++cloudTimerSerial_;
    QPointer<CallService> self = self_;
    after(ms, [self, serial] {
        if (!self || self->cloudTimerSerial_ != serial || !self->cloudTimerRunning_)
            return;
        // Cleared before applyCloud, which returns early while a wait is marked as running.
        self->cloudTimerRunning_ = false;
        self->applyCloud();
    });
}

// The pending callback is not removed; it still fires, finds another serial and returns.
void CallService::stopCloudTimer()
{
    cloudTimerRunning_ = false;
    ++cloudTimerSerial_;
}

void CallService::abortPoll()
{
    // A new serial first: what the aborted poll answers, at once or later, is dropped.
    ++pollSerial_;
    // Moved out and cleared before the call, so that code run by the abort already finds no poll
    // in flight.
    Abort abort = std::move(pollAbort_);
    pollAbort_ = nullptr;
    if (abort)
        abort();
}

// Brings the relay connection in line with the settings and inputs, one step a call: token first,
// then registration, then polling. It may be called at any time, since a step under way is not
// started twice. The answers, the timer and the settings changes lead back here.
void CallService::applyCloud()
{
    if (quitting_)
        return;
    const std::string url = relayUrl();
    // Another relay address voids the online state, the poll and the wait of the old one before
    // anything is sent to the new.
    if (url != cloudUrl_) {
        cloudUrl_ = url;
        cloudOnline_ = false;
        abortPoll();
        stopCloudTimer();
    }
    if (url.empty()) {
        cloudState_ = QStringLiteral("off");
        return;
    }
    // Without an input that hosts calls the poll is stopped. A registration already sent is left
    // to finish; its answer comes back here and ends in this idle state.
    if (!hasHostInput()) {
        abortPoll();
        stopCloudTimer();
        cloudOnline_ = false;
        cloudState_ = QStringLiteral("idle — goes online with the first Video Call input");
        return;
    }
    const WebSettings& web = Store::instance().settings.web;
    if (web.callToken.empty()) {
        const std::string token = makeCallToken();
        // The settings change runs this again with the token present. The
        // program's own, whoever's change ran this.
        Store::instance().patchSettings([&token](AppSettings& settings) { settings.web.callToken = token; }, Caller{});
        return;
    }
    // Each of these three ends in another call of applyCloud or in a new wait, so returning here
    // does not stall the connection.
    if (cloudRegistering_ || pollAbort_ || cloudTimerRunning_)
        return;
    // A stored Call ID is polled without registering; only a refusal by the relay forces
    // registration again.
    if (!web.callId.empty() && !cloudReRegister_) {
        pollCloud();
        return;
    }
    cloudRegistering_ = true;
    cloudState_ = QStringLiteral("registering…");
    Json body{{"token", web.callToken}, {"name", hostName()}};
    // Asks the relay for the refused ID again, though registerAnswer also accepts a different one.
    if (cloudReRegister_)
        body["id"] = web.callId;
    QPointer<CallService> self = self_;
    postRelay("/api/host/register", body, kRegisterMs, [self](int status, const Json& answer, const std::string& error) {
        if (self)
            self->registerAnswer(status, answer, error);
    });
}

// Takes the relay's answer to a registration. Without a Call ID in it the attempt is retried
// through relayFailed, with cloudReRegister_ kept, so that a retry still asks for the old ID.
void CallService::registerAnswer(int status, const Json& body, const std::string& error)
{
    // Cleared first: applyCloud, reached from here directly or through the settings, would
    // otherwise return at once.
    cloudRegistering_ = false;
    const std::optional<std::string> registered = registeredCallId(status, body);
    if (!registered) {
        relayFailed(status, error);
        return;
    }
    const std::string id = *registered;
    const std::string old = Store::instance().settings.web.callId;
    if (cloudReRegister_ && id != old)
        logWarning(QStringLiteral("Kavren Call: Call ID %1 is taken, the new one is %2")
                       .arg(QString::fromStdString(old), QString::fromStdString(id)));
    // Must be false before applyCloud runs again, or it would register once more instead of
    // polling.
    cloudReRegister_ = false;
    // With the ID unchanged there is nothing to store, so polling is started directly.
    if (id == old) {
        applyCloud();
        return;
    }
    // The settings change runs applyCloud, which now polls; the relay's
    // answer, never a caller's.
    Store::instance().patchSettings([&id](AppSettings& settings) { settings.web.callId = id; }, Caller{});
}

// Sends one long poll, which the relay may hold open for up to 40 s. The serial taken here ties
// the answer to this poll; an answer carrying an older serial is dropped.
void CallService::pollCloud()
{
    if (!cloudOnline_)
        cloudState_ = QStringLiteral("connecting…");
    const WebSettings& web = Store::instance().settings.web;
    const Json body{{"id", web.callId}, {"token", web.callToken}, {"name", hostName()}, {"version", appVersion()}};
    QPointer<CallService> self = self_;
    const std::int64_t sentUs = nowUs();
    const std::uint64_t serial = ++pollSerial_;
    pollAbort_ = [] {};  // in flight from here on
    Abort abort = postRelay("/api/host/poll", body, kPollMs,
                            [self, serial, sentUs](int status, const Json& answer, const std::string& error) {
                                if (self && self->pollSerial_ == serial)
                                    self->pollAnswer(status, answer, error, sentUs);
                            });
    // The answer may have come while postRelay was still running. pollAnswer has then cleared
    // pollAbort_ and raised the serial, perhaps with a newer poll sent already; storing this abort
    // would mark a finished poll as in flight or replace the newer one's.
    if (pollSerial_ == serial && pollAbort_)
        pollAbort_ = std::move(abort);
}

// Handles the answer of the current poll: a refusal registers again, a failure waits and retries,
// anything else delivers its messages and polls on.
void CallService::pollAnswer(int status, const Json& body, const std::string& error, std::int64_t sentUs)
{
    // Cleared before all else, because applyCloud starts no poll while an abort is held.
    pollAbort_ = nullptr;
    ++pollSerial_;
    if (quitting_)
        return;
    const std::string callId = Store::instance().settings.web.callId;
    // A copy of the messages: a join may change the settings, and with them
    // what `body` came from.
    const RelayPoll poll = readRelayPoll(status, body);
    if (poll.kind == RelayPoll::Kind::Refused) {
        logWarning(QStringLiteral("Kavren Call: the call server refused Call ID %1 - %2 - registering it again")
                       .arg(QString::fromStdString(callId), QString::fromStdString(poll.refusal)));
        cloudReRegister_ = true;
        applyCloud();
        return;
    }
    if (poll.kind == RelayPoll::Kind::Failed) {
        relayFailed(status, error);
        return;
    }
    if (!cloudOnline_)
        logInfo(QStringLiteral("Kavren Call: online with Call ID %1 at %2")
                    .arg(QString::fromStdString(callId), QString::fromStdString(relayUrl())));
    cloudOnline_ = true;
    cloudState_ = QStringLiteral("online");
    // Taken over before the messages, so that a join in the same answer already gets these
    // servers. An answer without a list keeps the previous one.
    if (poll.ice)
        cloudIceServers_ = *poll.ice;
    const bool anyMessage = !poll.messages.empty();
    for (const Json& message : poll.messages) {
        cloudMessage(message);
        // Handling a message may start the shutdown; the remaining ones are then left alone.
        if (quitting_)
            return;
    }
    // An empty answer after 200 ms is followed by a wait of 1000 ms, while one after 25 s, or any
    // that brought messages, is followed by the next poll at once.
    if (!anyMessage && nowUs() - sentUs < kQuickPollUs) {
        startCloudTimer(kQuickPollWaitMs);
        return;
    }
    // Goes through applyCloud rather than pollCloud, since a message may have changed the address,
    // the inputs or the Call ID.
    applyCloud();
}

// Marks the relay offline, shows the reason and tries again in 3 s. applyCloud then chooses
// between registering and polling from the state left behind.
void CallService::relayFailed(int status, const std::string& error)
{
    cloudOnline_ = false;
    if (quitting_)
        return;
    // A canceled request here is one the transfer time-out stopped (this
    // service's own aborts are dropped before they answer): retried like any
    // failure, or a silent relay would leave the host offline until the
    // production next changed.
    const std::string why = status == -1         ? std::string("no answer from the call server")
                            : error.empty()      ? "HTTP " + std::to_string(status)
                                                 : error;
    cloudState_ = QString::fromStdString("offline: " + why + " — retrying");
    startCloudTimer(kRetryMs);
}

// Passes a join to joinGuest together with a way to answer it, and a hang-up to guestLeft; other
// kinds are ignored.
void CallService::cloudMessage(const Json& message)
{
    const RelayMessage relayed = readRelayMessage(message);
    if (relayed.kind == RelayMessage::Kind::Join) {
        const std::string rid = relayed.rid;
        auto reply = std::make_shared<Reply>();
        QPointer<CallService> self = self_;
        // May run long after this function has returned, so it holds the service weakly and its
        // own copy of the `rid` that names the join to the relay.
        reply->send = [self, rid](int status, const QByteArray& bytes) {
            if (!self || self->quitting_)
                return;
            // An answer that is not JSON is replaced by a plain error, so that the caller still
            // gets a reply.
            Json answer = tryParseJson(std::string_view(bytes.constData(), std::size_t(bytes.size())));
            if (answer.is_discarded())
                answer = Json{{"ok", false}, {"error", "Kavren error"}};
            // Read when the answer is sent, not when the join came: the Call ID may have changed
            // in between.
            const WebSettings& web = Store::instance().settings.web;
            const Json body{{"id", web.callId}, {"token", web.callToken}, {"rid", rid}, {"status", status},
                            {"body", answer}};
            // Sent once with no callback, so a reply that fails is not repeated.
            self->postRelay("/api/host/reply", body, kReplyMs, nullptr);
        };
        CallNet net;
        net.iceServers = cloudIceServers_;
        net.port = 0;
        joinGuest(message, QStringLiteral("relay:") + QString::fromStdString(relayed.peer), reply, net);
    } else if (relayed.kind == RelayMessage::Kind::Hangup) {
        guestLeft(message);
    }
}

// Builds the guest's link, or an empty string while the relay is offline, unset or has given no
// Call ID. Both values are percent-encoded so that they cannot break the query: ID 1234 with
// password "a&b" ends in "/?id=1234&pw=a%26b".
std::string CallService::relayLink(const std::string& password) const
{
    const std::string& callId = Store::instance().settings.web.callId;
    if (!cloudOnline_ || callId.empty())
        return {};
    const std::string base = relayUrl();
    if (base.empty())
        return {};
    std::string link = base + "/?id=" + QUrl::toPercentEncoding(QString::fromStdString(callId)).toStdString();
    if (!password.empty())
        link += "&pw=" + QUrl::toPercentEncoding(QString::fromStdString(password), "-._~").toStdString();
    return link;
}

}  // namespace kvn::call
