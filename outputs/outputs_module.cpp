// The outputs module: brings up the output controller, offers its named
// functions, the red frame of the Output monitor while the programme is
// recorded, and the test harness entry points that drive sessions directly.
#include "app/module_registry.h"
#include "app/monitor_overlays.h"
#include "app/output_probes.h"
#include "app/test_hooks.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "model/function_registry.h"
#include "model/function_call.h"
#include "model/input_state.h"
#include "model/json.h"
#include "model/production_state.h"
#include "model/store.h"
#include "outputs/encoder/encoder_choice.h"
#include "outputs/encoder/session.h"
#include "outputs/encoder/sink.h"
#include "outputs/fullscreen_placement.h"
#include "outputs/output_functions.h"
#include "outputs/outputs.h"
#include "outputs/windows/recording_windows.h"
#include "render/compositor.h"

#include <QPainter>
#include <QPen>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace kvn {

namespace {

template <class T> void take(const Json& object, const char* key, T& field)
{
    if (const auto at = object.find(key); at != object.end() && !at->is_null())
        field = at->get<T>();
}

enc::VideoSpec videoParamsOf(const Json& j)
{
    enc::VideoSpec config;
    int enabled = config.enabled;
    if (const auto at = j.find("enabled"); at != j.end())
        enabled = at->is_boolean() ? int(at->get<bool>()) : at->get<int>();
    config.enabled = enabled;
    take(j, "width", config.width);
    take(j, "height", config.height);
    take(j, "captureWidth", config.captureWidth);
    take(j, "captureHeight", config.captureHeight);
    take(j, "cropX", config.cropX);
    take(j, "cropY", config.cropY);
    take(j, "fpsNum", config.fpsNum);
    take(j, "fpsDen", config.fpsDen);
    take(j, "codec", config.codec);
    take(j, "hardware", config.hardware);
    take(j, "bitrateKbps", config.bitrateKbps);
    take(j, "cbr", config.cbr);
    take(j, "gopSeconds", config.gopSeconds);
    take(j, "noSceneCut", config.noSceneCut);
    take(j, "queueDepth", config.queueDepth);
    take(j, "profile", config.profile);
    take(j, "preset", config.preset);
    take(j, "threads", config.threads);
    take(j, "proresProfile", config.proresProfile);
    take(j, "encoders", config.encoders);
    return config;
}

enc::AudioSpec audioParamsOf(const Json& j)
{
    enc::AudioSpec config;
    take(j, "enabled", config.enabled);
    take(j, "channels", config.channels);
    take(j, "codec", config.codec);
    take(j, "bitrateKbps", config.bitrateKbps);
    take(j, "channelMode", config.channelMode);
    take(j, "offsetMs", config.offsetMs);
    take(j, "gain", config.gain);
    return config;
}

enc::SinkSpec sinkParamsOf(const Json& j)
{
    enc::SinkSpec config;
    take(j, "url", config.url);
    take(j, "format", config.format);
    take(j, "target", config.target);
    take(j, "label", config.label);
    take(j, "tag", config.tag);
    take(j, "delaySeconds", config.delaySeconds);
    take(j, "muxerOptions", config.muxerOptions);
    return config;
}

ViewKind viewOf(const Json& j)
{
    ViewKind view;
    int kind = int(view.kind);
    take(j, "kind", kind);
    view.kind = ViewKind::Kind(kind);
    take(j, "name", view.name);
    take(j, "number", view.number);
    return view;
}

std::string errorAnswer(const std::string& text) { return Json{{"error", text}}.dump(); }

// {"kind", "index", "name", "video", "audio", "audioSource", "view", "sinks", "file"} → {"id"}.
std::string startSession(Outputs& outputs, const std::string& arg)
{
    try {
        const Json j = parseJson(arg);
        const std::string kindName = j.value("kind", std::string());
        const std::optional<OutputKind> kind = kindName.empty() ? OutputKind::Recording : outputKindNamed(kindName);
        if (!kind)
            return errorAnswer("No output kind " + kindName);
        std::vector<enc::SinkSpec> sinks;
        for (const Json& sink : j.value("sinks", Json::array()))
            sinks.push_back(sinkParamsOf(sink));
        const auto entry = outputs.sessionList().create(
            *kind, j.value("index", 0), j.value("name", std::string("Recording")),
            videoParamsOf(j.value("video", Json::object())), audioParamsOf(j.value("audio", Json::object())),
            j.value("audioSource", std::string()), viewOf(j.value("view", Json::object())), sinks);
        entry->file = j.value("file", std::string());
        return Json{{"id", entry->id}}.dump();
    } catch (const std::exception& error) {
        return errorAnswer(error.what());
    }
}

// Stops the session of that id (every running one for an empty id), waits
// until its files are complete and answers its statistics.
std::string stopSessions(Outputs& outputs, const std::string& id)
{
    OutputSessions& sessions = outputs.sessionList();
    std::vector<std::shared_ptr<OutputEntry>> stopped;
    if (id.empty()) {
        stopped = sessions.running();
    } else if (auto entry = sessions.find(id)) {
        stopped.push_back(entry);
    } else {
        return errorAnswer("No output session " + id);
    }
    Json answer = Json::array();
    for (const auto& entry : stopped) {
        sessions.stop(entry);
        entry->session->join();
        const enc::SessionStats stats = entry->session->stats();
        answer.push_back({{"id", entry->id},
                          {"encoder", stats.encoder},
                          {"audioEncoder", stats.audioEncoder},
                          {"frames", stats.frames},
                          {"dropped", stats.dropped},
                          {"error", stats.error}});
    }
    return answer.dump();
}

// The length of a "New File Every" minute in ms, so that a test sees splits.
std::string splitMinute(Outputs& outputs, const std::string& ms)
{
    outputs.setSplitMinuteMs(std::max(100, std::atoi(ms.c_str())));
    return "ok";
}

// Hides an FFmpeg output protocol (the argument's name), so that a script
// sees the program's own path; an empty argument shows FFmpeg's list again.
std::string hideProtocol(const std::string& name)
{
    if (name.empty())
        enc::setProtocolProbe({});
    else
        enc::setProtocolProbe([name](const std::string& protocol, bool output) {
            return protocol != name && enc::ffmpegHasProtocol(protocol, output);
        });
    return "ok";
}

// The compositor's counts a script reads: "labels" the multiview label
// pictures drawn, "presented" the frames the full-screen screens presented,
// "presentedFrame" the number of the newest frame one presented and "frame"
// the number of the newest frame begun (a frame numbered past it is drawn
// after a change made now).
std::string compositorCount(Engine& engine, const std::string& what)
{
    const Compositor* compositor = engine.devices().compositor();
    if (!compositor)
        return "no compositor";
    if (what == "labels")
        return std::to_string(compositor->multiviewLabelDraws());
    if (what == "presented")
        return std::to_string(compositor->screenFramesPresented());
    if (what == "presentedFrame")
        return std::to_string(compositor->screenNewestFramePresented());
    if (what == "frame")
        return std::to_string(compositor->frameCounter());
    return "wants labels, presented, presentedFrame or frame";
}

// Whether the programme ("Output") or an input (by key) is being recorded.
bool recordsSource(const Engine& engine, Outputs& outputs, const std::string& source)
{
    if (source == "Output")
        return engine.store().state.outputsStatus.recording;
    return outputs.recordsInput(source);
}

// The input recordings as the input cards and the recording windows will
// start them: {"start"|"stop"|"probe": input number, title or key}; answers
// "ok", the probe's "true" or "false", or the error.
std::string inputRecording(Engine& engine, Outputs& outputs, const std::string& arg)
{
    try {
        const Json j = parseJson(arg);
        const auto keyOf = [&j, &engine](const char* action) {
            const InputState* input = engine.resolveInput(j.value(action, std::string()), false);
            return input ? input->key : std::string();
        };
        if (j.contains("probe"))
            return recordsSource(engine, outputs, keyOf("probe")) ? "true" : "false";
        MultiCorder& recordings = outputs.multiCorder();
        if (j.contains("stop")) {
            recordings.stopInputRecording(keyOf("stop"));
            return "ok";
        }
        const std::string key = keyOf("start");
        if (key.empty())
            return errorAnswer("Input not found");
        recordings.startInputRecording(key);
        return "ok";
    } catch (const std::exception& error) {
        return errorAnswer(error.what());
    }
}

// The red frame of the Output monitor while Recording or Recording 2 runs.
void paintRecordingFrame(QPainter& painter, const QRectF& picture, bool recording)
{
    if (!recording)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(QStringLiteral("#FF2A2A")), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRect(picture.adjusted(1, 1, -1, -1));
    painter.restore();
}

}  // namespace

KVN_MODULE(40, outputs)

void kvn_module_init_outputs(const ModuleContext& context)
{
    Engine* engine = context.engine;
    if (!engine)
        return;
    Outputs& outputs = Outputs::init(*engine);
    // The top bar's Fullscreen menu names the display each output is set to.
    if (context.outputProbes)
        context.outputProbes->install(kFullscreenScreen, [engine](int output) {
            return fullscreenScreen(engine->store().settings.display.fullscreen, output);
        });
    if (context.functions)
        context.functions->add("Output", outputFunctions(outputs));
    if (context.outputProbes) {
        context.outputProbes->install(kRecordingProbe, [engine, &outputs](const std::string& source) {
            return recordsSource(*engine, outputs, source);
        });
        context.outputProbes->install(kInputRecordingProbe,
                                      [&outputs](const std::string& key) { return outputs.recordsInput(key); });
        // Probed from start-up, so that the windows know before they open.
        outputs.encoderAvailability();
        context.outputProbes->install(kHardwareEncoderProbe, []() -> std::optional<bool> {
            std::optional<enc::HardwareEncoders> names;
            if (!enc::cachedHardwareEncoders(&names) || !names)
                return std::nullopt;
            return !names->first.empty() || !names->second.empty();
        });
    }
    if (context.monitorOverlays)
        context.monitorOverlays->add(
            {"outputs.recording", [engine](QPainter& painter, const QRectF& picture, bool isOutput) {
                 paintRecordingFrame(painter, picture, isOutput && engine->store().state.outputsStatus.recording);
             }});
    registerRecordingWindows(context, *engine, outputs);
    // The MultiCorder window registers its dialogs with that window.
    context.dialogs.add({"outputSettings", [] { openDialog("outputSettings:0"); }});
    for (int n = 1; n <= 8; ++n)
        context.dialogs.add({"outputSettings" + std::to_string(n),
                             [n] { openDialog("outputSettings:" + std::to_string(n - 1)); }});
    context.testHooks.add(
        {"outputs.session", [&outputs](const std::string& arg) { return startSession(outputs, arg); }});
    context.testHooks.add({"outputs.stop", [&outputs](const std::string& id) { return stopSessions(outputs, id); }});
    context.testHooks.add(
        {"outputs.log", [&outputs](const std::string&) { return outputs.log().lines().join('\n').toStdString(); }});
    context.testHooks.add(
        {"outputs.splitMinute", [&outputs](const std::string& ms) { return splitMinute(outputs, ms); }});
    context.testHooks.add({"outputs.hideProtocol", &hideProtocol});
    // What the hardware encoder probe found: {"probed", "h264", "hevc"}.
    context.testHooks.add({"outputs.hardwareEncoders", [](const std::string&) {
                               std::optional<enc::HardwareEncoders> names;
                               const bool probed = enc::cachedHardwareEncoders(&names) && names;
                               return nlohmann::json{{"probed", probed},
                                                     {"h264", probed ? names->first : ""},
                                                     {"hevc", probed ? names->second : ""}}
                                   .dump();
                           }});
    // Holds up each picture's encoding by the given milliseconds (0: off).
    context.testHooks.add({"outputs.encodeDelay", [](const std::string& ms) {
                               enc::setTestEncodeDelayMs(std::atoi(ms.c_str()));
                               return std::string("ok");
                           }});
    context.testHooks.add(
        {"outputs.stats", [&outputs](const std::string&) { return outputs.statsJson().toStdString(); }});
    context.testHooks.add(
        {"outputs.compositorCount", [engine](const std::string& what) { return compositorCount(*engine, what); }});
    // The production's output status fields as the state documents publish them.
    context.testHooks.add(
        {"outputs.status", [engine](const std::string&) { return Json(engine->store().state.outputsStatus).dump(); }});
    context.testHooks.add({"outputs.inputRecording", [engine, &outputs](const std::string& arg) {
                               return inputRecording(*engine, outputs, arg);
                           }});
}

}  // namespace kvn
