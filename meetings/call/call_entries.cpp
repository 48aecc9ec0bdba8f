// The call entries of the Video Call inputs: following the production,
// ending calls, the connected state with its triggers, the watchdog, the
// wait for a dropped call to come back, and the back-off of calls out.
#include "app/log.h"
#include "audio/audio_engine.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "engine/running_sources.h"
#include "engine/triggers.h"
#include "engine/view_demand.h"
#include "meetings/call/call_service.h"
#include "meetings/call/call_targets.h"
#include "meetings/call/http_message.h"
#include "meetings/call/guest_source.h"
#include "meetings/call/return_feed.h"
#include "meetings/call/session.h"
#include "model/input_state.h"
#include "model/store.h"
#include "render/compositor.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

namespace kvn::call {

namespace {

// How long a peer may stay in state 0 before tick() hangs up: 6 s, in microseconds like the three
// below.
constexpr std::int64_t kLostAfterUs = 6000000;
// How long the packet count of a connected call may stand still.
constexpr std::int64_t kNoMediaUs = 5000000;
// How long a dropped call's input waits for it before the guest counts as gone.
constexpr std::int64_t kComeBackUs = 15000000;
// Runs from the entry's creation, not from the moment the offer was sent.
constexpr std::int64_t kClientAnswerUs = 25000000;
// The pause between the notice and the close, so that the message has time to leave.
constexpr int kNoticeMs = 150;
constexpr const char* kIdleTitle = "Kavren Call";

// Null for None, which hangup() takes as closing without a word.
const char* noticeText(Notify notify)
{
    switch (notify) {
    case Notify::Bye:
        return "{\"type\":\"bye\"}";
    case Notify::Away:
        return "{\"type\":\"away\"}";
    case Notify::None:
        break;
    }
    return nullptr;
}

}  // namespace

// The pointer leads into sessions_ and dies with the entry, so it must not be used after a
// hangup() of the same key.
CallEntry* CallService::entryOf(const std::string& key)
{
    const auto found = sessions_.find(key);
    return found == sessions_.end() ? nullptr : &found->second;
}

// Ids are not reused when an input gets a new call, so a late report about an earlier call finds
// nothing here rather than hitting its successor under the same key.
CallEntry* CallService::entryById(std::uint64_t id, std::string* key)
{
    for (auto& [inputKey, entry] : sessions_)
        if (entry.id == id) {
            if (key)
                *key = inputKey;
            return &entry;
        }
    return nullptr;
}

std::string CallService::statusText(const std::string& key) const
{
    const auto found = statusText_.find(key);
    return found == statusText_.end() ? std::string() : found->second;
}

// Assigns over whatever the key holds without closing it, so a call still there has to go through
// hangup() first to give back its tap and view count.
std::uint64_t CallService::newEntry(const std::string& key)
{
    CallEntry entry;
    entry.id = nextId_++;
    entry.createdUs = nowUs();
    sessions_[key] = std::move(entry);
    return sessions_[key].id;
}

// Adds the new tap and hands it to the session before the old one is removed, so the session is
// not left on a removed tap. Key "k1" with bus code 'A' gives the name "mm:k1:A".
void CallService::makeReturnTap(const std::string& key, CallEntry& entry)
{
    AudioEngine* audio = engine_ ? engine_->devices().audioEngine() : nullptr;
    if (!audio)
        return;
    std::shared_ptr<AudioTap> old = std::move(entry.returnTap);
    entry.returnTap = audio->addTap("mm:" + key + ":" + std::string(1, entry.returnAudioCode), 2);
    if (entry.session)
        entry.session->setReturnAudio(entry.returnTap);
    if (old)
        audio->removeTap(old);
}

void CallService::dropReturnTap(CallEntry& entry)
{
    AudioEngine* audio = engine_ ? engine_->devices().audioEngine() : nullptr;
    if (entry.returnTap && audio)
        audio->removeTap(entry.returnTap);
    entry.returnTap.reset();
}

// Brings the calls in line with the show. The walks over inputs and sessions only collect keys;
// hangups and the patch come afterwards, because hangup() erases from sessions_ and would break a
// loop running over it.
void CallService::storeChanged()
{
    if (quitting_)
        return;
    const ProductionState& show = Store::instance().state;
    std::set<std::string> present;
    std::vector<std::string> needAudio, stale;
    for (const InputState& input : show.inputs) {
        if (input.type != "VideoCall")
            continue;
        present.insert(input.key);
        if (!input.hasAudio)
            needAudio.push_back(input.key);
        CallEntry* entry = entryOf(input.key);
        if (entry) {
            const bool out = callsOut(input);
            // A call that changed direction, or calls out to another target, cannot be adjusted in
            // place: it is ended below. The new target also lifts an earlier hang-up by the user.
            if (entry->isClient != out || (out && connectTarget(input) != entry->clientTarget)) {
                hungUp_.erase(input.key);
                nextRetryUs_[input.key] = 0;
                pendingRestart_.push_back(input.key);
                continue;
            }
            const MediaSpec wanted = entry->isClient ? clientMediaFor(input.source.call, entry->hostSettings) : mediaSpecFor(input.source.call);
            if (wanted != entry->media) {
                entry->media = wanted;
                if (entry->session)
                    entry->session->updateSettings(wanted);
                const char code = returnBusCode(wanted.returnAudio);
                if (code != entry->returnAudioCode) {
                    entry->returnAudioCode = code;
                    // Before the connection there is no tap to replace; onPeerState() makes it
                    // with the code stored here.
                    if (entry->connected)
                        makeReturnTap(input.key, *entry);
                }
            }
        } else if (input.source.call && input.source.call->connected && !lostWait_.count(input.key)) {
            // The show says connected, but no call and no wait stands behind it. An input in
            // lostWait_ is left out, since it stays marked connected until the wait ends.
            stale.push_back(input.key);
        }
    }
    std::vector<std::string> gone;
    for (const auto& [key, entry] : sessions_)
        if (!present.count(key))
            gone.push_back(key);
    // The input itself is gone, so there is no trigger to fire and nothing to wait for.
    for (const std::string& key : gone)
        hangup(key, sessions_[key].isClient ? Notify::Bye : Notify::Away, true, false);
    // Emptied into a local first, so a key added while the hangups run is kept for the next pass
    // and does not grow the list being walked.
    const std::vector<std::string> restarts = std::move(pendingRestart_);
    pendingRestart_.clear();
    for (const std::string& key : restarts)
        if (const CallEntry* entry = entryOf(key))
            hangup(key, entry->isClient ? Notify::Bye : Notify::Away, true, false);
    // A newcomer waiting for an input that went, or that calls out now, goes too.
    std::vector<std::string> unhosted;
    for (const auto& [id, joining] : joining_)
        if (const InputState* input = Store::instance().inputByKey(joining.key); !input || !hostsCalls(*input))
            unhosted.push_back(joining.key);
    for (const std::string& key : unhosted)
        endJoiningOf(key, 503, "The call was closed");
    std::erase_if(lostWait_, [&](const auto& item) { return !present.count(item.first); });
    std::erase_if(statusText_, [&](const auto& item) { return !present.count(item.first); });
    applyCloud();
    startClients();
    // The patch makes both conditions false for the inputs it corrects, so a following pass finds
    // nothing to do and stops here.
    if (needAudio.empty() && stale.empty())
        return;
    Store::instance().patch(
        [&](ProductionState& state) {
            for (InputState& input : state.inputs) {
                if (std::find(needAudio.begin(), needAudio.end(), input.key) != needAudio.end())
                    input.hasAudio = true;
                if (std::find(stale.begin(), stale.end(), input.key) == stale.end() || !input.source.call)
                    continue;
                CallSource& call = *input.source.call;
                // Only a title that still equals the guest's name is reset: with guest "Ann",
                // "Ann" becomes the idle title while "Stage left" stays.
                if (input.title == call.guestName)
                    input.title = kIdleTitle;
                call.connected = false;
                call.guestName.clear();
            }
        },
        false);
}

// Ends the call under key and gives back all it holds. `quiet` keeps the disconnect trigger from
// firing; `wait` lets the input stay marked connected for a while in case the call returns.
// Without an entry it does nothing, not even to a wait in progress.
void CallService::hangup(const std::string& key, Notify notify, bool quiet, bool wait)
{
    const auto found = sessions_.find(key);
    if (found == sessions_.end())
        return;
    // Taken out of the map before anything else, so code called from here on no longer finds the
    // call, while its parts stay alive in the local.
    CallEntry entry = std::move(found->second);
    sessions_.erase(found);
    const std::string stats = entry.session ? entry.session->statsLine() : std::string();
    // Only a call that was up, or an attempt during a running wait, is worth waiting for; a first
    // attempt that never connected is not.
    const bool willWait = wait && (entry.connected || lostWait_.count(key)) && !quitting_;
    bindGuestInput(key, 0, willWait);
    dropReturnTap(entry);
    if (entry.holdsViewCount && engine_) {
        engine_->views().removeExternalMultiviewUser();
        entry.holdsViewCount = false;
    }
    const ReturnFeed::Counters counters = returnFeed_->forget(key);
    if (engine_)
        if (Compositor* compositor = engine_->devices().compositor())
            compositor->dropCapture("call:" + key);
    // A request still open for this call gets its answer now; `done` prevents a second one.
    if (entry.pendingReply && !entry.pendingReply->done)
        entry.pendingReply->answer(503, errorJson("The call was closed"));
    logInfo(QStringLiteral("Kavren Call: %1 %2 %3; return view: %4 frames, %5 capture misses")
                .arg(QString::fromStdString(entry.name), entry.established ? "disconnected —" : "call closed —",
                     QString::fromStdString(stats))
                .arg(counters.frames)
                .arg(counters.captureMisses));
    if (entry.session) {
        // The pause and the close run on the worker so as not to hold up this thread. The lambda's
        // shared_ptr keeps the session alive after the entry is gone.
        std::shared_ptr<Session> session = entry.session;
        const char* notice = noticeText(notify);
        worker_->post([session, notice] {
            if (notice && session->sendControl(notice))
                std::this_thread::sleep_for(std::chrono::milliseconds(kNoticeMs));
            session->close();
        });
    }
    const QString name = QString::fromStdString(entry.name);
    if (!willWait) {
        if (entry.connected) {
            setConnected(key, false, {}, quiet);
            addLog({}, name + QStringLiteral(" disconnected"), 1);
        } else {
            forgetLost(key, quiet);
        }
    } else if (const auto waiting = lostWait_.find(key); waiting != lostWait_.end()) {
        // The deadline stays as first set: after a drop at 0 s, an attempt failing at 4 s still
        // leaves the wait ending at 15 s, so repeated failures cannot prolong it.
        waiting->second.id = entry.id;
    } else {
        lostWait_[key] = {nowUs() + kComeBackUs, entry.name, entry.id};
        addLog({}, name + QStringLiteral(" connection lost — waiting for it to come back"), 1);
    }
    if (entry.isClient) {
        // Only attempts that never connected count as failures. A call that was up had its count
        // erased on connecting, so its first redial comes after 1 s.
        if (!entry.connected)
            ++retryCount_[key];
        nextRetryUs_[key] = nowUs() + backoffUs(key);
        // A parked call keeps the text that says why it does not dial.
        if (entry.connected && !hungUp_.count(key))
            statusText_[key] = "Disconnected — calling again";
    }
}

// Doubles from 1 s and stops at 5 s: no count gives 1 s, one failure 2 s, two 4 s, and three or
// more 8 s cut to 5 s. The clamp also keeps the shift small however long the failures go on.
std::int64_t backoffAfter(std::optional<int> failures)
{
    if (!failures)
        return 1000000;
    return std::min<std::int64_t>(std::int64_t(1000000) << std::clamp(*failures, 0, 3), 5000000);
}

std::int64_t CallService::backoffUs(const std::string& key) const
{
    const auto found = retryCount_.find(key);
    return backoffAfter(found == retryCount_.end() ? std::nullopt : std::optional<int>(found->second));
}

// Writes the connection into the show and fires the matching trigger unless quiet. An input
// already removed is left alone, so neither happens for it.
void CallService::setConnected(const std::string& key, bool connected, const std::string& name, bool quiet)
{
    if (!Store::instance().inputByKey(key))
        return;
    Store::instance().patch(
        [&](ProductionState& state) {
            InputState* input = nullptr;
            for (InputState& candidate : state.inputs)
                if (candidate.key == key)
                    input = &candidate;
            if (!input)
                return;
            if (!input->source.call)
                input->source.call = CallSource{};
            input->source.call->connected = connected;
            input->source.call->guestName = connected ? name : std::string();
            input->title = connected ? name : kIdleTitle;
            input->hasAudio = true;
        },
        false);
    if (connected && engine_)
        engine_->sources().setTrouble(key, {});
    if (!quiet && engine_)
        engine_->triggers().fireTriggers(key, connected ? "OnCallConnected" : "OnCallDisconnected");
}

// Gives up the wait for a dropped call and shows the input as disconnected. Without a wait it
// returns at once, so it can follow any hangup().
void CallService::forgetLost(const std::string& key, bool quiet)
{
    const auto found = lostWait_.find(key);
    if (found == lostWait_.end())
        return;
    const std::string name = found->second.name;
    lostWait_.erase(found);
    // A new attempt may already hold the input; its binding must stay.
    if (!sessions_.count(key))
        bindGuestInput(key, 0, false);
    setConnected(key, false, {}, quiet);
    addLog({}, QString::fromStdString(name) + QStringLiteral(" disconnected"), 1);
}

// State 1 is connected, 0 is an interruption that may heal, and any other value ends the call. Ids
// of callers still joining are handled apart, as they have no entry yet.
void CallService::onPeerState(std::uint64_t id, int state)
{
    if (joining_.count(id)) {
        joiningState(id, state);
        return;
    }
    std::string key;
    CallEntry* entry = entryById(id, &key);
    if (!entry)
        return;
    if (state == 1) {
        entry->lostAtUs = 0;
        // Back from a short interruption: clearing the lost mark is enough, and no trigger or log
        // entry repeats.
        if (entry->connected)
            return;
        entry->connected = entry->established = true;
        // Starts the no-media clock afresh.
        entry->lastPacketsUs = nowUs();
        makeReturnTap(key, *entry);
        // An erased wait means the call came back in time. It is then passed as quiet, so
        // OnCallConnected does not fire a second time for the same call.
        const bool reconnected = lostWait_.erase(key) > 0;
        const std::string name = entry->name;
        const bool isClient = entry->isClient;
        setConnected(key, true, name, reconnected);
        retryCount_.erase(key);
        if (isClient)
            statusText_[key] = "Connected to " + name;
        const QString word = reconnected ? QStringLiteral("reconnected") : QStringLiteral("connected");
        addLog({}, QString::fromStdString(name) + QLatin1Char(' ') + word, 1);
        logInfo(QStringLiteral("Kavren Call: ") + QString::fromStdString(name) + QLatin1Char(' ') + word);
    } else if (state == 0) {
        // Keeps the first moment, so repeated reports of state 0 do not push the 6 s limit back.
        if (entry->lostAtUs == 0)
            entry->lostAtUs = nowUs();
    } else {
        hangup(key, Notify::None, false, true);
    }
}

void CallService::clientFailed(std::uint64_t id, const std::string& text)
{
    std::string key;
    if (!entryById(id, &key))
        return;
    logWarning(QStringLiteral("Kavren Call: connection to the other Kavren failed - ") + QString::fromStdString(text));
    hangup(key, Notify::None, false, true);
    // Set after hangup(), which may write a status of its own for a call that had been connected.
    statusText_[key] = text + " — retrying";
}

// A call out is dropped and dialled again, with its failures and any hang-up forgotten. For a
// hosted call this side cannot dial, so the guest is asked over the control channel and the
// session stays.
void CallService::reconnect(const std::string& key)
{
    const InputState* input = Store::instance().inputByKey(key);
    if (input && callsOut(*input)) {
        hungUp_.erase(key);
        retryCount_.erase(key);
        if (entryOf(key))
            hangup(key, Notify::Away, true, true);
        // Must follow hangup(), which has just set a back-off for the next attempt.
        nextRetryUs_[key] = 0;
        startClients();
        return;
    }
    if (CallEntry* entry = entryOf(key)) {
        logInfo(QStringLiteral("Kavren Call: asking the guest to reconnect"));
        if (entry->session)
            entry->session->sendControl("{\"type\":\"reconnect\"}");
    }
}

// Works out a call's media again from the input and the host's settings, and tells the session
// only when the result differs.
void CallService::updateClientMedia(const std::string& key)
{
    const InputState* input = Store::instance().inputByKey(key);
    CallEntry* entry = entryOf(key);
    if (!input || !entry)
        return;
    const MediaSpec wanted = clientMediaFor(input->source.call, entry->hostSettings);
    if (wanted == entry->media)
        return;
    entry->media = wanted;
    if (entry->session)
        entry->session->updateSettings(wanted);
}

// The periodic watchdog: ends interrupted, silent and unanswered calls, closes waits that ran out,
// then lets calls out start again. Keys are collected before acting, since the hangups change the
// maps.
void CallService::tick()
{
    if (quitting_)
        return;
    const std::int64_t now = nowUs();
    pruneJoinAttempts(now);
    std::vector<std::string> lost, silent;
    for (auto& [key, entry] : sessions_) {
        if (entry.lostAtUs != 0 && now - entry.lostAtUs > kLostAfterUs) {
            lost.push_back(key);
        } else if (entry.connected && entry.session) {
            const MediaCounters& counters = entry.session->counters();
            // Video and audio are added up, so a call with only one of them still counts as alive.
            const auto sum = static_cast<std::int64_t>(counters.videoPackets.load() + counters.audioPackets.load());
            if (sum != entry.lastPackets) {
                entry.lastPackets = sum;
                entry.lastPacketsUs = now;
            } else if (sum != 0 && now - entry.lastPacketsUs > kNoMediaUs) {
                silent.push_back(key);
            }
        }
    }
    for (const std::string& key : lost) {
        logWarning(QStringLiteral("Kavren Call: connection lost - ") + QString::fromStdString(sessions_[key].name));
        hangup(key, Notify::None, false, true);
    }
    for (const std::string& key : silent) {
        // Without this check, sessions_[key] below would create an empty entry for a call already
        // gone.
        if (!sessions_.count(key))
            continue;
        logWarning(QStringLiteral("Kavren Call: no media for 5 s - ") + QString::fromStdString(sessions_[key].name));
        hangup(key, Notify::None, false, true);
    }
    std::vector<std::string> expired;
    for (const auto& [key, wait] : lostWait_) {
        const CallEntry* entry = entryOf(key);
        // A call that is up again is not expired; an attempt still under way does not extend the
        // wait.
        if (wait.deadlineUs < now && (!entry || !entry->connected))
            expired.push_back(key);
    }
    for (const std::string& key : expired) {
        logInfo(QStringLiteral("Kavren Call: ") + QString::fromStdString(lostWait_[key].name) +
                QStringLiteral(" did not come back"));
        // Only a hosted input has a guest to report as gone. The name is read here because
        // forgetLost() erases the wait.
        if (const InputState* input = Store::instance().inputByKey(key); input && hostsCalls(*input))
            guestGone(key, lostWait_[key].name + " did not come back");
        forgetLost(key, false);
    }
    // Logs the statistics of connected calls on every 30th tick.
    if (++tickCount_ % 30 == 0)
        for (const auto& [key, entry] : sessions_)
            if (entry.connected && entry.session)
                logInfo(QStringLiteral("Kavren Call: ") + QString::fromStdString(entry.name) + QStringLiteral(" — ") +
                        QString::fromStdString(entry.session->statsLine()));
    std::vector<std::uint64_t> unanswered;
    // Calls out whose offer went but which never came up. They are kept by id, so clientFailed()
    // ignores one that has ended meanwhile.
    for (const auto& [key, entry] : sessions_)
        if (entry.isClient && entry.offerSent && !entry.established && now - entry.createdUs > kClientAnswerUs)
            unanswered.push_back(entry.id);
    for (const std::uint64_t id : unanswered)
        clientFailed(id, "No connection to the other Kavren");
    startClients();
}

// Parks a call out until reconnect(), or a change of its target or direction, takes the key out of
// hungUp_ again.
void CallService::markHungUp(const std::string& key)
{
    hungUp_.insert(key);
    statusText_[key] = "Hung up (Reconnect to call again)";
}

void hangupInput(const std::string& key)
{
    CallService* service = callService();
    if (!service)
        return;
    // Marked before the hangup, which checks hungUp_ and then leaves the status text alone instead
    // of announcing another call.
    if (const CallEntry* entry = service->entryOf(key); entry && entry->isClient)
        service->markHungUp(key);
    service->hangup(key, Notify::Bye, false, false);
    // Covers an input that has only a wait and no session, where hangup() returns without touching
    // it.
    service->forgetLost(key, false);
}

}  // namespace kvn::call
