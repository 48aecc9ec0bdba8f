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
#include "devices/netvideo/sender_controller.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "engine/frame_pacer.h"
#include "model/function_handlers.h"
#include "model/function_registry.h"
#include "model/input_state.h"
#include "sources/network_source_lists.h"
#include "sources/source_registry.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <utility>

namespace kvn {

namespace {

constexpr int kTallyRefreshMs = 500;

using netout::OutputController;

// The runtime for the senders, never waited for on the GUI thread: until
// the one load attempt has been made it is made aside, and the controller
// asked again once it is done.
bool ndiAvailable(const QPointer<OutputController>& controller, std::string* error)
{
    static bool asked = false;  // one attempt aside answers every later call
    if (!ndi::loadTried()) {
        if (std::exchange(asked, true))
            return false;
        ndi::loadAside([controller] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [controller] {
                    if (controller)
                        controller->refresh();
                },
                Qt::QueuedConnection);
        });
        return false;  // no reason yet: not known
    }
    return ndi::runtimeOrError(error) != nullptr;
}

std::vector<NetSenderStats> senderStats(const OutputController* controller)
{
    std::vector<NetSenderStats> out;
    if (!controller)
        return out;
    for (const OutputController::SenderStats& sender : controller->stats())
        out.push_back({sender.name, sender.stats.kbps, sender.stats.frames, sender.stats.dropped,
                       int(sender.stats.connections)});
    return out;
}

OutputController* makeSenders(Engine& engine)
{
    auto holder = std::make_shared<QPointer<OutputController>>();
    OutputController::Factory factory = [&engine](const netout::Spec& wanted, std::string* error) {
        const ndi::Lib* lib = ndi::runtimeOrError(error);
        return lib ? netout::makeNdiSender(lib, wanted, engine.devices().audioEngine()) : nullptr;
    };
    OutputController::Available available = [holder](std::string* error) { return ndiAvailable(*holder, error); };
    OutputController::Services services{.store = engine.store(),
                                        .views = &engine.views(),
                                        .compositor = [&engine] { return engine.devices().compositor(); },
                                        .frameRate = [&engine] { return engine.pacer().frameRate(); }};
    auto* controller = new OutputController(QCoreApplication::instance(), "ndi", netout::Proto::Ndi,
                                            std::move(factory), std::move(available), std::move(services));
    *holder = controller;
    return controller;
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
                                      [controller = QPointer(senders)] { return senderStats(controller.data()); });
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
