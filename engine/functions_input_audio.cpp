// The input audio functions (mute, audio follows video, solo and pre-fader
// listening, bus routing, every level, volume fades, the channel matrix) and
// the master's and headphones' levels, the headphones' mute and the test
// tones of the outputs. They change only the show; the engine hands the
// audio engine a new mix after every change.
#include "engine/audio_function_steps.h"
#include "engine/audio_mix.h"
#include "engine/channel_matrix.h"
#include "engine/engine.h"
#include "engine/function_families.h"
#include "engine/function_values.h"

#include "model/api_error.h"
#include "model/text.h"
#include "model/store.h"

#include <algorithm>
#include <string_view>

namespace kvn {

namespace {

// Switches of one input's sound.
struct InputFlagFunction {
    std::string_view name;
    bool InputAudio::*flag;
    FlagChange change;
};
const InputFlagFunction kInputFlagFunctions[] = {
    {"Audio", &InputAudio::muted, FlagChange::Toggle},
    {"AudioOn", &InputAudio::muted, FlagChange::SetFalse},
    {"AudioOff", &InputAudio::muted, FlagChange::SetTrue},
    {"AudioAuto", &InputAudio::autoMix, FlagChange::Toggle},
    {"AudioAutoOn", &InputAudio::autoMix, FlagChange::SetTrue},
    {"AudioAutoOff", &InputAudio::autoMix, FlagChange::SetFalse},
    {"Solo", &InputAudio::solo, FlagChange::Toggle},
    {"SoloOn", &InputAudio::solo, FlagChange::SetTrue},
    {"SoloOff", &InputAudio::solo, FlagChange::SetFalse},
    {"SoloPFL", &InputAudio::soloPfl, FlagChange::Toggle},
    {"SoloPFLOn", &InputAudio::soloPfl, FlagChange::SetTrue},
    {"SoloPFLOff", &InputAudio::soloPfl, FlagChange::SetFalse},
};

// Levels of one input: an absolute or relative value bounded to the range.
struct InputLevelFunction {
    std::string_view name;
    double InputAudio::*level;
    double minimum, maximum;
};
const InputLevelFunction kInputLevelFunctions[] = {
    {"SetVolume", &InputAudio::volume, 0, 100},
    {"SetBalance", &InputAudio::balance, -1, 1},
    {"SetGain", &InputAudio::gainDb, 0, 24},
    {"SetGainChannel1", &InputAudio::gainChannel1, 0, 24},
    {"SetGainChannel2", &InputAudio::gainChannel2, 0, 24},
    {"SetVolumeChannel1", &InputAudio::volumeChannel1, 0, 100},
    {"SetVolumeChannel2", &InputAudio::volumeChannel2, 0, 100},
    {"SetNoiseSuppression", &InputAudio::denoise, 0, 100},
    {"SetDereverb", &InputAudio::dereverb, 0, 100},
};

// Levels of the show's own mix.
struct ShowLevelFunction {
    std::string_view name;
    double& (*level)(ProductionAudio&);
    double minimum, maximum;
};
const ShowLevelFunction kShowLevelFunctions[] = {
    {"SetHeadphonesVolume", [](ProductionAudio& a) -> double& { return a.headphonesVolume; }, 0, 100},
    {"SetMasterDelay", [](ProductionAudio& a) -> double& { return a.master.delayMs; }, 0, 2000},
    {"SetMasterVolume", [](ProductionAudio& a) -> double& { return a.master.volume; }, 0, 100},
};

struct ShowFlagFunction {
    std::string_view name;
    FlagChange change;
};
const ShowFlagFunction kHeadphonesFunctions[] = {
    {"HeadphonesAudio", FlagChange::Toggle},
    {"HeadphonesAudioOn", FlagChange::SetFalse},
    {"HeadphonesAudioOff", FlagChange::SetTrue},
};

// The test-signal numbers by name: 0 off, 1 tone, 2 left-right, 3 pink, 4 beep.
struct TestSignalName {
    std::string_view name;
    int signal;
};
const TestSignalName kTestSignalNames[] = {
    {"off", 0},       {"0", 0}, {"tone", 1}, {"sine", 1}, {"1", 1}, {"leftright", 2},
    {"2", 2},         {"pink", 3}, {"3", 3}, {"beep", 4}, {"4", 4},
};

template <typename Table>
auto findAudioFunction(const Table& table, std::string_view name) -> decltype(&table[0])
{
    for (const auto& row : table)
        if (row.name == name)
            return &row;
    return nullptr;
}

void patchShowAudio(Engine& engine, const std::function<void(ProductionAudio&)>& change, bool structural = true)
{
    engine.store().patch([&](ProductionState& show) { change(show.audio); }, structural);
}

// "AudioBus", "AudioBusOn", "AudioBusOff": the routing flag of every letter
// M or A to G in the value ("M" when empty); other characters are skipped.
void routeToBuses(FunctionContext& context, FlagChange change)
{
    const std::string letters = context.value.empty() ? std::string("M") : context.value;
    context.engine.patchInput(context.targetKey(), [&](InputState& input) {
        BusRouting& buses = input.audio.buses;
        bool* const flags[] = {&buses.A, &buses.B, &buses.C, &buses.D, &buses.E, &buses.F, &buses.G};
        for (const char c : letters) {
            const char letter = upperAscii(c);
            if (letter == 'M')
                applyFlagChange(buses.M, change);
            else if (letter >= 'A' && letter <= 'G')
                applyFlagChange(*flags[letter - 'A'], change);
        }
    });
}

// "AudioTestTone": Value = output,signal (signal "Tone" when missing).
void setTestTone(FunctionContext& context)
{
    const std::vector<std::string> fields = splitText(context.value, ',');
    std::string output = fields.empty() ? std::string() : fields[0];
    std::transform(output.begin(), output.end(), output.begin(), [](char c) { return upperAscii(c); });
    const std::string signalText = fields.size() > 1 ? lower(fields[1]) : std::string("tone");
    const TestSignalName* signal = findAudioFunction(kTestSignalNames, signalText);
    if (!signal)
        throw ApiError("Signal must be Off, Tone, LeftRight, Pink or Beep");
    if (output == "MASTER")
        output = "M";
    else if (output == "HEADPHONES")
        output = "H";
    else if (output.starts_with("BUS"))
        output.erase(0, 3);
    if (output.size() != 1 || std::string_view("MHABCDEFG").find(output.front()) == std::string_view::npos)
        throw ApiError("Output must be M, A-G or H");
    const char which = output.front();
    patchShowAudio(
        context.engine,
        [&](ProductionAudio& audio) {
            if (which == 'H')
                audio.headphonesTone = signal->signal;
            else if (which == 'M')
                audio.master.testTone = signal->signal;
            else
                busOfLetter(audio, which).testTone = signal->signal;
        },
        false);
}

void applyMatrixPreset(FunctionContext& context)
{
    const std::string key = context.targetKey();
    std::vector<std::vector<double>> matrix = parseChannelMatrix(context.value);
    context.engine.patchInput(key, [&](InputState& input) {
        input.audio.matrix = std::move(matrix);
        input.audio.matrixPreset = context.value.empty() ? std::string("Default") : context.value;
    });
}

void clearAllSolo(FunctionContext& context)
{
    context.engine.store().patch(
        [](ProductionState& show) {
            for (InputState& input : show.inputs)
                input.audio.solo = false;
            for (int i = 0; i < 7; ++i)
                show.audio.buses.bus(i).solo = false;
        },
        true);
}

void fadeInputVolume(FunctionContext& context)
{
    const std::string key = context.targetKey();
    const FadeRequest fade = fadeRequestOf(context.value);
    if (fade.level)
        context.engine.startValueFade(FadedLevel::Input, key, *fade.level, fade.durationMs);
}

void fadeMasterVolume(FunctionContext& context)
{
    const FadeRequest fade = fadeRequestOf(context.value);
    if (fade.level)
        context.engine.startValueFade(FadedLevel::Master, "M", *fade.level, fade.durationMs);
}

struct InputAudioCall {
    std::string_view name;
    void (*run)(FunctionContext&);
};
const InputAudioCall kInputAudioCalls[] = {
    {"AudioBus", [](FunctionContext& c) { routeToBuses(c, FlagChange::Toggle); }},
    {"AudioBusOn", [](FunctionContext& c) { routeToBuses(c, FlagChange::SetTrue); }},
    {"AudioBusOff", [](FunctionContext& c) { routeToBuses(c, FlagChange::SetFalse); }},
    {"AudioChannelMatrixApplyPreset", &applyMatrixPreset},
    {"SetVolumeFade", &fadeInputVolume},
    {"AudioTestTone", &setTestTone},
    {"SetMasterVolumeFade", &fadeMasterVolume},
    {"SoloAllOff", &clearAllSolo},
};

bool handleInputAudio(FunctionContext& context)
{
    Engine& engine = context.engine;
    if (const InputFlagFunction* f = findAudioFunction(kInputFlagFunctions, context.name)) {
        engine.patchInput(context.targetKey(), [f](InputState& input) { applyFlagChange(input.audio.*(f->flag), f->change); });
        return true;
    }
    if (const InputLevelFunction* f = findAudioFunction(kInputLevelFunctions, context.name)) {
        const std::string key = context.targetKey();
        if (holdsNonFiniteNumber(context.value))
            return true;
        engine.patchInput(key, [&](InputState& input) {
            double& level = input.audio.*(f->level);
            level = applyValueText(level, context.value, f->minimum, f->maximum);
        });
        return true;
    }
    if (const ShowLevelFunction* f = findAudioFunction(kShowLevelFunctions, context.name)) {
        if (holdsNonFiniteNumber(context.value))
            return true;
        patchShowAudio(engine, [&](ProductionAudio& audio) {
            double& level = f->level(audio);
            level = applyValueText(level, context.value, f->minimum, f->maximum);
        });
        return true;
    }
    if (const ShowFlagFunction* f = findAudioFunction(kHeadphonesFunctions, context.name)) {
        patchShowAudio(engine, [f](ProductionAudio& audio) { applyFlagChange(audio.headphonesMuted, f->change); });
        return true;
    }
    if (const InputAudioCall* f = findAudioFunction(kInputAudioCalls, context.name)) {
        f->run(context);
        return true;
    }
    return false;
}

const bool inputAudioFunctionsRegistered = [] {
    registerFunctionFamily(familyOrder::kInputAudio, &handleInputAudio);
    return true;
}();

}  // namespace

}  // namespace kvn
