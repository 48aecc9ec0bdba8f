// The media-framework road: a synchronous open that scores the device's
// native types, sets the requested rate where the device allows it, reads
// MJPG through a decoder, and copies every sample once.
#include "sources/capture/native_capture.h"
#include "sources/capture/rig_formats.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>

namespace kvn {

// One open camera, shared by its owner and the stream's callbacks. The picture fields and subtype
// are set before the stream opens and only read afterwards, so they need no lock; callbackMutex
// guards just the two callbacks.
class MfCamera {
public:
    CaptureFrameCallback onFrame;
    CaptureErrorCallback onError;
    std::mutex callbackMutex;
    std::atomic<bool> running{false};
    PixFmt format = PixFmt::Uyvy;
    int width = 0;
    int height = 0;
    bool bottomUp = false;
    RigStreamPtr stream;

    // Stops reading: the stream's thread has ended when this returns.
    void stop()
    {
        // Cleared before the stream goes, so samples arriving during the teardown are dropped and
        // lost() reports nothing.
        running = false;
        stream.reset();
    }
    ~MfCamera() { stop(); }

    void deliverSample(const RigSample& sample)
    {
        if (!running)
            return;
        // Row bytes are asked for by table name, so IYUV is looked up as I420, and both RGB
        // subtypes share the RGB32 row length.
        const int stride = rig::rowBytes(format == PixFmt::Bgra ? "RGB32" : mfSubtypeName(subtype), width);
        MfLockedBuffer buffer;
        buffer.base = sample.data;
        buffer.length = std::size_t(sample.size);
        // Without a 2-D view a negative default stride means the buffer
        // starts with the bottom row.
        buffer.pitch = bottomUp ? -stride : stride;
        // The top row is the last one in memory: with 1080 rows of 7680 bytes it starts at byte
        // 8,286,720, and the negative pitch walks back from there.
        buffer.scan0 = bottomUp ? sample.data + std::size_t(height - 1) * std::size_t(stride) : sample.data;
        // Copied before the lock is taken, so the mutex is held only for the callback. A sample
        // too short for the format gives no picture and is skipped.
        auto frame = copyMfSample(buffer, format, width, height);
        if (!frame)
            return;
        // Sample times count 100 ns units: 333,333 becomes 33,333 microseconds.
        frame->ptsUs = sample.time / 10;
        std::lock_guard lock(callbackMutex);
        if (onFrame)
            onFrame(std::move(frame));
    }

    void lost()
    {
        // The exchange lets a loss be reported once at most, and not at all after stop().
        if (!running.exchange(false))
            return;
        std::lock_guard lock(callbackMutex);
        if (onError)
            onError("The capture device stopped");
    }

    std::string subtype;
};

namespace {

std::string hex8(std::uint32_t code)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", code);
    return text;
}

// Whether each device opens, by device-path key, for the run.
std::mutex openableMutex;
std::map<std::string, bool>& openableCache()
{
    static std::map<std::string, bool> cache;
    return cache;
}

// A device that refuses formats still counts as one that opens; openMfCamera turns it down later,
// with a message of its own.
bool mfOpens(const RigDevice& device) { return device.mediaFoundation && device.answer != RigAnswer::Hangs; }

}  // namespace

std::vector<MfDevice> mfExtraDevices(const std::vector<std::string>& knownIds)
{
    // Holds keys rather than raw ids and grows with each device met, so a second link to the same
    // device is not listed again.
    std::vector<std::string> seen;
    for (const auto& id : knownIds)
        seen.push_back(devicePathKey(id));
    std::vector<MfDevice> out;
    for (const auto& device : rig::devices()) {
        if (device.id.empty())
            continue;
        const std::string key = devicePathKey(device.id);
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            continue;
        seen.push_back(key);
        bool opens = false;
        {
            std::lock_guard lock(openableMutex);
            auto it = openableCache().find(key);
            // The first probe decides for the rest of the run, which also keeps the failure
            // message from repeating at every listing.
            if (it == openableCache().end()) {
                it = openableCache().emplace(key, mfOpens(device)).first;
                if (!it->second)
                    std::fprintf(stderr, "Capture device %s: Media Foundation cannot open it (0x%08lX)\n",
                                 device.name.c_str(), 0x80004005UL);
            }
            opens = it->second;
        }
        if (opens)
            out.push_back({device.id, device.name.empty() ? "Capture device" : device.name});
    }
    return out;
}

std::shared_ptr<MfCamera> openMfCamera(const std::string& id, int width, int height, double fps,
                                       const std::string& pixelFormat, CaptureFrameCallback onFrame,
                                       CaptureErrorCallback onError, MfChosen* chosen, std::string* error)
{
    const auto fail = [error](const std::string& text) {
        if (error)
            *error = text;
        return std::shared_ptr<MfCamera>();
    };
    RigDevice device;
    if (!findRigDevice(id, &device))
        return fail("The capture device could not be opened (0x" + hex8(0x80070490) + ")");
    if (!mfOpens(device))
        return fail("The capture device could not be opened (0x" + hex8(0x80004005) + ")");
    const auto types = rigMfTypes(device);
    if (types.empty())
        return fail("The capture device offers no video format Kavren can read");
    // The list is not empty here, so the chosen index cannot be -1.
    const MfType& type = types[std::size_t(chooseMfType(types, width, height, fps, pixelFormat))];
    if (device.answer == RigAnswer::Refuses)
        return fail("The capture device refused the format");
    // A forced rate runs at the ratio written into the type; the chosen
    // record names the requested rate.
    double rate = type.fps;
    double streamRate = type.fps;
    // Asked for 29.97 on a 60 fps type that ranges from 5 to 60, the stream runs at 30000/1001
    // while the chosen record says 29.97.
    if (mfRateForced(type, fps)) {
        const Ratio r = mfFrameRate(fps);
        rate = fps;
        streamRate = double(r.num) / double(r.den);
    }

    // The order matters: stop() ends the stream's thread, then the callbacks are dropped under
    // their lock, and only then is the object freed. The failure returns below also end here, and
    // stop() does no harm when no stream was opened or when the destructor repeats it.
    auto camera = std::shared_ptr<MfCamera>(new MfCamera, [](MfCamera* c) {
        c->stop();
        {
            std::lock_guard lock(c->callbackMutex);
            c->onFrame = nullptr;
            c->onError = nullptr;
        }
        delete c;
    });
    camera->onFrame = std::move(onFrame);
    camera->onError = std::move(onError);
    camera->subtype = type.subtype;
    // A subtype that cannot be copied directly, such as MJPG, needs the device's decoder and is
    // then delivered as YUY2. The type itself keeps the native name, which the chosen record
    // reports.
    if (!mfSubtypeReadable(type.subtype)) {
        if (!device.decodesMjpg)
            return fail("No decoder for the capture device's " + mfSubtypeName(type.subtype) + " pictures");
        camera->subtype = "YUY2";
    }
    camera->format = mfPixFmt(camera->subtype);
    camera->width = type.width;
    camera->height = type.height;
    RigFormat output;
    // Looks up the device's own format again because the sign of its height tells the row order,
    // while the type is compared by absolute height. The subtype and rate copied along are
    // replaced below.
    for (const auto& f : device.formats) {
        if (f.subtype == type.subtype && f.width == type.width && std::abs(f.height) == type.height)
            output = f;
    }
    camera->bottomUp = output.height < 0;
    output.subtype = camera->subtype;
    output.fps = streamRate;

    // The stream's callbacks hold a plain pointer: a shared one would make the camera own itself
    // through its stream and never be released. It stays valid because the deleter ends the stream
    // before freeing the camera.
    MfCamera* raw = camera.get();
    // Set before the open, since a sample delivered while this is false would be dropped.
    camera->running = true;
    std::uint32_t code = 0;
    camera->stream = rig::open(device.id, output, streamRate,
                               {[raw](const RigSample& s) { raw->deliverSample(s); }, [raw] { raw->lost(); }}, &code);
    if (!camera->stream)
        return fail("The capture device does not start (0x" + hex8(code) + ")");
    if (chosen)
        *chosen = {camera->width, camera->height, rate, mfSubtypeName(type.subtype), type.interlaced};
    return camera;
}

}  // namespace kvn
