// Module "shortcuts": the shortcut service over the program's engine, and
// its functions "KeyPress" (runs the shortcuts of the key named by Value,
// without modifiers; succeeds whether or not any matched) and
// "ActivatorRefresh"; the test hook "midiPorts" gives the names of the
// opened MIDI inputs and outputs as {"inputs": [...], "outputs": [...]}.
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/test_hooks.h"
#include "engine/function_context.h"
#include "model/function_registry.h"
#include "remote/shortcuts/shortcuts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kvn {

KVN_MODULE(40, shortcuts)

void kvn_module_init_shortcuts(const ModuleContext& context)
{
    Shortcuts* shortcuts = Shortcuts::instance();
    if (context.engine)
        shortcuts->init(*context.engine);
    context.testHooks.add({"midiPorts", [shortcuts](const std::string&) {
                               const QJsonObject ports{
                                   {"inputs", QJsonArray::fromStringList(shortcuts->midiInputNames())},
                                   {"outputs", QJsonArray::fromStringList(shortcuts->midiOutputNames())}};
                               return QJsonDocument(ports).toJson(QJsonDocument::Compact).toStdString();
                           }});
    if (!context.functions)
        return;
    context.functions->add(
        "General",
        {{.name = "KeyPress",
          .params = {FunctionParam::Value},
          .run = [shortcuts](FunctionContext& c) { shortcuts->triggerKey(c.value, {}); }},
         {.name = "ActivatorRefresh", .run = [shortcuts](FunctionContext&) { shortcuts->refreshActivators(); }}});
}

}  // namespace kvn
