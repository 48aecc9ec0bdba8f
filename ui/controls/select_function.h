#pragma once
// The modal "Select Function" dialog: the catalogue's groups on the left,
// the group's names filtered by a search text on the right, and the
// reference text of the name under the cursor. GUI thread.
#include "ui/windows/window.h"

#include <string>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace kvn {

class SelectFunctionDialog : public Window {
    Q_OBJECT
public:
    // Over `parent`, with `current` chosen (it may be in no list).
    SelectFunctionDialog(QWidget* parent, const std::string& current);

    // Lists the current group's names that hold the trimmed, lower-cased
    // search text, making the chosen name's row current when it is listed.
    void refill();
    // The name list's current row became `text`: an enabled row is chosen.
    void choose(const QString& text);
    // OK: accepts when a name is chosen, else stays open.
    void confirm();

    const std::string& chosen() const { return chosen_; }
    bool wasAccepted() const { return accepted_; }

    QListWidget* groups;
    QLineEdit* search;
    QListWidget* names;
    QPlainTextEdit* description;
    QLabel* count;

private:
    std::string chosen_;
    bool accepted_ = false;
};

// Runs the dialog: the chosen name, or empty when it was cancelled or closed.
std::string selectFunction(QWidget* parent, const std::string& current);

}  // namespace kvn
