#pragma once
// The one way into the Settings window: opens it, or raises the one that is
// open, at a page named by its id ("alerts", "outputs", …) or its title
// ("OSC", "External Output", …). Other folders reach it through
// kvn::openSettings(page) of app/settings_tabs.h. GUI thread only.
#include <QString>

class QWidget;

#include <functional>

namespace kvn {

class SettingsWindow;
class Store;

// The title of the page `page` names: the table's title for an id (exact
// case), else `page` itself.
QString settingsPageTitle(const QString& page);

// Raises the visible Settings window, else opens a new one over `store`;
// then, for a non-empty `page`, shows that page (a title no tab has changes
// no page).
void openSettings(Store& store, const QString& page);
// The one Settings window, or null.
SettingsWindow* settingsWindow();

// The parent of the dialogs the pages open: the Settings window while it
// exists, else the main window (null before it is built).
QWidget* settingsDialogParent();

// The opener the settings module installs for the window openers' Settings
// page slot (kOpenSettingsPage), so the top bar, the bottom bar, the output
// menus and app's openSettings open pages.
std::function<void(const QString& page)> settingsPageOpener(Store& store);

}  // namespace kvn
