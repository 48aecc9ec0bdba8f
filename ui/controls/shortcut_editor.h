#pragma once
// The modal "Add Shortcut" / "Edit Shortcut" dialog: one shortcut's control
// (a key with modifiers, a MIDI note or controller, a gamepad button, any
// key name), its function call and how it shows as a button, edited on a
// working copy; only OK stores it, in one settings patch that replaces the
// record with its id in place or appends it. The key capture borrows the
// shortcut service's key learn handler and gives it back when it ends or
// the dialog closes. GUI thread.
#include "ui/controls/shortcut_editing.h"
#include "ui/windows/window.h"

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace kvn {

class Shortcuts;
class Store;

class ShortcutEditor : public TabbedWindow {
    Q_OBJECT
public:
    // The shortcut `id` of `store`'s settings, or a new one when no record
    // has it; keys are captured through `service`.
    ShortcutEditor(QWidget* parent, Store& store, Shortcuts& service, const std::string& id);
    ~ShortcutEditor() override;

    // Sets every control from the working copy, no handler running.
    void refresh();
    // OK: the warning without a function, else the record stored and the
    // dialog accepted.
    void confirm();
    // The capture button: listening on the first click, idle on the second.
    void toggleCapture();
    // What the key learn handler received.
    void takeCaptured(const std::string& key, const std::vector<std::string>& modifiers);
    // "Presets ▾" entry `index` of countdownPresets().
    void choosePreset(std::size_t index);
    // Closing by any way ends the capture.
    void done(int result) override;

    const ShortcutDraft& draft() const { return draft_; }

    QComboBox* keyList;
    QPushButton* findButton;
    QWidget* modifierRow;
    QCheckBox* ctrlBox;
    QCheckBox* shiftBox;
    QCheckBox* altBox;
    QPushButton* captureButton;
    QLabel* midiLabel;
    QWidget* midiRow;
    QComboBox* channelList;
    QLabel* numberLabel;
    QSpinBox* numberBox;
    QLabel* buttonLabel;
    QWidget* buttonRow;
    QSpinBox* buttonBox;
    QPushButton* functionButton;
    QPlainTextEdit* reference;
    QSpinBox* durationBox;
    QLineEdit* valueField;
    QPushButton* presetsButton;
    QComboBox* targetList;
    QCheckBox* assignBox;
    QLabel* mixLabel;
    QComboBox* mixList;
    QLineEdit* titleField;
    QLineEdit* description1Field;
    QLineEdit* description2Field;
    QComboBox* displayList;
    QPushButton* colourButton;
    QLineEdit* imageField;
    QPushButton* browseButton;
    QLabel* thumbnailNote;
    QCheckBox* localBox;
    QCheckBox* webBox;
    QCheckBox* telestratorBox;
    QCheckBox* disabledBox;
    QComboBox* extraKeyList;
    QListWidget* extraKeyView;

private:
    QWidget* buildGeneral();
    QWidget* buildAdvanced();
    void connectControls();
    void endCapture();
    void find();
    void chooseFunction();
    void chooseColour();
    void browseImage();
    void showPresets();

    Store& store_;
    Shortcuts& service_;
    ShortcutDraft draft_;
};

// Runs the editor over `parent` and returns when it has closed: true when
// OK stored the shortcut.
bool editShortcut(QWidget* parent, Store& store, Shortcuts& service, const std::string& id);

}  // namespace kvn
