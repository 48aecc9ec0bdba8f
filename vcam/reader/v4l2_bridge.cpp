/*
 * Finds video devices by their card label and feeds pictures to one of them. An output is opened
 * once, which fixes the picture size, the converter and a reusable YUYV buffer; each write then
 * converts into that buffer and passes it to the device. Writing relies on a successful open,
 * because it uses the converter and descriptor without checking them.
 */
#include "vcam/reader/v4l2_bridge.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

extern "C" {
#include <libswscale/swscale.h>
}

namespace softcam {

namespace {

// Asks the driver for the card name. The result is empty when the device cannot be opened or does
// not answer the capability query.
std::string cardOf(const std::string& device)
{
    const int fd = ::open(device.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    v4l2_capability capability{};
    std::string card;
    if (ioctl(fd, VIDIOC_QUERYCAP, &capability) == 0)
        card = reinterpret_cast<const char*>(capability.card);
    ::close(fd);
    return card;
}

}  // namespace

std::vector<std::string> devicesLabelled(const std::string& label)
{
    std::vector<std::string> found;
    DIR* dev = opendir("/dev");
    if (!dev)
        return found;
    while (const dirent* entry = readdir(dev)) {
        const std::string name = entry->d_name;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; other entries in /dev are never opened.
        if (name.rfind("video", 0) == 0 && cardOf("/dev/" + name) == label)
            found.push_back("/dev/" + name);
    }
    closedir(dev);
    // readdir gives no fixed order. Sorting compares text, so /dev/video10 comes before
    // /dev/video2.
    std::sort(found.begin(), found.end());
    return found;
}

V4l2Output::~V4l2Output()
{
    // The two are tested separately because a failed open can leave a descriptor without a
    // converter; it is closed here.
    if (scale_)
        sws_freeContext(scale_);
    if (fd_ >= 0)
        ::close(fd_);
}

bool V4l2Output::open(const std::string& device, const CameraFormat& format, std::string* error)
{
    fd_ = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0) {
        *error = device + ": " + std::strerror(errno);
        return false;
    }
    v4l2_format wanted{};
    wanted.type = V4L2_BUF_TYPE_VIDEO_OUTPUT;
    wanted.fmt.pix.width = std::uint32_t(format.width);
    wanted.fmt.pix.height = std::uint32_t(format.height);
    wanted.fmt.pix.pixelformat = V4L2_PIX_FMT_YUYV;
    wanted.fmt.pix.field = V4L2_FIELD_NONE;
    // YUYV takes two bytes per pixel: a 640x480 picture has rows of 1280 bytes and 614400 bytes in
    // all, the same size as yuyv_ below.
    wanted.fmt.pix.bytesperline = std::uint32_t(format.width) * 2;
    wanted.fmt.pix.sizeimage = std::uint32_t(format.width) * std::uint32_t(format.height) * 2;
    wanted.fmt.pix.colorspace = V4L2_COLORSPACE_SMPTE170M;  // libswscale writes BT.601 by default
    if (ioctl(fd_, VIDIOC_S_FMT, &wanted) != 0) {
        *error = device + ": the device takes no " + std::to_string(format.width) + "x" +
                 std::to_string(format.height) + " YUYV output (" + std::strerror(errno) + ")";
        return false;
    }
    v4l2_streamparm rate{};
    rate.type = V4L2_BUF_TYPE_VIDEO_OUTPUT;
    rate.parm.output.timeperframe.numerator = std::uint32_t(format.frameInterval);
    // The frame interval counts units of 100 ns, so 333333 over 10000000 is about 1/30 second.
    rate.parm.output.timeperframe.denominator = 10000000;
    ioctl(fd_, VIDIOC_S_PARM, &rate);  // a device without frame intervals still takes the pictures
    width_ = format.width;
    height_ = format.height;
    yuyv_.resize(std::size_t(width_) * std::size_t(height_) * 2);
    // Source and target sizes are equal, so only the pixel format changes, not the dimensions.
    scale_ = sws_getContext(width_, height_, AV_PIX_FMT_BGR24, width_, height_, AV_PIX_FMT_YUYV422, SWS_BILINEAR,
                            nullptr, nullptr, nullptr);
    if (!scale_) {
        *error = "libswscale cannot convert BGR24 to YUYV";
        return false;
    }
    return true;
}

bool V4l2Output::write(const std::uint8_t* bgr)
{
    const std::uint8_t* source[1] = {bgr};
    const int sourceStride[1] = {width_ * 3};
    std::uint8_t* target[1] = {yuyv_.data()};
    const int targetStride[1] = {width_ * 2};
    sws_scale(scale_, source, sourceStride, 0, height_, target, targetStride);
    // The whole picture goes out in a single call, and a partial write counts as failure.
    return ::write(fd_, yuyv_.data(), yuyv_.size()) == ssize_t(yuyv_.size());
}

}  // namespace softcam
