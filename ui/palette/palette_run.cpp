/*
 * Turns the JSON action of a chosen palette row into an effect on the engine or the interface.
 * runPaletteAction reads the "t" member and either executes at once, handing the error text back,
 * or posts a copy of the action to the event loop, where openPaletteAction picks the opener. An
 * action of unknown kind does nothing and still gives the empty, successful result.
 */
#include "ui/palette/palette_run.h"

#include "app/input_settings_tabs.h"
#include "app/window_list.h"
#include "app/window_openers.h"
#include "app/settings_tabs.h"
#include "engine/engine.h"
#include "model/function_call.h"
#include "model/store.h"
#include "ui/main/notices.h"
#include "ui/main/preset_commands.h"
#include "ui/main/window_glue.h"
#include "ui/palette/palette_sources.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QTimer>

namespace kvn {
namespace {

// An absent member, a member that is not a string and an action that is not an object all give "",
// so callers need no checks of their own.
std::string member(const Json& action, const char* name)
{
    const auto it = action.find(name);
    return it != action.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string executed(Engine& engine, const FunctionCall& call)
{
    std::string error;
    if (engine.tryExecute(call, &error))
        return {};
    return error.empty() ? "Failed" : error;
}

std::string runInputAction(Engine& engine, const Json& action)
{
    const std::string key = member(action, "key");
    // The input may have gone since the row was built, so its key is looked up again first.
    if (!engine.store().inputByKey(key))
        return "Input not found";
    const std::string label = member(action, "a");
    for (const PaletteInputAction& row : paletteInputActions()) {
        if (label != row.label)
            continue;
        // "Cut" becomes a call on this key; an empty function name marks the row that opens the
        // settings dialog instead.
        if (*row.function)
            return executed(engine, makeFunctionCall(row.function, key));
        QTimer::singleShot(0, QCoreApplication::instance(), [key] { openInputSettings(key, QString()); });
        return {};
    }
    return "Unknown action";
}

// The ids are those windowItems and presetItems write; an unknown one does nothing.
void runCommand(Engine& engine, const std::string& id)
{
    Store& store = engine.store();
    if (id == "addInput")
        openOrNotice(&windowOpeners(), kOpenInputSelect, QString(), "inputSelect", QStringLiteral("Add Input"));
    else if (id == "presetOpen")
        openPresetDialog(store, QString());
    else if (id == "presetSave")
        savePresetAs(store, false);
    else if (id == "presetSaveAs")
        savePresetAs(store, true);
    else if (id == "presetNew")
        presetNew(store);
    else if (id == "presetLast")
        openLastPresetConfirmed(store);
}

}  // namespace

std::string runPaletteAction(Engine& engine, const Json& action)
{
    const std::string kind = action.is_object() ? member(action, "t") : std::string();
    if (kind == "fn") {
        FunctionCall call;
        // Members that are not strings are dropped. Without an object in "p" the engine gets a
        // call with no parameters.
        if (const auto p = action.find("p"); p != action.end() && p->is_object())
            for (const auto& [name, value] : p->items())
                if (value.is_string())
                    call.params[name] = value.get<std::string>();
        return executed(engine, call);
    }
    if (kind == "input")
        return runInputAction(engine, action);
    // The caller's action may be gone when the timer fires, hence the copy. The engine is held by
    // reference and has to outlive the posted call.
    QTimer::singleShot(0, QCoreApplication::instance(), [&engine, copy = action] { openPaletteAction(engine, copy); });
    return {};
}

void openPaletteAction(Engine& engine, const Json& action)
{
    const std::string kind = member(action, "t");
    if (kind == "dlg") {
        runFunctionOrNotice(QString::fromStdString(member(action, "id")));
    } else if (kind == "tool") {
        const QString title = QString::fromStdString(member(action, "label"));
        // The first entry with this title ends the search, even if it has no open function.
        for (const WindowEntry& entry : windowList().entries())
            if (entry.title == title) {
                if (entry.open)
                    entry.open();
                break;
            }
    } else if (kind == "settings") {
        openSettings(QString::fromStdString(member(action, "tab")));
    } else if (kind == "preset") {
        openPresetFile(QString::fromStdString(member(action, "path")));
    } else if (kind == "cmd") {
        runCommand(engine, member(action, "id"));
    }
}

}  // namespace kvn
