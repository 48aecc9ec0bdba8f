#pragma once
// The capture side of a device. One IDeckLinkInput object at a time owns
// it (the one that enabled video); the others are refused as "in use".
// While its streams run, its thread delivers a frame at the end of every
// frame period of the enabled mode, on a grid counted from the rig's
// capture epoch, so that two devices watching the same source see the
// same frames at the same times. Frames carry the signal when it is there
// in the enabled mode; otherwise they are flagged as having no input
// source. With format detection on, a change of the signal's mode or
// colour model is reported once, and that period's frame is left out.
// No callback starts after StopStreams has returned.
#include "platform/decklink/api.h"
#include "platform/decklink/sim/clock.h"
#include "platform/decklink/sim/rig.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace kvn::decklink::sim {

class DeviceState;
class Installed;

class InputPort {
public:
    explicit InputPort(DeviceState& device);
    ~InputPort();
    InputPort(const InputPort&) = delete;
    InputPort& operator=(const InputPort&) = delete;

    // The calls of IDeckLinkInput; `handle` is the interface object calling.
    HRESULT setCallback(const void* handle, IDeckLinkInputCallback* callback);
    HRESULT enableVideo(const void* handle, DisplayMode mode, PixelFormat format, std::uint32_t flags);
    HRESULT disableVideo(const void* handle);
    HRESULT enableAudio(const void* handle, std::uint32_t sampleRate, AudioSampleType type, std::uint32_t channels);
    HRESULT disableAudio(const void* handle);
    HRESULT start(const void* handle);
    HRESULT stop(const void* handle);
    HRESULT pause(const void* handle);
    HRESULT hardwareClock(std::int64_t timeScale, std::int64_t* time, std::int64_t* timeInFrame, std::int64_t* ticksPerFrame);
    // The handle's last reference went: its callback goes, what it owned stops.
    void released(const void* handle);
    void shutDown();

    struct State {
        bool enabled = false;
        bool streaming = false;
        std::optional<RigMode> mode;
        PixelFormat format = PixelFormat::Yuv8Bit;
        std::uint32_t flags = 0;
    };
    State state();
    // Frames left out because the program held every buffer.
    int dropped();

private:
    enum class Streams { Stopped, Running, Paused };
    struct Reported {
        DisplayMode code{};
        FieldDominance dominance{};
        bool rgb = false;
    };

    void run();
    void deliverDue();
    std::int64_t frameStart(std::int64_t n) const;  // mutex held
    std::int64_t firstFrameFrom(std::int64_t nowUs) const;
    std::shared_ptr<std::vector<std::uint8_t>> takeBuffer(std::size_t bytes);
    bool onWorkerThread() const;
    void waitForCallbackLocked(std::unique_lock<std::mutex>& lock);
    void stopLocked(std::unique_lock<std::mutex>& lock);
    // Calls `call` with the owner's callback unless the streams stopped meanwhile.
    template <class Call>
    void callBack(Call call);

    DeviceState& device_;
    std::mutex mutex_;
    std::condition_variable callbackDone_;
    const void* owner_ = nullptr;
    std::map<const void*, Ref<IDeckLinkInputCallback>> callbacks_;
    bool video_ = false;
    RigMode mode_;
    PixelFormat format_ = PixelFormat::Yuv8Bit;
    bool detection_ = false;
    bool audio_ = false;
    int audioChannels_ = 2;
    Streams streams_ = Streams::Stopped;
    std::int64_t epochUs_ = 0;
    std::int64_t nextFrame_ = 0;
    Reported reported_;
    bool inCallback_ = false;
    std::thread thread_;
    std::thread::id threadId_;
    std::unique_ptr<Clock::Worker> worker_;
    std::vector<std::shared_ptr<std::vector<std::uint8_t>>> buffers_;  // worker thread only
    int dropped_ = 0;
};

}  // namespace kvn::decklink::sim
