#pragma once
// The operator's file commands for the show (New, Open, Open Last, Save,
// Save As, Save As Bundle) and the questions that guard what runs on air
// and unsaved work when the show is replaced or the program closes. Presets are read and written
// by kvn::Presets; failures show a warning box and leave the show as it
// was. The questions read the show and settings of the store they are
// given, the program's (the one kvn::Presets serves). Every dialog has the
// main window as parent. GUI thread only.
#include <QString>

namespace kvn {

class Store;

// After the replace question (confirmReplaceShow).
void presetNew(Store& store);
// Asks the replace question, then for a file; `filter` empty: every preset format.
void openPresetDialog(Store& store, const QString& filter);
void openPresetFile(const QString& path);
// openPresetFile after the replace question.
void openPresetFileConfirmed(Store& store, const QString& path);
// The autosaved Last Preset, without a question (start-up, crash recovery).
void openLastPreset();
// The window's Last: openLastPreset after the replace question.
void openLastPresetConfirmed(Store& store);
// Into the show's preset file unless `alwaysAsk` or there is none.
void savePresetAs(Store& store, bool alwaysAsk);
void saveBundleAs(const Store& store);

// True when the show may be replaced (saved, discarded or nothing unsaved).
bool confirmSaveChanges(Store& store);
// What replacing the show would cut on air, as the question says it: the
// outputs that run (those the quit question names) or an input on air, as
// the Output or an overlay, that plays; empty when nothing is.
QString onAirNow(const Store& store);
// "Replace the show on air? …" (Yes/No) when something is on air, then the
// unsaved-changes question: true when the show may be replaced.
bool confirmReplaceShow(Store& store);
// "Are you sure you wish to close Kavren?"; true on Yes.
bool confirmExit();
// True when the program may quit: the question naming what records or
// streams (`replayRecording`: the instant replay's cameras), then the save
// question or the exit question; true again until this event-loop turn
// ends once agreed.
bool confirmQuit(Store& store, bool replayRecording);
// That question; empty when nothing runs.
QString quitRunningQuestion(bool outputsRunning, bool replayRecording);
// Writes the Last Preset when changed and quits without a question.
void saveAndQuit();
// Shows what an open the operator did not ask for here left to know (held
// programs, secrets that did not open) in a toast. Once, with the main window.
void watchPresetNotices();

// The name of the New Preset dialog's row `index` (0-17), its output size
// and frame rate; null texts beyond the table.
struct NewPresetFormat {
    const char* name;
    const char* outputSize;
    const char* frameRate;
};
int newPresetFormatCount();
const NewPresetFormat& newPresetFormat(int index);

// The Open dialog's name filter for `filter` (see openPresetDialog).
QString presetOpenFilter(const QString& filter);
// The Save As dialog's filters and the one selected for the show's path.
struct PresetSaveFilters {
    QString filters;
    QString selected;
    QString suffix;
};
PresetSaveFilters presetSaveFilters(const QString& presetPath);
// The path to write when the operator chose `path` with `selectedFilter`:
// another format's filter gives that format's suffix unless the name
// already ends with a registered one.
QString presetSavePath(const QString& path, const QString& selectedFilter);

}  // namespace kvn
