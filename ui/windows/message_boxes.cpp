/*
 * Shows toasts, warning boxes and yes/no questions, with the boxes parented to whatever
 * mainWindow() finds at that moment. A toast is a parentless label: showToast() sizes it, collects
 * the rectangles of the toasts still up, lets toastPlace() find a free spot and leaves a timer to
 * remove it. Questions share one box builder; Question and confirmQuestion() wait for the answer
 * in a nested loop, while askQuestion() hands it to a callback.
 */
#include "ui/windows/message_boxes.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <exception>
#include <vector>

namespace kvn {

// Searched anew on each call, so no pointer to a closed window is kept. inherits() also matches
// classes derived from QMainWindow.
QWidget* mainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QMainWindow"))
            return widget;
    }
    return nullptr;
}

namespace {

constexpr int kToastGap = 6;
constexpr int kToastSideRoom = 20;

// The toasts on the screen now, oldest first.
std::vector<QPointer<QLabel>>& shownToasts()
{
    static std::vector<QPointer<QLabel>> toasts;
    // Cleaning up on each access means callers can dereference the entries right away. A toast
    // hidden but not yet deleted is dropped too, which frees its place.
    std::erase_if(toasts, [](const QPointer<QLabel>& toast) { return !toast || !toast->isVisible(); });
    return toasts;
}

QStringList& toastTexts()
{
    static QStringList texts;
    return texts;
}

}  // namespace

QStringList shownToastTexts() { return toastTexts(); }

// For a reference of 1000 x 800 at 0,0 and a toast of 200 x 30, the place is x 399, y 709. If
// another toast already sits there, the bottom moves to 709 - 6 - 1 = 702, so the new top is 673
// and six rows stay free between them.
QRect toastPlace(const QRect& reference, const QSize& size, const std::vector<QRect>& shown)
{
    QRect place(reference.center().x() - size.width() / 2, reference.bottom() - 90, size.width(), size.height());
    // Upwards past every note it would cover: none is hidden, none moves.
    for (bool moved = true; moved;) {
        // A move can bring the toast onto one checked earlier in the pass, so passes repeat until
        // one moves nothing. Each move goes upwards, so the loop ends.
        moved = false;
        for (const QRect& other : shown)
            if (place.intersects(other.adjusted(0, -kToastGap, 0, kToastGap))) {
                place.moveBottom(other.top() - kToastGap - 1);
                moved = true;
            }
    }
    return place;
}

void showToast(const QString& text, int ms)
{
    constexpr qsizetype kKeptTexts = 100;
    toastTexts().append(text);
    if (toastTexts().size() > kKeptTexts)
        toastTexts().removeFirst();
    auto* label = new QLabel(text, nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    label->setObjectName(QStringLiteral("toast"));
    label->setTextFormat(Qt::PlainText);  // names and errors may hold "<"
    label->setWindowTitle(text);  // window lists and screen readers name the note by it
    label->setStyleSheet(
        QStringLiteral("background:#0A0F14;color:#fff;border:1px solid #3E4854;padding:8px 14px;font-size:12px;"));
    label->adjustSize();
    // Stays empty with neither a main window nor a screen; the width limit below is then negative
    // and wrapping is skipped.
    QRect reference;
    if (QWidget* main = mainWindow())
        reference = main->geometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        reference = screen->availableGeometry();
    // A long text wraps: no note is wider than the window it belongs to.
    if (const int most = reference.width() - 2 * kToastSideRoom; most > 0 && label->width() > most) {
        // A window 1000 px wide allows 1000 - 2 * 20 = 960; the height is then worked out for the
        // wrapped text.
        label->setWordWrap(true);
        label->resize(most, label->heightForWidth(most));
    }
    std::vector<QPointer<QLabel>>& toasts = shownToasts();
    std::vector<QRect> shown;
    for (const QPointer<QLabel>& toast : toasts)
        shown.push_back(toast->geometry());
    label->move(toastPlace(reference, label->size(), shown).topLeft());
    label->show();
    // Added after show(): the list drops invisible labels whenever it is fetched.
    toasts.emplace_back(label);
    // The label is the timer's context, so nothing fires if it is destroyed earlier. A negative
    // time counts as zero.
    QTimer::singleShot(std::max(ms, 0), label, [label] {
        label->hide();  // its place is free at once
        label->deleteLater();
    });
}

void showWarning(const QString& text, const QString& title)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, mainWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// Catches what derives from std::exception; anything else thrown passes through to the caller.
void warnOnFailure(const std::function<void()>& action, const QString& title)
{
    try {
        action();
    } catch (const std::exception& error) {
        showWarning(QString::fromUtf8(error.what()), title);
    }
}

namespace {

// The yes/no box every question shows.
QMessageBox* questionBox(const QString& text, const QString& title)
{
    auto* box = new QMessageBox(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, mainWindow());
    box->setTextFormat(Qt::PlainText);
    return box;
}

}  // namespace

bool confirmQuestion(const QString& text, const QString& title) { return Question(text, title).ask(); }

Question::Question(const QString& text, const QString& title) : box_(questionBox(text, title)) {}

// Defined here because the header just declares QMessageBox, and unique_ptr needs the full type to
// delete it.
Question::~Question() = default;

bool Question::ask() { return box_->exec() == QMessageBox::Yes; }

// Ends the exec() that ask() is waiting in. Before ask() has shown the box this does nothing, and
// a later ask() still opens it.
void Question::withdraw()
{
    if (box_->isVisible())
        box_->done(QMessageBox::No);
}

bool Question::isOpen() const { return box_->isVisible(); }

void askQuestion(const QString& text, const QString& title, std::function<void(bool yes)> answered)
{
    QMessageBox* box = questionBox(text, title);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The box deletes itself on close, so the callback moves into the connection and lives as long
    // as the box does.
    QObject::connect(box, &QMessageBox::finished, box,
                     [answered = std::move(answered)](int result) { answered(result == QMessageBox::Yes); });
    box->open();
}

}  // namespace kvn
