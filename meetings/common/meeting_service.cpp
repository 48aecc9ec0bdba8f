// The meeting service's life: join, leave, failures, retries, the
// session's reports and the running meeting's setup changes.
#include "meetings/common/meeting_service.h"

#include "meetings/common/meeting_module.h"
#include "meetings/common/retry_wait.h"
#include "model/store.h"

#include <QLoggingCategory>
#include <algorithm>

namespace kvn::meeting {

namespace {

// The count at which askAgain gives up: at 39 a failed request is still repeated and makes it 40,
// at 40 the meeting fails.
constexpr int kMostRetries = 40;
constexpr int kRequestStepMs = 2000;
constexpr int kReconnectStepMs = 1500;
constexpr int kWaitingAgainMs = 4000;
constexpr int kReturnFps = 30;

}  // namespace

Service::Service(MeetingModule& module, OneShotMaker timers, ReturnPorts ports, QObject* parent)
    : QObject(parent), module_(module), wayTimer_(timers ? timers() : makeQtOneShot())
{
    refreshTimer_.setSingleShot(true);
    // With no interval and a single shot, a burst of store changes in one pass of the event loop
    // ends in one refreshInputs.
    refreshTimer_.setInterval(0);
    connect(&refreshTimer_, &QTimer::timeout, this, &Service::refreshInputs);
    connect(&module_.store(), &Store::changed, this, [this] { refreshTimer_.start(); });
    // A wait that runs out after the meeting was given up must not ask for it again.
    wayTimer_->onTimeout = [this] {
        if (active_)
            requestWay();
    };
    MeetingSession::Callbacks callbacks;
    callbacks.onState = [this](const std::string& state, const std::string& detail) { onState(state, detail); };
    callbacks.onChanged = [this] { onChanged(); };
    // The media callbacks capture the module's registry instead of the service, because they run
    // on media threads while the service's members belong to the GUI thread.
    BindingRegistry* bindings = &module_.bindings();
    callbacks.onVideo = [bindings](const std::string& id, bool share, AVFrame* frame) {
        bindings->onMeetingVideo(id, share, frame);
    };
    callbacks.onAudio = [bindings](const std::string& id, const float* samples, size_t frames) {
        bindings->onMeetingAudio(id, samples, frames);
    };
    callbacks.onMix = [bindings](const float* samples, size_t frames) { bindings->onMeetingMix(samples, frames); };
    // The session comes before the return feed, which is built on a reference to it.
    session_ = module_.table().makeSession(std::move(callbacks), this);
    ReturnFeed::Owner owner;
    owner.context = this;
    owner.connected = [this] { return state_ == QLatin1String("connected"); };
    owner.inputs = [this] { return module_.moduleInputs(); };
    returnFeed_ = std::make_unique<ReturnFeed>(module_.table().captureName, *session_, std::move(owner), std::move(ports));
    // The first refresh waits for the event loop, when the constructor is done and ensureService
    // has stored the pointer.
    refreshTimer_.start();
}

Service::~Service()
{
    // A session may wait for its leave in an event loop of its own while
    // the members after it go: nothing of this service runs meanwhile (Qt
    // drops the connections to it only once the members are gone).
    active_ = false;
    refreshTimer_.stop();
    refreshTimer_.disconnect();
    QObject::disconnect(&module_.store(), nullptr, this, nullptr);
    wayTimer_->stop();
    stopReturn();
    session_->leave();
}

void Service::logInfo(const QString& text) const
{
    qInfo().noquote() << QString::fromStdString(module_.table().logPrefix) << text;
}

// Every path that alters what inputs may show ends here. Where only the status differs, as in
// setMuted, the count is raised alone.
void Service::changed()
{
    ++changeCount_;
    refreshInputs();
}

void Service::join()
{
    const std::vector<std::string> inputs = module_.moduleInputs();
    if (inputs.empty()) {
        fail(module_.table().texts.addInputFirst);
        return;
    }
    const MeetingSetup stored = module_.loadSetup(inputs.front());
    // The normalized link decides whether a join is possible and feeds joinExtras; setup_ keeps
    // the link as stored, because saveSetup compares that form with the running meeting's.
    const QString link = module_.table().normalizeLink(QString::fromStdString(stored.link));
    if (link.isEmpty()) {
        fail(module_.table().texts.linkNotSet);
        return;
    }
    // Joining the same link again is ignored while a join is under way or done. In "reconnecting"
    // it starts over at once instead of sitting out the wait.
    if (active_ && stored.link == setup_.link &&
        (state_ == QLatin1String("connected") || state_ == QLatin1String("joining") ||
         state_ == QLatin1String("waiting")))
        return;
    stopReturn();
    session_->leave();
    setup_ = stored;
    active_ = true;
    // Zero marks a first attempt: askAgain refuses below 1, so a first request that fails ends the
    // join instead of being repeated.
    retries_ = 0;
    participants_.clear();
    state_ = QStringLiteral("joining");
    error_.clear();
    const JoinExtras extras = module_.table().joinExtras(link);
    meeting_ = extras.meeting;
    kontur_ = extras.kontur;
    networkRating_.clear();
    if (!extras.brand.isEmpty())
        module_.bindings().setBrand(extras.brand);
    changed();
    requestWay();
}

void Service::leave()
{
    // Cleared before the session leaves, so that a "closed" it reports is not taken for a loss and
    // retried.
    active_ = false;
    wayTimer_->stop();
    // Makes an answer still on its way stale, even if a new join sets active_ again before it
    // arrives.
    ++requestGeneration_;
    stopReturn();
    session_->leave();
    participants_.clear();
    networkRating_.clear();
    state_ = QStringLiteral("idle");
    error_ = QStringLiteral("Disconnected");
    changed();
}

// Ends the attempt for good: with active_ false and the timer stopped nothing is asked again until
// the next join. The return feed stops before the session it pushes into leaves.
void Service::fail(const QString& text)
{
    state_ = QStringLiteral("failed");
    error_ = text;
    active_ = false;
    wayTimer_->stop();
    participants_.clear();
    networkRating_.clear();  // a failed meeting has no rating left to show
    stopReturn();
    session_->leave();
    qWarning().noquote() << QString::fromStdString(module_.table().logPrefix) << text;
    changed();
}

void Service::requestWay()
{
    // Each request outdates the one before: if request 2 goes out while 1 is pending, the answer
    // carrying 1 is dropped in onWay.
    const std::uint64_t generation = ++requestGeneration_;
    session_->requestWay(network_, setup_, this, [this, generation](const Way& way) { onWay(generation, way); });
}

void Service::startWait(int ms)
{
    lastWaitMs_ = ms;
    wayTimer_->start(ms);
}

void Service::onWay(std::uint64_t generation, const Way& way)
{
    if (generation != requestGeneration_ || !active_)
        return;
    // A module whose table has no waiting text has no such state; its answer is judged by the
    // error alone.
    if (way.waiting && !module_.table().texts.waiting.isEmpty()) {
        // Reported on entry only, so asking again every few seconds does not refresh the inputs
        // each time.
        if (state_ != QLatin1String("waiting")) {
            state_ = QStringLiteral("waiting");
            error_.clear();
            changed();
        }
        // A fixed wait that leaves retries_ alone, so time spent waiting does not use up the
        // retries.
        startWait(kWaitingAgainMs);
        return;
    }
    if (way.error.isEmpty()) {
        // With direct set, media failures switch the route in pairs: counts 0 and 1 go direct, 2
        // and 3 do not, 4 and 5 do again. With direct off the count has no effect.
        session_->setDirect(setup_.direct && (mediaFailures_ % 4) < 2);
        session_->setVideoRate(setup_.kbps, kReturnFps);
        session_->join(way, setup_.name, setup_.videoSource != "None",
                       setup_.audioSource != "None" && !mutedSelf_);
        return;
    }
    if (askAgain(way.error)) {
        ++changeCount_;
        return;
    }
    fail(way.error);
}

bool Service::askAgain(const QString& error)
{
    if (retries_ < 1 || retries_ >= kMostRetries)
        return false;
    ++retries_;
    error_ = error;
    // The count is raised first, so after one loss (retries_ 1) the first failed request waits as
    // number 2.
    startWait(retryWaitMs(retries_, kRequestStepMs));
    return true;
}

void Service::onState(const std::string& state, const std::string& detail)
{
    if (state == "connected") {
        state_ = QStringLiteral("connected");
        error_.clear();
        // True only if the direct route was both asked for and possible, as found at this connect;
        // later setup changes show here after the next one.
        direct_ = session_->direct() && session_->hasBindAddress();
        retries_ = 0;
        if (module_.table().connectResetsMediaFailures)
            mediaFailures_ = 0;
        logInfo(QStringLiteral("connected to meeting ") + meeting_);
        startReturn();
        changed();
        return;
    }
    if (state == "waiting" && active_ && !module_.table().texts.waiting.isEmpty()) {
        // The session itself sits in the meeting's lobby (Teams).
        state_ = QStringLiteral("waiting");
        error_.clear();
        retries_ = 0;
        changed();
        return;
    }
    // Other states are ignored. "unreachable" while connected is handled below like a loss.
    const bool unreachable = state == "unreachable";
    if (state != "closed" && !unreachable)
        return;
    stopReturn();
    participants_.clear();
    networkRating_.clear();
    const QString reason = QString::fromStdString(detail);
    if (active_ && unreachable && state_ != QLatin1String("connected")) {
        // The session's own request for the meeting found no way there: as
        // a failing join-information request, never retried without end.
        if (askAgain(reason))
            changed();
        else
            fail(reason);
        return;
    }
    if (active_) {
        // The count follows the wording of the session's detail; a reason without this phrase
        // leaves the route for the next join as it is.
        if (reason.contains(QLatin1String("media connection")))
            ++mediaFailures_;
        ++retries_;
        state_ = QStringLiteral("reconnecting");
        error_ = reason;
        startWait(retryWaitMs(retries_, kReconnectStepMs));
    } else {
        state_ = QStringLiteral("idle");
        error_ = reason;
    }
    changed();
}

void Service::onChanged()
{
    participants_ = session_->roster();
    networkRating_ = session_->networkRating();
    if (state_ == QLatin1String("connected") && !participants_.empty() && module_.table().rosterResetsMediaFailures)
        mediaFailures_ = 0;  // a working media path resets the VPN alternation
    changed();
}

// The choice outlives the meeting: while not connected it is only kept, and onWay applies it at
// the next join.
void Service::setMuted(bool muted)
{
    mutedSelf_ = muted;
    if (state_ == QLatin1String("connected"))
        session_->setSending(setup_.videoSource != "None", setup_.audioSource != "None" && !muted);
    ++changeCount_;
}

void Service::applySetup(const MeetingSetup& setup)
{
    // setup_ is replaced before anything acts on it, since requestWay and startReturn read the new
    // values from there; the copy serves the comparisons.
    const MeetingSetup old = setup_;
    setup_ = setup;
    if (setup.name != old.name)
        session_->setName(setup.name);
    if (setup.kbps != old.kbps)
        session_->setVideoRate(setup.kbps, kReturnFps);
    // The route is read at the join, so a change needs a new one. Zero failures make that join try
    // the chosen route first, and the return feed starts again on connect, which also covers
    // changed sources.
    if (setup.direct != old.direct && active_) {
        logInfo(QStringLiteral("media past a VPN %1 — joining again").arg(setup.direct ? "on" : "off"));
        stopReturn();
        session_->leave();
        participants_.clear();
        networkRating_.clear();  // the meeting is joined again: no rating yet
        mediaFailures_ = 0;
        state_ = QStringLiteral("joining");
        error_.clear();
        changed();
        requestWay();
        return;
    }
    if (state_ == QLatin1String("connected") &&
        (setup.videoSource != old.videoSource || setup.audioSource != old.audioSource))
        startReturn();
}

void Service::startReturn() { returnFeed_->start(setup_.videoSource, setup_.audioSource, mutedSelf_); }
void Service::stopReturn() { returnFeed_->stop(); }
void Service::updateReturnView() { returnFeed_->update(); }
void Service::updateReturnTap() { returnFeed_->apply(); }

MeetingStatus Service::status() const
{
    MeetingStatus s;
    s.state = state_;
    s.error = error_;
    s.meeting = meeting_;
    s.kontur = kontur_;
    s.network = networkRating_;
    s.mutedSelf = mutedSelf_;
    s.direct = direct_;
    // Filled last, because statusText reads the state, error and network set above.
    s.text = statusText(s, module_.table());
    return s;
}

}  // namespace kvn::meeting
