/*
 * Simulates capture devices in software. A process-wide rig holds the device list, and each open
 * stream has a thread that sends solid-colour pictures to its callbacks at a steady rate. The
 * control functions change the list under the rig's mutex and reach open streams through the
 * StreamEntry each shares with its thread. Locks are taken in the order rig, then entry; a stream
 * thread itself takes only its entry's mutex and holds neither during a callback. Destroying a
 * RigStream stops and joins its thread.
 */
#include "platform/camera_rig.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace kvn {

namespace {

struct StreamEntry;

// Never destroyed: detached threads of hanging opens may still wait on it
// when the process exits.
struct Rig {
    std::mutex mutex;
    std::condition_variable changed;
    bool installed = false;
    std::uint64_t generation = 0;  // moves on every install and reset
    std::vector<RigDevice> devices;
    // Weak, so the rig does not keep closed streams alive; open() sweeps out the expired ones.
    std::vector<std::weak_ptr<StreamEntry>> streams;
};

Rig& theRig()
{
    static Rig* rig = new Rig;
    return *rig;
}

bool named(const RigDevice& device, const std::string& idOrName)
{
    // A device with an id answers to the id alone; its name counts only when the id is empty.
    return device.id.empty() ? device.name == idOrName : device.id == idOrName;
}

// The first match wins, plugged or not. The pointer leads into the rig's list, so it holds only
// while the mutex is held and the list is not replaced.
RigDevice* findDevice(Rig& r, const std::string& idOrName)
{
    for (auto& device : r.devices) {
        if (named(device, idOrName))
            return &device;
    }
    return nullptr;
}

// What a stream thread reads under its own mutex.
struct StreamEntry {
    std::string device;
    std::mutex mutex;
    std::condition_variable wake;
    RigFormat format;
    std::uint32_t colour = 0;
    // The stream thread clears this once it has taken the format over. `lost`, in contrast, is
    // never cleared.
    bool formatChanged = false;
    bool lost = false;
    bool stop = false;
};

std::uint8_t clamp8(double v) { return std::uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

struct Yuv {
    std::uint8_t y, u, v;
};

// Video-range Y Cb Cr of an RGB colour: 709 for HDYC and pictures of 720
// lines or more, else 601, as capture conversions mark them.
Yuv toYuv(std::uint32_t colour, bool bt709)
{
    const double r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    const double kr = bt709 ? 0.2126 : 0.299, kb = bt709 ? 0.0722 : 0.114;
    // Pure red with the 601 weights gives y = 76.2, and the scaling below turns that into Y 81, U
    // 90, V 240. White gives 235, 128, 128.
    const double y = kr * r + (1 - kr - kb) * g + kb * b;
    const double cb = (b - y) / (2 * (1 - kb));
    const double cr = (r - y) / (2 * (1 - kr));
    return {clamp8(16 + y * 219 / 255), clamp8(128 + cb * 224 / 255), clamp8(128 + cr * 224 / 255)};
}

bool planar(const std::string& s) { return s == "NV12" || s == "I420" || s == "IYUV" || s == "YV12"; }
bool packed422(const std::string& s) { return s == "UYVY" || s == "HDYC" || s == "YUY2" || s == "YUYV"; }
bool rgb32(const std::string& s) { return s == "RGB32" || s == "ARGB32"; }

void putV210(std::uint8_t* block, const std::uint32_t (&words)[4])
{
    for (int i = 0; i < 4; ++i) {
        // Lowest byte first, whatever the byte order of the machine.
        for (int b = 0; b < 4; ++b)
            block[i * 4 + b] = std::uint8_t(words[i] >> (8 * b));
    }
}

}  // namespace

struct RigStream::Impl {
    std::shared_ptr<StreamEntry> entry;
    std::thread thread;
};

RigStream::RigStream(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

RigStream::~RigStream()
{
    {
        std::lock_guard lock(impl_->entry->mutex);
        // Set under the mutex, so the thread cannot miss it between its check and its wait. After
        // the join no callback runs any more. A callback must therefore not destroy its own
        // stream, as the thread would be joining itself.
        impl_->entry->stop = true;
    }
    impl_->entry->wake.notify_all();
    if (impl_->thread.joinable())
        impl_->thread.join();
}

namespace rig {

int rowBytes(const std::string& subtype, int width)
{
    // Two pixels share four bytes, so an odd width is rounded up: 5 pixels take 12 bytes.
    if (packed422(subtype))
        return ((width + 1) / 2) * 4;
    if (planar(subtype))
        return (width + 1) & ~1;
    // Rows come in blocks of 48 pixels and 128 bytes: 1920 pixels are 40 blocks, 5120 bytes.
    if (subtype == "v210")
        return ((width + 47) / 48) * 128;
    if (rgb32(subtype))
        return width * 4;
    // An unknown subtype has no row size, which makes solidPicture() return an empty picture.
    return 0;
}

std::uint64_t pictureBytes(const std::string& subtype, int width, int height)
{
    const std::uint64_t stride = std::uint64_t(rowBytes(subtype, width));
    const std::uint64_t h = std::uint64_t(std::abs(height));
    // Planar chroma adds half as many rows, rounded up. 1920 x 1080 in NV12 is 2073600 bytes of
    // luma and 1036800 of chroma. A negative height counts by its size.
    return planar(subtype) ? stride * h + stride * ((h + 1) / 2) : stride * h;
}

std::vector<std::uint8_t> solidPicture(const RigFormat& format, std::uint32_t colour)
{
    const std::string& s = format.subtype;
    const int w = format.width;
    const int h = std::abs(format.height);
    const int stride = rowBytes(s, w);
    if (w <= 0 || h <= 0 || stride <= 0)
        return {};
    std::vector<std::uint8_t> bytes(pictureBytes(s, w, h));
    const Yuv c = toYuv(colour, s == "HDYC" || h >= 720);
    if (packed422(s)) {
        const bool uyvy = s == "UYVY" || s == "HDYC";
        // One group covers two pixels with a shared U and V, as U Y V Y or Y U Y V. Repeating it
        // fills any row padding too.
        const std::uint8_t pair[4] = {uyvy ? c.u : c.y, uyvy ? c.y : c.u, uyvy ? c.v : c.y, uyvy ? c.y : c.v};
        for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4)
            std::memcpy(&bytes[i], pair, 4);
    } else if (planar(s)) {
        const std::size_t luma = std::size_t(stride) * std::size_t(h);
        std::memset(bytes.data(), c.y, luma);
        std::uint8_t* chroma = bytes.data() + luma;
        const std::size_t chromaBytes = bytes.size() - luma;
        if (s == "NV12") {
            for (std::size_t i = 0; i + 2 <= chromaBytes; i += 2) {
                chroma[i] = c.u;
                chroma[i + 1] = c.v;
            }
        } else {
            // Two planes of rows stride / 2 apart: U then V (V then U for YV12).
            const std::size_t half = chromaBytes / 2;
            std::memset(chroma, s == "YV12" ? c.v : c.u, half);
            std::memset(chroma + half, s == "YV12" ? c.u : c.v, chromaBytes - half);
        }
    } else if (s == "v210") {
        // Shifting by two turns 8-bit values into 10-bit ones: 235 becomes 940.
        const std::uint32_t y = std::uint32_t(c.y) << 2, u = std::uint32_t(c.u) << 2, v = std::uint32_t(c.v) << 2;
        // Four words of three 10-bit samples hold six pixels: six Y, three U and three V.
        const std::uint32_t words[4] = {u | y << 10 | v << 20, y | u << 10 | y << 20, v | y << 10 | u << 20,
                                        y | v << 10 | y << 20};
        for (std::size_t i = 0; i + 16 <= bytes.size(); i += 16)
            putV210(&bytes[i], words);
    } else if (rgb32(s)) {
        // The bytes run blue, green, red; the colour's top byte is used for ARGB32 only.
        const std::uint8_t px[4] = {std::uint8_t(colour), std::uint8_t(colour >> 8), std::uint8_t(colour >> 16),
                                    s == "ARGB32" ? std::uint8_t(colour >> 24) : std::uint8_t(0)};
        for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4)
            std::memcpy(&bytes[i], px, 4);
    }
    return bytes;
}

void install(std::vector<RigDevice> devices)
{
    Rig& r = theRig();
    {
        std::lock_guard lock(r.mutex);
        r.installed = true;
        // A new generation makes opens that hang give up. Streams already open are not touched and
        // go on with their own format and colour.
        ++r.generation;
        r.devices = std::move(devices);
    }
    r.changed.notify_all();
}

void reset()
{
    Rig& r = theRig();
    {
        std::lock_guard lock(r.mutex);
        r.installed = false;
        ++r.generation;
        r.devices.clear();
    }
    r.changed.notify_all();
}

bool installed()
{
    Rig& r = theRig();
    std::lock_guard lock(r.mutex);
    return r.installed;
}

std::vector<RigDevice> devices()
{
    Rig& r = theRig();
    std::lock_guard lock(r.mutex);
    std::vector<RigDevice> present;
    for (const auto& device : r.devices) {
        if (device.plugged)
            present.push_back(device);
    }
    return present;
}

namespace {

// Runs `edit` on the streams of a device, under each stream's mutex.
template <class Edit>
void forStreams(Rig& r, const std::string& idOrName, Edit edit)
{
    // The caller holds the rig's mutex. The match is on the text the stream was opened with.
    for (auto& weak : r.streams) {
        auto entry = weak.lock();
        if (!entry || entry->device != idOrName)
            continue;
        {
            std::lock_guard lock(entry->mutex);
            edit(*entry);
        }
        entry->wake.notify_all();
    }
}

}  // namespace

bool setPlugged(const std::string& idOrName, bool plugged)
{
    Rig& r = theRig();
    {
        std::lock_guard lock(r.mutex);
        RigDevice* device = findDevice(r, idOrName);
        if (!device)
            return false;
        device->plugged = plugged;
        // This also ends hanging opens, on whichever device they wait. Plugging a device in again
        // does not revive its lost streams; they have to be opened anew.
        ++r.generation;
        if (!plugged)
            forStreams(r, idOrName, [](StreamEntry& e) { e.lost = true; });
    }
    r.changed.notify_all();
    return true;
}

bool changeFormat(const std::string& idOrName, const RigFormat& format)
{
    Rig& r = theRig();
    std::lock_guard lock(r.mutex);
    if (!findDevice(r, idOrName))
        return false;
    // Only streams open now are told; a later one starts with the format given to open().
    forStreams(r, idOrName, [&](StreamEntry& e) {
        e.format = format;
        e.formatChanged = true;
    });
    return true;
}

bool setColour(const std::string& idOrName, std::uint32_t colour)
{
    Rig& r = theRig();
    std::lock_guard lock(r.mutex);
    RigDevice* device = findDevice(r, idOrName);
    if (!device)
        return false;
    // Kept on the device as well, so streams opened later start with this colour.
    device->colour = colour;
    forStreams(r, idOrName, [&](StreamEntry& e) { e.colour = colour; });
    return true;
}

namespace {

void runStream(std::shared_ptr<StreamEntry> entry, double fps, StreamCallbacks callbacks)
{
    using Clock = std::chrono::steady_clock;
    // Rates below 1 count as 1, so the period is at most one second.
    const auto period = std::chrono::duration<double>(1.0 / std::max(fps, 1.0));
    const auto start = Clock::now();
    std::vector<std::uint8_t> picture;
    RigFormat format;
    std::uint32_t colour = 0;
    bool changed = false;
    bool lostTold = false;
    for (std::int64_t n = 0;; ++n) {
        std::unique_lock lock(entry->mutex);
        // Due times are counted from the start, so delays do not add up: at 30 fps picture 30 is
        // due after one second, and late ones follow at once. Only a stop or a loss ends the wait
        // early; a new format or colour shows with the next picture.
        entry->wake.wait_until(lock, start + std::chrono::duration_cast<Clock::duration>(period * double(n)),
                               [&] { return entry->stop || (entry->lost && !lostTold); });
        if (entry->stop)
            return;
        if (entry->lost) {
            if (!lostTold) {
                lostTold = true;
                // Released first, because the callback may call rig functions that lock this same
                // entry.
                lock.unlock();
                if (callbacks.onLost)
                    callbacks.onLost();
            }
            continue;  // no more samples; wait for the stop
        }
        // The picture is rebuilt only after a change; otherwise the same buffer is sent again.
        if (picture.empty() || entry->formatChanged || entry->colour != colour) {
            changed = changed || entry->formatChanged;
            entry->formatChanged = false;
            format = entry->format;
            colour = entry->colour;
            picture = solidPicture(format, colour);
        }
        lock.unlock();
        RigSample sample;
        // Points into this thread's own buffer, as `changed` points to its format, so a receiver
        // has to copy what it wants to keep after the callback.
        sample.data = picture.data();
        sample.size = picture.size();
        // Counted in ten-millionths of a second from the picture number, not the clock: picture 3
        // at 25 fps has time 1200000.
        sample.time = std::int64_t(std::llround(double(n) * 1e7 / std::max(fps, 1.0)));
        sample.changed = changed ? &format : nullptr;
        changed = false;
        if (callbacks.onSample)
            callbacks.onSample(sample);
    }
}

}  // namespace

RigStreamPtr open(const std::string& idOrName, const RigFormat& format, double fps, StreamCallbacks callbacks,
                  std::uint32_t* code)
{
    Rig& r = theRig();
    std::unique_lock lock(r.mutex);
    const std::uint64_t generation = r.generation;
    RigDevice* device = findDevice(r, idOrName);
    auto fail = [code](std::uint32_t c) {
        if (code)
            *code = c;
        return RigStreamPtr();
    };
    if (!device || !device->plugged)
        return fail(0x80070490);
    if (device->answer == RigAnswer::Hangs) {
        // A driver that never returns: only a change of the whole rig lets go.
        r.changed.wait(lock, [&] {
            if (r.generation == generation)
                return false;
            const RigDevice* now = findDevice(r, idOrName);
            return !now || now->answer != RigAnswer::Hangs || !r.installed;
        });
        return fail(0x80004005);
    }
    if (device->answer == RigAnswer::Refuses)
        return fail(device->refuseCode);

    auto entry = std::make_shared<StreamEntry>();
    entry->device = idOrName;
    entry->format = format;
    entry->colour = device->colour;
    r.streams.erase(std::remove_if(r.streams.begin(), r.streams.end(), [](auto& w) { return w.expired(); }),
                    r.streams.end());
    // Registered under the same lock that checked the device, so an unplug either comes first and
    // refuses the open or finds this stream and marks it lost.
    r.streams.push_back(entry);
    lock.unlock();

    auto impl = std::make_unique<RigStream::Impl>();
    impl->entry = entry;
    // A rate of zero or less falls back to the format's own. Changes made before the thread gets
    // going wait in the entry for its first turn.
    impl->thread = std::thread(runStream, entry, fps > 0 ? fps : format.fps, std::move(callbacks));
    if (code)
        *code = 0;
    return std::make_shared<RigStream>(std::move(impl));
}

}  // namespace rig

}  // namespace kvn
