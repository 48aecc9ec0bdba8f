/*
 * Offers the rig's devices as camera choices under "dshow:" ids and resolves such ids back to a
 * device. listDsDevices passes the enumeration and the label probe to listDsDevicesFrom, which
 * drops what the caller already knows. DsDevice::matches reads back the ids built there, so the
 * prefix and the rule of path first, name only without a path, must stay alike in both.
 */
#include "sources/capture/ds_devices.h"

#include "sources/capture/mf_formats.h"
#include "sources/capture/rig_formats.h"
#include "platform/camera_rig.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace kvn {

namespace {

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

bool contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Format labels per "dshow:" id for the run; a failed probe is an empty list.
std::mutex labelMutex;
// The returned reference may be used only while labelMutex is held.
std::map<std::string, std::vector<std::string>>& formatLabelCache()
{
    static std::map<std::string, std::vector<std::string>> cache;
    return cache;
}

std::vector<std::string> rigLabels(const DsDevice& device)
{
    // The device is looked up afresh; one that has gone since the enumeration yields an empty
    // list.
    for (const auto& d : rig::devices()) {
        if (d.id == device.path && d.name == device.name)
            return formatLabels(listPinFormats(rigCapabilities(d), d.name));
    }
    return {};
}

}  // namespace

bool DsDevice::matches(const std::string& id) const
{
    const std::string rest = startsWith(id, "dshow:") ? id.substr(6) : id;
    // A path id never matches a device without a path, and a name never matches a device that has
    // one, even if the names agree.
    if (startsWith(rest, "\\\\?\\"))
        return !path.empty() && devicePathKey(path) == devicePathKey(rest);
    return path.empty() && name == rest;
}

std::vector<DsDevice> enumDsDevices()
{
    std::vector<DsDevice> list;
    for (const auto& d : rig::devices())
        list.push_back({d.id, d.name});
    return list;
}

std::vector<CaptureDeviceInfo> listDsDevicesFrom(const std::vector<DsDevice>& devices,
                                                 const std::vector<std::string>& knownIds,
                                                 const std::vector<std::string>& knownNames, bool withFormats,
                                                 const DsLabelProbe& probe)
{
    // Holds the keys of the known devices and of those accepted below, so a path enumerated twice
    // is listed once.
    std::vector<std::string> keys;
    for (const auto& id : knownIds)
        keys.push_back(devicePathKey(id));
    std::vector<CaptureDeviceInfo> out;
    for (const auto& device : devices) {
        if (startsWith(device.name, "Kavren Video"))
            continue;
        std::string id;
        if (!device.path.empty()) {
            const std::string key = devicePathKey(device.path);
            if (contains(keys, key))
                continue;
            keys.push_back(key);
            id = "dshow:" + device.path;
        } else {
            if (device.name.empty() || contains(knownNames, device.name))
                continue;
            id = "dshow:" + device.name;
        }
        // Two devices without a path but with the same name would share an id; only the first is
        // kept.
        if (std::any_of(out.begin(), out.end(), [&](const CaptureDeviceInfo& e) { return e.id == id; }))
            continue;
        CaptureDeviceInfo info{id, device.name.empty() ? "Capture device" : device.name, {}};
        if (withFormats && !device.path.empty()) {
            // The lock is held across the probe, so two listings cannot probe one device at the
            // same time. The probe must not ask for a listing with formats itself, or it would
            // deadlock.
            std::lock_guard lock(labelMutex);
            auto& cache = formatLabelCache();
            auto it = cache.find(id);
            if (it == cache.end())
                it = cache.emplace(id, probe ? probe(device) : std::vector<std::string>{}).first;
            info.formats = it->second;
        }
        out.push_back(std::move(info));
    }
    return out;
}

std::vector<CaptureDeviceInfo> listDsDevices(const std::vector<std::string>& knownIds,
                                             const std::vector<std::string>& knownNames, bool withFormats)
{
    return listDsDevicesFrom(enumDsDevices(), knownIds, knownNames, withFormats, rigLabels);
}

}  // namespace kvn
