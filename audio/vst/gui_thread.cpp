/*
 * Runs a job at once when the caller is on the application's thread or no application exists, else
 * queues it without waiting for it.
 */
#include "audio/vst/gui_thread.h"

#include <QCoreApplication>
#include <QThread>

namespace kvn::vst {

bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void runOnGuiThread(std::function<void()> job)
{
    if (onGuiThread()) {
        job();
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(job), Qt::QueuedConnection);
}

}  // namespace kvn::vst
