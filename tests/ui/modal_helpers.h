#pragma once
// Answering the modal windows and reading the toasts that main-window
// commands open, from inside the nested loop they run.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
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
