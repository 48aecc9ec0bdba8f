/*
 * Builds camera providers and network source lists from JSON text. A camera description is parsed
 * into devices, wrapped in closures that own their data, and put into the global registry at an
 * index kept between calls. Network names go into one static map, which the added lists look up
 * each time they are asked, so later calls change what earlier lists find. Both entry points catch
 * standard exceptions and return their text, so a malformed description comes back as a string.
 */
#include "ui/inputselect/input_select_test_hooks.h"

#include "app/camera_device_providers.h"
#include "sources/network_source_lists.h"
#include "model/json.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <stdexcept>

namespace kvn {

namespace {

using Device = CameraDeviceRegistry::Device;

std::vector<std::string> strings(const nlohmann::json& object, const char* key)
{
    // A missing key is an empty list, but a key holding anything other than an array of texts
    // throws; installTestCameraProvider turns that into its return text.
    return object.contains(key) ? object.at(key).get<std::vector<std::string>>() : std::vector<std::string>{};
}

Device deviceOf(const nlohmann::json& entry)
{
    Device device;
    device.id = entry.value("id", "");
    device.name = entry.value("name", "");
    device.label = entry.value("label", "");
    device.inputs = strings(entry, "inputs");
    device.resolutions = strings(entry, "resolutions");
    device.pixelFormats = strings(entry, "pixelFormats");
    device.audioInputs = strings(entry, "audioInputs");
    if (entry.contains("frameRates"))
        for (const auto& [resolution, rates] : entry.at("frameRates").items())
            device.frameRates[resolution] = rates.get<std::vector<std::string>>();
    // Each pair must be an array of at least two texts: at() throws on a shorter one, which
    // rejects the whole description.
    if (entry.contains("keySources"))
        for (const auto& pair : entry.at("keySources"))
            device.keySources.emplace_back(pair.at(0).get<std::string>(), pair.at(1).get<std::string>());
    return device;
}

CameraDeviceRegistry::Provider providerOf(const nlohmann::json& description)
{
    std::vector<Device> devices;
    for (const auto& entry : description.value("devices", nlohmann::json::array()))
        devices.push_back(deviceOf(entry));
    const std::vector<std::string> claims = strings(description, "claims");
    const std::string status = description.value("status", "");
    CameraDeviceRegistry::Provider provider;
    // The closures hold copies, since the provider outlives the JSON and the locals of this
    // function.
    provider.list = [devices] { return devices; };
    // A claim matches as a case-sensitive part of the name: "Link" claims "DeckLink Mini" but not
    // "decklink". An empty text claims every name, and without claims none is claimed.
    provider.claims = [claims](const std::string& name) {
        for (const std::string& part : claims)
            if (name.find(part) != std::string::npos)
                return true;
        return false;
    };
    provider.status = [status] { return status; };
    provider.make = [](const Device& device, const CameraDeviceRegistry::Choices& choices) {
        // The title joins name and label: "Card" with label "A" becomes "Card A", and an empty
        // label leaves "Card" without a trailing space.
        NewInput input{"DeckLink", {}, device.label.empty() ? device.name : device.name + " " + device.label};
        input.source.deviceId = device.id;
        input.source.deviceLabel = device.name;
        input.source.resolution = choices.resolution;
        input.source.frameRate = choices.frameRate;
        input.source.videoFormat = choices.videoFormat;
        return input;
    };
    return provider;
}

std::map<std::string, std::optional<std::vector<std::string>>>& testSources()
{
    // An empty vector is a finder that finds nothing; nullopt is a finder that fails. The two must
    // stay distinct.
    static std::map<std::string, std::optional<std::vector<std::string>>> names;  // none: the list throws
    return names;
}

}  // namespace

std::string installTestCameraProvider(const std::string& json)
{
    static std::optional<std::size_t> installed;
    try {
        // Parsing comes before the registry is touched, so a bad description leaves the earlier
        // provider in place.
        CameraDeviceRegistry::Provider provider = providerOf(kvn::parseJson(json));
        auto& providers = CameraDeviceRegistry::providers();
        // The bounds check covers a registry that has shrunk since the last call; the provider is
        // then added anew and its index remembered.
        if (installed && *installed < providers.size()) {
            providers[*installed] = std::move(provider);
        } else {
            // Read before the add, when the size is still the index that an appended provider
            // gets.
            installed = providers.size();
            CameraDeviceRegistry::add(std::move(provider));
        }
        return "ok";
    } catch (const std::exception& error) {
        return error.what();
    }
}

std::string setTestNetworkSources(NetworkSourceLists& lists, const std::string& json)
{
    try {
        const nlohmann::json wanted = kvn::parseJson(json);
        for (const auto& [protocol, names] : wanted.items()) {
            // Anything but an array, such as "throw", is stored as nullopt. Protocols handled
            // before an entry that throws keep their new names.
            testSources()[protocol] = names.is_array() ? std::optional(names.get<std::vector<std::string>>())
                                                       : std::nullopt;
            // The closure captures the protocol and not the names, so it reads what the map holds
            // at the time of the search.
            lists.add({protocol, [protocol] {
                           const auto& found = testSources()[protocol];
                           if (!found)
                               throw std::runtime_error("the " + protocol + " finder failed");
                           return *found;
                       }});
        }
        return "ok";
    } catch (const std::exception& error) {
        return error.what();
    }
}

}  // namespace kvn
