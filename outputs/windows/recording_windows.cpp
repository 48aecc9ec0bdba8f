/*
 * Routes open requests for External Output, Streaming Settings and Streaming Status through
 * raiseOrCreate(), which works on one QPointer per window. A QPointer turns null by itself when
 * its window is deleted, so no close handler has to reset it. registerRecordingWindows() wraps
 * these functions and the modal setup dialog in lambdas for the context's registries.
 */
#include "outputs/windows/recording_windows.h"

#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/window_getters.h"
#include "app/window_openers.h"
#include "engine/engine.h"
#include "outputs/windows/multicorder_window.h"
#include "outputs/windows/recording_setup.h"
#include "outputs/windows/status_windows.h"
#include "outputs/windows/streaming_settings.h"
#include "ui/windows/message_boxes.h"

#include <QPointer>

namespace kvn {

namespace {

QPointer<ExternalInfo> gExternalInfo;
QPointer<StreamingStatusWin> gStreamingStatus;
QPointer<StreamingSettingsWin> gStreamingSettings;

// Builds the window when none is open, then brings it to the front.
template <class W, class Make> void raiseOrCreate(QPointer<W>& window, Make make)
{
    // The maker runs just when the pointer is null, so the arguments of a later call are ignored
    // while a window exists. A window that was hidden rather than deleted is shown again, not
    // rebuilt.
    if (!window)
        window = make();
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace

void openExternalInfo(Engine& engine, Outputs& outputs, const WindowOpeners* openers)
{
    raiseOrCreate(gExternalInfo, [&] { return new ExternalInfo(engine, outputs, openers, mainWindow()); });
}

void openStreamingSettings(Engine& engine, Outputs& outputs)
{
    raiseOrCreate(gStreamingSettings, [&] { return new StreamingSettingsWin(engine, outputs, mainWindow()); });
}

void openStreamingStatus(Engine& engine, Outputs& outputs)
{
    raiseOrCreate(gStreamingStatus, [&] { return new StreamingStatusWin(engine, outputs, mainWindow()); });
}

QWidget* externalInfoWindow() { return gExternalInfo.data(); }

void registerRecordingWindows(const ModuleContext& context, Engine& engine, Outputs& outputs)
{
    // The lambdas outlive this call, so they copy plain pointers; engine, outputs and the openers
    // object must live as long as the dialogs stay registered.
    Engine* e = &engine;
    Outputs* o = &outputs;
    const WindowOpeners* openers = context.windowOpeners;
    const auto setup = [e] { return execRecordingSetup(e->store(), mainWindow()); };
    context.dialogs.add({"recording", [setup] { setup(); }});
    context.dialogs.add({"recordingSetup", [setup] { setup(); }});
    context.dialogs.add({"streaming", [e, o] { openStreamingSettings(*e, *o); }});
    context.dialogs.add({"streamingSettings", [e, o] { openStreamingSettings(*e, *o); }});
    context.dialogs.add({"streamingStatus", [e, o] { openStreamingStatus(*e, *o); }});
    context.dialogs.add({"multicorder", [e, o] { openMultiCorder(*e, *o); }});
    context.dialogs.add({"multiCorder", [e, o] { openMultiCorder(*e, *o); }});
    context.dialogs.add({"externalInfo", [e, o, openers] { openExternalInfo(*e, *o, openers); }});
    // The getter and opener registries are optional: with a null one its entry is left out.
    if (context.windowGetters)
        context.windowGetters->add({"externalInfo", &externalInfoWindow});
    if (context.windowOpeners)
        context.windowOpeners->install(kRecordingSetup, setup);
}

}  // namespace kvn
