/*
 * Runs a meeting module's start-up as one straight sequence over the ModuleUi it is given. The
 * source registry, the function registry and the engine may each be null, and the steps that need
 * them are then skipped; the service, the windows and the route are set up regardless.
 */
#include "meetings/common/windows/module_init.h"

#include "app/http_routes.h"
#include "app/module_context.h"
#include "engine/engine.h"
#include "engine/running_sources.h"
#include "meetings/common/meeting_module.h"
#include "meetings/common/windows/meeting_menus.h"
#include "meetings/common/windows/module_ui.h"
#include "model/function_registry.h"
#include "sources/source_registry.h"

namespace kvn::meeting {

void initMeetingModule(const ModuleContext& context, ModuleUi& ui, SourceMaker makeSource)
{
    MeetingModule& module = ui.module;
    if (context.sources)
        context.sources->add(module.table().typeName, std::move(makeSource));
    module.ensureService({}, engineReturnPorts(context.engine));
    registerUi(ui, context);
    if (context.functions)
        context.functions->add("Input", module.functions());
    // The handler keeps a reference to the module and builds the reply per request, so the module
    // must outlive the route.
    context.httpRoutes.add({module.table().route, [&module](const HttpRequest&) { return module.stateReply(); }});
    if (context.engine)
        for (const std::string& key : module.moduleInputs())
            context.engine->sources().reloadSource(key);
}

}  // namespace kvn::meeting
