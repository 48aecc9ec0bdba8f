// Module "showctl": the rundown service on the process engine, its
// functions under "Show Control" and the web route "rundown".
#include "app/http_routes.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "engine/engine.h"
#include "engine/main_mix.h"
#include "engine/switcher.h"
#include "model/function_registry.h"
#include "model/presets.h"
#include "production/showctl/rundown.h"
#include "production/showctl/showctl.h"

KVN_MODULE(85, showctl)

namespace {

kvn::showctl::RundownEnv engineEnv(kvn::Engine& engine)
{
    return {.store = &engine.store(),
            .execute = [&engine](const kvn::FunctionCall& call, std::string* error) {
                return engine.tryExecute(call, error);
            },
            .resolveInput = [&engine](const std::string& reference) -> const kvn::InputState* {
                return engine.resolveInput(reference, false);
            },
            .mainTransitionRunning = [&engine] { return engine.switcher().run(kvn::kMainMix) != nullptr; }};
}

}  // namespace

void kvn_module_init_showctl(const kvn::ModuleContext& context)
{
    using namespace kvn::showctl;
    if (!context.engine)
        return;
    Rundown& rundown = Rundown::install(engineEnv(*context.engine));
    // The one open preset's loads reset the live state.
    rundown.init(&kvn::Presets::instance());
    if (context.functions)
        context.functions->add("Show Control", rundownFunctions(rundown));
    registerShowctlRoutes(context.httpRoutes, rundown);
}
