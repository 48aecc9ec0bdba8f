/*
 * Builds the SRT senders from the stored output slots and keeps them in step with the settings. A
 * start picks the engine, turns a slot into a sink, a video and an audio specification, and hands
 * them to the shared session list, which holds what is running. sync() compares a remembered
 * signature for each slot with a fresh one and stops, starts or restarts only where they differ.
 * The connection check passes sink states to the link watch, whose last answer writeStatus() then
 * reports.
 */
#include "outputs/srt_outputs.h"
#include "app/startup_hooks.h"
#include "engine/view_names.h"
#include "model/api_error.h"
#include "model/app_settings.h"
#include "model/json.h"
#include "model/output_rules.h"
#include "model/outputs_status.h"
#include "model/store.h"
#include "model/video_formats.h"
#include "outputs/encoder/sink.h"
#include "model/text.h"
#include "outputs/outputs_log.h"
#include "outputs/encoder/session.h"
#include "outputs/recording_profile.h"
#include "outputs/srt_output_url.h"
#include "outputs/stream_targets.h"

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
    // The setting is multiplied by 1000 because the address takes microseconds: 120 becomes
    // latency=120000. It is widened to 64 bits first so that a large value does not overflow an
    // int. 1316 bytes are seven MPEG-TS packets of 188.
    std::string url = "srt://" + host + ":" + std::to_string(srt.port) + "?mode=" + percentEncode(lower(srt.type))
                      + "&latency=" + std::to_string(std::int64_t(srt.latency) * 1000) + "&pkt_size=1316";
    // The key length goes only with a passphrase, since it means nothing without encryption.
    if (!srt.passphrase.empty())
        url += "&passphrase=" + percentEncode(srt.passphrase) + "&pbkeylen=" + std::to_string(srt.keyLength);
    if (!srt.streamId.empty())
        url += "&streamid=" + percentEncode(srt.streamId);
    return url;
}

// The picture source is not part of the text, so changing it causes no restart;
// Outputs::followSources() moves the running session instead. An index outside the slots gives an
// empty text, which makes sync() stop an output whose slot is gone.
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

SrtOutputs::SrtOutputs(const SessionFamilyParts& parts) : parts_(parts) {}

// FFmpeg is preferred; the libsrt socket is asked about only when FFmpeg lacks the protocol.
std::string SrtOutputs::engineName()
{
    if (enc::hasProtocol("srt", true))
        return "ffmpeg";
    return SrtSocket::available() ? "libsrt" : std::string();
}

// Given an index, the output starts even if neither of its SRT switches is on, and a missing
// address throws. Without one, only switched-on slots are taken, and a slot lacking an address is
// logged and passed over so that the others still start.
void SrtOutputs::start(std::optional<int> index)
{
    const std::string engine = engineName();
    if (engine.empty())
        throw ApiError(kNoEngine);
    const AppSettings settings = parts_.store.settings;
    const RateFraction rate = rateFraction(videoFormatRate(settings.display.frameRate));
    // Used only to choose the SD height below; the encoder gets the exact fraction, such as
    // 30000/1001.
    const double fps = double(rate.num) / rate.den;
    int started = 0;
    for (int i = 0; i < 8 && i < int(settings.outputs.slots.size()); ++i) {
        const OutputSlot& slot = settings.outputs.slots[std::size_t(i)];
        const SrtOutputSettings& srt = slot.srtSettings;
        if (index ? *index != i : !(slot.srt || srt.enabled))
            continue;
        // A running output is left alone, so new settings take effect only if stop() comes first,
        // as in sync().
        if (parts_.sessions.has(OutputKind::Srt, i))
            continue;
        const std::string label = "SRT Output " + std::to_string(i + 1);
        const std::string mode = lower(srt.type);
        // Every mode except listener needs a host to reach; a listener may leave it empty and then
        // listens on all interfaces.
        if (mode != "listener" && srt.hostname.empty()) {
            if (index)
                throw ApiError(kNoAddress);
            parts_.log.add(label + ": " + kNoAddress);
            continue;
        }
        const std::string host = srt.hostname.empty() ? "0.0.0.0" : srt.hostname;

        enc::SinkSpec sink;
        sink.format = "mpegts";
        sink.live = true;
        sink.reconnect = true;
        sink.maxLagSeconds = 5;
        // The slot index travels with the sink, and checkConnections() reads it back from the
        // sink's statistics.
        sink.tag = i;
        sink.label = label;
        // This text is logged and kept in the session entry, so the passphrase and stream id are
        // left out of it.
        sink.target = "srt://" + host + ":" + std::to_string(srt.port) + " (" + srt.type + ")";
        if (engine == "ffmpeg") {
            sink.url = srtOutputUrl(srt, host);
            sink.protocolOptions["protocol_whitelist"] = "srt";
        } else {
            // The native socket takes its settings as plain fields, without percent-encoding, so
            // the address here is only the display text.
            sink.srtNative = true;
            sink.srt = SrtSettings{mode, host, srt.port, srt.latency, srt.passphrase, srt.keyLength, srt.streamId};
            sink.url = sink.target;
        }

        const SrtEncoding encoding = srtEncoding(srt);
        enc::VideoSpec video;
        video.codec = encoding.codec == "HEVC" ? "hevc" : "h264";
        video.profile = "main";
        video.bitrateKbps = encoding.videoKbps;
        video.hardware = encoding.hwEncoder;
        video.lowPower = encoding.lowPower;
        video.cbr = encoding.cbr;
        // A key-frame interval of zero or less falls back to 2 seconds.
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
            // Rates within 0.1 of 25 or 50 get 576 lines and all others 480: 29.97 gives 720x480.
            // The tolerance absorbs rounding in the rate.
            const bool pal = std::abs(fps - 25) <= 0.1 || std::abs(fps - 50) <= 0.1;
            video.width = 720;
            video.height = pal ? 576 : 480;
        } else {
            // Any other resolution text, an empty one included, follows the programme's output
            // size.
            const PictureSize size = parseSize(settings.display.outputSize, 1920, 1080);
            video.width = size.width;
            video.height = size.height;
        }

        const std::string audioSource = slot.audioChannels.empty() ? "Master" : slot.audioChannels;
        enc::AudioSpec audio;
        audio.codec = "aac";
        audio.channels = audioSourceChannels(audioSource);
        audio.bitrateKbps = encoding.audioKbps;
        audio.channelMode = srt.splitStereo || audio.channels > 2 ? 0 : 1;
        // 20 dB is a tenfold amplitude, as 10^(20/20) = 10.
        audio.gain = slot.boost20db ? 10.0f : 1.0f;

        const std::string viewSource = "Output " + std::to_string(i + 1);
        const auto entry =
            parts_.sessions.create(OutputKind::Srt, i, label, video, audio, audioSource, parts_.views(viewSource), {sink});
        entry->source = slot.source;
        // followSources() parses this name to find the slot again: "Output 3" leads to slots[2],
        // so its form must stay in step with numberedOutput().
        entry->viewSource = viewSource;
        entry->audio = audioSource;
        entry->resolution = std::to_string(video.width) + "x" + std::to_string(video.height);
        entry->codec = encoding.codec + " " + std::to_string(encoding.videoKbps) + " kbps";
        entry->target = sink.target;
        ++started;
        parts_.log.add(label + ": " + sink.target + (engine == "libsrt" ? " via libsrt" : ""));
    }
    parts_.statusChanged();
    // Starting all outputs is an error only if none was started and none was already running. A
    // call for one output that already runs ends quietly.
    if (!index && started == 0 && !parts_.sessions.has(OutputKind::Srt, -1))
        throw ApiError("No SRT output is enabled (Settings \u25B8 Outputs / NDI / OMT / SRT)");
}

// Finding nothing to stop is no error, and the status change is announced either way.
void SrtOutputs::stop(std::optional<int> index)
{
    for (const std::shared_ptr<OutputEntry>& entry : parts_.sessions.ofKind(OutputKind::Srt))
        if (!index || entry->index == *index)
            parts_.sessions.stop(entry);
    parts_.statusChanged();
}

void SrtOutputs::sync()
{
    const OutputsSettings outputs = parts_.store.settings.outputs;
    for (int i = 0; i < 8; ++i) {
        const std::string signature = srtOutputSignature(outputs, i);
        if (signature == signatures_[std::size_t(i)])
            continue;
        // Remembered before the restart is tried, so a failing start is reported once and not
        // repeated on every pass; it is tried again when the settings next change.
        signatures_[std::size_t(i)] = signature;
        if (!firstPassDone_)
            continue;
        // Caught for each output separately, so one that cannot start does not keep the rest from
        // being updated.
        try {
            if (parts_.sessions.has(OutputKind::Srt, i))
                stop(i);
            // An empty signature means the output was switched off, so the stop above is all it
            // needs.
            if (!signature.empty())
                start(i);
        } catch (const std::exception& error) {
            const std::string text = "SRT Output " + std::to_string(i + 1) + ": " + error.what();
            parts_.log.add(text);
            requestToast(QString::fromStdString(text), 6000);
        }
    }
    firstPassDone_ = true;
}

void SrtOutputs::writeStatus(OutputsStatus& status) const
{
    // At least four entries are written, and a longer list keeps its length: 0 becomes 4, 6 stays
    // 6.
    status.srt.assign(std::max<std::size_t>(status.srt.size(), 4), false);
    for (std::size_t i = 0; i < status.srt.size(); ++i)
        status.srt[i] = parts_.sessions.has(OutputKind::Srt, int(i));
    // Connected peers as the connection notices last saw them.
    status.srtConnected.assign(status.srt.size(), false);
    // Also tied to the running flag, so a stopped output is not shown as connected by a state the
    // watch still remembers.
    for (std::size_t i = 0; i < status.srtConnected.size() && i < links_.srtConnected.size(); ++i)
        status.srtConnected[i] = status.srt[i] && links_.srtConnected[i];
}

bool SrtOutputs::checkConnections()
{
    std::vector<SrtLinkWatch::Output> outputs;
    for (const std::shared_ptr<OutputEntry>& entry : parts_.sessions.ofKind(OutputKind::Srt)) {
        if (!entry->session)
            continue;
        SrtLinkWatch::Output output{entry->index, {}};
        for (const enc::SinkStats& sink : entry->session->stats().sinks)
            output.sinks.push_back({sink.tag, sink.status});
        outputs.push_back(std::move(output));
    }
    std::vector<LinkNotice> notices;
    const bool changed =
        links_.check(outputs, [this](int i) { return parts_.sessions.has(OutputKind::Srt, i); }, notices);
    // Each notice is logged, but only one with a positive duration also pops up.
    for (const LinkNotice& notice : notices) {
        parts_.log.add(notice.text);
        if (notice.toastMs > 0)
            requestToast(QString::fromStdString(notice.text), notice.toastMs);
    }
    return changed;
}

}  // namespace kvn
