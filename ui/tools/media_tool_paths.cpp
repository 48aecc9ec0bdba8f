// The names the media tool windows propose, and the progress probe.
#include "ui/tools/media_tool_paths.h"

#include "ui/tools/media_jobs.h"

#include <QFileInfo>
#include <QStringList>

#include <mutex>
#include <vector>

namespace kvn {

namespace {

// The output suffix of each task, in VideoTask order.
const char* const kTaskSuffixes[] = {" - Indexed", "", " - Repaired"};

// Cuts at the last dot alone: "/v/cam.1.mov" gives "/v/cam.1". A bare "cam1.mov" gives "./cam1".
QString folderAndBase(const QString& path)
{
    const QFileInfo info(path);
    return info.path() + QLatin1Char('/') + info.completeBaseName();
}

// The mutex guards the values, which a job's thread appends while another thread may be reading
// them.
struct ProgressProbe {
    std::mutex mutex;
    std::vector<double> values;
};
ProgressProbe& progressProbe()
{
    static ProgressProbe probe;
    return probe;
}

}  // namespace

QString videoToolsOutputPath(const QString& source, VideoTask task)
{
    QString ext;
    switch (task) {
    case VideoTask::Index:
        // "/v/cam1.MOV" becomes "/v/cam1 - Indexed.mov"; any extension other than mov, in either
        // case, turns into mp4.
        ext = QFileInfo(source).suffix().toLower() == QLatin1String("mov") ? QStringLiteral("mov")
                                                                           : QStringLiteral("mp4");
        break;
    case VideoTask::Sequence:
        ext = QStringLiteral("png");
        break;
    case VideoTask::Repair:
        ext = QStringLiteral("avi");
        break;
    }
    return folderAndBase(source) + QString::fromUtf8(kTaskSuffixes[int(task)]) + QLatin1Char('.') + ext;
}

// The Sequence name "/v/cam1.png" becomes "/v/cam1_%05d.png", the form exportImageSequence takes.
QString picturePattern(const QString& output) { return folderAndBase(output) + QStringLiteral("_%05d.png"); }

QString proResOutputPath(const QString& source, const QString& folder)
{
    const QFileInfo info(source);
    const QString dir = folder.isEmpty() ? info.path() : folder;
    const QString base = dir + QLatin1Char('/') + info.completeBaseName();
    const QString plain = base + QStringLiteral(".mov");
    // Compares the files, not the texts: a link to the source, or "Clip.MOV" on a disk that
    // ignores case, would otherwise be overwritten while it is being read.
    return sameMediaFile(plain, source) ? base + QStringLiteral(" - ProRes.mov") : plain;
}

void recordJobProgress(double value, bool restart)
{
    ProgressProbe& probe = progressProbe();
    std::lock_guard lock(probe.mutex);
    // A restart empties the list and does not record `value`.
    if (restart)
        probe.values.clear();
    else
        probe.values.push_back(value);
}

QString jobProgressJson()
{
    ProgressProbe& probe = progressProbe();
    std::lock_guard lock(probe.mutex);
    QStringList parts;
    // 0.5 and 1 give "[0.5000,1.0000]"; no values give "[]".
    for (double v : probe.values)
        parts << QString::number(v, 'f', 4);
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

}  // namespace kvn
