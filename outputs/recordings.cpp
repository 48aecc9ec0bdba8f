/*
 * Runs the two recorders and the WAV recording as sessions that together form a take. A start
 * resets take_ and failures_, turns each recorder's settings into video, audio and sink specs,
 * creates the sessions and then arms one split timer per recorder. A split goes through the same
 * start functions but leaves take_ and failures_ alone, so its new files belong to the running
 * take. Failures gather in failures_, from which both the error text and the status are made.
 */
#include "outputs/recordings.h"
#include "app/startup_hooks.h"
#include "app/write_judge.h"
#include "model/api_error.h"
#include "model/app_settings.h"
#include "model/option_tables.h"
#include "model/output_rules.h"
#include "model/production_state.h"
#include "model/store.h"
#include "model/video_formats.h"
#include "outputs/disk_room.h"
#include "outputs/encoder/session.h"
#include "outputs/file_names.h"
#include "outputs/outputs_log.h"
#include "outputs/recording_profile.h"
#include "outputs/start_timecode.h"
#include "engine/view_names.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace kvn {

namespace {

// The leading integer of a "New File Every" text ("None": 0), in minutes a timer can hold.
int splitMinutes(const std::string& text)
{
    const long minutes = std::strtol(text.c_str(), nullptr, 10);
    // The cap is chosen for the timer: 35000 minutes of 60000 ms are 2100000000 ms, just below the
    // largest int.
    return int(std::clamp(minutes, 0L, 35000L));
}

std::vector<RecorderSettings> recordersOrDefault(const RecordingSettings& recording)
{
    // Never empty: without configured recorders there is one with default settings. The callers
    // use recorders[0] and front() without a check.
    return recording.recorders.empty() ? std::vector<RecorderSettings>(1) : recording.recorders;
}

bool interlacedCodec(const std::string& codec)
{
    // For a codec not listed here the interlaced setting has no effect.
    return codec == "h264" || codec == "mpeg2" || codec == "hevc" || codec == "dvvideo";
}

std::string codecLabel(const RecorderSettings& recorder)
{
    if (recorder.format == "MP4")
        return recorder.profile;
    if (recorder.format == "FFMPEG")
        return recorder.ffmpegCodec;
    if (recorder.format == "AVI")
        return ownFormatName(recorder.aviCodec);
    return ownFormatName(recorder.format);
}

bool isRecorder(OutputKind kind) { return kind == OutputKind::Recording || kind == OutputKind::Recording2; }

// A frame shows each clip's newest picture not after the frame's moment,
// and the file shows each frame at its moment: a picture reaches it between
// none and one production frame after the sound of its time, half a frame
// on average. The recorded sound waits that half, beside the recorder's own
// delay, so that the file holds them together. The WAV recording keeps in step.
double soundOffsetMs(const RecorderSettings& recorder, const std::string& productionRate)
{
    const double fps = videoFormatRate(productionRate);
    // At 25 frames a second this adds 20 ms, at 50 it adds 10 ms. A rate of 0 adds nothing, which
    // also avoids the division by zero.
    return recorder.audioDelay + (fps > 0 ? 500.0 / fps : 0.0);
}

}  // namespace

Recordings::Recordings(const SessionFamilyParts& parts) : parts_(parts)
{
    // `which` is captured by value because the loop variable is gone when a timer fires. The
    // connections end with the timers, which are members, so `this` outlives them.
    for (int which : {0, 1})
        QObject::connect(&splitTimers_[which], &QTimer::timeout, [this, which] { splitRecordings(which); });
}

std::vector<OutputKind> Recordings::kinds() const
{
    return {OutputKind::Recording, OutputKind::Recording2, OutputKind::WavRecording};
}

void Recordings::start()
{
    if (parts_.sessions.has(OutputKind::Recording, -1) || parts_.sessions.has(OutputKind::Recording2, -1))
        return;
    const RecordingSettings recording = parts_.store.settings.recording;
    // Called for its exception alone, before take_ and failures_ are reset; the hold itself is
    // dropped again. Each file takes its own hold when it is placed.
    holdRecordingFolder();  // refused before anything starts
    const std::vector<RecorderSettings> recorders = recordersOrDefault(recording);
    // Reset before the first session exists, so that its frames and an early failure count for
    // this take and not for the previous one.
    take_.begin(enc::epochMs());
    failures_.clear();
    startRecorder(recorders[0], 0);
    if (recorders.size() > 1 && recorders[1].enabled)
        startRecorder(recorders[1], 1);
    if (recording.wavRecord)
        startWavRecording();
    // Reached only when none of the starts above has thrown. The error of an earlier take goes
    // away here.
    parts_.store.patch(
        [](ProductionState& state) {
            state.outputsStatus.recordingStart = enc::epochMs();
            state.outputsStatus.recordingError.reset();
        },
        false);
    parts_.statusChanged();
    startSplitTimers(recorders);
}

// Settings are read anew on each call, so a size or rate changed during a take applies from the
// next split's file on. What can refuse the file, placeFile, runs before the session is created,
// so a refusal leaves no session behind.
std::shared_ptr<OutputEntry> Recordings::startRecorder(const RecorderSettings& recorder, int position)
{
    const AppSettings& settings = parts_.store.settings;
    const RecordingProfile profile = profileForRecorder(recorder, settings.audio.bitRate);
    // An empty size means the display's output size; a text that cannot be read, or is too small,
    // gives 1920x1080.
    const PictureSize size =
        parseSize(recorder.size.empty() ? settings.display.outputSize : recorder.size, 1920, 1080);
    const std::string rateText = recorder.frameRate.empty() ? settings.display.frameRate : recorder.frameRate;
    // A positive wmvFps outranks the frame rate text, for both WMV formats.
    const double fps = recorder.format.starts_with("WMV") && recorder.wmvFps > 0 ? recorder.wmvFps
                                                                                 : videoFormatRate(rateText);

    enc::VideoSpec video = profile.video;
    video.width = size.width;
    video.height = size.height;
    RateFraction rate = rateFraction(fps);
    if (video.codec == "dvvideo") {  // DV has two picture formats only
        // The size setting is ignored for DV. Rates within 1 of 25 or 50 give 720x576 at 25, so 24
        // does too; others, such as 30 or 60, give 720x480 at 30000/1001.
        const bool pal = std::abs(fps - 25) <= 1 || std::abs(fps - 50) <= 1;
        video.width = 720;
        video.height = pal ? 576 : 480;
        rate = pal ? RateFraction{25, 1} : RateFraction{30000, 1001};
    }
    video.fpsNum = rate.num;
    video.fpsDen = rate.den;
    video.gopSeconds = 2.0;
    video.queueDepth = std::clamp(settings.recording.memoryBuffer, 2, 120);
    // All three must hold: the setting, a rate text ending in "i" and a codec that interlacedCodec
    // lists.
    video.interlaced = settings.recording.interlaced && rateText.ends_with('i') && interlacedCodec(video.codec);

    enc::AudioSpec audio;
    audio.enabled = recorder.audio;
    audio.channels = audioSourceChannels(recorder.audioChannels);
    audio.codec = profile.audioCodec;
    audio.bitrateKbps = profile.audioKbps;
    audio.channelMode = profile.channelMode;
    // Takes the production's rate, not the recorder's own, because the delay to make up for arises
    // from production frames.
    audio.offsetMs = soundOffsetMs(recorder, settings.display.frameRate);
    audio.gain = 1.0f;

    const std::string label = position == 0 ? "Recording" : "Recording 2";
    enc::SinkSpec sink;
    sink.format = profile.container;
    sink.muxerOptions = profile.muxerOptions;
    sink.label = label;
    std::string file;
    // This format has no file: FFmpeg's "listen" option makes the output an HTTP server that a
    // player connects to. `file` stays empty, no folder is held, and splitRecordings passes such a
    // recorder over.
    if (recorder.format == "WMV Streaming") {
        const std::string port = std::to_string(recorder.httpPort);
        sink.url = "http://0.0.0.0:" + port + "/";
        sink.protocolOptions["listen"] = "1";
        sink.live = true;
        sink.reconnect = true;
        sink.target = "http://localhost:" + port + "/";
    } else {
        file = placeFile(sink, recorder, profile.extension, holdRecordingFolder(), label);
        sink.maxLagSeconds = 10;
        // Uses the rate in `video`, not `fps`, since DV may have replaced it above.
        sink.timecode = startTimecode(parts_.probes, {}, video.fpsNum, video.fpsDen);
    }

    const std::string source = recorder.source.empty() ? "Output 1" : recorder.source;
    // The session gets a copy of the sink, so sink.target can still be read below.
    const auto entry = parts_.sessions.create(position == 0 ? OutputKind::Recording : OutputKind::Recording2, position,
                                        label, video, audio, recorder.audio ? recorder.audioChannels : std::string(),
                                        parts_.views(source), {sink});
    entry->source = source;
    entry->audio = recorder.audio ? recorder.audioChannels : "None";
    entry->resolution = std::to_string(video.width) + "x" + std::to_string(video.height);
    entry->codec = codecLabel(recorder);
    entry->target = sink.target;
    entry->file = file;
    parts_.log.add("Recording to " + sink.target);
    if (!recorder.frameRate.empty() && recorder.frameRate != settings.display.frameRate)
        parts_.log.add("Recording at " + recorder.frameRate + " while the production runs at " + settings.display.frameRate
                 + " (Recording Settings \u25B8 Frame Rate)");
    return entry;
}

std::shared_ptr<OutputEntry> Recordings::startWavRecording()
{
    // The first recorder lends its channels, its audio delay and its naming, even when its own
    // `audio` switch is off.
    const RecorderSettings recorder = recordersOrDefault(parts_.store.settings.recording).front();
    enc::AudioSpec audio;
    audio.enabled = true;
    audio.channels = audioSourceChannels(recorder.audioChannels);
    audio.codec = uncompressedAudioCodec(parts_.store.settings.audio.bitRate);
    audio.bitrateKbps = 0;
    audio.channelMode = 2;  // one track of every channel
    // The same offset as in the first recorder's file, so the two can be laid side by side without
    // a shift.
    audio.offsetMs = soundOffsetMs(recorder, parts_.store.settings.display.frameRate);
    audio.gain = 1.0f;
    enc::VideoSpec video;
    video.enabled = 0;
    enc::SinkSpec sink;
    sink.format = "wav";
    sink.label = "Audio Recording (WAV)";
    // The returned path is not needed, as placeFile has also stored it in sink.url.
    placeFile(sink, recorder, "wav", holdRecordingFolder(), sink.label);
    const auto entry = parts_.sessions.create(OutputKind::WavRecording, 0, sink.label, video, audio, recorder.audioChannels,
                                        ViewKind{}, {sink});
    entry->source = "Audio";
    entry->audio = recorder.audioChannels;
    entry->resolution = "-";
    entry->codec = "PCM";
    entry->target = entry->file = sink.url;
    return entry;
}

std::shared_ptr<const HeldFolder> Recordings::holdRecordingFolder() const
{
    // Read from the settings on each call, so a folder changed during a take is used from the next
    // file on.
    const std::string& folder = parts_.store.settings.recording.folder;
    return holdFolder(parts_.store, {folderValue(folder)}, folder, "Unable to create the recording folder " + folder);
}

// Name, permission and disk room are settled before the sink is touched, so an exception leaves it
// unchanged. The callers pass a temporary hold; the copy stored in the sink is what keeps the
// folder held after this returns.
std::string Recordings::placeFile(enc::SinkSpec& sink, const RecorderSettings& recorder, const std::string& extension,
                                  const std::shared_ptr<const HeldFolder>& folder, const std::string& label) const
{
    const std::string& shownFolder = parts_.store.settings.recording.folder;
    const std::string name = recordingName(recorder, extension, *folder);
    const std::string file = joinPath(shownFolder, name);
    requireWritableIn(parts_.store, {folderValue(shownFolder)}, *folder, QString::fromStdString(name), file);
    requireRoomToRecord(label, *folder, shownFolder);
    // The path is the one the settings show; the held folder together with the bare name below
    // points to the same file.
    sink.url = sink.target = file;
    sink.folder = folder;
    sink.fileName = name;
    return file;
}

void Recordings::stop()
{
    // The timers go first, so that no split opens new files for recordings that are ending.
    stopSplitTimers();
    for (const OutputKind kind : kinds())
        for (const std::shared_ptr<OutputEntry>& entry : parts_.sessions.ofKind(kind))
            parts_.sessions.stop(entry);
    parts_.statusChanged();
}

std::string Recordings::recordingName(const RecorderSettings& recorder, const std::string& extension,
                                      const HeldFolder& folder) const
{
    const RecordingSettings& recording = parts_.store.settings.recording;
    const std::string base = recordingBaseName(recorder);
    std::string name = recording.filenameFormat.empty() ? "{0}" : recording.filenameFormat;
    // The search goes on behind the inserted text. A base name that itself contains "{0}" would
    // otherwise be replaced without end.
    for (std::size_t at = name.find("{0}"); at != std::string::npos; at = name.find("{0}", at + base.size()))
        name.replace(at, 3, base);
    // Date fields are expanded after the base name is in place, so those in the base name are
    // expanded too. The extension is added last and is not altered by the clean-up.
    name = sanitizeFileName(expandDateFields(name)) + "." + extension;
    return parts_.sessions.freeName(folder, recording.folder, name);
}

void Recordings::splitRecordings(int which)
{
    const RecordingSettings recording = parts_.store.settings.recording;
    const std::vector<RecorderSettings> recorders = recordersOrDefault(recording);
    const auto splits = [which](OutputKind kind) {
        if (which == 1)
            return kind == OutputKind::Recording2;
        if (which == 0)
            return kind == OutputKind::Recording || kind == OutputKind::WavRecording;
        return isRecorder(kind) || kind == OutputKind::WavRecording;
    };
    // Collected before anything new starts: the new sessions have the same kinds, and gathering
    // later would stop them along with the old ones.
    std::vector<std::shared_ptr<OutputEntry>> old;
    for (const std::shared_ptr<OutputEntry>& entry : parts_.sessions.running()) {
        if (!splits(entry->kind))
            continue;
        // The index is checked because the settings may list fewer recorders now than when the
        // session started. A WAV entry skips this test.
        if (isRecorder(entry->kind) && entry->index >= 0 && std::size_t(entry->index) < recorders.size()
            && recorders[std::size_t(entry->index)].format == "WMV Streaming")
            continue;  // a live stream has no file to split
        old.push_back(entry);
    }
    if (old.empty()) {
        // Nothing is left for this timer to split, for instance with only a live stream running,
        // so it does not fire again.
        splitTimers_[which == 1 ? 1 : 0].stop();
        return;
    }
    // The new files start before the old ones stop, so no moment is lost.
    try {
        for (int position = 0; position < 2 && std::size_t(position) < recorders.size(); ++position) {
            const RecorderSettings& recorder = recorders[std::size_t(position)];
            // The first recorder needs no `enabled` flag, just as in start(). If the second has
            // been switched off meanwhile, it gets no new file, while its old one still ends
            // below.
            if ((which < 0 || which == position) && (position == 0 || recorder.enabled)
                && recorder.format != "WMV Streaming")
                startRecorder(recorder, position);
        }
        if (which != 1 && recording.wavRecord)
            startWavRecording();
    } catch (const std::exception& error) {
        // Caught here because a timer calls this and an exception must not pass through Qt's event
        // loop. The old entries are stopped below in either case.
        parts_.log.add(std::string("New file: ") + error.what());  // this recording ends with its current file
    }
    for (const std::shared_ptr<OutputEntry>& entry : old)
        parts_.sessions.stop(entry);
    parts_.statusChanged();
}

void Recordings::startSplitTimers(const std::vector<RecorderSettings>& recorders)
{
    // A timer of an earlier take must not go on when its recorder no longer asks for splits.
    stopSplitTimers();
    // `recorders` must hold at least one entry. The WAV recording has no interval of its own and
    // follows the first recorder's. Intervals are read at the start only, so a change waits for
    // the next take.
    const int minutes[2] = {splitMinutes(recorders[0].newFileEvery),
                            recorders.size() > 1 && recorders[1].enabled ? splitMinutes(recorders[1].newFileEvery)
                                                                         : 0};
    for (int which : {0, 1})
        if (minutes[which] > 0) {
            // Multiplied as long long and capped, because setSplitMinuteMs can make a minute long
            // enough to overflow an int.
            splitTimers_[which].setInterval(int(std::min<long long>(
                (long long)minutes[which] * splitMinuteMs_, std::numeric_limits<int>::max())));
            splitTimers_[which].start();
        }
}

void Recordings::stopSplitTimers()
{
    for (QTimer& timer : splitTimers_)
        timer.stop();
}

// Ends the splits only; sessions are not touched here.
void Recordings::stopAll() { stopSplitTimers(); }

void Recordings::writeStatus(OutputsStatus& status) const
{
    // Read before anything is changed: a start time that is already set is kept, and only a
    // missing one is worked out below.
    const bool wasStarted = status.recordingStart > 0;
    status.recording = parts_.sessions.has(OutputKind::Recording, -1) || parts_.sessions.has(OutputKind::Recording2, -1);
    if (status.recording && !wasStarted) {
        const auto startOf = [this](OutputKind kind) {
            const double ms = parts_.sessions.earliestStart(kind);
            // A kind without a start time counts as now. Left at 0 it would win the minimum below
            // and hide the real start of the other recorder.
            return ms > 0 ? ms : enc::epochMs();
        };
        status.recordingStart = std::min(startOf(OutputKind::Recording2), startOf(OutputKind::Recording));
    }
    // Those of the running take that ended by themselves, while it goes on.
    status.recordingStopped.clear();
    // Built anew on each call, as in "Recording and Recording 2". It stays empty once neither
    // recorder runs.
    if (status.recording)
        for (const OutputFailure& failure : failures_)
            status.recordingStopped += (status.recordingStopped.empty() ? "" : " and ") + failure.name;
    // The count shows once the take has lost frames of its own: a file's
    // ends repeat its first and last pictures in every take.
    const FrameTally take = status.recording ? take_.now(parts_.sessions) : FrameTally{};
    status.recordingFrames = take.frames;
    status.recordingDropped = take.lost() ? take.dropped : 0;
}

bool Recordings::sessionFailed(const std::shared_ptr<OutputEntry>& entry, const std::string& message, int)
{
    // Stopped before has() is asked below, since that decides whether another recording still goes
    // on.
    parts_.sessions.stop(entry);
    failures_.push_back({entry->name, message});
    // Made from the whole list, so a second failure does not wipe the first one's text. A failed
    // WAV recording is listed too.
    const std::string error = takeFailureText(failures_);
    parts_.store.patch([&error](ProductionState& state) { state.outputsStatus.recordingError = error; }, false);
    // With both recorders gone a split timer could open new files, and the WAV recording would run
    // on by itself.
    if (!parts_.sessions.has(OutputKind::Recording, -1) && !parts_.sessions.has(OutputKind::Recording2, -1)) {
        stopSplitTimers();
        for (const std::shared_ptr<OutputEntry>& wav : parts_.sessions.ofKind(OutputKind::WavRecording))
            parts_.sessions.stop(wav);
    }
    return true;
}

// Two separate reports. The loss toast comes first because the early return applies only to the
// second, and take_ has to hear of sessions that return there as well.
void Recordings::sessionFinished(const OutputEntry& entry, const enc::SessionStats& stats)
{
    // The figures a lossy take ends with stay on the screen a while: the
    // bar's count went with the recording.
    if (std::vector<OutputTally> take; take_.finished(entry, stats, parts_.sessions, take))
        if (const std::string lost = takeLossText(take); !lost.empty())
            requestToast(QString::fromStdString("Recording stopped: " + lost), 10000);
    // A recording stopped before its encoder took a picture leaves a file no
    // player opens: say so rather than let the report pass for success.
    if (!isRecorder(entry.kind) || parts_.sessions.captureOf(entry).empty() || stats.frames != 0 || !stats.error.empty())
        return;
    // Left here are recorder entries that had a capture, took no frame and carry no error of their
    // own; one with an error text is not given this second message.
    const std::string message = entry.name + " error: no pictures were recorded in " + entry.file
                                + " (stopped before the encoder had started)";
    // The toast goes after five seconds, while the log keeps the message with the file's path.
    parts_.log.add(message);
    requestToast(QString::fromStdString(message), 5000);
}

}  // namespace kvn
