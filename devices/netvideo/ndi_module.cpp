// Module "ndi": NDI inputs, the NDI functions, the list of discovered NDI
// sources, the NDI senders with their statistics, and the tally of NDI
// inputs. An "NDI" input becomes an NdiSource, except one that names a
// desktop target, which the general factory makes a desktop capture.
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/output_probes.h"
#include "audio/audio_engine.h"
#include "devices/netvideo/ndi_discovery.h"
#include "devices/netvideo/ndi_functions.h"
#include "devices/netvideo/ndi_lib.h"
#include "devices/netvideo/ndi_sender.h"
#include "devices/netvideo/ndi_source.h"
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

constexpr int kTallyRefreshMs = 500;

using netout::OutputController;

OutputController* makeSenders(Engine& engine)
{
    OutputController::Factory factory = [&engine](const netout::SenderPlan& wanted, std::string* error) {
        const ndi::Lib* lib = ndi::runtimeOrError(error);
        return lib ? netout::makeNdiSender(lib, wanted, engine.devices().audioEngine()) : nullptr;
    };
    const netout::LibraryProbe runtime{.tried = &ndi::loadTried,
                                       .loadAside = &ndi::loadAside,
                                       .usable = [](std::string* error) { return ndi::runtimeOrError(error) != nullptr; }};
    return netout::makeSenderController(engine, "ndi", netout::Proto::Ndi, std::move(factory), runtime);
}

}  // namespace

KVN_MODULE(45, ndi)

void kvn_module_init_ndi(const ModuleContext& context)
{
    if (context.sources)
        context.sources->add("NDI", [](const InputState& input) -> std::unique_ptr<Source> {
            if (input.source.desktopSourceId && !input.source.desktopSourceId->empty())
                return nullptr;
            return std::make_unique<NdiSource>(input);
        });
    if (context.functions)
        context.functions->add("NDI", ndi::functionRegistrations());
    if (context.sourceLists)
        context.sourceLists->add({"NDI", &ndi::sourceNames});
    Engine* engine = context.engine;
    if (!engine)
        return;
    // The PTZ module offers the PTZ names it declines (an NDI camera steers itself).
    if (context.functionHandlers)
        context.functionHandlers->add(
            [engine](const std::string& name, const FunctionCall& call) { return ndi::handleFunction(*engine, name, call); });
    OutputController* senders = makeSenders(*engine);
    if (context.outputProbes)
        context.outputProbes->install(kNdiSenderStats,
                                      [controller = QPointer(senders)] { return netout::senderStatsOf(controller.data()); });
    auto* tally = new QTimer(senders);
    QObject::connect(engine, &Engine::tallyChanged, tally, [engine] { ndi::syncTally(*engine); });
    QObject::connect(tally, &QTimer::timeout, tally, [engine] { ndi::syncTally(*engine); });
    tally->start(kTallyRefreshMs);
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, tally, [tally] {
        tally->stop();
        ndi::stopFinder();
    });
}

}  // namespace kvn
