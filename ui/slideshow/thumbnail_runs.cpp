#include "ui/slideshow/thumbnail_runs.h"

#include "sources/slide_transition.h"
#include "ui/kit/quit_joined_pool.h"

#include <QCoreApplication>
#include <QIcon>
#include <QImageReader>
#include <QListWidget>
#include <QPainter>
#include <QPdfDocument>
#include <QPixmap>
#include <QPointer>

#include <atomic>
#include <memory>

namespace kvn {

namespace {

QuitJoinedPool& thumbnailPool()
{
    static QuitJoinedPool pool(2);
    return pool;
}

// Worker thread: one picture read to fit the thumbnail, null when unreadable.
QImage readThumbnail(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (const QSize size = reader.size(); size.isValid())
        reader.setScaledSize(size.scaled(kThumbWidth, kThumbHeight, Qt::KeepAspectRatio));
    return reader.read();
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
    owner.pool.start([paths, document, count, target, alive, run, &owner] {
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
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [target, run, i, thumb = std::move(thumb)] { applyThumbnail(target, run, i, thumb); },
                Qt::QueuedConnection);
        }
        pdf.close();
    });
}

void drainThumbnailRuns() { thumbnailPool().pool.waitForDone(); }

}  // namespace kvn
