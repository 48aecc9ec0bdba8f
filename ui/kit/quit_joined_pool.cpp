/*
 * Sets the thread limit and hooks aboutToQuit, raising the flag before waitForDone blocks so that
 * running work can see it.
 */
#include "ui/kit/quit_joined_pool.h"

#include <QCoreApplication>

namespace kvn {

QuitJoinedPool::QuitJoinedPool(int threads)
{
    pool.setMaxThreadCount(threads);
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [this] {
            quitting = true;
            pool.clear();
            pool.waitForDone();
        });
}

}  // namespace kvn
