/*
 * Gives a program its input and output interface objects for one device and forwards nearly all
 * their calls to that device's input or output port. The objects hold no streaming state of their
 * own: each passes its own address as the handle, by which the port tells apart several objects
 * open on the same device. Frame creation, mode listing and flushing are answered without the
 * port. When an object retires, it first tells the port and then gives up its share of the rig.
 */
#include "platform/decklink/sim/port_objects.h"

#include "platform/decklink/sim/device_state.h"
#include "platform/decklink/sim/frames.h"
#include "platform/decklink/sim/input_port.h"
#include "platform/decklink/sim/installed.h"
#include "platform/decklink/sim/modes.h"
#include "platform/decklink/sim/object.h"
#include "platform/decklink/sim/output_port.h"

namespace kvn::decklink::sim {

namespace {

class InputObject final : public ComObject<IDeckLinkInput> {
public:
    InputObject(std::shared_ptr<Installed> rig, DeviceState& device)
        : ComObject(ObjectKind::Input), rig_(std::move(rig)), device_(device), port_(device.input())
    {
    }
    HRESULT GetDisplayModeIterator(IDeckLinkDisplayModeIterator** iterator) override
    {
        // The interface name goes along because the helper serves both the input and the output
        // object.
        return modeIteratorOf(device_, IDeckLinkInput::name, iterator);
    }
    HRESULT SetCallback(IDeckLinkInputCallback* callback) override { return port_.setCallback(this, callback); }
    HRESULT EnableVideoInput(DisplayMode mode, PixelFormat format, std::uint32_t flags) override
    {
        return port_.enableVideo(this, mode, format, flags);
    }
    HRESULT DisableVideoInput() override { return port_.disableVideo(this); }
    HRESULT EnableAudioInput(std::uint32_t rate, AudioSampleType type, std::uint32_t channels) override
    {
        return port_.enableAudio(this, rate, type, channels);
    }
    HRESULT DisableAudioInput() override { return port_.disableAudio(this); }
    HRESULT StartStreams() override { return port_.start(this); }
    HRESULT StopStreams() override { return port_.stop(this); }
    HRESULT PauseStreams() override { return port_.pause(this); }
    // Nothing reaches the port here: the call succeeds unless the device refuses it by name.
    HRESULT FlushStreams() override { return device_.refused("IDeckLinkInput", "FlushStreams") ? E_FAIL : S_OK; }
    HRESULT GetHardwareReferenceClock(std::int64_t timeScale, std::int64_t* time, std::int64_t* inFrame,
                                      std::int64_t* perFrame) override
    {
        // The one port call made without a handle, so the answer cannot depend on which object
        // asks.
        return port_.hardwareClock(timeScale, time, inFrame, perFrame);
    }

protected:
    void retired() override
    {
        // The port has to hear of this first, while the share in rig_ is still held: that share
        // may be the last one, and dropping it would then destroy the Installed.
        port_.released(this);
        rig_.reset();
    }

private:
    std::shared_ptr<Installed> rig_;
    // Plain references, which keep nothing alive; rig_ is the only ownership this object has.
    DeviceState& device_;
    InputPort& port_;
};


class OutputObject final : public ComObject<IDeckLinkOutput> {
public:
    OutputObject(std::shared_ptr<Installed> rig, DeviceState& device)
        : ComObject(ObjectKind::Output), rig_(std::move(rig)), device_(device), port_(device.output())
    {
    }
    HRESULT GetDisplayModeIterator(IDeckLinkDisplayModeIterator** iterator) override
    {
        return modeIteratorOf(device_, IDeckLinkOutput::name, iterator);
    }
    HRESULT EnableVideoOutput(DisplayMode mode, std::uint32_t flags) override { return port_.enableVideo(this, mode, flags); }
    HRESULT DisableVideoOutput() override { return port_.disableVideo(this); }
    HRESULT CreateVideoFrame(std::int32_t width, std::int32_t height, std::int32_t rowBytes, PixelFormat format,
                             std::uint32_t flags, IDeckLinkMutableVideoFrame** frame) override
    {
        // Once the pointer is known to be usable it is nulled, so each failure below leaves the
        // caller with null rather than a stale frame. No port state is consulted: a frame can be
        // made before video output is enabled, and by an object that does not own the output.
        if (!frame)
            return E_POINTER;
        *frame = nullptr;
        // Asked before the arguments are checked, so a refused call gives E_FAIL even when its
        // sizes are wrong too.
        if (device_.refused("IDeckLinkOutput", "CreateVideoFrame"))
            return E_FAIL;
        // Width and format are tested before rowBytesOf sees them. Row bytes may exceed the tight
        // size up to eightfold: where rowBytesOf gives 7680, 7680 to 61440 is accepted.
        if (width < 1 || height < 1 || width > 8192 || height > 8192 || !isCardPixelFormat(format) ||
            rowBytes < rowBytesOf(format, width) || rowBytes > 8 * rowBytesOf(format, width))
            return E_INVALIDARG;
        *frame = newOutputFrame(width, height, rowBytes, format, flags);
        return *frame ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT DisplayVideoFrameSync(IDeckLinkVideoFrame* frame) override { return port_.displaySync(this, frame); }
    HRESULT ScheduleVideoFrame(IDeckLinkVideoFrame* frame, std::int64_t time, std::int64_t duration,
                               std::int64_t timeScale) override
    {
        // Time and duration count in the caller's timeScale, while the port queues in that of the
        // mode: time 3 at scale 30 is 0.1 s, or 3000 ticks in a mode counted in 30000ths.
        return port_.schedule(this, frame, time, duration, timeScale);
    }
    HRESULT SetScheduledFrameCompletionCallback(IDeckLinkVideoOutputCallback* callback) override
    {
        // The port keeps callbacks in a map keyed by handle, so each output object can have its
        // own.
        return port_.setCallback(this, callback);
    }
    HRESULT GetBufferedVideoFrameCount(std::uint32_t* count) override { return port_.bufferedFrames(this, count); }
    HRESULT EnableAudioOutput(std::uint32_t rate, AudioSampleType type, std::uint32_t channels,
                              AudioOutputStreamType streamType) override
    {
        return port_.enableAudio(this, rate, type, channels, streamType);
    }
    HRESULT DisableAudioOutput() override { return port_.disableAudio(this); }
    HRESULT WriteAudioSamplesSync(const void* buffer, std::uint32_t count, std::uint32_t* written) override
    {
        return port_.writeAudio(this, buffer, count, written);
    }
    HRESULT ScheduleAudioSamples(const void* buffer, std::uint32_t count, std::int64_t time, std::int64_t timeScale,
                                 std::uint32_t* written) override
    {
        return port_.scheduleAudio(this, buffer, count, time, timeScale, written);
    }
    HRESULT GetBufferedAudioSampleFrameCount(std::uint32_t* count) override { return port_.bufferedAudio(this, count); }
    HRESULT StartScheduledPlayback(std::int64_t time, std::int64_t timeScale, double speed) override
    {
        return port_.startPlayback(this, time, timeScale, speed);
    }
    // The requested stop time is left unnamed and goes no further; the port reports the time it
    // stopped at through actual, counted in timeScale.
    HRESULT StopScheduledPlayback(std::int64_t, std::int64_t* actual, std::int64_t timeScale) override
    {
        return port_.stopPlayback(this, actual, timeScale);
    }
    HRESULT GetScheduledStreamTime(std::int64_t timeScale, std::int64_t* time, double* speed) override
    {
        return port_.streamTime(this, timeScale, time, speed);
    }

protected:
    void retired() override
    {
        // Same order as for the input object: the port still knows this address as a handle, and
        // must be told before the object goes away.
        port_.released(this);
        rig_.reset();
    }

private:
    std::shared_ptr<Installed> rig_;
    DeviceState& device_;
    OutputPort& port_;
};

}  // namespace

IDeckLinkInput* newInput(std::shared_ptr<Installed> rig, DeviceState& device)
{
    // The caller's share of the rig moves into the object, while the device is only referenced and
    // has to outlive it. No other pointer to the new object is kept here, so releasing it is up to
    // the caller.
    return new InputObject(std::move(rig), device);
}

IDeckLinkOutput* newOutput(std::shared_ptr<Installed> rig, DeviceState& device)
{
    return new OutputObject(std::move(rig), device);
}

}  // namespace kvn::decklink::sim
