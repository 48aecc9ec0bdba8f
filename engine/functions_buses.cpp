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
#include "model/function_registry.h"
#include "engine/function_values.h"

#include "model/api_error.h"
#include "model/audio_bus_id.h"
#include "model/store.h"
#include "model/text.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace kvn {

namespace {

constexpr std::array<std::string_view, 3> kBusSwitchSuffixes = {"", "On", "Off"};
constexpr std::array<std::string_view, 7> kStripAudioSuffixes = {"",          "On",          "Off",       "PluginOn",
                                                                  "PluginOff", "PluginOnOff", "PluginShow"};
// The catalogue lists SetVolumeChannelMixer1 to 16; the step takes every
// channel the Channel Mixer shows and the mixer applies.
constexpr int kListedMixerChannels = 16;
constexpr int kMaxMixerChannel = 64;

// What follows the prefix of a bus function's name: nothing, a bus letter
// 'A' to 'G', or a bus letter or 'X' (the bus is then read from the value).
enum class BusHead { None, Letter, LetterOrX };

struct BusName {
    std::optional<AudioBusId> bus;  // none without a letter and for 'X'
    std::string_view suffix;
};

// A name made of `prefix`, its head, `middle` and one of `suffixes`.
template <std::size_t N>
std::optional<BusName> matchBusName(std::string_view name, std::string_view prefix, BusHead head,
                                    std::string_view middle, const std::array<std::string_view, N>& suffixes)
{
    if (!name.starts_with(prefix))
        return std::nullopt;
    name.remove_prefix(prefix.size());
    BusName match;
    if (head != BusHead::None) {
        if (name.empty())
            return std::nullopt;
        match.bus = AudioBusId::fromLetter(name.front());
        const bool isX = head == BusHead::LetterOrX && name.front() == 'X';
        if ((!match.bus || match.bus->isMaster()) && !isX)
            return std::nullopt;
        name.remove_prefix(1);
    }
    if (!name.starts_with(middle))
        return std::nullopt;
    name.remove_prefix(middle.size());
    const auto found = std::find(suffixes.begin(), suffixes.end(), name);
    if (found == suffixes.end())
        return std::nullopt;
    match.suffix = *found;
    return match;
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

void patchBusShow(Engine& engine, const std::function<void(ProductionState&)>& change)
{
    engine.store().patch(change, true);
}

// Offers the plug-in host the switch or editor of plug-in `number` (from 1)
// of the strip of `bus`, then records the switch in the show's chain of that
// strip, which is created when missing.
void switchStripPlugin(Engine& engine, AudioBusId bus, std::string_view op, std::string_view number)
{
    const std::string strip = bus.stripKey();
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
    const std::optional<BusName> name =
        matchBusName(context.name, "Bus", BusHead::LetterOrX, "Audio", kStripAudioSuffixes);
    if (!name)
        return false;
    const bool fromValue = !name->bus;
    // From the value, 'M' is the master.
    const std::optional<AudioBusId> bus = fromValue ? AudioBusId::fromLetter(letterOfValue(context.value)) : name->bus;
    if (!bus)
        throw ApiError("Invalid bus");
    Engine& engine = context.engine;
    if (name->suffix.starts_with("Plugin")) {
        // A plug-in switch on the master acts on the master's chain, never on its mute.
        switchStripPlugin(engine, *bus, name->suffix, fromValue ? secondFieldOr1(context.value) : context.value);
        return true;
    }
    const FlagChange change = busMuteChange(name->suffix);
    patchBusShow(engine, [&](ProductionState& show) { applyFlagChange(show.audio.bus(*bus).muted, change); });
    return true;
}

// BusXSendToMaster and BusXSolo: letters other than B to G select bus A.
bool handleBusFlag(FunctionContext& context, std::string_view middle, bool AudioBus::*flag)
{
    const std::optional<BusName> name = matchBusName(context.name, "BusX", BusHead::None, middle, kBusSwitchSuffixes);
    if (!name)
        return false;
    const AudioBusId bus = AudioBusId::busFromLetterOrA(letterOfValue(context.value));
    patchBusShow(context.engine, [&](ProductionState& show) {
        applyFlagChange(show.audio.bus(bus).*flag, busFlagChange(name->suffix));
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
    const std::optional<BusName> name = matchBusName(context.name, "SetBus", BusHead::Letter, "Delay", noSuffix);
    if (!name)
        return false;
    if (holdsNonFiniteNumber(context.value))
        return true;
    patchBusShow(context.engine, [&](ProductionState& show) {
        double& delay = show.audio.bus(*name->bus).delayMs;
        delay = applyValueText(delay, context.value, 0, 2000);
    });
    return true;
}

bool handleSetBusVolume(FunctionContext& context)
{
    static constexpr std::array<std::string_view, 2> suffixes = {"", "Fade"};
    const std::optional<BusName> name = matchBusName(context.name, "SetBus", BusHead::Letter, "Volume", suffixes);
    if (!name)
        return false;
    const AudioBusId bus = *name->bus;
    if (name->suffix == "Fade") {
        const FadeRequest fade = fadeRequestOf(context.value);
        if (fade.level)
            context.engine.audioMix().startValueFade(FadedLevel::Bus, bus.letterText(), *fade.level, fade.durationMs);
        return true;
    }
    if (holdsNonFiniteNumber(context.value))
        return true;
    patchBusShow(context.engine, [&](ProductionState& show) {
        double& volume = show.audio.bus(bus).volume;
        volume = applyValueText(volume, context.value, 0, 100);
    });
    return true;
}

bool handleMasterAudio(FunctionContext& context)
{
    const std::optional<BusName> name =
        matchBusName(context.name, "MasterAudio", BusHead::None, "", kStripAudioSuffixes);
    if (!name)
        return false;
    if (name->suffix.starts_with("Plugin")) {
        switchStripPlugin(context.engine, AudioBusId::Master, name->suffix, context.value);
        return true;
    }
    const FlagChange change = busMuteChange(name->suffix);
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
            channel = std::min(channel * 10 + (digit - '0'), 1000LL);  // anything above 64 is refused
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
    std::optional<AudioBusId> bus;
    std::string levelText;
    if (rest.size() == 1 && (bus = AudioBusId::fromLetter(rest.front()))) {
        levelText = context.value;
    } else if (rest.empty()) {
        const std::vector<std::string> fields = splitText(context.value, ',');
        const bool none = fields.empty() || fields[0].empty();
        bus = none ? AudioBusId::Master : AudioBusId::fromLetterAnyCase(fields[0].front());
        levelText = fields.size() > 1 ? fields[1] : std::string();
        // A send level to a bus that does not exist would be stored and never heard.
        if (!bus)
            throw ApiError("Invalid bus");
    } else {
        return false;
    }
    const std::string key = context.targetKey();
    const std::optional<double> level = levelOr(levelText, 100);
    if (!level)
        return true;
    context.engine.patchInput(
        key, [&](InputState& input) { input.audio.busVolume[bus->letterText()] = std::clamp(*level, 0.0, 100.0); });
    return true;
}

std::string busMixerHelp(std::string_view name)
{
    return name == "SetVolumeBusMixer" ? "Set the Input's send level to a bus. Value = Bus,Volume (M-G, 0-100)."
                                       : std::string();
}

// The strip switches read no value; the plug-in forms read the plug-in
// number, and BusX… the bus letter too.
std::vector<FunctionRegistration> stripAudioFunctions(const std::vector<std::string>& names, FamilyStep step)
{
    std::vector<FunctionRegistration> functions = familyFunctions(names, step, {});
    for (FunctionRegistration& function : functions)
        if (function.name.starts_with("BusX") || function.name.find("Plugin") != std::string::npos)
            function.params = {FunctionParam::Value};
    return functions;
}

const bool busFunctionsRegistered = [] {
    using enum FunctionParam;
    const std::vector<std::string_view> audioSuffixes(kStripAudioSuffixes.begin(), kStripAudioSuffixes.end());
    const std::vector<std::string_view> switchSuffixes(kBusSwitchSuffixes.begin(), kBusSwitchSuffixes.end());
    std::string busLetters;
    for (const AudioBusId bus : kAudioBuses)
        busLetters += bus.letter();

    // BusAAudio…, BusBAudio… and BusXAudio… (the bus from the value).
    const std::vector<std::string> busAudio =
        familyNames("Bus", {AudioBusId::A.letterText(), AudioBusId::B.letterText(), "X"}, {"Audio"});
    registerFunctions("Audio", stripAudioFunctions(familyNames("", busAudio, audioSuffixes), &handleBusAudio));
    registerFunctions("Audio", familyFunctions(familyNames("BusXSendToMaster", {""}, switchSuffixes),
                                               &handleBusSendToMaster, {Value}));
    registerFunctions("Audio", familyFunctions(familyNames("BusXSolo", {""}, switchSuffixes), &handleBusSolo, {Value}));
    registerFunctions("Audio",
                      stripAudioFunctions(familyNames("MasterAudio", {""}, audioSuffixes), &handleMasterAudio));
    registerFunctions("Audio", familyFunctions(familyNames("SetBus", letters(busLetters), {"Volume", "VolumeFade"}),
                                               &handleSetBusVolume, {Value}));
    registerFunctions("Audio", familyFunctions(familyNames("SetBus", letters(busLetters), {"Delay"}),
                                               &handleSetBusDelay, {Value}, &familyDescription));
    registerFunctions("Audio", familyFunctions(familyNames("SetVolumeBusMixer",
                                                           letters(AudioBusId::Master.letter() + busLetters), {""}),
                                               &handleSetVolumeBusMixer, {Input, Value}));
    registerFunctions("Audio",
                      familyFunctions({"SetVolumeBusMixer"}, &handleSetVolumeBusMixer, {Input, Value}, &busMixerHelp));
    registerFunctions("Audio", familyFunctions(familyNames("SetVolumeChannelMixer", numbers(1, kListedMixerChannels)),
                                               &handleSetVolumeChannelMixer, {Input, Value}));
    registerFunctions("Audio",
                      familyFunctions({"SetVolumeChannelMixer"}, &handleSetVolumeChannelMixer, {Input, Value}));
    // Names the catalogue does not list: BusCAudio … BusGAudio…, and mixer
    // channels 17 to 64 (read), past 64 (refused) or written with leading
    // zeros (read).
    functionRegistry().addFamily(&handleBusAudio);
    functionRegistry().addFamily(&handleSetVolumeChannelMixer);
    return true;
}();

}  // namespace

}  // namespace kvn
