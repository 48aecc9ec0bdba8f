/*
 * Builds the reply by joining, for each custom input, the Hub's status, the stored parameters and
 * the port and control definitions, all looked up by the input's key. The parameters supply the
 * script, the port sources and the control values; the rest comes from the status and the
 * definitions. Nothing is kept between requests.
 */
#include "sources/custom/status_route.h"

#include "app/http_routes.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "sources/custom/custom_hub.h"
#include "sources/custom/custom_params.h"

#include <nlohmann/json.hpp>

namespace kvn::custom {

bool isCustomInput(const InputState& input) { return input.type == "Custom"; }

HttpReply statusRoute(const HttpRequest&)
{
    // Made as an array at once, because a default Json would be written as null when no input
    // matches.
    Json list = Json::array();
    for (const InputState& input : Store::instance().state.inputs) {
        if (!isCustomInput(input))
            continue;
        // Read once, so the status fields of one entry come from the same call.
        const Status status = Hub::instance().status(input.key);
        const Json params = customParams(input.key);
        const auto assignIt = params.find("assign");
        // A missing or malformed "assign" becomes an empty object, so the lookup below stays valid
        // and the ports show an empty source.
        const Json assign = assignIt != params.end() && assignIt->is_object() ? *assignIt : Json::object();
        Json ports = Json::array();
        for (const PortDef& port : portsFor(input.key)) {
            // The kind is part of the key, so ports of different kinds may share a name: kind "a"
            // with name "b" looks up "a:b".
            const auto source = assign.find(port.kind + ":" + port.name);
            ports.push_back({{"name", port.name},
                             {"kind", port.kind},
                             {"label", port.label},
                             {"declared", port.declared},
                             {"source", source != assign.end() ? *source : Json("")}});
        }
        Json controls = Json::array();
        for (const ControlDef& control : controlsFor(input.key)) {
            // The definition comes first; the two assignments below add to it, or replace members
            // of the same name.
            Json entry = controlToJson(control);
            entry["value"] = currentValue(params, control);
            entry["declared"] = control.declared;
            controls.push_back(std::move(entry));
        }
        // Anything but a string is sent as "", so the reader meets one type here.
        const auto script = params.find("script");
        list.push_back({{"key", input.key},
                        {"number", input.number},
                        {"title", input.title},
                        {"script", script != params.end() && script->is_string() ? *script : Json("")},
                        {"state", status.state},
                        {"error", status.error},
                        {"python", status.python},
                        {"ms", status.ms},
                        {"roundTripMs", status.roundTripMs},
                        {"fps", status.fps},
                        {"width", status.width},
                        {"height", status.height},
                        {"audio", status.audio},
                        {"underruns", status.underruns},
                        {"outputGaps", status.outputGaps},
                        {"ports", std::move(ports)},
                        {"controls", std::move(controls)}});
    }
    // nlohmann's objects keep their members sorted by name.
    return jsonReply(list);
}

}  // namespace kvn::custom
