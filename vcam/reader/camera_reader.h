#pragma once
// A client's view of one camera, as a capture device shows it: the camera
// is opened once as a receiver and its size and rate are fixed then (a
// camera without a sender is not valid and delivers nothing). Every
// picture waits up to 0.5 s for a newer one; when the sender stops or dies
// the buffer is let go, and the last picture is delivered at a quarter of
// its brightness every 0.1 s while the reader tries to attach again, only
// to an active sender of the same size. A killed sender's buffer outlives
// it while the kernel tears the process down, still marked active: the
// reader does not attach to that buffer again while its heartbeat and
// picture count stand where they stood when it was found dead.
#include "vcam/frame_exchange.h"
#include "vcam/reader/camera_format.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace softcam {

class CameraReader {
public:
    enum class Delivery {
        Live,      // a newer picture
        Repeated,  // the live sender published none for 0.5 s: the current one again
        Dimmed,    // no sender: the last picture at a quarter of its brightness
    };

    explicit CameraReader(std::string instanceName);

    bool valid() const { return valid_; }
    const CameraFormat& format() const { return format_; }
    bool attached() const { return exchange_.isOpen(); }
    std::uint64_t lastCounter() const { return lastCounter_; }

    // One picture into `picture`: format().width x height x 3 bytes, BGR
    // rows top-down. Nothing for a reader that is not valid.
    Delivery next(std::uint8_t* picture);

private:
    void tryAttach();

    std::string instanceName_;
    FrameExchange exchange_;
    bool valid_ = false;
    CameraFormat format_;
    std::uint64_t lastCounter_ = 0;
    std::vector<std::uint8_t> lastPicture_;  // the dimmed last picture, once the sender went
    struct Stilled {
        std::uint8_t heartbeat = 0;
        std::uint64_t frames = 0;
    };
    std::optional<Stilled> dead_;  // the buffer of the sender found dead, as it stood
};

}  // namespace softcam
