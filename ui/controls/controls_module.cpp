// Module "controls": installs the MIDI Devices and learn windows and the
// activator and script editors into the control editors the Settings
// window opens. Its test hooks open the
// pickers without blocking the caller (each runs modally on a later turn of
// the loop) and report how the last one ended:
//   "controls.selectFunction" <name>   the Select Function dialog
//   "controls.findControl" ""|"midi"   the Find Control window
//   "controls.learn" ""|"activator"    openLearnDialog
//   "controls.selectValue" <kind>|<value>  the "Select Value" picker
//   "controls.shortcutEditor" <id>     the shortcut editor ("" a new shortcut);
//                                      its end is {"result": "ok"} or cancelled
//   "controls.shortcutTemplates"       the Shortcut Templates dialog
//   "controls.activatorEditor" <id>    the Edit Activator dialog
//   "controls.scriptEditor" <id>       the Edit Script dialog
//   "controls.result"                  "open" while one runs, else its end as
//                                      JSON: {"result": ...} or {"cancelled": true}
#include "app/control_editors.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/shortcut_importers.h"
#include "app/test_hooks.h"
#include "engine/engine.h"
#include "remote/shortcuts/shortcuts.h"
#include "ui/controls/activator_editor.h"
#include "ui/controls/find_control.h"
#include "ui/controls/led_values.h"
#include "ui/controls/midi_devices.h"
#include "ui/controls/script_editor.h"
#include "ui/controls/select_function.h"
#include "ui/controls/shortcut_editor.h"
#include "ui/controls/shortcut_templates.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <memory>
#include <optional>

namespace kvn {
namespace {

QString lastResult = QStringLiteral("{}");

QJsonArray texts(const std::vector<std::string>& list)
{
    QJsonArray out;
    for (const std::string& text : list)
        out.append(QString::fromStdString(text));
    return out;
}

void finish(const QJsonObject& result) { lastResult = QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact)); }

QJsonObject cancelled() { return {{"cancelled", true}}; }

// Runs `open` modally once the hook has returned.
std::string later(std::function<void()> open)
{
    lastResult = QStringLiteral("open");
    QTimer::singleShot(0, [open = std::move(open)] { open(); });
    return "ok";
}

QJsonObject learnedJson(const LearnedControl& learned)
{
    return {{"key", QString::fromStdString(learned.key)},
            {"modifiers", texts(learned.modifiers)},
            {"midiType", QString::fromStdString(learned.midiType)},
            {"midiChannel", learned.midiChannel},
            {"midiNumber", learned.midiNumber}};
}

// The editors' test hooks: {"result": true} once stored, else cancelled.
void addEditorHooks(TestHookRegistry& hooks, Store& store)
{
    const auto stored = [](bool saved) { finish(saved ? QJsonObject{{"result", true}} : cancelled()); };
    hooks.add({"controls.activatorEditor", [&store, stored](const std::string& id) {
                   return later([&store, stored, id] { stored(editActivator(store, id)); });
               }});
    hooks.add({"controls.scriptEditor", [&store, stored](const std::string& id) {
                   return later([&store, stored, id] { stored(editScript(store, id)); });
               }});
}

void addTestHooks(TestHookRegistry& hooks)
{
    hooks.add({"controls.result", [](const std::string&) { return lastResult.toStdString(); }});
    hooks.add({"controls.selectFunction", [](const std::string& name) {
                   return later([name] {
                       const std::string chosen = selectFunction(dialogParent(), name);
                       finish(chosen.empty() ? cancelled() : QJsonObject{{"result", QString::fromStdString(chosen)}});
                   });
               }});
    hooks.add({"controls.findControl", [](const std::string& mode) {
                   return later([midiOnly = mode == "midi"] {
                       const std::optional<FoundControl> found = findControl(dialogParent(), midiOnly);
                       if (!found)
                           return finish(cancelled());
                       QJsonObject result{{"key", QString::fromStdString(found->key)},
                                          {"modifiers", texts(found->modifiers)},
                                          {"text", found->text}};
                       if (found->button)
                           result["button"] = *found->button;
                       finish({{"result", result}});
                   });
               }});
    hooks.add({"controls.learn", [](const std::string& mode) {
                   return later([activator = mode == "activator"] {
                       auto learned = std::make_shared<std::optional<LearnedControl>>();
                       openLearnDialog(activator, [learned](const LearnedControl& control) { *learned = control; });
                       finish(*learned ? QJsonObject{{"result", learnedJson(**learned)}} : cancelled());
                   });
               }});
    hooks.add({"controls.selectValue", [](const std::string& arg) {
                   const std::size_t bar = arg.rfind('|');
                   const std::string kind = arg.substr(0, bar);
                   const int value = bar == std::string::npos ? 0 : std::atoi(arg.c_str() + bar + 1);
                   return later([kind, value] {
                       const std::optional<int> chosen = selectLedValue(dialogParent(), kind, value);
                       finish(chosen ? QJsonObject{{"result", *chosen}} : cancelled());
                   });
               }});
}

// The shortcut editor over the program's store, and its test hook.
void addShortcutEditor(TestHookRegistry& hooks, Store& store)
{
    setControlEditors({.shortcutEditor = [&store](const std::string& id) {
        editShortcut(dialogParent(), store, *Shortcuts::instance(), id);
    }});
    hooks.add({"controls.shortcutEditor", [&store](const std::string& id) {
                   return later([&store, id] {
                       const bool stored = editShortcut(dialogParent(), store, *Shortcuts::instance(), id);
                       finish(stored ? QJsonObject{{"result", "ok"}} : cancelled());
                   });
               }});
}

// The Shortcut Templates dialog over the program's store and importers, and its test hook.
void addShortcutTemplates(TestHookRegistry& hooks, Store& store)
{
    setControlEditors({.shortcutTemplates = [&store] {
        showShortcutTemplates(dialogParent(), store, shortcutImporters());
    }});
    hooks.add({"controls.shortcutTemplates", [&store](const std::string&) {
                   return later([&store] {
                       showShortcutTemplates(dialogParent(), store, shortcutImporters());
                       finish({{"result", "closed"}});
                   });
               }});
}

}  // namespace

KVN_MODULE(45, controls)

void kvn_module_init_controls(const ModuleContext& context)
{
    setControlEditors({.midiDevices = showMidiDevices, .learnDialog = learnControl});
    addTestHooks(context.testHooks);
    if (!context.engine)
        return;
    Store& store = context.engine->store();
    addShortcutEditor(context.testHooks, store);
    addShortcutTemplates(context.testHooks, store);
    setControlEditors({.activatorEditor = [&store](const std::string& id) { editActivator(store, id); },
                       .scriptEditor = [&store](const std::string& id) { editScript(store, id); }});
    addEditorHooks(context.testHooks, store);
}

}  // namespace kvn
