// The routing of the meeting's participants to the Zoom inputs, run on the
// 0 ms refresh timer after every store change and after every change of the
// meeting: which participant each input shows, the streams subscribed for
// it, its status card and its title. Everything that costs (a subscription,
// a card, a title patch) happens only when what it depends on changed.
#include "meetings/zoom/input_routing.h"

#include "meetings/zoom/permission_texts.h"
#include "meetings/zoom/plugin_protocol.h"
#include "meetings/zoom/zipc.h"
#include "meetings/zoom/zoom_cards.h"
#include "meetings/zoom/zoom_service.h"
#include "meetings/zoom/zoom_source.h"
#include "model/input_params.h"
#include "model/production_state.h"
#include "model/store.h"

#include <QTimer>
#include <algorithm>
#include <nlohmann/json.hpp>

namespace kvn::zoom {

namespace {

struct ResolutionRow {
    std::string_view text;
    PictureSize size;
};
constexpr ResolutionRow kResolutions[] = {
    {"90P", {160, 90}}, {"180P", {320, 180}}, {"360P", {640, 360}}, {"1080P", {1920, 1080}}};
constexpr PictureSize kDefaultSize{1280, 720};

// The card rules, first match wins.
struct CardRule {
    bool (*applies)(const CardFacts&);
    CardChoice (*card)(const CardFacts&);
};
const CardRule kCardRules[] = {
    {[](const CardFacts& f) { return !f.installed; },
     [](const CardFacts&) { return CardChoice{{}, "Install the Zoom Plugin: Add Input ▸ Zoom ▸ Download", true}; }},
    {[](const CardFacts& f) { return f.state == "joining"; },
     [](const CardFacts&) { return CardChoice{{}, "Connecting…", true}; }},
    {[](const CardFacts& f) { return f.state == "reconnecting" && f.wanted; },
     [](const CardFacts&) { return CardChoice{{}, "Reconnecting…", true}; }},
    {[](const CardFacts& f) { return f.state != "connected"; },
     [](const CardFacts& f) { return CardChoice{{}, f.error.empty() ? "Not connected" : f.error, true}; }},
    {[](const CardFacts& f) { return !f.permitted; },
     [](const CardFacts& f) { return CardChoice{{}, permissionStatusText(f.permissionReason, f.capture), true}; }},
    {[](const CardFacts& f) { return !f.participant; },
     [](const CardFacts& f) {
         return CardChoice{
             {}, f.wantedName.empty() ? "Waiting for participants" : f.wantedName + " is not in the meeting", true};
     }},
    {[](const CardFacts& f) { return f.kind == "share" && !f.participant->share; },
     [](const CardFacts& f) { return CardChoice{f.participant->name, "Not sharing", false}; }},
    {[](const CardFacts& f) { return f.kind == "video" && !f.participant->video; },
     [](const CardFacts& f) { return CardChoice{f.participant->name, "Camera off", false}; }},
    {[](const CardFacts&) { return true; },
     [](const CardFacts& f) { return CardChoice{f.participant->name, {}, false}; }},
};

QImage blackCard()
{
    QImage image(1280, 720, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    return image;
}

}  // namespace

PictureSize resolutionSize(std::string_view text)
{
    for (const ResolutionRow& row : kResolutions)
        if (row.text == text)
            return row.size;
    return kDefaultSize;
}

const Participant* chooseParticipant(const std::vector<Participant>& list, const std::string& wanted)
{
    for (const Participant& p : list)
        if (!p.me && (wanted.empty() || p.name == wanted))
            return &p;
    return nullptr;
}

std::string streamKind(const std::string& data, const Participant* participant)
{
    if (!participant)
        return "video";
    return data == "Share" || (data == "Auto" && participant->share) ? "share" : "video";
}

CardChoice cardFor(const CardFacts& facts)
{
    for (const CardRule& rule : kCardRules)
        if (rule.applies(facts))
            return rule.card(facts);
    return {};
}

std::string cardKey(const CardChoice& card, bool black, std::uint32_t videoStream)
{
    if (black)
        return "black|" + std::to_string(videoStream);
    return std::string(card.service ? "1" : "0") + "|" + card.text + "|" + card.name;
}

// ---- The pass

void Service::refreshInputs()
{
    const std::vector<std::string> keys = zoomInputKeys();
    for (auto it = routes_.begin(); it != routes_.end();) {
        if (std::find(keys.begin(), keys.end(), it->first) != keys.end()) {
            ++it;
            continue;
        }
        releaseVideo(it->second);
        releaseAudio(it->second);
        forgetInput(it->first);
        it = routes_.erase(it);
    }
    const bool active = wanted_ && state_ == "connected" && permitted_ && ready_;
    const bool black = !keys.empty() && setupForInput(keys.front()).blackCards;
    for (const std::string& key : keys) {
        InputRoute& route = routes_[key];
        const Json params = inputParams(key);
        const std::string wantedName = textOf(params, "participant");
        const Participant* participant =
            state_ == "connected" ? chooseParticipant(participants_, wantedName) : nullptr;
        route.userId = participant ? std::uint32_t(participant->id) : 0;
        route.participantName = participant ? participant->name : std::string();
        const std::string kind = streamKind(textOf(params, "data", "Video"), participant);
        routeVideo(route, participant, kind, textOf(params, "resolution", setup_.resolution), active);
        routeAudio(route, participant, textOf(params, "audio", "Isolated"), active);
        bindStreams(key, route.videoStream, route.audioStream);
        const CardFacts facts{installed_, state_,       wanted_,    error_,      permitted_,
                              permissionReason_, setup_.capture, wantedName, participant, kind};
        showCard(key, route, facts, black);
        followTitle(key, route);
    }
    updateReturnAudio();
}

void Service::routeVideo(InputRoute& route, const Participant* participant, const std::string& kind,
                         const std::string& resolution, bool active)
{
    const bool on = participant && (kind == "share" ? participant->share : participant->video);
    if (!active || !on) {
        releaseVideo(route);
        return;
    }
    const std::uint32_t user = std::uint32_t(participant->id);
    if (route.videoStream != 0 && route.videoKind == kind && route.videoRes == resolution && route.videoUser == user)
        return;
    releaseVideo(route);
    route.videoKind = kind;
    route.videoRes = resolution;
    route.videoUser = user;
    route.videoStream = nextStreamId_++;
    const PictureSize size = kind == "share" ? kShareSize : resolutionSize(resolution);
    if (!provideShm(route.videoStream, zipc::shmSizeFor(size.width, size.height))) {
        route.videoStream = 0;  // the next pass tries again
        return;
    }
    send(Json{{"t", "sub"}, {"stream", route.videoStream}, {"user", participant->id}, {"kind", kind},
              {"res", resolution}});
}

void Service::routeAudio(InputRoute& route, const Participant* participant, const std::string& audio, bool active)
{
    const bool isolated = audio == "Isolated";
    if (!active || (isolated && !participant)) {
        releaseAudio(route);
        return;
    }
    const std::uint32_t user = isolated ? std::uint32_t(participant->id) : 0;
    if (route.audioStream != 0 && route.audioMode == audio && route.audioUser == user)
        return;
    releaseAudio(route);
    route.audioMode = audio;
    route.audioUser = user;
    route.audioStream = nextStreamId_++;
    std::string mode = audio;
    std::transform(mode.begin(), mode.end(), mode.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    send(Json{{"t", "audio"}, {"stream", route.audioStream}, {"user", std::int64_t(user)}, {"mode", mode}});
}

void Service::showCard(const std::string& key, InputRoute& route, const CardFacts& facts, bool black)
{
    const CardChoice card = cardFor(facts);
    const std::string wantedKey = cardKey(card, black, route.videoStream);
    if (wantedKey == route.cardKey)
        return;
    const QImage image = black ? blackCard()
                               : makeCard(QString::fromStdString(card.name), QString::fromStdString(card.text),
                                          card.service);
    setCard(key, image);
    route.cardKey = wantedKey;
}

// The participant's name becomes the input's title unless the user named
// the input; the patch runs after the pass, and not at all when the input
// is gone by then.
void Service::followTitle(const std::string& key, InputRoute& route)
{
    const InputState* input = Store::instance().inputByKey(key);
    if (!input)
        return;
    const std::string wanted = route.participantName.empty() ? std::string("Zoom") : route.participantName;
    const std::string& current = input->title;
    if (current == wanted) {
        route.autoTitle = wanted;
        return;
    }
    if (!current.empty() && current != "Zoom" && current != route.autoTitle)
        return;  // named by the user
    route.autoTitle = wanted;
    QTimer::singleShot(0, this, [key, wanted] {
        Store::instance().patch(
            [&](ProductionState& state) {
                for (InputState& input : state.inputs)
                    if (input.key == key)
                        input.title = wanted;
            },
            false);
    });
}

std::string Service::routedParticipant(const std::string& inputKey) const
{
    const InputRoute* route = routeOf(inputKey);
    return route ? route->participantName : std::string();
}

const InputRoute* Service::routeOf(const std::string& inputKey) const
{
    const auto found = routes_.find(inputKey);
    return found == routes_.end() ? nullptr : &found->second;
}

}  // namespace kvn::zoom
