#pragma once
// The Rundown window's segment editor: the selected segment's fields, what
// goes on air with it and its extra steps as cards. Every change goes
// straight to Rundown::edit for the selected id; the pane shows what the
// rundown stores, refilled with signals blocked and never under the
// keyboard focus. Also the input and function choosers the Scheduler
// window shares. GUI thread.
#include <QWidget>

#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTimer;
class QVBoxLayout;

namespace kvn {
class Btn;
class Store;
}  // namespace kvn

namespace kvn::showctl {

struct RundownTable;
struct Segment;
struct Step;

// The none item (empty data), then "%1 %2" (number, title) per input with
// its key as data; selects `key`'s input, resolving a number or title, and
// keeps a reference that names no input as "⚠ " and the reference.
void fillInputChooser(QComboBox* chooser, const Store& store, const std::string& key, const QString& noneText);
// An editable chooser of the catalogue's function names (sorted without
// case), completing on any part of a name.
QComboBox* makeFunctionChooser(QWidget* parent = nullptr);

class SegmentEditor : public QWidget {
    Q_OBJECT

public:
    explicit SegmentEditor(RundownTable& table, QWidget* parent = nullptr);

    void refreshEditor();
    // The input list changed: the cards' choosers are rebuilt on refresh.
    void inputsChanged() { cardsStepCount_ = -1; }

private:
    void editSelected(const std::function<void(Segment&)>& change);
    void editStep(int index, const std::function<void(Step&)>& change);
    void rebuildStepCards();
    QWidget* stepCard(int c, const Step& step);
    void durationFinished();
    void showColourMenu();
    void pickCustomColour();
    void runSelectedActions();

    RundownTable& t_;
    std::string cardsSegmentId_;
    long long cardsStepCount_ = -1;
    QTimer* notesTimer_;
    QLabel* heading_;
    QLineEdit* name_;
    QLineEdit* duration_;
    QCheckBox* autoAdvance_;
    Btn* colour_;
    QPlainTextEdit* notes_;
    QComboBox* input_;
    QComboBox* transition_;
    QSpinBox* transitionMs_;
    QComboBox* overlay_;
    QComboBox* overlayInput_;
    QCheckBox* overlayOut_;
    QPushButton* addStep_;
    QWidget* cards_;
    QVBoxLayout* cardsLayout_;
    QLabel* hint_;
    QPushButton* putOnAir_;
    QPushButton* runActions_;
    QLabel* empty_;
};

}  // namespace kvn::showctl
