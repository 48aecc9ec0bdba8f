/*
 * Queues a picture read on the compositor and delivers the image through the application's event
 * loop, so the callback runs on the application's thread and not on the one that read it.
 */
#include "render/picture_later.h"

#include "render/compositor.h"
#include "render/view_kind.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

namespace kvn {

void readPictureLater(Compositor* compositor, const ViewKind& view, QSize size, QObject* context,
                      std::function<void(const QImage&)> done)
{
    QPointer<QObject> guard(context);
    // From the render thread, or from the thread that stops it.
    auto handBack = [guard, done = std::move(done)](QImage picture) {
        // Without an application object there is no loop to deliver to, and the result is dropped.
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app,
                [guard, done, picture = std::move(picture)] {
                    // Tested at delivery: a context that is null or destroyed meanwhile means no
                    // callback.
                    if (guard)
                        done(picture);
                },
                Qt::QueuedConnection);
    };
    // Even this empty image is queued, so done does not run inside the call.
    if (!compositor) {
        handBack({});
        return;
    }
    compositor->runLater(
        [compositor, view, size, handBack = std::move(handBack)] {
            handBack(size.isEmpty() ? compositor->readImage(view)
                                    : compositor->readSmall(view, size.width(), size.height()));
        },
        Compositor::Turn::AfterNewestPlan);
}

}  // namespace kvn
