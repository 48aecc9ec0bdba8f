// Module "settings": the Settings window's opener, so every control that
// asks for a settings page opens it, the output dialogs by name, and the
// window's test entry points.
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/settings_tabs.h"
#include "app/test_hooks.h"
#include "app/window_openers.h"
#include "engine/engine.h"
#include "model/store.h"
#include "ui/settings/output_dialogs.h"
#include "ui/settings/settings_opening.h"
#include "ui/settings/settings_test_hooks.h"
#include "ui/settings/settings_window.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

namespace kvn {

namespace {

// What the test tabs' apply saw: the stored alert level when it ran.
QStringList& testTabApplies()
{
    static QStringList applies;
    return applies;
}

std::string tabTitles()
{
    QStringList titles;
    if (SettingsWindow* window = settingsWindow())
        for (const TabbedWindow::TabEntry& tab : window->tabs)
            titles << tab.title;
    return titles.join(QLatin1Char('|')).toStdString();
}

std::string currentPage()
{
    SettingsWindow* window = settingsWindow();
    if (!window || !window->isVisible())
        return {};
    for (const TabbedWindow::TabEntry& tab : window->tabs)
        if (tab.button->isChecked())
            return tab.title.toStdString();
    return {};
}

void addTestHooks(const ModuleContext& context, Store& store)
{
    addControlTestHooks(context.testHooks);
    // Writes settings.json now and copies it to the path given, for judges
    // that compare the files of two moments.
    context.testHooks.add({"settings.copyFile", [&store](const std::string& path) {
                               const QString target = QString::fromStdString(path);
                               QFile::remove(target);
                               const bool copied = store.save() && QFile::copy(Store::settingsPath(), target);
                               return std::string(copied ? "ok" : "failed");
                           }});
    context.testHooks.add({"settings.page", [](const std::string&) { return currentPage(); }});
    context.testHooks.add({"settings.tabs", [](const std::string&) { return tabTitles(); }});
    // A module tab of the test's own: its page names it, its apply records
    // the stored "alerts"."volumeDb" it finds.
    context.testHooks.add({"settings.addTab", [tabs = &context.settingsTabs, &store](const std::string& title) {
                               const QString name = QString::fromStdString(title);
                               tabs->add({name, [name] { return new QLabel(name + QStringLiteral(" page")); },
                                          [&store] {
                                              testTabApplies() << QString::number(store.settings.alerts.volumeDb);
                                          },
                                          QStringLiteral("gear")});
                               return std::string("ok");
                           }});
    context.testHooks.add({"settings.tabApplies", [](const std::string&) {
                               return testTabApplies().join(QLatin1Char(',')).toStdString();
                           }});
}

}  // namespace

KVN_MODULE(80, settings)

void kvn_module_init_settings(const ModuleContext& context)
{
    Engine* engine = context.engine;
    if (!engine)
        return;
    Store& store = engine->store();
    if (context.windowOpeners)
        context.windowOpeners->install(kOpenSettingsPage, settingsPageOpener(store));
    registerOutputDialogs(context, store);
    addTestHooks(context, store);
}

}  // namespace kvn
