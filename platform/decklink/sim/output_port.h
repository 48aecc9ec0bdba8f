#pragma once
// The playout side of a device. One IDeckLinkOutput object at a time owns
// it (the one that enabled video). While video output is enabled its
// thread turns at every frame boundary of the mode: in scheduled playback
// the newest frame due by then goes on the wire (frames it passes over are
// reported dropped, a frame whose slot had begun before it was scheduled
// is reported displayed late), the frame it replaces is reported
// completed; otherwise the frame DisplayVideoFrameSync handed over goes on
// the wire. The sound of each frame period follows the frame (scheduled
// samples by their stream time, or the synchronous queue). What goes on
// the wire reaches the monitor folder and the loop cable. No callback
// starts after StopScheduledPlayback has returned.
#include "platform/decklink/api.h"
#include "platform/decklink/sim/clock.h"
#include "platform/decklink/sim/frames.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace kvn::decklink::sim {

class DeviceState;
class Installed;

class OutputPort {
public:
    explicit OutputPort(DeviceState& device);
    ~OutputPort();
    OutputPort(const OutputPort&) = delete;
    OutputPort& operator=(const OutputPort&) = delete;

    // The calls of IDeckLinkOutput; `handle` is the interface object calling.
    HRESULT enableVideo(const void* handle, DisplayMode mode, std::uint32_t flags);
    HRESULT disableVideo(const void* handle);
    HRESULT displaySync(const void* handle, IDeckLinkVideoFrame* frame);
    HRESULT schedule(const void* handle, IDeckLinkVideoFrame* frame, std::int64_t time, std::int64_t duration,
                     std::int64_t timeScale);
    HRESULT setCallback(const void* handle, IDeckLinkVideoOutputCallback* callback);
    HRESULT bufferedFrames(const void* handle, std::uint32_t* count);
    HRESULT enableAudio(const void* handle, std::uint32_t sampleRate, AudioSampleType type, std::uint32_t channels,
                        AudioOutputStreamType streamType);
    HRESULT disableAudio(const void* handle);
    HRESULT writeAudio(const void* handle, const void* samples, std::uint32_t count, std::uint32_t* written);
    HRESULT scheduleAudio(const void* handle, const void* samples, std::uint32_t count, std::int64_t time,
                          std::int64_t timeScale, std::uint32_t* written);
    HRESULT bufferedAudio(const void* handle, std::uint32_t* count);
    HRESULT startPlayback(const void* handle, std::int64_t time, std::int64_t timeScale, double speed);
    HRESULT stopPlayback(const void* handle, std::int64_t* actualStopTime, std::int64_t timeScale);
    HRESULT streamTime(const void* handle, std::int64_t timeScale, std::int64_t* time, double* speed);
    void released(const void* handle);
    void shutDown();

    struct State {
        bool enabled = false;
        std::optional<RigMode> mode;
        std::uint32_t flags = 0;
        std::optional<PixelFormat> format;  // of the frame on the wire
    };
    State state();

private:
    struct Queued {
        Ref<IDeckLinkVideoFrame> frame;
        std::int64_t displayTicks = 0;   // in the mode's time scale
        std::int64_t durationTicks = 0;
        bool lost = false;  // a scripted drop: completes "dropped" at its slot, never shown
    };
    struct OnAir {
        Ref<IDeckLinkVideoFrame> frame;   // held until completed (scheduled frames)
        std::shared_ptr<const ShownFrame> shown;
        std::int64_t slot = -1;
        bool late = false;
    };
    struct Completion {
        Ref<IDeckLinkVideoFrame> frame;
        std::shared_ptr<const ShownFrame> shown;
        std::int64_t slot;
        CompletionResult result;
    };

    void run();
    void turn();
    std::int64_t nextBoundaryLocked() const;
    std::int64_t hostOfTicksLocked(std::int64_t ticks) const;
    std::int64_t ticksNowLocked(std::int64_t nowUs) const;
    WireRules rulesLocked(bool withPicture) const;
    std::vector<std::int32_t> takeSoundLocked(std::int64_t fromSample, std::int64_t toSample, bool scheduled);
    void complete(std::vector<Completion> completions, bool stopped);
    bool onWorkerThread() const;
    void waitForCallbackLocked(std::unique_lock<std::mutex>& lock);
    void stopPlaybackLocked(std::unique_lock<std::mutex>& lock, std::int64_t* actualTicks);
    void disableLocked(std::unique_lock<std::mutex>& lock);

    DeviceState& device_;
    std::mutex mutex_;
    std::condition_variable callbackDone_;
    const void* owner_ = nullptr;
    std::map<const void*, Ref<IDeckLinkVideoOutputCallback>> callbacks_;
    bool video_ = false;
    RigMode mode_;
    std::uint32_t flags_ = 0;
    bool audio_ = false;
    int channels_ = 2;
    bool playing_ = false;
    std::vector<RigPacketKind> dropsLeft_;  // the rig's scripted drops not yet made
    std::int64_t startTicks_ = 0;   // stream time playback started at
    std::int64_t startHostUs_ = 0;
    std::int64_t stopTicks_ = 0;
    std::int64_t nextSlot_ = 0;     // next boundary in playback, in slots
    std::int64_t idleBaseUs_ = 0;   // boundaries outside playback, counted from here
    std::int64_t idleTurn_ = 0;
    std::deque<Queued> queue_;
    OnAir onAir_;
    std::shared_ptr<const ShownFrame> pendingSync_;
    std::int64_t shownCount_ = 0;
    std::map<std::int64_t, std::vector<std::int32_t>> scheduledSound_;  // by first sample frame
    std::deque<std::int32_t> syncSound_;
    bool syncSoundWritten_ = false;  // outside playback the card plays the synchronous queue
    std::int64_t playedSample_ = 0;  // the next scheduled sample frame due
    int busy_ = 0;  // turns and stops calling out to the program
    std::thread thread_;
    std::thread::id threadId_;
    std::unique_ptr<Clock::Worker> worker_;
};

}  // namespace kvn::decklink::sim
