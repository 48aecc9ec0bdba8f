// Module "call": the Video Call input's source, the WebRTC layer's log, and
// the one call service with the hooks through which the windows read it.
#include "app/call_address_hook.h"
#include "app/call_hooks.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "engine/engine.h"
#include "engine/running_sources.h"
#include "meetings/call/call_service.h"
#include "meetings/call/guest_source.h"
#include "meetings/call/library_log.h"
#include "model/input_state.h"
#include "model/store.h"
#include "sources/source_registry.h"

#include <QCoreApplication>

namespace kvn {

KVN_MODULE(55, call)

void kvn_module_init_call(const ModuleContext& context)
{
    call::guestLinkHook = [](const std::string& password) { return call::guestLink(password); };
    call::initLibraryLog();
    if (context.sources)
        context.sources->add("VideoCall",
                             [](const InputState& input) { return std::make_unique<call::GuestSource>(input); });
    call::setCallService(new call::CallService(QCoreApplication::instance(), context.engine));
    call::callIdHook = [] {
        const WebSettings& web = Store::instance().settings.web;
        return web.callCloud ? web.callId : std::string();
    };
    call::cloudStatusHook = [] {
        const call::CallService* service = call::callService();
        return service ? service->cloudState().toStdString() : std::string("off");
    };
    call::inputStatusHook = [](const std::string& key) {
        const call::CallService* service = call::callService();
        return service ? service->statusText(key) : std::string();
    };
    call::serverAddressHook = [](const WebSettings& web) { return call::localAddress(web); };
    // Inputs loaded before the factory existed get their GuestSource now.
    if (context.engine)
        for (const InputState& input : Store::instance().state.inputs)
            if (input.type == "VideoCall")
                context.engine->sources().reloadSource(input.key);
}

}  // namespace kvn
