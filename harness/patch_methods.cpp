// Scripted changes of the show and the settings. The three patch methods
// apply their text as a JSON Merge Patch (RFC 7396) to the record's JSON
// form, read the result into a fresh record and hand it to the store's own
// patches, so a scripted change takes the same road as an edit in a window:
// revision, unsaved mark, change signals and the delayed settings save.
#include "harness/test_api.h"

#include "engine/engine.h"
#include "model/input_defaults.h"
#include "model/store.h"

#include <QtGlobal>
#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>

namespace kvn {

namespace {

// The script's text, strictly parsed; none, with a warning, when malformed.
std::optional<Json> parseScriptJson(const char* method, const QString& text)
{
    try {
        return parseJson(text.toStdString());
    } catch (const std::exception& e) {
        qWarning("%s: malformed JSON, nothing changed: %s", method, e.what());
        return std::nullopt;
    }
}

// Merging anything but an object replaces the whole document, which would
// reset the show or the settings to their defaults: refused as malformed.
std::optional<Json> parsePatch(const char* method, const QString& text)
{
    std::optional<Json> patch = parseScriptJson(method, text);
    if (patch && !patch->is_object()) {
        qWarning("%s: malformed patch, nothing changed: a JSON object is needed", method);
        return std::nullopt;
    }
    return patch;
}

// `current` with `patch` merged, read into a fresh record: members the patch
// removes (null) take the fresh record's defaults.
template <typename Record>
Record merged(const Record& current, const Json& patch)
{
    Json document = current;
    document.merge_patch(patch);
    Record fresh;
    from_json(document, fresh);
    return fresh;
}

// `fresh` with what the show carries only while it runs (no preset or
// patch holds it: the undo list, test tones, the outputs' live status, the
// transition in progress) kept from `current`. Reading the fresh show's
// JSON into a copy of the current one sets every saved member, at every
// depth, and leaves the others.
ProductionState withRunTimeState(const ProductionState& current, const ProductionState& fresh)
{
    ProductionState show = current;
    from_json(Json(fresh), show);
    show.ext = fresh.ext;  // a free value the reader skips when null
    return show;
}

// What a new input inherits from the machine settings.
NewInputDefaults newInputDefaults(const AppSettings& settings, double frameRate)
{
    NewInputDefaults defaults;
    defaults.autoPlay = settings.options.autoPlayWithTransition;
    defaults.autoRestart = settings.options.autoRestartWithTransition;
    defaults.autoPause = settings.options.autoPauseAfterTransition;
    defaults.autoMix = settings.audio.autoMix;
    defaults.audioDelayMs = settings.audio.defaultDelay;
    defaults.defaultBus = settings.audioOutputs.defaultBus;
    defaults.photosSlideEffect = settings.options.photosSlides.effect;
    defaults.photosSlideMs = settings.options.photosSlides.effectMs;
    defaults.presentationSlideEffect = settings.options.presentationSlides.effect;
    defaults.presentationSlideMs = settings.options.presentationSlides.effectMs;
    defaults.frameRate = frameRate;
    return defaults;
}

// A new input of `type` with the defaults of its type, appended to the show
// with a structural patch and announced; its key.
std::string appendNewInput(const std::string& type, const InputSource& source)
{
    Engine& engine = Engine::instance();
    Store& store = engine.store();
    InputState input = makeInput(type, source, {}, newInputDefaults(store.settings, engine.frameRate()),
                                 store.state.inputs, {}, int(store.state.inputs.size()) + 1);
    input.userBlank = type == "Blank";
    const std::string key = input.key;
    store.patch([&input](ProductionState& show) { show.inputs.push_back(std::move(input)); }, true);
    Q_EMIT engine.inputsChanged();
    return key;
}

}  // namespace

QString TestApi::addInput(const QString& type, const QString& sourceJson)
{
    const std::optional<Json> value = parseScriptJson("addInput", sourceJson);
    if (!value)
        return {};
    InputSource source;
    if (value->is_object())
        from_json(*value, source);
    return QString::fromStdString(appendNewInput(type.toStdString(), source));
}

void TestApi::patchInput(const QString& key, const QString& js)
{
    const std::optional<Json> patch = parsePatch("patchInput", js);
    if (!patch)
        return;
    const std::string wanted = key.toStdString();
    // Structural even when no input has the key: the revision still advances.
    Store::instance().patch(
        [&](ProductionState& show) {
            const auto it = std::find_if(show.inputs.begin(), show.inputs.end(),
                                         [&](const InputState& input) { return input.key == wanted; });
            if (it != show.inputs.end())
                *it = merged(*it, *patch);
        },
        true);
}

void TestApi::updateState(const QString& js)
{
    const std::optional<Json> patch = parsePatch("updateState", js);
    if (!patch)
        return;
    Store& store = Store::instance();
    ProductionState show = withRunTimeState(store.state, merged(store.state, *patch));
    store.patch([&show](ProductionState& current) { current = std::move(show); }, true);
}

void TestApi::updateSettings(const QString& js)
{
    const std::optional<Json> patch = parsePatch("updateSettings", js);
    if (!patch)
        return;
    Store& store = Store::instance();
    AppSettings settings = merged(store.settings, *patch);
    store.patchSettings([&settings](AppSettings& current) { current = std::move(settings); });
}

}  // namespace kvn
