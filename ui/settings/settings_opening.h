#pragma once
// The one way into the Settings window: opens it, or raises the one that is
// open, at a page named by its id ("alerts", "outputs", …) or its title
// ("OSC", "External Output", …). GUI thread only.
#include <QString>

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
// The same over the store the settings module was started with; nothing
// before it started.
void openSettings(const QString& page);
// The one Settings window, or null.
SettingsWindow* settingsWindow();

// The opener the settings module installs for the window openers' Settings
// page slot, so the top bar, the bottom bar and the output menus open pages.
std::function<void(const QString& page)> settingsPageOpener(Store& store);

}  // namespace kvn
