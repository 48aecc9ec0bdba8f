// Stills of the Output or of one input, saved as PNG, JPEG or BMP inside the
// recording folder. The picture is read on the GUI thread; encoding and
// writing run on a short-lived thread whose outcome reaches the outputs log.
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "model/api_error.h"
#include "model/store.h"
#include "outputs/encoder/encoder_choice.h"
#include "model/date_time_format.h"
#include "outputs/file_names.h"
#include "outputs/outputs.h"
#include "render/compositor.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <atomic>

namespace kvn {

namespace {

struct SnapshotJob {
    QImage image;  // its own copy, already in the saved pixel format
    QString path;
    const char* format = "PNG";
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

}  // namespace

std::string Outputs::snapshot(const std::string& inputKey, const std::string& requested)
{
    const std::string folder = store().settings.recording.folder;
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
    QDir().mkpath(target.absolutePath());  // a failure shows as a failed save
    if (requested.empty()) {  // two stills in one second: " 2" rather than replacing the first
        const auto free = freePath(path.toStdString(), [](const std::string& candidate) {
            return QFileInfo::exists(QString::fromStdString(candidate));
        });
        if (!free)
            throw ApiError("No free file name for " + path.toStdString());
        path = QString::fromStdString(*free);
    }

    Engine& engine = Engine::instance();
    Compositor* compositor = engine.devices().compositor();
    if (!compositor)
        throw ApiError("There is no picture to save");
    engine.devices().makeGpuCurrent();
    const ViewKind view = inputKey.empty() ? ViewKind{} : ViewKind{ViewKind::Input, inputKey};
    const QImage picture = compositor->readImage(view);

    auto job = std::make_shared<SnapshotJob>();
    job->image = picture.convertToFormat(suffix == QLatin1String("png") && !inputKey.empty() ? QImage::Format_ARGB32
                                                                                             : QImage::Format_RGB888);
    job->path = path;
    job->format = suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") ? "JPG"
                  : suffix == QLatin1String("bmp")                                 ? "BMP"
                                                                                    : "PNG";
    std::lock_guard lock(helpersMutex_);
    helpers_.emplace_back([this, job] {
        const bool saved = !job->image.isNull() && job->image.save(job->path, job->format, 95);
        const std::string line =
            (saved ? "Snapshot saved: " : "Unable to save snapshot: ") + job->path.toStdString();
        const std::thread::id writer = std::this_thread::get_id();
        QMetaObject::invokeMethod(
            this,
            [this, line, writer] {
                log(line);
                // The writer is done but for returning: take it off the list.
                std::lock_guard lock(helpersMutex_);
                const auto at = std::find_if(helpers_.begin(), helpers_.end(),
                                             [writer](const std::thread& t) { return t.get_id() == writer; });
                if (at != helpers_.end()) {
                    at->join();
                    helpers_.erase(at);
                }
            },
            Qt::QueuedConnection);
    });
    return path.toStdString();
}

std::pair<std::string, std::string> Outputs::encoderAvailability()
{
    std::optional<enc::HardwareEncoders> names;
    if (enc::cachedHardwareEncoders(&names) && names)
        return *names;
    static std::atomic<bool> started{false};
    if (started.exchange(true))
        return {};
    Outputs& outputs = instance();
    std::lock_guard lock(outputs.helpersMutex_);
    outputs.helpers_.emplace_back([] { enc::probeHardwareEncoders(); });
    return {};
}

}  // namespace kvn
