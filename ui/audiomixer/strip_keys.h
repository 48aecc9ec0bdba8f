#pragma once
// The strip key names one mixer strip and one processing chain: an input's
// key, "master", or "bus:" and a bus letter A to G. These functions read a
// key and the store; `edit` is the one way the Audio Settings window changes
// a strip's processing record. Keys are compared exactly: "BUS:A" is an
// input key, and "bus:", "bus:Z" name no strip at all. GUI thread.
#include "model/audio_bus_id.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

class Store;
struct AudioBus;
struct CompressorSettings;
struct EqSettings;
struct GateSettings;
struct InputAudio;
struct InputState;
struct PluginSlot;
struct ProductionState;

// False for "master" and every key beginning with "bus:".
bool isInputStrip(std::string_view key);
// True for "bus:A" … "bus:G".
bool isBusStrip(std::string_view key);
// The master or bus the key names ("master", "bus:A" … "bus:G"), else none.
std::optional<AudioBusId> stripBus(std::string_view key);
// The bus letter of a bus key, else '\0'.
char busLetter(std::string_view key);
// The input whose key equals `key`, or null.
const InputState* stripInput(const Store& store, std::string_view key);
// The strip's meters in the audio engine: the input's key, "master", "busA" …
std::string stripMeterName(std::string_view key);
// "Master"; "Bus C" or "Bus C (name)"; an input's title; empty for a key
// that names nothing.
QString stripTitle(const Store& store, std::string_view key);
// Whether the key names a strip that exists now (a bus or the master, or an
// input of the show).
bool stripExists(const Store& store, std::string_view key);

// The master's or a bus's mixer record, or null for any other key.
AudioBus* stripBusRecord(ProductionState& show, std::string_view key);
const AudioBus* stripBusRecord(const ProductionState& show, std::string_view key);

// The processing fields an input's audio record and a master or bus chain
// have in common, by reference.
struct Processing {
    double& gainDb;
    bool& agc;
    EqSettings& eq;
    CompressorSettings& compressor;
    GateSettings& gate;
    std::vector<PluginSlot>& plugins;
};

// A structural patch that resolves the strip inside it: the input's audio
// record, else the master's or bus's chain (its "fx" entry made when
// missing). A key that names neither (an input that is gone) changes nothing
// and patches nothing.
void edit(Store& store, std::string_view key, const std::function<void(Processing&)>& change);
// Reads the strip's processing through `read` without changing the store: a
// master or bus without an "fx" entry reads the defaults. False when the key
// names nothing.
bool readProcessing(const Store& store, std::string_view key, const std::function<void(const Processing&)>& read);

// The strip's current records, defaults when the key names nothing.
CompressorSettings stripCompressor(const Store& store, std::string_view key);
GateSettings stripGate(const Store& store, std::string_view key);
double stripGainDb(const Store& store, std::string_view key);
bool stripAgc(const Store& store, std::string_view key);
// The strip's mute: the input's, the master's or the bus's.
bool stripMuted(const Store& store, std::string_view key);


// A structural patch of the input's audio record; nothing when the input is
// gone (or the key names a bus or the master).
void patchInputAudio(Store& store, std::string_view key, const std::function<void(InputAudio&)>& change);
// A structural patch of the master's or bus's mixer record; nothing for any
// other key.
void patchBusRecord(Store& store, std::string_view key, const std::function<void(AudioBus&)>& change);

}  // namespace kvn
