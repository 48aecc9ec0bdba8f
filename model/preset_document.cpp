#include "model/preset_document.h"

#include "model/bounded_file.h"
#include "model/json_fields.h"
#include "model/media_path.h"
#include "model/preset_states.h"
#include "model/presets.h"
#include "model/program_trust.h"
#include "model/show_caps.h"
#include "model/show_secrets.h"

#include <QDateTime>
#include <array>
#include <charconv>
#include <stdexcept>

namespace kvn {

namespace {

constexpr const char* kPresetFormat = "Kavren-preset";
using Version = std::array<std::uint64_t, 3>;
// Presets older than this stored interlacing the engine no longer trusts.
constexpr Version kInterlacedSince{1, 0, 23};

std::string textMember(const Json& object, const char* name)
{
    const Json* value = fields::member(object, name);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

// "major.minor.patch", each part only digits.
std::optional<Version> parseVersion(std::string_view text)
{
    Version version{};
    for (size_t i = 0; i < version.size(); ++i) {
        const size_t dot = text.find('.');
        const bool last = i + 1 == version.size();
        if (last != (dot == std::string_view::npos))
            return std::nullopt;
        const std::string_view part = text.substr(0, dot);
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), version[i]);
        if (part.empty() || error != std::errc() || end != part.data() + part.size())
            return std::nullopt;
        if (!last)
            text.remove_prefix(dot + 1);
    }
    return version;
}

// A copy without the run state nobody wants reopened.
ProductionState savedForm(const ProductionState& show)
{
    ProductionState copy = show;
    copy.tbar = 0;
    for (OverlayState& overlay : copy.overlays)
        if (overlayPhase(overlay) != OverlayPhase::Off)
            setOverlayPhase(overlay, OverlayPhase::On);
    for (InputState& input : copy.inputs) {
        input.fps = 0;
        input.error.reset();
        input.interlaced = false;
        if (input.gt)
            input.gt->animating = false;
        if (input.source.call)
            input.source.call->connected = false;
    }
    return copy;
}

// A plug-in state past its cap refuses the whole file before the show is
// built from it: no show holds more, and the file stays as it is.
void checkPluginStates(const Json& show)
{
    const auto check = [](const Json* chain, const std::string& owner) {
        if (!chain || !chain->is_array())
            return;
        for (const Json& slot : *chain) {
            const Json* state = fields::member(slot, "state");
            if (state && state->is_string() && state->get_ref<const std::string&>().size() > kMostPluginStateText)
                throw std::runtime_error("the state of the plug-in " + textMember(slot, "name").substr(0, 64) +
                                         " on " + owner.substr(0, 64) + " is larger than " +
                                         byteCapText(std::int64_t(kMostPluginStateBytes)));
        }
    };
    if (const Json* inputs = fields::member(show, "inputs"); inputs && inputs->is_array())
        for (const Json& input : *inputs)
            if (const Json* audio = fields::member(input, "audio"))
                check(fields::member(*audio, "plugins"), textMember(input, "title"));
    if (const Json* audio = fields::member(show, "audio"))
        if (const Json* fx = fields::member(*audio, "fx"); fx && fx->is_object())
            for (auto it = fx->begin(); it != fx->end(); ++it)
                check(fields::member(it.value(), "plugins"), it.key());
}

}  // namespace

Json* documentShow(Json& document)
{
    Json* show = textMember(document, "format") == kPresetFormat
                     ? const_cast<Json*>(fields::member(document, "state"))
                     : &document;
    return show && show->is_object() ? show : nullptr;
}

Json presetDocument(const ProductionState& show, std::optional<bool> unsaved)
{
    Json state;
    to_json(state, savedForm(show));
    Json doc = Json::object();
    // Held programs were not allowed here: a save must not vouch for them.
    if (heldPrograms(show).total() == 0)
        if (std::optional<std::string> mark = makerMark(state))
            doc[kMakerMember] = std::move(*mark);
    if (QString error; !sealShowSecrets(state, &error))
        qWarning("preset: its secrets could not be sealed (%s); it is saved without them", qPrintable(error));
    doc["format"] = kPresetFormat;
    doc["version"] = KVN_VERSION;
    doc["saved"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
    doc["state"] = std::move(state);
    if (unsaved)
        doc["unsaved"] = *unsaved;
    return doc;
}

std::string readableDocumentText(const ProductionState& show, const Json& document)
{
    const auto refused = [](const std::string& why) {
        return std::runtime_error(why + ": the show is not written, as it could not be opened again");
    };
    if (show.inputs.size() > kMostShowInputs)
        throw refused(tooManyInputsText(show.inputs.size()));
    if (const std::string past = showPastCaps(show); !past.empty())
        throw refused(past);
    if (const std::size_t values = jsonValueCount(document); values > kMostPresetValues)
        throw refused("the show's document holds " + std::to_string(values) + " JSON values; a preset holds at most " +
                      std::to_string(kMostPresetValues));
    if (jsonDepth(document) > kMaxJsonDepth)
        throw refused("the show's document nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    std::string text = dumpJson(document, 1);
    if (std::int64_t(text.size()) > kMaxPresetBytes)
        throw refused("the show's document takes " + byteCapText(std::int64_t(text.size())) + "; a preset is read up to " +
                      byteCapText(kMaxPresetBytes));
    return text;
}

std::string lastPresetText(const ProductionState& show, bool unsaved, const QString& statesFolder,
                           std::set<std::string>& names)
{
    Json doc = presetDocument(show, unsaved);
    const std::set<std::string> beside = putStatesBeside(doc["state"], statesFolder);
    std::string text = readableDocumentText(show, doc);
    names.insert(beside.begin(), beside.end());
    return text;
}

ReadPreset readPresetDocument(std::string_view text, const QString& statesFolder, const QString& folder)
{
    Json doc;
    try {
        doc = parseJson(text, presetJsonLimits());
    } catch (const JsonLimitReached& limit) {  // before the tree past it is built
        throw std::runtime_error(presetLimitText(limit));
    } catch (const Json::parse_error& e) {
        // The parser's own message quotes the text near the fault.
        const std::string at = "(at byte " + std::to_string(e.byte) + ")";
        if (std::string_view(e.what()).find("ill-formed UTF-8") != std::string_view::npos)
            throw std::runtime_error("a text of it is not UTF-8 " + at);
        throw std::runtime_error("not valid JSON " + at);
    } catch (const Json::exception&) {  // a number no double holds ("1e400")
        throw std::runtime_error("not valid JSON (a number out of range)");
    }
    // Anything else would open as an empty show, which the autosave would
    // then write over the Last Preset.
    if (!doc.is_object())
        throw std::runtime_error("not a preset document");
    Json* showJson = documentShow(doc);
    if (!showJson)
        throw std::runtime_error("not a preset document");
    // Counted before any input is read: a show past the cap is never built.
    if (const Json* inputs = fields::member(*showJson, "inputs"); inputs && inputs->is_array() &&
                                                                    inputs->size() > kMostShowInputs)
        throw std::runtime_error(tooManyInputsText(inputs->size()));

    ReadPreset out;
    openShowSecrets(*showJson, &out.lostSecrets);
    out.madeHere = madeHere(*showJson, fields::member(doc, kMakerMember), folder);
    if (!statesFolder.isEmpty())
        takeStatesBack(*showJson, statesFolder);
    checkPluginStates(*showJson);
    from_json(*showJson, out.show);
    const std::optional<Version> version = parseVersion(textMember(doc, "version"));
    if (const Json* unsaved = fields::member(doc, "unsaved"); unsaved && unsaved->is_boolean())
        out.unsaved = unsaved->get<bool>();
    doc = Json();  // the tree goes before the show is repaired: one of them at a time
    if (const std::string past = showPastCaps(out.show); !past.empty())
        throw std::runtime_error(past);
    // A relative media path in a preset names a file beside the preset, never
    // one in the working folder of the program that opens it; and it is the
    // file held when it lies in a private folder.
    if (!folder.isEmpty())
        for (InputState& input : out.show.inputs)
            anchorInputPaths(input, folder);
    if (!out.madeHere)
        out.held = holdPrograms(out.show);
    const bool interlacedKnown = version && *version >= kInterlacedSince;
    for (InputState& input : out.show.inputs) {
        if (!interlacedKnown)
            input.interlaced = false;
        input.fps = 0;
        input.title = addressWithoutCredentials(input.title);  // made from an address by an older version
    }
    out.show.normalize();  // also the default show's transitions when it has none
    return out;
}

std::string Presets::document(const ProductionState& show, std::optional<bool> unsaved)
{
    return readableDocumentText(show, presetDocument(show, unsaved));
}

ProductionState Presets::readDocument(std::string_view text) { return readPresetDocument(text).show; }

}  // namespace kvn
