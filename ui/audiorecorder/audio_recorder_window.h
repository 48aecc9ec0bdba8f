#pragma once
// The Audio Recorder window: edits the recorder's tracks and folder (saved
// at once) and starts and stops takes through the named functions, so a
// take started here is the same as one started by any other control. It
// follows takes started elsewhere by reading the recorder twice a second.
// One window at most. GUI thread only.
#include <QString>

#include <memory>

class QWidget;

namespace kvn {

class EngineHost;
class Store;
struct Track;
struct RecorderWindowState;

// Closes the window when it is open, else opens it over `host`'s show,
// whose functions start and stop the takes.
void openAudioRecorder(EngineHost& host);
// The open window, or null.
QWidget* audioRecorderWindow();

// Rebuilds the track rows and the enabled states from the window's tracks
// and the recording flag.
void rebuildTrackRows(const std::shared_ptr<RecorderWindowState>& state);
// The record button's text and look and the status line, from the recorder.
void refreshRecordButton(RecorderWindowState& state);
// The inputs of an "Inputs" track as "<number> <title>, …"; "Choose inputs…"
// when none of them exists in `store`'s show, "—" for the Master and buses.
QString trackInputsLabel(const Store& store, const Track& track);
// "■  Stop  hh:mm:ss" for `seconds` into a take.
QString stopButtonText(long long seconds);

}  // namespace kvn
