/*
 * Builds one list of cameras out of three sources and picks a device from it. Qt's devices come
 * first, then those of mfExtraDevices(), then those of listDsDevices(), each of these two calls
 * being handed the ids found before it. pickCameraDevice() answers with an index into such a list,
 * and openCameraDevices() is the shared record of which input has which device open.
 */
#include "sources/capture/camera_devices.h"

#include "sources/capture/ds_devices.h"
#include "sources/capture/native_capture.h"

#include <QCameraDevice>
#include <QMediaDevices>
#include <cstdio>

namespace kvn {

namespace {

std::string qtLabel(const QCameraFormat& format)
{
    char text[64];
    std::snprintf(text, sizeof text, "%dx%d %.2ffps", format.resolution().width(), format.resolution().height(),
                  double(format.maxFrameRate()));
    return text;
}

}  // namespace

std::vector<CaptureDeviceInfo> extraCaptureDevices(const QList<QCameraDevice>& qtDevices, bool withFormats)
{
    std::vector<std::string> ids, names;
    for (const auto& device : qtDevices) {
        ids.push_back(device.id().toStdString());
        names.push_back(device.description().toStdString());
    }
    std::vector<CaptureDeviceInfo> out;
    for (auto& device : mfExtraDevices(ids)) {
        ids.push_back(device.link);
        names.push_back(device.name);
        // The formats stay empty here, withFormats or not; only the call below is given that flag.
        out.push_back({device.link, device.name, {}});
    }
    for (auto& device : listDsDevices(ids, names, withFormats))
        out.push_back(std::move(device));
    return out;
}

std::vector<CaptureDeviceInfo> listCaptureFormats()
{
    const auto qtDevices = QMediaDevices::videoInputs();
    std::vector<CaptureDeviceInfo> out;
    for (const auto& device : qtDevices) {
        CaptureDeviceInfo info{device.id().toStdString(), device.description().toStdString(), {}};
        for (const auto& format : device.videoFormats()) {
            std::string label = qtLabel(format);
            // Formats that differ only in what the label leaves out, such as the pixel format,
            // read the same; the first one stands for them.
            if (std::find(info.formats.begin(), info.formats.end(), label) == info.formats.end())
                info.formats.push_back(std::move(label));
        }
        out.push_back(std::move(info));
    }
    for (auto& device : extraCaptureDevices(qtDevices, true))
        out.push_back(std::move(device));
    return out;
}

std::vector<CaptureDeviceInfo> listCaptureDevices() { return listCaptureFormats(); }

// An id match wins even when the device is in `taken`, which only sorts out devices of one name.
// With two called "Cam" at 0 and 1 and the first taken, the label gives 1; with both taken it
// gives 0.
int pickCameraDevice(const std::vector<CaptureDeviceInfo>& devices, const std::string& id, const std::string& label,
                     const std::set<std::string>& taken)
{
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (!id.empty() && devices[i].id == id)
            return int(i);
    }
    if (label.empty())
        return -1;
    int firstNamed = -1;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (devices[i].name != label)
            continue;
        if (!taken.count(devices[i].id))
            return int(i);
        if (firstNamed < 0)
            firstNamed = int(i);
    }
    return firstNamed;
}

std::map<std::string, std::string>& openCameraDevices()
{
    static std::map<std::string, std::string> devices;
    return devices;
}

}  // namespace kvn
