/*
 * Turns a strip key into the record behind it and gives reads and patches of that record one shape
 * for inputs, buses and the master. Each key is classified first: an input is searched by key,
 * while the master and buses resolve through stripBus(). Writers check that the strip exists
 * before they open a patch, then resolve it again inside on the state the patch hands them.
 * Readers work on a copy, so the store stays untouched.
 */
#include "ui/audiomixer/strip_keys.h"

#include "model/audio_processing.h"
#include "model/input_state.h"
#include "model/production_audio.h"
#include "model/production_state.h"
#include "model/store.h"

#include <algorithm>

namespace kvn {

namespace {

constexpr std::string_view kStripBusPrefix = "bus:";

// Both overloads fill Processing by position, so the order must match its members. The result only
// refers to the record, which must outlive it.
Processing stripProcessingOf(InputAudio& audio)
{
    return {audio.gainDb, audio.agc, audio.eq, audio.compressor, audio.gate, audio.plugins};
}

Processing stripProcessingOf(AudioFx& fx)
{
    return {fx.gainDb, fx.agc, fx.eq, fx.compressor, fx.gate, fx.plugins};
}

// Inside a patch: the input the key names, looked up again.
InputState* patchedInput(ProductionState& show, std::string_view key)
{
    if (!isInputStrip(key))
        return nullptr;
    const auto found = std::find_if(show.inputs.begin(), show.inputs.end(),
                                    [&](const InputState& input) { return input.key == key; });
    return found != show.inputs.end() ? &*found : nullptr;
}

}  // namespace

bool isInputStrip(std::string_view key)
{
    // Any "bus:" key is refused, even one with no valid letter: "bus:Z" is neither an input nor a
    // bus, and so names no strip.
    return key != "master" && !key.starts_with(kStripBusPrefix);
}

bool isBusStrip(std::string_view key)
{
    const auto bus = stripBus(key);
    return bus && !bus->isMaster();
}

std::optional<AudioBusId> stripBus(std::string_view key)
{
    return AudioBusId::fromStripKey(key);
}

char busLetter(std::string_view key)
{
    // The dereference is sound because isBusStrip() has just found a bus for the same key.
    return isBusStrip(key) ? stripBus(key)->letter() : '\0';
}

const InputState* stripInput(const Store& store, std::string_view key)
{
    return isInputStrip(key) ? store.inputByKey(key) : nullptr;
}

// An input's key is returned as it stands, without checking that the input exists.
std::string stripMeterName(std::string_view key)
{
    if (const auto bus = stripBus(key))
        return bus->meterName();
    return std::string(key);
}

QString stripTitle(const Store& store, std::string_view key)
{
    if (const auto bus = stripBus(key)) {
        if (bus->isMaster())
            return QStringLiteral("Master");
        const QString letter(QChar::fromLatin1(bus->letter()));
        const QString name = QString::fromStdString(store.state.audio.bus(*bus).name);
        // Both values go in with one arg() call, so a "%1" typed into a bus name is not replaced.
        return name.isEmpty() ? QStringLiteral("Bus %1").arg(letter) : QStringLiteral("Bus %1 (%2)").arg(letter, name);
    }
    const InputState* input = stripInput(store, key);
    return input ? QString::fromStdString(input->title) : QString();
}

bool stripExists(const Store& store, std::string_view key)
{
    return stripBus(key) || stripInput(store, key);
}

AudioBus* stripBusRecord(ProductionState& show, std::string_view key)
{
    const auto bus = stripBus(key);
    return bus ? &show.audio.bus(*bus) : nullptr;
}

const AudioBus* stripBusRecord(const ProductionState& show, std::string_view key)
{
    const auto bus = stripBus(key);
    return bus ? &show.audio.bus(*bus) : nullptr;
}

void edit(Store& store, std::string_view key, const std::function<void(Processing&)>& change)
{
    // Checked outside the patch so that a key without a strip causes no patch at all.
    if (!stripExists(store, key))
        return;
    store.patch(
        [&](ProductionState& show) {
            if (InputState* input = patchedInput(show, key)) {
                Processing processing = stripProcessingOf(input->audio);
                change(processing);
            } else if (const auto bus = stripBus(key)) {
                // The index operator adds a default chain when the bus has none yet. The
                // references in `processing` are meant for the duration of `change` only.
                Processing processing = stripProcessingOf(show.audio.fx[bus->stripKey()]);
                change(processing);
            }
        },
        true);
}

bool readProcessing(const Store& store, std::string_view key, const std::function<void(const Processing&)>& read)
{
    if (const InputState* input = stripInput(store, key)) {
        // Processing holds non-const references, which a const store cannot supply, so a local
        // copy backs them. `read` must copy out what it needs, as the references end with this
        // call.
        InputAudio copy = input->audio;
        read(stripProcessingOf(copy));
        return true;
    }
    const auto bus = stripBus(key);
    if (!bus)
        return false;
    const auto& fx = store.state.audio.fx;
    // Uses find() and not the index operator, so reading never adds an entry to the map.
    const auto found = fx.find(bus->stripKey());
    AudioFx copy = found != fx.end() ? found->second : AudioFx{};
    read(stripProcessingOf(copy));
    return true;
}

CompressorSettings stripCompressor(const Store& store, std::string_view key)
{
    CompressorSettings out;
    // The result can be ignored: when the key names nothing the callback does not run and `out`
    // keeps its defaults. The three getters below work the same way.
    readProcessing(store, key, [&](const Processing& p) { out = p.compressor; });
    return out;
}

GateSettings stripGate(const Store& store, std::string_view key)
{
    GateSettings out;
    readProcessing(store, key, [&](const Processing& p) { out = p.gate; });
    return out;
}

double stripGainDb(const Store& store, std::string_view key)
{
    double out = 0;
    readProcessing(store, key, [&](const Processing& p) { out = p.gainDb; });
    return out;
}

bool stripAgc(const Store& store, std::string_view key)
{
    bool out = false;
    readProcessing(store, key, [&](const Processing& p) { out = p.agc; });
    return out;
}

bool stripMuted(const Store& store, std::string_view key)
{
    if (const AudioBus* bus = stripBusRecord(store.state, key))
        return bus->muted;
    const InputState* input = stripInput(store, key);
    // A key that names nothing counts as not muted.
    return input && input->audio.muted;
}

void patchInputAudio(Store& store, std::string_view key, const std::function<void(InputAudio&)>& change)
{
    if (!stripInput(store, key))
        return;
    store.patch(
        [&](ProductionState& show) {
            // Looked up again inside the patch; if the input is not found there, `change` is not
            // called.
            if (InputState* input = patchedInput(show, key))
                change(input->audio);
        },
        true);
}

void patchBusRecord(Store& store, std::string_view key, const std::function<void(AudioBus&)>& change)
{
    if (!stripBus(key))
        return;
    // The record is not null here: whether a bus is found depends on the key alone, and that was
    // checked above.
    store.patch([&](ProductionState& show) { change(*stripBusRecord(show, key)); }, true);
}

}  // namespace kvn
