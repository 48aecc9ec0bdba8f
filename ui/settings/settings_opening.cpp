/*
 * Keeps one visible Settings window and takes callers to a page of it. openSettings reuses the
 * window held by theWindow() or builds a new one, then turns the page id into a tab title and
 * looks for a tab of that title. settingsWindow and settingsDialogParent read the same holder,
 * which turns null by itself once the window is deleted.
 */
#include "ui/settings/settings_opening.h"

#include "ui/main/main_window.h"
#include "ui/settings/settings_window.h"

#include <QPointer>

namespace kvn {

namespace {

struct PageId {
    const char* id;
    const char* title;
};

// The titles must equal the tab titles to the letter, since openSettings compares them as text:
// "outputs" finds its tab only as "Outputs / NDI / OMT / SRT".
constexpr PageId kPageIds[] = {
    {"display", "Display"},
    {"outputs", "Outputs / NDI / OMT / SRT"},
    {"options", "Options"},
    {"performance", "Performance"},
    {"decoders", "Decoders"},
    {"recording", "Recording"},
    {"external", "External Output"},
    {"audio", "Audio"},
    {"audioOutputs", "Audio Outputs"},
    {"web", "Web Controller"},
    {"tally", "Tally Lights"},
    {"shortcuts", "Shortcuts"},
    {"activators", "Activators"},
    {"scripting", "Scripting"},
    {"alerts", "Alerts"},
    {"about", "About"},
    {"vst", "VST Plugins"},
};

QPointer<SettingsWindow>& theWindow()
{
    static QPointer<SettingsWindow> window;
    return window;
}

}  // namespace

QString settingsPageTitle(const QString& page)
{
    for (const PageId& row : kPageIds)
        if (page == QLatin1String(row.id))
            return QString::fromLatin1(row.title);
    return page;
}

void openSettings(Store& store, const QString& page)
{
    QPointer<SettingsWindow>& window = theWindow();
    // A closed window may still exist until its deletion runs, so a hidden one is replaced, not
    // raised.
    if (window && window->isVisible()) {
        window->raise();
        window->activateWindow();
    } else {
        window = new SettingsWindow(store);  // deletes itself when closed
        window->show();
    }
    if (page.isEmpty())
        return;
    const QString title = settingsPageTitle(page);
    // An unknown title leaves the page shown, and its tab marked.
    for (const TabbedWindow::TabEntry& tab : window->tabs)
        if (tab.title == title) {
            window->showTab(title);
            return;
        }
}

SettingsWindow* settingsWindow()
{
    return theWindow();
}

QWidget* settingsDialogParent()
{
    if (SettingsWindow* window = settingsWindow())
        return window;
    return MainWindow::instance();
}

std::function<void(const QString& page)> settingsPageOpener(Store& store)
{
    // Holds `store` by reference, so the store must outlive the returned function.
    return [&store](const QString& page) { openSettings(store, page); };
}

}  // namespace kvn
