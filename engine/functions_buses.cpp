// The bus and master functions: mute, send to master, solo, delay, volume and
// its timed change, the plug-in chains of the master and the buses, and an
// input's per-channel and per-bus levels. They change the show through the
// store; the engine hands the audio engine a new mix after every change.
#include "app/function_catalog.h"
#include "engine/audio_function_steps.h"
#include "engine/audio_mix.h"
#include "engine/engine.h"
#include "engine/function_context.h"
#include "engine/function_names.h"
#include "engine/function_registry.h"
#include "engine/function_values.h"

#include "model/api_error.h"
#include "model/store.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace kvn {

namespace {

constexpr std::array<std::string_view, 3> kBusSwitchSuffixes = {"", "On", "Off"};
constexpr std::array<std::string_view, 7> kStripAudioSuffixes = {"",          "On",          "Off",       "PluginOn",
                                                                  "PluginOff", "PluginOnOff", "PluginShow"};
constexpr int kMaxMixerChannel = 16;

// A name made of `prefix`, one of `letters` (none when `letters` is empty),
// `middle` and one of `suffixes`; gives the letter and the suffix.
template <std::size_t N>
bool matchBusName(std::string_view name, std::string_view prefix, std::string_view letters, std::string_view middle,
                  const std::array<std::string_view, N>& suffixes, char& letter, std::string_view& suffix)
{
    if (!name.starts_with(prefix))
        return false;
    name.remove_prefix(prefix.size());
    letter = 0;
    if (!letters.empty()) {
        if (name.empty() || letters.find(name.front()) == std::string_view::npos)
            return false;
        letter = name.front();
        name.remove_prefix(1);
    }
    if (!name.starts_with(middle))
        return false;
    name.remove_prefix(middle.size());
    const auto found = std::find(suffixes.begin(), suffixes.end(), name);
    if (found == suffixes.end())
        return false;
    suffix = *found;
    return true;
}

// "On" and "Off" of a flag that reads as "on" (send, solo).
FlagChange busFlagChange(std::string_view suffix)
{
    return suffix == "On" ? FlagChange::SetTrue : suffix == "Off" ? FlagChange::SetFalse : FlagChange::Toggle;
}

// "On" and "Off" of a mute flag: audio on is muted false.
FlagChange busMuteChange(std::string_view suffix)
{
    return suffix == "On" ? FlagChange::SetFalse : suffix == "Off" ? FlagChange::SetTrue : FlagChange::Toggle;
}

// The letter BusX… functions take from the value: its first character
// upper-cased, 'A' when it is empty.
char letterOfValue(std::string_view value) { return value.empty() ? 'A' : upperAscii(value.front()); }

bool isBusNameLetter(char letter) { return kAudioBusLetters.find(letter) != std::string_view::npos; }

void patchBusShow(Engine& engine, const std::function<void(ProductionState&)>& change)
{
    engine.store().patch(change, true);
}

// Offers the plug-in host the switch or editor of plug-in `number` (from 1)
// of strip `strip` ("master", "bus:A" …), then records the switch in the
// show's chain of that strip, which is created when missing.
void switchStripPlugin(Engine& engine, const std::string& strip, std::string_view op, std::string_view number)
{
    const long long index = (long long)saturatingInt(numberOr(number, 1)) - 1;
    FunctionCall offer;
    offer.params["Function"] = op == "PluginShow" ? "__PluginShow" : "__PluginToggle";
    offer.params["Target"] = strip;
    offer.params["Index"] = std::to_string(index);
    offer.params["Op"] = std::string(op);
    engine.offerToModules(offer.function(), offer);  // no taker is no error
    patchBusShow(engine, [&](ProductionState& show) {
        std::vector<PluginSlot>& plugins = show.audio.fx[strip].plugins;
        if (op == "PluginShow" || index < 0 || index >= (long long)plugins.size())
            return;
        applyFlagChange(plugins[std::size_t(index)].enabled, op == "PluginOn"    ? FlagChange::SetTrue
                                                             : op == "PluginOff" ? FlagChange::SetFalse
                                                                                 : FlagChange::Toggle);
    });
}

// The second comma-separated field of a value, "1" when there is none.
std::string secondFieldOr1(std::string_view value)
{
    const std::vector<std::string> fields = splitText(value, ',');
    return fields.size() > 1 ? fields[1] : std::string("1");
}

// BusAAudio … BusGAudio and BusXAudio, with a switch or plug-in suffix.
bool handleBusAudio(FunctionContext& context)
{
    char letter = 0;
    std::string_view suffix;
    if (!matchBusName(context.name, "Bus", "ABCDEFGX", "Audio", kStripAudioSuffixes, letter, suffix))
        return false;
    const bool fromValue = letter == 'X';
    if (fromValue)
        letter = letterOfValue(context.value);
    if (letter != 'M' && !isBusNameLetter(letter))
        throw ApiError("Invalid bus");
    Engine& engine = context.engine;
    if (suffix.starts_with("Plugin")) {
        // A plug-in switch on the master acts on the master's chain, never on its mute.
        const std::string strip = letter == 'M' ? std::string("master") : "bus:" + std::string(1, letter);
        switchStripPlugin(engine, strip, suffix, fromValue ? secondFieldOr1(context.value) : context.value);
        return true;
    }
    const FlagChange change = busMuteChange(suffix);
    patchBusShow(engine, [&](ProductionState& show) {
        AudioBus& bus = letter == 'M' ? show.audio.master : busOfLetter(show.audio, letter);
        applyFlagChange(bus.muted, change);
    });
    return true;
}

// BusXSendToMaster and BusXSolo: letters other than B to G select bus A.
bool handleBusFlag(FunctionContext& context, std::string_view middle, bool AudioBus::*flag)
{
    char letter = 0;
    std::string_view suffix;
    if (!matchBusName(context.name, "BusX", "", middle, kBusSwitchSuffixes, letter, suffix))
        return false;
    const char target = letterOfValue(context.value);
    patchBusShow(context.engine, [&](ProductionState& show) {
        applyFlagChange(busOfLetter(show.audio, target).*flag, busFlagChange(suffix));
    });
    return true;
}

bool handleBusSendToMaster(FunctionContext& context)
{
    return handleBusFlag(context, "SendToMaster", &AudioBus::sendToMaster);
}

bool handleBusSolo(FunctionContext& context) { return handleBusFlag(context, "Solo", &AudioBus::solo); }

bool handleSetBusDelay(FunctionContext& context)
{
    static constexpr std::array<std::string_view, 1> noSuffix = {""};
    char letter = 0;
    std::string_view suffix;
    if (!matchBusName(context.name, "SetBus", kAudioBusLetters, "Delay", noSuffix, letter, suffix))
        return false;
    if (holdsNonFiniteNumber(context.value))
        return true;
    patchBusShow(context.engine, [&](ProductionState& show) {
        double& delay = busOfLetter(show.audio, letter).delayMs;
        delay = applyValueText(delay, context.value, 0, 2000);
    });
    return true;
}

bool handleSetBusVolume(FunctionContext& context)
{
    static constexpr std::array<std::string_view, 2> suffixes = {"", "Fade"};
    char letter = 0;
    std::string_view suffix;
    if (!matchBusName(context.name, "SetBus", kAudioBusLetters, "Volume", suffixes, letter, suffix))
        return false;
    if (suffix == "Fade") {
        const FadeRequest fade = fadeRequestOf(context.value);
        if (fade.level)
            context.engine.startValueFade(FadedLevel::Bus, std::string(1, letter), *fade.level, fade.durationMs);
        return true;
    }
    if (holdsNonFiniteNumber(context.value))
        return true;
    patchBusShow(context.engine, [&](ProductionState& show) {
        double& volume = busOfLetter(show.audio, letter).volume;
        volume = applyValueText(volume, context.value, 0, 100);
    });
    return true;
}

bool handleMasterAudio(FunctionContext& context)
{
    char letter = 0;
    std::string_view suffix;
    if (!matchBusName(context.name, "MasterAudio", "", "", kStripAudioSuffixes, letter, suffix))
        return false;
    if (suffix.starts_with("Plugin")) {
        switchStripPlugin(context.engine, "master", suffix, context.value);
        return true;
    }
    const FlagChange change = busMuteChange(suffix);
    patchBusShow(context.engine, [&](ProductionState& show) { applyFlagChange(show.audio.master.muted, change); });
    return true;
}

// SetVolumeChannelMixer<c> (Value = level) and SetVolumeChannelMixer
// (Value = channel,level): one entry of the input's channel mixer.
bool handleSetVolumeChannelMixer(FunctionContext& context)
{
    constexpr std::string_view prefix = "SetVolumeChannelMixer";
    std::string_view digits(context.name);
    if (!digits.starts_with(prefix))
        return false;
    digits.remove_prefix(prefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;

    long long channel = 0;
    std::string levelText;
    if (digits.empty()) {
        const std::vector<std::string> fields = splitText(context.value, ',');
        channel = saturatingInt(numberOr(fields.empty() ? std::string() : fields[0], 1));
        levelText = fields.size() > 1 ? fields[1] : std::string();
    } else {
        for (const char digit : digits)
            channel = std::min(channel * 10 + (digit - '0'), 1000LL);  // anything above 16 is refused
        levelText = context.value;
    }
    if (channel < 1 || channel > kMaxMixerChannel)
        throw ApiError("Invalid channel");
    const std::string key = context.targetKey();
    const std::optional<double> level = levelOr(levelText, 100);
    if (!level)
        return true;
    context.engine.patchInput(key, [&](InputState& input) {
        std::vector<double>& mixer = input.audio.channelMixer;
        if (mixer.size() < std::size_t(channel))
            mixer.resize(std::size_t(channel), 100.0);
        mixer[std::size_t(channel - 1)] = std::clamp(*level, 0.0, 100.0);
    });
    return true;
}

// SetVolumeBusMixer<letter> (Value = level) and SetVolumeBusMixer
// (Value = letter,level): the input's send level to one bus or the master.
bool handleSetVolumeBusMixer(FunctionContext& context)
{
    constexpr std::string_view prefix = "SetVolumeBusMixer";
    std::string_view rest(context.name);
    if (!rest.starts_with(prefix))
        return false;
    rest.remove_prefix(prefix.size());
    char bus = 0;
    std::string levelText;
    if (rest.size() == 1 && (rest.front() == 'M' || isBusNameLetter(rest.front()))) {
        bus = rest.front();
        levelText = context.value;
    } else if (rest.empty()) {
        const std::vector<std::string> fields = splitText(context.value, ',');
        bus = fields.empty() || fields[0].empty() ? 'M' : upperAscii(fields[0].front());
        levelText = fields.size() > 1 ? fields[1] : std::string();
        // A send level to a bus that does not exist would be stored and never heard.
        if (bus != 'M' && !isBusNameLetter(bus))
            throw ApiError("Invalid bus");
    } else {
        return false;
    }
    const std::string key = context.targetKey();
    const std::optional<double> level = levelOr(levelText, 100);
    if (!level)
        return true;
    context.engine.patchInput(
        key, [&](InputState& input) { input.audio.busVolume[std::string(1, bus)] = std::clamp(*level, 0.0, 100.0); });
    return true;
}

std::string busMixerHelp(std::string_view name)
{
    return name == "SetVolumeBusMixer" ? "Set the Input's send level to a bus. Value = Bus,Volume (M-G, 0-100)."
                                       : std::string();
}

const bool busFunctionsRegistered = [] {
    const std::vector<std::string_view> audioSuffixes(kStripAudioSuffixes.begin(), kStripAudioSuffixes.end());
    const std::vector<std::string_view> switchSuffixes(kBusSwitchSuffixes.begin(), kBusSwitchSuffixes.end());
    const std::string busLetters(kAudioBusLetters);

    // BusAAudio…, BusBAudio… and BusXAudio… (the bus from the value).
    const std::vector<std::string> busAudio = familyNames("Bus", letters("ABX"), {"Audio"});
    registerFunctions("Audio", familyFunctions(familyNames("", busAudio, audioSuffixes), &handleBusAudio));
    registerFunctions("Audio",
                      familyFunctions(familyNames("BusXSendToMaster", {""}, switchSuffixes), &handleBusSendToMaster));
    registerFunctions("Audio", familyFunctions(familyNames("BusXSolo", {""}, switchSuffixes), &handleBusSolo));
    registerFunctions("Audio", familyFunctions(familyNames("MasterAudio", {""}, audioSuffixes), &handleMasterAudio));
    registerFunctions("Audio", familyFunctions(familyNames("SetBus", letters(busLetters), {"Volume", "VolumeFade"}),
                                               &handleSetBusVolume));
    registerFunctions("Audio", familyFunctions(familyNames("SetBus", letters(busLetters), {"Delay"}),
                                               &handleSetBusDelay, &familyDescription));
    registerFunctions("Audio", familyFunctions(familyNames("SetVolumeBusMixer", letters("M" + busLetters), {""}),
                                               &handleSetVolumeBusMixer));
    registerFunctions("Audio", familyFunctions({"SetVolumeBusMixer"}, &handleSetVolumeBusMixer, &busMixerHelp));
    registerFunctions("Audio", familyFunctions(familyNames("SetVolumeChannelMixer", numbers(1, kMaxMixerChannel)),
                                               &handleSetVolumeChannelMixer));
    registerFunctions("Audio", familyFunctions({"SetVolumeChannelMixer"}, &handleSetVolumeChannelMixer));
    // Names the catalogue does not list: BusCAudio … BusGAudio…, and mixer
    // channels past 16 or written with leading zeros, which the step refuses
    // or reads.
    functionRegistry().addFamily(&handleBusAudio);
    functionRegistry().addFamily(&handleSetVolumeChannelMixer);
    return true;
}();

}  // namespace

}  // namespace kvn
