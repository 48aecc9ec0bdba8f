// Guests joining: "/call/join" and "/call/hangup", choosing the input,
// answering with the session's SDP, and the links guests open.
#include "app/log.h"
#include "app/startup_hooks.h"
#include "engine/engine.h"
#include "engine/running_sources.h"
#include "engine/tally.h"
#include "meetings/call/call_service.h"
#include "meetings/call/call_targets.h"
#include "meetings/call/guest_messages.h"
#include "meetings/call/guest_source.h"
#include "meetings/call/http_message.h"
#include "meetings/call/session.h"
#include "meetings/call/session_sdp.h"
#include "remote/guess_limiter.h"
#include "model/input_state.h"
#include "model/json.h"
#include "model/store.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace kvn::call {

namespace {

using Json = nlohmann::json;

// Together with the next constant: a source with eight failed joins inside 60 seconds is refused
// until the oldest of them is more than a minute old.
constexpr std::int64_t kAttemptWindowUs = 60000000;
constexpr std::size_t kMaxFailedAttempts = 8;
// A guest's answer goes out when gathering ends or after this wait, whichever is first, so slow
// gathering delays it by 2.5 seconds at most once a local description exists.
constexpr int kAnswerWaitMs = 2500;
constexpr int kRetryAnswerMs = 200;
constexpr int kLookupRetryMs = 50;
// Counted from the entry's creation, not from the start of the lookup. Past it the answer goes out
// without the looked-up addresses.
constexpr std::int64_t kLookupLimitUs = 4000000;
constexpr int kConnectionTimeoutMs = 20000;

// Returns a reference, so an input without call settings needs a string that outlives the call; it
// reads as an input with no password.
const std::string& passwordOf(const InputState& input)
{
    static const std::string none;
    return input.source.call ? input.source.call->password : none;
}

// What a join or a guest's page reads while the call's passwords wait.
std::string callPasswordWaitText(double waitMs)
{
    // Rounded up, so a wait of 1200 ms reads "2 s" and a short one never reads "0 s".
    return "Too many wrong passwords — try again in " + std::to_string(int(std::ceil(waitMs / 1000))) + " s";
}

// Keeps a password from breaking the link's query: "a&b" becomes "a%26b" and cannot start another
// parameter. Characters outside ASCII go as their UTF-8 bytes.
std::string percentEncoded(const std::string& text)
{
    return QUrl::toPercentEncoding(QString::fromStdString(text), "-._~").toStdString();
}

}  // namespace

// Lets joinGuest answer without knowing about HTTP. The lambda shares ownership of the HttpReply
// until the answer is given, and drops a body when there is no reply or one has been sent.
std::shared_ptr<Reply> httpReply(std::shared_ptr<HttpReply> reply)
{
    auto out = std::make_shared<Reply>();
    out->send = [reply](int status, const QByteArray& body) {
        if (reply && !reply->sent())
            reply->sendJson(status, body);
    };
    return out;
}

// Picks in three steps: a free input with this password, else the first busy one with it, else the
// sole call input if it has no password, whatever was typed. With A and B sharing a password and A
// in a call, B is returned; with both in calls, A. The caller has to check for a call itself. An
// input waiting for a lost guest counts as free here, as only sessions_ is looked at.
const InputState* CallService::findFreeInput(const std::string& password) const
{
    const InputState* taken = nullptr;
    const InputState* only = nullptr;
    int considered = 0;
    for (const InputState& input : Store::instance().state.inputs) {
        if (!hostsCalls(input))
            continue;
        ++considered;
        only = &input;
        if (passwordOf(input) != password)
            continue;
        if (!sessions_.count(input.key))
            return &input;
        if (!taken)
            taken = &input;
    }
    if (taken)
        return taken;
    if (considered == 1 && passwordOf(*only).empty())
        return only;
    return nullptr;
}

// The rule of findFreeInput asked of one known input, for judging a newcomer again later and for
// hang-ups. The two have to change together, or a guest let in by one would be turned away by the
// other.
bool CallService::admitsJoin(const InputState& input, const std::string& password) const
{
    if (passwordOf(input) == password)
        return true;
    int hosts = 0;
    for (const InputState& candidate : Store::instance().state.inputs)
        hosts += hostsCalls(candidate) ? 1 : 0;
    return hosts == 1 && hostsCalls(input) && passwordOf(input).empty();
}

void CallService::handleJoin(const HttpRequest& request, std::shared_ptr<HttpReply> reply)
{
    // The one reader refuses what is nested too deep while reading it, so no
    // body is ever copied or dumped past its depth limit.
    const Json body = tryParseJson(std::string_view(request.body.constData(), std::size_t(request.body.size())));
    if (body.is_discarded()) {
        reply->sendJson(400, errorJson("Bad request"));
        return;
    }
    CallNet net;
    net.port = server_.port();
    // Zero means joinGuest has already sent a refusal. Otherwise the entry now exists and can be
    // found by its id, which setGuestHost needs.
    const std::uint64_t id = joinGuest(body, request.peer, httpReply(reply), net);
    if (id != 0)
        setGuestHost(id, request.headers.value("host"));
}

// Times are appended in order, which lets the pruning look at the front of the queue alone.
void CallService::countFailedJoin(const QString& source, std::int64_t now)
{
    joinAttempts_[source].push_back(now);
}

// Goes through all sources, while joinGuest trims just the one that is calling; a source that
// never returns is cleared here.
void CallService::pruneJoinAttempts(std::int64_t now)
{
    for (auto it = joinAttempts_.begin(); it != joinAttempts_.end();) {
        std::deque<std::int64_t>& attempts = it->second;
        while (!attempts.empty() && now - attempts.front() > kAttemptWindowUs)
            attempts.pop_front();
        it = attempts.empty() ? joinAttempts_.erase(it) : std::next(it);
    }
}

// Runs the refusals first, cheapest before those that judge a password, then builds the entry and
// its session. A free input gets the entry at once; a busy one leaves it in joining_. The offer
// itself is read on the worker, so the answer comes later through the entry's pendingReply.
// Returns the entry's id, or 0 once a refusal has been sent.
std::uint64_t CallService::joinGuest(const Json& request, const QString& source,
                                     std::shared_ptr<Reply> reply, CallNet net)
{
    if (quitting_) {
        reply->answer(503, errorJson("Kavren is shutting down"));
        return 0;
    }
    const JoinRequest join = readJoinRequest(request);
    const std::string& password = join.password;
    const std::string& name = join.name;
    const std::string& sdp = join.sdp;
    if (sdp.empty()) {
        reply->answer(400, errorJson("Missing offer"));
        return 0;
    }
    const std::int64_t now = nowUs();
    {
        // Queues the 60 s rule empties go, so many addresses cannot grow the map for good.
        auto found = joinAttempts_.find(source);
        if (found != joinAttempts_.end()) {
            std::deque<std::int64_t>& attempts = found->second;
            while (!attempts.empty() && now - attempts.front() > kAttemptWindowUs)
                attempts.pop_front();
            // Erasing ends the life of the queue that attempts refers to, so its size is read only
            // in the other branch.
            if (attempts.empty())
                joinAttempts_.erase(found);
            else if (attempts.size() >= kMaxFailedAttempts) {
                reply->answer(429, errorJson("Too many attempts — try again in a minute"));
                return 0;
            }
        }
    }
    // Guesses from every address count against the inputs they could open:
    // while one waits, no password is judged. No password is no guess: it
    // opens only an input that has none.
    const bool guess = !password.empty();
    if (const double wait = guess ? passwordWaitMs() : 0; wait > 0) {
        reply->answer(429, errorJson(callPasswordWaitText(wait)));
        return 0;
    }
    const InputState* input = findFreeInput(password);
    if (!input) {
        // A failed join counts against its source even with no password given; a non-empty
        // password also counts against each input that has one, as nothing tells which was meant.
        countFailedJoin(source, now);
        if (guess)
            countWrongPassword(guessedInputs());
        reply->answer(403, errorJson("Invalid password or no free Kavren Call input"));
        return 0;
    }
    passwordGuesses_.right(input->key);
    // Copied, since input points into the Store's list while the callbacks and log lines need the
    // values themselves.
    const std::string key = input->key;
    const std::string title = input->title;
    CallEntry entry;
    entry.id = nextId_++;
    entry.createdUs = now;
    entry.name = name;
    entry.media = mediaSpecFor(input->source.call);
    entry.returnAudioCode = returnBusCode(entry.media.returnAudio);
    // Held until answerGuest, unableToAnswer or endJoining answers it.
    entry.pendingReply = reply;
    const std::uint64_t id = entry.id;

    // The callbacks carry the id and a guarded pointer, not the entry: it may move from joining_
    // to sessions_ or be gone by the time they run, so each posted call looks it up anew.
    QPointer<CallService> self = self_;
    SessionCallbacks callbacks;
    callbacks.onGathered = [self, id] { postTo(self, [id](CallService& s) { s.answerGuest(id); }); };
    callbacks.onState = [self, id](int state) {
        postTo(self, [id, state](CallService& s) { s.onPeerState(id, state); });
    };
    callbacks.onControl = [self, id](std::string text) {
        postTo(self, [id, text = std::move(text)](CallService& s) { s.onControlMessage(id, text); });
    };
    callbacks.onVideoSize = [](int, int) {};
    entry.session = Session::create(key, id, entry.media, std::move(callbacks), std::move(net));
    logInfo(QStringLiteral("Kavren Call: %1 joining %2 from %3")
                .arg(QString::fromStdString(name), QString::fromStdString(title), source));
    // Taken before the entry is moved away below. Being weak, it lets the worker's task find
    // nothing and stop if the call has ended before its turn.
    std::weak_ptr<Session> weak = entry.session;
    // A guest of the input (connected, or its call dropped and waiting to
    // come back) keeps everything until the newcomer's connection is up:
    // the newcomer is answered and connects aside meanwhile, so an offer
    // replayed with the right password, which never connects, changes nothing.
    const bool waiting = std::any_of(joining_.begin(), joining_.end(), [&](const auto& j) { return j.second.key == key; });
    const bool taken = entryOf(key) || lostWait_.count(key) || waiting;
    if (taken) {
        // One newcomer waits for an input at a time: a later one takes its place.
        endJoiningOf(key, 503, "The call was closed", name);
        // The password is kept because acceptJoin and joiningState both judge it again.
        joining_[id] = {key, password, std::move(entry)};
    } else {
        install(key, std::move(entry));
    }
    // An error in the offer has to be caught inside the task and is handed back as a refusal.
    // After success a newcomer to a busy input still needs acceptJoin; one already installed is
    // answered by onGathered or by the timer set in install.
    worker_->post([self, weak, id, sdp, taken] {
        const std::shared_ptr<Session> session = weak.lock();
        if (!session)
            return;
        try {
            session->open(sdp);
            if (taken)
                postTo(self, [id](CallService& s) { s.acceptJoin(id); });
        } catch (const std::exception& error) {
            postTo(self, [id, text = std::string(error.what())](CallService& s) { s.unableToAnswer(id, text); });
        }
    });
    return id;
}

// Makes the entry the input's call, replacing whatever sessions_ held under the key, so an earlier
// call has to be hung up first. For a newcomer coming from joining_ the reply has been dealt with
// already, and the timed answerGuest then does nothing.
void CallService::install(const std::string& key, CallEntry entry)
{
    // Read before the entry is moved from.
    const std::uint64_t id = entry.id;
    sessions_[key] = std::move(entry);
    bindGuestInput(key, id, false);
    rtcUsed_ = true;
    QPointer<CallService> self = self_;
    after(kAnswerWaitMs, [self, id] {
        if (self && !self->quitting_)
            self->answerGuest(id);
    });
}

// Runs once the worker has read the offer of a newcomer to a busy input. An id no longer in
// joining_ was ended meanwhile.
void CallService::acceptJoin(std::uint64_t id)
{
    const auto found = joining_.find(id);
    if (found == joining_.end())
        return;
    // The input may have gone, or its password changed, while the offer was read.
    const InputState* input = Store::instance().inputByKey(found->second.key);
    if (!input || !hostsCalls(*input) || !admitsJoin(*input, found->second.password)) {
        // Moved out and erased before endJoining, so the map holds no emptied entry. The same
        // order is used wherever a newcomer is ended.
        Joining joining = std::move(found->second);
        joining_.erase(found);
        endJoining(std::move(joining), 503, "The call was closed");
        return;
    }
    // Has to precede answerGuest, as answering hides a newcomer that is not accepted. A gathering
    // that finished earlier was ignored for that reason, and the call below makes up for it.
    found->second.accepted = true;
    logInfo(QStringLiteral("Kavren Call: %1 connecting; Input %2 keeps its guest until then")
                .arg(QString::fromStdString(found->second.entry.name))
                .arg(input->number));
    answerGuest(id);
    // The wait is bounded whether or not an answer could be made.
    QPointer<CallService> self = self_;
    after(kConnectionTimeoutMs, [self, id] {
        if (self && !self->quitting_)
            self->connectionTimeout(id);
    });
}

// Follows the connection of a newcomer waiting aside. State 0 leaves it waiting, 1 means connected
// and lets it take the input, and any other ends it while the present guest stays.
void CallService::joiningState(std::uint64_t id, int state)
{
    const auto found = joining_.find(id);
    if (found == joining_.end() || state == 0)
        return;
    Joining joining = std::move(found->second);
    joining_.erase(found);
    const std::string name = joining.entry.name;
    // A connection that comes up before acceptJoin has judged the newcomer is refused as well.
    if (state != 1 || !joining.accepted) {
        logWarning(QStringLiteral("Kavren Call: %1 could not connect; the input keeps its guest")
                       .arg(QString::fromStdString(name)));
        endJoining(std::move(joining), 503, "The call was closed");
        return;
    }
    // Judged again: the input may have gone, or its password changed, meanwhile.
    const InputState* input = Store::instance().inputByKey(joining.key);
    if (!input || !hostsCalls(*input) || !admitsJoin(*input, joining.password)) {
        endJoining(std::move(joining), 503, "The call was closed");
        return;
    }
    const std::string key = joining.key;
    // Bound to the newcomer the input keeps the last picture until the newcomer's first.
    if (entryOf(key))
        hangup(key, Notify::Bye, true, true);
    // The order matters: the old call is hung up while sessions_ still holds it, then the newcomer
    // takes its place, and only then is state 1 reported, so that onPeerState finds the id among
    // the running calls.
    install(key, std::move(joining.entry));
    onPeerState(id, 1);
}

// Takes the newcomer by value, already out of joining_. Once answerGuest has replied pendingReply
// is null, so no second answer is tried. The session is closed on the worker, where it was opened,
// and the task keeps it alive until then.
void CallService::endJoining(Joining joining, int status, const std::string& message)
{
    if (joining.entry.pendingReply)
        joining.entry.pendingReply->answer(status, errorJson(message));
    if (std::shared_ptr<Session> session = std::move(joining.entry.session))
        worker_->post([session] { session->close(); });
}

// joinGuest calls this before adding to joining_, so there is at most one newcomer per key and the
// loop may stop at the first; the erased iterator could not be advanced anyway. An empty later
// leaves out the log line.
void CallService::endJoiningOf(const std::string& key, int status, const std::string& message,
                               const std::string& later)
{
    for (auto it = joining_.begin(); it != joining_.end(); ++it)
        if (it->second.key == key) {
            Joining earlier = std::move(it->second);
            joining_.erase(it);
            if (!later.empty())
                logInfo(QStringLiteral("Kavren Call: %1 takes the place of %2, who was still connecting")
                            .arg(QString::fromStdString(later), QString::fromStdString(earlier.entry.name)));
            endJoining(std::move(earlier), status, message);
            return;
        }
}

// The inputs a guess could open. Those without a password are left out, as there is nothing to
// guess.
std::vector<std::string> CallService::guessedInputs() const
{
    std::vector<std::string> keys;
    for (const InputState& input : Store::instance().state.inputs)
        if (hostsCalls(input) && !passwordOf(input).empty())
            keys.push_back(input.key);
    return keys;
}

// The longest wait of any input with a password, or 0 with none. Waits of 0, 3000 and 1200 ms give
// 3000, so guesses at one input hold up joins by password to the others too.
double CallService::passwordWaitMs() const
{
    double wait = 0;
    const double now = net::guessClockMs();
    for (const std::string& key : guessedInputs())
        wait = std::max(wait, passwordGuesses_.waitMs(key, now));
    return wait;
}

void CallService::countWrongPassword(const std::vector<std::string>& keys)
{
    const double now = net::guessClockMs();
    for (const std::string& key : keys) {
        const InputState* input = Store::instance().inputByKey(key);
        // The count is made inside this condition: wrong() runs only for an input that still
        // exists and has a password. The warning follows when its result equals the number of free
        // guesses, not on the later tries.
        if (!input || passwordOf(*input).empty() || passwordGuesses_.wrong(key, now) != passwordGuesses_.freeGuesses())
            continue;
        logWarning(QStringLiteral("Kavren Call: %1 wrong passwords for Input %2 (%3); each further try waits "
                                  "longer, up to %4 s")
                       .arg(passwordGuesses_.freeGuesses())
                       .arg(input->number)
                       .arg(QString::fromStdString(input->title))
                       .arg(passwordGuesses_.longestWaitMs() / 1000));
    }
}

// May be called many times for one guest, by gathering, timers and acceptJoin; the first call that
// finds all it needs sends the answer and the rest return here. A description or lookup that is
// not ready sets a timer to try again.
void CallService::answerGuest(std::uint64_t id)
{
    CallEntry* entry = answering(id);
    if (!entry || !entry->pendingReply || entry->pendingReply->done || !entry->session)
        return;
    QPointer<CallService> self = self_;
    const auto again = [this, self, id](int ms) {
        after(ms, [self, id] {
            if (self && !self->quitting_)
                self->answerGuest(id);
        });
    };
    std::string sdp = entry->session->localDescription();
    if (sdp.empty()) {
        again(kRetryAnswerMs);
        return;
    }
    // Until the lookup ends or four seconds have passed since the join, the answer is held back,
    // so that it can carry the addresses the guest reached this server by.
    if (entry->lookupPending && nowUs() - entry->createdUs < kLookupLimitUs) {
        again(kLookupRetryMs);
        return;
    }
    std::vector<std::string> addresses;
    for (const QString& address : entry->rewriteAddresses)
        addresses.push_back(address.toStdString());
    // Adds the addresses and port from the guest's Host header to those the session found itself.
    // This lets a guest who came through a forwarded port try the same way for the call.
    if (!addresses.empty() && entry->rewritePort > 0) {
        try {
            rtc::Description answer(sdp, rtc::Description::Type::Answer);
            addAddressCandidates(answer, addresses, entry->rewritePort);
            sdp = answer.generateSdp();
        } catch (const std::invalid_argument&) {
            // our own answer always reads; nothing to add to one that does not
        }
    }
    if (std::getenv("KVN_CALL_DEBUG"))
        logInfo(QStringLiteral("Kavren Call: answer\n") + QString::fromStdString(sdp));
    // The ordered type writes the fields in the order they are set. The id goes as text, which
    // guestLeft later turns back into a number.
    nlohmann::ordered_json answer;
    answer["host"] = QHostInfo::localHostName().toStdString();
    answer["id"] = std::to_string(id);
    answer["ok"] = true;
    answer["sdp"] = sdp;
    answer["settings"] = parseJson(settingsJson(entry->media));
    entry->pendingReply->answer(200, QByteArray::fromStdString(answer.dump()));
    // Letting go of the reply makes any later answerGuest for this id return early.
    entry->pendingReply.reset();
    // The guest has 20 seconds from its answer to connect. A newcomer to a busy input also has the
    // timer from acceptJoin, started just before or after; the one that fires second finds nothing
    // left to end.
    after(kConnectionTimeoutMs, [self, id] {
        if (self && !self->quitting_)
            self->connectionTimeout(id);
    });
}

// The timers are not cancelled, so this may run for a call that is connected or gone, and then
// does nothing. A newcomer that is late is ended alone; a guest already installed is hung up.
void CallService::connectionTimeout(std::uint64_t id)
{
    if (const auto waiting = joining_.find(id); waiting != joining_.end()) {
        logWarning(QStringLiteral("Kavren Call: %1 did not connect in time; the input keeps its guest")
                       .arg(QString::fromStdString(waiting->second.entry.name)));
        Joining joining = std::move(waiting->second);
        joining_.erase(waiting);
        endJoining(std::move(joining), 503, "The call was closed");
        return;
    }
    std::string key;
    const CallEntry* entry = entryById(id, &key);
    if (!entry || entry->connected)
        return;
    logWarning(QStringLiteral("Kavren Call: connection timeout"));
    hangup(key, Notify::None, false, true);
}

// The text of the error goes to the guest with status 400. For a newcomer aside, the input's
// present call is not touched.
void CallService::unableToAnswer(std::uint64_t id, const std::string& message)
{
    if (const auto waiting = joining_.find(id); waiting != joining_.end()) {
        logWarning(QStringLiteral("Kavren Call: unable to answer: ") + QString::fromStdString(message));
        Joining joining = std::move(waiting->second);
        joining_.erase(waiting);
        endJoining(std::move(joining), 400, message);
        return;
    }
    std::string key;
    CallEntry* entry = entryById(id, &key);
    if (!entry)
        return;
    logWarning(QStringLiteral("Kavren Call: unable to answer: ") + QString::fromStdString(message));
    if (entry->pendingReply && !entry->pendingReply->done)
        entry->pendingReply->answer(400, errorJson(message));
    // Answered and let go before hangup, after which entry may no longer be valid.
    entry->pendingReply.reset();
    hangup(key, Notify::None, false, true);
}

// Finds a guest wherever it now is, as its id stays the same when it moves from joining_ to
// sessions_. The pointer is good only until its entry is moved or erased.
CallEntry* CallService::joiningOrEntry(std::uint64_t id)
{
    const auto waiting = joining_.find(id);
    return waiting != joining_.end() ? &waiting->second.entry : entryById(id);
}

// Like joiningOrEntry, but gives null for a newcomer not yet accepted, so no answer leaves before
// acceptJoin has judged it.
CallEntry* CallService::answering(std::uint64_t id)
{
    const auto waiting = joining_.find(id);
    if (waiting == joining_.end())
        return entryById(id);
    return waiting->second.accepted ? &waiting->second.entry : nullptr;
}

// Reads the address the guest typed from its Host header. The scheme is put in front so that QUrl
// splits it: "studio:8443" gives host "studio" and port 8443, and "studio" alone gives 443. A
// missing or malformed header adds nothing to the answer.
void CallService::setGuestHost(std::uint64_t id, const QByteArray& hostHeader)
{
    CallEntry* entry = joiningOrEntry(id);
    const QUrl url(QStringLiteral("https://") + QString::fromLatin1(hostHeader));
    if (!entry || !url.isValid() || url.host().isEmpty())
        return;
    entry->rewritePort = url.port(443);
    const QString host = url.host();
    QHostAddress literal;
    // A literal address needs no lookup and is ready for answerGuest at once.
    if (literal.setAddress(host)) {
        entry->rewriteAddresses << literal.toString();
        return;
    }
    entry->lookupPending = true;
    QPointer<CallService> self = self_;
    // Looks the guest up by id again, since it may have moved or left during the lookup. A failed
    // lookup brings an empty list and still clears lookupPending, so the answer is not held to the
    // limit.
    auto done = [self, id](const QStringList& addresses) {
        if (!self)
            return;
        CallEntry* found = self->joiningOrEntry(id);
        if (!found)
            return;
        found->lookupPending = false;
        found->rewriteAddresses << addresses;
    };
    // When set, lookup_ stands in for the system's resolver and has to call done itself.
    if (lookup_) {
        lookup_(host, std::move(done));
        return;
    }
    // Passing this as the context keeps the result from being delivered to a destroyed service.
    QHostInfo::lookupHost(host, this, [done = std::move(done)](const QHostInfo& info) {
        QStringList addresses;
        for (const QHostAddress& address : info.addresses())
            addresses << address.toString();
        done(addresses);
    });
}

// Replies 200 in any case, so the guest does not learn whether a call was ended. An unreadable
// body goes on as null instead of being refused.
void CallService::handleHangup(const HttpRequest& request, std::shared_ptr<HttpReply> reply)
{
    const Json body = tryParseJson(std::string_view(request.body.constData(), std::size_t(request.body.size())));
    guestLeft(body.is_discarded() ? Json() : body);
    reply->sendJson(200, "{}");
}

// Ends a guest's call named by id, or by password alone when no id is given. The search only fills
// key, waiting and guessed; wrong passwords are counted after it, and then at most one call is
// ended.
void CallService::guestLeft(const Json& request)
{
    const HangupRequest leaving = readHangupRequest(request);
    const std::string& idText = leaving.id;
    const std::string& password = leaving.password;
    // A hang-up names a password as a join does: its wrong ones count
    // against the input they were for, and while guesses wait none is judged.
    const bool guess = !password.empty();
    if (guess && passwordWaitMs() > 0)
        return;
    std::string key;
    std::string waiting;  // the guest's call dropped just before: it waits to come back
    std::vector<std::string> guessed;
    if (!idText.empty()) {
        char* end = nullptr;
        const unsigned long long id = std::strtoull(idText.c_str(), &end, 10);
        std::string found;
        // The whole text has to be a number: "12x" stops at the x and is refused. The sign is
        // checked separately, because strtoull would wrap "-1" to the largest value.
        if (end != idText.c_str() && *end == 0 && idText[0] != '-') {
            if (entryById(id, &found)) {
                // The id is not enough; the password has to admit the guest too. As the id tells
                // which input was meant, a wrong one counts against that input alone.
                if (const InputState* input = Store::instance().inputByKey(found); input && admitsJoin(*input, password))
                    key = found;
                else if (input)
                    guessed.push_back(found);
            } else {
                // A page that leaves closes its connection as it says so; the
                // close may well arrive first and look like a lost call.
                for (const auto& [lostKey, lost] : lostWait_)
                    if (lost.id == id)
                        if (const InputState* input = Store::instance().inputByKey(lostKey); input && hostsCalls(*input)) {
                            if (admitsJoin(*input, password))
                                waiting = lostKey;
                            else
                                guessed.push_back(lostKey);
                        }
            }
        }
    } else if (const InputState* input = findFreeInput(password)) {
        // Without an id there is something to hang up only if the input found is in a call.
        if (sessions_.count(input->key))
            key = input->key;
    } else {
        guessed = guessedInputs();
    }
    if (guess)
        countWrongPassword(guessed);
    if (!waiting.empty()) {
        logInfo(QStringLiteral("Kavren Call: guest left"));
        // The name is read from lostWait_ before forgetLost is called for the same key.
        guestGone(waiting, lostWait_[waiting].name + " left the call");
        forgetLost(waiting, false);
        return;
    }
    if (key.empty())
        return;
    const CallEntry* entry = entryOf(key);
    // A call out is not a guest's, so a guest's request cannot end it.
    if (entry && entry->isClient)
        return;
    logInfo(QStringLiteral("Kavren Call: guest left"));
    if (entry)
        guestGone(key, entry->name + " left the call");
    hangup(key, Notify::None, false, false);
}

// Leaves the reason on the input as its trouble text, and adds a toast if the input is in the
// programme. Does nothing without an engine or when the input is gone.
void CallService::guestGone(const std::string& key, const std::string& what)
{
    const InputState* input = Store::instance().inputByKey(key);
    if (!engine_ || !input)
        return;
    engine_->sources().setTrouble(key, what);
    if (engine_->tally().programmeSet().count(key))
        requestToast(QStringLiteral("%1; Input %2 is on air").arg(QString::fromStdString(what)).arg(input->number),
                     5000);
}

// Turns the configured address into host and port for a link. The scheme and anything from the
// first slash are cut off, so "studio/call" with a callPort of 8443 gives "studio:8443". An empty
// setting falls back to the first local address, then to loopback.
std::string localAddress(const WebSettings& web)
{
    QString a = QString::fromStdString(web.callAddress).trimmed();
    if (const qsizetype scheme = a.indexOf(QLatin1String("://")); scheme >= 0)
        a = a.mid(scheme + 3);
    if (const qsizetype slash = a.indexOf(QLatin1Char('/')); slash >= 0)
        a = a.left(slash);
    if (a.isEmpty()) {
        const QStringList addresses = localAddresses();
        a = addresses.isEmpty() ? QStringLiteral("127.0.0.1") : addresses.front();
    }
    // One colon separates a port, two or more mean a bare IPv6 address; that needs brackets, or
    // its last group would be read as a port.
    if (a.count(QLatin1Char(':')) >= 2 && !a.startsWith(QLatin1Char('[')))
        a = QLatin1Char('[') + a + QLatin1Char(']');
    // port() gives -1 when none is written, so "studio:9000" keeps its own port and callPort is
    // added only where it is missing.
    if (QUrl(QStringLiteral("https://") + a).port() < 0)
        a += QLatin1Char(':') + QString::number(web.callPort);
    return a.toStdString();
}

// Prefers the relay's link and builds a direct one only when there is none. Empty when there is no
// service or no guest address, so callers have to expect that.
std::string guestLink(const std::string& password)
{
    const CallService* service = callService();
    if (!service)
        return {};
    if (std::string link = service->relayLink(password); !link.empty())
        return link;
    if (service->guestUrl().isEmpty())
        return {};
    std::string link = "https://" + localAddress(Store::instance().settings.web) + "/call";
    if (!password.empty())
        link += "?pw=" + percentEncoded(password);
    // Another Kavren that calls by this link knows this one by its
    // certificate before it sends the password (the page ignores it).
    if (!service->serverFingerprint().empty())
        link += (password.empty() ? "?fp=" : "&fp=") + service->serverFingerprint();
    return link;
}

}  // namespace kvn::call
