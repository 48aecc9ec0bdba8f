#include "ui/main/ui_functions.h"

#include "app/module_context.h"
#include "engine/engine.h"
#include "engine/function_registry.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/function_handlers.h"
#include "model/input_kinds.h"
#include "model/input_state.h"
#include "model/store.h"
#include "ui/main/main_window.h"
#include "ui/main/notices.h"
#include "ui/monitor/gl_view.h"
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

bool previewAlive(const std::string& key)
{
    const auto& previews = inputPreviews();
    const auto entry = previews.find(key);
    return entry != previews.end() && entry->second;
}

// The visible preview windows of the input that are open, the last one found.
GLView* shownPreviewOf(const std::string& key)
{
    GLView* found = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* view = qobject_cast<GLView*>(window);
        if (view && view->isVisible() && view->view().kind == ViewKind::Input && view->view().name == key)
            found = view;
    }
    return found;
}

void previewFunction(Engine& engine, const FunctionCall& call, PreviewWish wish)
{
    const InputState* input = engine.store().findInput(call.input());
    if (!input)
        throw ApiError("Input not found");
    const std::string key = input->key;
    const bool show = wish == PreviewWish::Show || (wish == PreviewWish::Toggle && !previewAlive(key));
    post([&engine, key, show] { showInputPreview(engine, key, show); });
}

void toggleBottomTab(const QString& tab, bool shown)
{
    if (MainWindow* window = MainWindow::instance())
        window->showBottomTab(shown ? QString() : tab);
}

void callManager(const Store& store)
{
    const auto& inputs = store.state.inputs;
    const auto call = std::find_if(inputs.begin(), inputs.end(),
                                   [](const InputState& input) { return inputKind(input.type).role == InputRole::Call; });
    if (call == inputs.end())
        throw ApiError("No Kavren Call input");
    // The input settings window opens its "General" tab once it is built.
    post([] { openOrNotice({}, QStringLiteral("Input Settings")); });
}

}  // namespace

std::map<std::string, QPointer<GLView>>& inputPreviews()
{
    static std::map<std::string, QPointer<GLView>> previews;
    return previews;
}

void showInputPreview(Engine& engine, const std::string& key, bool show)
{
    QPointer<GLView>& entry = inputPreviews()[key];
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
    if (GLView* shown = shownPreviewOf(key)) {
        entry = shown;
        shown->raise();
        return;
    }
    openInputPreview(engine, key);
    entry = shownPreviewOf(key);
}

bool handleUiFunction(Engine& engine, const std::string& name, const FunctionCall& call)
{
    Store& store = engine.store();
    const UiState& ui = store.state.ui;
    if (name == "AudioMixerShowHide")
        toggleBottomTab(QStringLiteral("Audio"), ui.audioMixerVisible && ui.bottomTab == "Audio");
    else if (name == "ListShowHide")
        toggleBottomTab(QStringLiteral("List"), ui.bottomTab == "List");
    else if (name == "TransitionPanelShowHide")
        store.patchSettings(
            [](AppSettings& s) { s.options.transitionDisplay.visible = !s.options.transitionDisplay.visible; });
    else if (name == "CallManagerShowHide")
        callManager(store);
    else if (name == "InputPreviewShow")
        previewFunction(engine, call, PreviewWish::Show);
    else if (name == "InputPreviewHide")
        previewFunction(engine, call, PreviewWish::Hide);
    else if (name == "InputPreviewShowHide")
        previewFunction(engine, call, PreviewWish::Toggle);
    else
        return false;
    return true;
}

void kvn_module_init_uifunctions(const ModuleContext& context)
{
    if (context.functions)
        context.functions->add(
            "General", {{.name = "TransitionPanelShowHide",
                         .help = "Show or hide the transition panel (Quick Play, Cut, T-Bar …): Preview and Output "
                                 "take its room."}});
    if (context.functionHandlers && context.engine)
        context.functionHandlers->add([&engine = *context.engine](const std::string& name, const FunctionCall& call) {
            return handleUiFunction(engine, name, call);
        });
}

}  // namespace kvn
