// The capture-graph road: one capture thread per camera finds the device,
// connects the best-ranked format it accepts to the sink, reports to the
// waiting opener and then waits for the stop, passing device loss on.
#include "sources/capture/ds_devices.h"
#include "sources/capture/ds_sink.h"
#include "sources/capture/native_capture.h"
#include "sources/capture/picture_conversion.h"
#include "sources/capture/rig_formats.h"

#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace kvn {

// Shared through a shared_ptr by the opener, the capture thread and the sink's callback, so it
// lives until the last of them lets go, even when the thread was detached. Each mutex covers its
// own part: the callbacks, the stop and lost flags, and the answer to the opener.
struct DsState {
    std::mutex mutex;  // held while a callback runs and while they are cleared
    CaptureFrameCallback onFrame;
    CaptureErrorCallback onError;

    std::mutex stopMutex;
    std::condition_variable stopCv;
    bool stop = false;
    bool lost = false;

    std::mutex openMutex;
    std::condition_variable openCv;
    bool done = false;
    bool ok = false;
    std::string error;
    MfChosen chosen;

    void signalStop()
    {
        {
            // The flag changes under the lock the waiter tests it under; otherwise the wake-up
            // could fall between that test and the wait and be lost.
            std::lock_guard lock(stopMutex);
            stop = true;
        }
        stopCv.notify_all();
    }
};

// Owns the capture thread: dropping the last reference stops it and blocks until it has ended.
// That reference must not be dropped inside a callback running on this same thread, because a
// thread cannot join itself.
class DsCamera {
public:
    std::shared_ptr<DsState> state;
    std::thread thread;

    ~DsCamera()
    {
        state->signalStop();
        if (thread.joinable())
            thread.join();
    }
};

namespace {

std::int64_t steadyMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The HRESULT suffix of a device error.
std::string deviceErrorText(const std::string& text, std::uint32_t code)
{
    // The code is appended in both wordings; 0x80070020, for instance, ends the text with "in use
    // by another program (0x80070020)".
    const bool inUse = code == 0x80040275 || code == 0x80070005 || code == 0x80070020 || code == 0x800700AA;
    return text + (inUse ? ": the device is in use by another program (0x" : " (0x") + hresultHex(code) + ")";
}

// Hands the result to openDsCamera. If the opener has already given up, the values are written to
// a state nobody reads any more.
void finishOpen(DsState& state, bool ok, const std::string& error, const MfChosen& chosen)
{
    {
        std::lock_guard lock(state.openMutex);
        state.done = true;
        state.ok = ok;
        state.error = error;
        state.chosen = chosen;
    }
    state.openCv.notify_all();
}

// The device's format that a rig stream runs for a connected media type.
RigFormat rigFormatOf(const RigDevice& device, const MediaTypeDesc& mt, double fps)
{
    for (const auto& f : device.formats) {
        if (f.subtype == mt.subtype && f.width == mt.biWidth) {
            RigFormat chosen = f;
            // The listed rate gives way to the one asked for at connection, which may have been
            // forced to another value within the format's limits.
            chosen.fps = fps;
            return chosen;
        }
    }
    return {};
}

// Body of the capture thread. The arguments are taken by value because the opener may time out and
// return while this still runs. Each early return goes through fail, and the successful path calls
// finishOpen itself, so the opener is answered once either way.
void runGraphIn(std::shared_ptr<DsState> state, std::string id, int width, int height, double fps,
                std::string pixelFormat)
{
    const auto fail = [&](const std::string& text) { finishOpen(*state, false, text, {}); };

    RigDevice device;
    bool found = false;
    for (const auto& candidate : rig::devices()) {
        if (DsDevice{candidate.id, candidate.name}.matches(id)) {
            device = candidate;
            found = true;
            break;
        }
    }
    if (!found)
        return fail("The capture device is not connected");
    const std::string deviceKey = device.id.empty() ? device.name : device.id;

    const auto formats = listPinFormats(rigCapabilities(device), device.name);
    // Declared before the stream so that it is destroyed after it: the sample callback holds a
    // reference to this local.
    DsSink sink;
    RigStreamPtr stream;
    std::uint32_t lastCode = 0;
    int chosenIndex = -1;
    auto callbacks = rig::StreamCallbacks{
        [&sink](const RigSample& s) {
            MediaTypeDesc changed;
            if (s.changed)
                changed = rigMediaType(*s.changed);
            sink.receive(s.changed ? &changed : nullptr, s.data, s.size, s.size, s.time);
        },
        [state] {
            {
                // Only the flag is raised here. The error callback is run by the waiting loop at
                // the end of this function, on the capture thread.
                std::lock_guard lock(state->stopMutex);
                state->lost = true;
            }
            state->stopCv.notify_all();
        }};

    for (const int index : rankFormats(formats, width, height, fps, pixelFormat)) {
        const DsFormat& entry = formats[std::size_t(index)];
        MediaTypeDesc type = entry.mediaType;
        // A rate is forced only on a progressive format whose own rate differs by 0.05 or more and
        // whose limits include the wanted one. Asking 25 of a format at 30 with limits 5 to 30
        // sets the frame time to 400000 units of 100 ns.
        const bool forced = fps > 0 && !entry.fmt.interlaced && std::abs(entry.fps - fps) >= 0.05 &&
                            fps >= entry.minFps - 0.01 && fps <= entry.maxFps + 0.01;
        if (forced)
            type.avgTimePerFrame = std::llround(1e7 / fps);
        // A type the sink refuses is skipped before the device is opened with it, and the next
        // best format is tried.
        if (!sink.connect(type))
            continue;
        const double rate = type.avgTimePerFrame > 0 ? 1e7 / double(type.avgTimePerFrame) : entry.fps;
        stream = rig::open(deviceKey, rigFormatOf(device, type, rate), rate, callbacks, &lastCode);
        if (stream) {
            chosenIndex = index;
            break;
        }
    }
    if (!stream) {
        // A device offering nothing readable: a connection without a media
        // type ends at the sink, which takes only readable types.
        if (formats.empty())
            return fail("The capture device offers no video format Kavren can read");
        return fail(deviceErrorText("The capture device refused every format", lastCode));
    }

    const Fmt fmt = sink.format();
    MfChosen chosen;
    chosen.width = fmt.width;
    chosen.height = fmt.height;
    chosen.fps = fmt.frameTime >= 1 ? 1e7 / double(fmt.frameTime) : formats[std::size_t(chosenIndex)].fps;
    chosen.format = pixelTypeName(fmt.type);
    chosen.interlaced = isDeckLinkName(device.name) ? isDeckLinkInterlacedFormat(sink.connectionType(), fmt)
                                                    : fmt.interlaced;
    std::fprintf(stderr, "DirectShow %s: %zu formats, connected %dx%d%s %.3f fps %s\n", device.name.c_str(),
                 formats.size(), chosen.width, chosen.height, chosen.interlaced ? " interlaced" : "", chosen.fps,
                 chosen.format.c_str());

    // The picture is converted before the lock is taken, so whoever clears the callbacks waits for
    // a running callback but not for a conversion. A sample that cannot be converted is dropped.
    sink.onSample = [state](const unsigned char* data, std::uint64_t size, const Fmt& f, std::int64_t time) {
        auto frame = toVideoFrame(data, size, f);
        if (!frame)
            return;
        // Sample times count 100 ns units, so 400000 becomes 40000 microseconds. A negative time
        // is replaced by the steady clock.
        frame->ptsUs = time >= 0 ? time / 10 : steadyMicros();
        std::lock_guard lock(state->mutex);
        if (state->onFrame)
            state->onFrame(std::move(frame));
    };
    // onSample is set before the sink runs, and the opener is answered after that, so onFrame must
    // be ready for frames before openDsCamera has returned.
    sink.setRunning(true);
    finishOpen(*state, true, {}, chosen);

    bool lostTold = false;
    std::unique_lock lock(state->stopMutex);
    for (;;) {
        // lost stays true once set, so without lostTold the wait would return at once and repeat
        // the message endlessly. After the one report, only a stop ends the wait.
        state->stopCv.wait(lock, [&] { return state->stop || (state->lost && !lostTold); });
        if (state->stop)
            break;
        lostTold = true;
        // stopMutex is released during the callback so that signalStop, called from another thread
        // meanwhile, does not block on it.
        lock.unlock();
        {
            std::lock_guard callbackLock(state->mutex);
            if (state->onError)
                state->onError("The capture device was disconnected");
        }
        lock.lock();
    }
    lock.unlock();
    // Dismantle: the stream stops (its thread joined) before the sink goes.
    sink.setRunning(false);
    stream.reset();
}

}  // namespace

// Starts the capture thread and blocks until it answers or the limit passes. Success returns the
// camera, whose lifetime is the capture's; failure and timeout return null with the reason in
// error, if given.
std::shared_ptr<DsCamera> openDsCamera(const std::string& id, int width, int height, double fps,
                                       const std::string& pixelFormat, CaptureFrameCallback onFrame,
                                       CaptureErrorCallback onError, MfChosen* chosen, std::string* error,
                                       std::chrono::milliseconds limit)
{
    auto state = std::make_shared<DsState>();
    // Set before the thread exists, so no lock is needed yet.
    state->onFrame = std::move(onFrame);
    state->onError = std::move(onError);
    auto camera = std::make_shared<DsCamera>();
    camera->state = state;
    camera->thread = std::thread(runGraphIn, state, id, width, height, fps, pixelFormat);

    std::unique_lock lock(state->openMutex);
    // The predicate is tested before waiting, so an answer that came earlier is not missed, and
    // spurious wake-ups do not count as one.
    const bool answered = state->openCv.wait_until(lock, std::chrono::steady_clock::now() + limit,
                                                   [&] { return state->done; });
    if (answered && state->ok) {
        if (chosen)
            *chosen = state->chosen;
        return camera;
    }
    if (answered) {
        if (error)
            *error = state->error;
        // Returning drops the only DsCamera, whose destructor joins the thread. Having answered
        // with a failure, the thread has nothing left to do but return.
        lock.unlock();
        return {};
    }
    lock.unlock();
    {
        // The thread may be held up in a device call, so it is not joined. Taking this mutex waits
        // out a running callback, and later ones find null, so the caller may then release
        // whatever its callbacks refer to.
        std::lock_guard callbackLock(state->mutex);
        state->onFrame = nullptr;
        state->onError = nullptr;
    }
    // A device that opens late finds the stop already set, leaves its waiting loop at once and
    // dismantles the stream.
    state->signalStop();
    // Detached before the camera goes out of scope, so its destructor finds nothing to join; the
    // thread's own shared_ptr keeps the state alive.
    camera->thread.detach();
    if (error)
        *error = "The capture device did not answer";
    return {};
}

}  // namespace kvn
