// The start-up reaches the harness through its hook, armed before main, and
// hands it the program's context: the harness runs over its engine.
#include "app/log.h"
#include "app/module_context.h"
#include "app/startup_hooks.h"
#include "harness/test_api.h"

namespace kvn {

namespace {
const bool harnessHooked = [] {
    startupHooks().startTestApi = [](const ModuleContext& context, QWidget* mainWindow, const QString& snapshot,
                                     const QString& script, int waitMs, bool quitAfterSnapshot) {
        if (!context.engine) {
            logWarning(QStringLiteral("Test harness: no engine to run over"));
            return;
        }
        TestApi::start(*context.engine, mainWindow, snapshot, script, waitMs, quitAfterSnapshot);
    };
    return true;
}();
}  // namespace

}  // namespace kvn
