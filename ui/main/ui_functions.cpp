/*
 * Registers named functions that toggle panels of the main window and open or close input preview
 * windows. Panel functions read the current state from the store and act at once, while preview
 * functions post their work to the GUI event loop, where showInputPreview does it. The map behind
 * inputPreviews is the shared state: it holds one guarded pointer per input key, which turns null
 * when its window is destroyed.
 */
#include "ui/main/ui_functions.h"

#include "app/module_context.h"
#include "engine/engine.h"
#include "engine/function_context.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "model/input_state.h"
#include "model/store.h"
#include "ui/main/main_window.h"
#include "ui/monitor/monitor_view.h"
#include "ui/monitor/input_preview.h"

#include <QApplication>
#include <QMetaObject>

#include <algorithm>
#include <functional>

namespace kvn {

namespace {

enum class PreviewWish { Show, Hide, Toggle };

// Runs `work` on the GUI thread after the current function call has returned.
void post(std::function<void()> work)
{
    QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection);
}

// Uses find rather than the index operator, so asking does not add an entry. A preview that is not
// in the map counts as not open, even if it is on screen.
bool previewAlive(const std::string& key)
{
    const auto& previews = inputPreviews();
    const auto entry = previews.find(key);
    return entry != previews.end() && entry->second;
}

// The visible preview windows of the input that are open, the last one found.
MonitorView* shownPreviewOf(const std::string& key)
{
    MonitorView* found = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* view = qobject_cast<MonitorView*>(window);
        if (view && view->isVisible() && view->view().kind == ViewKind::Input && view->view().name == key)
            found = view;
    }
    return found;
}

// Whether a toggle shows or hides is settled here, at the time of the call, not when the posted
// work runs.
void previewFunction(FunctionContext& c, PreviewWish wish)
{
    if (c.inputKey.empty())
        throw ApiError("Input not found");
    const std::string key = c.inputKey;
    const bool show = wish == PreviewWish::Show || (wish == PreviewWish::Toggle && !previewAlive(key));
    // The key is copied because the context belongs to the call, which is over when the work runs.
    // The engine is held by reference and must still exist then.
    post([&engine = c.engine, key, show] { showInputPreview(engine, key, show); });
}

// `shown` is the present state: true passes an empty tab name, false the tab to bring up. Without
// a main window nothing happens.
void toggleBottomTab(const QString& tab, bool shown)
{
    if (MainWindow* window = MainWindow::instance())
        window->showBottomTab(shown ? QString() : tab);
}

}  // namespace

std::map<std::string, QPointer<MonitorView>>& inputPreviews()
{
    static std::map<std::string, QPointer<MonitorView>> previews;
    return previews;
}

void showInputPreview(Engine& engine, const std::string& key, bool show)
{
    // The index operator adds a null entry for a new key. The reference stays valid while windows
    // open below, since inserting into a std::map does not move its elements.
    QPointer<MonitorView>& entry = inputPreviews()[key];
    if (!show) {
        if (entry)
            entry->close();
        return;
    }
    if (entry) {
        entry->raise();
        return;
    }
    // Opening would close a preview of this input that its card opened:
    // take that one instead.
    if (MonitorView* shown = shownPreviewOf(key)) {
        entry = shown;
        shown->raise();
        return;
    }
    openInputPreview(engine, key);
    // The new window is found by searching the visible top-level windows; if none matches, the
    // entry stays null and counts as closed.
    entry = shownPreviewOf(key);
}

std::vector<FunctionRegistration> uiFunctions()
{
    const FunctionParams input{FunctionParam::Input};
    return {
        {.name = "AudioMixerShowHide",
         .category = "Audio",
         .run =
             [](FunctionContext& c) {
                 // The mixer counts as shown only when it is visible and its tab is the current
                 // one; otherwise the function brings the tab up.
                 const UiState& ui = c.engine.store().state.ui;
                 toggleBottomTab(QStringLiteral("Audio"), ui.audioMixerVisible && ui.bottomTab == "Audio");
             }},
        {.name = "ListShowHide",
         .category = "Input",
         .run =
             [](FunctionContext& c) {
                 toggleBottomTab(QStringLiteral("List"), c.engine.store().state.ui.bottomTab == "List");
             }},
        {.name = "TransitionPanelShowHide",
         .category = "General",
         .help = "Show or hide the transition panel (Quick Play, Cut, T-Bar …): Preview and Output take its room.",
         .run =
             [](FunctionContext& c) {
                 // The flip reads the value inside the patch, from the same settings object that
                 // it changes.
                 c.engine.store().patchSettings([](AppSettings& s) {
                     s.options.transitionDisplay.visible = !s.options.transitionDisplay.visible;
                 });
             }},
        {.name = "InputPreviewShow",
         .category = "Input",
         .params = input,
         .run = [](FunctionContext& c) { previewFunction(c, PreviewWish::Show); }},
        {.name = "InputPreviewHide",
         .category = "Input",
         .params = input,
         .run = [](FunctionContext& c) { previewFunction(c, PreviewWish::Hide); }},
        {.name = "InputPreviewShowHide",
         .category = "Input",
         .params = input,
         .run = [](FunctionContext& c) { previewFunction(c, PreviewWish::Toggle); }},
    };
}

void kvn_module_init_uifunctions(const ModuleContext& context)
{
    if (context.functions)
        context.functions->add("General", uiFunctions());
}

}  // namespace kvn
