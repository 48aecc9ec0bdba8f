// The window kit's part in start-up: the application sheet, the theme (again
// on every settings change) and toasts, filled in before main; where file
// dialogs start; and its test entry points.
#include "app/module_registry.h"
#include "app/startup_hooks.h"
#include "app/test_hooks.h"
#include "engine/engine.h"
#include "ui/kit/file_dialog_folders.h"
#include "ui/kit/theme.h"
#include "ui/monitor/input_preview.h"
#include "ui/windows/message_boxes.h"

#include <QApplication>
#include <QLabel>
#include <nlohmann/json.hpp>

namespace kvn {

namespace {

[[maybe_unused]] const bool hooksFilled = [] {
    StartupHooks& hooks = startupHooks();
    hooks.baseStyleSheet = &baseStyleSheet;
    hooks.applyTheme = &applyTheme;
    hooks.showToast = &showToast;
    return true;
}();

}  // namespace

KVN_MODULE(70, uikit)

void kvn_module_init_uikit(const ModuleContext& context)
{
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        installFileDialogFolders(*application);
    if (Engine* engine = context.engine)
        context.testHooks.add({"openInputPreview", [engine](const std::string& key) {
                                   openInputPreview(*engine, key);
                                   return std::string(InputPreview::popup() ? "open" : "closed");
                               }});
    context.testHooks.add({"showToast", [](const std::string& text) {
                               showToast(QString::fromStdString(text), 2500);
                               return std::string();
                           }});
    // The toasts on the screen, oldest first: [{"text", "x", "y", "w", "h"}] in screen pixels;
    // with "shown", the texts of the last 100 shown, gone or not.
    context.testHooks.add({"toasts", [](const std::string& which) {
                               nlohmann::json list = nlohmann::json::array();
                               if (which == "shown") {
                                   for (const QString& text : shownToastTexts())
                                       list.push_back(text.toStdString());
                                   return list.dump();
                               }
                               for (QWidget* widget : QApplication::topLevelWidgets()) {
                                   auto* toast = qobject_cast<QLabel*>(widget);
                                   if (!toast || toast->objectName() != QLatin1String("toast") || !toast->isVisible())
                                       continue;
                                   const QRect r = toast->geometry();
                                   list.push_back({{"text", toast->text().toStdString()},
                                                   {"x", r.x()}, {"y", r.y()}, {"w", r.width()}, {"h", r.height()}});
                               }
                               return list.dump();
                           }});
}

}  // namespace kvn
