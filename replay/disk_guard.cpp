// The disk guard: while recording, every 10 s, warns below 2 GiB free on
// the session's volume and, with autoDelete, cuts the oldest recording (at
// most 20 minutes a pass, never the newest minute).
#include "app/log.h"
#include "model/replay_source.h"
#include "model/store.h"
#include "replay/audio_recorder.h"
#include "replay/camera_recorder.h"
#include "replay/replay_engine_impl.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace kvn {

namespace {

constexpr std::uint64_t kLowSpace = 2147483648ull;  // 2 GiB
constexpr double kCheckEveryMs = 10000;

// The nearest existing folder at or above `path`, so that a session folder
// not yet made is measured on the volume it will be made on.
QString existingFolder(QString path)
{
    if (path.isEmpty())
        path = QDir::currentPath();
    QFileInfo info(path);
    while (!info.exists() && !info.absolutePath().isEmpty() && info.absoluteFilePath() != info.absolutePath())
        info = QFileInfo(info.absolutePath());
    return info.absoluteFilePath();
}

}  // namespace

std::optional<std::uint64_t> ReplayEngine::Impl::freeBytes(const std::string& path) const
{
    const QString folder = existingFolder(QString::fromStdString(path));
    if (services.freeSpace)
        return services.freeSpace(folder);
    const QStorageInfo storage(folder);
    if (!storage.isValid() || storage.bytesAvailable() < 0)
        return std::nullopt;
    return std::uint64_t(storage.bytesAvailable());
}

void ReplayEngine::checkDiskSpace()
{
    const ReplaySource* replay = d->services.store ? replayConfig(*d->services.store) : nullptr;
    if (!replay || !d->recording)
        return;
    const double now = d->now();
    if (now - d->lastDiskCheck < kCheckEveryMs)
        return;
    d->lastDiskCheck = now;
    const std::optional<std::uint64_t> free = d->freeBytes(d->sessionFolder(*replay));
    if (!free || *free >= kLowSpace)
        return;
    if (!replay->autoDelete) {
        logWarning(QStringLiteral("Instant Replay: less than 2 GB disk space available"));
        return;
    }
    double earliest = 0, latest = 0;
    for (const auto& [key, recorder] : d->cameras) {
        if (key == kClipsKey)
            continue;
        const double first = recorder->firstTime();
        if (first > 0 && (earliest <= 0 || first < earliest))
            earliest = first;
        latest = std::max(latest, recorder->lastTime());
    }
    const std::optional<double> cut = replayTrimCut(earliest, latest);
    if (!cut)
        return;
    for (const auto& [key, recorder] : d->cameras)
        if (key != kClipsKey)
            recorder->requestTrim(*cut);
    for (const auto& [key, recorder] : d->audio)
        if (key != kClipsKey)
            recorder->requestTrim(*cut);
    logWarning(QStringLiteral("Instant Replay: low disk space, the oldest recording was deleted"));
}

}  // namespace kvn
