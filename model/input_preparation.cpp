#include "model/input_preparation.h"

#include "model/input_defaults.h"
#include "model/input_select_rules.h"
#include "model/title_hooks.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <random>

namespace kvn {

namespace {

// A call identity of ten digits.
std::string randomConnectId()
{
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int> below(0, 899999999);
    return std::to_string(1000000000LL + below(generator));
}

// Photos and presentations start with the machine's picture transition,
// unless their parameters already name one.
void applySlideDefaults(InputSource& source, const std::string& effect, double effectMs)
{
    if (effect.empty())
        return;
    if (source.params && source.params->object().contains("slideEffect"))
        return;
    if (!source.params)
        source.params = JsonValue();
    Json& params = source.params->editObject();
    params["slideEffect"] = effect;
    params["slideEffectMs"] = effectMs;
}

}  // namespace

std::string colourTitle(const InputSource& source, const std::vector<InputState>&, const NewInputDefaults&)
{
    const std::string mode = source.colourMode.value_or("Colour");
    if (mode == "Transparent")
        return "Transparent";
    if (mode == "ColourBars")
        return "Colour Bars";
    return "Colour " + source.colour.value_or("");
}

// The first Mix input is mix 2: the main mix is mix 1.
std::string mixTitle(const InputSource&, const std::vector<InputState>& inputs, const NewInputDefaults&)
{
    const auto mixes = std::count_if(inputs.begin(), inputs.end(), [](const InputState& i) { return i.isMix(); });
    return "Mix " + std::to_string(mixes + 2);
}

// The template's name when the titles module knows it.
std::string titleInputTitle(const InputSource& source, const std::vector<InputState>&, const NewInputDefaults& defaults)
{
    const auto& name = hookOf(defaults.titles, kTitleTemplateName);
    const std::string named = name ? name(source.path.value_or(std::string(kDefaultTitleTemplate))) : "";
    return named.empty() ? "Title" : named;
}

// An SRT stream's decoder delay holds the pictures and the sound back.
void prepareStream(InputState& input, const NewInputDefaults& defaults)
{
    if (!input.source.srt)
        return;
    const int decoderDelay = input.source.srt->decoderDelay;
    if (decoderDelay > 0)
        input.frameDelay = std::min(std::round(decoderDelay * defaults.frameRate / 1000.0), kMaxInputFrameDelay);
    input.audio.delayMs += decoderDelay;
}

void prepareTitle(InputState& input, const NewInputDefaults& defaults)
{
    input.gt = titleStateFor(input.source.path.value_or(""), defaults.titles);
}

void prepareMix(InputState& input, const NewInputDefaults&) { input.mix = MixState{}; }

// A list made from files holds them in order.
void prepareList(InputState& input, const NewInputDefaults&)
{
    if (input.list)
        return;
    input.list = ListState{};
    for (const std::string& file : input.source.files.value_or(std::vector<std::string>{}))
        input.list->items.push_back(ListItem{file, true, std::nullopt});
}

// A new call is not open to every host of the network: it gets a password
// of its own, which its guest link carries (the operator may clear it).
void prepareVideoCall(InputState& input, const NewInputDefaults&)
{
    if (input.source.call)
        return;
    input.source.call = callDefaults();
    input.source.call->connectId = randomConnectId();
    input.source.call->password = newCallPassword();
}

void prepareReplay(InputState& input, const NewInputDefaults&)
{
    if (input.source.replay)
        return;
    input.source.replay = replayDefaults();
    input.source.replay->cameras.resize(8);
}

// A sequence (a stinger, mostly) plays whenever it is taken.
void prepareImageSequence(InputState& input, const NewInputDefaults&) { input.autoPlay = input.autoRestart = true; }

void preparePhotos(InputState& input, const NewInputDefaults& defaults)
{
    applySlideDefaults(input.source, defaults.photosSlideEffect, defaults.photosSlideMs);
}

// A presentation waits for the operator.
void preparePowerPoint(InputState& input, const NewInputDefaults& defaults)
{
    input.autoPlay = input.autoPause = false;
    applySlideDefaults(input.source, defaults.presentationSlideEffect, defaults.presentationSlideMs);
}

}  // namespace kvn
