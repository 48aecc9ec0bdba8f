#include "model/beside_gui.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace kvn {

namespace {

// Two readers: a large file read by one leaves the other to the rest.
constexpr int kReaders = 2;

QThreadPool& readers()
{
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(kReaders);
        made->setObjectName(QStringLiteral("readers"));
        return made;
    }();
    return *pool;
}

}  // namespace

void besideGui(std::function<GuiStep()> work)
{
    readers().start([work = std::move(work)] {
        GuiStep step = work();
        if (step && QCoreApplication::instance())
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(step), Qt::QueuedConnection);
    });
}

void onReader(std::function<void()> work) { readers().start(std::move(work)); }

void waitForReaders() { readers().waitForDone(); }

}  // namespace kvn
