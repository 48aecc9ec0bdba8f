#pragma once
// Opening a capture device directly, the two native roads the camera input
// tries before Qt's camera: the media-framework road (`openMfCamera`, a
// synchronous open scored over the device's native types) and the capture
// graph road (`openDsCamera`, opened on a capture thread of its own within a
// time limit). On this platform both drive the capture layer of platform/
// (the fake rig tests install); without a rig they find no device.
#include "sources/capture/mf_formats.h"
#include "sources/video_frame.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kvn {

using CaptureFrameCallback = std::function<void(std::shared_ptr<const VideoFrame>)>;
using CaptureErrorCallback = std::function<void(const std::string&)>;

class MfCamera;
class DsCamera;

// Releasing the last reference stops the camera; no callback runs after.
std::shared_ptr<MfCamera> openMfCamera(const std::string& id, int width, int height, double fps,
                                       const std::string& pixelFormat, CaptureFrameCallback onFrame,
                                       CaptureErrorCallback onError, MfChosen* chosen, std::string* error);

// Blocks at most `limit`; after it the open is abandoned with "The capture
// device did not answer" and nothing of it reaches the callbacks. Must not
// be released from inside `onError`.
std::shared_ptr<DsCamera> openDsCamera(const std::string& id, int width, int height, double fps,
                                       const std::string& pixelFormat, CaptureFrameCallback onFrame,
                                       CaptureErrorCallback onError, MfChosen* chosen, std::string* error,
                                       std::chrono::milliseconds limit = std::chrono::seconds(10));

struct MfDevice {
    std::string link;
    std::string name;
};
// Devices the media framework can open that `knownIds` do not name; whether
// a device opens is probed once per run.
std::vector<MfDevice> mfExtraDevices(const std::vector<std::string>& knownIds);

}  // namespace kvn
