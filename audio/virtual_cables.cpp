/*
 * Keeps one cable slot per mix bus, each joining an engine tap to a playback device that plays
 * from the tap's ring. Applying the settings compares each slot's device name with the wanted one
 * and rebuilds only those that differ. The slots are shared by the whole process, and every
 * function that walks them holds their mutex.
 */
#include "audio/virtual_cables.h"

#include "audio/playback_device.h"
#include "audio/audio_tap.h"
#include "model/audio_bus_id.h"
#include "model/audio_settings.h"

#include <array>
#include <cstdio>
#include <mutex>

namespace kvn {
namespace {

struct CableSlots {
    std::mutex mutex;
    std::array<std::unique_ptr<VirtualCable>, kMixBuses.size()> slots;  // slot i plays kMixBuses[i]
};

// A static object: any cable still open at exit is closed by its destruction.
CableSlots cableSlots;

std::unique_ptr<VirtualCable> openCable(AudioTapHost& engine, const std::string& name, AudioBusId bus)
{
    auto cable = std::make_unique<VirtualCable>(name, &engine);
    // The tap comes first because the device is given a pointer to its ring.
    cable->tap = engine.addTap(bus.tapName(), 2);
    cable->output = std::make_unique<PlaybackDevice>(name, "1 + 2", &cable->tap->ring);
    if (!cable->output->ok) {
        // The message must be printed before release(), which destroys the device holding it. The
        // failed cable is still returned: its name stays in the slot, so applying the same
        // settings again neither retries nor repeats the message.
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
    // The device goes before the tap, whose ring it plays from. Both pointers end up empty, so a
    // second call, such as the destructor's after a failure, does nothing.
    output.reset();
    if (tap && engine)
        engine->removeTap(tap);
    tap.reset();
}

void applyVirtualCables(AudioTapHost& engine, const AudioOutputs& outputs)
{
    std::lock_guard lock(cableSlots.mutex);
    for (std::size_t i = 0; i < kMixBuses.size(); ++i) {
        const std::string& name = outputs.output(kMixBuses[i]).virtualCable;
        std::unique_ptr<VirtualCable>& slot = cableSlots.slots[i];
        if (name.empty() || name == "None") {
            slot.reset();
            continue;
        }
        if (slot && slot->deviceName == name)
            continue;
        slot.reset();  // the old device closes and its tap goes before the new tap exists
        slot = openCable(engine, name, kMixBuses[i]);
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
