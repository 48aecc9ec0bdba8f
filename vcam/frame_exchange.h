#pragma once
// One side's hold on a camera's frame buffer: the sender, which creates it,
// publishes pictures and beats its heartbeat, or a receiver, which opens
// it, watches the heartbeat and copies pictures out. They meet only in the
// instance's two kernel objects (kernel_objects.h); every read or write of
// the header or the picture holds the mutex for that one access.
//
// The buffer: a 24-byte header (little-endian, packed) followed by one
// picture of width x height x 3 bytes (blue, green, red; rows top-down,
// no padding):
//   0  uint32  dataOffset        24
//   4  uint16  width             1 ... 16384, a multiple of 4
//   6  uint16  height            1 ... 16384, a multiple of 4
//   8  float32 framerate         0 (unpaced) or more, finite
//  12  uint8   senderActive      1 from creation until the sender stops
//  13  uint8   receiverAttached  set by every receiver that opens it
//  14  uint8   heartbeat         +1 every 20 ms while the sender lives
//  15  uint8   reserved
//  16  uint64  frameCounter      pictures published so far
// Copies of an exchange share everything; the last one drops the watchdog,
// then the mapping, then the mutex.
#include "vcam/kernel_objects.h"
#include "vcam/watchdog.h"

#include <cstdint>
#include <string>

namespace softcam {

inline constexpr std::uint32_t kHeaderSize = 24;
inline constexpr int kMaxSide = 16384;

// Width, height and rate a camera may have: sides of 1 to 16384 that are
// multiples of 4, a finite rate not below 0.
bool validFormat(int width, int height, float framerate);

// What a camera's buffer says now, read without attaching to it.
struct Inspection {
    bool buffer = false;  // a sound buffer exists
    bool senderActive = false;
    int width = 0;
    int height = 0;
    float framerate = 0;
    std::uint8_t heartbeat = 0;
    std::uint64_t frames = 0;
};

class FrameExchange {
public:
    FrameExchange() = default;
    FrameExchange(const FrameExchange&) = default;
    FrameExchange(FrameExchange&&) noexcept = default;
    // Assigning lets go of what this one held in the safe order first: the
    // watchdog's thread reads the mapping, so it goes before the mapping.
    FrameExchange& operator=(const FrameExchange& other);
    FrameExchange& operator=(FrameExchange&& other) noexcept;
    ~FrameExchange() { close(); }

    // The buffer's header, read under the mutex; no monitor is started and
    // receiverAttached stays as it is.
    static Inspection inspect(const std::string& instanceName);

    // The sender's side: a new buffer, its header written and its heartbeat
    // (every 20 ms) started. Closed when the arguments are refused, the
    // buffer exists (another sender, or a receiver of an earlier one, holds
    // it), or anything cannot be made.
    static FrameExchange createAsSender(const std::string& instanceName, int width, int height, float framerate);
    // A receiver's side: the existing buffer, whose header must be sound and
    // fit the mapping; its monitor (every 20 ms, dead after 0.5 s without a
    // beat) started and receiverAttached set. The sizes checked here are the
    // ones every later copy uses, whatever the header says by then. Without
    // a buffer nothing is made (not even the mutex).
    static FrameExchange openAsReceiver(const std::string& instanceName);

    bool isOpen() const { return region_.valid(); }
    bool isSenderActive() const;
    bool isReceiverAttached() const;
    int pictureWidth() const { return isOpen() ? width_ : 0; }
    int pictureHeight() const { return isOpen() ? height_ : 0; }
    float frameRate() const;
    std::uint64_t frameCount() const;
    std::uint8_t heartbeat() const;  // the sender's beat counter (0 when closed)
    std::size_t pictureBytes() const { return std::size_t(width_) * std::size_t(height_) * 3; }

    // Sender: copies one picture in and counts it, under one hold.
    void publish(const void* picture);
    // Sender: senderActive 0.
    void markStopped();

    // Receiver: the picture into `destination` rows top-down (pictureBytes()
    // bytes), with the counter it belongs to; false (nothing written,
    // counter 0) when closed.
    bool copyPicture(std::uint8_t* destination, std::uint64_t* counter) const;
    // The same for a bottom-up bitmap whose rows are padded to 4 bytes.
    bool copyPictureBottomUp(std::uint8_t* destination, std::uint64_t* counter) const;
    // Receiver: waits (polling every 1 ms) until a picture newer than
    // `lastCounter` (true), `timeout` seconds (true; 0 or less: no limit),
    // or the sender has gone (false: its flag cleared, or no heartbeat for
    // 0.5 s). False at once when closed.
    bool awaitFrame(std::uint64_t lastCounter, float timeout) const;

    // Drops the watchdog, then the mapping; the mutex stays.
    void close();

private:
    KernelMutex mutex_;
    MappedRegion region_;
    Watchdog watchdog_;
    int width_ = 0;   // as created, or as checked at open
    int height_ = 0;
    std::uint32_t dataOffset_ = kHeaderSize;
};

}  // namespace softcam
