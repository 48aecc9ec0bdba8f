#include "titles/image_cache.h"

#include "app/bounded_reply.h"
#include "model/beside_gui.h"
#include "model/bounded_file.h"
#include "model/input_address.h"
#include "sources/picture_budget.h"
#include "sources/picture_reader.h"
#include "titles/draw_ctx.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QSvgRenderer>
#include <QThread>
#include <QUrl>
#include <atomic>

namespace kvn::titles {
namespace {

constexpr qint64 kMaxDownloadBytes = 64LL * 1024 * 1024;
constexpr int kDownloadTimeoutMs = 15000;      // of silence
constexpr int kDownloadDeadlineMs = 60000;     // for the whole picture
constexpr int kSvgSide = 512;
constexpr int kMaxSvgSide = 4096;
constexpr qint64 kMaxSvgBytes = qint64(64) << 20;
constexpr int kMaxRasters = 64;

std::atomic<int>& generation()
{
    static std::atomic<int> value{0};
    return value;
}

bool isWeb(const QString& path)
{
    return path.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           path.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

bool svgName(const QString& path)
{
    return path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".svgz"), Qt::CaseInsensitive);
}

QNetworkAccessManager& network()
{
    static QNetworkAccessManager* manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

void dropRasters(const QString& path)
{
    const QString prefix = path + QLatin1Char('@');
    auto& rasters = scaledImageCache();
    for (auto it = rasters.begin(); it != rasters.end();)
        it = it.key().startsWith(prefix) ? rasters.erase(it) : std::next(it);
}

// A picture as titles draw it; a picture past the budget is none, and the
// log says why.
QImage titlePicture(const PictureRead& read, const QString& where)
{
    if (!read.refusal.empty())
        qWarning("Title picture %s: %s", qPrintable(where), read.refusal.c_str());
    return read.image.isNull() ? QImage() : read.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Called on a reader with a downloaded body: decoded there, never on the
// application's thread.
void storeDownload(const QString& address, const QByteArray& bytes)
{
    QByteArray svg;
    QImage picture;
    if (!bytes.isEmpty() && isSvg(address, bytes.left(512)))
        svg = bytes;
    else if (!bytes.isEmpty())
        picture = titlePicture(readPictureData(bytes), address);
    std::lock_guard lock(imageCacheMutex());
    ImageEntry& e = sourceImageCache()[address];
    e.pending = false;
    e.svg = std::move(svg);
    e.picture = std::move(picture);
    if (e.svg.isEmpty() && e.picture.isNull())
        e.failedAt = clockMs();
    generation().fetch_add(1);
}

// Called with the lock held, on the application's thread.
void startDownload(const QString& address, ImageEntry& entry)
{
    entry.pending = true;
    QNetworkRequest request{QUrl(address)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(kDownloadTimeoutMs);
    boundReply(network().get(request), {.maxBytes = kMaxDownloadBytes, .deadlineMs = kDownloadDeadlineMs},
               [address](const BoundedAnswer& answer) {
                   onReader([address, body = answer.error.isEmpty() ? answer.body : QByteArray()] {
                       storeDownload(address, body);
                   });
               });
}

// Called with the lock held. Titles draw on threads of their own; the
// network lives on the application's thread, so a download asked for
// elsewhere starts there (pending meanwhile, so it is asked for once).
void downloadOnAppThread(const QString& address, ImageEntry& entry)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (QThread::currentThread() == app->thread()) {
        startDownload(address, entry);
        return;
    }
    entry.pending = true;
    QMetaObject::invokeMethod(app, [address] {
        std::lock_guard lock(imageCacheMutex());
        if (const auto it = sourceImageCache().find(address); it != sourceImageCache().end() && it->pending)
            startDownload(address, *it);
    }, Qt::QueuedConnection);
}

void reloadFile(const QString& path, ImageEntry& entry)
{
    const double now = clockMs();
    if (entry.fileTime != 0 && now >= entry.lastCheck && now - entry.lastCheck <= 1000)
        return;
    entry.lastCheck = now;
    const QFileInfo info(path);
    const std::int64_t time = info.exists() ? info.lastModified().toMSecsSinceEpoch() : -2;
    if (time == entry.fileTime)
        return;
    entry.fileTime = time;
    entry.picture = QImage();
    entry.svg.clear();
    dropRasters(path);
    // Plain files only: a pipe or a device would hold the title's drawing.
    if (time != -2 && isPlainFile(path)) {
        if (svgName(path)) {
            entry.svg = tryReadBoundedFile(path, kMaxSvgBytes).value_or(QByteArray());
        } else {
            entry.picture = titlePicture(readPicture(path), path);
        }
    }
    generation().fetch_add(1);
}

QImage svgRaster(const QString& path, const QByteArray& svg, QSize target)
{
    QSize size = target.isValid() && !target.isEmpty() ? target : QSize(kSvgSide, kSvgSide);
    size = size.boundedTo(QSize(kMaxSvgSide, kMaxSvgSide));
    const QString key = path + QLatin1Char('@') + QString::number(size.width()) + QLatin1Char('x') +
                        QString::number(size.height());
    auto& rasters = scaledImageCache();
    if (auto it = rasters.find(key); it != rasters.end())
        return it.value();
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};
    QSize own = renderer.defaultSize();
    if (own.isEmpty())
        own = size;
    own = own.scaled(size, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    if (!pastPictureBudget(own.width(), own.height()).empty())
        return {};
    QImage image(own, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p);
    }
    if (rasters.size() > kMaxRasters)
        rasters.clear();
    rasters.insert(key, image);
    return image;
}

}  // namespace

std::mutex& imageCacheMutex()
{
    static std::mutex mutex;
    return mutex;
}

QMap<QString, ImageEntry>& sourceImageCache()
{
    static QMap<QString, ImageEntry> cache;
    return cache;
}

QMap<QString, QImage>& scaledImageCache()
{
    static QMap<QString, QImage> cache;
    return cache;
}

int imageGeneration() { return generation().load(); }

QString resolveImagePath(const QString& source, const QString& dir)
{
    // Read as written: a picture the address reader refuses (white space or
    // a control character at an end or in its scheme) is none, never trimmed.
    const QString& s = source;
    if (!s.isEmpty() && readInputAddress(s.toStdString()).refused())
        return {};
    if (s.isEmpty() || isWeb(s))
        return s;
    if (s.startsWith(QLatin1String("file://"), Qt::CaseInsensitive))
        return QUrl(s).toLocalFile();
    if (QFileInfo(s).isRelative() && !dir.isEmpty())
        return QDir(dir).filePath(s);
    return s;
}

bool isSvg(const QString& path, const QByteArray& bytes)
{
    return svgName(path) || bytes.trimmed().startsWith("<svg") || bytes.contains("<svg");
}

QImage loadImage(const QString& source, const QString& dir, QSize target)
{
    const QString path = resolveImagePath(source, dir);
    if (path.isEmpty())
        return {};
    std::lock_guard lock(imageCacheMutex());
    ImageEntry& entry = sourceImageCache()[path];
    if (isWeb(path)) {
        const bool retry = entry.failedAt < 0 || clockMs() - entry.failedAt >= kWebRetryMs ||
                           clockMs() < entry.failedAt;
        if (entry.picture.isNull() && entry.svg.isEmpty() && !entry.pending && retry && QCoreApplication::instance())
            downloadOnAppThread(path, entry);
    } else {
        reloadFile(path, entry);
    }
    if (!entry.svg.isEmpty())
        return svgRaster(path, entry.svg, target);
    return entry.picture;
}

void forgetImages(const QStringList& paths)
{
    {
        std::lock_guard lock(imageCacheMutex());
        for (const QString& path : paths) {
            sourceImageCache().remove(path);
            dropRasters(path);
        }
    }
    generation().fetch_add(1);
}

}  // namespace kvn::titles
