// Module "replay" (55): the instant replay's engine, wired into the process
// engine, and its test hooks: "replay.recorders" (every recorder's files,
// records and times), "replay.lookup" ({"camera", "times"}: the record
// each time finds) and "replay.export" ({"camera", "in", "out", "mode",
// "path"}: a clip export run on the spot, with its error and frame times).
#include "app/fly_worker_hooks.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/test_hooks.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "replay/camera_recorder.h"
#include "replay/clip_export.h"
#include "replay/fly_worker.h"
#include "replay/replay_engine.h"
#include "model/json.h"

#include <QString>

#include <algorithm>
#include <nlohmann/json.hpp>

namespace kvn {

namespace {

std::string lookupHook(const ReplayEngine& replay, const std::string& arg)
{
    const nlohmann::json request = kvn::tryParseJson(arg);
    if (!request.is_object() || !request.value("camera", nlohmann::json()).is_number_integer() ||
        !request.value("times", nlohmann::json()).is_array())
        return "error: wants {\"camera\": n, \"times\": [ms, ...]}";
    const std::shared_ptr<CameraRecorder> camera = replay.recorder(request["camera"].get<int>());
    if (!camera)
        return "error: no such camera";
    nlohmann::json found = nlohmann::json::array();
    for (const nlohmann::json& time : request["times"]) {
        VideoIndexRecord record;
        if (time.is_number() && camera->lookup(time.get<double>(), record))
            found.push_back({{"time", record.time}, {"offset", record.offset}, {"length", record.length}});
        else
            found.push_back(nullptr);
    }
    return found.dump();
}

std::string exportHook(const ReplayEngine& replay, const std::string& arg)
{
    const nlohmann::json request = kvn::tryParseJson(arg);
    if (!request.is_object() || !request.value("camera", nlohmann::json()).is_number_integer() ||
        !request.value("path", nlohmann::json()).is_string())
        return "error: wants {\"camera\": n, \"in\": ms, \"out\": ms, \"mode\": 0..2, \"path\": text}";
    std::vector<double> times;
    const ReplayExportJob job{.recorder = replay.recorder(request["camera"].get<int>()),
                              .in = request.value("in", 0.0),
                              .out = request.value("out", 0.0),
                              .path = QString::fromStdString(request["path"].get<std::string>()),
                              .segments = {},
                              .times = &times,
                              .cancel = nullptr};
    QString error;
    const bool ok = job.run(ReplayExportMode(std::clamp(request.value("mode", 2), 0, 2)), {}, &error);
    return nlohmann::json{{"ok", ok}, {"error", error.toStdString()}, {"times", times}}.dump();
}

}  // namespace

}  // namespace kvn

KVN_MODULE(55, replay)

void kvn_module_init_replay(const kvn::ModuleContext& context)
{
    if (!context.engine)
        return;
    kvn::ReplayEngine& replay = kvn::ReplayEngine::instance();
    replay.init(*context.engine);
    kvn::FlyWorker::instance().attach(&context.engine->store());
    kvn::setFlyWorkerStatusProvider([] { return kvn::FlyWorker::instance().statusText().toStdString(); });
    if (context.functions) {
        context.functions->add("Replay", replay.functionRegistrations());
        // Names beyond the listed ones ("ReplaySelectEvents25"), every
        // replay name while the show has no Replay input, and the replay
        // names nothing performs, which are not found (rather than left to
        // the stand-ins of modules this program lacks).
        context.functions->addFamily(kvn::CallFamilyStep([&replay](const kvn::FunctionCall& call) {
            const std::string name = call.function();
            if (replay.handle(name, call))
                return true;
            if (name.starts_with("Replay"))
                throw kvn::ApiError("Function not found: " + name);
            return false;
        }));
    }
    context.testHooks.add({"replay.recorders", [&replay](const std::string&) { return replay.recordersJson(); }});
    context.testHooks.add({"replay.lookup", [&replay](const std::string& arg) { return kvn::lookupHook(replay, arg); }});
    context.testHooks.add({"replay.export", [&replay](const std::string& arg) { return kvn::exportHook(replay, arg); }});
}
