#include "ui/slideshow/thumbnail_runs.h"

#include "sources/list_images.h"
#include "sources/picture_reader.h"
#include "sources/slide_transition.h"
#include "ui/kit/quit_joined_pool.h"

#include <QCoreApplication>
#include <QIcon>
#include <QListWidget>
#include <QPainter>
#include <QPdfDocument>
#include <QPixmap>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace kvn {

namespace {

// Results a run has handed over that the GUI thread has not applied yet:
// a run of thousands would otherwise queue them all, and the GUI thread
// applies every queued result in one turn.
constexpr int kInFlight = 8;

struct InFlight {
    std::mutex mutex;
    std::condition_variable landed;
    int count = 0;

    // Worker thread: false when the run should stop instead.
    bool waitForRoom(const std::atomic<bool>& alive, const std::atomic<bool>& quitting)
    {
        std::unique_lock lock(mutex);
        while (count >= kInFlight) {
            if (!alive || quitting)
                return false;
            // A closed list or a quit is seen within 20 ms.
            landed.wait_for(lock, std::chrono::milliseconds(20));
        }
        ++count;
        return true;
    }
    void land()
    {
        {
            std::lock_guard lock(mutex);
            --count;
        }
        landed.notify_one();
    }
};

QuitJoinedPool& thumbnailPool()
{
    static QuitJoinedPool pool(2);
    return pool;
}

// Worker thread: one picture read to fit the thumbnail, null when unreadable.
QImage readThumbnail(const QString& path)
{
    // A plain file only: a pipe or a device would hold the pool, which the quit waits for.
    return readPicture(path, QSize(kThumbWidth, kThumbHeight)).image;
}

// Worker thread: page i of the document on white, sized to fit the thumbnail.
QImage renderPage(QPdfDocument& document, int i)
{
    const QSizeF points = document.pagePointSize(i);
    const QSize size = points.isEmpty() ? QSize(kThumbWidth, kThumbHeight)
                                        : points.scaled(kThumbWidth, kThumbHeight, Qt::KeepAspectRatio).toSize();
    QImage page(size, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(0, 0, document.render(i, size));
    return page;
}

// GUI thread: item i of the list gets the picture when the run is current.
void applyThumbnail(const QPointer<QListWidget>& list, int run, int i, const QImage& picture)
{
    if (!list || list->property("kvnFill").toInt() != run || i >= list->count())
        return;
    list->item(i)->setIcon(QIcon(QPixmap::fromImage(picture)));
}

}  // namespace

void startThumbnailRun(QListWidget* list, const QStringList& paths, const QString& document, int count)
{
    const int run = list->property("kvnFill").toInt() + 1;
    list->setProperty("kvnFill", run);
    auto alive = std::make_shared<std::atomic<bool>>(true);
    QObject::connect(list, &QObject::destroyed, [alive] { *alive = false; });
    QuitJoinedPool& owner = thumbnailPool();
    QPointer<QListWidget> target(list);
    auto inFlight = std::make_shared<InFlight>();
    owner.pool.start([paths, document, count, target, alive, inFlight, run, &owner] {
        QPdfDocument pdf;
        const bool fromDocument = !document.isEmpty() && pdf.load(document) == QPdfDocument::Error::None;
        for (int i = 0; i < count && *alive && !owner.quitting; ++i) {
            QImage picture;
            if (fromDocument) {
                if (i < pdf.pageCount())
                    picture = renderPage(pdf, i);
            } else if (document.isEmpty() && i < paths.size()) {
                picture = readThumbnail(paths[i]);
            }
            QImage thumb = fitImage(picture, kThumbWidth, kThumbHeight, Qt::black);
            if (!inFlight->waitForRoom(*alive, owner.quitting))
                break;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [target, run, i, inFlight, thumb = std::move(thumb)] {
                    applyThumbnail(target, run, i, thumb);
                    inFlight->land();
                },
                Qt::QueuedConnection);
        }
        pdf.close();
    });
}

void listPicturesLater(QObject* receiver, const QString& folder, std::function<void(const QStringList&)> listed)
{
    QuitJoinedPool& owner = thumbnailPool();
    QPointer<QObject> target(receiver);
    owner.pool.start([folder, target, listed = std::move(listed), &owner] {
        if (owner.quitting)
            return;
        QStringList files = listImages(folder);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [target, listed, files = std::move(files)] {
                if (target)
                    listed(files);
            },
            Qt::QueuedConnection);
    });
}

void drainThumbnailRuns()
{
    // A run waits for the GUI thread to apply what it handed over.
    while (!thumbnailPool().pool.waitForDone(10))
        QCoreApplication::processEvents();
}

}  // namespace kvn
