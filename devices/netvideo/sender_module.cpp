/*
 * Builds a sender controller from functions over the engine and copies its statistics into plain
 * rows. The availability test given to the controller starts the library's load attempt and
 * answers false until it is over. The end of the attempt queues a refresh of the controller, and
 * later tests pass on the library's own answer.
 */
#include "devices/netvideo/sender_module.h"

#include "app/output_probes.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "engine/frame_pacer.h"

#include <QCoreApplication>
#include <QPointer>
#include <memory>

namespace kvn::netout {

namespace {

// False with no reason while the attempt is not over: not known yet.
bool availableAside(const LibraryProbe& library, bool& asked, const QPointer<OutputController>& controller,
                    std::string* error)
{
    if (library.tried())
        return library.usable(error);
    // exchange returns the old value, so the first call starts the attempt and later ones only
    // answer false while it runs.
    if (!std::exchange(asked, true))
        library.loadAside([controller] {
            // The pointer is tested inside the queued call, on the application's thread, so a
            // controller destroyed in the meantime is skipped.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [controller] {
                    if (controller)
                        controller->refresh();
                },
                Qt::QueuedConnection);
        });
    return false;
}

}  // namespace

OutputController* makeSenderController(Engine& engine, const std::string& kind, Proto proto,
                                       OutputController::Factory factory, LibraryProbe library)
{
    // The test is built before the controller it refreshes, so it shares this holder, which is
    // filled once the controller exists.
    auto holder = std::make_shared<QPointer<OutputController>>();
    auto asked = std::make_shared<bool>(false);  // one attempt aside answers every later call
    OutputController::Available available = [holder, asked, library](std::string* error) {
        return availableAside(library, *asked, *holder, error);
    };
    // The functions hold the engine by reference, so it must outlive their last call.
    OutputController::Services services{.store = engine.store(),
                                        .views = &engine.views(),
                                        .compositor = [&engine] { return engine.devices().compositor(); },
                                        .frameRate = [&engine] { return engine.pacer().frameRate(); }};
    auto* controller = new OutputController(QCoreApplication::instance(), kind, proto, std::move(factory),
                                            std::move(available), std::move(services));
    *holder = controller;
    return controller;
}

std::vector<NetSenderStats> senderStatsOf(const OutputController* controller)
{
    std::vector<NetSenderStats> out;
    if (!controller)
        return out;
    for (const OutputController::SenderStats& sender : controller->stats())
        out.push_back({sender.name, sender.stats.kbps, sender.stats.frames, sender.stats.dropped,
                       int(sender.stats.connections)});
    return out;
}

}  // namespace netout
