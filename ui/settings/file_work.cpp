#include "ui/settings/file_work.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QWidget>

namespace kvn {

namespace {

// The step goes back through the application object's queue, so it runs on
// the GUI thread whichever worker finished.
void onGuiThread(std::function<void()> step)
{
    QMetaObject::invokeMethod(qApp, std::move(step), Qt::QueuedConnection);
}

}  // namespace

void readBeside(QWidget* owner, QWidget* trigger, std::function<GuiStep()> work)
{
    const QPointer<QWidget> guard(owner);
    const QPointer<QWidget> button(trigger);
    if (button)
        button->setEnabled(false);
    QThreadPool::globalInstance()->start([guard, button, work = std::move(work)] {
        GuiStep step = work();
        onGuiThread([guard, button, step = std::move(step)] {
            if (step && guard && guard->window()->isVisible())
                step();
            if (button)
                button->setEnabled(true);
        });
    });
}

void writeBeside(std::function<GuiStep()> work)
{
    QThreadPool::globalInstance()->start([work = std::move(work)] {
        GuiStep step = work();
        if (step)
            onGuiThread(std::move(step));
    });
}

}  // namespace kvn
