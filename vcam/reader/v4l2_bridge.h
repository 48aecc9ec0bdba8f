#pragma once
// The bridge from a camera to a v4l2loopback device: the device labelled
// "Kavren Video N" (or the one named), set to YUYV at the camera's size
// and frame interval, written one picture at a time (BGR24 converted
// through libswscale).
#include "vcam/reader/camera_format.h"

#include <cstdint>
#include <string>
#include <vector>

struct SwsContext;

namespace softcam {

// The /dev/video* devices whose card label is `label`, in name order.
std::vector<std::string> devicesLabelled(const std::string& label);

class V4l2Output {
public:
    V4l2Output() = default;
    ~V4l2Output();
    V4l2Output(const V4l2Output&) = delete;
    V4l2Output& operator=(const V4l2Output&) = delete;

    // Opens `device` as a video output of the format; false with the reason.
    bool open(const std::string& device, const CameraFormat& format, std::string* error);
    // One BGR24 picture of the format's size; false when the device refuses it.
    bool write(const std::uint8_t* bgr);

private:
    int fd_ = -1;
    int width_ = 0;
    int height_ = 0;
    SwsContext* scale_ = nullptr;
    std::vector<std::uint8_t> yuyv_;
};

}  // namespace softcam
