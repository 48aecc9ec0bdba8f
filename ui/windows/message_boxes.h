#pragma once
// Short feedback in one look for every window: a toast (a dark note near the
// bottom of the main window that goes by itself), a warning box and a yes/no
// question. The text comes first, the window title second. All three show
// their text as plain text. GUI thread only; the boxes run a nested loop,
// except askQuestion's.
#include <QString>
#include <functional>

class QWidget;

namespace kvn {

// The main window (the first top-level QMainWindow), or null before one exists.
QWidget* mainWindow();

void showToast(const QString& text, int ms);
void showWarning(const QString& text, const QString& title);
// True only when the user chose Yes.
bool confirmQuestion(const QString& text, const QString& title);
// The same question without a nested loop: it stays over the main window
// while the program goes on, and `answered` hears Yes (true) or anything
// else (false) once it closes.
void askQuestion(const QString& text, const QString& title, std::function<void(bool yes)> answered);
// Runs what a button or a menu entry asked for: a refusal it throws (a
// full show, say) is shown as a warning with its text, never left to end
// the program in the event loop.
void warnOnFailure(const std::function<void()>& action, const QString& title = QStringLiteral("Kavren"));

}  // namespace kvn
