// Module "replayui" (57): the replay's named dialogs, and the test hook
// "replay.panelDialog" that opens the controller panel's small dialogs
// ("importClips", "playMenu", "playById", "flightLength") over the main
// window the way the panel's buttons do, the play menu and Flight Length
// on the engine's selection.
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/python_hooks.h"
#include "app/test_hooks.h"
#include "replay/fly_worker.h"
#include "replay/replay_engine.h"
#include "replay/ui/replay_dialogs.h"
#include "ui/windows/message_boxes.h"

namespace kvn {

void registerReplayDialogs(DialogRegistry& dialogs)
{
    dialogs.add({"replaySettings", [] { openReplaySettings(mainWindow()); }});
    dialogs.add({"replayExport", [] { openReplayExport(mainWindow(), false); }});
    dialogs.add({"replayExportLast", [] { openReplayExport(mainWindow(), true); }});
    dialogs.add({"replayFlyPython", [] {
                     FlyWorker::instance().stop();
                     openCustomPythonSetup(mainWindow(), flyPackages().join(QLatin1Char(' ')));
                 }});
    dialogs.add({"replayFlyCalibration", [] { openFlyCalibrationOfCamera1(); }});
}

namespace {

std::string panelDialog(const std::string& name)
{
    QWidget* parent = mainWindow();
    if (name == "importClips")
        importClips(parent);
    else if (name == "playMenu")
        showPlayMenu(parent, 0);
    else if (name == "playById")
        askPlayById(parent);
    else if (name == "flightLength")
        askFlightLength(parent, ReplayEngine::instance().selectedIds());
    else
        return "error: importClips, playMenu, playById or flightLength";
    return "ok";
}

}  // namespace

}  // namespace kvn

KVN_MODULE(57, replayui)

void kvn_module_init_replayui(const kvn::ModuleContext& context)
{
    kvn::registerReplayDialogs(context.dialogs);
    context.testHooks.add({"replay.panelDialog", [](const std::string& arg) { return kvn::panelDialog(arg); }});
}
