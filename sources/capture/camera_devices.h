#pragma once
// The cameras the program offers: Qt's video inputs followed by the devices
// only the native back ends list, the choice of a device for an input, and
// which devices running camera inputs hold.
#include "sources/capture/capture_device_info.h"

#include <QList>
#include <map>
#include <set>
#include <string>
#include <vector>

class QCameraDevice;

namespace kvn {

// Devices Qt does not list: the media framework's, then the capture graph's.
std::vector<CaptureDeviceInfo> extraCaptureDevices(const QList<QCameraDevice>& qtDevices, bool withFormats);
// Every camera with its formats, for the input dialogs.
std::vector<CaptureDeviceInfo> listCaptureFormats();
std::vector<CaptureDeviceInfo> listCaptureDevices();

// The device to open: the first whose id is `id`; else, with a label, the
// first of that name not in `taken`, else the first of that name; else -1.
int pickCameraDevice(const std::vector<CaptureDeviceInfo>& devices, const std::string& id, const std::string& label,
                     const std::set<std::string>& taken);

// Input key → id of the device its camera source has open. GUI thread.
std::map<std::string, std::string>& openCameraDevices();

}  // namespace kvn
