/*
 * Shares one picture and its header between a sender and its receivers through a mapped region
 * guarded by a named mutex. The sender creates the region, writes the header and then beats a
 * counter from a watchdog thread; a receiver checks the header, starts a monitor on that counter
 * and marks itself attached. Publishing and copying each move the picture and its frame number
 * under one hold, so the two belong together. Both watchdog threads read the mapping through a raw
 * pointer, so the watchdog has to be dropped before the region.
 */
#include "vcam/frame_exchange.h"

#include <cmath>
#include <cstring>
#include <unistd.h>

namespace softcam {

namespace {

constexpr float kBeatSeconds = 0.02f;
// Spans 25 beats, so a few late or missed ones do not make the sender count as gone.
constexpr float kDeadSeconds = 0.5f;
constexpr float kPollSeconds = 0.001f;

// Field offsets of the header.
constexpr std::size_t kDataOffset = 0;
constexpr std::size_t kWidth = 4;
constexpr std::size_t kHeight = 6;
constexpr std::size_t kFramerate = 8;
constexpr std::size_t kSenderActive = 12;
constexpr std::size_t kReceiverAttached = 13;
constexpr std::size_t kHeartbeat = 14;
constexpr std::size_t kFrameCounter = 16;

// Copying the bytes avoids alignment and aliasing rules, which a cast of the byte pointer would
// have to meet.
template <class T> T readField(const std::uint8_t* view, std::size_t offset)
{
    T value;
    std::memcpy(&value, view + offset, sizeof value);
    return value;
}

template <class T> void writeField(std::uint8_t* view, std::size_t offset, T value)
{
    std::memcpy(view + offset, &value, sizeof value);
}

// The upper limit also guarantees that a side fits the header's 16-bit field.
bool validSide(int side) { return side >= 1 && side <= kMaxSide && side % 4 == 0; }

// Looks for the file without opening the mutex or the region, so asking about a camera that does
// not exist creates nothing.
bool bufferExists(const std::string& instanceName)
{
    const std::string folder = instanceFolder(instanceName);
    return !folder.empty() && access((folder + "/SharedMemory").c_str(), F_OK) == 0;
}

// The checked picture of a mapped header: false when it is not sound.
bool soundHeader(const std::uint8_t* view, std::size_t usable, int& width, int& height, std::uint32_t& offset)
{
    // The fields may be read only once the mapping is known to hold a whole header.
    if (usable < kHeaderSize)
        return false;
    offset = readField<std::uint32_t>(view, kDataOffset);
    width = readField<std::uint16_t>(view, kWidth);
    height = readField<std::uint16_t>(view, kHeight);
    // Computed before the sides are checked, when they may be as large as 65535; in int that
    // product would overflow.
    const std::size_t picture = std::size_t(width) * std::size_t(height) * 3;
    // Testing offset < usable first keeps the subtraction from wrapping. A 1280 x 720 picture
    // takes 2764800 bytes, so with offset 24 the mapping must have at least 2764824.
    return validFormat(width, height, readField<float>(view, kFramerate)) && offset < usable &&
           usable - offset >= picture;
}

}  // namespace

bool validFormat(int width, int height, float framerate)
{
    // isfinite turns away NaN and infinity; a rate of 0 is valid and means unpaced.
    return validSide(width) && validSide(height) && std::isfinite(framerate) && framerate >= 0;
}

FrameExchange FrameExchange::createAsSender(const std::string& instanceName, int width, int height, float framerate)
{
    FrameExchange exchange;
    exchange.mutex_ = KernelMutex::open(instanceName);
    if (!exchange.mutex_.valid() || !validFormat(width, height, framerate))
        return exchange;
    // For 1920 x 1080 this is 6220800 bytes of picture plus 24 of header, 6220824 in all.
    const std::size_t size = std::size_t(width) * std::size_t(height) * 3 + kHeaderSize;
    MutexHold hold(exchange.mutex_);
    if (!hold.held())
        return exchange;
    MappedRegion::Made made;
    MappedRegion region = MappedRegion::create(exchange.mutex_, size, &made);
    // An existing region is refused even if its size would fit, so a second sender cannot
    // overwrite the header of a buffer in use.
    if (made != MappedRegion::Made::Created)
        return exchange;
    std::uint8_t* view = region.view();
    writeField<std::uint32_t>(view, kDataOffset, kHeaderSize);
    writeField<std::uint16_t>(view, kWidth, std::uint16_t(width));
    writeField<std::uint16_t>(view, kHeight, std::uint16_t(height));
    writeField<float>(view, kFramerate, framerate);
    // One 16-bit write sets both flags: in little-endian order the 1 lands in byte 12 and the 0 in
    // byte 13.
    writeField<std::uint16_t>(view, kSenderActive, 1);  // senderActive 1, receiverAttached 0
    writeField<std::uint64_t>(view, kFrameCounter, 0);
    KernelMutex mutex = exchange.mutex_;
    // The thread holds its own copy of the mutex but just a bare pointer to the mapping. The
    // counter is one byte and wraps from 255 to 0, after about 5 seconds of beats, so its changes
    // matter and not its size.
    Watchdog heartbeat = Watchdog::createHeartbeat(kBeatSeconds, [mutex, view] {
        MutexHold beat(mutex);
        if (beat.held())
            ++view[kHeartbeat];
    });
    hold.release();  // the region's last holder would take the mutex
    if (heartbeat.empty())
        return exchange;  // the region goes, and with it the file
    // Moving the region must leave the mapping at its address, because the running heartbeat has
    // captured it.
    exchange.region_ = std::move(region);
    exchange.watchdog_ = std::move(heartbeat);
    exchange.width_ = width;
    exchange.height_ = height;
    return exchange;
}

Inspection FrameExchange::inspect(const std::string& instanceName)
{
    Inspection seen;
    if (!bufferExists(instanceName))
        return seen;
    const KernelMutex mutex = KernelMutex::open(instanceName);
    MutexHold hold(mutex);
    if (!hold.held())
        return seen;
    MappedRegion region = MappedRegion::open(mutex);
    const std::uint8_t* view = region.view();
    int width = 0;
    int height = 0;
    std::uint32_t offset = 0;
    // The fields are filled in together or not at all, so an unsound buffer gives the same answer
    // as a missing one.
    if (view && soundHeader(view, region.size(), width, height, offset)) {
        seen.buffer = true;
        seen.senderActive = view[kSenderActive] != 0;
        seen.width = width;
        seen.height = height;
        seen.framerate = readField<float>(view, kFramerate);
        seen.heartbeat = view[kHeartbeat];
        seen.frames = readField<std::uint64_t>(view, kFrameCounter);
    }
    hold.release();  // the region's last holder takes the mutex
    return seen;
}

FrameExchange FrameExchange::openAsReceiver(const std::string& instanceName)
{
    FrameExchange exchange;
    // Checked before the mutex is opened, since opening it could create it.
    if (!bufferExists(instanceName))
        return exchange;
    exchange.mutex_ = KernelMutex::open(instanceName);
    MutexHold hold(exchange.mutex_);
    if (!hold.held())
        return exchange;
    MappedRegion region = MappedRegion::open(exchange.mutex_);
    std::uint8_t* view = region.view();
    int width = 0;
    int height = 0;
    std::uint32_t offset = 0;
    if (!view || !soundHeader(view, region.size(), width, height, offset)) {
        // Released before the region goes out of scope, because dropping the region's last hold
        // takes the mutex itself.
        hold.release();
        return exchange;  // none, or not a sound buffer: refused
    }
    KernelMutex mutex = exchange.mutex_;
    // When the mutex cannot be had, the sample is 0 rather than the last beat.
    Watchdog monitor = Watchdog::createMonitor(kBeatSeconds, kDeadSeconds, [mutex, view]() -> std::uint32_t {
        MutexHold sample(mutex);
        return sample.held() ? view[kHeartbeat] : 0;
    });
    if (monitor.empty()) {
        hold.release();
        return exchange;
    }
    // Set after the monitor has started, so an attempt that fails is not shown to the sender as a
    // receiver. close() does not clear it: the flag says that a receiver has attached, not that
    // one is still there.
    view[kReceiverAttached] = 1;
    hold.release();
    exchange.region_ = std::move(region);
    exchange.watchdog_ = std::move(monitor);
    // Later copies use these checked values and do not read the sizes or the offset from the
    // header again, so a header changed afterwards cannot move a copy outside the mapping.
    exchange.width_ = width;
    exchange.height_ = height;
    exchange.dataOffset_ = offset;
    return exchange;
}

bool FrameExchange::isSenderActive() const
{
    if (!isOpen())
        return false;
    MutexHold hold(mutex_);
    return hold.held() && region_.view()[kSenderActive] != 0;
}

bool FrameExchange::isReceiverAttached() const
{
    if (!isOpen())
        return false;
    MutexHold hold(mutex_);
    return hold.held() && region_.view()[kReceiverAttached] != 0;
}

float FrameExchange::frameRate() const
{
    if (!isOpen())
        return 0;
    MutexHold hold(mutex_);
    // A mutex that cannot be held gives 0, the same value as an unpaced camera, so sendFrame then
    // publishes without waiting.
    return hold.held() ? readField<float>(region_.view(), kFramerate) : 0;
}

std::uint64_t FrameExchange::frameCount() const
{
    if (!isOpen())
        return 0;
    MutexHold hold(mutex_);
    return hold.held() ? readField<std::uint64_t>(region_.view(), kFrameCounter) : 0;
}

std::uint8_t FrameExchange::heartbeat() const
{
    if (!isOpen())
        return 0;
    MutexHold hold(mutex_);
    return hold.held() ? region_.view()[kHeartbeat] : 0;
}

void FrameExchange::publish(const void* picture)
{
    if (!isOpen() || !picture)
        return;
    MutexHold hold(mutex_);
    if (!hold.held())
        return;
    std::uint8_t* view = region_.view();
    std::memcpy(view + dataOffset_, picture, pictureBytes());
    // Counted after the copy and under the same hold, so a receiver that sees the new number also
    // finds the new picture.
    writeField<std::uint64_t>(view, kFrameCounter, readField<std::uint64_t>(view, kFrameCounter) + 1);
}

void FrameExchange::markStopped()
{
    if (!isOpen())
        return;
    MutexHold hold(mutex_);
    // Only the flag changes; the heartbeat goes on until the watchdog is dropped.
    if (hold.held())
        region_.view()[kSenderActive] = 0;
}

bool FrameExchange::copyPicture(std::uint8_t* destination, std::uint64_t* counter) const
{
    // Cleared before any check, so each early return leaves the counter at 0.
    if (counter)
        *counter = 0;
    if (!isOpen() || !destination)
        return false;
    MutexHold hold(mutex_);
    if (!hold.held())
        return false;
    const std::uint8_t* view = region_.view();
    std::memcpy(destination, view + dataOffset_, pictureBytes());
    if (counter)
        *counter = readField<std::uint64_t>(view, kFrameCounter);
    return true;
}

bool FrameExchange::copyPictureBottomUp(std::uint8_t* destination, std::uint64_t* counter) const
{
    if (counter)
        *counter = 0;
    if (!isOpen() || !destination)
        return false;
    MutexHold hold(mutex_);
    if (!hold.held())
        return false;
    const std::uint8_t* view = region_.view();
    const std::size_t row = std::size_t(width_) * 3;
    // Rounds the row up to a multiple of 4: 10 would become 12. The valid widths are multiples of
    // 4, so their rows already fit, as with width 4 and its 12 bytes.
    const std::size_t stride = (row + 3) & ~std::size_t(3);
    // The first row written is the last one stored: at height 720, y = 0 takes row 719 and y = 719
    // takes row 0.
    for (int y = 0; y < height_; ++y)
        std::memcpy(destination + std::size_t(y) * stride, view + dataOffset_ + std::size_t(height_ - 1 - y) * row, row);
    if (counter)
        *counter = readField<std::uint64_t>(view, kFrameCounter);
    return true;
}

bool FrameExchange::awaitFrame(std::uint64_t lastCounter, float timeout) const
{
    if (!isOpen())
        return false;
    const PerfTimer waited;
    for (;;) {
        // The sender is tested before the counter, so once it has gone the answer is false even if
        // an unread picture remains. Each test takes the mutex for itself and none is held during
        // the sleep, which leaves the sender room to publish.
        if (!isSenderActive() || !watchdog_.alive())
            return false;
        if (frameCount() > lastCounter)
            return true;
        preciseSleep(kPollSeconds);
        // Running out of time also answers true, so the caller has to compare counters to know
        // whether the picture is new.
        if (timeout > 0 && waited.elapsed() >= timeout)
            return true;
    }
}

FrameExchange& FrameExchange::operator=(const FrameExchange& other)
{
    if (this != &other) {
        // Going through a copy reuses the move assignment's order of release, and the new shares
        // are taken before the old ones are dropped.
        FrameExchange copy(other);
        *this = std::move(copy);
    }
    return *this;
}

FrameExchange& FrameExchange::operator=(FrameExchange&& other) noexcept
{
    if (this == &other)
        return *this;
    // Memberwise assignment would replace the region before the watchdog, in order of declaration,
    // and leave the old thread reading a mapping that may be gone.
    close();
    mutex_ = std::move(other.mutex_);
    region_ = std::move(other.region_);
    watchdog_ = std::move(other.watchdog_);
    width_ = other.width_;
    height_ = other.height_;
    dataOffset_ = other.dataOffset_;
    return *this;
}

void FrameExchange::close()
{
    // Emptying the region is what makes isOpen() false, after which the accessors and copies
    // return early. Calling this again on a closed exchange changes nothing.
    watchdog_ = Watchdog();
    region_ = MappedRegion();
    width_ = height_ = 0;
}

}  // namespace softcam
