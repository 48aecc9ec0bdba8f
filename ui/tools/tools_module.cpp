// Module "tools": publishes the tool windows under their dialog ids and the
// getters the main window's toggles read. It has no functions of its own.
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/window_getters.h"
#include "app/test_hooks.h"
#include "ui/tools/media_tool_paths.h"
#include "ui/tools/overlay_settings.h"
#include "ui/tools/tool_windows.h"

#include <QString>

namespace kvn {

namespace {

// A new enumerator needs its own case in openToolWindow, which has no default branch: without one
// its ids would open nothing.
enum class ToolWindow { Triggers, Statistics, Shortcuts, Diagnostics, Overlay, VideoTools, MediaConverter };

// One id and what it opens. Ids can share a window: "triggers" and "triggersManager" both open the
// Triggers Manager, and "statistics:OMT" leads to the "NDI / OMT" tab. For the Statistics,
// `argument` has to match a tab title exactly, or a new window starts on its first tab.
struct ToolDialog {
    const char* id;
    ToolWindow window;
    const char* argument;  // the Statistics tab
};

// In registration order; the Statistics tab ids follow the tab order.
const ToolDialog kToolDialogs[] = {
    {"triggers", ToolWindow::Triggers, ""},
    {"triggersManager", ToolWindow::Triggers, ""},
    {"statistics", ToolWindow::Statistics, "Overview"},
    {"statistics:Overview", ToolWindow::Statistics, "Overview"},
    {"statistics:SRT", ToolWindow::Statistics, "SRT"},
    {"statistics:Encoders", ToolWindow::Statistics, "Encoders"},
    {"statistics:NDI / OMT", ToolWindow::Statistics, "NDI / OMT"},
    {"statistics:Fill + Key", ToolWindow::Statistics, "Fill + Key"},
    {"statistics:OMT", ToolWindow::Statistics, "NDI / OMT"},
    {"shortcutsPanel", ToolWindow::Shortcuts, ""},
    // Media file jobs.
    {"videoTools", ToolWindow::VideoTools, ""},
    {"mediaConverter", ToolWindow::MediaConverter, ""},
    {"diagnostics", ToolWindow::Diagnostics, ""},
    {"overlay", ToolWindow::Overlay, ""},
    {"overlaySettings", ToolWindow::Overlay, ""},
};

void openToolWindow(Engine& engine, ToolWindow window, const QString& argument)
{
    switch (window) {
    case ToolWindow::Triggers:
        openTriggersManager(engine);
        break;
    case ToolWindow::Statistics:
        openStatistics(engine, argument);
        break;
    case ToolWindow::Shortcuts:
        openShortcutsPanel(engine);
        break;
    case ToolWindow::Diagnostics:
        openDiagnostics(engine);
        break;
    case ToolWindow::Overlay:
        // -1 asks for the entry shown last. The "overlay:N" ids name their entry themselves and
        // bypass this function.
        openOverlaySettings(engine, -1);
        break;
    case ToolWindow::VideoTools:
        openVideoTools();
        break;
    case ToolWindow::MediaConverter:
        openMediaConverter();
        break;
    }
}

}  // namespace

KVN_MODULE(62, tools)

void kvn_module_init_tools(const ModuleContext& context)
{
    // Without an engine nothing is registered, not even the getters and the test hook: the dialog
    // callbacks dereference this pointer later without testing it.
    Engine* engine = context.engine;
    if (!engine)
        return;
    // Each callback owns copies of the window kind and the argument but keeps the engine as a
    // plain pointer, so the engine has to outlive the registered dialogs.
    for (const ToolDialog& dialog : kToolDialogs)
        context.dialogs.add({dialog.id, [engine, window = dialog.window, argument = QString::fromUtf8(dialog.argument)] {
                                 openToolWindow(*engine, window, argument);
                             }});
    // This registry is optional; when it is null the dialogs are registered all the same.
    if (WindowGetterRegistry* getters = context.windowGetters) {
        getters->add({"overlay", &overlaySettingsWindow});
        getters->add({"statistics", &statisticsWindow});
        getters->add({"shortcutsPanel", &shortcutsPanelWindow});
    }
    // The ids count from 0: "overlay:0" opens channel 1, "overlay:8" the first stinger. `n` is
    // captured by value because the loop is over when a callback runs.
    for (int n = 0; n < kOverlayEntries; ++n)
        context.dialogs.add({"overlay:" + std::to_string(n), [engine, n] { openOverlaySettings(*engine, n); }});
    // The progress values the last Video Tools job reported, for the e2e runs.
    context.testHooks.add({"tools.jobProgress", [](const std::string&) { return jobProgressJson().toStdString(); }});
}

}  // namespace kvn
