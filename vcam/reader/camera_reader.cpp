#include "vcam/reader/camera_reader.h"

#include <cstring>

namespace softcam {

namespace {
constexpr float kPictureWait = 0.5f;
constexpr float kRetrySeconds = 0.1f;
}  // namespace

CameraReader::CameraReader(std::string instanceName)
    : instanceName_(std::move(instanceName)), exchange_(FrameExchange::openAsReceiver(instanceName_))
{
    valid_ = exchange_.isOpen();
    if (valid_)
        format_ = cameraFormat(exchange_.pictureWidth(), exchange_.pictureHeight(), exchange_.frameRate());
}

void CameraReader::tryAttach()
{
    FrameExchange candidate = FrameExchange::openAsReceiver(instanceName_);
    if (!candidate.isOpen() || !candidate.isSenderActive() || candidate.pictureWidth() != format_.width ||
        candidate.pictureHeight() != format_.height)
        return;
    if (dead_ && candidate.heartbeat() == dead_->heartbeat && candidate.frameCount() == dead_->frames)
        return;  // the dead sender's buffer, not yet removed
    dead_.reset();
    exchange_ = std::move(candidate);
    // Otherwise the candidate goes: its buffer is let go again.
}

CameraReader::Delivery CameraReader::next(std::uint8_t* picture)
{
    if (!valid_)
        return Delivery::Dimmed;
    const std::size_t bytes = std::size_t(format_.width) * std::size_t(format_.height) * 3;
    if (!exchange_.isOpen())
        tryAttach();
    if (exchange_.isOpen()) {
        const std::uint64_t before = lastCounter_;
        const bool live = exchange_.awaitFrame(lastCounter_, kPictureWait);
        exchange_.copyPicture(picture, &lastCounter_);
        if (live)
            return lastCounter_ > before ? Delivery::Live : Delivery::Repeated;
        // The sender stopped or died: let its buffer go (so a new sender can
        // make the camera) and keep its last picture, dimmed.
        dead_ = Stilled{exchange_.heartbeat(), exchange_.frameCount()};
        exchange_ = FrameExchange();
        lastPicture_.resize(bytes);
        for (std::size_t i = 0; i < bytes; ++i)
            lastPicture_[i] = std::uint8_t(picture[i] >> 2);
        std::memcpy(picture, lastPicture_.data(), bytes);
        return Delivery::Dimmed;
    }
    lastCounter_ = 0;
    preciseSleep(kRetrySeconds);
    std::memcpy(picture, lastPicture_.data(), bytes);
    return Delivery::Dimmed;
}

}  // namespace softcam
