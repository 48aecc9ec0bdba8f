// Module "vcam": the virtual cameras 1 to 4 on the Linux back end, and the
// three camera functions (which the External output and the Output
// Settings call too). The camera libraries are searched once, aside, at the
// start, so that a camera's start finds them searched.
#include "app/module_context.h"
#include "app/module_registry.h"
#include "devices/vcam/camera_controller.h"
#include "devices/vcam/camera_functions.h"
#include "devices/vcam/camera_lib.h"
#include "devices/vcam/linux_backend.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "engine/frame_pacer.h"
#include "model/function_handlers.h"
#include "model/function_registry.h"
#include "model/store.h"

#include <QCoreApplication>
#include <QPointer>
#include <thread>

namespace kvn {

namespace {

QPointer<vcam::Controller>& cameras()
{
    static QPointer<vcam::Controller> controller;
    return controller;
}

vcam::Controller* processCameras() { return cameras().data(); }

}  // namespace

KVN_MODULE(47, vcam)

void kvn_module_init_vcam(const ModuleContext& context)
{
    if (context.functions)
        context.functions->add("Output", vcam::functionRegistrations(&processCameras));
    Engine* engine = context.engine;
    if (!engine)
        return;
    std::thread([] {
        for (int i = 0; i < vcam::kCameras; ++i)
            vcam::loadCameraLib(i);
    }).detach();
    netout::OutputController::Services services{.store = engine->store(),
                                                .views = &engine->views(),
                                                .compositor = [engine] { return engine->devices().compositor(); },
                                                .frameRate = [engine] { return engine->pacer().frameRate(); }};
    cameras() = new vcam::Controller(QCoreApplication::instance(), vcam::makeLinuxBackend(), std::move(services));
    if (context.functionHandlers)
        context.functionHandlers->add([engine](const std::string& name, const FunctionCall& call) {
            return vcam::handleFunction(processCameras(), name, call, engine->store().settings);
        });
}

}  // namespace kvn
