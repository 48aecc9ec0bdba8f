#pragma once
// The "MIDI Devices" window (the MIDI inputs and outputs the shortcut
// service has open, following its devicesChanged, with a Rescan) and the
// learn window the settings' shortcut and activator lists use. GUI thread.
#include "app/control_editors.h"
#include "ui/windows/window.h"

class QLabel;
class QListWidget;

namespace kvn {

class Shortcuts;

class MidiDevicesWindow : public Window {
    Q_OBJECT
public:
    // Over `parent`, filled from `service` now and on every devicesChanged.
    MidiDevicesWindow(QWidget* parent, Shortcuts& service);

    // Both lists from the service; the notice only when both are empty.
    void fill();

    QListWidget* inputs;
    QListWidget* outputs;
    QLabel* none;

private:
    Shortcuts& service_;
};

// The application's active window, else the main window (null before it).
QWidget* dialogParent();

// Shows the window modally over dialogParent.
void showMidiDevices();
// The Find Control window over dialogParent (MIDI alone for an activator);
// `callback` gets the control once when confirmed, never on Cancel.
void learnControl(bool activator, std::function<void(const LearnedControl&)> callback);
// The learned control of a found one: the key with its modifiers, or the
// MIDI message with no modifiers.
LearnedControl learnedControl(const struct FoundControl& found);

}  // namespace kvn
