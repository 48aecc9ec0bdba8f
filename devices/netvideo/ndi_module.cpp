// Module "ndi": NDI inputs, the NDI functions, the list of discovered NDI
// sources and the tally of NDI inputs. An "NDI" input becomes an NdiSource,
// except one that names a desktop target, which the general factory makes a
// desktop capture.
#include "app/module_context.h"
#include "app/module_registry.h"
#include "devices/netvideo/ndi_discovery.h"
#include "devices/netvideo/ndi_functions.h"
#include "devices/netvideo/ndi_source.h"
#include "engine/engine.h"
#include "model/function_handlers.h"
#include "model/function_registry.h"
#include "model/input_state.h"
#include "sources/network_source_lists.h"
#include "sources/source_registry.h"

#include <QCoreApplication>
#include <QTimer>

namespace kvn {

namespace {
constexpr int kTallyRefreshMs = 500;
}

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
    QCoreApplication* app = QCoreApplication::instance();
    auto* tally = new QTimer(app);
    QObject::connect(engine, &Engine::tallyChanged, tally, [engine] { ndi::syncTally(*engine); });
    QObject::connect(tally, &QTimer::timeout, tally, [engine] { ndi::syncTally(*engine); });
    tally->start(kTallyRefreshMs);
    QObject::connect(app, &QCoreApplication::aboutToQuit, tally, [tally] {
        tally->stop();
        ndi::stopFinder();
    });
}

}  // namespace kvn
