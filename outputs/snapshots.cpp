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

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvn {

namespace {

struct SnapshotJob {
    QImage image;  // as read, converted by the writer
    QImage::Format pixels = QImage::Format_RGB888;
    HeldFolderPtr folder;  // the still's folder, held since the call was judged
    QString name;          // the still's name in it
    QString path;          // as the log names it
    const char* format = "PNG";
    std::string outcome;  // the log line, written by the writer
};

[[noreturn]] void refuse(const std::string& requested)
{
    throw ApiError("Snapshot files stay in the recording folder: " + requested);
}

// Whether the folder's disk surely holds a width x height picture: an
// encoded still is never much larger than its pixels.
bool roomFor(int width, int height, QImage::Format pixels, const HeldFolder& folder)
{
    const std::int64_t perPixel = pixels == QImage::Format_ARGB32 ? 4 : 3;
    const std::int64_t rowBytes = (std::int64_t(std::max(width, 0)) * perPixel + 3) / 4 * 4;
    return hasRoom(folder, rowBytes * std::max(height, 0) + kLeastRoomBytes);
}

// Writes through a file beside the name, which replaces it only when the
// whole picture is written: a failed save leaves no file. Writer thread.
bool saveWhole(const QImage& image, const HeldFolder& folder, const QString& name, const char* format)
{
    if (image.isNull())
        return false;
    return saveThrough(folder, name, 0666, [&](QIODevice& file) { return image.save(&file, format, 95); });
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
    const HeldFolderPtr root =
        holdFolder(store_, {folderValue(folder)}, folder, "Unable to create the recording folder " + folder);
    const QString wanted = QString::fromStdString(requested);
    if (QDir::isAbsolutePath(wanted) || wanted.startsWith(QLatin1Char('\\')) || wanted.contains(QLatin1Char(':')))
        refuse(requested);

    QString name = requested.empty() ? QStringLiteral("Kavren Capture ") +
                                           QString::fromStdString(formatDateTime("dd MMMM yyyy hh-mm-ss")) +
                                           QStringLiteral(".png")
                                     : QDir::cleanPath(wanted);
    QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix.isEmpty()) {
        name += QStringLiteral(".png");
        suffix = QStringLiteral("png");
    }
    // ".." must not lead out of the folder; its folders are made beneath
    // it, never through a link, nor may the file be one.
    if (name == QLatin1String("..") || name.startsWith(QLatin1String("../")) || name == QLatin1String("."))
        refuse(requested);
    requireWritableIn(store_, {folderValue(folder)}, *root, name, (root->path() + u'/' + name).toStdString());
    const qsizetype slash = name.lastIndexOf(u'/');
    const HeldFolderPtr place = slash < 0 ? root : root->folder(name.left(slash), true);
    QString leaf = name.mid(slash + 1);
    if (!place)
        refuse(requested);
    if (const int existing = place->openFile(leaf, O_PATH | O_NOFOLLOW); existing >= 0) {
        struct stat st {};
        const bool link = ::fstat(existing, &st) == 0 && S_ISLNK(st.st_mode);
        ::close(existing);
        if (link)
            refuse(requested);
    }
    if (requested.empty()) {  // two stills in one second: " 2" rather than replacing the first
        const auto free = freePath(leaf.toStdString(), [&place](const std::string& candidate) {
            return place->taken(QString::fromStdString(candidate));
        });
        if (!free)
            throw ApiError("No free file name for " + (place->path() + u'/' + leaf).toStdString());
        leaf = QString::fromStdString(*free);
    }
    const QString path = place->path() + u'/' + leaf;

    Compositor* compositor = devices_ ? devices_->compositor() : nullptr;
    if (!compositor)
        throw ApiError("There is no picture to save");
    auto job = std::make_shared<SnapshotJob>();
    job->pixels = suffix == QLatin1String("png") && !inputKey.empty() ? QImage::Format_ARGB32 : QImage::Format_RGB888;
    if (!roomFor(compositor->requestedWidth(), compositor->requestedHeight(), job->pixels, *place))
        throw ApiError("Unable to save snapshot: " + path.toStdString() + ": No space left on device");
    job->folder = place;
    job->name = leaf;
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
                const bool saved =
                    saveWhole(job->image.convertToFormat(job->pixels), *job->folder, job->name, job->format);
                job->outcome = (saved ? "Snapshot saved: " : "Unable to save snapshot: ") + job->path.toStdString();
            },
            [this, job] { log_.add(job->outcome); });
    });
    return path.toStdString();
}

}  // namespace kvn
