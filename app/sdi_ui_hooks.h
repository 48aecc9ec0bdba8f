#pragma once
// What the DeckLink settings page shows of the SDI data windows without
// including them: the SDI data settings section at the page's end, and the
// capabilities window of one DeckLink device. The SDI windows install both
// from their init on the GUI thread; callers go through these functions.
#include <QString>
#include <functional>

class QWidget;

namespace kvn::sdiui {

// A new SDI data settings section for the page; null while none is installed.
QWidget* settingsSection();
void setSettingsSection(std::function<QWidget*()> hook);

// Opens, or raises, the capabilities window of the DeckLink device of that
// key; the notice "Device capabilities: coming in the next build" while
// none is installed.
void showDeviceCapabilities(const QString& deviceKey);
void setShowDeviceCapabilities(std::function<void(const QString& deviceKey)> hook);

}  // namespace kvn::sdiui
