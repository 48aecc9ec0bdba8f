// Which playback devices and virtual cables the master, the headphones and
// the buses play on, from the machine's audio output settings.
#include "engine/audio_mix.h"

#include "engine/engine_devices.h"

#include "audio/audio_engine.h"
#include "model/store.h"

#include <QtGlobal>

namespace kvn {

namespace {

bool namesADevice(const std::string& device) { return !device.empty() && device != "None" && device != "Enabled"; }

}  // namespace

// GUI thread.
void AudioMix::routeAudio()
{
    AudioEngine* audioEngine = devices_.audioEngine();
    if (!audioEngine)
        return;
    const AudioOutputs& outputs = store_.settings.audioOutputs;

    // Master and headphones on the same channels of one device: the
    // headphones keep it and the master is not sent there as well.
    AudioOut master = outputs.master;
    if (master.device != "None" && !master.device.empty() && master.device == outputs.headphones.device &&
        master.channels == outputs.headphones.channels)
        master.device = "None";

    const auto apply = [this, audioEngine](const std::string& name, const AudioOut& out) {
        std::string routing = out.device + "|" + out.channels;
        std::string& applied = appliedRoutings_[name];
        if (routing == applied)
            return;
        applied = std::move(routing);
        audioEngine->setDeviceOutput(name, out.device, out.channels);
        if (namesADevice(out.device) && !audioEngine->status().deviceUnderruns.contains(name))
            qWarning("Audio output %s: the device \"%s\" could not be opened", name.c_str(), out.device.c_str());
    };
    apply(AudioBusId::Master.outputName(), master);
    apply("headphones", outputs.headphones);
    for (const AudioBusId bus : kAudioBuses)
        apply(bus.outputName(), outputs.output(bus));

    audioEngine->applyVirtualCables(outputs);
}

}  // namespace kvn
