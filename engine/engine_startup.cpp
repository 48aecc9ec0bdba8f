// The program's start-up runs the process engine: started after the
// settings are loaded, shut down after the event loop and before the
// settings are saved.
#include "app/startup_hooks.h"
#include "engine/engine.h"

namespace kvn {

namespace {
const bool engineHooked = [] {
    StartupHooks& hooks = startupHooks();
    hooks.startEngine = [](QString& error) {
        std::string text;
        const bool started = Engine::instance().start(text);
        error = QString::fromStdString(text);
        return started;
    };
    hooks.shutdownEngine = [] { Engine::instance().shutdown(); };
    return true;
}();
}  // namespace

}  // namespace kvn
