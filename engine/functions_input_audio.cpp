// The input audio functions (mute, audio follows video, solo and pre-fader
// listening, bus routing, every level, volume fades, the channel matrix) and
// the master's and headphones' levels, the headphones' mute and the test
// tones of the outputs. They change only the show; the engine hands the
// audio engine a new mix after every change.
#include "app/function_catalog.h"
#include "engine/audio_function_steps.h"
#include "engine/audio_mix.h"
#include "engine/channel_matrix.h"
#include "engine/engine.h"
#include "engine/function_context.h"
#include "model/function_registry.h"
#include "engine/function_values.h"

#include "model/api_error.h"
#include "model/audio_bus_id.h"
#include "model/text.h"
#include "model/store.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace kvn {

namespace {

// Switches of one input's sound.
struct InputFlagFunction {
    std::string_view name;
    // Points at the switch inside InputAudio, so one step function can serve all the rows.
    bool InputAudio::*flag;
    FlagChange change;
    std::string_view help = {};
};
// The sound switch is stored as `muted`, the reverse of what the function names say: "AudioOn"
// therefore sets false and "AudioOff" true. The other flags are stored the way they are named.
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
    // Both bounds are inclusive limits for the stored level, whether the value was absolute or
    // relative.
    double minimum, maximum;
    std::string_view help = {};
};
const InputLevelFunction kInputLevelFunctions[] = {
    {"SetVolume", &InputAudio::volume, 0, 100,
     "Set Input volume 0-100 (Value). Prefix with + or - for relative change."},
    {"SetBalance", &InputAudio::balance, -1, 1},
    {"SetGain", &InputAudio::gainDb, 0, 24},
    {"SetGainChannel1", &InputAudio::gainChannel1, 0, 24},
    {"SetGainChannel2", &InputAudio::gainChannel2, 0, 24},
    {"SetVolumeChannel1", &InputAudio::volumeChannel1, 0, 100},
    {"SetVolumeChannel2", &InputAudio::volumeChannel2, 0, 100},
    {"SetNoiseSuppression", &InputAudio::denoise, 0, 100,
     "Noise suppression of an input (Kavren). Value = 0 (off) to 100, +/- for relative."},
    {"SetDereverb", &InputAudio::dereverb, 0, 100,
     "Room echo (reverberation tail) suppression of an input (Kavren). Value = 0 (off) to 100, +/- for relative."},
};

// Levels of the show's own mix.
struct ShowLevelFunction {
    std::string_view name;
    // A function instead of a pointer to member, because delay and volume lie inside the nested
    // `master`, which a single pointer to a member of ProductionAudio cannot reach. It must return
    // a reference into its argument, as setShowLevel writes through it.
    double& (*level)(ProductionAudio&);
    double minimum, maximum;
    std::string_view help = {};
};
const ShowLevelFunction kShowLevelFunctions[] = {
    {"SetHeadphonesVolume", [](ProductionAudio& a) -> double& { return a.headphonesVolume; }, 0, 100},
    {"SetMasterDelay", [](ProductionAudio& a) -> double& { return a.master.delayMs; }, 0, 2000},
    {"SetMasterVolume", [](ProductionAudio& a) -> double& { return a.master.volume; }, 0, 100},
};

// Holds no field, unlike the input flags: switchHeadphones applies the change of any row to
// `headphonesMuted`.
struct ShowFlagFunction {
    std::string_view name;
    FlagChange change;
    std::string_view help;
};
// Reversed like `muted`: turning the output on clears the mute flag, so "On" is SetFalse.
const ShowFlagFunction kHeadphonesFunctions[] = {
    {"HeadphonesAudio", FlagChange::Toggle, "Turn the headphones output on or off (Kavren)."},
    {"HeadphonesAudioOn", FlagChange::SetFalse, "Turn the headphones output on (Kavren)."},
    {"HeadphonesAudioOff", FlagChange::SetTrue, "Turn the headphones output off (Kavren)."},
};

// The test-signal numbers by name: 0 off, 1 tone, 2 left-right, 3 pink, 4 beep.
struct TestSignalName {
    std::string_view name;
    int signal;
};
// Several spellings may share a number. They must be lower case here, since setTestTone lowers the
// text before it searches.
const TestSignalName kTestSignalNames[] = {
    {"off", 0},       {"0", 0}, {"tone", 1}, {"sine", 1}, {"1", 1}, {"leftright", 2},
    {"2", 2},         {"pink", 3}, {"3", 3}, {"beep", 4}, {"4", 4},
};

// Returns a pointer into the table itself, or null when no row has the name, so the table has to
// outlive the result. The comparison is exact; folding the case is up to the caller.
template <typename Table>
auto findAudioFunction(const Table& table, std::string_view name) -> decltype(&table[0])
{
    for (const auto& row : table)
        if (row.name == name)
            return &row;
    return nullptr;
}

// The common way to change the show's own audio. `structural` goes on to the store as given; of
// the callers here, the test tone alone passes false.
void patchShowAudio(Engine& engine, const std::function<void(ProductionAudio&)>& change, bool structural = true)
{
    engine.store().patch([&](ProductionState& show) { change(show.audio); }, structural);
}

// "AudioBus", "AudioBusOn", "AudioBusOff": the routing flag of every letter
// M or A to G in the value ("M" when empty); other characters are skipped.
void routeToBuses(FunctionContext& context, FlagChange change)
{
    const std::string letters = context.value.empty() ? AudioBusId::Master.letterText() : context.value;
    // All letters are applied in one patch. They are taken one after the other, so with Toggle a
    // repeated letter undoes itself: "AAB" leaves A as it was and flips B.
    context.engine.patchInput(context.targetKey(), [&](InputState& input) {
        for (const char c : letters)
            if (const std::optional<AudioBusId> bus = AudioBusId::fromLetterAnyCase(c))
                applyFlagChange(input.audio.buses.to(*bus), change);
    });
}

// "AudioTestTone": Value = output,signal (signal "Tone" when missing).
void setTestTone(FunctionContext& context)
{
    // "a,pink" becomes output "A" and signal "pink": the row found holds 3, and the single letter
    // picks bus A. Both halves are checked before the patch, so a refused value leaves the show
    // untouched.
    const std::vector<std::string> fields = splitText(context.value, ',');
    const std::string output = upper(fields.empty() ? std::string() : fields[0]);
    // The default applies when there is no second field at all; one that is present has to match a
    // name in the table.
    const std::string signalText = fields.size() > 1 ? lower(fields[1]) : std::string("tone");
    const TestSignalName* signal = findAudioFunction(kTestSignalNames, signalText);
    if (!signal)
        throw ApiError("Signal must be Off, Tone, LeftRight, Pink or Beep");
    // "Master", "Headphones", "Bus" and a letter, or a letter M, A to G or H
    // ("BusH" too: the value drops "Bus" before any letter).
    const bool headphones = output == "HEADPHONES" || output == "H" || output == "BUSH";
    // The length decides how the output is read: one character is taken as a bus letter, anything
    // else as a name. The text is already in upper case at this point.
    const std::optional<AudioBusId> bus =
        output.size() == 1 ? AudioBusId::fromLetter(output.front()) : AudioBusId::fromTapNameAnyCase(output);
    if (!headphones && !bus)
        throw ApiError("Output must be M, A-G or H");
    // `*bus` is read only when `headphones` is false, and the check above has then made sure that
    // a bus was found. Testing `headphones` first is what keeps an empty `bus` from being read.
    patchShowAudio(
        context.engine,
        [&](ProductionAudio& audio) { (headphones ? audio.headphonesTone : audio.bus(*bus).testTone) = signal->signal; },
        false);
}

void applyMatrixPreset(FunctionContext& context)
{
    const std::string key = context.targetKey();
    // Parsed ahead of the patch, so the lambda merely stores the result. It moves the matrix out,
    // which leaves nothing for a second run of the same lambda.
    std::vector<std::vector<double>> matrix = parseChannelMatrix(context.value);
    context.engine.patchInput(key, [&](InputState& input) {
        input.audio.matrix = std::move(matrix);
        // The value is kept as written, as the name that goes with the matrix.
        input.audio.matrixPreset = context.value.empty() ? std::string("Default") : context.value;
    });
}

void clearAllSolo(FunctionContext& context)
{
    // Inputs and buses are cleared in one patch, so no state with half of the solos left stands
    // between two changes.
    context.engine.store().patch(
        [](ProductionState& show) {
            for (InputState& input : show.inputs)
                input.audio.solo = false;
            for (const AudioBusId bus : kAudioBuses)
                show.audio.bus(bus).solo = false;
        },
        true);
}

void fadeInputVolume(FunctionContext& context)
{
    const std::string key = context.targetKey();
    const FadeRequest fade = fadeRequestOf(context.value);
    // A request without a level starts no fade and raises no error. The level itself is not
    // written here: the audio mix gets the key, the goal and the duration and runs the fade.
    if (fade.level)
        context.engine.audioMix().startValueFade(FadedLevel::Input, key, *fade.level, fade.durationMs);
}

void fadeMasterVolume(FunctionContext& context)
{
    const FadeRequest fade = fadeRequestOf(context.value);
    // The master has no input key, so its bus letter text names it to the mix.
    if (fade.level)
        context.engine.audioMix().startValueFade(FadedLevel::Master, AudioBusId::Master.letterText(), *fade.level,
                                                 fade.durationMs);
}

void switchInputFlag(FunctionContext& context, const InputFlagFunction& f)
{
    // `f` is a row of the table, and its pointer to member selects the switch within the input
    // being changed.
    context.engine.patchInput(context.targetKey(),
                              [&f](InputState& input) { applyFlagChange(input.audio.*(f.flag), f.change); });
}

void setInputLevel(FunctionContext& context, const InputLevelFunction& f)
{
    const std::string key = context.targetKey();
    // NaN compares false with both bounds, so it could slip through a range check; such a value
    // leaves the level as it is.
    if (holdsNonFiniteNumber(context.value))
        return;
    context.engine.patchInput(key, [&](InputState& input) {
        double& level = input.audio.*(f.level);
        // The current level is read inside the patch, so a relative value builds on the state
        // being changed: "+10" on a volume of 95 makes 105, which is held to 100.
        level = applyValueText(level, context.value, f.minimum, f.maximum);
    });
}

void setShowLevel(FunctionContext& context, const ShowLevelFunction& f)
{
    // Refused for the same reason as in setInputLevel, before any patch is made.
    if (holdsNonFiniteNumber(context.value))
        return;
    patchShowAudio(context.engine, [&](ProductionAudio& audio) {
        // The reference leads into the show being patched, so the assignment below changes the
        // show and not a copy.
        double& level = f.level(audio);
        level = applyValueText(level, context.value, f.minimum, f.maximum);
    });
}

void switchHeadphones(FunctionContext& context, const ShowFlagFunction& f)
{
    patchShowAudio(context.engine, [&f](ProductionAudio& audio) { applyFlagChange(audio.headphonesMuted, f.change); });
}

// One registration per row of `table`, each running `step` with its row and
// reading `params`; a row without help of its own takes its family's
// (SetMasterDelay).
template <typename Row, std::size_t N>
std::vector<FunctionRegistration> rowFunctions(const Row (&table)[N], void (*step)(FunctionContext&, const Row&),
                                               FunctionParams params)
{
    std::vector<FunctionRegistration> out;
    // `row` must stay a reference: the lambda below captures it and runs long after this loop, so
    // it has to refer to the table's element. A copy would be gone after its iteration. For the
    // same reason the tables passed in must live as long as the registrations, as those at
    // namespace scope do.
    for (const Row& row : table)
        out.push_back({.name = std::string(row.name),
                       .help = row.help.empty() ? familyDescription(row.name) : std::string(row.help),
                       .params = params,
                       .run = [&row, step](FunctionContext& context) { step(context, row); }});
    return out;
}

// Objects at namespace scope are initialised in the order they are written within a file, so the
// tables read here have to stay above this line.
const bool inputAudioFunctionsRegistered = [] {
    using enum FunctionParam;
    registerFunctions("Audio", rowFunctions(kInputFlagFunctions, &switchInputFlag, {Input}));
    registerFunctions("Audio", rowFunctions(kInputLevelFunctions, &setInputLevel, {Input, Value}));
    registerFunctions("Audio", rowFunctions(kShowLevelFunctions, &setShowLevel, {Value}));
    // The empty list means these functions take neither an input nor a value; the row alone
    // decides what happens.
    registerFunctions("Audio", rowFunctions(kHeadphonesFunctions, &switchHeadphones, {}));
    registerFunctions(
        "Audio",
        {
            {.name = "AudioBus",
             .params = {Input, Value},
             .run = [](FunctionContext& c) { routeToBuses(c, FlagChange::Toggle); }},
            {.name = "AudioBusOn",
             .params = {Input, Value},
             .run = [](FunctionContext& c) { routeToBuses(c, FlagChange::SetTrue); }},
            {.name = "AudioBusOff",
             .params = {Input, Value},
             .run = [](FunctionContext& c) { routeToBuses(c, FlagChange::SetFalse); }},
            {.name = "AudioChannelMatrixApplyPreset", .params = {Input, Value}, .run = &applyMatrixPreset},
            {.name = "SetVolumeFade", .params = {Input, Value}, .run = &fadeInputVolume},
            {.name = "AudioTestTone",
             .help = "Play a test signal on an output instead of its mix (Kavren). Value = Output,Signal: Output M, "
                     "A-G or H (headphones); Signal Off, Tone, LeftRight, Pink or Beep. At -18 dBFS.",
             .params = {Value},
             .run = &setTestTone},
            {.name = "SetMasterVolumeFade", .params = {Value}, .run = &fadeMasterVolume},
            {.name = "SoloAllOff", .help = "Turn off Solo for all Inputs and Busses.", .run = &clearAllSolo},
        });
    return true;
}();

}  // namespace

}  // namespace kvn
