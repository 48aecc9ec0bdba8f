/*
 * Starts and stops what External 1-4 play: an external renderer, a virtual camera and an MPEG-TS
 * feed, in whatever combination the settings ask. start() works in two passes: renderers first,
 * where one failure undoes the pass and throws, then cameras and feeds, where a camera failure is
 * only remembered until the end. renderers_ and cameras_ record what start() turned on, and stop()
 * uses them to undo just that, while the feeds are found again through the shared sessions. on_
 * marks a finished start, even one with nothing to play.
 */
#include "outputs/external_outputs.h"
#include "app/external_renderers.h"
#include "engine/view_names.h"
#include "model/api_error.h"
#include "model/app_settings.h"
#include "model/function_call.h"
#include "model/production_state.h"
#include "model/store.h"
#include "model/streaming_settings.h"
#include "outputs/external_rules.h"
#include "outputs/outputs_log.h"

#include <algorithm>

namespace kvn {

namespace {

// Settings entries past this count are ignored; fewer entries are fine, since start() takes the
// smaller number.
constexpr std::size_t kExternalOutputs = 4;

}  // namespace

ExternalOutputs::ExternalOutputs(const SessionFamilyParts& parts, FunctionRunner run)
    : parts_(parts), run_(std::move(run))
{
}

// Passes the value to the runner as text. `error` may be null, as stop() passes it, so it is
// tested before being written.
bool ExternalOutputs::runFunction(const std::string& name, int value, std::string* error) const
{
    if (!run_) {
        if (error)
            *error = "Function not available: " + name;
        return false;
    }
    return run_(makeFunctionCall(name, {}, std::to_string(value)), error);
}

void ExternalOutputs::start()
{
    // Running feeds or on_ make a second start do nothing; on_ is needed as well because renderers
    // and cameras create no session here.
    if (parts_.sessions.has(OutputKind::External, -1) || on_)
        return;
    stopRenderers();  // what an earlier run left
    // A copy, so `externals` below refers to values that stay the same while renderers and cameras
    // are being started.
    const AppSettings settings = parts_.store.settings;
    const StreamingQualitySettings quality = profileInUse(settings.streaming).quality;
    const std::vector<ExternalOutput>& externals = settings.external.outputs;
    const std::size_t count = std::min(externals.size(), kExternalOutputs);

    for (std::size_t n = 0; n < count; ++n) {
        const ExternalOutput& external = externals[n];
        if (!external.renderer || external.device.empty() || external.device == "None")
            continue;
        const std::string label = externalRendererLabel(int(n));
        std::string error;
        const ExternalRendererProvider* provider = ExternalRendererRegistry::find(external.device);
        if (!provider)
            error = "device not available: " + external.device;
        else if (!provider->start)
            error = "the device cannot play: " + external.device;
        else if (provider->start(int(n), external, error)) {
            // Recorded only after a successful start, so the rollback below touches no output
            // whose renderer failed.
            renderers_.push_back(int(n));
            parts_.log.add(label + ": " + external.device);
            continue;
        }
        // One failed renderer ends the whole start: if External 1 plays and External 2 fails,
        // External 1 is stopped again. No camera or feed has begun yet, so there is nothing else
        // to undo.
        stopRenderers();
        throw ApiError(label + ": " + error);
    }

    int started = int(renderers_.size());
    // `configured` means some output asks for something, `started` counts what runs; a failed
    // camera raises only the first.
    bool configured = started > 0;
    std::string firstError;
    const std::vector<bool> camerasOn = parts_.store.state.outputsStatus.virtualCameraOn;
    for (std::size_t n = 0; n < count; ++n) {
        const ExternalOutput& external = externals[n];
        if (external.videoStreaming) {
            configured = true;
            // The status list may be shorter than the settings; a missing entry counts as off.
            if (n < camerasOn.size() && camerasOn[n]) {
                ++started;  // the operator's own camera: counted, not ours to stop
            } else {
                std::string error;
                // The function takes numbers from 1 while cameras_ keeps them from 0, so External
                // 1 starts camera 1 and records 0.
                if (runFunction("StartVirtualCamera", int(n) + 1, &error)) {
                    cameras_.push_back(int(n));
                    ++started;
                    parts_.log.add("External: Kavren Video " + std::to_string(n + 1));
                } else if (firstError.empty()) {
                    // Only the first failure is kept, and the loop goes on, so this output's UDP
                    // feed and the later outputs still get their turn.
                    firstError = error.empty() ? "StartVirtualCamera failed" : error;
                }
            }
        }
        if (!external.udp)
            continue;
        configured = true;
        const PictureSize size = externalPictureSize(external, quality);
        const RateFraction rate = externalRate(external, settings.display.frameRate);
        const std::string target = "udp://127.0.0.1:" + std::to_string(externalPort(int(n)));

        enc::VideoSpec video;
        video.codec = "h264";
        video.profile = "main";
        video.hardware = true;
        video.bitrateKbps = 8000;
        video.preset = "ultrafast";
        video.lowLatency = true;
        video.gopSeconds = 1.0;
        video.width = size.width;
        video.height = size.height;
        video.fpsNum = rate.num;
        video.fpsDen = rate.den;

        const std::string audioSource = externalOutputSource(settings, int(n));
        enc::AudioSpec audio;
        audio.enabled = true;
        audio.channels = audioSourceChannels(audioSource);
        audio.codec = "aac";
        audio.bitrateKbps = 192;
        audio.channelMode = 1;  // one stereo track folded from every channel
        audio.offsetMs = external.audioDelay;
        audio.gain = 1.0f;

        enc::SinkSpec sink;
        // 1316 bytes are seven 188-byte transport stream packets, so no packet is split between
        // datagrams. The option belongs to the URL only; `target` stays plain for the status and
        // the log.
        sink.url = target + "?pkt_size=1316";
        sink.format = "mpegts";
        sink.live = true;
        sink.reconnect = true;
        sink.maxLagSeconds = 3.0;
        sink.label = externalFeedLabel(int(n));
        sink.target = target;
        sink.tag = int(n);

        const std::string viewSource = "External " + std::to_string(n + 1);
        const auto entry = parts_.sessions.create(OutputKind::External, int(n), sink.label, video, audio, audioSource,
                                            parts_.views(viewSource), {sink});
        // The Output slot of the same index names the source; with fewer slots than n + 1 it stays
        // empty.
        const auto& slots = settings.outputs.slots;
        entry->source = n < slots.size() ? slots[n].source : std::string();
        entry->viewSource = viewSource;
        entry->audio = audioSource;
        entry->resolution = std::to_string(size.width) + "x" + std::to_string(size.height);
        entry->codec = "H264 MPEG-TS";
        entry->target = target;
        parts_.log.add(sink.label + ": MPEG-TS to " + target);
        ++started;
    }
    // A camera failure is only logged when something else runs. With nothing running it is thrown
    // before on_ is set, so start() can be called again.
    if (started > 0 && !firstError.empty())
        parts_.log.add("External: " + firstError);
    if (started == 0 && !firstError.empty())
        throw ApiError(firstError);
    if (!configured)
        parts_.log.add("External: no tab plays anything (Settings \u25B8 External Output: External Renderer, Kavren Video / "
            "Streaming, MPEG-TS over UDP)");
    on_ = true;
    parts_.statusChanged();
}

void ExternalOutputs::stopRenderers()
{
    // Only output numbers are recorded, not devices, so every provider that has a stop is asked
    // for each number. This also works after the device setting has changed.
    for (int output : renderers_)
        for (const ExternalRendererProvider& provider : ExternalRendererRegistry::providers())
            if (provider.stop)
                provider.stop(output);
    renderers_.clear();
}

void ExternalOutputs::stop()
{
    stopRenderers();
    for (const std::shared_ptr<OutputEntry>& entry : parts_.sessions.ofKind(OutputKind::External))
        parts_.sessions.stop(entry);
    // Cameras that were already on when start() ran are not in the list and stay on.
    for (int camera : cameras_)
        runFunction("StopVirtualCamera", camera + 1, nullptr);  // the runner reports a failure
    cameras_.clear();
    on_ = false;
    parts_.statusChanged();
}

void ExternalOutputs::writeStatus(OutputsStatus& status) const
{
    status.external = parts_.sessions.has(OutputKind::External, -1) || on_;
}

}  // namespace kvn
