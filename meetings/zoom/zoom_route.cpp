/*
 * Builds the Zoom state as JSON afresh for each request and wraps it in a web reply. The document
 * joins one status snapshot with three lists, read through the service's free functions and, for
 * the inputs, from the Store. Without a service those functions give empty defaults, so the
 * document keeps its shape.
 */
#include "meetings/zoom/zoom_route.h"

#include "app/http_routes.h"
#include "meetings/zoom/plugin_protocol.h"
#include "meetings/zoom/zoom_service.h"
#include "meetings/zoom/zoom_source.h"
#include "model/input_params.h"
#include "model/input_state.h"
#include "model/show_secrets.h"
#include "model/store.h"

#include <nlohmann/json.hpp>

namespace kvn::zoom {

namespace {

// Ids are written unsigned, the form in which routes compare them: an id held as -1 comes out as
// 4294967295.
Json participantsJson()
{
    // An explicit array, since a default Json would be written as null when nobody is in the
    // meeting.
    Json list = Json::array();
    for (const Participant& p : participants())
        list.push_back({{"id", std::uint32_t(p.id)},
                        {"name", p.name},
                        {"me", p.me},
                        {"host", p.host},
                        {"video", p.video},
                        {"muted", p.muted},
                        {"share", p.share},
                        {"talking", p.talking}});
    return list;
}

Json inputsJson()
{
    Json list = Json::array();
    for (const InputState& input : Store::instance().state.inputs) {
        if (input.type != "Zoom")
            continue;
        // The participant is empty both without a service and for an input with no one routed to
        // it.
        list.push_back({{"key", input.key},
                        {"number", input.number},
                        {"title", input.title},
                        {"participant", service() ? service()->routedParticipant(input.key) : std::string()},
                        {"frames", videoFramesOf(input.key)},
                        {"audioFrames", audioFramesOf(input.key)},
                        {"width", input.width},
                        {"height", input.height},
                        {"params", maskedParams(inputParams(input.key))}});
    }
    return list;
}

Json chatJson()
{
    Json list = Json::array();
    // Time and the private flag are left out. The service caps the list at 500: the 501st line
    // drops the oldest 100, leaving 401.
    for (const ChatLine& line : chatLines())
        list.push_back({{"from", line.from}, {"text", line.text}, {"mine", line.mine}});
    return list;
}

}  // namespace

Json zoomDocument()
{
    const ServiceStatus s = serviceStatus();
    return Json{{"plugin", s.pluginState},
                {"installed", s.installed},
                {"sdk", s.hasSdk},
                {"sim", s.simulatedPlugin},
                {"state", s.state},
                {"error", s.error},
                {"text", s.statusText},
                {"meeting", s.meeting},
                {"topic", s.topic},
                {"host", s.host},
                {"permission", s.permitted},
                {"mutedSelf", s.selfMuted},
                {"participants", participantsJson()},
                {"inputs", inputsJson()},
                {"chat", chatJson()}};
}

HttpReply zoomRoute(const HttpRequest&)
{
    return jsonReply(zoomDocument());
}

}  // namespace kvn::zoom
