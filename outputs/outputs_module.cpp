// The outputs module: brings up the output controller, offers its named
// functions, the red frame of the Output monitor while the programme is
// recorded, and the test harness entry points that drive sessions directly.
#include "app/module_registry.h"
#include "app/monitor_overlays.h"
#include "app/test_hooks.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "model/function_registry.h"
#include "model/function_call.h"
#include "model/input_state.h"
#include "model/json.h"
#include "model/production_state.h"
#include "model/store.h"
#include "outputs/encoder/session.h"
#include "outputs/encoder/sink.h"
#include "outputs/fullscreen_placement.h"
#include "outputs/output_functions.h"
#include "outputs/outputs.h"
#include "render/compositor.h"
#include "ui/main/fullscreen_menu.h"

#include <QPainter>
#include <QPen>
#include <nlohmann/json.hpp>

namespace kvn {

namespace {

template <class T> void take(const Json& object, const char* key, T& field)
{
    if (const auto at = object.find(key); at != object.end() && !at->is_null())
        field = at->get<T>();
}

enc::VideoParams videoParamsOf(const Json& j)
{
    enc::VideoParams config;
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

enc::AudioParams audioParamsOf(const Json& j)
{
    enc::AudioParams config;
    take(j, "enabled", config.enabled);
    take(j, "channels", config.channels);
    take(j, "codec", config.codec);
    take(j, "bitrateKbps", config.bitrateKbps);
    take(j, "channelMode", config.channelMode);
    take(j, "offsetMs", config.offsetMs);
    take(j, "gain", config.gain);
    return config;
}

enc::SinkParams sinkParamsOf(const Json& j)
{
    enc::SinkParams config;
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
std::string startSession(const std::string& arg)
{
    try {
        const Json j = parseJson(arg);
        std::vector<enc::SinkParams> sinks;
        for (const Json& sink : j.value("sinks", Json::array()))
            sinks.push_back(sinkParamsOf(sink));
        const auto entry = Outputs::instance().createSession(
            j.value("kind", std::string("record")), j.value("index", 0), j.value("name", std::string("Recording")),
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
std::string stopSessions(const std::string& id)
{
    Outputs& outputs = Outputs::instance();
    std::vector<std::shared_ptr<Outputs::Entry>> stopped;
    if (id.empty()) {
        for (const auto& info : outputs.sessions())
            stopped.push_back(outputs.find(info.id));
    } else if (auto entry = outputs.find(id)) {
        stopped.push_back(entry);
    } else {
        return errorAnswer("No output session " + id);
    }
    Json answer = Json::array();
    for (const auto& entry : stopped) {
        outputs.stopSession(entry);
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

// A cut to the input, and the master test tone from the GUI-thread turn in
// which the first frame showing the cut is handed to the compositor: the
// picture and the sound then change at the same moment. (A cut is drawn at
// the next frame, up to a frame period after the turn that made it.)
std::string cutTone(const std::string& input)
{
    Engine& engine = Engine::instance();
    try {
        engine.execute(makeFunctionCall("Cut", input));
    } catch (const std::exception& error) {
        return errorAnswer(error.what());
    }
    QObject::connect(
        &engine, &Engine::frameRendered, &engine,
        [&engine] {
            try {
                engine.execute(makeFunctionCall("AudioTestTone", {}, "Master,Tone"));
            } catch (const std::exception& error) {
                Outputs::instance().log(std::string("outputs.cutTone: ") + error.what());
            }
        },
        Qt::SingleShotConnection);
    return "ok";
}

std::string outputsLog(const std::string&) { return Outputs::instance().logLines().join('\n').toStdString(); }

// The length of a "New File Every" minute in ms, so that a test sees splits.
std::string splitMinute(const std::string& ms)
{
    Outputs::instance().setSplitMinuteMs(std::max(100, std::atoi(ms.c_str())));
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

std::string statsDocument(const std::string&) { return Outputs::instance().statsJson().toStdString(); }

// The compositor's counts a script reads: "labels" the multiview label
// pictures drawn, "presented" the frames the full-screen screens presented.
std::string compositorCount(const std::string& what)
{
    const Compositor* compositor = Engine::instance().devices().compositor();
    if (!compositor)
        return "no compositor";
    if (what == "labels")
        return std::to_string(compositor->multiviewLabelDraws());
    if (what == "presented")
        return std::to_string(compositor->screenFramesPresented());
    return "wants labels or presented";
}

// The production's output status fields as the state documents publish them.
std::string outputsStatus(const std::string&) { return Json(Store::instance().state.outputsStatus).dump(); }

// The input recordings as the input cards and the recording windows will
// start them: {"start"|"stop"|"probe": input number, title or key}; answers
// "ok", the probe's "true" or "false", or the error.
std::string inputRecording(const std::string& arg)
{
    try {
        const Json j = parseJson(arg);
        Outputs& outputs = Outputs::instance();
        const auto keyOf = [&j](const char* action) {
            const InputState* input = Engine::instance().resolveInput(j.value(action, std::string()), false);
            return input ? input->key : std::string();
        };
        if (j.contains("probe"))
            return recordingProbe() && recordingProbe()(keyOf("probe")) ? "true" : "false";
        if (j.contains("stop")) {
            outputs.stopInputRecording(keyOf("stop"));
            return "ok";
        }
        const std::string key = keyOf("start");
        if (key.empty())
            return errorAnswer("Input not found");
        outputs.startInputRecording(key);
        return "ok";
    } catch (const std::exception& error) {
        return errorAnswer(error.what());
    }
}

// The red frame of the Output monitor while Recording or Recording 2 runs.
void paintRecordingFrame(QPainter& painter, const QRectF& picture, bool isOutput)
{
    if (!isOutput || !recordingProbe() || !recordingProbe()("Output"))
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
    Outputs& outputs = Outputs::instance();
    outputs.init();
    // The top bar's Fullscreen menu names the display each output is set to.
    fullscreenScreenHook() = [](int output) { return fullscreenScreen(output); };
    if (context.functions)
        context.functions->add("Output", outputFunctions(outputs));
    recordingProbe() = [](const std::string& source) {
        if (source == "Output")
            return Engine::instance().store().state.outputsStatus.recording;
        return Outputs::instance().recordsInput(source);
    };
    registerMonitorOverlay("outputs.recording", &paintRecordingFrame);
    inputRecordingHook() = [](const std::string& key) { return Outputs::instance().recordsInput(key); };
    // The recording, streaming, MultiCorder and External windows register
    // their dialogs and the "externalInfo" window getter with those windows.
    context.dialogs.add({"outputSettings", [] { openDialog("outputSettings:0"); }});
    for (int n = 1; n <= 8; ++n)
        context.dialogs.add({"outputSettings" + std::to_string(n),
                             [n] { openDialog("outputSettings:" + std::to_string(n - 1)); }});
    context.testHooks.add({"outputs.session", &startSession});
    context.testHooks.add({"outputs.stop", &stopSessions});
    context.testHooks.add({"outputs.cutTone", &cutTone});
    context.testHooks.add({"outputs.log", &outputsLog});
    context.testHooks.add({"outputs.splitMinute", &splitMinute});
    context.testHooks.add({"outputs.hideProtocol", &hideProtocol});
    context.testHooks.add({"outputs.stats", &statsDocument});
    context.testHooks.add({"outputs.compositorCount", &compositorCount});
    context.testHooks.add({"outputs.status", &outputsStatus});
    context.testHooks.add({"outputs.inputRecording", &inputRecording});
}

}  // namespace kvn
