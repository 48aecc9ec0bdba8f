// Module "custom": the input type "Custom" with its running source, its
// Add Input page, settings tab and card menu items, the "Custom" functions,
// the web route "custom", the harness's hooks (one worker, the set-up
// window, the example copies, killing a child), and the interpreter for
// the other users of Python.
#include "app/http_routes.h"
#include "app/input_settings_tabs.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/python_hooks.h"
#include "app/test_hooks.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "model/input_kinds.h"
#include "sources/custom/control_widgets.h"
#include "sources/custom/custom_functions.h"
#include "sources/custom/custom_pages.h"
#include "sources/custom/custom_params.h"
#include "sources/custom/custom_source.h"
#include "sources/custom/python_env.h"
#include "sources/custom/python_setup.h"
#include "sources/custom/script_files.h"
#include "sources/custom/status_route.h"
#include "sources/custom/worker_probe.h"
#include "sources/input_menu_registry.h"
#include "sources/source_registry.h"

#include <QFileInfo>

#include <csignal>

namespace kvn {

namespace {

// Kinds are added before any engine starts, so from a static initialiser.
[[maybe_unused]] const bool customKindAdded = [] {
    addInputKind({.name = "Custom", .live = true, .startsRunning = true, .startsProgram = true});
    // The result only gives the constant something to be initialised with; the call above is what
    // matters.
    return true;
}();

}  // namespace

KVN_MODULE(86, custom)

void kvn_module_init_custom(const ModuleContext& context)
{
    // Hands over a function, not a path, so pythonExecutable is asked again at every call and a
    // changed answer is picked up.
    setCustomPythonExecutable([] { return custom::pythonExecutable(); });
    setCustomPythonSetupOpener(&custom::openPythonSetup);
    // The sources, settings tabs, menus and functions are pointers that may be null. Each is
    // tested on its own, so a context without one of them still gets the rest of the module.
    if (context.sources)
        custom::registerSource(*context.sources);
    context.inputPages.add({.title = QStringLiteral("Custom (Python)"),
                            .icon = QStringLiteral("grid"),
                            .page = &custom::inputPage,
                            .inAddMenu = true,
                            .after = {}});
    if (context.inputSettingsTabs)
        context.inputSettingsTabs->add(
            {.title = QStringLiteral("Custom"), .appliesTo = &custom::isCustomInput, .build = &custom::settingsTab});
    // All three items share isCustomInput as their filter, and each action works on the key it is
    // handed.
    if (context.inputMenus) {
        context.inputMenus->add({.title = QStringLiteral("Custom Controls…"),
                                 .appliesTo = &custom::isCustomInput,
                                 .action = [](const std::string& key) { custom::openControlPanel(key); },
                                 .buildMenu = {}});
        // Ends in the same reload as the CustomReload function, but the key is already known, so
        // resolveCustomInput is not involved.
        context.inputMenus->add({.title = QStringLiteral("Custom: Reload Script"),
                                 .appliesTo = &custom::isCustomInput,
                                 .action = [](const std::string& key) { custom::reload(key); },
                                 .buildMenu = {}});
        context.inputMenus->add({.title = QStringLiteral("Custom Settings…"),
                                 .appliesTo = &custom::isCustomInput,
                                 .action = [](const std::string& key) {
                                     // Repeats the title of the settings tab added above; rename
                                     // the two together.
                                     openInputSettings(key, QStringLiteral("Custom"));
                                 },
                                 .buildMenu = {}});
    }
    if (context.functions) {
        constexpr FunctionParams kInputValue{FunctionParam::Input, FunctionParam::Value};
        // Builds a handler bound to one function name. The lambda keeps only the pointer, so the
        // name must outlive the registry, as the string literals below do. The bool from
        // handleFunction is dropped: a name it does not know would do nothing, without an error.
        // An ApiError passes through to whoever runs the function.
        auto step = [](const char* name) {
            return [name](const FunctionCall& call) { custom::handleFunction(name, call); };
        };
        // Each name appears twice in its entry, as the registered name and as the argument of
        // step, and once more in handleFunction; all three spellings must agree.
        context.functions->add(
            "Custom",
            {
                {.name = "CustomSet",
                 .help = "Custom input: set a control. Value = name=value (number, On / Off, text, option, "
                         "#RRGGBB, x,y), or name+=step / name-=step. Without Input: the only Custom input.",
                 .params = kInputValue,
                 .runCall = step("CustomSet")},
                {.name = "CustomTrigger",
                 .help = "Custom input: press a button (the script sees it once) or flip a toggle. Value = "
                         "control name.",
                 .params = kInputValue,
                 .runCall = step("CustomTrigger")},
                {.name = "CustomReload",
                 .help = "Custom input: restart its Python and load the script again.",
                 .params = FunctionParams{FunctionParam::Input},
                 .runCall = step("CustomReload")},
            });
    }
    context.httpRoutes.add({"custom", &custom::statusRoute});
    context.testHooks.add({"custom.worker", &custom::workerProbe});
    // Ends a custom input's child from outside, as a crash or the operator would.
    context.testHooks.add({"custom.kill", [](const std::string& key) {
                               custom::CustomSource* source = custom::customSourceFor(key);
                               // Stays 0 when the key has no running source.
                               const qint64 pid = source ? source->childPid() : 0;
                               // The test is essential: kill with pid 0 signals the caller's whole
                               // process group, and with -1 every process it may signal. SIGKILL
                               // cannot be caught, so the child gets no chance to clean up, just
                               // as in a crash.
                               if (pid > 0)
                                   ::kill(pid_t(pid), SIGKILL);
                               // Reports the pid that was found, so "0" means there was no child
                               // to end. It does not tell whether the signal was delivered.
                               return std::to_string(pid);
                           }});
    // The set-up window and the example copies, which the Custom tab opens.
    context.testHooks.add({"custom.setup", [](const std::string& packages) {
                               // Opened without a parent, as a hook has no window to offer; the
                               // argument is passed on as the package text.
                               custom::openPythonSetup(nullptr, QString::fromStdString(packages));
                               // A hook must return text, and this one has nothing to report.
                               return std::string();
                           }});
    context.testHooks.add({"custom.copyExample", [](const std::string& name) {
                               // Compares the bare file name, case included, with the extension: a
                               // full path never matches. The first match is copied and the text
                               // of copyExample's result returned; an unknown name copies nothing
                               // and gives empty text.
                               for (const QString& path : custom::exampleScripts())
                                   if (QFileInfo(path).fileName() == QString::fromStdString(name))
                                       return custom::copyExample(path).toStdString();
                               return std::string();
                           }});
}

}  // namespace kvn
