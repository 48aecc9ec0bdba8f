// Scripted changes of the show and the settings. The three patch methods
// apply their text as a JSON Merge Patch (RFC 7396) to the record's JSON
// form, read the result into a fresh record and hand it to the store's own
// patches, so a scripted change takes the same road as an edit in a window:
// revision, unsaved mark, change signals and the delayed settings save.
#include "harness/test_api.h"

#include "engine/engine.h"
#include "engine/input_list.h"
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

}  // namespace

QString TestApi::addInput(const QString& type, const QString& sourceJson)
{
    const std::optional<Json> value = parseScriptJson("addInput", sourceJson);
    if (!value)
        return {};
    InputSource source;
    if (value->is_object())
        from_json(*value, source);
    return QString::fromStdString(engine_.inputList().addInput(type.toStdString(), source, {}).key);
}

void TestApi::patchInput(const QString& key, const QString& js)
{
    const std::optional<Json> patch = parsePatch("patchInput", js);
    if (!patch)
        return;
    const std::string wanted = key.toStdString();
    // Structural even when no input has the key: the revision still advances.
    engine_.store().patch(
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
    Store& store = engine_.store();
    ProductionState show = withRunTimeState(store.state, merged(store.state, *patch));
    store.patch([&show](ProductionState& current) { current = std::move(show); }, true);
}

void TestApi::updateSettings(const QString& js)
{
    const std::optional<Json> patch = parsePatch("updateSettings", js);
    if (!patch)
        return;
    Store& store = engine_.store();
    AppSettings settings = merged(store.settings, *patch);
    store.patchSettings([&settings](AppSettings& current) { current = std::move(settings); });
}

}  // namespace kvn
