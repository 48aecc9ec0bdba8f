// The program's start-up runs the process engine: started after the
// settings are loaded, shut down after the event loop and before the
// settings are saved. Module inits, which run once it started, reach what
// they install on it through the program's module context.
#include "app/module_context.h"
#include "app/startup_hooks.h"
#include "engine/engine.h"
#include "engine/module_host.h"

namespace kvn {

namespace {
const bool engineHooked = [] {
    StartupHooks& hooks = startupHooks();
    hooks.startEngine = [](QString& error) {
        Engine& engine = Engine::instance();
        ModuleContext& context = programContext();
        context.functionHandlers = &engine.functionHandlers();
        context.engineHooks = &engine.hooks();
        context.engine = &engine;
        static const std::unique_ptr<EngineHost> host = makeEngineHost(engine);
        context.engineHost = host.get();
        std::string text;
        const bool started = engine.start(text);
        error = QString::fromStdString(text);
        return started;
    };
    hooks.shutdownEngine = [] { Engine::instance().shutdown(); };
    return true;
}();
}  // namespace

}  // namespace kvn
