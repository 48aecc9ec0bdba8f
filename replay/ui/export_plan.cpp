/*
 * Works out the paths and time stretches of an export without writing anything. The planner looks
 * up each requested event and makes one single-stretch file per usable angle, asking its two
 * callbacks which cameras have recordings and what they are called. The name helpers turn label,
 * id and clock times into a cleaned file name. A joined export comes last, gathering those
 * stretches under one path.
 */
#include "replay/ui/export_plan.h"

#include "model/replay_source.h"
#include "replay/replay_events.h"

#include <QDateTime>
#include <QFileInfo>

namespace kvn {

namespace {

// What a file name may not hold on any of the systems a file travels to.
constexpr QStringView kReserved = u"\\/:*?\"<>|";

QString replaceReserved(QString text)
{
    for (QChar& c : text)
        if (kReserved.contains(c))
            c = QLatin1Char('_');
    return text;
}

QString localTime(double ms)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(ms)).toString(QStringLiteral("HH-mm-ss"));
}

}  // namespace

QString exportSafeName(const QString& text)
{
    QString dashed = text;
    dashed.replace(QLatin1Char(':'), QLatin1Char('-'));
    return replaceReserved(dashed);
}

QString exportCameraLabel(int camera, const std::string& cameraName, const std::string& clipPath)
{
    if (camera == kClipsCamera)
        return replaceReserved(QFileInfo(QString::fromStdString(clipPath)).completeBaseName());
    const QString name = QString::fromStdString(cameraName);
    const qsizetype space = name.indexOf(QLatin1Char(' '));
    const QString rest = space < 0 ? QString() : name.mid(space + 1);
    // "3 Left Basket" gives "Left Basket", while a bare "3" at index 2 gives "Camera3".
    return rest.isEmpty() ? QStringLiteral("Camera%1").arg(camera + 1) : exportSafeName(rest);
}

QString exportFileName(const QString& name, int id, const QString& label, double inMs, double outMs,
                       const QString& extension)
{
    return exportSafeName(QStringLiteral("%1 - %2 - %3 - [%4][%5].%6")
                              .arg(name)
                              .arg(id)
                              .arg(label, localTime(inMs), localTime(outMs), extension));
}

std::vector<ExportFile> planReplayExport(const ReplaySource& replay, const ExportRequest& request,
                                         const std::function<bool(int camera)>& recorded,
                                         const std::function<std::string(int camera)>& cameraName)
{
    const QString extension = request.quality == 0 ? QStringLiteral("mov") : QStringLiteral("mp4");
    const QString name = exportSafeName(request.name);
    std::vector<ExportFile> files;
    for (const int id : request.ids) {
        const ReplayEvent* event = replayEventById(replay, id);
        // Written as a negated less-than, so an event with a NaN point is skipped too.
        if (!event || !(event->inPoint < event->outPoint))
            continue;
        for (const int camera : replayEventAngles(*event)) {
            if (!recorded(camera))
                continue;
            const std::string cameraText = camera == kClipsCamera ? std::string() : cameraName(camera);
            const QString label = exportCameraLabel(camera, cameraText, event->clip);
            files.push_back({request.folder + QLatin1Char('/') +
                                 exportFileName(name, id, label, event->inPoint, event->outPoint, extension),
                             {{camera, event->inPoint, event->outPoint}}});
        }
    }
    // A single file needs no joining and keeps its detailed name even when separate is off.
    if (request.separate || files.size() < 2)
        return files;
    ExportFile joined{request.folder + QLatin1Char('/') + name + QLatin1Char('.') + extension, {}};
    // Each planned file holds exactly one stretch here, so front takes it whole. Two events with
    // two recorded angles each give four stretches, ordered by event and then by angle.
    for (const ExportFile& file : files)
        joined.stretches.push_back(file.stretches.front());
    return {joined};
}

}  // namespace kvn
