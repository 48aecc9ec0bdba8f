#pragma once
// What the virtual camera controller asks of the platform: a back end that
// opens camera 0 to 3 at a size and rate and says why when it cannot, and
// the open camera's device, which takes one picture at a time and may block
// to pace them. GUI thread, except Device::send (the camera's thread).
#include "render/capture_format.h"

#include <memory>
#include <string>
#include <vector>

namespace kvn::netout {
struct Frame;
}

namespace kvn::vcam {

class Device {
public:
    // Releases the camera.
    virtual ~Device() = default;
    // One picture; pictures the device cannot take (another size) are dropped.
    virtual void send(const netout::Frame& frame, int fpsNumerator, int fpsDenominator) = 0;
    // The name other programs see.
    virtual std::string name() const = 0;

protected:
    Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
};

class Backend {
public:
    struct OpenResult {
        std::unique_ptr<Device> device;  // null on failure
        int width = 0;                   // the size the device took
        int height = 0;
        CaptureFormat format = CaptureFormat::Uyvy;  // what the device wants
        std::string error;
    };

    virtual ~Backend() = default;
    virtual std::string name() const = 0;
    virtual OpenResult open(int index, int width, int height, double fps, const std::vector<std::string>& running) = 0;
    // Four entries: the device name of each camera that can be opened, else empty.
    virtual std::vector<std::string> deviceNames() = 0;
    virtual std::string installHint() const = 0;
    virtual bool acceptsGpuFrames() const { return false; }
};

}  // namespace kvn::vcam
