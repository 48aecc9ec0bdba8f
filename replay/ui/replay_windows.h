#pragma once
// Where the Instant Replay controller is shown: docked in the main window's
// Replay page, floating in the "Instant Replay Controller" window (at most
// one, with its MultiView of the channels and cameras), and the mini
// controller after the primary Replay input's card. GUI thread only.
#include <QString>
#include <QWidget>

#include <string>

namespace kvn {

class Engine;
class ReplayEngine;
class ReplayPanel;

// The engine the windows below show; the replay module sets it at start-up.
void setReplayWindowsEngine(Engine* engine);

// The docked panel for the main window's Replay page.
ReplayPanel* makeReplayPanel(QWidget* parent);
// Raises the controller window, or opens one (modeless, 1180 x 720, the
// program's shortcuts reach it) and hides the main window's bottom panel.
// The window closes when the show's last Replay input goes.
void openReplayController();
// A live picture of `source` ("Output" or an input key) that repaints every
// second frame, captioned below.
QWidget* makeReplayMonitorTile(Engine& engine, const QString& source, const QString& caption, QWidget* parent);
// Grid cell of the j-th camera tile: rows 4 when j > 7 or more than 8 slots
// are configured, else 2; column 2 + j / (2 below 9 slots, else 4).
struct MonitorCell {
    int row;
    int column;
};
MonitorCell replayMonitorCell(int j, int configuredSlots);

}  // namespace kvn
