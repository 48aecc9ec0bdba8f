#include "titles/image_cache.h"

#include "app/bounded_reply.h"
#include "model/beside_gui.h"
#include "model/bounded_file.h"
#include "model/input_address.h"
#include "sources/picture_budget.h"
#include "sources/picture_reader.h"
#include "sources/svg_still.h"
#include "titles/draw_ctx.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kvn::titles {
namespace {

constexpr qint64 kMaxDownloadBytes = 64LL * 1024 * 1024;
constexpr int kDownloadTimeoutMs = 15000;   // of silence
constexpr int kDownloadDeadlineMs = 60000;  // for the whole picture
constexpr int kSvgSide = 512;
constexpr int kMaxSvgSide = 4096;
constexpr int kMostDrawingsAPicture = 4;  // of an SVG document, at the sizes asked for last
constexpr double kFileCheckMs = 1000;     // a file is looked at again for changes after this long
// A picture no title input names stays this long after the GUI thread
// last asked for it (the designer's and the editor's pictures).
constexpr std::int64_t kKeptAfterGuiAskMs = 3000;
// What a drawing thread waits at most for another's read of a picture.
constexpr auto kLongestWait = std::chrono::seconds(10);

std::int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Drawing {
    QSize asked;  // the size asked for, bounded
    QImage picture;
};

struct ImageEntry {
    QImage picture;            // premultiplied ARGB 32-bit
    QByteArray svg;            // non-empty for an SVG document
    QList<Drawing> drawings;   // of the SVG document, the newest first
    QList<QSize> drawing;      // sizes being drawn
    bool pending = false;      // a read or a download runs
    std::int64_t fileTime = 0;  // ms since the epoch; -2 when missing
    double lastCheck = 0;       // title clock
    double failedAt = -1;       // title clock of the last failed download; -1 none
    int refusedAt = -1;         // the cache's releases when its picture did not fit; -1 none
    std::int64_t guiAskedAt = INT64_MIN / 2;  // steady clock
};

// The pictures and their lock: a read runs beside it, its picture stored under it.
struct Cache {
    std::mutex mutex;
    std::condition_variable arrived;  // a read or a drawing ended
    QMap<QString, ImageEntry> entries;
    QSet<QString> named;  // by the title inputs
    int releases = 0;     // grows each time held pictures are let go
};

Cache& cache()
{
    static Cache* c = new Cache;  // never destroyed: a drawing may run at exit
    return *c;
}

std::atomic<int>& generation()
{
    static std::atomic<int> value{0};
    return value;
}

std::atomic<int>& awaited()
{
    static std::atomic<int> value{0};
    return value;
}

bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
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

std::int64_t bytesOf(const ImageEntry& e)
{
    std::int64_t bytes = e.picture.sizeInBytes() + e.svg.size();
    for (const Drawing& d : e.drawings)
        bytes += d.picture.sizeInBytes();
    return bytes;
}

std::int64_t heldBytes(const Cache& c)
{
    std::int64_t bytes = 0;
    for (const ImageEntry& e : c.entries)
        bytes += bytesOf(e);
    return bytes;
}

// Lets go of the pictures no title input names that the GUI thread has not
// asked for lately, but `spared`'s; whether any went. With the lock held.
bool releaseUnnamed(Cache& c, const QString& spared = {})
{
    const std::int64_t now = steadyMs();
    bool released = false;
    for (auto it = c.entries.begin(); it != c.entries.end();) {
        const bool kept = c.named.contains(it.key()) || it->pending || !it->drawing.isEmpty() ||
                          now - it->guiAskedAt < kKeptAfterGuiAskMs || it.key() == spared;
        released = released || (!kept && bytesOf(*it) > 0);
        it = kept ? std::next(it) : c.entries.erase(it);
    }
    if (released) {
        ++c.releases;
        generation().fetch_add(1);
    }
    return released;
}

// Whether `bytes` more fit what titles hold, with `path`'s own held
// pictures given up; what no title names is let go to make room. With the
// lock held.
bool roomFor(Cache& c, const QString& path, std::int64_t bytes)
{
    const auto held = [&] {
        const auto it = c.entries.constFind(path);
        return heldBytes(c) - (it != c.entries.cend() ? bytesOf(*it) : 0);
    };
    if (held() + bytes <= kTitlePicturesBytes)
        return true;
    releaseUnnamed(c, path);
    return held() + bytes <= kTitlePicturesBytes;
}

std::string refusalOfRoom(std::int64_t bytes)
{
    return "it takes " + std::to_string(bytes >> 20) + " MB decoded beside the " +
           std::to_string(heldBytes(cache()) >> 20) + " MB the titles' pictures hold; they hold at most " +
           std::to_string(kTitlePicturesBytes >> 20) + " MB";
}

// A picture as titles draw it (converted in place where the depth
// allows); a picture past the budget is none, and the log says why.
QImage titlePicture(PictureRead read, const QString& where)
{
    if (!read.refusal.empty())
        qWarning("Title picture %s: %s", qPrintable(where), read.refusal.c_str());
    if (!read.image.isNull())
        read.image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return std::move(read.image);
}

// Whether `bytes` of `path` fit what titles hold; when they do not, the
// entry holds nothing until pictures are let go, and the log says why.
// With the lock held.
bool admitted(Cache& c, const QString& path, std::int64_t bytes)
{
    const auto it = c.entries.find(path);
    if (it == c.entries.end() || bytes <= 0 || roomFor(c, path, bytes))
        return true;
    qWarning("Title picture %s: %s", qPrintable(path), refusalOfRoom(bytes).c_str());
    it->refusedAt = c.releases;
    it->fileTime = 0;  // read again once pictures are let go
    it->pending = false;
    it->picture = QImage();
    it->svg.clear();
    it->drawings.clear();
    generation().fetch_add(1);
    c.arrived.notify_all();
    return false;
}

// Stores what a read made of `path`, when it fits what titles hold: else
// nothing, until pictures are let go. With the lock held.
void storeRead(Cache& c, const QString& path, QImage picture, QByteArray svg)
{
    const auto it = c.entries.find(path);
    if (it == c.entries.end() || !admitted(c, path, picture.sizeInBytes() + svg.size()))
        return;  // forgotten while it was read, or past what titles hold
    it->refusedAt = -1;
    it->pending = false;
    it->picture = std::move(picture);
    it->svg = std::move(svg);
    it->drawings.clear();
    generation().fetch_add(1);
    c.arrived.notify_all();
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
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    const bool failed = svg.isEmpty() && picture.isNull();
    storeRead(c, address, std::move(picture), std::move(svg));
    if (const auto it = c.entries.find(address); it != c.entries.end() && failed)
        it->failedAt = clockMs();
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
        std::lock_guard lock(cache().mutex);
        if (const auto it = cache().entries.find(address); it != cache().entries.end() && it->pending)
            startDownload(address, *it);
    }, Qt::QueuedConnection);
}

// Looks at the file again and reads it when it changed, beside the lock
// (the entry is pending meanwhile). Any thread but the GUI thread.
void refreshFile(const QString& path)
{
    Cache& c = cache();
    const QFileInfo info(path);
    const std::int64_t time = info.exists() ? info.lastModified().toMSecsSinceEpoch() : -2;
    {
        std::lock_guard lock(c.mutex);
        const auto it = c.entries.find(path);
        if (it == c.entries.end())
            return;
        it->lastCheck = clockMs();
        if (time == it->fileTime) {
            it->pending = false;
            c.arrived.notify_all();
            return;
        }
    }
    QImage picture;
    QByteArray svg;
    // Plain files only: a pipe or a device would hold the title's drawing.
    if (time != -2 && isPlainFile(path)) {
        if (svgName(path)) {
            svg = tryReadBoundedFile(path, kMostSvgBytes).value_or(QByteArray());
        } else {
            // Judged on the size its header names before it is decoded.
            const QSize named = readPictureSize(path);
            {
                std::lock_guard lock(c.mutex);
                if (!admitted(c, path, decodedBytes(named.width(), named.height())))
                    return;
            }
            picture = titlePicture(readPicture(path), path);
        }
    }
    std::lock_guard lock(c.mutex);
    if (const auto it = c.entries.find(path); it != c.entries.end())
        it->fileTime = time;
    storeRead(c, path, std::move(picture), std::move(svg));
}

// Draws the SVG document of `path` at `size` beside the lock and keeps the
// drawing (the size is marked as drawn meanwhile). Any thread but the GUI thread.
void drawSvg(const QString& path, const QByteArray& svg, QSize size)
{
    const QImage picture = titlePicture(readPictureData(svg, size), path);
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    const auto it = c.entries.find(path);
    if (it == c.entries.end())
        return;
    it->drawing.removeAll(size);
    if (it->svg.isSharedWith(svg) || it->svg == svg) {
        while (it->drawings.size() >= kMostDrawingsAPicture)
            it->drawings.removeLast();
        if (roomFor(c, path, bytesOf(*it) + picture.sizeInBytes())) {
            it->drawings.prepend({size, picture});
        } else {
            qWarning("Title picture %s: %s", qPrintable(path), refusalOfRoom(picture.sizeInBytes()).c_str());
            it->refusedAt = c.releases;
        }
    }
    generation().fetch_add(1);
    c.arrived.notify_all();
}

// Runs `work` here beside the lock, or on a reader from the GUI thread.
void beside(std::unique_lock<std::mutex>& lock, bool gui, std::function<void()> work)
{
    if (gui) {
        onReader(std::move(work));
        return;
    }
    lock.unlock();
    work();
    lock.lock();
}

QImage svgDrawing(std::unique_lock<std::mutex>& lock, const QString& path, QSize target, bool gui)
{
    QSize size = target.isValid() && !target.isEmpty() ? target : QSize(kSvgSide, kSvgSide);
    size = size.boundedTo(QSize(kMaxSvgSide, kMaxSvgSide));
    Cache& c = cache();
    const auto until = std::chrono::steady_clock::now() + kLongestWait;
    for (;;) {
        auto it = c.entries.find(path);
        if (it == c.entries.end() || it->svg.isEmpty())
            return {};
        for (qsizetype i = 0; i < it->drawings.size(); ++i)
            if (it->drawings[i].asked == size) {
                it->drawings.move(i, 0);
                return it->drawings.front().picture;
            }
        if (it->drawing.contains(size)) {
            if (gui || c.arrived.wait_until(lock, until) == std::cv_status::timeout) {
                awaited().fetch_add(1);
                return it->drawings.isEmpty() ? QImage() : it->drawings.front().picture;  // another size meanwhile
            }
            continue;
        }
        if (it->refusedAt == c.releases)
            return it->drawings.isEmpty() ? QImage() : it->drawings.front().picture;
        it->drawing.append(size);
        const QByteArray svg = it->svg;
        beside(lock, gui, [path, svg, size] { drawSvg(path, svg, size); });
        if (gui) {
            awaited().fetch_add(1);
            it = c.entries.find(path);
            return it == c.entries.end() || it->drawings.isEmpty() ? QImage() : it->drawings.front().picture;
        }
    }
}

bool checkDue(const ImageEntry& entry, int releases)
{
    if (entry.pending || entry.refusedAt == releases)
        return false;
    const double now = clockMs();
    return entry.fileTime == 0 || now < entry.lastCheck || now - entry.lastCheck > kFileCheckMs;
}

}  // namespace

int imageGeneration() { return generation().load(); }

int picturesAwaited() { return awaited().load(); }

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
    const bool gui = onGuiThread();
    Cache& c = cache();
    std::unique_lock lock(c.mutex);
    ImageEntry& entry = c.entries[path];
    if (gui)
        entry.guiAskedAt = steadyMs();
    if (isWeb(path)) {
        const bool retry = entry.failedAt < 0 || clockMs() - entry.failedAt >= kWebRetryMs ||
                           clockMs() < entry.failedAt;
        if (entry.picture.isNull() && entry.svg.isEmpty() && !entry.pending && retry &&
            entry.refusedAt != c.releases && QCoreApplication::instance())
            downloadOnAppThread(path, entry);
    } else if (checkDue(entry, c.releases)) {
        entry.pending = true;
        beside(lock, gui, [path] { refreshFile(path); });
    }
    auto it = c.entries.find(path);
    // Another thread's read of it is waited for, but on the GUI thread (and
    // not for good: a reader told to stop at the quit never reads it).
    const auto until = std::chrono::steady_clock::now() + kLongestWait;
    while (!gui && !isWeb(path) && it != c.entries.end() && it->pending &&
           c.arrived.wait_until(lock, until) != std::cv_status::timeout)
        it = c.entries.find(path);
    if (it == c.entries.end())
        return {};
    if (gui && it->pending)
        awaited().fetch_add(1);
    if (!it->svg.isEmpty())
        return svgDrawing(lock, path, target, gui);
    return it->picture;
}

void forgetImages(const QStringList& paths)
{
    {
        Cache& c = cache();
        std::lock_guard lock(c.mutex);
        for (const QString& path : paths)
            c.entries.remove(path);
        ++c.releases;
        c.arrived.notify_all();
    }
    generation().fetch_add(1);
}

void keepPicturesNamed(const QSet<QString>& paths)
{
    static bool sweepWaits = false;  // GUI thread
    Cache& c = cache();
    bool later = false;
    {
        std::lock_guard lock(c.mutex);
        c.named = paths;
        releaseUnnamed(c);
        for (auto it = c.entries.cbegin(); it != c.entries.cend() && !later; ++it)
            later = !c.named.contains(it.key());
    }
    // What the GUI thread asked for lately goes once it is no longer asked for.
    if (later && !sweepWaits && QCoreApplication::instance()) {
        sweepWaits = true;
        QTimer::singleShot(kKeptAfterGuiAskMs + 100, QCoreApplication::instance(), [] {
            sweepWaits = false;
            Cache& c = cache();
            std::lock_guard lock(c.mutex);
            releaseUnnamed(c);
        });
    }
}

std::int64_t heldPictureBytes()
{
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    return heldBytes(c);
}

}  // namespace kvn::titles
