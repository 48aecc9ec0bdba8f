// Module "custom": the "Custom" functions of the custom (Python) inputs, and
// the harness's hooks onto one worker, the set-up window and the examples.
#include "app/module_context.h"
#include "app/module_registry.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "app/test_hooks.h"
#include "sources/custom/custom_functions.h"
#include "sources/custom/python_setup.h"
#include "sources/custom/script_files.h"
#include "sources/custom/worker_probe.h"

#include <QFileInfo>

namespace kvn {

KVN_MODULE(86, custom)

void kvn_module_init_custom(const ModuleContext& context)
{
    if (!context.functions)
        return;
    constexpr FunctionParams kInputValue{FunctionParam::Input, FunctionParam::Value};
    auto step = [](const char* name) {
        return [name](const FunctionCall& call) { custom::handleFunction(name, call); };
    };
    context.functions->add(
        "Custom", {
                      {.name = "CustomSet",
                       .help = "Sets a control of a Custom input: name=value, name+=number or name-=number",
                       .params = kInputValue,
                       .runCall = step("CustomSet")},
                      {.name = "CustomTrigger",
                       .help = "Presses a button or flips a toggle of a Custom input",
                       .params = kInputValue,
                       .runCall = step("CustomTrigger")},
                      {.name = "CustomReload",
                       .help = "Restarts the Python script of a Custom input",
                       .params = FunctionParams{FunctionParam::Input},
                       .runCall = step("CustomReload")},
                  });
    context.testHooks.add({"custom.worker", &custom::workerProbe});
    // The set-up window and the example copies, which the Custom tab opens.
    context.testHooks.add({"custom.setup", [](const std::string& packages) {
                               custom::openPythonSetup(nullptr, QString::fromStdString(packages));
                               return std::string();
                           }});
    context.testHooks.add({"custom.copyExample", [](const std::string& name) {
                               for (const QString& path : custom::exampleScripts())
                                   if (QFileInfo(path).fileName() == QString::fromStdString(name))
                                       return custom::copyExample(path).toStdString();
                               return std::string();
                           }});
}

}  // namespace kvn
