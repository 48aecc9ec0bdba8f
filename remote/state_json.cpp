/*
 * Turns the production state, the settings and the replies of module routes into JSON text. The
 * overloads with parameters work on what they are given; those without fetch the current show,
 * settings, tally or catalogue and pass them on. stateJson builds the largest document: some
 * helpers read the show and the backend hooks directly, the others go through callRoute and
 * routeBody, which turn a missing route, a reply other than 200 or an exception into null. A
 * failing module route so costs its own member and not the document. The deck configuration is the
 * one thing kept between calls.
 */
#include "remote/state_json.h"

#include "app/function_catalog.h"
#include "app/http_routes.h"
#include "app/version.h"
#include "model/app_settings.h"
#include "model/audio_bus_id.h"
#include "model/input_kinds.h"
#include "model/production_state.h"
#include "remote/api_backend.h"
#include "sources/source.h"

#include <array>
#include <optional>
#include <nlohmann/json.hpp>

namespace kvn::net {

namespace {

// An index past the end of the text gives 0, so a tally that is empty or shorter than the input
// list is fine, as is a character other than '1' and '2'. With "120", index 1 gives 2 and index 3
// gives 0.
int tallyOf(std::string_view tally, std::size_t index)
{
    if (index >= tally.size())
        return 0;
    return tally[index] == '1' ? 1 : tally[index] == '2' ? 2 : 0;
}

Json inputJson(const InputState& input, int tally)
{
    return Json{
        {"category", input.category}, {"duration", input.duration}, {"hasAudio", input.hasAudio},
        {"key", input.key},           {"loop", input.loop},         {"muted", input.audio.muted},
        {"number", input.number},     {"position", input.position}, {"state", input.state},
        {"tally", tally},             {"title", input.title},       {"type", input.type},
        {"volume", input.audio.volume},
    };
}

// Folds the list of stream flags into the single boolean that inputsJson sends, while outputsJson
// passes the list whole. An empty list gives false.
bool anySet(const std::vector<bool>& flags)
{
    return std::find(flags.begin(), flags.end(), true) != flags.end();
}

Json outputsJson(const ProductionState& show, const AppSettings& settings)
{
    const OutputsStatus& status = show.outputsStatus;
    const OutputsSettings& outputs = settings.outputs;
    // Collects what the settings ask for: camera, audio or one of the first eight slots is enough.
    // The status has the last word below, so a slot with ndi set still reports false while ndiOff
    // is true.
    bool ndi = outputs.cameraNdi || outputs.audioNdi;
    bool omt = outputs.cameraOmt || outputs.audioOmt;
    for (std::size_t i = 0; i < outputs.slots.size() && i < 8; ++i) {
        ndi = ndi || outputs.slots[i].ndi;
        omt = omt || outputs.slots[i].omt;
    }
    return Json{
        {"external", status.external},
        {"fullscreen", status.fullscreen},
        {"multiCorder", status.multiCorder},
        {"ndi", ndi && !status.ndiOff},
        {"omt", omt && !status.omtOff},
        {"playList", status.playList},
        {"recording", status.recording},
        {"recordingStart", status.recordingStart},
        {"srt", status.srt},
        {"streaming", status.streaming},
        {"streamingStart", status.streamingStart},
        {"virtualCam", status.virtualCameraOn},
    };
}

Json genlockJson(const ProductionState& show)
{
    const ApiBackend& backend = apiBackend();
    // Stays empty when the backend has no such hook. The loop then matches nothing, and the reply
    // keeps its four members, with an empty input and title and number 0.
    const std::string key = backend.genlockInput ? backend.genlockInput() : std::string();
    const InputState* input = nullptr;
    for (const InputState& candidate : show.inputs)
        if (!key.empty() && candidate.key == key)
            input = &candidate;
    return Json{
        {"input", input ? input->key : std::string()},
        {"locked", backend.genlockLocked ? backend.genlockLocked() : false},
        {"number", input ? input->number : 0},
        {"title", input ? input->title : std::string()},
    };
}

// The input whose key is the active one decides alone: it must have the Still role and an object
// of parameters. freezeFrame counts only as a JSON boolean, so a number 1 or a text there reads as
// not frozen and get<bool> cannot throw.
bool frozen(const ProductionState& show)
{
    if (!show.active)
        return false;
    for (const InputState& input : show.inputs) {
        if (input.key != *show.active)
            continue;
        if (inputKind(input.type).role != InputRole::Still || !input.source.params || !input.source.params->isObject())
            return false;
        const Json& params = input.source.params->get();
        const auto it = params.find("freezeFrame");
        return it != params.end() && it->is_boolean() && it->get<bool>();
    }
    return false;
}

Json busDelayJson(const ProductionAudio& audio)
{
    Json delays = Json::object();
    for (const AudioBusId bus : kMixBuses)
        delays[bus.letterText()] = audio.bus(bus).delayMs;
    return delays;
}

Json generatorJson(const InputState& input)
{
    // A source without parameters still gets the params member, as null.
    return Json{
        {"key", input.key},
        {"number", input.number},
        {"params", input.source.params ? input.source.params->get() : Json()},
        {"state", input.state},
        {"title", input.title},
        {"type", input.type},
    };
}

// The "state" object a per-input module route gives for one input, or none.
std::optional<Json> inputRouteState(const std::string& route, const std::string& path, const std::string& key)
{
    // A failed call comes back as null, which is no object, so the one check below covers it
    // together with replies of another shape.
    Json reply = callRoute(route, path, {{"input", key}});
    if (!reply.is_object())
        return std::nullopt;
    const auto it = reply.find("state");
    if (it == reply.end() || !it->is_object())
        return std::nullopt;
    // The reply is local and ends here, so its state object is moved out and not copied.
    return std::move(*it);
}

Json fillKeyJson(const ProductionState& show)
{
    Json list = Json::array();
    const auto& fillKey = apiBackend().fillKey;
    if (!fillKey)
        return list;
    for (const InputState& input : show.inputs) {
        // Made anew for each input, so no value of the previous one can carry over. Inputs with
        // virtualOf set are skipped before the backend is asked, and a false answer leaves the
        // input out of the list.
        SourceStatus s;
        if (!input.virtualOf.empty() || !fillKey(input.key, s))
            continue;
        list.push_back(Json{
            {"clock", s.clock},        {"fillDropped", s.fillDropped}, {"key", input.key},
            {"keyDevice", s.keyFrom},  {"keyDropped", s.keyDropped},   {"keyLive", s.keyAlive},
            {"keyless", s.withoutKey}, {"maxSkewMs", s.skewMaxMs},     {"number", input.number},
            {"pairs", s.pairs},        {"skewMs", s.skewMeanMs},       {"state", s.state},
            {"title", input.title},
        });
    }
    return list;
}

Json colourMatchJson(const ProductionState& show)
{
    Json list = Json::array();
    for (const InputState& input : show.inputs) {
        const ColourMatch& m = input.colourCorrection.match;
        // The sizes tell whether the data is there: a matrix of 9 or curves of 99 values make a
        // correction, 72 patch values a reference. An input with neither is left out; one with
        // just a reference is listed with both correction and on false.
        const bool correction = m.matrix.size() == 9 || m.curves.size() == 99;
        const bool reference = m.patches.size() == 72;
        if (!correction && !reference)
            continue;
        list.push_back(Json{
            {"chart", m.chart},
            {"correction", correction},
            {"date", m.date},
            {"deltaEAfter", m.deltaEAfter},
            {"deltaEBefore", m.deltaEBefore},
            {"key", input.key},
            {"number", input.number},
            {"on", input.colourCorrection.on && m.enabled && correction},
            {"reference", reference},
            {"target", m.target},
            {"targetTitle", m.targetTitle},
            {"title", input.title},
        });
    }
    return list;
}

// Describes the first input of the Replay role and returns at once, so further ones are not
// reported; null when there is none. Without replay data on that input, presets is an empty array.
Json replayFlyJson(const ProductionState& show)
{
    for (const InputState& input : show.inputs) {
        if (inputKind(input.type).role != InputRole::Replay)
            continue;
        Json presets = Json::array();
        if (input.source.replay)
            for (const FlyPreset& preset : input.source.replay->fly.presets)
                presets.push_back(Json{{"cameras", preset.cameras}, {"name", preset.name}});
        const auto& status = apiBackend().flyWorkerStatus;
        return Json{{"presets", std::move(presets)},
                    {"worker", status ? status() : std::string("Not running (starts with the first fly-through or calibration)")}};
    }
    return nullptr;
}

// The body of a route's GET reply; none unless it answered 200.
std::optional<std::string> routeBody(const std::string& name, const std::string& path,
                                     std::map<std::string, std::string> query = {})
{
    // Two cases end here: no route of that name, and a route whose handler is empty and could not
    // be called.
    const std::optional<HttpRouteHandler> route = findHttpRoute(name);
    if (!route || !*route)
        return std::nullopt;
    HttpRequest request{.method = "GET", .path = path, .query = std::move(query), .body = {}};
    // The handler runs inside this call, so an exception from it would otherwise unwind through
    // stateJson and lose the whole document.
    try {
        HttpReply reply = (*route)(request);
        if (reply.status != 200)
            return std::nullopt;
        return std::move(reply.body);
    } catch (...) {
        return std::nullopt;
    }
}

// The deck's configuration grows with its pages and changes seldom: its
// text is read again only when it differs from the last one read.
Json deckConfigJson()
{
    // These two belong together: lastConfig is what lastText parsed to. They are shared by all
    // calls without a lock, which relies on the callers keeping to the GUI thread.
    static std::string lastText;
    static Json lastConfig;
    std::optional<std::string> body = routeBody("deck", "/deck/config");
    if (!body)
        return nullptr;
    if (*body != lastText) {
        Json parsed;
        try {
            parsed = parseJson(*body);
        } catch (...) {
            return nullptr;
        }
        // Reached only after a successful parse, so a broken body leaves the earlier pair
        // untouched. If text A was kept and a broken B arrives, that call gives null, and the next
        // A is answered from lastConfig without parsing.
        lastConfig = std::move(parsed);
        lastText = std::move(*body);
    }
    return lastConfig;
}

Json deckJson()
{
    // This is a copy of the kept configuration, so adding the state does not alter what the next
    // call starts from. If either part is not an object, the configuration goes out as it came,
    // null included.
    Json config = deckConfigJson();
    Json state = callRoute("deck", "/deck/state");
    if (config.is_object() && state.is_object())
        config["state"] = std::move(state);
    return config;
}

Json zoomJson()
{
    Json zoom = callRoute("zoom", "/zoom");
    if (zoom.is_object()) {
        const auto chat = zoom.find("chat");
        // Keeps the last 20 entries: of 50, the first 30 are erased. The size test also keeps
        // end() - 20 from pointing before the beginning.
        if (chat != zoom.end() && chat->is_array() && chat->size() > 20)
            chat->erase(chat->begin(), chat->end() - 20);
    }
    return zoom;
}

Json automationJson()
{
    Json automation = callRoute("automation", "/automation/status");
    if (automation.is_object()) {
        const auto ducking = automation.find("ducking");
        // Erasing by key does nothing when the member is absent, so meters needs no test of its
        // own.
        if (ducking != automation.end() && ducking->is_object())
            ducking->erase("meters");
    }
    return automation;
}

}  // namespace

// A missing key and a key that matches no input both give 0, so callers can pass show.active or
// show.preview without testing them first.
int inputNumberOf(const ProductionState& show, const std::optional<std::string>& key)
{
    if (!key)
        return 0;
    for (const InputState& input : show.inputs)
        if (input.key == *key)
            return input.number;
    return 0;
}

std::string inputsJson(const ProductionState& show, std::string_view tally)
{
    Json inputs = Json::array();
    // The tally is matched by position in show.inputs, not by input number or key, so the text
    // must follow the same order as this list.
    for (std::size_t i = 0; i < show.inputs.size(); ++i)
        inputs.push_back(inputJson(show.inputs[i], tallyOf(tally, i)));
    Json overlays = Json::array();
    // At most eight channels are written, fewer when the show has fewer. A channel in the Off
    // phase gives 0 even if it still names an input.
    for (std::size_t i = 0; i < show.overlays.size() && i < 8; ++i) {
        const OverlayState& channel = show.overlays[i];
        overlays.push_back(overlayPhase(channel) == OverlayPhase::Off ? 0 : inputNumberOf(show, channel.input));
    }
    const OutputsStatus& status = show.outputsStatus;
    return dumpJson(Json{
        {"active", inputNumberOf(show, show.active)},
        {"external", status.external},
        {"fadeToBlack", show.fadeToBlack},
        {"fullscreen", status.fullscreen},
        {"inputs", std::move(inputs)},
        {AudioBusId::Master.elementName(),
         Json{{"muted", show.audio.master.muted}, {"volume", show.audio.master.volume}}},
        {"multiCorder", status.multiCorder},
        {"overlays", std::move(overlays)},
        {"preview", inputNumberOf(show, show.preview)},
        {"recording", status.recording},
        {"streaming", anySet(status.streaming)},
        {"transitions", Json(show.transitions)},
    });
}

std::string titlesJson(const ProductionState& show)
{
    Json list = Json::array();
    for (const InputState& input : show.inputs) {
        // Inputs without title data are left out, whereas one that has it but holds no fields is
        // listed with an empty array.
        if (!input.gt)
            continue;
        Json fields = Json::array();
        for (const TitleField& field : input.gt->fields)
            fields.push_back(field);
        list.push_back(Json{{"fields", std::move(fields)}, {"key", input.key}, {"number", input.number},
                            {"title", input.title}});
    }
    return dumpJson(list);
}

std::string shortcutsJson(const AppSettings& settings)
{
    Json list = Json::array();
    for (const Shortcut& s : settings.shortcuts) {
        // One of the two flags is enough, and disabled overrides both. Both flags are sent along
        // as web and telestrator, since the list mixes the shortcuts of the two.
        if (!(s.showInWeb || s.showInTelestrator) || s.disabled)
            continue;
        Json entry{
            {"d1", s.description1},          {"d2", s.description2},   {"duration", s.duration},
            {"fn", s.fn},                    {"id", s.id},             {"input", s.input},
            {"key", s.key},                  {"telestrator", s.showInTelestrator},
            {"title", s.title.empty() ? s.fn : s.title},
            {"value", s.value},              {"web", s.showInWeb},
        };
        if (s.colour)
            entry["colour"] = *s.colour;
        // Like colour, mix is an optional member: it is written only above 1, so readers must cope
        // with its absence.
        if (s.mix > 1)
            entry["mix"] = s.mix;
        list.push_back(std::move(entry));
    }
    return dumpJson(list);
}

std::string functionsJson(const std::vector<FunctionInfo>& catalog)
{
    Json list = Json::array();
    for (const FunctionInfo& f : catalog)
        list.push_back(Json{{"category", f.category}, {"description", f.description}, {"name", f.name}});
    return dumpJson(list);
}

std::string inputsJson() { return inputsJson(currentShow(), tallyText()); }

std::string titlesJson() { return titlesJson(currentShow()); }

std::string shortcutsJson() { return shortcutsJson(currentSettings()); }

std::string functionsJson() { return functionsJson(functionCatalog()); }

std::string tallyText()
{
    const auto& tally = apiBackend().tally;
    return tally ? tally() : std::string();
}

std::string stateJson()
{
    const ProductionState& show = currentShow();
    const AppSettings& settings = currentSettings();
    Json doc{{"app", "Kavren"}, {"version", appVersion()}, {"api", 1}};
    doc["outputs"] = outputsJson(show, settings);
    doc["genlock"] = genlockJson(show);
    doc["frozen"] = frozen(show);
    doc["transitionPanel"] = settings.options.transitionDisplay.visible;
    doc["headphones"] = !show.audio.headphonesMuted;
    doc["busDelay"] = busDelayJson(show.audio);
    doc["fullscreens"] = show.outputsStatus.fullscreenOn;
    doc["render"] = callRoute("rendergraph", "/rendergraph");
    doc["rundown"] = callRoute("rundown", "/rundown/state");
    doc["studioClock"] = callRoute("clock", "/clock/state");
    doc["automation"] = automationJson();
    doc["loudness"] = callRoute("loudness", "/loudness");
    Json scoreboards = Json::array();
    Json prompters = Json::array();
    Json generators = Json::array();
    for (const InputState& input : show.inputs) {
        const InputKind& kind = inputKind(input.type);
        if (kind.role == InputRole::Scoreboard) {
            // An input whose route gives no state object is skipped, not listed as null, so these
            // lists can be shorter than the number of such inputs. Each entry is looked up by the
            // input's key.
            if (auto state = inputRouteState("scoreboard", "/scoreboard/state", input.key))
                scoreboards.push_back(std::move(*state));
        } else if (kind.role == InputRole::Prompter) {
            if (auto state = inputRouteState("prompter", "/prompter/state", input.key))
                prompters.push_back(std::move(*state));
        }
        // Tested apart from the role chain above, so an input listed as a scoreboard or prompter
        // is listed here too when its kind is a generator.
        if (kind.generator)
            generators.push_back(generatorJson(input));
    }
    doc["scoreboards"] = std::move(scoreboards);
    doc["prompters"] = std::move(prompters);
    doc["generators"] = std::move(generators);
    doc["fillKey"] = fillKeyJson(show);
    doc["colourMatch"] = colourMatchJson(show);
    doc["deck"] = deckJson();
    doc["zoom"] = zoomJson();
    doc["scoreOcr"] = callRoute("scoreocr", "/scoreocr/state");
    doc["sdi"] = callRoute("sdi", "/sdi/state");
    doc["replayFly"] = replayFlyJson(show);
    return dumpJson(doc);
}

Json callRoute(const std::string& name, const std::string& path, std::map<std::string, std::string> query)
{
    const std::optional<std::string> body = routeBody(name, path, std::move(query));
    if (!body)
        return nullptr;
    // routeBody guards the handler only, so parsing needs its own catch. A body that is itself the
    // JSON null gives the same result as a failure, and callers cannot tell the two apart.
    try {
        return parseJson(*body);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace kvn::net
