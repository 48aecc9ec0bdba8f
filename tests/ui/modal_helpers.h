#pragma once
// Answering the modal windows and reading the toasts that main-window
// commands open, from inside the nested loop they run.
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace kvn::test {

// Lets the store's deferred change signal reach its listeners.
inline void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// settle(), then the deletes closed windows left for later.
inline void settleAndDelete()
{
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Lets the file work handed to the global thread pool end, then runs the
// steps it handed back to the GUI thread.
inline void finishWorkers()
{
    QThreadPool::globalInstance()->waitForDone();
    settle();
}

// Runs `act` on the modal window once it is open.
inline void whenModal(std::function<void(QWidget*)> act)
{
    QTimer::singleShot(10, [act]() {
        if (QWidget* modal = QApplication::activeModalWidget())
            act(modal);
        else
            whenModal(act);
    });
}

inline void press(QWidget* modal, const QString& text)
{
    for (QPushButton* button : modal->findChildren<QPushButton*>())
        if (button->text().remove('&') == text) {
            button->click();
            return;
        }
    ADD_FAILURE() << "no button " << text.toStdString();
}

// Answers the next file dialog with `path` (empty: Cancel), and the next
// message box after it by OK, keeping its text (and its title, when asked
// for). `vanish` removes the file
// once chosen, before the window reads it. Each call starts a new round:
// a round's pollers stop once a later round begins, so a message box that
// never came cannot take a later case's dialog, and a dialog still up
// after its answer is answered again.
inline int answerRound = 0;

inline void answerMessageBox(int round, QString* warning, QString* title)
{
    QTimer::singleShot(10, [round, warning, title] {
        if (round != answerRound)
            return;
        if (auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            if (title)
                *title = message->windowTitle();
            *warning = message->text();
            message->accept();
            return;
        }
        answerMessageBox(round, warning, title);
    });
}

inline void answerFileDialog(int round, const QString& path, QString* warning, bool vanish, QString* title)
{
    QTimer::singleShot(10, [=] {
        if (round != answerRound)
            return;
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            answerFileDialog(round, path, warning, vanish, title);
            return;
        }
        if (path.isEmpty()) {
            dialog->reject();
        } else {
            // selectFile leaves the name field alone while it has focus,
            // and the dialog's window may already be active here.
            if (QWidget* focused = dialog->focusWidget())
                focused->clearFocus();
            dialog->selectFile(path);
            static_cast<QDialog*>(dialog)->accept();
        }
        if (dialog->isVisible()) {
            answerFileDialog(round, path, warning, vanish, title);
            return;
        }
        if (vanish)
            QFile::remove(path);
        if (warning)
            answerMessageBox(round, warning, title);
    });
}

inline void chooseFile(const QString& path, QString* warning = nullptr, bool vanish = false, QString* title = nullptr)
{
    answerFileDialog(++answerRound, path, warning, vanish, title);
}

// The texts of the toasts on screen.
inline QStringList toasts()
{
    QStringList texts;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* label = qobject_cast<QLabel*>(widget); label && label->isVisible() && label->windowFlags() & Qt::ToolTip)
            texts << label->text();
    return texts;
}

inline void closeToasts()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QLabel*>(widget) && widget->windowFlags() & Qt::ToolTip)
            widget->close();
}

}  // namespace kvn::test
