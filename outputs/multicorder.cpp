/*
 * Turns the settings into recording sessions and ends them again. start() holds and checks the
 * folder, begins a timeline take, creates a session per selected source with optional WAV and bus
 * files, and arms the restart timer last. stop() hands the take to the timeline export, cuts its
 * files together through the picture path, then stops the sessions one by one. Input recordings
 * use the same folder, profile and file helpers but stand outside the take and its timer.
 * Questions about what is being recorded are answered from the session list, not from flags kept
 * here.
 */
#include "outputs/multicorder.h"

#include "app/write_judge.h"
#include "model/api_error.h"
#include "model/app_settings.h"
#include "model/date_time_format.h"
#include "model/input_state.h"
#include "model/outputs_status.h"
#include "model/store.h"
#include "model/video_formats.h"
#include "engine/view_names.h"
#include "outputs/encoder/session.h"
#include "outputs/encoder/shared_take.h"
#include "outputs/file_names.h"
#include "outputs/multicorder_rules.h"
#include "outputs/nle/take.h"
#include "outputs/capture_path.h"
#include "outputs/clock.h"
#include "outputs/disk_room.h"
#include "outputs/output_sessions.h"
#include "outputs/outputs_log.h"
#include "outputs/recording_profile.h"
#include "outputs/start_timecode.h"

#include <QDir>
#include <cstdlib>
#include <limits>

namespace kvn {

namespace {

// Hyphens between the time fields, because Windows does not allow colons in file names.
constexpr const char* kStampPattern = "dd MMMM yyyy - hh-mm-ss tt";

// The MultiCorder folder, else the recording folder; empty when neither is set.
std::string multiCorderFolder(const AppSettings& settings)
{
    return settings.multiCorder.folder.empty() ? settings.recording.folder : settings.multiCorder.folder;
}

// The place the MultiCorder folder comes from, for the judgement of the
// caller who set it (app/write_judge.h), made before the folder is.
std::string multiCorderPlace(const AppSettings& settings)
{
    // Must choose between the two settings as multiCorderFolder() does; otherwise the judgement
    // would be about another folder than the one written to.
    return folderValue(settings.multiCorder.folder.empty() ? settings.recording.folder : settings.multiCorder.folder);
}

// The profile's video at the production's size and rate.
enc::VideoSpec productionVideo(const RecordingProfile& profile, const DisplaySettings& display)
{
    enc::VideoSpec video = profile.video;
    const PictureSize size = parseSize(display.outputSize, 1920, 1080);
    const RateFraction rate = rateFraction(videoFormatRate(display.frameRate));
    // The profile's own size and rate are overwritten, so the file matches the production whatever
    // the profile holds.
    video.width = size.width;
    video.height = size.height;
    video.fpsNum = rate.num;
    video.fpsDen = rate.den;
    return video;
}

enc::AudioSpec pcmAudio(int channels, const std::string& audioBitRate)
{
    enc::AudioSpec audio;
    audio.enabled = true;
    audio.channels = channels;
    audio.codec = uncompressedAudioCodec(audioBitRate);
    // PCM has no bit rate to choose: the bit-rate setting only selects the codec above.
    audio.bitrateKbps = 0;
    audio.channelMode = 2;  // one track of every channel
    audio.gain = 1.0f;
    return audio;
}

enc::VideoSpec noVideo()
{
    enc::VideoSpec video;
    video.enabled = 0;
    return video;
}

// Where the files of a take go: the MultiCorder folder, held and judged as
// the caller who set it, and as the settings name it.
struct TakeFolder {
    // References, so the struct must not outlive the store and the sessions; the starts keep it as
    // a local.
    const Store& store;
    const OutputSessions& sessions;
    std::string place;  // multiCorderPlace
    std::string shown;
    HeldFolderPtr held;

    // A sink of the file `name` (or its first free numbered variant) there.
    enc::SinkSpec fileSink(const std::string& name, const std::string& container, const std::string& label) const
    {
        // The free name comes first, so that the judgement and the sink both concern the file that
        // will be written, not the name asked for.
        const std::string free = sessions.freeName(*held, shown, name);
        enc::SinkSpec sink;
        sink.url = sink.target = joinPath(shown, free);
        requireWritableIn(store, {place}, *held, QString::fromStdString(free), sink.url);
        sink.folder = held;
        sink.fileName = free;
        sink.format = container;
        sink.label = label;
        return sink;
    }
};

TakeFolder holdTakeFolder(const Store& store, const OutputSessions& sessions, const AppSettings& settings,
                          const std::string& failed)
{
    const std::string folder = multiCorderFolder(settings);
    const std::string place = multiCorderPlace(settings);
    return {store, sessions, place, folder, holdFolder(store, {place}, folder, failed + folder)};
}

// Resets the picture path's sync group however the start ends.
struct SyncGroupScope {
    CapturePath& pictures;
    ~SyncGroupScope() { pictures.setSyncGroup(0); }
};

}  // namespace

MultiCorder::MultiCorder(const SessionFamilyParts& parts, CapturePath& pictures) : parts_(parts), pictures_(pictures)
{
    // stop() ends the timer and start() arms it again only on success, so a restart that fails is
    // logged once and not repeated. The exception is caught here because it must not travel
    // through Qt's event loop.
    QObject::connect(&restartTimer_, &QTimer::timeout, [this] {
        stop();
        try {
            start();
        } catch (const std::exception& error) {
            parts_.log.add(std::string("MultiCorder: ") + error.what());
        }
    });
}

void MultiCorder::start()
{
    if (parts_.sessions.has(OutputKind::MultiCorder, -1))
        return;
    // A copy: m and the files below use the same settings even if the store changes meanwhile.
    const AppSettings settings = parts_.store.settings;
    const MultiCorderSettings& m = settings.multiCorder;
    const std::string folder = multiCorderFolder(settings);
    const TakeFolder files = holdTakeFolder(parts_.store, parts_.sessions, settings, "Unable to create the MultiCorder folder ");
    // Folder and room are checked before beginTake(), so a failure here leaves no take to cancel.
    requireRoomToRecord("MultiCorder", *files.held, folder);
    const RecordingProfile profile = profileForMultiCorder(m, settings.audio.bitRate);
    const enc::VideoSpec video = productionVideo(profile, settings.display);
    // Read once, so that every file of the take has the same time in its name.
    const std::string stamp = formatDateTime(kStampPattern);
    // A fractional rate of 30000/1001 becomes about 29.97; std::max prevents a division by a zero
    // denominator.
    nle::beginTake(parts_.store, double(video.fpsNum) / std::max(video.fpsDen, 1), video.width, video.height, folder,
                   sanitizeFileName(stamp), {&exportContext_, [this](const std::string& line) { parts_.log.add(line); }},
                   files.held);
    // Declared before the group is set, so the reset also runs when a file below throws.
    SyncGroupScope scope{pictures_};
    pictures_.setSyncGroup(pictures_.newSyncGroup());
    // One start and one frame grid for the take: opening each file takes a
    // moment, and files started one after another, or begun with pictures
    // of feeds on clocks of their own, would otherwise differ by a frame.
    const auto take = std::make_shared<enc::SharedTake>(nowUs(), double(video.fpsNum) / std::max(video.fpsDen, 1));
    // Kept for stopTake(), which needs the same object to end the files together.
    take_ = take;

    const auto findInput = [this](const std::string& text) -> const InputState* { return parts_.store.findInput(text); };
    const std::string resolution = std::to_string(video.width) + "x" + std::to_string(video.height);
    // Counts files, not sources: with WAV companions the first source takes 0 and 1, so the second
    // gets index 2 and the label "MultiCorder 3".
    int index = 0;
    for (const std::string& name : m.selected) {
        const std::optional<MultiCorderSource> source = classifyMultiCorderName(name, findInput);
        if (!source)
            continue;  // an input that is no longer in the show
        const std::string audioSource = multiCorderAudioSource(m.audio, *source);
        enc::AudioSpec audio;
        // An empty source means a file without sound; the channel count is then set to 2, as there
        // is no source to ask.
        audio.enabled = !audioSource.empty();
        audio.channels = audioSource.empty() ? 2 : audioSourceChannels(audioSource);
        audio.codec = profile.audioCodec;
        audio.bitrateKbps = profile.audioKbps;
        audio.channelMode = profile.channelMode;
        audio.gain = 1.0f;

        const std::string stem = sanitizeFileName(source->display) + " - " + stamp;
        const std::string label = "MultiCorder " + std::to_string(index + 1);
        enc::SinkSpec sink = files.fileSink(stem + "." + profile.extension, profile.container, label);
        sink.muxerOptions = profile.muxerOptions;
        sink.maxLagSeconds = 10;
        sink.timecode = startTimecode(parts_.probes, source->isOutput ? std::string() : source->key, video.fpsNum,
                                      video.fpsDen);
        // An output is recorded through the view its source names, an input through its own
        // picture, found by key.
        const ViewKind view = source->isOutput ? parts_.views(source->viewSource) : ViewKind{ViewKind::Input, source->key};
        const auto entry =
            parts_.sessions.create(OutputKind::MultiCorder, index, label, video, audio, audioSource, view, {sink},
                                   take);
        entry->source = source->source;
        entry->inputKey = source->key;
        const std::string takeKey = source->isOutput ? std::string() : source->key;
        entry->audio = audio.enabled ? m.audio : "None";
        entry->resolution = resolution;
        entry->target = entry->file = sink.url;
        entry->codec = multiCorderCodecLabel(m);
        parts_.log.add(label + ": " + entry->source + " \u2192 " + sink.url);
        nle::addTakeFile({source->display, sink.url, takeKey, {}, source->programme, true, audio.enabled,
                          audio.channels});
        ++index;

        if (!m.wavRecord || !audio.enabled)
            continue;
        // The WAV looks for its own free name, so its number can differ from the picture file's
        // when only one of the two names is taken.
        const enc::SinkSpec wavSink = files.fileSink(stem + ".wav", "wav", label + " (WAV)");
        const std::string wavPath = wavSink.url;
        const auto wav = parts_.sessions.create(OutputKind::MultiCorder, index, label + " (WAV)", noVideo(),
                                          pcmAudio(audio.channels, settings.audio.bitRate), audioSource, ViewKind{},
                                          {wavSink});
        wav->source = entry->source;
        wav->audio = entry->audio;
        wav->inputKey = entry->inputKey;
        // recordsInput() reads this "-" as sound only, so that a WAV does not count as recording
        // the input's picture.
        wav->resolution = "-";
        wav->codec = "PCM";
        wav->target = wav->file = wavPath;
        nle::addTakeFile({source->display + " (WAV)", wavPath, takeKey, {}, false, false, true, audio.channels});
        ++index;
    }
    // No source gave a file. The begun take is cancelled before the throw, and the buses are not
    // reached, so a take of buses alone can't be started.
    if (index == 0) {
        nle::cancelTake();
        parts_.statusChanged();
        throw ApiError("No inputs selected for MultiCorder");
    }
    // Bus files continue the sources' count: after two sources with WAVs, which use 0 to 3, the
    // first bus gets 4.
    if (m.recordBuses)
        for (const MultiCorderBus& bus : multiCorderBuses(parts_.store.state.inputs)) {
            const std::string label = "MultiCorder " + bus.display + " (WAV)";
            const enc::SinkSpec busSink = files.fileSink(bus.display + " - " + stamp + ".wav", "wav", label);
            const std::string path = busSink.url;
            const auto entry =
                parts_.sessions.create(OutputKind::MultiCorder, index, label, noVideo(), pcmAudio(2, settings.audio.bitRate),
                                 bus.tap, ViewKind{}, {busSink});
            entry->source = bus.display;
            entry->audio = bus.tap;
            entry->resolution = "-";
            entry->codec = "PCM";
            entry->target = entry->file = path;
            parts_.log.add(label + " \u2192 " + path);
            nle::addTakeFile({bus.display, path, {}, bus.tap, false, false, true, 2});
            ++index;
        }
    parts_.statusChanged();
    restartTimer_.stop();
    // Text that does not begin with a number gives 0, which leaves the timer off.
    const long minutes = std::strtol(m.newFileEvery.c_str(), nullptr, 10);
    if (minutes >= 1) {
        // Multiplied as long long and capped for QTimer's int: at 60000 ms a minute, 30 minutes
        // give 1800000 ms, while 40000 minutes would give 2400000000 and are held at 2147483647.
        restartTimer_.setInterval(
            int(std::min<long long>((long long)minutes * splitMinuteMs_, std::numeric_limits<int>::max())));
        restartTimer_.start();
    }
}

void MultiCorder::stopTake()
{
    std::vector<std::shared_ptr<enc::Session>> encoders;
    for (const std::shared_ptr<OutputEntry>& entry : parts_.sessions.ofKind(OutputKind::MultiCorder))
        encoders.push_back(entry->session);
    pictures_.stopTogether(encoders, take_.get());  // every file of the take ends after the same picture
    take_.reset();
}

void MultiCorder::stop()
{
    restartTimer_.stop();
    const std::vector<std::shared_ptr<OutputEntry>> files = parts_.sessions.ofKind(OutputKind::MultiCorder);
    std::vector<std::string> ids;
    for (const std::shared_ptr<OutputEntry>& entry : files)
        ids.push_back(entry->id);
    nle::endTake(
        parts_.store.settings.multiCorder.exportTimeline,
        [this, ids] {
            // True once none of this take's files is listed any more. Only its own ids are
            // checked, since a timed restart adds new files of the same kind straight away.
            for (const std::string& id : ids)
                if (parts_.sessions.find(id))
                    return false;
            return true;
        });
    // The common cut comes first; stopping the sessions one after another without it could end the
    // files on different pictures.
    stopTake();
    for (const std::shared_ptr<OutputEntry>& entry : files)
        parts_.sessions.stop(entry);
    parts_.statusChanged();
}

void MultiCorder::startInputRecording(const std::string& inputKey)
{
    if (isInputRecording(inputKey))
        return;
    const InputState* input = parts_.store.findInput(inputKey);
    if (!input)
        throw ApiError("Input not found");
    // Copied, so the title and key stay as they were at the start while sessions and log are
    // updated.
    const InputState in = *input;
    const AppSettings settings = parts_.store.settings;
    const std::string folder = multiCorderFolder(settings);
    const TakeFolder files = holdTakeFolder(parts_.store, parts_.sessions, settings, "Unable to create the recording folder ");
    requireRoomToRecord("the input recording", *files.held, folder);
    const RecordingProfile profile = profileForMultiCorder(settings.multiCorder, settings.audio.bitRate);
    const enc::VideoSpec video = productionVideo(profile, settings.display);

    // "ch:" and the key together name the input's own sound; an input without sound leaves the
    // source empty.
    const std::string audioSource = in.hasAudio ? "ch:" + in.key : std::string();
    enc::AudioSpec audio;
    audio.enabled = in.hasAudio;
    audio.channels = in.hasAudio ? audioSourceChannels(audioSource) : 2;
    audio.codec = profile.audioCodec;
    audio.bitrateKbps = profile.audioKbps;
    audio.channelMode = profile.channelMode;
    audio.gain = 1.0f;

    // Takes the lowest free index: with 0 and 2 in use the new recording becomes 1.
    int index = 0;
    while (parts_.sessions.has(OutputKind::InputRecording, index))
        ++index;
    const std::string name = "Input Recording " + std::to_string(in.number);
    enc::SinkSpec sink = files.fileSink(
        sanitizeFileName(in.title) + " - " + formatDateTime(kStampPattern) + "." + profile.extension,
        profile.container, {});
    const std::string path = sink.url;
    sink.muxerOptions = profile.muxerOptions;
    sink.maxLagSeconds = 10;
    // No shared take is passed: this recording starts and ends on its own.
    const auto entry = parts_.sessions.create(OutputKind::InputRecording, index, name, video, audio, audioSource,
                                        ViewKind{ViewKind::Input, in.key}, {sink});
    entry->source = std::to_string(in.number) + " " + in.title;
    entry->inputKey = in.key;
    entry->audio = in.hasAudio ? "Input" : "None";
    entry->resolution = std::to_string(video.width) + "x" + std::to_string(video.height);
    entry->target = entry->file = path;
    parts_.log.add(name + ": " + entry->source + " \u2192 " + path);
    parts_.statusChanged();
}

bool MultiCorder::isInputRecording(const std::string& inputKey) const
{
    for (const std::shared_ptr<OutputEntry>& entry : parts_.sessions.ofKind(OutputKind::InputRecording))
        if (entry->inputKey == inputKey)
            return !(entry->session && entry->session->isStopping());
    return false;
}

void MultiCorder::stopInputRecording(const std::string& inputKey)
{
    for (const std::shared_ptr<OutputEntry>& entry : parts_.sessions.ofKind(OutputKind::InputRecording))
        if (inputKey.empty() || entry->inputKey == inputKey)
            parts_.sessions.stop(entry);
    parts_.statusChanged();
}

bool MultiCorder::recordsInput(const std::string& inputKey) const
{
    for (const std::shared_ptr<OutputEntry>& entry : parts_.sessions.running()) {
        if (entry->kind != OutputKind::MultiCorder && entry->kind != OutputKind::InputRecording)
            continue;
        if (entry->inputKey != inputKey || entry->resolution == "-")
            continue;
        // A file that is stopping does not count, but the search goes on, as a newer one may
        // record the same input.
        if (entry->session && entry->session->isStopping())
            continue;
        return true;
    }
    return false;
}

void MultiCorder::stopAll()
{
    // Stopped even with no take running, so that no restart can fire during shutdown.
    restartTimer_.stop();
    if (!parts_.sessions.has(OutputKind::MultiCorder, -1))
        return;
    stopTake();
    // Quitting: no time to wait for the files, so the timelines are written now.
    nle::endTake(false, {});
    if (!parts_.store.settings.multiCorder.exportTimeline)
        return;
    std::string error;
    // Written paths and an error are logged separately, so that one does not hide the other.
    for (const std::string& path : nle::lastTakeFiles(error))
        parts_.log.add("MultiCorder timeline written: " + path);
    if (!error.empty())
        parts_.log.add("MultiCorder timeline: " + error);
}

void MultiCorder::writeStatus(OutputsStatus& status) const
{
    status.multiCorder = parts_.sessions.has(OutputKind::MultiCorder, -1);
}

}  // namespace kvn
