// Module "omt": OMT inputs, the OMT functions, the list of discovered OMT
// sources, the OMT senders with their statistics, and the tally of OMT
// inputs. An "OMT" input becomes an OmtSource, except one that names a
// desktop target, which the general factory makes a desktop capture.
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/output_probes.h"
#include "audio/audio_engine.h"
#include "devices/netvideo/omt_discovery.h"
#include "devices/netvideo/omt_functions.h"
#include "devices/netvideo/omt_lib.h"
#include "devices/netvideo/omt_sender.h"
#include "devices/netvideo/omt_source.h"
#include "devices/netvideo/sender_module.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "model/function_handlers.h"
#include "model/function_registry.h"
#include "model/input_state.h"
#include "sources/network_source_lists.h"
#include "sources/source_registry.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace kvn {

namespace {

// Period in milliseconds of the timer that syncs the tally again even when the engine has
// signalled no change.
constexpr int kOmtTallyRefreshMs = 500;

using netout::OutputController;

OutputController* makeOmtSenders(Engine& engine)
{
    // The factory keeps a reference to the engine, so the engine must outlive the controller that
    // holds it. Without a usable library it returns null and leaves the reason in *error.
    OutputController::Factory factory = [&engine](const netout::SenderPlan& wanted, std::string* error) {
        const omt::Lib* lib = omt::libraryOrError(error);
        return lib ? netout::makeOmtSender(lib, wanted, engine.devices().audioEngine()) : nullptr;
    };
    const netout::LibraryProbe library{.tried = &omt::loadTried,
                                       .loadAside = &omt::loadAside,
                                       .usable = [](std::string* error) { return omt::libraryOrError(error) != nullptr; }};
    return netout::makeSenderController(engine, "omt", netout::Proto::Omt, std::move(factory), library);
}

// A QPointer turns null when the controller is deleted, so senderStats then passes null on instead
// of a dangling pointer. It is null before the module's init as well.
QPointer<OutputController>& senderController()
{
    static QPointer<OutputController> controller;
    return controller;
}

}  // namespace

namespace omt {
std::vector<NetSenderStats> senderStats() { return netout::senderStatsOf(senderController().data()); }
}  // namespace omt

KVN_MODULE(46, omt)

void kvn_module_init_omt(const ModuleContext& context)
{
    if (context.sources)
        context.sources->add("OMT", [](const InputState& input) -> std::unique_ptr<Source> {
            // A desktopSourceId that is set but empty counts as none, and such an input still
            // becomes an OmtSource.
            if (input.source.desktopSourceId && !input.source.desktopSourceId->empty())
                return nullptr;
            return std::make_unique<OmtSource>(input);
        });
    if (context.functions)
        context.functions->add("OMT", omt::functionRegistrations());
    if (context.sourceLists)
        context.sourceLists->add({"OMT", &omt::sourceNames});
    // The registrations above work without an engine; everything below captures it or needs it.
    Engine* engine = context.engine;
    if (!engine)
        return;
    if (context.functionHandlers)
        context.functionHandlers->add(
            [engine](const std::string& name, const FunctionCall& call) { return omt::handleFunction(*engine, name, call); });
    OutputController* senders = makeOmtSenders(*engine);
    // Stored before the probe is installed, because the probe looks the controller up through this
    // pointer each time it runs.
    senderController() = senders;
    if (context.outputProbes)
        context.outputProbes->install(kOmtSenderStats, [] { return omt::senderStats(); });
    // The timer is a child of the controller and the context object of the three connections
    // below, so deleting the controller ends the timer and these connections together.
    auto* tally = new QTimer(senders);
    QObject::connect(engine, &Engine::tallyChanged, tally, [engine] { omt::syncTally(*engine); });
    QObject::connect(tally, &QTimer::timeout, tally, [engine] { omt::syncTally(*engine); });
    tally->start(kOmtTallyRefreshMs);
    // The timer stops before discovery does, so no timed tally sync follows once discovery is shut
    // down.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, tally, [tally] {
        tally->stop();
        omt::stopDiscovery();
    });
}

}  // namespace kvn
