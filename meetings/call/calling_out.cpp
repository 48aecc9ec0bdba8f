// Calling another host: when a "Connect to Call" input dials, the relay's
// ICE servers for a Call ID, the offer (to the relay or straight to the
// host's call server) and its answer, with the status line of each such
// input. GUI thread; the session's offer and answer run on the worker, and
// every late result finds its attempt again by id or not at all.
#include "app/log.h"
#include "meetings/call/call_service.h"
#include "meetings/call/call_targets.h"
#include "meetings/call/callee_certificate.h"
#include "meetings/call/guest_messages.h"
#include "meetings/call/guest_source.h"
#include "meetings/call/session.h"
#include "model/input_state.h"
#include "model/store.h"

#include <QHostInfo>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace kvn::call {

namespace {

using Json = nlohmann::json;

// Times are in milliseconds.
constexpr int kIceMs = 15000;
constexpr int kJoinMs = 35000;
// The offer leaves when gathering ends or after this wait, whichever comes first, so slow
// gathering cannot hold up the call.
constexpr int kOfferWaitMs = 3000;
constexpr int kOfferRetryMs = 200;
constexpr int kProbeMs = 10000;  // the callee's TLS handshake, before anything is posted

std::string failureText(int status, const std::string& error)
{
    // An error text wins over the number; with none, status 404 reads "HTTP 404".
    return error.empty() ? "HTTP " + std::to_string(status) : error;
}

std::string stringOr(const Json& object, const char* key)
{
    const auto found = object.find(key);
    // A value of another type counts as absent, since get would throw on it.
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The relay's "iceServers": one server per URL ("urls" a text or an array of texts).
std::vector<IceServer> iceServersOf(const Json& body)
{
    // Entries are flattened: one server with two URLs becomes two IceServers with the same
    // username and credential. Malformed entries are skipped, and the usable ones are kept.
    std::vector<IceServer> servers;
    const auto list = body.find("iceServers");
    if (list == body.end() || !list->is_array())
        return servers;
    for (const Json& server : *list) {
        if (!server.is_object())
            continue;
        const std::string username = stringOr(server, "username");
        const std::string credential = stringOr(server, "credential");
        const auto urls = server.find("urls");
        if (urls == server.end())
            continue;
        if (urls->is_string())
            servers.push_back({urls->get<std::string>(), username, credential});
        else if (urls->is_array())
            for (const Json& url : *urls)
                if (url.is_string())
                    servers.push_back({url.get<std::string>(), username, credential});
    }
    return servers;
}

}  // namespace

// Handles each input that calls out and has no session yet: it shows what the user must correct,
// leaves the input waiting, or dials. An address starts its session at once, while a Call ID first
// asks the relay for ICE servers and goes on in iceAnswer.
void CallService::startClients()
{
    if (quitting_)
        return;
    const std::int64_t now = nowUs();
    // A copy of the inputs that call out only: dialling may patch the store,
    // which replaces its inputs, and a copy of every input (a List of
    // 165,000 items among them) on each tick held the frame clock.
    std::vector<InputState> inputs;
    for (const InputState& input : Store::instance().state.inputs)
        if (callsOut(input) && !sessions_.count(input.key))
            inputs.push_back(input);
    for (const InputState& input : inputs) {
        const CallSource& call = *input.source.call;
        const std::string& key = input.key;
        if (call.connectId.empty()) {
            statusText_[key] = "Enter the Call ID or the address (IP:port) of the Kavren to connect to";
            continue;
        }
        const bool byId = isCallId(call.connectId);
        if (!byId && directTarget(call).url.empty()) {
            statusText_[key] = "Not an address: " + call.connectId;
            continue;
        }
        if (byId && relayUrl().empty()) {
            statusText_[key] = "Turn on the Kavren Call server (Settings ▸ Web Controller)";
            continue;
        }
        // Tested after the checks above, so an input that was hung up still shows a wrong address
        // or a missing ID. A key in dialling_ has a relay request under way; without this test the
        // next tick would send another.
        if (hungUp_.count(key) || dialling_.count(key))
            continue;
        // The due time is on the nowUs() clock and is set by iceAnswer when the relay fails.
        if (const auto due = nextRetryUs_.find(key); due != nextRetryUs_.end() && now < due->second)
            continue;
        if (!byId) {
            startClient(input, CallNet{});
            continue;
        }
        // Marked before the request goes out; iceAnswer takes the mark off.
        dialling_.insert(key);
        statusText_[key] = "Looking for Kavren " + call.connectId + "…";
        QPointer<CallService> self = self_;
        // The ID and password as they are now, for iceAnswer to compare with what the input holds
        // when the answer arrives.
        const std::string target = connectTarget(input);
        postRelay("/api/ice", Json{{"id", call.connectId}}, kIceMs,
                  [self, key, target](int status, const Json& body, const std::string& error) {
                      if (self)
                          self->iceAnswer(key, target, status, body, error);
                  });
    }
}

void CallService::iceAnswer(const std::string& key, const std::string& target, int status, const Json& body,
                            const std::string& error)
{
    // Must come before any return, or the key would stay marked and startClients would pass over
    // this input from then on.
    dialling_.erase(key);
    const InputState* input = Store::instance().inputByKey(key);
    // The input may have been removed, edited or connected in the meantime. If the password went
    // from "a" to "b", the targets differ, this answer is dropped and a later startClients dials
    // with the new one.
    if (quitting_ || !input || !callsOut(*input) || connectTarget(*input) != target || sessions_.count(key))
        return;
    if (status != 200 || !answerIsOk(body)) {
        statusText_[key] = failureText(status, error) + " — retrying";
        nextRetryUs_[key] = nowUs() + backoffUs(key);
        return;
    }
    CallNet net;
    net.iceServers = iceServersOf(body);
    startClient(*input, std::move(net));
}

// Sets up the entry and its session, then leaves the offer to the worker. Nothing is posted to the
// other side from here: sendOffer does that, called by onGathered or by the timer at the end.
void CallService::startClient(const InputState& input, CallNet net)
{
    if (!input.source.call)
        return;
    const CallSource& call = *input.source.call;
    const std::string key = input.key;
    const bool direct = !isCallId(call.connectId);
    const std::string target = direct ? directTarget(call).hostPort : call.connectId;
    // An input has one call at a time, so an entry still under this key is ended before the new
    // one is made.
    if (entryOf(key))
        hangup(key, Notify::Bye, true, false);
    // The callbacks and timers below carry this id, not the key. The key stays the same across
    // attempts, so a late result of an earlier call would otherwise reach the new one.
    const std::uint64_t id = newEntry(key);
    CallEntry& entry = sessions_[key];
    entry.isClient = true;
    entry.direct = direct;
    entry.clientTarget = connectTarget(input);
    entry.name = "Kavren " + target;
    entry.media = clientMediaFor(input.source.call, std::string());
    entry.returnAudioCode = returnBusCode(entry.media.returnAudio);

    QPointer<CallService> self = self_;
    SessionCallbacks callbacks;
    // The callbacks go through postTo and do not touch the entry themselves, because the service's
    // state belongs to the GUI thread.
    callbacks.onGathered = [self, id] { postTo(self, [id](CallService& s) { s.sendOffer(id); }); };
    callbacks.onState = [self, id](int state) {
        postTo(self, [id, state](CallService& s) { s.onPeerState(id, state); });
    };
    callbacks.onControl = [self, id](std::string text) {
        postTo(self, [id, text = std::move(text)](CallService& s) { s.onControlMessage(id, text); });
    };
    callbacks.onVideoSize = [](int, int) {};
    net.port = 0;
    entry.session = Session::create(key, id, entry.media, std::move(callbacks), std::move(net));
    bindGuestInput(key, id, false);
    rtcUsed_ = true;
    statusText_[key] = "Calling " + target + "…";
    logInfo(QStringLiteral("Kavren Call: calling Kavren %1 %2 %3")
                .arg(QString::fromStdString(target), direct ? QStringLiteral("directly from") : QStringLiteral("from"),
                     QString::fromStdString(input.title)));
    // Weak, so that a job waiting in the queue does not keep an ended session alive. Once locked,
    // the session stays until the job is done.
    std::weak_ptr<Session> weak = entry.session;
    worker_->post([self, weak, id] {
        const std::shared_ptr<Session> session = weak.lock();
        if (!session)
            return;
        try {
            session->offer();
        } catch (const std::exception& error) {
            postTo(self, [id, text = std::string(error.what())](CallService& s) { s.clientFailed(id, text); });
        }
    });
    // The fallback for gathering that takes too long. If the offer has already gone, sendOffer
    // returns at offerSent.
    after(kOfferWaitMs, [self, id] {
        if (self && !self->quitting_)
            self->sendOffer(id);
    });
}

// Called when gathering ends, by the wait timer and by its own retries. The first call that finds
// a description sends it, and the later ones do nothing.
void CallService::sendOffer(std::uint64_t id)
{
    std::string key;
    CallEntry* entry = entryById(id, &key);
    if (!entry || !entry->isClient || !entry->session || entry->offerSent)
        return;
    const std::string sdp = entry->session->localDescription();
    QPointer<CallService> self = self_;
    // The worker has not produced the offer yet, perhaps because earlier jobs are still running.
    // If the description appears after 3.3 s, the timer's call at 3.0 s finds nothing, the retry
    // at 3.2 s neither, and the one at 3.4 s sends it, unless the end of gathering got there
    // first.
    if (sdp.empty()) {
        after(kOfferRetryMs, [self, id] {
            if (self && !self->quitting_)
                self->sendOffer(id);
        });
        return;
    }
    const InputState* input = Store::instance().inputByKey(key);
    if (!input || !input->source.call)
        return;
    const CallSource& call = *input->source.call;
    // Set before anything is started: the certificate probe may take seconds, and another call in
    // that time would begin a second one.
    entry->offerSent = true;
    const std::string name = call.name.empty() ? "Kavren " + QHostInfo::localHostName().toStdString() : call.name;
    auto answered = [self, id](int status, const Json& body, const std::string& error) {
        if (self)
            self->clientAnswer(id, status, body, error);
    };
    if (entry->direct) {
        // The password and the offer go only to the callee itself: its
        // certificate is seen and judged first, nothing posted before.
        const DirectTarget target = directTarget(call);
        // The password comes from the parsed target and not from connectPassword, since the
        // address itself may carry it.
        Json join{{"password", target.password}, {"name", name}, {"sdp", sdp}};
        // `target` and `join` are copies, so an edit of the input during the probe cannot send the
        // offer to an address other than the one whose certificate was judged.
        CertificateSeen seen = [self, id, target, join = std::move(join)](const QSslCertificate& certificate,
                                                                         const QString& error) {
            if (self && !self->quitting_)
                self->postToCallee(id, target, join, certificate, error);
        };
        const QString host = QString::fromStdString(target.host);
        const auto port = static_cast<quint16>(target.port);
        // A probe_ that is set stands in for the real handshake and receives the same callback.
        if (probe_)
            probe_(host, port, std::move(seen));
        else
            probeCertificate(this, host, port, kProbeMs, std::move(seen));
    } else {
        postRelay("/api/join",
                  Json{{"id", call.connectId}, {"password", call.connectPassword}, {"name", name}, {"sdp", sdp}},
                  kJoinMs, std::move(answered));
    }
}

// Stands between the probe and the post: the join data goes out only after the certificate has
// passed judgeCallee. A missing or refused certificate ends the attempt through clientFailed.
void CallService::postToCallee(std::uint64_t id, const DirectTarget& target, const Json& join,
                               const QSslCertificate& certificate, const QString& error)
{
    if (!entryById(id))
        return;  // ended, or dialling another target by now
    if (certificate.isNull()) {
        clientFailed(id, "No TLS answer from " + target.hostPort + (error.isEmpty() ? "" : ": " + error.toStdString()));
        return;
    }
    const std::string seen = certificateFingerprint(certificate);
    const std::string pinned = pinnedFingerprint(target.hostPort);
    const CalleeVerdict verdict = judgeCallee(target.fingerprint, pinned, seen);
    if (verdict == CalleeVerdict::NotLinked || verdict == CalleeVerdict::Changed) {
        clientFailed(id, calleeRefusal(verdict, target.hostPort, seen));
        return;
    }
    // True for a first contact, and also when the link vouched for a certificate other than the
    // kept one. With "bb" pinned and "aa" both linked and seen, the pin becomes "aa", so later
    // calls without a link fingerprint accept it. An equal pin is not written again.
    if (seen != pinned) {
        pinFingerprint(target.hostPort, seen);
        logInfo(QStringLiteral("Kavren Call: %1 is known by its certificate from now on (SHA-256 %2)")
                    .arg(QString::fromStdString(target.hostPort), QString::fromStdString(seen)));
    }
    QPointer<CallService> self = self_;
    // The probe closed its connection, so this is a second one, and the certificate just judged is
    // handed along for it.
    postJson(
        target.url, join, kJoinMs,
        [self, id](int status, const Json& body, const std::string& error) {
            if (self)
                self->clientAnswer(id, status, body, error);
        },
        certificate);
}

// Both routes end here, the relay's join and the direct post, so the answer has the same form in
// either case. A usable one needs status 200, an accepted body and a text "sdp".
void CallService::clientAnswer(std::uint64_t id, int status, const Json& body, const std::string& error)
{
    std::string key;
    CallEntry* entry = entryById(id, &key);
    if (!entry)
        return;
    // For a body that is not an object the end iterator stands in, so the test below treats it
    // like a missing "sdp".
    const auto sdp = body.is_object() ? body.find("sdp") : body.end();
    if (status != 200 || !answerIsOk(body) || sdp == body.end() || !sdp->is_string()) {
        clientFailed(id, failureText(status, error));
        return;
    }
    // The name the host gives replaces the dialled target that startClient put there.
    if (const auto host = body.find("host"); host != body.end() && host->is_string())
        entry->name = "Kavren " + host->get<std::string>();
    if (const auto settings = body.find("settings"); settings != body.end() && settings->is_object())
        if (const auto video = settings->find("video"); video != settings->end() && video->is_object()) {
            // Stored before updateClientMedia runs, so that the entry already holds the host's
            // video settings at that point.
            entry->hostSettings = video->dump();
            updateClientMedia(key);
            // Looked up again because the pointer from before updateClientMedia is not relied on
            // afterwards; no entry means the call is over.
            entry = entryById(id);
            if (!entry)
                return;
        }
    statusText_[key] = "Connecting…";
    std::string answer = sdp->get<std::string>();
    // With this variable set, a direct call keeps only the answer's candidates that name the
    // dialled host and port.
    if (entry->direct && std::getenv("KVN_CALL_TEST_DIALLED_ONLY"))
        if (const InputState* input = Store::instance().inputByKey(key); input && input->source.call)
            answer = keepDialledCandidates(answer, directTarget(*input->source.call).url);
    QPointer<CallService> self = self_;
    std::weak_ptr<Session> weak = entry->session;
    // Runs on the same worker as offer() and was posted after it, so the session has made its
    // offer before the answer is applied.
    worker_->post([self, weak, id, answer = std::move(answer)] {
        const std::shared_ptr<Session> session = weak.lock();
        if (!session)
            return;
        try {
            session->setRemoteAnswer(answer);
        } catch (const std::exception& error) {
            postTo(self, [id, text = std::string(error.what())](CallService& s) { s.clientFailed(id, text); });
        }
    });
}

}  // namespace kvn::call
