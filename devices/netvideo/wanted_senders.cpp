// Which senders the settings and the show want, what makes each one, the
// channels of its sound and the frame rate given to the runtimes.
#include "devices/netvideo/sender_controller.h"

#include "model/app_settings.h"
#include "model/audio_bus_id.h"
#include "model/production_state.h"
#include "model/store.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace kvn::netout {

namespace {

// Slots beyond these are ignored, even when the settings hold more.
constexpr std::size_t kOutputSlots = 8;
constexpr const char* kPerInputTypes[] = {"Camera", "VideoCall", "AudioInput"};

// How each protocol reads the settings.
struct ProtoFlags {
    // Pointers to members let buildPlans follow one path for all protocols and read the field that
    // belongs to the one asked.
    bool OutputSlot::*slot;
    bool OutputsSettings::*audio;    // null: no bus senders
    bool OutputsSettings::*camera;   // null: no input senders
    bool OutputsStatus::*off;        // null: never off
    const char* outputPrefix;
};

ProtoFlags flagsOf(Proto proto)
{
    switch (proto) {
    case Proto::Omt:
        return {&OutputSlot::omt, &OutputsSettings::audioOmt, &OutputsSettings::cameraOmt, &OutputsStatus::omtOff,
                "Kavren - Output "};
    case Proto::Syphon:
        return {&OutputSlot::syphon, nullptr, nullptr, nullptr, "Output "};
    // Leaves the switch for the return below, which also serves a value outside the enumeration.
    case Proto::Ndi:
        break;
    }
    return {&OutputSlot::ndi, &OutputsSettings::audioNdi, &OutputsSettings::cameraNdi, &OutputsStatus::ndiOff,
            "Kavren - Output "};
}

bool isPerInputType(const std::string& type)
{
    return std::find(std::begin(kPerInputTypes), std::end(kPerInputTypes), type) != std::end(kPerInputTypes);
}

bool isMixLetter(char c) { return c == 'M' || (c >= 'A' && c <= 'G'); }

}  // namespace

// Output senders come first, then buses, then inputs. The key prefixes "out", "bus:" and "cam:"
// keep the three kinds from sharing a key.
std::vector<SenderPlan> buildPlans(Proto proto, const ProductionState& state, const AppSettings& settings)
{
    const ProtoFlags flags = flagsOf(proto);
    std::vector<SenderPlan> out;
    if (flags.off && state.outputsStatus.*flags.off)
        return out;
    const std::vector<OutputSlot>& slots = settings.outputs.slots;
    for (std::size_t i = 0; i < slots.size() && i < kOutputSlots; ++i) {
        const OutputSlot& slot = slots[i];
        if (!(slot.*flags.slot))
            continue;
        SenderPlan sender;
        // The key counts from 0 and the name from 1, and slots that are off keep their numbers:
        // with only the third slot on, the plan is "out2", named as output 3.
        sender.key = "out" + std::to_string(i);
        sender.name = flags.outputPrefix + std::to_string(i + 1);
        // For Syphon the plan keeps its default audio source; for the others an empty choice means
        // the master.
        if (proto != Proto::Syphon)
            sender.audioSource = slot.audioChannels.empty() ? "Master" : slot.audioChannels;
        sender.quality = slot.omtQuality;
        // 20 dB is a factor of 10 in amplitude, 10^(20/20).
        sender.gain = slot.boost20db ? 10.0f : 1.0f;
        sender.outputIndex = int(i);
        out.push_back(std::move(sender));
    }
    if (flags.audio && settings.outputs.*flags.audio) {
        // The master needs no device, whereas the buses below are skipped when theirs is "None".
        out.push_back({.key = "bus:M", .name = "Kavren - Master Audio", .audioSource = AudioBusId::Master.tapName(),
                       .video = false});
        for (const AudioBusId bus : kAudioBuses) {
            if (settings.audioOutputs.output(bus).device == "None")
                continue;
            out.push_back({.key = "bus:" + bus.letterText(),
                           .name = "Kavren - Bus " + bus.letterText() + " Audio",
                           .audioSource = bus.tapName(),
                           .video = false});
        }
    }
    if (flags.camera && settings.outputs.*flags.camera)
        for (const InputState& input : state.inputs) {
            if (!isPerInputType(input.type))
                continue;
            // The key follows the input and the name its title, so a new title keeps the key but
            // changes planSignature().
            out.push_back({.key = "cam:" + input.key,
                           .name = "Kavren - " + input.title,
                           .audioSource = "ch:" + input.key,
                           .video = input.type != "AudioInput",
                           .inputKey = input.key});
        }
    return out;
}

std::vector<SenderPlan> buildPlans(Proto proto)
{
    const Store& store = Store::instance();
    return buildPlans(proto, store.state, store.settings);
}

// Covers name, audio source, gain, video and quality; a change of key, output index or input key
// alone does not show in it.
std::string planSignature(const SenderPlan& wanted)
{
    // The largest float prints 39 digits, a point and six decimals, so any gain fits.
    char gain[64];
    std::snprintf(gain, sizeof gain, "%f", double(wanted.gain));
    return wanted.name + "|" + wanted.audioSource + "|" + gain + "|" + (wanted.video ? "v" : "a") + "|" +
           wanted.quality;
}

// Named sources are stereo and must be tested first, because their letters would count as mixes:
// "Bus A" has two. Otherwise each mix letter adds a stereo pair, so "MAB" gives 6 channels, and a
// text without one still gives 2.
int audioChannelsFor(const std::string& source)
{
    if (source == "Master" || source == "Headphones" || source.starts_with("Bus") ||
        source.find(':') != std::string::npos)
        return 2;
    const auto letters = std::count_if(source.begin(), source.end(), isMixLetter);
    return 2 * int(std::max<std::ptrdiff_t>(1, letters));
}

// Tries a whole rate, then a whole rate over 1.001, then thousandths in lowest terms. 29.97 is
// 0.03 from 30, but times 1.001 it is 29.99997, so it gives 30000/1001; 12.5 passes both tests by
// and becomes 12500/1000, or 25/2. A rate that is not finite or not above zero counts as 29.97.
RateFraction frameRateFraction(double fps)
{
    constexpr double kMaxRate = 1000;
    const double r = std::isfinite(fps) && fps > 0 ? std::min(fps, kMaxRate) : 29.97;
    const double whole = std::round(r);
    if (std::abs(r - whole) <= 0.01)
        return {int(whole), 1};
    const double ntsc = r * 1.001;
    if (std::abs(ntsc - std::round(ntsc)) <= 0.01)
        return {int(std::round(ntsc)) * 1000, 1001};
    const int thousandths = int(std::round(r * 1000));
    const int divisor = std::gcd(thousandths, 1000);
    return {thousandths / divisor, 1000 / divisor};
}

}  // namespace kvn::netout
