#include "model/input_defaults.h"

#include "model/audio_bus_id.h"
#include "model/input_kinds.h"
#include "model/show_secrets.h"
#include "model/input_preparation.h"
#include "model/input_types.h"
#include "model/title_hooks.h"
#include "model/uuid.h"

#include <optional>
#include <string_view>

namespace kvn {

namespace {

// The last component of a path (a folder's own name for a path ending in a
// separator), extension kept.
std::string lastPathComponent(const std::optional<std::string>& path)
{
    if (!path)
        return {};
    std::string_view p = *path;
    while (!p.empty() && (p.back() == '/' || p.back() == '\\'))
        p.remove_suffix(1);
    const size_t slash = p.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? p : p.substr(slash + 1));
}

// Routes a new input to the default bus instead of the master; a text that
// names no bus keeps the master.
void routeToDefaultBus(BusRouting& buses, const std::string& defaultBus)
{
    // Only the first character counts: "A" to "G" (and so "BusB" reads as bus B).
    const std::optional<AudioBusId> bus = defaultBus.empty() ? std::nullopt : AudioBusId::fromLetter(defaultBus[0]);
    if (!bus || bus->isMaster())
        return;
    buses.M = false;
    buses.to(*bus) = true;
}

}  // namespace

CallSource callDefaults() { return {}; }

ReplaySource replayDefaults() { return {}; }

InputState makeInputState(const std::string& type, int number, const std::string& title)
{
    InputState input;
    input.key = makeUuid();
    input.number = number;
    input.type = type;
    input.title = title;
    input.hasAudio = typeHasAudio(type);
    input.hasVideo = typeHasVideo(type);
    input.layers.assign(kInputLayers, LayerState{});
    return input;
}

TitleState titleStateFor(const std::string& templateId, const TitleHooks* titles)
{
    const std::string id = templateId.empty() ? std::string(kDefaultTitleTemplate) : templateId;
    if (const auto& hook = hookOf(titles, kTitleTemplateState))
        return hook(id);
    TitleState state;
    state.templateId = id;
    state.countdown.duration = 300000;
    state.tickerSpeed = 5;
    return state;
}

std::string defaultTitle(const std::string& type, const InputSource& source, const std::vector<InputState>& inputs,
                         const NewInputDefaults& defaults)
{
    const DefaultTitle& rule = inputKind(type).title;
    if (rule.derive)
        return rule.derive(source, inputs, defaults);
    const std::string otherwise = rule.otherwise.empty() ? type : std::string(rule.otherwise);
    if (!rule.from)
        return otherwise;
    const std::optional<std::string>& text = source.*rule.from;
    // A title is shown everywhere (the states, the log, the as-run log): an
    // address keeps no credentials in it.
    const std::string named = rule.fileName ? lastPathComponent(text) : addressWithoutCredentials(text.value_or(""));
    return named.empty() ? otherwise : named;
}

InputState makeInput(const std::string& type, const InputSource& source, const std::string& title,
                     const NewInputDefaults& defaults, const std::vector<InputState>& inputs,
                     const std::function<void(InputState&)>& init, int number)
{
    const InputKind& kind = inputKind(type);
    InputState input = makeInputState(type, number, title.empty() ? defaultTitle(type, source, inputs, defaults) : title);
    input.source = source;
    input.deinterlace = source.interlaced.value_or(false);
    input.audio.delayMs = defaults.audioDelayMs;
    input.audio.autoMix = kind.autoMix == AutoMixDefault::FromSettings && defaults.autoMix;
    input.autoPlay = defaults.autoPlay;
    input.autoRestart = defaults.autoRestart;
    input.autoPause = defaults.autoPause;
    routeToDefaultBus(input.audio.buses, defaults.defaultBus);
    if (kind.startsRunning)
        setPlayState(input, PlayState::Running);
    if (kind.prepare)
        kind.prepare(input, defaults);
    if (init)
        init(input);
    return input;
}

}  // namespace kvn
