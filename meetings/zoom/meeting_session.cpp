// The session from join to leave: which meeting, the authorisation, the
// join itself, leaving, failing, and a changed set-up of the same meeting.
#include "meetings/zoom/zoom_service.h"

#include "app/log.h"
#include "meetings/zoom/plugin_protocol.h"
#include "sources/url_redaction.h"

#include <QProcess>
#include <algorithm>
#include <nlohmann/json.hpp>

namespace kvn::zoom {

namespace {

// Any type other than exactly "Host" counts as joining by number.
bool hosting(const MeetingSetup& s) { return s.type == "Host"; }
const std::string& target(const MeetingSetup& s) { return hosting(s) ? s.hostId : s.id; }

// The meeting number as the join sends it: without spaces and dashes.
std::string joinNumber(const MeetingSetup& s)
{
    // Works on a copy, so the set-up keeps the number as typed: "123 456-789" is sent as
    // "123456789".
    std::string number = target(s);
    number.erase(std::remove_if(number.begin(), number.end(), [](char c) { return c == ' ' || c == '-'; }),
                 number.end());
    return number;
}

}  // namespace

void Service::join()
{
    // storeSetup() writes the same set-up to the Zoom inputs, so the first one speaks for all.
    const std::vector<std::string> keys = zoomInputKeys();
    if (keys.empty()) {
        fail("Add a Zoom input first");
        return;
    }
    const MeetingSetup s = setupForInput(keys.front());
    if (target(s).empty()) {
        fail("The Zoom meeting is not set up (Zoom Setup)");
        return;
    }
    // A repeated join of the same meeting must not drop it. After leave() or fail() `wanted_` is
    // false, so the same set-up joins anew.
    if (wanted_ && (state_ == "connected" || state_ == "joining") && setupIdentity(s) == setupIdentity(setup_))
        return;  // the meeting it is in, or joining
    rememberSecret(s.password);
    if (wanted_ && ready_)
        send(Json{{"t", "leave"}});
    // Set before the helper is looked at: simulationWanted() and startJoin() below work from
    // setup_, not from `s`.
    setup_ = s;
    wanted_ = true;
    retryCount_ = 0;
    state_ = "joining";
    error_.clear();
    meeting_ = target(s);
    topic_ = hosting(s) ? s.hostTopic : std::string();
    permitted_ = false;
    ++revision_;
    refreshInputs();
    if (!process_)
        startHelper();
    else if (simulateMode_ != simulationWanted(setup_))
        startHelper();  // the plug-in runs in the other mode
    else if (ready_)
        startJoin();
    // else: the plug-in's hello starts the join
}

void Service::startJoin()
{
    // The simulator needs no credentials, so nothing is fetched and the authorisation timer is not
    // started.
    if (simulateMode_) {
        send(Json{{"t", "auth"}, {"jwt", "simulator"}});
        return;
    }
    if (!authFetch_) {
        fail("The Zoom login is not available in this program");
        return;
    }
    const std::uint64_t generation = generation_;
    authFetch_(setup_, [this, generation](const JoinAuth& auth, const std::string& error) {
        // The answer comes later: it is dropped if generation_ has moved on since the request, or
        // if leave() or fail() has cleared `wanted_`.
        if (generation != generation_ || !wanted_)
            return;
        if (!error.empty()) {
            fail(error);
            return;
        }
        // Kept before the branch below, because sendJoin() reads both from the members.
        zak_ = auth.zak;
        recToken_ = auth.recToken;
        rememberSecret(auth.signature);
        rememberSecret(auth.zak);
        rememberSecret(auth.recToken);
        if (!recToken_.empty())
            logInfo(QStringLiteral("Zoom: joining with the host's local recording token (no permission pop-up)"));
        // A helper that is already authorised goes straight to the join; otherwise the
        // authorisation is sent first.
        if (authed_)
            sendJoin();
        else
            sendAuth(auth.signature);
    });
}

void Service::sendAuth(const std::string& signature)
{
    send(Json{{"t", "auth"}, {"jwt", signature}});
    const std::uint64_t generation = generation_;
    // Removes the handler of an earlier sendAuth(); otherwise handlers would pile up on the one
    // timer, each with its own generation.
    authTimer_.disconnect();
    connect(&authTimer_, &QTimer::timeout, this, [this, generation] {
        if (generation == generation_ && wanted_ && !authed_)
            pluginFailed("the Zoom SDK did not answer the authorisation");
    });
    authTimer_.start(times_.authMs);
}

void Service::sendJoin()
{
    // The sound settings go out ahead of the join message.
    send(soundMessage(setup_));
    joinedName_ = setup_.name.empty() ? "Kavren" : setup_.name;
    send(Json{{"t", "join"},
              {"meeting", joinNumber(setup_)},
              {"password", setup_.password},
              {"name", joinedName_},
              {"zak", zak_},
              {"recToken", recToken_},
              {"host", hosting(setup_)},
              {"capture", setup_.capture},
              {"maxRes", setup_.resolution}});
}

void Service::leave()
{
    // Cleared first, so a credential answer or authorisation timeout still pending finds the
    // meeting no longer wanted and does nothing.
    wanted_ = false;
    retryTimer_.stop();
    startAfterProbe_ = false;
    if (ready_)
        send(Json{{"t", "leave"}});
    stopReturnFeed();
    participants_.clear();
    state_ = "idle";
    error_ = "Disconnected";
    permitted_ = false;
    ++revision_;
    refreshInputs();
}

void Service::fail(const std::string& text)
{
    // Also ends the wish to be in the meeting: with `wanted_` false, answers still on their way
    // are ignored until the next join().
    state_ = "failed";
    error_ = text;
    wanted_ = false;
    startAfterProbe_ = false;
    participants_.clear();
    stopReturnFeed();
    logWarning(QStringLiteral("Zoom: ") + QString::fromStdString(text));
    ++revision_;
    refreshInputs();
}

void Service::applySetup(const MeetingSetup& s)
{
    // The old set-up is kept for comparison, so only what changed is sent to the plug-in.
    const MeetingSetup old = setup_;
    setup_ = s;
    rememberSecret(s.password);
    // Before the plug-in is ready nothing can be sent; the new values stay in setup_, from which
    // sendJoin() builds its messages.
    if (!ready_)
        return;
    if (s.name != old.name) {
        send(Json{{"t", "rename"}, {"name", s.name}});
        logInfo(QStringLiteral("Zoom: renamed in the meeting to ") + QString::fromStdString(s.name));
    }
    // Compares the whole message: one changed switch sends all four again, once.
    if (soundMessage(s) != soundMessage(old))
        send(soundMessage(s));
    if (s.capture != old.capture) {
        send(Json{{"t", "capture"}, {"mode", s.capture}});
        // Without permission so far, the old reason belongs to the previous capture mode and is
        // cleared; a permission already given stays.
        if (!permitted_) {
            permissionReason_.clear();
            ++revision_;
            refreshInputs();
        }
    }
    if (state_ == "connected" && (s.videoSource != old.videoSource || s.audioSource != old.audioSource))
        returnSourcesChanged(old);
}

// ---- Storing a set-up (meeting_setup.h) and handing it to the session.

void saveSetup(const MeetingSetup& setup, bool join)
{
    // Must come before join(), which reads the set-up back from the store instead of taking it as
    // an argument.
    storeSetup(setup);
    Service* s = service();
    if (!s)
        return;
    // The identity includes the passcode and the simulation flag, so changing either is not
    // applied live: it is only stored, unless `join` is set.
    if (s->wanted() && setupIdentity(s->setup()) == setupIdentity(setup))
        s->applySetup(setup);
    else if (join)
        s->join();
}

}  // namespace kvn::zoom
