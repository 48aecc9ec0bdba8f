/*
 * Turns a snapshot of DeckLink devices into the camera registry's entries, and an operator's
 * choices from such an entry into a new input. The choices come back as the texts that were
 * listed, so listing and making must build sizes and rate names with the same helpers. Listing
 * puts the values nearest the production's format first. The provider at the end ties these
 * functions to the process's device registry and holds no device state of its own: it asks for the
 * devices anew on each listing and each new input.
 */
#include "devices/decklink/camera_provider.h"

#include "devices/decklink/decklink_devices.h"
#include "devices/decklink/device_documents.h"
#include "model/json.h"

#include <QString>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>

namespace kvn::decklink {

namespace {

// labelOf() cuts the device's list line at this text, so it must match what deviceLine() puts
// after the name, spaces included.
constexpr const char* kSeparator = "  \u2014  ";

std::string nameOf(const DeviceInfo& device)
{
    // The device's own label wins over its display name when it has one.
    return (device.label.isEmpty() ? device.displayName : device.label).toStdString();
}

std::string sizeText(const ModeInfo& mode) { return QStringLiteral("%1x%2").arg(mode.width).arg(mode.height).toStdString(); }

// The part of the device's list line after its name.
std::string labelOf(const DeviceInfo& device, const std::string& name)
{
    // The line is built with the state and usage as they are now. When it does not start with the
    // name and separator, or has nothing after them, the label is empty rather than a wrongly cut
    // text.
    const std::string line = deviceLine(device, publishedState(device.key), deviceUsage(device.key)).toStdString();
    const std::string head = name + kSeparator;
    return line.size() > head.size() && line.compare(0, head.size(), head) == 0 ? line.substr(head.size()) : std::string();
}

// These texts are stored as the input's "audioInput" and parsed again by audioPlan(), which looks
// for the "Embedded " prefix and for "All Channels"; change them in both places.
std::vector<std::string> audioInputs(const DeviceInfo& device)
{
    std::vector<std::string> inputs{"Default"};
    // At least one pair is listed even for a device that reports no channels, and none above
    // 15/16. With 8 channels the loop gives 1/2, 3/4, 5/6 and 7/8; an odd last channel gets no
    // entry.
    const int channels = std::clamp(device.maxAudioChannels, 2, 16);
    for (int i = 1; i < channels; i += 2)
        inputs.push_back("Embedded " + std::to_string(i) + "/" + std::to_string(i + 1));
    inputs.push_back("All Channels");
    return inputs;
}

// Collects the distinct sizes and, per size, the distinct rate names, then orders both for the
// production. Modes that share size and rate name become one choice.
void fillModes(const DeviceInfo& device, const ProductionFormat& production, CameraDeviceRegistry::Device& out)
{
    std::map<std::string, double> rateOf;  // a rate name's frames (fields) a second; the last mode wins
    for (const ModeInfo& mode : device.inputModes) {
        const std::string size = sizeText(mode);
        const std::string rate = modeRateName(mode).toStdString();
        if (std::find(out.resolutions.begin(), out.resolutions.end(), size) == out.resolutions.end())
            out.resolutions.push_back(size);
        std::vector<std::string>& rates = out.frameRates[size];
        if (std::find(rates.begin(), rates.end(), rate) == rates.end())
            rates.push_back(rate);
        // An interlaced mode counts its fields, so 25 frames a second ranks as 50 when compared
        // with the production's rate.
        rateOf[rate] = mode.interlaced ? mode.fps * 2 : mode.fps;
    }
    // Ranks by height, then width: 1920x1080 gives 10801920 and 1280x720 gives 7201280. The order
    // holds while widths stay below 10000.
    const auto sizeKey = [&](const std::string& size) {
        for (const ModeInfo& mode : device.inputModes)
            if (sizeText(mode) == size)
                return std::int64_t(mode.height) * 10000 + mode.width;
        return std::int64_t(0);
    };
    std::stable_sort(out.resolutions.begin(), out.resolutions.end(),
                     [&](const std::string& a, const std::string& b) { return sizeKey(a) > sizeKey(b); });
    const auto production_size = std::find(out.resolutions.begin(), out.resolutions.end(), production.outputSize);
    // Moves the production's size to the front and keeps the others in order: 2160, 1080, 720
    // lines become 1080, 2160, 720. A size the device lacks leaves the list as sorted.
    if (production_size != out.resolutions.end())
        std::rotate(out.resolutions.begin(), production_size, production_size + 1);
    const auto rateKey = [&](const std::string& name) {
        // A distance is never negative, so -1 puts the production's own rate name first. For a
        // production at 50, a rate of 59.94 (9.94 away) then comes before 25 (25 away).
        return name == production.frameRateText ? -1.0 : std::abs(rateOf[name] - production.frameRate);
    };
    for (auto& [size, rates] : out.frameRates)
        std::stable_sort(rates.begin(), rates.end(),
                         [&](const std::string& a, const std::string& b) { return rateKey(a) < rateKey(b); });
}

}  // namespace

std::vector<CameraDeviceRegistry::Device> providerDevices(const std::vector<DeviceInfo>& snapshot,
                                                          const ProductionFormat& production)
{
    std::vector<CameraDeviceRegistry::Device> out;
    for (const DeviceInfo& device : snapshot) {
        if (!device.canCapture)
            continue;
        CameraDeviceRegistry::Device entry;
        entry.id = device.key.toStdString();
        entry.name = nameOf(device);
        entry.label = labelOf(device, entry.name);
        entry.inputs.push_back("Default");
        for (const QString& connection : connectionNames(device.inputConnections))
            entry.inputs.push_back(connection.toStdString());
        fillModes(device, production, entry);
        entry.pixelFormats = {"Default", "UYVY"};
        entry.audioInputs = audioInputs(device);
        // Any other capturing device can supply the key, but never the device itself; with a
        // single device the list stays empty.
        for (const DeviceInfo& other : snapshot)
            if (other.canCapture && other.key != device.key)
                entry.keySources.emplace_back(other.key.toStdString(), nameOf(other));
        out.push_back(std::move(entry));
    }
    return out;
}

// Looks the device up in `known` by its key, since the registry entry carries texts but not the
// modes behind them.
NewInput makeDeckLinkInput(const CameraDeviceRegistry::Device& device, const CameraDeviceRegistry::Choices& choices,
                           const std::vector<DeviceInfo>& known)
{
    NewInput made;
    made.type = "DeckLink";
    made.title = device.name;
    made.source.deviceId = device.id;
    made.source.deviceLabel = device.name;
    // Stays "Auto" when the device has left the snapshot or no mode has both the chosen size and
    // rate name.
    std::string resolution = "Auto";
    for (const DeviceInfo& info : known) {
        if (info.key.toStdString() != device.id)
            continue;
        // Compares the same texts that fillModes() listed. Where several modes share them, the
        // first in the device's order is taken, and its mode name is stored rather than the size.
        for (const ModeInfo& mode : info.inputModes)
            if (sizeText(mode) == choices.resolution && modeRateName(mode).toStdString() == choices.frameRate) {
                resolution = mode.name.toStdString();
                break;
            }
        break;
    }
    made.source.resolution = resolution;
    made.source.videoFormat = choices.videoFormat;
    Json params = {{"connection", choices.input}, {"audio", choices.audioEnabled}, {"audioInput", choices.audioInput}};
    // A key source counts only if the entry offered it; otherwise the input is made without key
    // params and keeps its plain title.
    if (!choices.keySource.empty())
        for (const auto& [key, name] : device.keySources)
            if (key == choices.keySource) {
                params["keyDevice"] = key;
                params["keyLabel"] = name;
                made.title = device.name + " + Key";
                break;
            }
    made.source.params = JsonValue(std::move(params));
    return made;
}

// Matches either word anywhere in the name, whatever its case. Without the driver nothing is
// claimed, whatever the name.
bool claimsCamera(const std::string& cameraName, bool driverAvailable)
{
    const QString name = QString::fromStdString(cameraName);
    return driverAvailable && (name.contains(QLatin1String("Blackmagic"), Qt::CaseInsensitive) ||
                               name.contains(QLatin1String("DeckLink"), Qt::CaseInsensitive));
}

CameraDeviceRegistry::Provider deckLinkProvider(std::function<ProductionFormat()> production)
{
    CameraDeviceRegistry::Provider provider;
    // `production` is copied into the closure and called per listing, so a changed format reorders
    // the next list. The device call passes false for its refresh argument.
    provider.list = [production] { return providerDevices(devices(false), production()); };
    provider.make = [](const CameraDeviceRegistry::Device& device, const CameraDeviceRegistry::Choices& choices) {
        return makeDeckLinkInput(device, choices, devices(false));
    };
    provider.claims = [](const std::string& name) { return claimsCamera(name, isAvailable()); };
    provider.status = [] { return driverStatusText().toStdString(); };
    // An opening dialog: the first list, or the in-use texts read again (the page relists on the notice).
    provider.reset = [] {
        // Does nothing if the driver is recorded as having hung in this boot, so opening a dialog
        // does not start it again.
        requestStart();
        requestDocuments();
    };
    return provider;
}

}  // namespace kvn::decklink
