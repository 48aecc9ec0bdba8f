#pragma once
// The pages of the Settings window in the order of its tabs: its own first
// pages, the pages modules add (settingsTabRegistry(), app/settings_tabs.h),
// then Alerts and About. The window builds its tabs from this list and the
// top bar's Settings menu offers the same pages, so that neither misses a
// page the other has. GUI thread.
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace kvn {

class SettingsWindow;

struct SettingsPage {
    QString title;
    QString icon;                                  // a name of the program's icon set
    std::function<QWidget*(SettingsWindow&)> build;  // the page, built the first time its tab shows
};

std::vector<SettingsPage> settingsPages();

}  // namespace kvn
