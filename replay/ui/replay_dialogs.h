#pragma once
// The instant replay's dialogs and the small windows its controller panel
// opens: the export dialog "Export Replay Events", the settings window
// "Configure Instant Replay", Import Clips, the play menu, Play by ID and
// Flight Length, and the named dialogs the replay registers. Every control
// that runs a Replay function hands it straight to the replay engine
// (runReplayFunction), so function-call observers do not see it and a
// failure shows as a toast. GUI thread only.
#include <QString>

#include <string>
#include <vector>

class QWidget;

namespace kvn {

class DialogRegistry;

// Runs the Replay function `name` (with "Value" when `value` is not empty)
// through ReplayEngine::handle; an error is shown as a toast of 2500 ms.
void runReplayFunction(const std::string& name, const QString& value = QString());

// "Export Replay Events" over `parent`, modal; nothing without a Replay
// input. With `lastOnly` the Selected choice holds the last added event.
void openReplayExport(QWidget* parent, bool lastOnly);
// "Configure Instant Replay" over `parent`, modal; without a Replay input a
// toast instead. OK stores every page in one structural edit.
void openReplaySettings(QWidget* parent);

// The controller panel's dialogs.
// Chooses video files and imports them as clip events ("ReplayImportClip").
void importClips(QWidget* parent);
// The play menu under `button`: Play All, Play Selected, Play Each Angle of
// Selected, Play by ID. `lastRowId` is the id of the event table's last row
// (0 for none): what "Selected" plays while nothing is selected.
void showPlayMenu(QWidget* button, int lastRowId);
// Asks for comma-separated event ids and plays them ("ReplayPlayEventsByID").
void askPlayById(QWidget* parent);
// Asks for the fly-through flight length of the selected events
// ("ReplaySetSelectedEventFlySeconds"), starting at the first id's value.
void askFlightLength(QWidget* parent, const std::vector<int>& ids);

// The fly-through calibration of replay camera 1, stored with one
// structural edit on Save; nothing without a Replay input.
void openFlyCalibrationOfCamera1();

// Files the named dialogs "replaySettings", "replayExport",
// "replayExportLast", "replayFlyPython" and "replayFlyCalibration", each
// opening over the main window.
void registerReplayDialogs(DialogRegistry& dialogs);

}  // namespace kvn
