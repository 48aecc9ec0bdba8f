#pragma once
// The shortcut service: key presses anywhere in the program, looked up in
// the settings' shortcut list, run their named functions through the
// engine; an editor that is learning a control gets the next press
// instead. Keys reach shortcuts only in windows whose property
// "kvnShortcuts" is true (the main window and the full-screen outputs set
// it), never while a modal dialog or popup is open or text entry has the
// focus. MIDI notes and controllers and game-controller buttons and pad
// directions run the shortcuts bound to them while the option
// "controlSurface" is on; activators send the engine's published state
// back to every MIDI output. Everything here runs on the GUI thread,
// except that the MIDI learn handler is read and written under a mutex and
// MIDI input arrives on its own thread (only decoded and posted there); the
// ports mutex guards the outputs while they are replaced or written.
#include "remote/shortcuts/midi_messages.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QKeyEvent;

namespace kvn {

class Engine;
class GamepadBackend;
class MidiBackend;
class MidiInput;
class MidiOutput;
struct Shortcut;

class Shortcuts : public QObject {
    Q_OBJECT

public:
    using KeyLearnHandler = std::function<void(const std::string& key, const std::vector<std::string>& modifiers)>;
    using MidiLearnHandler = std::function<void(const MidiEventInfo& event)>;

    // Chains of extra keys (and "KeyPress" shortcuts) run this deep at most:
    // the pressed key and four levels below it.
    static constexpr int kMaxTriggerDepth = 5;
    // A failure toast within this time of the last one shown is dropped.
    static constexpr int kToastGapMs = 1500;

    explicit Shortcuts(QObject* parent = nullptr);
    ~Shortcuts() override;
    // The process-wide service, made on first use.
    static Shortcuts* instance();

    // Watches every event of the application from now on and runs
    // shortcuts through `engine`, which outlives this service's use; opens
    // the MIDI ports, sends activator feedback on the engine's acts, polls
    // game controllers every 30 ms and checks the MIDI devices every 3 s.
    void init(Engine& engine);
    // Where MIDI ports come from; init takes RtMidi's when none was given
    // (without any, one warning and no MIDI). Before init.
    void setMidiBackend(std::unique_ptr<MidiBackend> backend);
    // Where game controllers are read; the machine's when none was given.
    void setGamepadBackend(GamepadBackend* backend);

    bool eventFilter(QObject* watched, QEvent* event) override;
    // A press in a window that takes shortcuts: true when it ran (matched)
    // shortcuts and is consumed.
    bool handleKeyPress(QKeyEvent* event);
    // Runs every enabled keyboard shortcut of `key` with exactly these
    // modifiers ("Meta" counts as "Ctrl", order does not matter), in list
    // order, each followed by its extra keys; true when any matched, even
    // when the depth limit kept them from running.
    bool triggerKey(const std::string& key, const std::vector<std::string>& modifiers);
    // Runs one shortcut's function with `valueOverride` as its Value when
    // not empty; a failure is logged and shown in a throttled toast
    // "Shortcut <key>: <function> — <error>". A disabled shortcut does nothing.
    void run(const Shortcut& shortcut, const std::string& valueOverride);

    // The next real key press (not a modifier alone) goes to `handler`
    // instead of shortcuts, in any window; an empty handler ends learning.
    void setKeyLearnHandler(KeyLearnHandler handler);
    // The same for the next MIDI message; any thread.
    void setLearnHandler(MidiLearnHandler handler);

    // Closes every MIDI port and opens every one there is again (not the
    // program's own, nor "Midi Through"); devicesChanged, then the
    // activators are sent again.
    void rescanMidi();
    // With "controllerPnP" on, rescans when the port names changed.
    void checkMidiDevices();
    void closeMidi();
    QStringList midiInputNames() const;
    QStringList midiOutputNames() const;
    // One message: to the MIDI learn handler when there is one, else to
    // the shortcuts bound to it.
    void handleMidi(const MidiEventInfo& event);

    // Reads the controllers and reports each changed button and direction.
    void pollControllers();
    void joystickButton(int button, bool down);
    void joystickPad(int direction);  // 0 up … 7 up-left, else centre

    // Sends one published event's value to every matching activator.
    void activatorEvent(const std::string& event, int input, const std::string& value);
    // Sends every activator's current state to the MIDI outputs.
    void refreshActivators();
    // One Note On or Control Change to every output.
    void sendMidi(const std::string& control, int channel, int number, int level);

Q_SIGNALS:
    // The set of MIDI, controller or surface devices changed.
    void devicesChanged();
    // One MIDI message (posted from the MIDI thread).
    void midiEvent(int type, int channel, int note, int value);

private:
    void showFailure(const QString& text);
    bool controlSurfaceOn() const;
    void openMidiInputs();
    void openMidiOutputs();
    // activatorEvent, with every activator's input number already resolved
    // when `numbers` is given (-1: its reference names no input).
    void sendActivators(const std::string& event, int input, const std::string& value,
                        const std::vector<int>* numbers);

    Engine* engine_ = nullptr;
    std::unique_ptr<MidiBackend> midi_;
    std::vector<std::unique_ptr<MidiInput>> midiInputs_;
    std::vector<std::unique_ptr<MidiOutput>> midiOutputs_;  // under portsMutex_
    QStringList inputNames_;
    QStringList outputNames_;
    mutable std::mutex portsMutex_;
    QTimer deviceCheck_;
    QTimer controllerPoll_;
    GamepadBackend* gamepads_ = nullptr;
    bool gamepadsGiven_ = false;
    std::vector<std::int32_t> lastButtons_;
    std::vector<std::int32_t> lastDirections_;
    KeyLearnHandler keyLearn_;
    std::mutex learnMutex_;
    MidiLearnHandler midiLearn_;
    int depth_ = 0;
    qint64 lastToastMs_ = -kToastGapMs;
};

}  // namespace kvn
