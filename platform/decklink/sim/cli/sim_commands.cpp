/*
 * Implements the list and capture commands. listDevices() walks the driver's iterator, asks each
 * device for the interfaces it offers and prints one JSON document; capture() opens a capture run,
 * waits for its frames or the time-out, closes it and prints the summary. Errors go through
 * fail(), whose value becomes the exit code.
 */
#include "platform/decklink/sim/cli/sim_commands.h"

#include "platform/decklink/sim/cli/cli_support.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace kvn::decklink::sim {

namespace {

using nlohmann::json;

// The rate stays a fraction in text, such as "30000/1001", because a decimal number would round
// it.
json modesJson(const std::vector<Mode>& modes)
{
    json list = json::array();
    for (const Mode& m : modes)
        list.push_back({{"name", m.name}, {"code", codeText(std::uint32_t(m.code))}, {"width", m.width},
                        {"height", m.height}, {"rate", std::to_string(m.scale) + "/" + std::to_string(m.duration)},
                        {"fieldDominance", codeText(std::uint32_t(m.dominance))}});
    return list;
}
}  // namespace

int listDevices()
{
    Ref<IDeckLinkIterator> iterator;
    if (createIterator(iterator.out()) != S_OK)
        return fail("no DeckLink driver");
    json devices = json::array();
    Ref<IDeckLink> device;
    while (iterator->Next(device.out()) == S_OK && device) {
        json d;
        std::string text;
        // A key is written only when the driver answered the call, so a missing key means that the
        // value was not available, not that it is zero or false.
        if (device->GetDisplayName(&text) == S_OK)
            d["name"] = text;
        if (device->GetModelName(&text) == S_OK)
            d["model"] = text;
        if (const auto attributes = queryInterface<IDeckLinkProfileAttributes>(device.get())) {
            std::int64_t value = 0;
            bool flag = false;
            if (attributes->GetInt(AttributeId::PersistentId, &value) == S_OK)
                d["persistentId"] = value;
            if (attributes->GetInt(AttributeId::SubDeviceIndex, &value) == S_OK)
                d["subDevice"] = value;
            if (attributes->GetInt(AttributeId::NumberOfSubDevices, &value) == S_OK)
                d["subDevices"] = value;
            if (attributes->GetInt(AttributeId::VideoIoSupport, &value) == S_OK) {
                // The value is a set of bits; a device that can do both reports true for both
                // keys.
                d["capture"] = bool(value & VideoIoCapture);
                d["playback"] = bool(value & VideoIoPlayback);
            }
            if (attributes->GetInt(AttributeId::MaximumAudioChannels, &value) == S_OK)
                d["audioChannels"] = value;
            if (attributes->GetFlag(AttributeId::SupportsInputFormatDetection, &flag) == S_OK)
                d["formatDetection"] = flag;
        }
        Ref<IDeckLinkDisplayModeIterator> modes;
        if (const auto input = queryInterface<IDeckLinkInput>(device.get()); input && input->GetDisplayModeIterator(modes.out()) == S_OK)
            d["inputModes"] = modesJson(modesOf(modes.get()));
        // The iterator variable is reused, which is fine as modesOf() has already turned the input
        // modes into a list.
        if (const auto output = queryInterface<IDeckLinkOutput>(device.get());
            output && output->GetDisplayModeIterator(modes.out()) == S_OK)
            d["outputModes"] = modesJson(modesOf(modes.get()));
        devices.push_back(std::move(d));
    }
    Ref<IDeckLinkAPIInformation> information = queryInterface<IDeckLinkAPIInformation>(iterator.get());
    std::string version;
    if (information)
        information->GetString(ApiInformationId::Version, &version);
    std::printf("%s\n", json({{"version", version}, {"devices", devices}}).dump(2).c_str());
    return 0;
}

int capture(const CliOptions& o)
{
    CaptureRun run;
    // The default of -1 becomes 25 here, whereas play() reads it as the whole file.
    const int frames = o.frames > 0 ? o.frames : 25;
    if (const int failed = openCapture(o.device, o.mode, o, o.audio, o.video, o.log, frames, &run)) {
        closeCapture(&run);
        return failed;
    }
    const bool all = waitForCapture(run, o.timeoutSeconds);
    // The capture is closed before the summary and the count are taken from the run.
    closeCapture(&run);
    std::printf("%s\n", captureSummary(run).c_str());
    // The summary is printed even when frames are missing; only the exit code and the message on
    // standard error tell the two cases apart.
    return all ? 0 : fail("only " + std::to_string(capturedFrames(run)) + " frames with a signal came in time");
}

}  // namespace kvn::decklink::sim
