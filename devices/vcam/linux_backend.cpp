/*
 * Implements the Backend over the camera libraries. open looks up the library of an index, creates
 * a camera at an adjusted size and wraps its handle in a SoftcamDevice, which then packs each
 * picture and passes it on. The record from the lookup is held by reference, so it must outlive
 * the device. Failures come back as text in the OpenResult, with no device set.
 */
#include "devices/vcam/linux_backend.h"

#include "devices/netvideo/net_sender.h"
#include "devices/vcam/bgr_pack.h"
#include "devices/vcam/camera_lib.h"

#include <cmath>
#include <vector>

namespace kvn::vcam {

namespace {

constexpr double kDefaultFps = 30;

// One open camera of a library: its handle and the packing buffer made at
// open, so that no picture allocates.
class SoftcamDevice final : public Device {
public:
    SoftcamDevice(CameraLib& lib, void* handle, int index, int width, int height)
        : lib_(lib), handle_(handle), index_(index), width_(width), height_(height),
          packed_(std::size_t(width) * std::size_t(height) * 3, 0)
    {
    }
    // The device owns the handle and gives it back through the library that created it.
    ~SoftcamDevice() override { lib_.destroy(handle_); }

    // The camera's thread; the library may block it to pace the pictures.
    void send(const netout::Frame& frame, int, int) override
    {
        const std::size_t pixels = std::size_t(width_) * std::size_t(height_);
        // packBgr works through the opened size, so a smaller buffer would be read past its end.
        // At 1280x720 a picture needs 921600 pixels * 4 = 3686400 bytes.
        if (frame.width != width_ || frame.height != height_ || frame.pixels.size() < pixels * 4)
            return;  // another size (a change while running): not this camera's
        packBgr(frame.pixels.data(), packed_.data(), pixels);
        lib_.send(handle_, packed_.data());
    }

    std::string name() const override { return deviceName(index_); }

private:
    CameraLib& lib_;
    void* const handle_;
    const int index_;
    const int width_;
    const int height_;
    std::vector<std::uint8_t> packed_;
};

// Rounds a side down to a multiple of 4, with 4 as the least: 1366 becomes 1364, 1080 stays, and 0
// or 3 becomes 4.
int sideFor(int side) { return std::max(side & ~3, 4); }

class LinuxBackend final : public Backend {
public:
    // A null lookup stands for loadCameraLib, which is how makeLinuxBackend without arguments gets
    // the process-wide libraries.
    explicit LinuxBackend(CameraLib& (*library)(int)) : library_(library ? library : &loadCameraLib) {}

    std::string name() const override { return "Linux (softcam)"; }

    OpenResult open(int index, int width, int height, double fps, const std::vector<std::string>&) override
    {
        OpenResult result;
        CameraLib& lib = library_(index);
        // searchCameraLib sets create together with destroy and send, and only once all three were
        // found, so this one test covers them.
        if (!lib.create) {
            result.error = lib.error + ". " + installHint();
            return result;
        }
        const int w = sideFor(width);
        const int h = sideFor(height);
        // Only a finite rate above 0 is passed: NaN and infinity pass "not below 0".
        const float rate = float(std::isfinite(fps) && fps > 0 ? fps : kDefaultFps);
        void* handle = lib.create(w, h, rate);
        if (!handle) {
            result.error = deviceName(index) + " is already being fed by another application";
            return result;
        }
        // The device and the result carry the rounded size, not the requested one. Frames must
        // come at that size, since send drops any other.
        result.device = std::make_unique<SoftcamDevice>(lib, handle, index, w, h);
        result.width = w;
        result.height = h;
        result.format = CaptureFormat::Bgra;
        return result;
    }

    std::vector<std::string> deviceNames() override
    {
        // The list keeps one place per index: a camera without a usable library leaves an empty
        // string, so the names after it do not move up.
        std::vector<std::string> names(kCameras);
        for (int i = 0; i < kCameras; ++i)
            if (library_(i).create)
                names[std::size_t(i)] = deviceName(i);
        return names;
    }

    std::string installHint() const override { return vcam::installHint(); }

private:
    CameraLib& (*const library_)(int);
};

}  // namespace

std::string installHint()
{
    return "Install the Kavren virtual cameras: put libkavren-vcam1.so (\u2026 libkavren-vcam4.so) next to kavren or in "
           "its vcam folder; other programs see camera N through \"kavren-vcam bridge N\" and a v4l2loopback device "
           "labelled \"Kavren Video N\".";
}

std::unique_ptr<Backend> makeLinuxBackend() { return makeLinuxBackend(nullptr); }

std::unique_ptr<Backend> makeLinuxBackend(CameraLib& (*library)(int)) { return std::make_unique<LinuxBackend>(library); }

}  // namespace kvn::vcam
