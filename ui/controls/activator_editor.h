#pragma once
// The "Edit Activator" dialog: the MIDI control one activator drives (note
// or controller, channel, a range of numbers learned from the device or
// typed), the event and input it follows, the LED kind and value it sends,
// and its local flag. It edits a copy and writes it back only on OK, in one
// settings patch, then has the shortcut service send every activator again.
// Modal; GUI thread (a learned MIDI message is taken on a later turn).
#include "model/control_settings.h"
#include "ui/windows/window.h"

#include <QStringList>

#include <string>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QSpinBox;

namespace kvn {

class Shortcuts;
class Store;
struct MidiEventInfo;

// The event box's items: the activator events, in their order.
const QStringList& activatorEventNames();
// An activator's value as the editor reads it: a finite number clamped to
// 0 to 127, its integer part (anything else, NaN too, is 0: the default).
int activatorValueNumber(double value);

class ActivatorEditor : public Window {
    Q_OBJECT
public:
    enum class Learn { None, All, From, To };

    // Edits the activator with `id` (the last of several), else a new one.
    ActivatorEditor(QWidget* parent, Store& store, Shortcuts& shortcuts, const std::string& id);
    ~ActivatorEditor() override;

    // Every widget from the copy, their signals blocked.
    void refresh();
    // A learn button: starts waiting in `mode`, or stops when it waits so.
    void learn(Learn mode);
    // What the learn handler hands on, on the GUI thread.
    void takeLearned(const MidiEventInfo& event);
    // The copy stored (its range put right), the activators sent; accepts.
    void confirm();
    // Ends any learning as the dialog closes, however it closes.
    void done(int result) override;

    const Activator& record() const { return record_; }
    Learn learning() const { return learn_; }

    QComboBox* control;
    QPushButton* find;
    QComboBox* channel;
    QLabel* numberLabel;
    QSpinBox* from;
    QPushButton* learnFrom;
    QSpinBox* to;
    QPushButton* learnTo;
    QComboBox* event;
    QComboBox* input;
    QComboBox* type;
    QFrame* valueBox;
    QCheckBox* valueCheck;
    QLabel* swatch;
    QLabel* valueText;
    QPushButton* valueButton;
    QCheckBox* local;
    QLabel* noOutputs = nullptr;

private:
    void buildGrid();
    void fillInputs();
    void chooseType(const QString& kind);
    void toggleValue(bool on);
    void pickValue();

    Store& store_;
    Shortcuts& shortcuts_;
    Activator record_;
    Learn learn_ = Learn::None;
};

// Runs the dialog modally over dialogParent; true when it stored.
bool editActivator(Store& store, const std::string& id);

}  // namespace kvn
