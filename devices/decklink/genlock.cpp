/*
 * Lets the output render on the frames of one live input and keeps that choice in two places, the
 * engine's pacer and the show's ext data. setGenlock writes both, whether the function or a menu
 * action calls it, while restoreGenlock and releaseMissingGenlock write the pacer alone. The
 * current key is always read back from the pacer: genlockState derives the state from it, and the
 * page and status texts pick their HTML pattern by that state. An empty key stands for the
 * internal clock throughout.
 */
#include "devices/decklink/genlock.h"

#include "engine/engine.h"
#include "engine/frame_pacer.h"
#include "engine/function_context.h"
#include "engine/running_sources.h"
#include "model/api_error.h"
#include "model/input_state.h"
#include "model/preset_ext.h"
#include "model/store.h"
#include "sources/input_menu_registry.h"
#include "sources/source.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace kvn::decklink {

namespace {

// Written by setGenlock and read by restoreGenlock; a different name would leave the choice in
// shows already saved unread.
constexpr const char* kGenlockMember = "genlock";

// The input types offered for genlock, by where they are offered.
struct GenlockTypes {
    GenlockOffer where;
    std::vector<std::string_view> types;
};
// The lists differ on purpose of place: "Desktop" passes for the function but has no menu entry by
// type, and "VideoCall" is missing from the input menu only. Matching is exact and case-sensitive.
const GenlockTypes kGenlockTypes[] = {
    {GenlockOffer::Function, {"DeckLink", "Camera", "NDI", "OMT", "Syphon", "Stream", "Desktop", "VideoCall", "Replay"}},
    {GenlockOffer::InputMenu, {"DeckLink", "Camera", "NDI", "Stream", "OMT", "Syphon"}},
    {GenlockOffer::RenderClock, {"DeckLink", "Camera", "NDI", "Stream", "OMT", "VideoCall"}},
};

// The texts of a state: the DeckLink page's line, the status line's segment
// (%1 the input, %2 the warning; empty: none).
struct GenlockStateText {
    GenlockState state;
    const char* page;
    const char* segment;
};
// Off stays the first row, because textsOf falls back to it and its empty patterns show nothing.
const GenlockStateText kGenlockStateTexts[] = {
    {GenlockState::Off, "", ""},
    {GenlockState::NotUsed, "<span style='color:#C07000'>\u25CF not used: %2 (internal clock running)</span>",
     "<span style='color:#E0A030'>GENLOCK %1: %2 (internal clock)</span>"},
    {GenlockState::Locked, "<span style='color:#0A7A0A'>\u25CF locked</span>",
     "<span style='color:#39C46A'>GENLOCK %1</span>"},
    {GenlockState::Waiting, "<span style='color:#C07000'>\u25CF waiting for frames (internal clock running)</span>",
     "<span style='color:#E0A030'>GENLOCK %1</span>"},
};

const GenlockStateText& textsOf(GenlockState state)
{
    for (const GenlockStateText& row : kGenlockStateTexts)
        if (row.state == state)
            return row;
    return kGenlockStateTexts[0];
}

// %1 and %2 filled in one pass, escaped.
QString filled(const char* text, const QString& input, const QString& warning)
{
    // One pass means inserted text is not scanned again: an input titled "Cam %2" keeps its "%2"
    // instead of receiving the warning. Only the inserted texts are escaped; the pattern's own
    // markup goes through as it is.
    const QString pattern = QString::fromUtf8(text);
    QString out;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'%' && i + 1 < pattern.size() && (pattern[i + 1] == u'1' || pattern[i + 1] == u'2')) {
            out += (pattern[i + 1] == u'1' ? input : warning).toHtmlEscaped();
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

void setGenlockInput(FunctionContext& context)
{
    Engine& engine = context.engine;
    const std::string value = context.value;
    const std::string inputText = context.call.input();
    // "Internal" wins even when an Input is given as well, and a call with neither also selects
    // the internal clock.
    if (value == "Internal" || (value.empty() && inputText.empty()))
        return setGenlock(engine, {});
    // Input takes precedence; Value is read as an input reference only when Input is empty.
    const InputState* input = engine.resolveInput(inputText.empty() ? value : inputText, false);
    if (!input)
        throw ApiError("Input not found");
    Source* source = engine.sources().sourceFor(input->key);
    // A running source answers for itself; the type list decides only while the input has no
    // source.
    const bool live = source ? source->isLive() : offeredForGenlock(GenlockOffer::Function, input->type);
    if (!live)
        throw ApiError("Genlock needs a live input (DeckLink, camera, NDI, stream): files play on the output clock");
    setGenlock(engine, input->key);
}

}  // namespace

bool offeredForGenlock(GenlockOffer where, std::string_view type)
{
    for (const GenlockTypes& row : kGenlockTypes)
        if (row.where == where)
            return std::find(row.types.begin(), row.types.end(), type) != row.types.end();
    return false;
}

GenlockState genlockState(Engine& engine)
{
    const FramePacer& pacer = engine.pacer();
    if (pacer.genlockInput().empty())
        return GenlockState::Off;
    // Health comes before the lock: with a warning present the state is NotUsed even if the pacer
    // reports a lock.
    if (!pacer.genlockHealth().empty())
        return GenlockState::NotUsed;
    return pacer.genlockLocked() ? GenlockState::Locked : GenlockState::Waiting;
}

QString genlockPageText(Engine& engine)
{
    return filled(textsOf(genlockState(engine)).page, {}, QString::fromStdString(engine.pacer().genlockHealth()));
}

QString genlockStatusSegment(Engine& engine)
{
    return filled(textsOf(genlockState(engine)).segment, genlockInputText(engine),
                  QString::fromStdString(engine.pacer().genlockHealth()));
}

QString genlockInputText(Engine& engine)
{
    const std::string& id = engine.pacer().genlockInput();
    // A key the store no longer knows gives an empty text, as the internal clock does.
    const InputState* input = id.empty() ? nullptr : engine.store().inputByKey(id);
    return input ? QStringLiteral("%1 %2").arg(input->number).arg(QString::fromStdString(input->title)) : QString();
}

void setGenlock(Engine& engine, const std::string& key)
{
    // Stops before both writes, so choosing the current input again does not touch the show.
    if (key == engine.pacer().genlockInput())
        return;
    engine.pacer().setGenlockInput(key);
    setPresetExt(engine.store(), kGenlockMember, Json(key), true);
}

void restoreGenlock(Engine& engine)
{
    const Json stored = presetExt(engine.store(), kGenlockMember);
    const std::string id = stored.is_string() ? stored.get<std::string>() : std::string();
    // Goes to the pacer directly: through setGenlock, a stored key whose input is absent would be
    // overwritten with an empty one and the show would lose its choice.
    engine.pacer().setGenlockInput(!id.empty() && engine.store().inputByKey(id) ? id : std::string());
}

void releaseMissingGenlock(Engine& engine)
{
    const std::string& id = engine.pacer().genlockInput();
    if (!id.empty() && !engine.store().inputByKey(id))
        engine.pacer().setGenlockInput({});
}

bool genlockMenuShown(Engine& engine, const InputState& input)
{
    // The second test keeps the release entry within reach when the function chose an input whose
    // type the menu does not offer, such as "Desktop".
    return offeredForGenlock(GenlockOffer::InputMenu, input.type) || input.key == engine.pacer().genlockInput();
}

std::vector<FunctionRegistration> genlockFunctionRegistrations()
{
    return {{.name = "SetGenlockInput",
             .help = "Render the output on the frames of this capture Input for the lowest latency (Input, or Value = "
                     "Internal for the internal clock).",
             .params = {FunctionParam::Input, FunctionParam::Value},
             .run = &setGenlockInput}};
}

void addGenlockMenuItems(InputMenuRegistry& menus, Engine& engine)
{
    // The lambdas below copy this pointer, not the engine, so the engine has to outlive the
    // registered menu items.
    Engine* target = &engine;
    // Both entries on every input that can pace the output, the one that
    // does not apply disabled: a click where the other one was never undoes it.
    const auto shown = [target](const InputState& input) { return genlockMenuShown(*target, input); };
    menus.add({.title = QStringLiteral("Genlock Output to This Input"),
               .appliesTo = shown,
               .action = [target](const std::string& key) { setGenlock(*target, key); },
               .buildMenu = {},
               .inCardMenu = false,
               .enabledFor = [target](const InputState& input) {
                   // Read from the pacer at the moment of asking, so the two entries swap as soon
                   // as the choice changes.
                   return input.key != target->pacer().genlockInput();
               }});
    menus.add({.title = QStringLiteral("Release Genlock (Internal Clock)"),
               .appliesTo = shown,
               .action = [target](const std::string&) { setGenlock(*target, {}); },
               .buildMenu = {},
               .inCardMenu = false,
               .enabledFor = [target](const InputState& input) {
                   return input.key == target->pacer().genlockInput();
               }});
}

}  // namespace kvn::decklink
