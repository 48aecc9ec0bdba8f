/*
 * Reads one JSON request body, checks the types of the members it uses, and routes it by "action":
 * a tap goes to the MultiView lookup, everything else to drawing. Drawing picks an input out of
 * the current show and passes the request to the backend's execute hook as a function call. The
 * type check has to come first, because the later value() reads throw on a member of another type.
 * The backend's hooks may be unset, so they are tested before being called, and an unset one leads
 * to a default or an error reply.
 */
#include "remote/telestrator_route.h"

#include "app/call_gate.h"
#include "model/function_call.h"
#include "model/input_kinds.h"
#include "model/production_state.h"
#include "model/app_settings.h"
#include "model/text.h"
#include "remote/api_backend.h"
#include "model/json.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>

namespace kvn::net {

namespace {

using Json = nlohmann::json;

bool isTelestrator(const InputState& input) { return inputKind(input.type).role == InputRole::Telestrator; }

HttpReply jsonReply(int status, const Json& body) { return {.status = status, .body = body.dump()}; }

const ProductionState& currentShow()
{
    // Static, so that the reference returned without a show hook outlives the call.
    static const ProductionState none;
    const auto& show = apiBackend().show;
    return show ? show() : none;
}

// The member of the wrong type a request holds, as its error text: texts
// and numbers are read as such, never converted.
std::optional<std::string> mistypedMember(const Json& request)
{
    // A missing member passes, but a null one does not: {"view": null} is answered as a wrong
    // type. The first wrong member in this order is the one named.
    for (const char* name : {"action", "view"})
        if (const auto member = request.find(name); member != request.end() && !member->is_string())
            return std::string("\"") + name + "\" must be a text";
    for (const char* name : {"x", "y"})
        if (const auto member = request.find(name); member != request.end() && !member->is_number())
            return std::string("\"") + name + "\" must be a number";
    return std::nullopt;
}

// The MultiView a background name means (0 or 1), or none for any other view.
std::optional<int> multiviewIndex(const std::string& name)
{
    // Case is ignored, and the plain name means the first view: "MultiView" and "multiview1" both
    // give 0.
    const std::string view = lower(name);
    if (view == "multiview" || view == "multiview1")
        return 0;
    if (view == "multiview2")
        return 1;
    return std::nullopt;
}

HttpReply tap(const Json& request)
{
    // A request without "view" reads as "telestrator", which is no MultiView, so the configured
    // source below decides.
    std::optional<int> index = multiviewIndex(request.value("view", std::string("telestrator")));
    if (!index) {
        // Without a settings hook, a default WebSettings supplies the source name.
        const auto& settings = apiBackend().settings;
        index = multiviewIndex(settings ? settings().web.telestratorSource : WebSettings().telestratorSource);
    }
    if (!index)
        return jsonError(400, "The background is not a MultiView");
    // The engine draws no MultiView yet, so none has cells to tap.
    return jsonError(400, "No MultiView");
}

// The Telestrator input a drawing request names, or the first one.
const InputState* drawingTarget(const Json& request)
{
    const ProductionState& show = currentShow();
    std::string reference;
    // A text is taken as it stands and an integer as its decimal digits. Members of other types,
    // such as true or null, leave the reference empty, which means the first Telestrator.
    if (const auto member = request.find("input"); member != request.end()) {
        if (member->is_string())
            reference = member->get<std::string>();
        else if (member->is_number_integer())
            reference = std::to_string(member->get<long long>());
        else if (member->is_number()) {
            // A number past the integers' range names no input: it is kept
            // as sent rather than converted, which would be undefined.
            const double number = std::trunc(member->get<double>());
            // The bound lies just under the largest long long (about 9.22e18), so the cast stays
            // in range. 3.7 is cut to 3 and gives "3", while 1e300 keeps its JSON spelling.
            reference = std::isfinite(number) && std::fabs(number) < 9.2e18 ? std::to_string((long long)number) : member->dump();
        }
    }
    if (reference.empty()) {
        for (const InputState& input : show.inputs)
            if (isTelestrator(input))
                return &input;
        return nullptr;
    }
    const auto& resolve = apiBackend().inputKey;
    // Without the hook no reference can be resolved, so a named input then counts as not found.
    const std::optional<std::string> key = resolve ? resolve(reference) : std::nullopt;
    if (!key)
        return nullptr;
    // The key must also belong to an input of the current show. The input's role is not looked at
    // here; the caller tests it.
    for (const InputState& input : show.inputs)
        if (input.key == *key)
            return &input;
    return nullptr;
}

HttpReply draw(const Json& request)
{
    const InputState* input = drawingTarget(request);
    // The role test matters for a named input, which may be of another kind.
    if (!input || !isTelestrator(*input))
        return jsonError(400, "No Telestrator input");
    const auto& execute = apiBackend().execute;
    try {
        // Thrown inside the try, so a missing hook is answered like a failing call: 400 with the
        // exception's text.
        if (!execute)
            throw std::runtime_error("Function not found: TelestratorDraw");
        // The whole parsed request is written out again, so members this route does not read reach
        // the function too. Spacing and member order may differ from the body received.
        execute(makeFunctionCall("TelestratorDraw", input->key, request.dump()), Caller{.origin = CallOrigin::WebPage});
    } catch (const std::exception& e) {
        return jsonError(400, e.what());
    }
    return jsonReply(200, Json::object());
}

}  // namespace

HttpReply jsonError(int status, const std::string& message) { return jsonReply(status, Json{{"error", message}}); }

HttpReply telestratorRequest(const std::string& body)
{
    const Json request = tryParseJson(body);
    // Arrays, numbers and texts are valid JSON but are refused as well, since the member lookups
    // below need an object.
    if (!request.is_object())
        return jsonError(400, "Invalid request");
    if (const auto mistyped = mistypedMember(request))
        return jsonError(400, *mistyped);
    // The comparison is exact: "Tap", another word or no action at all goes on to drawing.
    if (request.value("action", std::string()) == "tap")
        return tap(request);
    return draw(request);
}

}  // namespace kvn::net
