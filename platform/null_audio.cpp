// Fake sound devices for tests and machines without sound: every stream runs
// on its own thread and calls back once per period, on time or off-rate by
// the device's parts per million.
#include "platform/null_audio.h"

#include "platform/denormals.h"
#include "platform/thread_qos.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <numbers>
#include <thread>

namespace kvn {
namespace {

// 1 kHz gives 48 frames per cycle at 48000 Hz.
constexpr double kToneHz = 1000.0;
// As a peak value this is about 0.126 of full scale.
const double kToneAmplitude = std::pow(10.0, -18.0 / 20.0);
// A clock this far behind gives up the lost periods, as a device would.
constexpr std::int64_t kMaxLagNs = 100'000'000;

// Steady time, so a change of the wall clock never moves a stream's deadlines.
std::int64_t steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Stored with release and loaded with acquire, so a clock thread that sees the pointer also sees
// the finished monitor behind it.
std::atomic<NullOutputMonitor*> outputMonitor{nullptr};
std::atomic<std::uint64_t> enumerations{0};

struct DeviceSet {
    std::mutex mutex;
    std::vector<NullAudioDevice> devices = defaultNullAudioDevices();
};

DeviceSet& deviceSet()
{
    // The heap object is never destroyed, so a clock thread or back end still in use during exit
    // finds its mutex intact.
    static DeviceSet* const set = new DeviceSet;  // outlives every stream
    return *set;
}

class NullStream final : public AudioStream {
public:
    // The period stays a double to keep its fraction: 480 frames at 48000 Hz last 10,000,000 ns at
    // 0 ppm and about 9,990,010 ns at +1000 ppm, so the fast clock calls back sooner.
    NullStream(const NullAudioDevice& device, const AudioStreamRequest& request, int channels)
        : device_(device), request_(request), channels_(channels),
          periodNs_(1e9 * request.periodFrames / (request.sampleRate * (1.0 + device.ppm * 1e-6))),
          buffer_(std::size_t(request.periodFrames) * std::size_t(channels), 0.0f)
    {
    }

    // Joining waits for the callback and the sleep in progress, so it can take about a period. The
    // stream must not be destroyed from its own callback, where the thread would join itself.
    ~NullStream() override
    {
        running_.store(false, std::memory_order_release);
        if (thread_.joinable())
            thread_.join();
    }

    int channels() const override { return channels_; }

    bool start() override
    {
        // A second start changes nothing; assigning over a joinable std::thread would end the
        // program.
        if (thread_.joinable())
            return true;
        // Set before the thread exists, otherwise run() could read false and leave at once.
        running_.store(true, std::memory_order_release);
        thread_ = std::thread([this] { run(); });
        return true;
    }

private:
    // The stream's clock thread.
    void run()
    {
        flushDenormalsToZero();
        setThreadQos(ThreadAudio);
        std::int64_t origin = steadyNowNs();
        std::int64_t period = 0;
        while (running_.load(std::memory_order_acquire)) {
            // Served before the first wait, so the first callback comes right after the start and
            // not one period later.
            serve();
            ++period;
            // Counted from the origin, not from the last deadline, so rounding doesn't add up: 512
            // frames at 44100 Hz last 11,609,977.32 ns, and adding the rounded value would lose
            // about 320 ns in 1000 periods.
            std::int64_t deadline = origin + std::int64_t(std::llround(double(period) * periodNs_));
            // A smaller lag keeps the origin, so the average rate holds; past the limit, counting
            // restarts from now and the missed callbacks are dropped.
            if (steadyNowNs() - deadline > kMaxLagNs) {
                origin = steadyNowNs();
                period = 0;
                deadline = origin;
            }
            sleepUntil(deadline);
        }
    }

    void serve()
    {
        const int frames = request_.periodFrames;
        if (request_.playback) {
            // Cleared each period, so a callback that writes only part of the buffer leaves
            // silence there and not the previous samples.
            std::fill(buffer_.begin(), buffer_.end(), 0.0f);
            request_.callback(request_.user, buffer_.data(), frames);
            // Loaded once, so the test and the call use the same pointer even if the monitor is
            // swapped meanwhile.
            if (NullOutputMonitor* monitor = outputMonitor.load(std::memory_order_acquire))
                monitor->played(device_.name, buffer_.data(), frames, channels_);
            return;
        }
        // A silent input takes neither branch and passes on the buffer the constructor zeroed.
        if (device_.signal == NullSignal::Tone)
            fillTone(frames);
        else if (device_.signal == NullSignal::ChannelMarks)
            fillMarks(frames);
        request_.callback(request_.user, buffer_.data(), frames);
    }

    void fillTone(int frames)
    {
        const double step = 2.0 * std::numbers::pi * kToneHz / request_.sampleRate;
        for (int i = 0; i < frames; ++i) {
            const float v = float(kToneAmplitude * std::sin(phase_));
            // The phase carries over between periods, so the tone has no jump at their borders;
            // wrapping it keeps sin() precise in long runs.
            phase_ = std::fmod(phase_ + step, 2.0 * std::numbers::pi);
            std::fill_n(buffer_.begin() + std::ptrdiff_t(i) * channels_, channels_, v);
        }
    }

    void fillMarks(int frames)
    {
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < channels_; ++c)
                buffer_[std::size_t(i) * channels_ + c] = float(c + 1) / 64.0f;
    }

    const NullAudioDevice device_;
    const AudioStreamRequest request_;
    const int channels_;
    const double periodNs_;
    std::vector<float> buffer_;
    double phase_ = 0.0;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

class NullBackend final : public AudioBackend {
public:
    std::vector<AudioDeviceDesc> devices(bool playback) override
    {
        enumerations.fetch_add(1, std::memory_order_relaxed);
        std::vector<AudioDeviceDesc> list;
        std::lock_guard lock(deviceSet().mutex);
        for (const NullAudioDevice& d : deviceSet().devices)
            if (d.playback == playback)
                list.push_back({d.name, d.channels, d.isDefault});
        return list;
    }

    std::unique_ptr<AudioStream> open(const AudioStreamRequest& request) override
    {
        // Checked before NullStream is built, whose constructor divides by the sample rate and
        // sizes its buffer by the frames.
        if (!request.callback || request.periodFrames <= 0 || request.sampleRate <= 0)
            return nullptr;
        NullAudioDevice device;
        if (!find(request, device))
            return nullptr;
        // Zero asks for the device's own count: on a stereo device 0 gives 2, 1 gives 1, and 3 is
        // refused.
        const int channels = request.channels == 0 ? device.channels : request.channels;
        if (channels < 1 || channels > device.channels)
            return nullptr;  // like hardware, a device offers no more than its channels
        return std::make_unique<NullStream>(device, request, channels);
    }

private:
    // An empty name picks the default of the wanted direction; with several matches the first in
    // the set wins.
    static bool find(const AudioStreamRequest& request, NullAudioDevice& out)
    {
        std::lock_guard lock(deviceSet().mutex);
        const auto& all = deviceSet().devices;
        const auto match = std::find_if(all.begin(), all.end(), [&](const NullAudioDevice& d) {
            return d.playback == request.playback && (request.device.empty() ? d.isDefault : d.name == request.device);
        });
        if (match == all.end())
            return false;
        // Copied under the lock, because setNullAudioDevices() may replace the vector right after;
        // an open stream keeps the settings it started with.
        out = *match;
        return true;
    }
};

}  // namespace

std::vector<NullAudioDevice> defaultNullAudioDevices()
{
    return {
        {.name = "Null Output", .playback = true, .isDefault = true},
        {.name = "Null Input", .isDefault = true},
        {.name = "Test Tone Input", .signal = NullSignal::Tone},
    };
}

void setNullAudioDevices(std::vector<NullAudioDevice> devices)
{
    std::lock_guard lock(deviceSet().mutex);
    deviceSet().devices = std::move(devices);
}

std::uint64_t nullAudioEnumerations() { return enumerations.load(std::memory_order_relaxed); }

void setNullOutputMonitor(NullOutputMonitor* monitor) { outputMonitor.store(monitor, std::memory_order_release); }

std::unique_ptr<AudioBackend> makeNullAudioBackend() { return std::make_unique<NullBackend>(); }

}  // namespace kvn
