#pragma once
// The Title Editor's clocks: the clock menu, the Clock Options dialog that
// composes a date/time or countdown-to-time placeholder, the Countdown
// Settings dialog over the input's countdown, and the "HH:mm:ss" time
// entry. GUI thread.
#include <QDateTime>
#include <QLineEdit>
#include <QString>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kvn {

class Store;
class TitleEditor;

// Colon-separated decimal numbers folded in base 60, the last one seconds,
// in ms: "1:30" and "90" are 90000; empty text, or a part not starting
// with a number, gives 0.
double parseHms(const QString& text);
// "HH:mm:ss" of whole seconds; hours are not wrapped at 24; negative is 0.
QString hmsText(double ms);
// The ms from `now` to the next time of day `stopMs` after midnight in
// now's own time zone: built from the date and the hours, minutes and
// seconds, so a day with a clock change counts right; tomorrow when that
// time is not later than now.
double msUntilTimeOfDay(const QDateTime& now, double stopMs);

// The clock menu's rows (label, placeholder) and the Clock Options list's
// rows (label, format inside the placeholder), in the order shown.
std::vector<std::pair<QString, QString>> clockMenuRows();
std::vector<std::pair<QString, QString>> clockOptionRows();

class HmsEdit : public QLineEdit {
public:
    explicit HmsEdit(const QString& text, QWidget* parent = nullptr);
    ~HmsEdit() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// Moves the entry's value by `seconds`, not below 0.
void stepHms(QLineEdit* edit, int seconds);
// A row of the entry and its "▲" and "▼" buttons, then a stretch.
QWidget* withStepArrows(QLineEdit* edit);

// Pops the menu up under `anchor`; a choice goes into the editor's text field.
void showClockMenu(TitleEditor& editor, QWidget* anchor);
// Modal; the placeholder when "Insert" was pressed.
std::optional<QString> clockOptionsDialog(QWidget* parent);
// Modal; "OK" writes the countdown of the input with `key` in one patch.
void countdownSettings(QWidget* parent, Store& store, const std::string& key);

}  // namespace kvn
