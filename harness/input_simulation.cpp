// Operating the windows as a user would: buttons by text or tool tip, table
// rows through the window-system path, mouse and wheel events and keys
// delivered straight to the widget under a point or with the focus, text
// typed into line edits, combo boxes and the clipboard.
#include "harness/test_api.h"

#include "harness/output.h"
#include "harness/widget_images.h"
#include "harness/widget_lookup.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QClipboard>
#include <QComboBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace kvn {

using namespace harness;

namespace {

// Delivers one mouse event straight to the target at a window point.
void sendMouse(QWidget* window, QWidget* target, const QPoint& point, QEvent::Type type, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    // The point is in window coordinates, while a widget's handlers expect their own, so it is
    // mapped here. The global position is derived from the mapped point, which keeps the two
    // consistent.
    const QPointF local = target->mapFrom(window, point);
    QMouseEvent event(type, local, target->mapToGlobal(local), button, buttons, modifiers,
                      QPointingDevice::primaryPointingDevice());
    // sendEvent runs the handlers before it returns, so the event can live on the stack.
    QApplication::sendEvent(target, &event);
}

}  // namespace

// Case does not matter and empty parts are skipped, so "Ctrl++SHIFT" gives ctrl and shift. Unknown
// words are ignored, and parts are not trimmed: "ctrl " with a trailing space matches nothing.
Qt::KeyboardModifiers TestApi::parseModifiers(const QString& text)
{
    static const std::pair<const char*, Qt::KeyboardModifier> kNames[] = {
        {"shift", Qt::ShiftModifier}, {"ctrl", Qt::ControlModifier}, {"alt", Qt::AltModifier}, {"meta", Qt::MetaModifier}};
    Qt::KeyboardModifiers out;
    for (const QString& part : text.toLower().split(QLatin1Char('+'), Qt::SkipEmptyParts)) {
        for (const auto& [name, modifier] : kNames) {
            if (part == QLatin1String(name))
                out |= modifier;
        }
    }
    return out;
}

// Takes the first visible, enabled button whose text contains the given text, case-sensitively.
// "Save" therefore also matches "Save as" if that button comes first, and an empty text matches
// whichever button is first.
bool TestApi::click(const QString& title, const QString& text)
{
    QWidget* window = findWindow(title);
    if (!window)
        return false;
    for (QWidget* widget : descendants(window)) {
        auto* button = qobject_cast<QAbstractButton*>(widget);
        if (button && button->isVisible() && button->isEnabled() && button->text().contains(text)) {
            // click() runs the connected slots before it returns, so a slot that opens a modal
            // dialog with exec() holds this call until the dialog closes. The loop is left right
            // afterwards because the slots may have deleted widgets in the list.
            button->click();
            return true;
        }
    }
    return false;
}

// Stricter on the text than click(): it must equal the whole label, including any & mnemonic. It
// looks through each matching window, but only at QPushButtons, and does not test whether the
// button is visible or enabled.
bool TestApi::clickButton(const QString& title, const QString& button)
{
    for (QWidget* window : visibleWindows(title)) {
        for (QPushButton* push : window->findChildren<QPushButton*>()) {
            if (push->text() == button) {
                push->click();
                return true;
            }
        }
    }
    return false;
}

bool TestApi::clickTip(const QString& title, const QString& tip)
{
    // With no title the search is narrowed to main windows, so a dialog's button with the same tip
    // is not hit. With a title, windows of other classes count too.
    QList<QWidget*> windows = visibleWindows(title);
    if (title.isEmpty())
        windows.removeIf([](QWidget* window) { return !window->inherits("QMainWindow"); });
    for (QWidget* window : windows) {
        for (QWidget* widget : descendants(window)) {
            auto* button = qobject_cast<QAbstractButton*>(widget);
            if (button && button->isVisible() && button->toolTip() == tip) {
                button->click();
                return true;
            }
        }
    }
    return false;
}

bool TestApi::clickTableRow(const QString& title, int row, const QString& modifiers)
{
    QWidget* window = findWindow(title);
    if (!window)
        return false;
    QTableWidget* table = nullptr;
    for (QWidget* widget : descendants(window)) {
        if (auto* candidate = qobject_cast<QTableWidget*>(widget); candidate && candidate->isVisible()) {
            table = candidate;
            break;
        }
    }
    if (!table || row < 0 || row >= table->rowCount())
        return false;
    // visualRect answers in viewport coordinates. The mappings below therefore start from the
    // viewport and not from the table, whose headers and frame would shift the point.
    const QPoint point = table->visualRect(table->model()->index(row, 0)).center();
    const Qt::KeyboardModifiers mods = parseModifiers(modifiers);
    // A top-level widget has no window handle until its native window is created, and the events
    // below need one to go to.
    QWindow* handle = table->window()->windowHandle();
    if (!handle)
        return false;
    const QPointF inWindow = table->viewport()->mapTo(table->window(), point);
    const QPointF global = table->viewport()->mapToGlobal(point);
    // Synchronous delivery means the press is fully handled before the release is sent. The first
    // button argument is the set still held after the event: left for the press, none for the
    // release.
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
        handle, inWindow, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, mods);
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
        handle, inWindow, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, mods);
    // Qt remembers the modifiers of the latest input event. Without this plain move,
    // QGuiApplication::keyboardModifiers() would still report ctrl after a ctrl click.
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
        handle, inWindow, global, Qt::NoButton, Qt::NoButton, QEvent::MouseMove, Qt::NoModifier);
    return true;
}

// Answers the class name of the widget under the point, or an empty string without a window. An
// unknown action sends nothing but still answers the name, which makes it a way to ask what lies
// at a point.
QString TestApi::mouse(const QString& title, int x, int y, const QString& action, const QString& modifiers)
{
    QWidget* window = findWindow(title);
    if (!window)
        return {};
    const QPoint point(x, y);
    QWidget* target = widgetAt(window, point);
    // The name is read before any event goes out, since a handler may delete the target.
    const QString name = QString::fromLatin1(className(target));
    const Qt::KeyboardModifiers mods = parseModifiers(modifiers);
    const auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons) {
        sendMouse(window, target, point, type, button, buttons, mods);
    };
    if (action == QLatin1String("press")) {
        send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
        // Kept in the object between calls, so that "press", "move" and "release" sent as three
        // calls form a drag: the moves in between report the left button as held.
        buttonHeld = true;
    } else if (action == QLatin1String("release")) {
        send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
        buttonHeld = false;
    } else if (action == QLatin1String("click")) {
        send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    } else if (action == QLatin1String("dblclick")) {
        send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
        send(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton);
    } else if (action == QLatin1String("right")) {
        send(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton);
        send(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton);
    } else if (action == QLatin1String("menu")) {
        // What a right click asks of a widget that shows a context menu.
        const QPoint local = target->mapFrom(window, point);
        // Qt makes this event from mouse input that arrives through the window system. The "right"
        // action bypasses that path and so does not produce it.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, local, target->mapToGlobal(local), mods);
        QApplication::sendEvent(target, &menu);
    } else if (action == QLatin1String("move")) {
        send(QEvent::MouseMove, Qt::NoButton, buttonHeld ? Qt::LeftButton : Qt::NoButton);
    }
    return name;
}

// The events all go to the widget under the start point, even when the path leaves it, as with a
// real mouse whose pressed widget keeps receiving the moves.
QString TestApi::drag(const QString& title, int x0, int y0, int x1, int y1, int steps)
{
    QWidget* window = findWindow(title);
    if (!window)
        return {};
    // Events are processed between the steps and may delete the widget. The QPointer then turns
    // null and the remaining steps are skipped.
    QPointer<QWidget> target = widgetAt(window, QPoint(x0, y0));
    const QString name = QString::fromLatin1(className(target));
    const auto send = [&](const QPoint& point, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons) {
        if (!target || !window)
            return;
        sendMouse(window, target, point, type, button, buttons, Qt::NoModifier);
        QApplication::processEvents();
    };
    send({x0, y0}, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    // At least one step, which also keeps the division below from dividing by zero.
    const int n = std::max(steps, 1);
    // Multiplying before dividing makes the last move land exactly on the end point. From x 10 to
    // 20 in 4 steps the moves go to 12, 15, 17 and 20.
    for (int i = 1; i <= n; ++i)
        send({x0 + i * (x1 - x0) / n, y0 + i * (y1 - y0) / n}, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    send({x1, y1}, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    return name;
}

QString TestApi::wheel(const QString& title, int x, int y, int delta, const QString& modifiers, bool sideways)
{
    QWidget* window = lastWindow(title);
    if (!window)
        return QStringLiteral("no window");
    const QPoint point(x, y);
    QWidget* target = widgetAt(window, point);
    // Modifiers are found here as lower-case substrings, so the separator is free: "ctrl shift"
    // works like "ctrl+shift". Unlike parseModifiers, "Ctrl" and "meta" have no effect.
    Qt::KeyboardModifiers mods;
    if (modifiers.contains(QLatin1String("shift")))
        mods |= Qt::ShiftModifier;
    if (modifiers.contains(QLatin1String("ctrl")))
        mods |= Qt::ControlModifier;
    if (modifiers.contains(QLatin1String("alt")))
        mods |= Qt::AltModifier;
    const QPointF local = target->mapFrom(window, point);
    // The delta is an angle in eighths of a degree, so 120 is one notch of a common mouse wheel.
    // The pixel delta stays null.
    QWheelEvent event(local, target->mapToGlobal(local), QPoint(), sideways ? QPoint(delta, 0) : QPoint(0, delta),
                      Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
    return QString::fromLatin1(className(target));
}

bool TestApi::key(const QString& title, const QString& keyName, const QString& modifiers)
{
    QWidget* window = findWindow(title);
    if (!window)
        return false;
    const QKeySequence sequence = QKeySequence::fromString(keyName, QKeySequence::NativeText);
    // Guards sequence[0] below, which needs at least one key.
    if (sequence.isEmpty())
        return false;
    const Qt::Key keyCode = sequence[0].key();  // modifiers written in the name are dropped
    const Qt::KeyboardModifiers mods = parseModifiers(modifiers);
    // focusWidget() is the child that has the window's focus, or would get it once the window is
    // active, so keys also reach a window in the background.
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    // The event carries no text, so a letter sent this way types nothing into a line edit;
    // typeInto does that. Shortcuts of actions are matched on the window-system path and are not
    // triggered from here either.
    QKeyEvent press(QEvent::KeyPress, keyCode, mods, QString());
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, keyCode, mods, QString());
    QApplication::sendEvent(target, &release);
    return true;
}

namespace {

// A multi-line text box holding `current` (any when empty) gets `text` in
// place of its whole content, typed as one key press.
bool typeIntoTextBox(QWidget* window, const QString& current, const QString& text)
{
    for (QWidget* widget : descendants(window)) {
        auto* box = qobject_cast<QPlainTextEdit*>(widget);
        if (!box || !box->isVisible() || box->isReadOnly() || (!current.isEmpty() && box->toPlainText() != current))
            continue;
        box->setFocus(Qt::MouseFocusReason);
        // With everything selected, the typed text replaces the old content instead of being
        // inserted at the cursor.
        box->selectAll();
        QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(box, &typed);
        return true;
    }
    return false;
}

}  // namespace

// Line edits are searched first, and a multi-line box is tried only when none fits. In that case
// andThen has no effect.
bool TestApi::typeInto(const QString& title, const QString& current, const QString& text, const QString& andThen)
{
    QWidget* window = findWindow(title);
    if (!window)
        return false;
    QLineEdit* edit = nullptr;
    for (QWidget* widget : descendants(window)) {
        auto* candidate = qobject_cast<QLineEdit*>(widget);
        if (candidate && candidate->isVisible() && candidate->isEnabled() && !candidate->isReadOnly()
            && (current.isEmpty() || candidate->text() == current)) {
            edit = candidate;
            break;
        }
    }
    if (!edit)
        return typeIntoTextBox(window, current, text);
    edit->setFocus(Qt::MouseFocusReason);
    edit->selectAll();
    // Typing through a key event, unlike setText(), emits textEdited and passes the validator, as
    // a user's input would. Key code 0 leaves the text to decide what is inserted.
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &typed);
    if (andThen == QLatin1String("stay"))
        return true;  // still being typed in, as before a click on OK
    if (andThen == QLatin1String("return")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString());
        QApplication::sendEvent(edit, &press);
        // The press may have closed the window or moved the focus, so the release goes to
        // whichever widget has the focus now, and the edit is not touched again.
        if (QWidget* focus = QApplication::focusWidget()) {
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QString());
            QApplication::sendEvent(focus, &release);
        }
    } else {
        // Any other andThen, an empty one included, moves the focus on, because losing it is what
        // makes a line edit emit editingFinished. Without another widget to take it, the edit just
        // gives it up.
        QWidget* next = nullptr;
        for (QWidget* widget : descendants(window)) {
            if (widget != edit && widget->isVisible() && widget->focusPolicy() != Qt::NoFocus
                && !edit->isAncestorOf(widget)) {
                next = widget;
                break;
            }
        }
        if (next)
            next->setFocus(Qt::MouseFocusReason);
        else
            edit->clearFocus();
    }
    return true;
}

bool TestApi::setFocusTo(const QString& title, const QString& name, int n)
{
    QWidget* window = findWindow(title);
    if (!window)
        return false;
    int index = 0;
    for (QWidget* widget : descendants(window)) {
        if (!widget->isVisible() || !classOrName(widget, name))
            continue;
        // Only visible matches reach this count, which starts at 0: n = 1 focuses the second one.
        if (index++ == n) {
            widget->setFocus(Qt::MouseFocusReason);
            return true;
        }
    }
    return false;
}

namespace {

// The visible combo box with index n among the window's descendants.
QComboBox* comboAt(QWidget* window, int n)
{
    int index = 0;
    for (QWidget* widget : descendants(window)) {
        auto* box = qobject_cast<QComboBox*>(widget);
        // The increment stands last in the condition, so hidden combo boxes and other widgets do
        // not use up an index.
        if (box && box->isVisible() && index++ == n)
            return box;
    }
    return nullptr;
}

}  // namespace

bool TestApi::pickCombo(const QString& title, int n, int item)
{
    QWidget* window = findWindow(title);
    QComboBox* box = window ? comboAt(window, n) : nullptr;
    if (!box || item < 0 || item >= box->count())
        return false;
    box->setCurrentIndex(item);
    // setCurrentIndex() does not emit the signals that stand for a user's choice, so they are
    // emitted by hand. This also happens when the item was already current, as when a user picks
    // it again.
    Q_EMIT box->activated(item);
    Q_EMIT box->textActivated(box->itemText(item));
    return true;
}

// The current item is marked with a star: A, B and C with B chosen give "A|*B|C". The answer is
// empty both without a combo box and for one with no items.
QString TestApi::comboItems(const QString& title, int n)
{
    QWidget* window = findWindow(title);
    QComboBox* box = window ? comboAt(window, n) : nullptr;
    if (!box)
        return {};
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append((i == box->currentIndex() ? QStringLiteral("*") : QString()) + box->itemText(i));
    return items.join(QLatin1Char('|'));
}

bool TestApi::popupCombo(const QString& title, int n, const QString& png)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || !window->windowTitle().startsWith(title))
            continue;
        // A window with too few combo boxes is passed over, and the next one whose title starts
        // the same way is tried.
        QComboBox* box = comboAt(window, n);
        if (!box)
            continue;
        box->showPopup();
        // The event loop has to run for the popup to be laid out and painted before its picture is
        // taken. The rest of the program goes on during these 400 ms.
        QEventLoop loop;
        QTimer::singleShot(400, &loop, &QEventLoop::quit);
        loop.exec();
        // The open list lives in a top-level window of its own, so the picture is taken of the
        // view's window and not of the combo box's.
        const bool saved = widgetImage(box->view()->window()).save(png);
        box->hidePopup();
        return saved;
    }
    return false;
}

// X11 window managers draw the close button outside the program: there is
// none to find, as for a window without a title bar.
bool TestApi::holdCloseButton(const QString& title, int ms)
{
    return false;
}

void TestApi::keyLater(const QString& title, const QString& keyName, const QString& modifiers, int ms)
{
    // The lambda holds copies of the texts and not this object, which may be gone when the timer
    // fires. The engine is held by reference and must outlive the timer. A negative delay counts
    // as 0.
    QTimer::singleShot(std::max(ms, 0), qApp, [&engine = engine_, title, keyName, modifiers] {
        TestApi api(nullptr, engine);
        const bool ok = api.key(title, keyName, modifiers);
        printLine(QStringLiteral("[later] key %1+%2 %3").arg(modifiers, keyName, ok ? "ok" : "no window"));
    });
}

// Returns at once and looks the window up only when the timer fires. Called before a click that
// opens a modal dialog, it can press a button in that dialog, whose event loop runs the timer.
void TestApi::clickLater(const QString& title, const QString& text, int ms)
{
    QTimer::singleShot(std::max(ms, 0), qApp, [&engine = engine_, title, text] {
        TestApi api(nullptr, engine);
        const bool ok = api.click(title, text);
        printLine(QStringLiteral("[later] click %1 %2").arg(text, ok ? "ok" : "not found"));
    });
}

void TestApi::setClipboard(const QString& text)
{
    QApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

QString TestApi::clipboard()
{
    // The clipboard keeps ownership of this object, so it is read here and neither deleted nor
    // stored.
    const QMimeData* data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data || data->formats().isEmpty())
        return {};
    // Plain text "hello" may read "text/plain|hello". The text can contain bars itself, so the
    // formats end at the first one.
    return data->formats().join(QLatin1Char(',')) + QLatin1Char('|') + data->text();
}

}  // namespace kvn
