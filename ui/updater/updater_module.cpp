// The "updater" module, the last to start: the status label, the result
// report after an update, What's New (by name and after an update) and the
// background checks. The check itself lives in app/updater/.
#include "app/engine_host.h"
#include "app/module_registry.h"
#include "app/status_widgets.h"
#include "app/updater/update_check.h"
#include "app/updater/update_notices.h"
#include "engine/engine.h"
#include "ui/updater/updater_ui.h"
#include "ui/windows/message_boxes.h"

#include <QCoreApplication>
#include <QTimer>

namespace kvn {

namespace {
constexpr int kResultDelayMs = 1500;
constexpr int kWhatsNewDelayMs = 2500;
const QString kResultOption = QStringLiteral("--update-result=");

void fillCheckHooks(const Store& store)
{
    updater::CheckHooks& hooks = updater::checkHooks();
    hooks.refreshStatusLabel = &updater::refreshStatusLabel;
    hooks.showUpdateDialog = [&store] { updater::showUpdateDialog(store); };
    hooks.showWarning = &showWarning;
    hooks.showToast = &showToast;
}
}  // namespace

KVN_MODULE(95, updater)

void kvn_module_init_updater(const ModuleContext& context)
{
    if (!context.engine)
        return;
    const Store& store = context.engine->store();
    updater::setStore(&store);
    fillCheckHooks(store);
    if (context.statusWidgets)
        context.statusWidgets->add(
            {"updater", [&store](QWidget* line) { return updater::makeStatusLabel(line, store); }});
    const QStringList arguments = QCoreApplication::arguments();
    for (const QString& argument : arguments) {
        if (!argument.startsWith(kResultOption))
            continue;
        const QString result = argument.mid(kResultOption.size());
        QTimer::singleShot(kResultDelayMs, qApp, [result] { updater::showUpdateResult(result); });
    }
    context.dialogs.add({"whatsNew", &updater::showChangelog});
    // The Help menu's "Check for Updates…".
    context.dialogs.add({"checkUpdates", [] { updater::check(true); }});
    if (updater::rememberRunningVersion(arguments))
        QTimer::singleShot(kWhatsNewDelayMs, qApp, &updater::showChangelog);
    updater::startPeriodicChecks();
}

}  // namespace kvn
