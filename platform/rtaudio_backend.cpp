// The system's sound devices through RtAudio. PulseAudio comes first (its
// device names are the ones users see elsewhere), ALSA when no server lists
// anything. RtAudio reports failures by exceptions, by an error callback and
// by leaving a stream closed; all three stop here: nothing leaves this file
// as an exception. Device numbers are list positions, so every open looks
// the name up again.
#include "platform/rtaudio_backend.h"

#include "platform/alsa_messages.h"
#include "platform/denormals.h"
#include "platform/thread_qos.h"

#include <RtAudio.h>
#include <pulse/pulseaudio.h>

#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

namespace kvn {
namespace {

// Channels beyond this are not opened, however many a device claims (the
// ALSA "default" plug-in claims 32).
constexpr unsigned kMaxStreamChannels = 64;
// Device buffer in periods: PulseAudio's default is two seconds of sound
// consumed in bursts; a few periods keep the callbacks steady.
constexpr unsigned kPulsePeriods = 8;
constexpr unsigned kAlsaPeriods = 4;

struct RtDevice {
    unsigned index = 0;
    RtAudio::DeviceInfo info;
    unsigned channels(bool playback) const { return playback ? info.outputChannels : info.inputChannels; }
    bool isDefault(bool playback) const { return playback ? info.isDefaultOutput : info.isDefaultInput; }
};

struct Enumeration {
    RtAudio::Api api = RtAudio::UNSPECIFIED;
    std::vector<RtDevice> devices;
};

std::vector<RtDevice> probe(RtAudio& rt)
{
    std::vector<RtDevice> list;
    try {
        rt.showWarnings(false);
        const unsigned count = rt.getDeviceCount();
        for (unsigned i = 0; i < count; ++i) {
            RtAudio::DeviceInfo info = rt.getDeviceInfo(i);
            if (info.probed && !info.name.empty())
                list.push_back({i, std::move(info)});
        }
    } catch (const std::exception&) {
        list.clear();
    }
    return list;
}

std::unique_ptr<RtAudio> makeRtAudio(RtAudio::Api api)
{
    try {
        auto rt = std::make_unique<RtAudio>(api);
        rt->showWarnings(false);
        return rt;
    } catch (const std::exception&) {
        return nullptr;
    }
}

// RtAudio's PulseAudio listing reads the server's default sink and source
// names without checking them and crashes on a server that has none (no
// sink at all): ask the server first.
bool pulseHasDefaults()
{
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop)
        return false;
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Kavren");
    bool ok = false;
    if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        constexpr int kMaxIterations = 1000;  // each waits at most 2 ms: a hung server costs 2 s
        pa_context_state_t state = PA_CONTEXT_UNCONNECTED;
        for (int i = 0; i < kMaxIterations; ++i) {
            state = pa_context_get_state(context);
            if (state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state) || pa_mainloop_prepare(loop, 2000) < 0 ||
                pa_mainloop_poll(loop) < 0 || pa_mainloop_dispatch(loop) < 0)
                break;
        }
        if (state == PA_CONTEXT_READY) {
            struct Answer {
                bool done = false;
                bool defaults = false;
            } answer;
            pa_operation* op = pa_context_get_server_info(
                context,
                [](pa_context*, const pa_server_info* info, void* user) {
                    auto* a = static_cast<Answer*>(user);
                    a->defaults = info && info->default_sink_name && *info->default_sink_name &&
                                  info->default_source_name && *info->default_source_name;
                    a->done = true;
                },
                &answer);
            for (int i = 0; op && !answer.done && i < kMaxIterations; ++i)
                if (pa_mainloop_prepare(loop, 2000) < 0 || pa_mainloop_poll(loop) < 0 || pa_mainloop_dispatch(loop) < 0)
                    break;
            if (op)
                pa_operation_unref(op);
            ok = answer.defaults;
        }
        pa_context_disconnect(context);
    }
    if (context)
        pa_context_unref(context);
    pa_mainloop_free(loop);
    return ok;
}

std::vector<RtDevice> probeApi(RtAudio::Api api)
{
    if (api == RtAudio::LINUX_PULSE && !pulseHasDefaults())
        return {};
    std::unique_ptr<RtAudio> rt = makeRtAudio(api);
    return rt ? probe(*rt) : std::vector<RtDevice>{};
}

const RtDevice* pick(const std::vector<RtDevice>& devices, const AudioStreamRequest& request)
{
    const auto usable = [&](const RtDevice& d) { return d.channels(request.playback) > 0; };
    if (!request.device.empty()) {
        const auto it = std::find_if(devices.begin(), devices.end(),
                                     [&](const RtDevice& d) { return usable(d) && d.info.name == request.device; });
        return it == devices.end() ? nullptr : &*it;
    }
    auto it = std::find_if(devices.begin(), devices.end(),
                           [&](const RtDevice& d) { return usable(d) && d.isDefault(request.playback); });
    if (it == devices.end())
        it = std::find_if(devices.begin(), devices.end(), usable);
    return it == devices.end() ? nullptr : &*it;
}

// What the ALSA library said while `during` ran, as one log line.
void logAlsaMessages(const std::string& during)
{
    if (const std::string line = takeAlsaMessages(during); !line.empty())
        qInfo("%s", line.c_str());
}

class RtStream;
// The stream whose RtAudio call or callback runs on this thread, so that
// RtAudio's error callback (which carries no user data) finds its stream.
thread_local RtStream* activeStream = nullptr;

class RtStream final : public AudioStream {
public:
    RtStream(std::unique_ptr<RtAudio> rt, const AudioStreamRequest& request, int channels)
        : rt_(std::move(rt)), request_(request), channels_(channels),
          periodNs_(std::int64_t(1e9 * request.periodFrames / request.sampleRate))
    {
    }

    ~RtStream() override
    {
        Active active(this);
        try {
            if (rt_->isStreamRunning())
                rt_->abortStream();  // not stopStream: draining would wait for the queued sound
        } catch (const std::exception&) {
        }
        try {
            if (rt_->isStreamOpen())
                rt_->closeStream();
        } catch (const std::exception&) {
        }
    }

    int channels() const override { return channels_; }

    bool open(unsigned device, unsigned periods)
    {
        Active active(this);
        RtAudio::StreamParameters params;
        params.deviceId = device;
        params.nChannels = unsigned(channels_);
        params.firstChannel = 0;
        RtAudio::StreamOptions options;
        options.flags = RTAUDIO_MINIMIZE_LATENCY;
        options.numberOfBuffers = periods;
        options.streamName = "Kavren";
        unsigned frames = unsigned(request_.periodFrames);
        try {
            rt_->openStream(request_.playback ? &params : nullptr, request_.playback ? nullptr : &params,
                            RTAUDIO_FLOAT32, unsigned(request_.sampleRate), &frames, &RtStream::onData, this,
                            &options, &RtStream::onError);
            return rt_->isStreamOpen() && !failed_.load(std::memory_order_acquire);
        } catch (const std::exception&) {
            return false;
        }
    }

    bool start() override
    {
        Active active(this);
        try {
            rt_->startStream();
            return rt_->isStreamRunning() && !failed_.load(std::memory_order_acquire);
        } catch (const std::exception&) {
            return false;
        }
    }

private:
    struct Active {
        explicit Active(RtStream* s) : previous(activeStream) { activeStream = s; }
        ~Active() { activeStream = previous; }
        RtStream* previous;
    };

    // RtAudio's thread for this stream.
    static int onData(void* out, void* in, unsigned frames, double, RtAudioStreamStatus, void* user)
    {
        auto* self = static_cast<RtStream*>(user);
        activeStream = self;
        if (!self->scheduled_) {
            flushDenormalsToZero();
            setThreadQos(ThreadAudio);  // once: the library's thread starts in the normal class
            self->scheduled_ = true;
        }
        if (self->failed_.load(std::memory_order_relaxed)) {
            // The server is gone and RtAudio keeps calling at once: wait out
            // one period instead of spinning.
            if (out)
                std::memset(out, 0, std::size_t(frames) * std::size_t(self->channels_) * sizeof(float));
            sleepUntil(std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count() +
                       self->periodNs_);
            return 0;
        }
        self->request_.callback(self->request_.user, static_cast<float*>(self->request_.playback ? out : in), int(frames));
        return 0;
    }

    // Called by RtAudio instead of throwing, on the thread that met the error.
    static void onError(RtAudioError::Type type, const std::string& text)
    {
        RtStream* self = activeStream;
        if (!self || (type == RtAudioError::WARNING && text.find("callbackEvent") == std::string::npos))
            return;
        if (!self->failed_.exchange(true, std::memory_order_acq_rel))
            qWarning("audio device stream failed: %s", text.c_str());
    }

    std::unique_ptr<RtAudio> rt_;
    const AudioStreamRequest request_;
    const int channels_;
    const std::int64_t periodNs_;
    std::atomic<bool> failed_{false};
    bool scheduled_ = false;  // callback thread only
};

class RtAudioBackend final : public AudioBackend {
public:
    explicit RtAudioBackend(std::vector<RtAudio::Api> apis) : apis_(std::move(apis)) {}

    std::vector<AudioDeviceDesc> devices(bool playback) override
    {
        std::vector<AudioDeviceDesc> list;
        for (const RtDevice& d : enumerate().devices)
            if (d.channels(playback) > 0)
                list.push_back({d.info.name, int(d.channels(playback)), d.isDefault(playback)});
        return list;
    }

    std::unique_ptr<AudioStream> open(const AudioStreamRequest& request) override
    {
        if (!request.callback || request.periodFrames <= 0 || request.sampleRate <= 0)
            return nullptr;
        const RtAudio::Api api = enumerate().api;
        if (api == RtAudio::UNSPECIFIED)
            return nullptr;
        // The stream's own instance numbers the devices afresh: look the name up there.
        std::unique_ptr<RtAudio> rt = makeRtAudio(api);
        if (!rt)
            return nullptr;
        const std::vector<RtDevice> devices = probe(*rt);
        const RtDevice* device = pick(devices, request);
        if (!device)
            return nullptr;
        const unsigned own = std::min(device->channels(request.playback), kMaxStreamChannels);
        const unsigned channels = request.channels == 0 ? own : unsigned(request.channels);
        if (request.channels < 0 || channels > own)
            return nullptr;
        auto stream = std::make_unique<RtStream>(std::move(rt), request, int(channels));
        const bool opened = stream->open(device->index, api == RtAudio::LINUX_PULSE ? kPulsePeriods : kAlsaPeriods);
        logAlsaMessages("opening " + (request.device.empty() ? std::string("the default device") : request.device));
        if (!opened)
            return nullptr;
        return stream;
    }

private:
    // The first API in order of preference that lists any device. A
    // PulseAudio server sometimes answers its first listing empty: ask twice.
    Enumeration enumerate() const
    {
        Enumeration found;
        for (RtAudio::Api api : apis_) {
            std::vector<RtDevice> devices = probeApi(api);
            if (devices.empty() && api == RtAudio::LINUX_PULSE)
                devices = probeApi(api);
            if (!devices.empty()) {
                found = {api, std::move(devices)};
                break;
            }
        }
        logAlsaMessages("listing sound devices");
        return found;
    }

    const std::vector<RtAudio::Api> apis_;
};

}  // namespace

std::unique_ptr<AudioBackend> makeRtAudioBackend()
{
    std::vector<RtAudio::Api> compiled;
    try {
        RtAudio::getCompiledApi(compiled);
    } catch (const std::exception&) {
        return nullptr;
    }
    std::vector<RtAudio::Api> apis;
    for (RtAudio::Api wanted : {RtAudio::LINUX_PULSE, RtAudio::LINUX_ALSA})
        if (std::find(compiled.begin(), compiled.end(), wanted) != compiled.end())
            apis.push_back(wanted);
    if (apis.empty())
        return nullptr;
    catchAlsaMessages();
    return std::make_unique<RtAudioBackend>(std::move(apis));
}

}  // namespace kvn
