// The recording session: the recorders the Replay input's settings ask for,
// rebuilt whenever those settings change, all writing beneath the session
// folder held when it was judged.
#include "app/log.h"
#include "app/write_judge.h"
#include "model/api_error.h"
#include "model/chosen_folders.h"
#include "model/replay_source.h"
#include "model/store.h"
#include "replay/audio_recorder.h"
#include "replay/camera_recorder.h"
#include "replay/replay_engine_impl.h"

#include <algorithm>

namespace kvn {

// The input's folder only where a folder may be made (model/chosen_folders.h)
// and its setter may write (app/write_judge.h): a preset from elsewhere
// that names "/etc", or a caller from elsewhere a hidden folder, records
// into the default one.
std::string ReplayEngine::Impl::sessionFolder(const ReplaySource& replay) const
{
    const AppSettings& settings = services.store->settings;
    const std::string fallback = settings.recording.folder + "/Replay";
    if (replay.folder.empty())
        return fallback;
    if (folderAllowed(writeFolders(settings, services.store->writeSetters), QString::fromStdString(replay.folder)) &&
        !writeRefusal(*services.store, {folderValue(replay.folder)}, replay.folder))
        return replay.folder;
    if (refusedFolder != replay.folder) {
        refusedFolder = replay.folder;
        logWarning(QStringLiteral("Instant Replay: the session folder %1 lies outside the data folder, the recording "
                                  "folder and the folders chosen in Kavren; recording into %2 instead")
                       .arg(QString::fromStdString(replay.folder), QString::fromStdString(fallback)));
    }
    return fallback;
}

// The session folder held: the input's judged again as the kernel opened
// it (a link put on its path since leads nowhere; else the default one),
// each missing step made beneath the nearest folder that exists.
HeldFolderPtr ReplayEngine::Impl::holdSession(const ReplaySource& replay) const
{
    const std::string folder = sessionFolder(replay);
    const std::string failed = "Instant Replay: cannot create the session folder " + folder;
    try {
        if (folder == replay.folder)
            return holdFolder(*services.store, {folderValue(replay.folder)}, folder, failed);
    } catch (const ApiError& refused) {
        logWarning(QString::fromStdString(refused.what()));
    }
    const std::string fallback = services.store->settings.recording.folder + "/Replay";
    QString why;
    const HeldFolder::Nearest nearest = HeldFolder::openNearest(QString::fromStdString(fallback), &why);
    HeldFolderPtr held = !nearest.folder || nearest.rest.isEmpty() ? nearest.folder
                                                                   : nearest.folder->folder(nearest.rest, true, &why);
    if (!held)
        logWarning(QStringLiteral("Instant Replay: cannot create the session folder %1: %2")
                       .arg(QString::fromStdString(fallback), why));
    return held;
}

std::string ReplayEngine::sessionFolder() const
{
    if (d->session)
        return d->session->shown().toStdString();
    const ReplaySource* replay = d->services.store ? replayConfig(*d->services.store) : nullptr;
    return replay ? d->sessionFolder(*replay) : std::string();
}

void ReplayEngine::syncSession()
{
    if (!d->services.store)
        return;
    const ReplaySource* replay = replayConfig(*d->services.store);
    const std::string key = replay ? replaySessionKey(*replay) : std::string();
    if (d->sessionBuilt && key == d->sessionKey)
        return;
    d->sessionBuilt = true;
    d->sessionKey = key;

    auto clipsCamera = recorder(kClipsKey);
    auto clipsAudio = audioRecorder(kClipsKey);
    const std::string folderSetting = replay ? replay->folder : std::string();
    if (folderSetting != d->folderSetting) {
        stopImports();
        clipsCamera.reset();
        clipsAudio.reset();
        d->folderSetting = folderSetting;
    }
    // The render thread lets go of the old recorders first, so that each is
    // destroyed here (its writer joined) before a new one opens its files.
    {
        std::lock_guard lock(d->captureMutex);
        d->captures.clear();
    }
    d->cameras.clear();
    d->audio.clear();
    d->session = replay ? d->holdSession(*replay) : nullptr;
    if (!d->session) {
        clipsCamera.reset();
        clipsAudio.reset();
        d->recording = replay && replay->recording;
        Q_EMIT changed();
        return;
    }
    const HeldFolderPtr& folder = d->session;
    const int scale = replayQualityScale(replay->quality);
    const double target = replayTargetMbps(replay->quality, replay->bitrate);
    AudioTapHost* taps = d->services.taps;
    for (int i = 0; i < kReplayCameraSlots && i < int(replay->cameras.size()); ++i) {
        const std::optional<std::string>& slot = replay->cameras[std::size_t(i)];
        if (!slot || slot->empty())
            continue;
        d->cameras[i] = std::make_shared<CameraRecorder>(folder, i, scale, target);
        const std::string source = *slot == "Output" ? std::string("Master") : "ch:" + *slot;
        d->audio[i] = std::make_shared<AudioRecorder>(folder, "cam" + std::to_string(i + 1), source, 2, taps);
    }
    const ReplayTap master = replayMasterTap(replay->audioChannels);
    d->audio[kMasterKey] = std::make_shared<AudioRecorder>(folder, "master", master.name, master.channels, taps);
    if (!clipsCamera || !clipsAudio) {
        QString why;
        if (const HeldFolderPtr clips = folder->folder(QStringLiteral("Clips"), true, &why)) {
            clipsCamera = std::make_shared<CameraRecorder>(clips, 0, 4, 0.0);
            clipsAudio = std::make_shared<AudioRecorder>(clips, "cam1", "", 2, taps);
        } else {
            logWarning(QStringLiteral("Instant Replay: cannot create the clips folder %1").arg(why));
        }
    }
    if (clipsCamera) {
        d->cameras[kClipsKey] = clipsCamera;
        d->audio[kClipsKey] = clipsAudio;
    }
    // The channels' cameras: the chosen ones, else the first recorded.
    const int chosen[2] = {std::clamp(replay->cameraA - 1, 0, kClipsKey), std::clamp(replay->cameraB - 1, 0, kClipsKey)};
    for (int c = 0; c < 2; ++c) {
        ReplayChannel& channel = d->channels[c];
        channel.camera = chosen[c];
        if (!d->cameras.count(channel.camera) && !d->cameras.empty())
            channel.camera = d->cameras.begin()->first;
        if (channel.camera == kClipsKey && d->savedCamera[c] < 0)
            d->savedCamera[c] = 0;
    }
    d->recording = replay->recording;
    Q_EMIT changed();
}

}  // namespace kvn
