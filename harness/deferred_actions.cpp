// Waiting and deferred actions. A call that opens a modal window or a menu
// does not return until it closes, so a script schedules the capture or the
// answer first: each action here arms a single shot and returns; the action
// runs inside whichever event loop turns then (the main one, a sleep's, or
// the modal window's own).
#include "harness/test_api.h"

#include "harness/modal_answers.h"
#include "harness/output.h"
#include "harness/script_outcome.h"
#include "harness/widget_images.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

namespace kvn {

namespace {

// The time a tab switched to takes to show before the capture.
constexpr int kTabCaptureDelayMs = 600;

int notNegative(int ms)
{
    return std::max(ms, 0);
}

// Timers bound to the application run even after the script has ended.
template <typename Action>
void deferOnApp(int ms, Action action)
{
    QTimer::singleShot(notNegative(ms), qApp, std::move(action));
}

void captureActiveModal(const QString& png)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return;
    harness::widgetImage(modal).save(png);  // the outcome is not reported
    harness::printLine(QStringLiteral("[modal] %1 %2").arg(modal->windowTitle(), png));
    modal->close();
}

// Every visible label text, simplified, and every visible button text as it
// stands, each in creation order; then the button to press.
void answerActiveModal(const QString& button)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
        harness::printLine(QStringLiteral("[modal] none"));
        return;
    }
    QStringList labels;
    for (const QLabel* label : modal->findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty())
            labels << label->text().simplified();
    QStringList buttons;
    QPointer<QAbstractButton> chosen;
    for (QAbstractButton* candidate : modal->findChildren<QAbstractButton*>()) {
        if (!candidate->isVisible())
            continue;
        buttons << candidate->text();
        if (!chosen && !button.isEmpty() && candidate->text().contains(button))
            chosen = candidate;
    }
    harness::printLine(QStringLiteral("[modal] %1 | %2 | %3")
                           .arg(modal->windowTitle(), labels.join(QStringLiteral(" / ")),
                                buttons.join(QStringLiteral(", "))));
    if (chosen)
        chosen->click();
    else
        modal->close();
}

// The first action whose text begins with `text`, the menu's own entries
// before those of its submenus ("Strip Size" ▸ "Large").
QAction* findAction(const QList<QAction*>& actions, const QString& text)
{
    for (QAction* action : actions)
        if (action->text().startsWith(text))
            return action;
    for (QAction* action : actions)
        if (action->menu())
            if (QAction* inner = findAction(action->menu()->actions(), text))
                return inner;
    return nullptr;
}

// Beside the picture "<png without .png>.json": the menu's rectangle and
// each entry's, on the screen, as the operator's pointer meets them.
void saveMenuGeometry(const QMenu& menu, const QString& png)
{
    QJsonArray items;
    for (QAction* action : menu.actions()) {
        const QRect r(menu.mapToGlobal(menu.actionGeometry(action).topLeft()), menu.actionGeometry(action).size());
        items.append(QJsonObject{{"text", action->isSeparator() ? QStringLiteral("--") : action->text()},
                                 {"enabled", action->isEnabled()},
                                 {"x", r.x()}, {"y", r.y()}, {"w", r.width()}, {"h", r.height()}});
    }
    const QRect g = menu.geometry();
    QJsonObject doc{{"x", g.x()}, {"y", g.y()}, {"w", g.width()}, {"h", g.height()}, {"items", items}};
    // The main window's client area on the screen: where a script's points lie.
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window->inherits("QMainWindow") && window->isVisible()) {
            const QRect w = window->geometry();
            doc.insert(QStringLiteral("window"), QJsonObject{{"x", w.x()}, {"y", w.y()}, {"w", w.width()}, {"h", w.height()}});
            break;
        }
    QFile file(png.endsWith(QLatin1String(".png")) ? png.chopped(4) + QStringLiteral(".json") : png + QStringLiteral(".json"));
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(doc).toJson(QJsonDocument::Compact));
}

void capturePopupNow(const QString& png, const QString& action)
{
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup)
        return;
    if (!png.isEmpty()) {
        harness::widgetImage(popup).save(png);
        if (const auto* menu = qobject_cast<const QMenu*>(popup))
            saveMenuGeometry(*menu, png);
    }
    QPointer<QAction> chosen = action.isEmpty() ? nullptr : findAction(popup->actions(), action);
    harness::printLine(QStringLiteral("[popup] %1 %2").arg(png, chosen ? chosen->text() : QStringLiteral("-")));
    popup->close();
    if (chosen)
        chosen->trigger();
}

// The menu a script's next step opens may come late on a loaded machine:
// the capture waits for it, polling, instead of finding nothing and leaving
// the menu open for the rest of the run.
constexpr int kPopupWaitMs = 10000;
constexpr int kPopupPollMs = 50;

void capturePopupWhenUp(const QString& png, const QString& action, int waitedMs)
{
    if (!QApplication::activePopupWidget() && waitedMs < kPopupWaitMs) {
        QTimer::singleShot(kPopupPollMs, qApp,
                           [png, action, waitedMs] { capturePopupWhenUp(png, action, waitedMs + kPopupPollMs); });
        return;
    }
    capturePopupNow(png, action);
}

// Releases a hold on the modal answers when its step has run, whichever
// way it ends (an exception from the script's code included).
struct HoldRelease {
    int ticket;
    explicit HoldRelease(int held) : ticket(held) {}
    HoldRelease(const HoldRelease&) = delete;
    HoldRelease& operator=(const HoldRelease&) = delete;
    ~HoldRelease() { harness::releaseModalHold(ticket); }
};

// A step bound to the script object dies with it: so does its hold.
void releaseWith(QObject* owner, int ticket)
{
    QObject::connect(owner, &QObject::destroyed, qApp, [ticket] { harness::releaseModalHold(ticket); });
}

}  // namespace

void TestApi::sleep(int ms)
{
    // A precise timer: Qt's default coarse timer may end a long sleep up to
    // 5 % early, and scripts time recordings and fades by their sleeps.
    QEventLoop loop;
    QTimer::singleShot(notNegative(ms), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void TestApi::later(int ms, const QString& code)
{
    // Answers due after it wait for it: it may read the window they close.
    const int hold = harness::holdModalAnswers(ms);
    releaseWith(this, hold);
    // Bound to this object: it dies with the evaluation, and so does the action.
    QTimer::singleShot(notNegative(ms), Qt::PreciseTimer, this, [this, code, hold] {
        const HoldRelease release{hold};
        auto* engine = qobject_cast<QJSEngine*>(parent());
        if (!engine)
            return;
        const harness::ScriptOutcome outcome = harness::evaluateIn(*engine, code, QString());
        if (outcome.error)
            harness::printLine(QStringLiteral("[later] ERROR ") + outcome.text);
        else if (!outcome.undefined)
            harness::printLine(QStringLiteral("[later] ") + outcome.text);
    });
}

void TestApi::when(const QString& ready, const QString& step, const QString& otherwise, int ms)
{
    auto* engine = qobject_cast<QJSEngine*>(parent());
    if (!engine)
        return;
    // Bound to this object, like later(): it dies with the evaluation.
    const int hold = harness::holdModalAnswers(ms);
    releaseWith(this, hold);
    auto* poll = new QTimer(this);
    poll->setInterval(50);
    QElapsedTimer waited;
    waited.start();
    const auto run = [engine](const QString& code) {
        const harness::ScriptOutcome outcome = harness::evaluateIn(*engine, code, QString());
        if (outcome.error)
            harness::printLine(QStringLiteral("[later] ERROR ") + outcome.text);
    };
    connect(poll, &QTimer::timeout, this, [engine, poll, waited, ready, step, otherwise, ms, run, hold] {
        const harness::ScriptOutcome test = harness::evaluateIn(*engine, ready, QString());
        const bool holds = !test.error && test.text == QLatin1String("true");
        if (!holds && waited.elapsed() < ms)
            return;
        const HoldRelease release{hold};
        poll->stop();
        poll->deleteLater();
        if (holds) {
            run(step);
            return;
        }
        harness::printLine(QStringLiteral("[later] timed out: ") + ready);
        run(otherwise);
    });
    poll->start();
}

void TestApi::captureModal(const QString& png, int delayMs)
{
    deferOnApp(delayMs, [png, hold = harness::holdModalAnswers(delayMs)] {
        captureActiveModal(png);
        harness::releaseModalHold(hold);
    });
}

void TestApi::captureModalTab(const QString& png, int delayMs, const QString& tab)
{
    const int hold = harness::holdModalAnswers(delayMs + kTabCaptureDelayMs);
    deferOnApp(delayMs, [png, tab, hold] {
        QWidget* modal = QApplication::activeModalWidget();
        // The tabbed window kit offers showTab to the meta-object.
        if (modal && modal->inherits("kvn::TabbedWindow"))
            QMetaObject::invokeMethod(modal, "showTab", Q_ARG(QString, tab));
        deferOnApp(kTabCaptureDelayMs, [png, hold] {
            captureActiveModal(png);
            harness::releaseModalHold(hold);
        });
    });
}

void TestApi::captureModalAfterClick(const QString& png, int delayMs, const QString& button, int waitMs)
{
    const int hold = harness::holdModalAnswers(delayMs + notNegative(waitMs));
    deferOnApp(delayMs, [png, button, waitMs, hold] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            harness::releaseModalHold(hold);
            return;
        }
        // Hidden buttons count too; the text must match whole, ampersands included.
        for (QPushButton* candidate : modal->findChildren<QPushButton*>()) {
            if (candidate->text() == button) {
                candidate->click();
                break;
            }
        }
        deferOnApp(waitMs, [png, hold] {
            captureActiveModal(png);
            harness::releaseModalHold(hold);
        });
    });
}

void TestApi::answerModal(const QString& button, int delayMs)
{
    harness::armModalAnswer(button, delayMs, [button] { answerActiveModal(button); });
}

int TestApi::modalAnswersLeft()
{
    return harness::pendingModalAnswers();
}

void TestApi::capturePopup(const QString& png, int delayMs, const QString& action)
{
    deferOnApp(delayMs, [png, action] { capturePopupWhenUp(png, action, 0); });
}

void TestApi::requestQuit(const QString& how)
{
    deferOnApp(0, [how] {
        if (how == QLatin1String("close")) {
            // Guarded: one window's close handling may delete another.
            QList<QPointer<QWidget>> windows;
            for (QWidget* window : QApplication::topLevelWidgets())
                windows << window;
            for (const QPointer<QWidget>& window : windows)
                if (window && window->isVisible() && window->inherits("QMainWindow"))
                    window->close();
            return;
        }
        // Asks every window to close; the loop ends unless one refuses.
        QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit));
    });
}

void TestApi::log(const QString& s)
{
    harness::printLine(QStringLiteral("[log] ") + s);
}

}  // namespace kvn
