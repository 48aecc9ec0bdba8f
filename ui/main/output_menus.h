#pragma once
// The main window's output controls beyond the recording and streaming
// windows: the External button's menu, the start/stop toggle behind the
// bottom bar's output buttons, and saving a still of the programme to a file
// the operator names. Starting and stopping goes through the named functions,
// like every other control surface. GUI thread only; the menu and the
// dialogs run nested event loops.
#include <QPoint>
#include <QString>

class QMenu;

namespace kvn {

class Engine;
class WindowOpeners;

// Sources of Outputs 2-8, the SRT outputs, the virtual cameras and the two
// settings pages (opened through `openers`), shown modally at `at` (global).
void showExternalMenu(Engine& engine, const WindowOpeners* openers, const QPoint& at);
// The menu's entries, appended to `menu` (the caller shows and owns it).
void fillExternalMenu(Engine& engine, const WindowOpeners* openers, QMenu* menu);
// "Recording", "Streaming", "External", "MultiCorder" or "PlayList": starts
// the output when it is stopped, else stops it. A locked show can start but
// not stop (the play list always); stopping may ask first; a refusal shows
// the engine's text in a warning box. A first start of the recording asks
// the Recording setup of `openers` (kRecordingSetup) while the recording
// settings want no automatic setup; without one the question is passed over.
void toggleOutput(Engine& engine, const WindowOpeners* openers, const QString& kind);
// Asks for a file and saves the programme picture there as RGB without
// alpha, in the format its suffix names.
void saveSnapshotAs(Engine& engine);
// The save step alone: the render thread reads the picture and a reader
// writes it; the "Unable to save" warning follows when nothing was written.
void saveProgrammeImage(Engine& engine, const QString& path);

}  // namespace kvn
