#pragma once
// The capture-device layer of this platform: a rig of fake cameras that
// tests install. Each device has an id (a device path), a name, the formats
// it offers, a colour it shows and how it answers an open. Streams run on a
// thread of their own and hand out solid pictures of the device's colour in
// the layout of the chosen format, at its rate. Without an installed rig
// there are no devices here (real cameras go through Qt Multimedia).
//
// Thread-safe: the rig is changed on any thread and read by stream threads.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kvn {

// One format a rig device offers. `subtype` names the layout the way
// capture drivers do: "UYVY", "HDYC", "YUY2", "NV12", "I420", "YV12",
// "v210", "RGB32", "ARGB32", "MJPG", "RGB24", "H264", ...
struct RigFormat {
    std::string subtype;
    int width = 0;
    int height = 0;   // negative: a bottom-up bitmap (RGB)
    double fps = 0;   // nominal rate; 0 = unknown
    double minFps = 0;  // the range the device can be set to; 0 = fps
    double maxFps = 0;
    bool interlaced = false;
};

// How a device answers an open.
enum class RigAnswer {
    Opens,   // opens and streams
    Hangs,   // never answers until the rig lets go (removal or reset)
    Refuses, // refuses every format with `refuseCode`
};

struct RigDevice {
    std::string id;    // device path; empty for a device that has none
    std::string name;  // friendly name
    std::vector<RigFormat> formats;
    std::uint32_t colour = 0xFF000000;  // 0xAARRGGBB
    RigAnswer answer = RigAnswer::Opens;
    std::uint32_t refuseCode = 0x80070005;
    bool mediaFoundation = true;  // the system media framework can open it
    bool decodesMjpg = true;      // a decoder for its MJPG pictures is there
    bool plugged = true;
};

// What a running stream hands out. `changed` is set on the first sample
// after the rig changed the stream's format (an in-band format change).
struct RigSample {
    const std::uint8_t* data = nullptr;
    std::uint64_t size = 0;
    std::int64_t time = 0;  // 100 ns units since the stream started
    const RigFormat* changed = nullptr;
};

class RigStream;
using RigStreamPtr = std::shared_ptr<RigStream>;

namespace rig {

// Installs a rig (replacing one); `installed` is false until then.
void install(std::vector<RigDevice> devices);
void reset();  // no rig; hanging opens return
bool installed();

// Present (plugged) devices, in installation order.
std::vector<RigDevice> devices();
// Plugs a device in or out by id or, for devices without one, by name;
// false when none matches. Unplugging stops its streams with a loss.
bool setPlugged(const std::string& idOrName, bool plugged);
// Changes the format a running stream of the device delivers from now on.
bool changeFormat(const std::string& idOrName, const RigFormat& format);
// Sets a device's colour for pictures made from now on.
bool setColour(const std::string& idOrName, std::uint32_t colour);

// Opens a stream of a present device with one of its formats (a decoded
// subtype for MJPG when `outputSubtype` is given) at `fps` (0: the format's).
// Blocks while the device hangs. Fails with a result code in `code`:
// 0x80070490 not present, the refuse code of a refusing device, and
// 0x80004005 when the rig was reset while the open waited.
struct StreamCallbacks {
    std::function<void(const RigSample&)> onSample;
    std::function<void()> onLost;  // the device was unplugged
};
RigStreamPtr open(const std::string& idOrName, const RigFormat& format, double fps,
                  StreamCallbacks callbacks, std::uint32_t* code);

// Fills one picture of `format` (its |height| rows top-down unless the
// height is negative) with an opaque colour; empty for unknown subtypes.
std::vector<std::uint8_t> solidPicture(const RigFormat& format, std::uint32_t colour);
// The bytes of one row of the first plane and the bytes of a whole picture.
int rowBytes(const std::string& subtype, int width);
std::uint64_t pictureBytes(const std::string& subtype, int width, int height);

}  // namespace rig

// A running stream; releasing the last reference stops it and waits for
// its thread, after which no callback runs.
class RigStream {
public:
    ~RigStream();
    RigStream(const RigStream&) = delete;
    RigStream& operator=(const RigStream&) = delete;

    struct Impl;
    explicit RigStream(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace kvn
