#pragma once
// The pieces of "Configure Instant Replay" that carry decisions: its rows,
// the recording-time estimate over its controls and the write-back of every
// control into the configuration. GUI thread.
#include <QString>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QSpinBox;
class QTableWidget;
class QVBoxLayout;

namespace kvn {

struct ReplayFly;
struct ReplaySource;
struct TransitionSetting;

// A row (spacing 6) starting with a label of `labelWidth`, added to `parent`.
QHBoxLayout* addSettingsRow(QVBoxLayout* parent, const QString& label, int labelWidth);

// A settings row (label width 150) with a line edit holding `text`, which
// takes the extra width, and a "Browse" button.
struct PathRow {
    QLineEdit* edit = nullptr;
    QPushButton* browse = nullptr;
};
PathRow addPathRow(QVBoxLayout* parent, const QString& label, const QString& text);

// "Add" and "Remove" (spacing 6) before a stretch, added to `parent`.
struct AddRemoveRow {
    QPushButton* add = nullptr;
    QPushButton* remove = nullptr;
};
AddRemoveRow addAddRemoveRow(QVBoxLayout* parent);

struct TransitionRow {
    QComboBox* effect = nullptr;
    QSpinBox* duration = nullptr;  // ms
};
// "<label>": the transition effects with the record's current, its
// duration (0..10000 ms in steps of 50), "milliseconds".
TransitionRow addTransitionRow(QVBoxLayout* page, const QString& label, const TransitionSetting& record);

// Every control the dialog reads back on OK.
struct ReplaySettingsControls {
    QLineEdit* folder = nullptr;
    QComboBox* size = nullptr;
    QComboBox* frameRate = nullptr;
    QComboBox* quality = nullptr;
    QSpinBox* bitrate = nullptr;
    QLabel* estimate = nullptr;
    QLabel* diskUse = nullptr;
    QCheckBox* autoDelete = nullptr;
    QSpinBox* recordingBuffer = nullptr;
    std::vector<QComboBox*> cameras;  // 16, the input key as item data
    QComboBox* audioSource = nullptr;
    QComboBox* audioChannels = nullptr;
    TransitionRow inTransition;
    TransitionRow outTransition;
    TransitionRow eventTransition;
    QCheckBox* matchSpeed = nullptr;
    QTableWidget* eventNames = nullptr;
    QSpinBox* idDigits = nullptr;
    QDoubleSpinBox* preRoll = nullptr;
    QDoubleSpinBox* postRoll = nullptr;
    QCheckBox* autoSort = nullptr;
    QLineEdit* musicFile = nullptr;
    QSlider* musicVolume = nullptr;
    QListWidget* tags = nullptr;
    QCheckBox* doubleClickPlay = nullptr;
    QCheckBox* autoTransition = nullptr;
    QCheckBox* continuePlayback = nullptr;
    QCheckBox* liveSources = nullptr;
    ReplayFly* fly = nullptr;           // the Fly-throughs page's working copy
    std::function<void()>* flyApply = nullptr;  // the page's read-back into it
};

// Fills the two estimate labels from the controls, the free space of the
// session folder's volume and the production's frame rate.
void updateStorageEstimate(const ReplaySettingsControls& controls);
// Stores every control into `replay` (inside the dialog's one edit).
void applyReplaySettings(const ReplaySettingsControls& controls, ReplaySource& replay);

}  // namespace kvn
