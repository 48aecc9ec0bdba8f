#pragma once
// The sound of an input (attributes of its Input element) and of the master
// and buses (the AudioMaster and AudioBusA to AudioBusG elements): vendor
// linear factors against our fader positions and decibels. Writing touches
// an attribute only when the value differs, the optional ones only when the
// element has them, and new ones go where the vendor puts them. Plain
// values, never fail: unreadable texts take the fallbacks.
#include "interop/xml_tree.h"

namespace kvn {
struct AppSettings;
struct InputAudio;
struct AudioBus;
struct AudioFx;
struct ProductionState;
}  // namespace kvn

namespace kvn::vmixio {

void readInputAudio(const XNode& element, InputAudio& audio);
void writeInputAudio(XNode& element, const InputAudio& audio);
void readBusAudio(const XNode& element, AudioBus& bus, AudioFx& fx);
void writeBusAudio(XNode& element, const AudioBus& bus, const AudioFx& fx);

// Gain, AGC, compressor, gate and the ten-band equaliser; writing leaves an
// element without AudioCompressorEnabled alone.
void readAudioEffects(const XNode& element, InputAudio& audio);
void readAudioEffects(const XNode& element, AudioFx& fx);
void writeAudioEffects(XNode& element, const InputAudio& audio);
void writeAudioEffects(XNode& element, const AudioFx& fx);

// The preset document's AudioMaster (with HeadphonesVolume) and AudioBusA
// to AudioBusG. Writing gives a bus in use (an output device, settings
// other than the defaults, or an input sent to it) a copy of AudioMaster
// when it has no element yet, in letter order after AudioMatrixPresets.
void readShowAudio(const XNode& root, ProductionState& show);
void writeShowAudio(XNode& root, const ProductionState& show, const AppSettings& settings);

}  // namespace kvn::vmixio
