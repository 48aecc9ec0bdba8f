#pragma once
// The shortcut service: key presses anywhere in the program, looked up in
// the settings' shortcut list, run their named functions through the
// engine; an editor that is learning a control gets the next press
// instead. Keys reach shortcuts only in windows whose property
// "kvnShortcuts" is true (the main window and the full-screen outputs set
// it), never while a modal dialog or popup is open or text entry has the
// focus. Everything here runs on the GUI thread, except that the MIDI learn
// handler is read and written under a mutex (MIDI arrives on its own thread).
#include <QObject>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class QKeyEvent;

namespace kvn {

class Engine;
struct Shortcut;

// One received MIDI message as shortcuts and learn handlers see it.
struct MidiEventInfo {
    std::string type;  // "Note" or "ControlChange"
    int channel = 1;   // 1 to 16
    int number = 0;    // note or controller
    int value = 0;     // 0 to 127
    bool on = false;
};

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
    // The process-wide service, made on first use.
    static Shortcuts* instance();

    // Watches every event of the application from now on and runs
    // shortcuts through `engine`, which outlives this service's use.
    void init(Engine& engine);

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

    // Sends every activator's state to the MIDI outputs.
    void refreshActivators();

Q_SIGNALS:
    // The set of MIDI, controller or surface devices changed.
    void devicesChanged();
    // One MIDI message (posted from the MIDI thread).
    void midiEvent(int type, int channel, int note, int value);

private:
    void showFailure(const QString& text);

    Engine* engine_ = nullptr;
    KeyLearnHandler keyLearn_;
    std::mutex learnMutex_;
    MidiLearnHandler midiLearn_;
    int depth_ = 0;
    qint64 lastToastMs_ = -kToastGapMs;
};

}  // namespace kvn
