#pragma once
// The modal "Find Control" window: waits for a key, a game-controller
// button or pad direction, or (always) a MIDI note or controller, shows the
// last one seen and hands it back on OK. It lends one-shot learn handlers
// to the shortcut service and arms them again after each control; both hold
// a guarded pointer and do nothing once the window is gone, and both are
// removed when it closes. GUI thread; MIDI reaches it through a queued call.
#include "model/control_settings.h"
#include "remote/shortcuts/midi_messages.h"
#include "ui/windows/window.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;

namespace kvn {

struct FoundControl {
    std::string key;  // "A", "JoystickButtonDown", "JoystickPadUp", "MIDINoteOn", "MIDIControlChange"
    std::vector<std::string> modifiers;  // empty for controllers and MIDI
    std::optional<MidiTrigger> midi;     // MIDI controls: channel, number, type
    std::optional<int> button;           // game-controller buttons
    QString text;                        // as the window shows it
    MidiEventInfo event{"Note", 1, 0, 0, false};  // the received message; defaults otherwise
    bool fromMidi = false;
};

class FindControlWindow : public Window {
    Q_OBJECT
public:
    FindControlWindow(QWidget* parent, bool midiOnly);
    ~FindControlWindow() override;

    // Installs the learn handlers (the key one only when not MIDI-only).
    void armKeys();
    void armMidi();
    // Removes both learn handlers.
    void disarm();

    // What the handlers do with a control once it reaches the window.
    void takeKey(const std::string& key, const std::vector<std::string>& modifiers);
    void takeMidi(const MidiEventInfo& event);

    const std::optional<FoundControl>& found() const { return found_; }

    QLabel* status;
    QPushButton* okButton;

private:
    void display(FoundControl control);

    bool midiOnly_;
    std::optional<FoundControl> found_;
};

// Runs the window over `parent`: the last control seen when confirmed,
// nothing when cancelled or closed.
std::optional<FoundControl> findControl(QWidget* parent, bool midiOnly);

}  // namespace kvn
