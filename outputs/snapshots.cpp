#include "outputs/snapshots.h"
#include "outputs/disk_room.h"
#include "app/write_judge.h"
#include "engine/engine_devices.h"
#include "model/api_error.h"
#include "model/function_registry.h"
#include "model/store.h"
#include "model/date_time_format.h"
#include "outputs/file_names.h"
#include "outputs/helper_threads.h"
#include "outputs/outputs_log.h"
#include "render/compositor.h"
#include "render/picture_later.h"
#include "render/view_kind.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QObject>
#include <QSaveFile>

#include <algorithm>
#include <cstdint>

namespace kvn {

namespace {

struct SnapshotJob {
    QImage image;  // as read, converted by the writer
    QImage::Format pixels = QImage::Format_RGB888;
    QString path;
    const char* format = "PNG";
    std::string outcome;  // the log line, written by the writer
};

bool inside(const QString& path, const QString& root)
{
    return path == root || path.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

// The nearest folder of `path` that exists, with its links resolved.
QString existingAncestor(const QString& path)
{
    QFileInfo info(path);
    while (!info.exists() && !info.isRoot() && info.absolutePath() != info.absoluteFilePath())
        info = QFileInfo(info.absolutePath());
    return info.canonicalFilePath();
}

[[noreturn]] void refuse(const std::string& requested)
{
    throw ApiError("Snapshot files stay in the recording folder: " + requested);
}

// Whether the folder's disk surely holds a width x height picture: an
// encoded still is never much larger than its pixels.
bool roomFor(int width, int height, QImage::Format pixels, const QString& folder)
{
    const std::int64_t perPixel = pixels == QImage::Format_ARGB32 ? 4 : 3;
    const std::int64_t rowBytes = (std::int64_t(std::max(width, 0)) * perPixel + 3) / 4 * 4;
    return hasRoom(folder, rowBytes * std::max(height, 0) + kLeastRoomBytes);
}

// Writes through a file beside the path, which replaces the path only when
// the whole picture is written: a failed save leaves no file.
bool saveWhole(const QImage& image, const QString& path, const char* format)
{
    if (image.isNull())
        return false;
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && image.save(&file, format, 95) && file.commit();
}

}  // namespace

Snapshots::Snapshots(Store& store, EngineDevices* devices, OutputsLog& log, HelperThreads& writers)
    : store_(store), devices_(devices), log_(log), writers_(writers), reads_(std::make_unique<QObject>())
{
}

Snapshots::~Snapshots() = default;

std::vector<FileUse> Snapshots::filesWritten(const std::string& requested) const
{
    if (requested.empty())
        return {};
    const QString folder = QString::fromStdString(store_.settings.recording.folder);
    return {{.access = FileAccess::Write,
             .path = QDir(folder).absoluteFilePath(QString::fromStdString(requested)).toStdString()}};
}

std::string Snapshots::snapshot(const std::string& inputKey, const std::string& requested)
{
    const std::string folder = store_.settings.recording.folder;
    requireWritable(store_, {folderValue(folder)}, folder);  // before the folder is made
    if (folder.empty() || !QDir().mkpath(QString::fromStdString(folder)))
        throw ApiError("Unable to create the recording folder " + folder);
    const QString root = QFileInfo(QString::fromStdString(folder)).canonicalFilePath();
    const QString wanted = QString::fromStdString(requested);
    if (QDir::isAbsolutePath(wanted) || wanted.startsWith(QLatin1Char('\\')) || wanted.contains(QLatin1Char(':')))
        refuse(requested);

    QString path = requested.empty()
                       ? root + QStringLiteral("/Kavren Capture ")
                             + QString::fromStdString(formatDateTime("dd MMMM yyyy hh-mm-ss")) + QStringLiteral(".png")
                       : QDir::cleanPath(root + QLatin1Char('/') + wanted);
    QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix.isEmpty()) {
        path += QStringLiteral(".png");
        suffix = QStringLiteral("png");
    }
    // ".." and links must not lead out of the folder, nor may the file be a link.
    const QFileInfo target(path);
    if (!inside(path, root) || path == root || !inside(existingAncestor(target.absolutePath()), root)
        || target.isSymLink())
        refuse(requested);
    requireWritable(store_, {folderValue(folder)}, path.toStdString());
    QDir().mkpath(target.absolutePath());  // a failure shows as a failed save
    if (requested.empty()) {  // two stills in one second: " 2" rather than replacing the first
        const auto free = freePath(path.toStdString(), [](const std::string& candidate) {
            return QFileInfo::exists(QString::fromStdString(candidate));
        });
        if (!free)
            throw ApiError("No free file name for " + path.toStdString());
        path = QString::fromStdString(*free);
    }

    Compositor* compositor = devices_ ? devices_->compositor() : nullptr;
    if (!compositor)
        throw ApiError("There is no picture to save");
    auto job = std::make_shared<SnapshotJob>();
    job->pixels = suffix == QLatin1String("png") && !inputKey.empty() ? QImage::Format_ARGB32 : QImage::Format_RGB888;
    if (!roomFor(compositor->requestedWidth(), compositor->requestedHeight(), job->pixels, target.absolutePath()))
        throw ApiError("Unable to save snapshot: " + path.toStdString() + ": No space left on device");
    job->path = path;
    job->format = suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") ? "JPG"
                  : suffix == QLatin1String("bmp")                                 ? "BMP"
                                                                                    : "PNG";
    devices_->makeGpuCurrent();  // for a read here, without a render thread
    const ViewKind view = inputKey.empty() ? ViewKind{} : ViewKind{ViewKind::Input, inputKey};
    readPictureLater(compositor, view, QSize(), reads_.get(), [this, job](const QImage& picture) {
        job->image = picture;
        writers_.run(
            [job] {
                const bool saved = saveWhole(job->image.convertToFormat(job->pixels), job->path, job->format);
                job->outcome = (saved ? "Snapshot saved: " : "Unable to save snapshot: ") + job->path.toStdString();
            },
            [this, job] { log_.add(job->outcome); });
    });
    return path.toStdString();
}

}  // namespace kvn
