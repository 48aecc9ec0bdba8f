// Module "custom": the "Custom" functions of the custom (Python) inputs,
// and their interpreter for the other users of Python.
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/python_hooks.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "sources/custom/custom_functions.h"
#include "sources/custom/python_env.h"

namespace kvn {

KVN_MODULE(86, custom)

void kvn_module_init_custom(const ModuleContext& context)
{
    setCustomPythonExecutable([] { return custom::pythonExecutable(); });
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
}

}  // namespace kvn
