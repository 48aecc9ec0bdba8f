// The meeting service's life, its status and the free functions the rest
// of the program calls. The session is in meeting_session.cpp, the plug-in
// process in plugin_process.cpp, the plug-in's messages in
// plugin_messages.cpp.
#include "meetings/zoom/zoom_service.h"

#include "meetings/zoom/permission_texts.h"
#include "meetings/zoom/plugin_probe.h"
#include "meetings/zoom/plugin_protocol.h"
#include "meetings/zoom/return_sound.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "engine/running_sources.h"
#include "engine/tally.h"
#include "engine/triggers.h"
#include "meetings/zoom/zipc.h"
#include "model/store.h"
#include "model/text.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <algorithm>
#include <nlohmann/json.hpp>

namespace kvn::zoom {

namespace {

Service*& theService()
{
    static Service* service = nullptr;
    return service;
}

}  // namespace

namespace {

// "kz" and the process id modulo 1000000: the base of every block name.
std::string ipcBaseName() { return "kz" + std::to_string(QCoreApplication::applicationPid() % 1000000); }

}  // namespace

Service::Service(ServiceTimes times, Engine* engine)
    : times_(std::move(times)), engine_(engine), blocks_(ipcBaseName()),
      ports_(std::make_shared<const meeting::ReturnPorts>(meeting::engineReturnPorts(engine))),
      feed_(std::make_shared<ReturnFeed>(*ports_)), soundPass_(std::make_unique<ReturnSoundPass>()), sound_(ports_)
{
    // The hook keeps the feed, which never reaches the service.
    meeting::addReturnHook(*ports_, [feed = feed_](std::int64_t, double fps) { feed->onFrame(fps); });
    refreshTimer_.setSingleShot(true);
    refreshTimer_.setInterval(0);
    connect(&refreshTimer_, &QTimer::timeout, this, &Service::refreshInputs);
    connect(&Store::instance(), &Store::changed, this, [this] { refreshTimer_.start(); });
    retryTimer_.setSingleShot(true);
    connect(&retryTimer_, &QTimer::timeout, this, [this] {
        if (wanted_)
            startHelper();
    });
    authTimer_.setSingleShot(true);
    setProbeListener([this] { onProbed(); });
    refreshPlugin();
    refreshTimer_.start();
}

Service::~Service()
{
    setProbeListener({});
    wanted_ = false;
    quit();
    // The end of the program: each plug-in let go gets its time to end.
    for (auto& [id, retired] : retired_)
        endRetiredNow(*retired, true);
    retired_.clear();
}

void Service::send(const Json& message)
{
    std::shared_ptr<zipc::Pipe> pipe;
    {
        std::lock_guard lock(pipeMutex_);
        pipe = pipe_;
    }
    if (!pipe)
        return;
    const std::string text = compactJson(message);
    pipe->send(zipc::kJsonFrame, text.data(), text.size());
}

void Service::refreshPlugin() { takeProbe(false); }

void Service::takeProbe(bool keepFailure)
{
    const PluginCaps caps = pluginCaps();
    if (probePending() && !pluginPath().empty()) {
        // The file is there: until the probe answers (onProbed) it counts as
        // installed, or a slow probe would have a running plug-in called missing.
        installed_ = true;
        return;
    }
    installed_ = caps.found;
    hasSdk_ = !caps.sdk.empty();
    if (!installed_)
        pluginState_ = "missing";
    else if (!process_ && !(keepFailure && pluginState_.starts_with("error: ")))
        pluginState_.clear();
}

// A probe that ends later changes what it found; the last plug-in
// failure stays shown until the next start or stop.
void Service::onProbed()
{
    takeProbe(true);
    ++revision_;
    refreshInputs();
    if (startAfterProbe_ && wanted_ && !probePending()) {
        startAfterProbe_ = false;
        startHelper();
    }
}

ServiceStatus Service::status() const
{
    ServiceStatus s;
    s.pluginState = pluginState_;
    s.installed = installed_;
    s.hasSdk = hasSdk_;
    s.simulatedPlugin = simulatedPlugin_;
    s.state = state_;
    s.error = error_;
    s.meeting = meeting_;
    s.topic = topic_;
    s.host = host_;
    s.permitted = permitted_;
    s.selfMuted = selfMuted_;
    s.permissionReason = permissionReason_;
    s.statusText = statusText(s, setup_.capture, loginBusy_ && loginBusy_());
    return s;
}

long long Service::pluginPid() const { return process_ ? process_->processId() : 0; }

void Service::note(const std::string& text)
{
    addChatLine({QDateTime::currentMSecsSinceEpoch(), {}, text, false, false});
}

void Service::addChatLine(ChatLine line)
{
    chat_.push_back(std::move(line));
    if (chat_.size() > kMaxChatLines)
        chat_.erase(chat_.begin(), chat_.begin() + 100);
    ++revision_;
}

void Service::setSelfMute(bool on)
{
    send(Json{{"t", "mute"}, {"on", on}});
    selfMuted_ = on;
    ++revision_;
}

void Service::setActiveSpeaker(std::int32_t id)
{
    if (id == activeSpeaker_)
        return;
    activeSpeaker_ = id;
    for (Participant& p : participants_)
        p.talking = p.id == id;
    ++revision_;
    if (id != 0)
        fireSpeakerTriggers(id);
}

// The program itself speaking fires "OnZoomActiveSpeakerSelf" on every Zoom
// input; another participant fires "OnZoomActiveSpeaker" on each input
// that shows it, and "OnZoomActiveSpeakerWhileInOutput" as well on those
// whose picture is on the programme output.
void Service::fireSpeakerTriggers(std::int32_t id)
{
    if (!engine_)
        return;
    const auto speaker =
        std::find_if(participants_.begin(), participants_.end(), [id](const Participant& p) { return p.id == id; });
    if (speaker != participants_.end() && speaker->me) {
        for (const std::string& key : zoomInputKeys())
            engine_->triggers().fireTriggers(key, "OnZoomActiveSpeakerSelf");
        return;
    }
    std::vector<std::string> shown;  // a trigger may change the routes
    for (const auto& [key, route] : routes_)
        if (route.userId == std::uint32_t(id))
            shown.push_back(key);
    for (const std::string& key : shown) {
        engine_->triggers().fireTriggers(key, "OnZoomActiveSpeaker");
        engine_->tally().computeTally();
        if (engine_->tally().programmeSet().contains(engine_->sources().sourceInputId(key)))
            engine_->triggers().fireTriggers(key, "OnZoomActiveSpeakerWhileInOutput");
    }
}

// ---- The process-wide service

Service* service() { return theService(); }

void createService(ServiceTimes times, Engine* engine)
{
    if (theService())
        return;
    theService() = new Service(std::move(times), engine);
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { destroyService(); });
}

void destroyService()
{
    Service* gone = theService();
    theService() = nullptr;
    delete gone;
    shutdownPluginProbe();
}

std::vector<Participant> participants() { return service() ? service()->participantList() : std::vector<Participant>{}; }

Participant participantOf(const std::string& inputKey)
{
    const Service* s = service();
    const InputRoute* route = s ? s->routeOf(inputKey) : nullptr;
    if (!route || route->userId == 0)
        return {};
    for (const Participant& p : s->participantList())
        if (std::uint32_t(p.id) == route->userId)
            return p;
    return {};
}

std::vector<std::string> languages() { return service() ? service()->languageList() : std::vector<std::string>{}; }

std::vector<ChatLine> chatLines() { return service() ? service()->chat() : std::vector<ChatLine>{}; }

ServiceStatus serviceStatus() { return service() ? service()->status() : ServiceStatus{}; }

std::int64_t serviceRevision() { return service() ? service()->revision() : 0; }

void setSelfMute(bool on)
{
    if (service())
        service()->setSelfMute(on);
}

void joinMeeting()
{
    if (service())
        service()->join();
}

void leaveMeeting()
{
    if (service())
        service()->leave();
}

void requestPermission()
{
    if (service())
        service()->send(Json{{"t", "permission"}});
}

void sendChat(const std::string& text)
{
    const std::string trimmed = QString::fromStdString(text).trimmed().toStdString();
    Service* s = service();
    if (trimmed.empty() || !s)
        return;
    s->send(Json{{"t", "chat"}, {"text", trimmed}, {"to", 0}});
    s->addChatLine({QDateTime::currentMSecsSinceEpoch(), s->setup().name, trimmed, true, false});
}

void stopPlugin()
{
    Service* s = service();
    if (!s)
        return;
    s->quit();
    s->refreshPlugin();
    s->bumpRevision();
}

bool simulationWanted(const MeetingSetup& setup)
{
    return setup.simulate || qEnvironmentVariable("KVN_ZOOM_SIMULATE") == QLatin1String("1");
}

}  // namespace kvn::zoom
