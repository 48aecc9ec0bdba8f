#pragma once
// The tool windows' openers: each window exists at most once; an open one
// is only raised and activated (neither rebuilt nor switched to another tab
// or entry). The tools module registers them under their dialog ids. GUI thread.
#include <QString>

class QWidget;

namespace kvn {

class Engine;

void openDiagnostics(Engine& engine);
// A new window starts on the tab of that title, else on "Overview".
void openStatistics(Engine& engine, const QString& tab);
// A new window opens on that entry (0-7 overlay channels 1-8, 8-15 the
// stingers; clamped), or on the entry shown last when index is negative.
void openOverlaySettings(Engine& engine, int index);
void openTriggersManager(Engine& engine);
void openShortcutsPanel(Engine& engine);
// Media file jobs: a ProRes queue, and one-file index / sequence / repair.
void openMediaConverter();
void openVideoTools();

// The open windows, or null: the main window's toggles read them.
QWidget* statisticsWindow();
QWidget* overlaySettingsWindow();
QWidget* shortcutsPanelWindow();
QWidget* diagnosticsWindow();
QWidget* triggersManagerWindow();
QWidget* mediaConverterWindow();
QWidget* videoToolsWindow();

}  // namespace kvn
