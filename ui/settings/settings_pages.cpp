/*
 * Joins the window's own pages and the modules' tabs into one ordered list. Own pages are table
 * rows that name a SettingsWindow member function; ownPage turns a row into a SettingsPage whose
 * builder calls that member on the window it is given. settingsPages makes the list anew on each
 * call, so a module tab appears only in lists made after it was registered.
 */
#include "ui/settings/settings_pages.h"

#include "app/settings_tabs.h"
#include "ui/settings/settings_window.h"

namespace kvn {

namespace {

// A page of the window's own: its title, icon and member builder.
struct OwnPage {
    const char* title;
    const char* icon;
    // Bound to a window only when the page is built, so the tables can be constants.
    QWidget* (SettingsWindow::*build)();
};

// The first pages, before the module tabs.
constexpr OwnPage kOpeningPages[] = {
    {"Display", "monitor", &SettingsWindow::buildDisplay},
    {"Outputs / NDI / OMT / SRT", "grid", &SettingsWindow::buildOutputs},
    {"Options", "gear", &SettingsWindow::buildOptions},
    {"Performance", "stats", &SettingsWindow::buildPerformance},
    {"Decoders", "play", &SettingsWindow::buildDecoders},
    {"Recording", "record", &SettingsWindow::buildRecording},
    {"External Output", "swap", &SettingsWindow::buildExternal},
    {"Audio", "speaker", &SettingsWindow::buildAudio},
    {"Audio Outputs", "headphones", &SettingsWindow::buildAudioOutputs},
    {"Web Controller", "search", &SettingsWindow::buildWeb},
    {"Tally Lights", "safe", &SettingsWindow::buildTally},
    {"Shortcuts", "menu", &SettingsWindow::buildShortcuts},
    {"Activators", "auto", &SettingsWindow::buildActivators},
    {"Scripting", "edit", &SettingsWindow::buildScripting},
};

// After the module tabs, always last.
constexpr OwnPage kClosingPages[] = {
    {"Alerts", "info", &SettingsWindow::buildAlerts},
    {"About", "info", &SettingsWindow::buildAbout},
};

SettingsPage ownPage(const OwnPage& own)
{
    return {QString::fromLatin1(own.title), QString::fromLatin1(own.icon),
            [build = own.build](SettingsWindow& window) { return (window.*build)(); }};
}

}  // namespace

std::vector<SettingsPage> settingsPages()
{
    std::vector<SettingsPage> pages;
    for (const OwnPage& own : kOpeningPages)
        pages.push_back(ownPage(own));
    // Module builders take no window, so the wrapper ignores its argument; a tab without a builder
    // gives a null page.
    for (const SettingsTab& tab : settingsTabRegistry())
        pages.push_back({tab.title, tab.icon, [build = tab.build](SettingsWindow&) { return build ? build() : nullptr; }});
    for (const OwnPage& own : kClosingPages)
        pages.push_back(ownPage(own));
    return pages;
}

}  // namespace kvn
