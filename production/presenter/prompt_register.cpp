// The Teleprompter registrations in their order: the source factory, the
// functions, the dialog "teleprompter" and its window entry, the Add Input
// page, the Input Settings tab, the card menu items and the route "prompter".
#include "production/presenter/prompt_register.h"

#include "app/http_routes.h"
#include "app/input_pages.h"
#include "app/input_settings_tabs.h"
#include "app/module_registry.h"
#include "app/window_list.h"
#include "app/module_context.h"
#include "engine/engine.h"
#include "model/folders.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "model/input_state.h"
#include "production/presenter/presenter_route.h"
#include "production/presenter/prompt_functions.h"
#include "production/presenter/prompt_pages.h"
#include "production/presenter/prompt_route.h"
#include "production/presenter/prompt_scroll.h"
#include "production/presenter/prompt_source.h"
#include "production/presenter/prompt_window.h"
#include "sources/input_menu_registry.h"
#include "sources/source_registry.h"
#include "ui/windows/message_boxes.h"


#include <memory>

namespace kvn::presenter {

namespace {

// Hooks the prompter into the registries that the module context hands over. The registered
// callbacks run long after this code has returned, so they capture the engine pointer and the
// shared Prompters, not the context. Steps that need the engine or an optional registry are
// skipped when that pointer is null, while the Add Input page and the web route are registered
// regardless. Window callbacks open the controller directly; the play and top menu items run a
// named function through the engine, as the web route's actions do.
const char* const kPrompterGroup = "Teleprompter";

bool isPrompter(const InputState& input) { return input.type == kTeleprompterType; }

}  // namespace

// Builds the call by name and tries it on the engine. The toast appears on failure alone; a
// successful call shows nothing here. The error text comes from the engine, so a refusal keeps its
// own wording.
void runPrompterFunction(Engine& engine, const std::string& name, const std::string& key, const std::string& value)
{
    std::string error;
    if (!engine.tryExecute(makeFunctionCall(name, key, value), &error))
        showToast(QString::fromStdString(error), 2500);
}

void registerPrompter(const ModuleContext& context, Prompters& prompters)
{
    Engine* engine = context.engine;
    // The host pointer is copied out of the context by the capture, because the factory runs
    // later, when an input is made, and must not reach back into `context`.
    if (context.sources)
        context.sources->add(std::string(kTeleprompterType),
                             [&prompters, host = context.engineHost](const InputState& input) {
                                 return makePrompterSource(input, host, prompters);
                             });
    if (context.functions)
        context.functions->add(kPrompterGroup, prompterRegistrations(prompters));
    if (engine) {
        // One callable serves both the dialog and the window entry. The empty key opens the
        // controller without naming an input, unlike the card menu item below, which passes its
        // own key.
        auto open = [engine, &prompters] { openPrompterController(*engine, prompters, {}); };
        context.dialogs.add({"teleprompter", open});
        context.windows.add({QStringLiteral("Teleprompter"), open, QStringLiteral("Presenter")});
    }
    // Needs neither the engine nor the Prompters, so it stands outside the null checks.
    context.inputPages.add({.title = QStringLiteral("Teleprompter"),
                            .icon = QStringLiteral("menu"),
                            .page = [](InputPageMaker& result) { return prompterInputPage(result); },
                            .inAddMenu = true,
                            .after = {}});
    // The tab's builder dereferences the engine when it runs, so without an engine the tab is left
    // out instead of failing later. The same holds for the menu items.
    if (context.inputSettingsTabs && engine)
        context.inputSettingsTabs->add({.title = QStringLiteral("Teleprompter"),
                                        .appliesTo = isPrompter,
                                        .build = [engine, &prompters](const std::string& key) {
                                            return prompterSettingsTab(*engine, prompters, key);
                                        }});
    if (context.inputMenus && engine) {
        context.inputMenus->add({.title = QStringLiteral("Teleprompter Window"),
                                 .appliesTo = isPrompter,
                                 .action = [engine, &prompters](const std::string& key) {
                                     openPrompterController(*engine, prompters, key);
                                 },
                                 .buildMenu = {}});
        context.inputMenus->add({.title = QStringLiteral("Teleprompter Play / Pause"),
                                 .appliesTo = isPrompter,
                                 .action = [engine](const std::string& key) {
                                     // Goes through the engine by function name rather than
                                     // calling the Prompters, so a refusal reaches the operator as
                                     // a toast.
                                     runPrompterFunction(*engine, "PrompterPlayPause", key);
                                 },
                                 .buildMenu = {}});
        context.inputMenus->add({.title = QStringLiteral("Teleprompter Back to Top"),
                                 .appliesTo = isPrompter,
                                 .action = [engine](const std::string& key) {
                                     runPrompterFunction(*engine, "PrompterTop", key);
                                 },
                                 .buildMenu = {}});
    }
    // Shared ownership keeps the environment alive for as long as the route's handler, and copies
    // of the handler then share the two page texts instead of duplicating them. The pages are
    // fetched once, here.
    auto env = std::make_shared<PrompterRouteEnv>(PrompterRouteEnv{
        .prompters = prompters,
        .execute = [engine](const FunctionCall& call, std::string* error) {
            // A null engine makes an action fail without a call, while the pages and the state
            // still answer. The caller is marked as a web page, which sets these calls apart from
            // those of the menu items.
            return engine && engine->tryExecute(call, Caller{.origin = CallOrigin::WebPage}, error);
        },
        .remotePage = webFolderPage("prompter.html", "Teleprompter - Kavren"),
        .viewPage = webFolderPage("prompter_view.html", "Prompter - Kavren")});
    context.httpRoutes.add({"prompter", [env](const HttpRequest& request) { return prompterRoute(*env, request); }});
}

}  // namespace kvn::presenter
