// Module "call_manager": "CallChatSend" and "CallManagerShowHide", the
// dialog "callManager" and the Video Call inputs' card menu entries.
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/test_hooks.h"
#include "engine/engine.h"
#include "engine/function_context.h"
#include "meetings/call/call.h"
#include "meetings/call/call_service.h"
#include "meetings/call/manager/call_menus.h"
#include "meetings/call/manager/manager_window.h"
#include "model/api_error.h"
#include "model/function_registry.h"
#include "sources/input_menu_registry.h"

#include <QMetaObject>
#include <QCoreApplication>
#include <QListWidget>
#include <QWidget>
#include <nlohmann/json.hpp>

namespace kvn {

KVN_MODULE(56, call_manager)

void kvn_module_init_call_manager(const ModuleContext& context)
{
    // The registry and engine pointers may be null, so each part is registered under its own
    // check. The functions need just the registry, while the dialog and the menu entries are left
    // out when there is no engine.
    if (context.functions) {
        std::vector<FunctionRegistration> functions;
        functions.push_back(
            {.name = "CallChatSend",
             .category = "General",
             .help = "Send a chat message to every connected Kavren Call guest. Value = text.",
             .params = {FunctionParam::Value},
             .run =
                 [](FunctionContext& c) {
                     // An empty message ends the function with an error before anything is sent to
                     // the guests.
                     if (c.value.empty())
                         throw ApiError("Value (the message) is required");
                     call::sendChat(QString::fromStdString(c.value), QStringLiteral("Producer"));
                 }});
        // The lambdas below run after this function has returned, so they capture a copy of the
        // engine pointer and not the context.
        Engine* engine = context.engine;
        functions.push_back({.name = "CallManagerShowHide",
                             .category = "General",
                             .help = "Show or hide the Call Manager window.",
                             .run =
                                 [engine](FunctionContext&) {
                                     // After the call returns: a window is not built inside a function step.
                                     QMetaObject::invokeMethod(
                                         QCoreApplication::instance(),
                                         [engine] {
                                             // The state is read when the queued call runs, not
                                             // when the function was executed. A window that
                                             // exists but is hidden takes the open branch, as a
                                             // missing one does.
                                             if (QWidget* open = call::managerWindow(); open && open->isVisible())
                                                 open->close();
                                             else if (engine)
                                                 call::openWindow(*engine);
                                         },
                                         Qt::QueuedConnection);
                                 }});
        context.functions->add("General", std::move(functions));
    }
    if (Engine* engine = context.engine)
        context.dialogs.add({"callManager", [engine] { call::openWindow(*engine); }});
    // The open window's chat lines as shown: [{"text", "colour"}] ("" for the list's own).
    context.testHooks.add({"callManager.chat", [](const std::string&) {
                               // Starting from an empty array makes the hook answer "[]" when no
                               // window is open or the list is not found.
                               nlohmann::json lines = nlohmann::json::array();
                               QWidget* window = call::managerWindow();
                               // The list is found by its object name, so renaming that widget
                               // makes this hook return no lines.
                               auto* list = window ? window->findChild<QListWidget*>("callManagerChat") : nullptr;
                               for (int row = 0; list && row < list->count(); ++row) {
                                   const QListWidgetItem* item = list->item(row);
                                   // An item with no foreground of its own has a NoBrush brush.
                                   // Its colour would still read as black, so the style is tested
                                   // before the colour is used.
                                   const QBrush brush = item->foreground();
                                   lines.push_back({{"text", item->text().toStdString()},
                                                    {"colour", brush.style() == Qt::NoBrush
                                                                   ? std::string()
                                                                   : brush.color().name().toUpper().toStdString()}});
                               }
                               return lines.dump();
                           }});
    // The items are moved out of a temporary vector that the loop keeps alive until it ends.
    if (context.inputMenus && context.engine)
        for (InputMenuItem& item : call::callMenuItems(*context.engine))
            context.inputMenus->add(std::move(item));
}

}  // namespace kvn
