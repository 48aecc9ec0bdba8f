// What the plug-in sends: the reader thread, and on the GUI thread one
// handler per message "t" that keeps the meeting's state, participants,
// chat, languages and permission.
#include "meetings/zoom/zoom_service.h"

#include "app/log.h"
#include "meetings/zoom/audio_converters.h"
#include "meetings/zoom/plugin_message_fields.h"
#include "meetings/zoom/plugin_protocol.h"
#include "meetings/zoom/zipc.h"
#include "sources/url_redaction.h"

#include <QDateTime>
#include <QMetaObject>
#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

namespace kvn::zoom {

namespace {

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool listed(const std::vector<Participant>& list, std::int32_t id)
{
    return std::any_of(list.begin(), list.end(), [id](const Participant& p) { return p.id == id; });
}

// Runs `call` on the service's thread while the service is still at
// `generation`; dropped otherwise (and when the service is gone). A
// message of the plug-in's counts as done either way.
template <class Call>
void post(Service& service, std::uint64_t generation, Call call, bool message = false)
{
    QMetaObject::invokeMethod(
        &service,
        [&service, generation, message, call = std::move(call)]() mutable {
            // A `call` such as pluginFailed raises the generation itself through quit(), so the
            // comparison is made once, before the call, and the done note does not depend on it.
            if (service.generation() == generation)
                call(service);
            if (message)
                service.noteMessageDone();
        },
        Qt::QueuedConnection);
}

}  // namespace

// Body of the reader thread: waits up to `acceptMs` for the plug-in, then reads frames until the
// pipe ends. Sound, picture notices and "mapped" are handled on this thread; the other JSON
// messages are queued to the GUI thread in arrival order.
void readerLoop(Service& service, std::shared_ptr<zipc::Pipe> pipe, std::uint64_t generation, int acceptMs)
{
    if (!pipe->accept(acceptMs)) {
        post(service, generation, [](Service& s) { s.pluginFailed("the Zoom plug-in did not connect"); });
        return;
    }
    std::uint8_t type = 0;
    std::vector<std::uint8_t> payload;
    AudioConverters converters;  // one resampler per sound stream, for this thread's life
    while (pipe->readMessage(type, payload)) {
        switch (type) {
        case zipc::kJsonFrame: {
            std::optional<Json> message = readMessageObject(payload);
            if (!message) {
                service.noteMessageDone();  // not a JSON object: dropped
                break;
            }
            // Handled here, ahead of messages still queued for the GUI thread; post() is not used,
            // so the done note is given here.
            if (textOf(*message, "t") == "mapped") {
                service.onMapped(textOf(*message, "name"));
                service.noteMessageDone();
                break;
            }
            post(service, generation, [m = std::move(*message)](Service& s) { s.onMessage(m); }, true);
            break;
        }
        case zipc::kAudioFrame:
            service.onAudioBlock(payload, converters);
            break;
        case zipc::kPictureFrame:
            service.onPictureNotice(payload);
            break;
        default:
            break;  // a type of a later protocol
        }
    }
    // quit() raises the generation before the pipe closes, so a stop of the service's own drops
    // this failure. When the process's exit is reported too, the first report to run pluginFailed
    // makes the other stale, and one loss counts as one retry.
    post(service, generation, [](Service& s) { s.pluginFailed("the Zoom plug-in closed the connection"); });
}

// The table is built on the first call. An unknown "t" gives null, which onMessage ignores;
// "mapped" is absent because the reader loop takes it first.
Service::Handler Service::handlerFor(const std::string& type)
{
    static const std::map<std::string, Handler, std::less<>> handlers = {
        {"hello", &Service::onHello},   {"authed", &Service::onAuthed}, {"state", &Service::onState},
        {"users", &Service::onUsers},   {"speaker", &Service::onSpeaker}, {"perm", &Service::onPerm},
        {"chat", &Service::onChat},     {"langs", &Service::onLangs},   {"retsize", &Service::onRetsize},
        {"need", &Service::onNeed},     {"log", &Service::onLog},
    };
    const auto found = handlers.find(type);
    return found == handlers.end() ? nullptr : found->second;
}

void Service::onMessage(const Json& message)
{
    if (const Handler handler = handlerFor(textOf(message, "t")))
        (this->*handler)(message);
}

void Service::onHello(const Json& m)
{
    ready_ = true;
    simulatedPlugin_ = boolOf(m, "sim", false);
    pluginState_ = "ready";
    // A missing "protocol" reads as 0 and fails this check too. `wanted_` is cleared first because
    // pluginFailed would otherwise start the retry timer for a plug-in that cannot be used.
    if (intOf(m, "protocol", 0) != kProtocolVersion) {
        wanted_ = false;
        pluginFailed("the Zoom plug-in speaks another protocol: update it");
        return;
    }
    // A simulated plug-in goes on despite an "error"; a real one is stopped before the hello reply
    // is sent.
    if (has(m, "error") && !simulatedPlugin_) {
        fail(textOf(m, "error"));
        quit();
        return;
    }
    send(Json{{"t", "hello"}, {"protocol", kProtocolVersion}});
    ++revision_;
    if (wanted_)
        startJoin();
}

void Service::onAuthed(const Json& m)
{
    if (boolOf(m, "ok", false)) {
        authed_ = true;
        authTimer_.stop();
        sendJoin();
        return;
    }
    wanted_ = false;
    fail("Zoom SDK authorisation failed: " + textOf(m, "error"));
}

void Service::onState(const Json& m)
{
    state_ = textOf(m, "state");
    error_ = textOf(m, "error");
    // Both the code and the phrase must match; another failure with code 63 keeps the plug-in's
    // own text.
    if (state_ == "failed" && intOf(m, "code", 0) == 63 && error_.find("need a Zoom login") != std::string::npos)
        error_ = "Zoom has not approved Kavren for meetings of other accounts yet";
    // Meeting, topic and host keep their earlier value when the message leaves them out; one of
    // the wrong type does too, since the present value is passed as the default.
    if (has(m, "meeting"))
        meeting_ = textOf(m, "meeting", meeting_);
    if (has(m, "topic"))
        topic_ = textOf(m, "topic", topic_);
    if (has(m, "host"))
        host_ = boolOf(m, "host", host_);
    logInfo(QString::fromStdString(maskSecrets("Zoom: meeting " + state_ + " " + error_)).trimmed());
    if (state_ == "connected") {
        // The next loss starts again at the first delay: pluginFailed raises the count to 1 and
        // asks for retryMs(1).
        retryCount_ = 0;
        if (!setup_.name.empty() && setup_.name != joinedName_)
            send(Json{{"t", "rename"}, {"name", setup_.name}});
        startReturnFeed();
        note("Connected to " + (topic_.empty() ? meeting_ : topic_));
    } else if (state_ == "ended" || state_ == "failed" || state_ == "idle") {
        // With `wanted_` cleared, a plug-in that goes away now is not restarted. Emptying the
        // participants also keeps the next meeting's first list from being announced as joins.
        wanted_ = false;
        participants_.clear();
        permitted_ = false;
        permissionReason_.clear();
        stopReturnFeed();
        if (state_ == "ended")
            note(error_.empty() ? std::string("Disconnected") : error_);
        else if (state_ == "failed")
            note("Cannot join: " + error_);
    }
    ++revision_;
    refreshInputs();
}

// Compares the new list with the kept one by id. With 1 (me), 2 and 3 kept and 1 (me), 3 and 4
// arriving, 4 is noted as joined and 2 as left. The kept list is replaced last, because both
// comparisons need it.
void Service::onUsers(const Json& m)
{
    std::vector<Participant> list = readParticipants(m);
    for (const Participant& p : list)
        if (p.me)
            selfMuted_ = p.muted;
    // With nobody kept, as at the first list of a meeting, those already there are not announced.
    if (!participants_.empty())
        for (const Participant& p : list)
            if (!p.me && !listed(participants_, p.id))
                note(p.name + " joined");
    for (const Participant& p : participants_)
        if (!p.me && !listed(list, p.id))
            note(p.name + " left");
    participants_ = std::move(list);
    ++revision_;
    refreshInputs();
}

void Service::onSpeaker(const Json& m)
{
    setActiveSpeaker(readActiveSpeaker(m));
}

// A grant is noted when it is new, a reason when it differs from the last one: a second "asked" in
// a row stays silent. A grant clears the stored reason, so a later denial is noted again.
void Service::onPerm(const Json& m)
{
    const bool was = permitted_;
    const std::string reason = textOf(m, "reason");
    permitted_ = boolOf(m, "granted", false);
    const std::string capture = lowered(setup_.capture);
    if (permitted_ && !was)
        note("The host gave Kavren " + capture + " permission");
    if (permitted_) {
        permissionReason_.clear();
    } else if (reason != permissionReason_) {
        if (reason == "asked")
            note("Kavren asked the host for " + capture + " permission");
        else if (reason == "denied")
            note("The host denied the " + capture + " permission");
        else if (reason == "disabled")
            note("Local recording is not allowed in this meeting: see Zoom Manager for where to switch it on");
        permissionReason_ = reason;
    }
    ++revision_;
    refreshInputs();
}

void Service::onChat(const Json& m)
{
    addChatLine({int64Of(m, "ms", QDateTime::currentMSecsSinceEpoch()), textOf(m, "from"), textOf(m, "text"), false,
                 boolOf(m, "private", false)});
}

void Service::onLangs(const Json& m)
{
    languages_ = readLanguages(m);
    ++revision_;
}

void Service::onRetsize(const Json& m) { setReturnSize(intOf(m, "w", 0), intOf(m, "h", 0)); }

void Service::onNeed(const Json& m)
{
    // A request that readBlockNeed refuses gets no block and no answer from here.
    if (const std::optional<BlockNeed> need = readBlockNeed(m))
        provideBlockFor(need->stream, need->bytes);
}

void Service::onLog(const Json& m)
{
    logInfo(QStringLiteral("Zoom plug-in: ") + QString::fromStdString(maskSecrets(textOf(m, "text"))));
}

}  // namespace kvn::zoom
