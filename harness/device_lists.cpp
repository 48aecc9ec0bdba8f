// The script object's device lists: cameras as the input dialogs see them,
// and the device choice of camera inputs over a given list.
#include "harness/test_api.h"

#include "sources/capture/camera_devices.h"
#include "model/json.h"

#include <nlohmann/json.hpp>

namespace kvn {

QString TestApi::cameras()
{
    nlohmann::json list = nlohmann::json::array();
    for (const auto& device : listCaptureDevices())
        list.push_back({{"formats", device.formats}, {"id", device.id}, {"name", device.name}});
    return QString::fromStdString(dumpJson(list));
}

// Each device is an array whose first two elements must be strings; they fill the first two fields
// of CaptureDeviceInfo, and further elements are ignored. Malformed input answers -2, otherwise
// the result is pickCameraDevice's own.
int TestApi::pickCamera(const QString& devices, const QString& id, const QString& label, const QString& taken)
{
    const auto list = tryParseJson(devices.toStdString());
    const auto takenList = tryParseJson(taken.toStdString());
    if (!list.is_array() || !takenList.is_array())
        return -2;
    std::vector<CaptureDeviceInfo> parsed;
    for (const auto& item : list) {
        // The size test has to come first, since indexing a const JSON array past its end is
        // unchecked.
        if (!item.is_array() || item.size() < 2 || !item[0].is_string() || !item[1].is_string())
            return -2;
        parsed.push_back({item[0].get<std::string>(), item[1].get<std::string>(), {}});
    }
    std::set<std::string> ids;
    for (const auto& item : takenList) {
        if (!item.is_string())
            return -2;
        // The set folds repeated entries, so a device listed twice counts once.
        ids.insert(item.get<std::string>());
    }
    return pickCameraDevice(parsed, id.toStdString(), label.toStdString(), ids);
}

}  // namespace kvn
