#pragma once
// The Audio Ducking window (dialog "ducking"): the on/off switch, the rule
// list with every rule's live trigger level and gain reduction, and the
// editor of the selected rule. There is no OK or Cancel: every edit goes
// into the ducker's rules and is saved at once. While it is open the
// ducker ticks even when it is off, so the meters stay live. GUI thread.
#include <QObject>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QListWidget;

namespace kvn {
class DialogRegistry;
class Store;
class Window;
}  // namespace kvn

namespace kvn::automation {

class Ducker;
class LevelBar;
class Led;
struct DuckRule;

// One row of the rule list: lamp, name, summary, trigger and reduction bars.
class RuleStrip final : public QWidget {
public:
    explicit RuleStrip(QWidget* parent = nullptr);
    ~RuleStrip() override;

    Led* lamp;
    QLabel* name;
    QLabel* summary;
    LevelBar* trigger;
    LevelBar* reduction;
    QLabel* value;
};

// Which of the selected rule's input lists a picker edits.
enum class PickerRole { Triggers, Targets };

// Refills a checkable input list: every input ("<number> <title>", with
// "  (no audio)" for an input without sound), checked when its key is in
// `checked`; then a checked "(missing input)" row for each key no input has.
void fillInputPicker(const Store& store, QListWidget* list, const std::vector<std::string>& checked);

class DuckWindow final : public QObject {
public:
    DuckWindow(Window* window, Ducker& ducker);
    ~DuckWindow() override;

    // Refills the rule list from the ducker and selects the rule of that id
    // (else the first one).
    void rebuild(const std::string& id);
    void selectRow(int row);
    // Fills the Selected Rule box from the selected rule.
    void showSelected();
    // Applies `change` to the selected rule and saves; nothing while the box
    // is being filled or when no rule is selected.
    void editSelected(const std::function<void(DuckRule&)>& change);
    void addRule();
    void duplicateRule();
    void removeRule();
    void pickerChanged(PickerRole role);
    void storeChanged();
    // The live part, every 50 ms: strips, meters and the headline.
    void refresh();

    const std::string& selectedId() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// Raises the one window, or makes and shows it.
void openDuckWindow();
// The dialog "ducking" and the click and select hooks of the window.
void registerDuckWindow(DialogRegistry& dialogs);

}  // namespace kvn::automation
