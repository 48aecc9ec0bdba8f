#include "audio/virtual_cables.h"

#include "audio/playback_device.h"
#include "audio/audio_tap.h"
#include "audio/virtual_audio.h"
#include "model/audio_settings.h"

#include <array>
#include <cstdio>
#include <mutex>

namespace kvn {
namespace {

constexpr std::string_view kCableLetters = "MABCDEFG";  // slot i plays the mix of letter i

struct CableSlots {
    std::mutex mutex;
    std::array<std::unique_ptr<VirtualCable>, kCableLetters.size()> slots;
};

// A static object: any cable still open at exit is closed by its destruction.
CableSlots cableSlots;

std::string tapName(char letter) { return letter == 'M' ? std::string("Master") : "Bus" + std::string(1, letter); }

std::unique_ptr<VirtualCable> openCable(AudioTapHost& engine, const std::string& name, char letter)
{
    auto cable = std::make_unique<VirtualCable>(name, &engine);
    cable->tap = engine.addTap(tapName(letter), 2);
    cable->output = std::make_unique<PlaybackDevice>(name, "1 + 2", &cable->tap->ring);
    if (!cable->output->ok) {
        std::fprintf(stderr, "Kavren: virtual cable %s: %s\n", name.c_str(), cable->output->error.c_str());
        cable->release();
    }
    return cable;
}

}  // namespace

VirtualCable::VirtualCable(std::string deviceName, AudioTapHost* engine)
    : deviceName(std::move(deviceName)), engine(engine)
{
}

VirtualCable::~VirtualCable() { release(); }

void VirtualCable::release()
{
    output.reset();
    if (tap && engine)
        engine->removeTap(tap);
    tap.reset();
}

void applyVirtualCables(AudioTapHost& engine, const AudioOutputs& outputs)
{
    std::lock_guard lock(cableSlots.mutex);
    for (std::size_t i = 0; i < kCableLetters.size(); ++i) {
        const char letter = kCableLetters[i];
        const AudioOut& record = i == 0 ? outputs.master : busAt(outputs.buses, letter);
        const std::string& name = record.virtualCable;
        std::unique_ptr<VirtualCable>& slot = cableSlots.slots[i];
        if (name.empty() || name == "None") {
            slot.reset();
            continue;
        }
        if (slot && slot->deviceName == name)
            continue;
        slot.reset();  // the old device closes and its tap goes before the new tap exists
        slot = openCable(engine, name, letter);
    }
}

void releaseVirtualCables()
{
    std::lock_guard lock(cableSlots.mutex);
    for (std::unique_ptr<VirtualCable>& slot : cableSlots.slots)
        slot.reset();
}

void releaseVirtualCables(const AudioTapHost& engine)
{
    std::lock_guard lock(cableSlots.mutex);
    for (std::unique_ptr<VirtualCable>& slot : cableSlots.slots)
        if (slot && slot->engine == &engine)
            slot.reset();
}

}  // namespace kvn
