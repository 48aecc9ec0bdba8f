// SRT outputs: each numbered output sent as MPEG-TS over SRT (caller or
// listener), through FFmpeg's "srt" protocol or the program's own libsrt
// socket, restarted when its settings change.
#include "app/startup_hooks.h"
#include "engine/view_names.h"
#include "model/api_error.h"
#include "model/app_settings.h"
#include "model/json.h"
#include "model/output_rules.h"
#include "model/store.h"
#include "model/video_formats.h"
#include "outputs/encoder/sink.h"
#include "model/text.h"
#include "outputs/outputs.h"
#include "outputs/recording_profile.h"
#include "outputs/srt_output_url.h"
#include "outputs/stream_targets.h"
#include "sources/url_redaction.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace kvn {

namespace {

const char* kNoEngine = "SRT is not supported by the installed FFmpeg. Install an FFmpeg build with libsrt (or the "
                        "libsrt library) to use SRT outputs.";
const char* kNoAddress =
    "no address to call: enter it in Settings \u25B8 Outputs / NDI / OMT / SRT \u25B8 SRT settings (or choose Listener)";

}  // namespace

std::string srtOutputUrl(const SrtOutputSettings& srt, const std::string& host)
{
    std::string url = "srt://" + host + ":" + std::to_string(srt.port) + "?mode=" + percentEncode(lower(srt.type))
                      + "&latency=" + std::to_string(std::int64_t(srt.latency) * 1000) + "&pkt_size=1316";
    if (!srt.passphrase.empty())
        url += "&passphrase=" + percentEncode(srt.passphrase) + "&pbkeylen=" + std::to_string(srt.keyLength);
    if (!srt.streamId.empty())
        url += "&streamid=" + percentEncode(srt.streamId);
    return url;
}

std::string srtOutputSignature(const OutputsSettings& outputs, int index)
{
    if (index < 0 || index >= int(outputs.slots.size()))
        return {};
    const OutputSlot& slot = outputs.slots[std::size_t(index)];
    if (!slot.srt && !slot.srtSettings.enabled)
        return {};
    return Json(slot.srtSettings).dump() + "|" + slot.resolution + "|" + slot.audioChannels + "|"
           + (slot.boost20db ? "+20" : "");
}

std::string Outputs::srtEngineName()
{
    if (enc::hasProtocol("srt", true))
        return "ffmpeg";
    return SrtSocket::available() ? "libsrt" : std::string();
}

void Outputs::startSrtOutput(std::optional<int> index)
{
    const std::string engine = srtEngineName();
    if (engine.empty())
        throw ApiError(kNoEngine);
    const AppSettings settings = store().settings;
    const RateFraction rate = rateFraction(videoFormatRate(settings.display.frameRate));
    const double fps = double(rate.num) / rate.den;
    int started = 0;
    for (int i = 0; i < 8 && i < int(settings.outputs.slots.size()); ++i) {
        const OutputSlot& slot = settings.outputs.slots[std::size_t(i)];
        const SrtOutputSettings& srt = slot.srtSettings;
        if (index ? *index != i : !(slot.srt || srt.enabled))
            continue;
        if (hasSession("srt", i))
            continue;
        const std::string label = "SRT Output " + std::to_string(i + 1);
        const std::string mode = lower(srt.type);
        if (mode != "listener" && srt.hostname.empty()) {
            if (index)
                throw ApiError(kNoAddress);
            log(label + ": " + kNoAddress);
            continue;
        }
        const std::string host = srt.hostname.empty() ? "0.0.0.0" : srt.hostname;
        rememberSecret(srt.passphrase);

        enc::SinkParams sink;
        sink.format = "mpegts";
        sink.live = true;
        sink.reconnect = true;
        sink.maxLagSeconds = 5;
        sink.tag = i;
        sink.label = label;
        sink.target = "srt://" + host + ":" + std::to_string(srt.port) + " (" + srt.type + ")";
        if (engine == "ffmpeg") {
            sink.url = srtOutputUrl(srt, host);
            sink.protocolOptions["protocol_whitelist"] = "srt";
        } else {
            sink.srtNative = true;
            sink.srt = SrtSettings{mode, host, srt.port, srt.latency, srt.passphrase, srt.keyLength, srt.streamId};
            sink.url = sink.target;
        }

        const SrtEncoding encoding = srtEncoding(srt);
        enc::VideoParams video;
        video.codec = encoding.codec == "HEVC" ? "hevc" : "h264";
        video.profile = "main";
        video.bitrateKbps = encoding.videoKbps;
        video.hardware = encoding.hwEncoder;
        video.lowPower = encoding.lowPower;
        video.cbr = encoding.cbr;
        video.gopSeconds = srt.keyframe > 0 ? srt.keyframe : 2;
        video.lowLatency = true;
        video.fpsNum = rate.num;
        video.fpsDen = rate.den;
        if (slot.resolution == "HD720") {
            video.width = 1280;
            video.height = 720;
        } else if (slot.resolution == "HD1080") {
            video.width = 1920;
            video.height = 1080;
        } else if (slot.resolution == "SD") {
            const bool pal = std::abs(fps - 25) <= 0.1 || std::abs(fps - 50) <= 0.1;
            video.width = 720;
            video.height = pal ? 576 : 480;
        } else {
            const PictureSize size = parseSize(settings.display.outputSize, 1920, 1080);
            video.width = size.width;
            video.height = size.height;
        }

        const std::string audioSource = slot.audioChannels.empty() ? "Master" : slot.audioChannels;
        enc::AudioParams audio;
        audio.codec = "aac";
        audio.channels = audioSourceChannels(audioSource);
        audio.bitrateKbps = encoding.audioKbps;
        audio.channelMode = srt.splitStereo || audio.channels > 2 ? 0 : 1;
        audio.gain = slot.boost20db ? 10.0f : 1.0f;

        const std::string viewSource = "Output " + std::to_string(i + 1);
        const auto entry =
            createSession("srt", i, label, video, audio, audioSource, viewKindFor(viewSource, 0), {sink});
        entry->source = slot.source;
        entry->viewSource = viewSource;
        entry->audio = audioSource;
        entry->resolution = std::to_string(video.width) + "x" + std::to_string(video.height);
        entry->codec = encoding.codec + " " + std::to_string(encoding.videoKbps) + " kbps";
        entry->target = sink.target;
        ++started;
        log(label + ": " + sink.target + (engine == "libsrt" ? " via libsrt" : ""));
    }
    refreshFlags();
    if (!index && started == 0 && !hasSession("srt", -1))
        throw ApiError("No SRT output is enabled (Settings \u25B8 Outputs / NDI / OMT / SRT)");
}

void Outputs::stopSrtOutput(std::optional<int> index)
{
    for (const std::shared_ptr<Entry>& entry : sessionsOfKind("srt"))
        if (!index || entry->index == *index)
            stopSession(entry);
    refreshFlags();
}

void Outputs::syncSrtOutputs()
{
    const OutputsSettings outputs = store().settings.outputs;
    for (int i = 0; i < 8; ++i) {
        const std::string signature = srtOutputSignature(outputs, i);
        if (signature == srtSignatures_[std::size_t(i)])
            continue;
        srtSignatures_[std::size_t(i)] = signature;
        if (!srtFirstPassDone_)
            continue;
        try {
            if (hasSession("srt", i))
                stopSrtOutput(i);
            if (!signature.empty())
                startSrtOutput(i);
        } catch (const std::exception& error) {
            const std::string text = "SRT Output " + std::to_string(i + 1) + ": " + error.what();
            log(text);
            requestToast(QString::fromStdString(text), 6000);
        }
    }
    srtFirstPassDone_ = true;
}

}  // namespace kvn
