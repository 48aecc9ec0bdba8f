#pragma once
// Short feedback in one look for every window: a toast (a dark note near the
// bottom of the main window that goes by itself), a warning box and a yes/no
// question. The text comes first, the window title second. All three show
// their text as plain text. GUI thread only; the boxes run a nested loop,
// except askQuestion's.
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QMessageBox;
class QWidget;

namespace kvn {

// The main window (the first top-level QMainWindow), or null before one exists.
QWidget* mainWindow();

// Toasts shown while others are up stack upwards above them, none covering
// another; each keeps its place until it goes.
void showToast(const QString& text, int ms);
// The texts of the last 100 toasts shown, oldest first, gone or not.
QStringList shownToastTexts();
// Where a toast of `size` goes: centred, its top 90 px above the bottom of
// `reference` (the main window, or the screen before there is one), moved
// up past each of the `shown` toasts' rectangles it would meet.
QRect toastPlace(const QRect& reference, const QSize& size, const std::vector<QRect>& shown);
void showWarning(const QString& text, const QString& title);
// True only when the user chose Yes.
bool confirmQuestion(const QString& text, const QString& title);

// The yes/no question of confirmQuestion, which the program may take back
// while it is open: the thing asked about went away meanwhile.
class Question {
public:
    Question(const QString& text, const QString& title);
    ~Question();
    Question(const Question&) = delete;
    Question& operator=(const Question&) = delete;

    // Runs it modally: true only when the user chose Yes; a question taken
    // back answers false.
    bool ask();
    // Closes the open question as a No; from a handler its nested loop runs.
    void withdraw();
    bool isOpen() const;

private:
    std::unique_ptr<QMessageBox> box_;
};

// The same question without a nested loop: it stays over the main window
// while the program goes on, and `answered` hears Yes (true) or anything
// else (false) once it closes.
void askQuestion(const QString& text, const QString& title, std::function<void(bool yes)> answered);

// Runs what a button or a menu entry asked for: a refusal it throws (a
// full show, say) is shown as a warning with its text, never left to end
// the program in the event loop.
void warnOnFailure(const std::function<void()>& action, const QString& title = QStringLiteral("Kavren"));

}  // namespace kvn
