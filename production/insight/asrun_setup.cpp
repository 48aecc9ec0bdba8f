// The as-run half of the insight module's start-up: the seven "As-Run Log"
// functions, the dialogs and "Insight" window entries, the marker painter,
// the web route "asrun", the process log attached to the engine, and its
// clock for scripts (the test hook "asrun.clock").
#include "app/http_routes.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/monitor_overlays.h"
#include "app/test_hooks.h"
#include "app/write_judge.h"
#include "app/window_list.h"
#include "engine/engine.h"
#include "engine/engine_hooks.h"
#include "engine/frame_pacer.h"
#include "engine/function_context.h"
#include "engine/render_planner.h"
#include "model/api_error.h"
#include "model/function_registry.h"
#include "model/held_clock.h"
#include "model/store.h"
#include "production/insight/asrun_exports.h"
#include "production/insight/asrun_log.h"
#include "production/insight/insight.h"
#include "render/render_plan.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMetaObject>

#include <cstdio>

namespace kvn::insight {

namespace {

using enum FunctionParam;

const char* const kGroup = "As-Run Log";
const char* const kExportPrefix = "AsRunExport";

// The suffix does two jobs: it completes the function's name after kExportPrefix, and it is the
// key by which functions() finds the export kind.
struct ExportFunctionRow {
    std::string_view suffix;
    const char* help;
};

constexpr ExportFunctionRow kExportFunctions[] = {
    {"CSV", "Save the As-Run Log as CSV. Value = file (optional)"},
    {"EDL",
     "Save the program cuts as a CMX 3600 EDL. Value = file (optional), SelectedName = Recording / Stream / "
     "Session"},
    {"FCPXML",
     "Save the program cuts as FCPXML 1.9. Value = file (optional), SelectedName = Recording / Stream / "
     "Session"},
    {"Chapters",
     "Save YouTube chapters (markers + program changes). Value = file (optional), SelectedName = "
     "Recording / Stream / Session"},
    {"ScreenTime",
     "Save the screen-time report (CSV). Value = file (optional), SelectedName = Recording / Stream / "
     "Session"},
};

double wallMs() { return double(QDateTime::currentMSecsSinceEpoch()); }

// The log's wall clock, which a script holds still and moves on ("hold",
// "+<ms>", "" to run again) to judge the marker banner's 2 s on a busy machine.
HeldClock& logClock()
{
    // One clock for the whole process, created on first use. The log's `now` and the "asrun.clock"
    // hook both reach it here, so holding it from a script also holds the time the log sees.
    static HeldClock clock(&wallMs);
    return clock;
}

// The outputs' statistics, asked of "kvn.outputs" directly on this thread.
std::string outputStats()
{
    QObject* app = QCoreApplication::instance();
    QObject* outputs = app ? app->findChild<QObject*>(QStringLiteral("kvn.outputs")) : nullptr;
    QString text;
    // A direct connection runs statsJson before invokeMethod returns, so the text is already
    // filled in on the next line. No application, no such object or a failed call all give an
    // empty string.
    if (!outputs || !QMetaObject::invokeMethod(outputs, "statsJson", Qt::DirectConnection, Q_RETURN_ARG(QString, text)))
        return {};
    return text.toStdString();
}

// Gives the log its view of the engine as a set of callbacks. They hold the engine by reference
// and ask it afresh at each call, so the engine must live for as long as the log may use them.
asrun::LogEnv engineEnv(Engine& engine)
{
    asrun::LogEnv env;
    env.store = &engine.store();
    env.now = [] { return logClock().nowMs(); };
    env.frameRate = [&engine] { return engine.pacer().frameRate(); };
    // Builds a complete render plan just to read its main transition, so each call costs that
    // much; no transition under way gives nullopt.
    env.mainTransition = [&engine]() -> std::optional<asrun::PlanTransition> {
        const RenderPlan plan = engine.planner().buildPlan();
        if (!plan.main.transition)
            return std::nullopt;
        return asrun::PlanTransition{plan.main.transition->stingerInput, plan.main.transition->effect};
    };
    // The manual T-bar always fades (engine/manual_tbar.cpp).
    env.tbarEffect = [] { return std::string("Fade"); };
    env.outputStats = &outputStats;
    env.execute = [&engine](const FunctionCall& call) { return engine.tryExecute(call); };
    return env;
}

// Runs one export function: picks the range from SelectedName, works out the target, obtains the
// held file, then produces the document and writes it. The file is held before the document is
// produced, so a refusal that throws there costs no export work.
void runExport(asrun::Log& log, const ExportKind& kind, FunctionContext& c)
{
    const FunctionCall& call = c.call;
    // An empty or unrecognised SelectedName means the last recording.
    const asrun::RangeKind range = asrun::parseRange(call.param("SelectedName"), asrun::RangeKind::LastRecording);
    // The label and extension come from the export kind, so one function body serves all the
    // formats.
    const std::string target = exportTarget(log, call.value(), kind.label, kind.extension);
    // Held and judged at the call as its caller; written beneath that folder.
    const HeldFile file = holdCallFile(c.engine.store(), c.engine.caller(),
                                       {.access = FileAccess::Write, .path = target, .ownFolder = exportFolder(log)});
    const std::string written = asrun::writeExportFile(file, target, produce(log, kind, range));
    std::printf("[asrun] exported %s\n", written.c_str());
    // Standard output is usually block-buffered when it goes to a pipe or file; the flush lets a
    // reader see the line at once.
    std::fflush(stdout);
}

// The file a caller names (none when the program names it), in the export
// folder unless absolute.
std::vector<FileUse> exportFiles(const asrun::Log& log, const FunctionCall& call)
{
    if (call.value().empty())
        return {};
    // Declares the same access and own folder that runExport asks for when it holds the file.
    return {{.access = FileAccess::Write, .path = exportPlace(log, call.value()), .ownFolder = exportFolder(log)}};
}

// Builds the registrations for two fixed functions and one per row of kExportFunctions. Their
// lambdas keep a reference to the log, which must therefore outlive the registry's use of them.
std::vector<FunctionRegistration> functions(asrun::Log& log)
{
    std::vector<FunctionRegistration> list = {
        {.name = "AddMarker",
         .help = "Add a marker to the As-Run Log (shown on the Output monitor, exported to EDL / FCPXML / chapters). "
                 "Value = optional text",
         .params = {Value},
         .run = [&log](FunctionContext& c) { log.addMarker(c.value); }},
        {.name = "AsRunLogClear",
         .help = "Clear the As-Run Log (the daily CSV file is kept)",
         .run = [&log](FunctionContext&) { log.clear(); }},
    };
    for (const ExportFunctionRow& row : kExportFunctions) {
        // Looked up once here, and the pointer is kept by the run lambda, which dereferences it
        // without a check. A suffix added to kExportFunctions therefore needs a matching export
        // kind.
        const ExportKind* kind = findExportKind(row.suffix, true);
        list.push_back({.name = kExportPrefix + std::string(row.suffix),
                        .help = row.help,
                        .params = {Value, SelectedName},
                        .run = [&log, kind](FunctionContext& c) { runExport(log, *kind, c); },
                        .files = [&log](const FunctionCall& call) { return exportFiles(log, call); }});
    }
    return list;
}

}  // namespace

// Hooks the one process-wide log into the application. The engine, function registry, monitor
// overlays and engine hooks are optional, each skipped when null, while dialogs, windows, the
// route and the test hook are added regardless.
void initAsRun(const ModuleContext& context)
{
    asrun::Log& log = asrun::Log::instance();
    Engine* engine = context.engine;
    // The environment goes in before anything below can call the log, since the log reaches the
    // engine through it.
    if (engine)
        log.attach(engineEnv(*engine));
    if (context.functions)
        context.functions->add(kGroup, functions(log));
    context.dialogs.add({"asRunLog", [&log] { openAsRunLog(log, QStringLiteral("Log")); }});
    // A second name for the same page as "asRunLog"; both open the window on "Log".
    context.dialogs.add({"asrun", [&log] { openAsRunLog(log, QStringLiteral("Log")); }});
    context.dialogs.add({"screenTime", [&log] { openAsRunLog(log, QStringLiteral("Screen Time")); }});
    context.dialogs.add({"youtubeChapters", [&log] { openYoutubeChapters(log, asrun::RangeKind::LastRecording); }});
    const QString group = QStringLiteral("Insight");
    context.windows.add({QStringLiteral("As-Run Log"), [&log] { openAsRunLog(log, QStringLiteral("Log")); }, group});
    context.windows.add(
        {QStringLiteral("Screen Time Report"), [&log] { openAsRunLog(log, QStringLiteral("Screen Time")); }, group});
    context.windows.add({QStringLiteral("YouTube Chapters"),
                         [&log] { openYoutubeChapters(log, asrun::RangeKind::LastRecording); }, group});
    context.windows.add({QStringLiteral("Add Marker"),
                         [&log] {
                             // The marker is added through the engine as an ordinary AddMarker
                             // call, not directly on the log, so it takes the same way as a call
                             // from elsewhere. With no engine attached here, `execute` may be
                             // unset and the entry then does nothing.
                             if (log.env().execute)
                                 log.env().execute(makeFunctionCall("AddMarker"));
                         },
                         group});
    if (context.monitorOverlays)
        context.monitorOverlays->add({"asrunMarker", [&log](QPainter& painter, const QRectF& rect, bool isOutput) {
                                          paintMarkerOverlay(log, painter, rect, isOutput);
                                      }});
    context.httpRoutes.add({"asrun", [&log](const HttpRequest& request) { return asRunRoute(log, request); }});
    context.testHooks.add({"asrun.clock", [](const std::string& arg) { return logClock().command(arg); }});
    // Without an engine there are no frames to capture and no calls to observe, so the log is not
    // started; the entries added above remain.
    if (!engine)
        return;
    // The application object as context makes the capture run on its thread, even if the frame is
    // signalled from another one, and ends the connection when that object goes.
    QObject::connect(engine, &Engine::frameRendered, QCoreApplication::instance(), [&log] { log.capture(); });
    // Events still waiting for their order go out with the session.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [&log] { log.tellAll(); });
    // Passes the engine's function calls on to the log, which decides in onFunction what to do
    // with them.
    if (context.engineHooks)
        context.engineHooks->functionObservers.push_back([&log](const FunctionCall& call) { log.onFunction(call); });
    // Started last, once the environment, the frame capture, the quit handler and the observer are
    // in place.
    log.start();
}

}  // namespace kvn::insight
