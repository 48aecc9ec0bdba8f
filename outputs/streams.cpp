/*
 * Turns the show's streaming destinations into encoder sessions with sinks, ends them again and
 * reports how they fare. A start resolves a destination to a target, a sink and an encoder key; if
 * a live session has that key the sink joins it, otherwise a new session is created around the
 * sink. The entry's streamSinks map ties a destination's index to its sink, and stops and failures
 * look it up there. What counts as on air comes from the link watch, so a fresh start shows as
 * down until checkConnections has seen it connect. A take spans overlapping sessions: start opens
 * it when none run, and sessionFinished closes it with one notice.
 */
#include "outputs/streams.h"
#include "engine/view_names.h"
#include "app/startup_hooks.h"
#include "app/write_judge.h"
#include "model/api_error.h"
#include "model/app_settings.h"
#include "model/function_registry.h"
#include "model/outputs_status.h"
#include "model/production_state.h"
#include "model/store.h"
#include "model/streaming_settings.h"
#include "model/video_formats.h"
#include "outputs/disk_room.h"
#include "outputs/encoder/session.h"
#include "outputs/encoder/sink.h"
#include "model/text.h"
#include "outputs/outputs_log.h"
#include "outputs/recording_profile.h"
#include "outputs/stream_rules.h"
#include "outputs/stream_targets.h"
#include "platform/runtime_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <string_view>
#include <utility>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace kvn {

namespace {

// What FFmpeg may open for a stream of each scheme: the scheme and what it
// runs over, nothing else ("pipe:", "tee:", "unix:" and the like fail).
constexpr std::pair<std::string_view, const char*> kProtocolWhitelists[] = {
    {"rtmp", "rtmp,tcp"},  {"rtmps", "rtmps,tls,tcp"}, {"rtmpt", "rtmpt,ffrtmphttp,http,tcp"},
    {"rtmpe", "rtmpe,ffrtmpcrypt,tcp"}, {"srt", "srt"}, {"udp", "udp"},
};

// The container of a file target by its extension; MPEG-TS for any other.
constexpr std::pair<std::string_view, const char*> kFileContainers[] = {
    {"flv", "flv"}, {"mp4", "mp4"}, {"mkv", "matroska"}, {"mov", "mov"}};

// Keys are compared exactly, so both callers pass lower-case text. The result points at a string
// literal of the table, or is `otherwise`, which may be null.
template <std::size_t n>
const char* lookUp(const std::pair<std::string_view, const char*> (&table)[n], std::string_view key,
                   const char* otherwise)
{
    for (const auto& [name, value] : table)
        if (name == key)
            return value;
    return otherwise;
}

// Null means that the scheme cannot carry a stream; sinkSpecFromUrl turns that into its error.
const char* protocolWhitelist(const std::string& scheme) { return lookUp(kProtocolWhitelists, scheme, nullptr); }

std::string containerForFile(const std::string& target)
{
    // The last dot of the whole target decides, folders included: "show.MP4" gives "mp4", while
    // "/rec.d/show" gives "d/show", which no table entry matches, so it becomes MPEG-TS.
    const std::size_t dot = target.rfind('.');
    return lookUp(kFileContainers, lower(dot == std::string::npos ? target : target.substr(dot + 1)), "mpegts");
}

// The folder is ours alone: a real directory (never a link) owned by this user.
bool ownLiveLanFolder(const QString& folder)
{
    struct stat st {};
    const QByteArray path = QFile::encodeName(folder);
    // A folder left by an earlier run is fine, but EEXIST also comes back for a file or a link of
    // that name, so the check below still has to pass.
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    // lstat does not follow a link at the end of the path: a link to a directory reports itself as
    // a link and fails S_ISDIR, where stat would have accepted it.
    return lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid();
}

}  // namespace

// Fills the caller's sink in place and may throw with it half filled, so a sink should be dropped
// after an error. The file branch returns before `live` is set, and start relies on that to tell a
// file from a network stream, which is why it passes a fresh SinkSpec.
void Streams::sinkSpecFromUrl(const std::string& target, enc::SinkSpec& sink)
{
    // Without a colon the whole target is taken as the scheme; a plain path is still recognised,
    // because streamFile is asked before the scheme matters.
    const std::string scheme = lower(target.substr(0, target.find(':')));
    sink.url = target;
    if (const std::optional<std::string> file = streamFile(target)) {
        sink.format = containerForFile(target);
        // An ordinary MP4 or MOV gets its index when it is closed, so an interrupted one cannot be
        // played. Fragments that start at keyframes, after an empty index, keep what was written
        // so far readable.
        if (sink.format == "mp4" || sink.format == "mov")
            sink.muxerOptions["movflags"] = "+frag_keyframe+empty_moov+default_base_moof";
        // A path is a path: "pipe:1" names a file, not FFmpeg's pipe.
        sink.url = "file:" + *file;
        sink.protocolOptions["protocol_whitelist"] = "file";
        return;
    }
    const char* whitelist = protocolWhitelist(scheme);
    if (!whitelist)
        throw ApiError(upper(scheme) + " cannot carry a stream: use rtmp, rtmps, rtmpt, rtmpe, srt or udp, or a file");
    sink.live = true;
    sink.reconnect = true;
    // The whitelist lookup has already refused unknown schemes, so the prefix matches just rtmp,
    // rtmps, rtmpt and rtmpe. RTMP carries FLV; srt and udp get MPEG-TS.
    const bool rtmp = scheme.starts_with("rtmp");
    sink.format = rtmp ? "flv" : "mpegts";
    // The FLV muxer would otherwise go back at the end to fill in duration and file size, which a
    // network stream cannot do.
    if (rtmp)
        sink.muxerOptions["flvflags"] = "no_duration_filesize";
    // An FFmpeg without SRT output hands the sink to the program's own SRT socket. That path
    // returns early: the settings are parsed from the URL here and no protocol whitelist is set.
    if (scheme == "srt" && !enc::hasProtocol("srt", true)) {
        if (!SrtSocket::available())
            throw ApiError("SRT is not supported by the installed FFmpeg. Install an FFmpeg build with libsrt (or "
                           "libsrt) to stream over SRT.");
        sink.srtNative = true;
        sink.srt = srtSettingsFromUrl(target);
        return;
    }
    if (!enc::hasProtocol(scheme, true))
        throw ApiError(upper(scheme) + " is not supported by the installed FFmpeg.");
    sink.protocolOptions["protocol_whitelist"] = whitelist;
    if (scheme == "udp" && (target.size() < 8 || target.find("pkt_size") == std::string::npos))
        sink.url += sink.url.find('?') == std::string::npos ? "?pkt_size=1316" : "&pkt_size=1316";
    // FFmpeg counts this in microseconds, so a connection that stalls for 15 seconds fails instead
    // of blocking. start also takes the option's presence as the sign to size the send buffer.
    if (scheme == "rtmp" || scheme == "rtmps")
        sink.protocolOptions["rw_timeout"] = "15000000";
}

Streams::Streams(const SessionFamilyParts& parts) : parts_(parts) {}

std::vector<FileUse> Streams::filesWritten(int index, std::string StreamingDestination::*field,
                                           const std::string& text) const
{
    const std::vector<StreamingDestination>& destinations = parts_.store.state.streamingDestinations;
    if (index < 0 || index >= int(destinations.size()))
        return {};
    // The text is tried on a copy, so the question leaves the store as it was. An index outside
    // the list, or a target that is no file, gives an empty list.
    StreamingDestination changed = destinations[std::size_t(index)];
    changed.*field = text;
    const std::optional<std::string> file = streamFile(streamUrl(changed));
    if (!file)
        return {};
    return {{.access = FileAccess::Write, .path = *file}};
}

HeldFile Streams::holdStreamFile(const std::vector<StreamingDestination>& destinations, int index,
                                    const std::string& file) const
{
    // The index is not checked here: the caller passes one that lies within the list.
    const StreamingDestination& own = destinations[std::size_t(index)];
    // A rendition streams to Stream 1's address with a key of its own.
    if (index > 0 && own.destination == "Stream 1 Multi-Bitrate")
        return holdFile(parts_.store, {streamTargetValue(own), streamTargetValue(destinations.front())}, file);
    return holdFile(parts_.store, {streamTargetValue(own)}, file);
}

// Without an index, a destination that fails is passed over, and the first such error is thrown
// only if nothing started. With an index, most failures are thrown at once.
void Streams::start(std::optional<int> index)
{
    const AppSettings settings = parts_.store.settings;
    const StreamingProfile profile = profileInUse(settings.streaming);
    const StreamingQualitySettings& shared = profile.quality;
    // Two lists are kept: `destinations` takes the resolved renditions and keys that streamQuality
    // reads, while `stored` stays as saved and is where the loop takes its destinations from.
    std::vector<StreamingDestination> destinations = parts_.store.state.streamingDestinations;
    const std::vector<StreamingDestination> stored = destinations;
    // Asked before the loop, since afterwards the streams started here would count as running and
    // the STREAM clock would not be reset.
    bool anyRunning = false;
    for (std::size_t i = 0; i < destinations.size(); ++i)
        anyRunning = anyRunning || isStreaming(int(i));
    // Streams that join while others run belong to the take already under way. The take has to
    // begin before its sessions are created, because sessions with an earlier start time are not
    // counted in it.
    if (parts_.sessions.ofKind(OutputKind::Stream).empty() && parts_.sessions.ofKind(OutputKind::LiveLan).empty()) {
        take_.begin(enc::epochMs());
        unconnected_.clear();
        connectedAny_ = false;
    }
    const RateFraction rate = rateFraction(videoFormatRate(settings.display.frameRate));
    const PictureSize programme = parseSize(settings.display.outputSize, 1920, 1080);

    std::string callError;
    int started = 0;
    for (int i = 0; i < int(destinations.size()); ++i) {
        if (index && *index != i)
            continue;
        // Picks the quality record. With useStream1Quality, Stream 3 (i = 2) reads record 0;
        // without it, record 2. If the profile holds just two records, index 2 is out of range and
        // the shared quality stands in.
        const std::size_t own = i > 0 && stored[std::size_t(i)].useStream1Quality ? 0 : std::size_t(i);
        const StreamingQualitySettings record = own < profile.qualities.size() ? profile.qualities[own] : shared;
        StreamingDestination d = stored[std::size_t(i)];
        // A running destination is skipped, so starting everything adds just the missing ones, and
        // starting one that already runs does nothing and raises no error.
        if (d.destination == "None" || isStreaming(i))
            continue;
        // Not on air again until a check sees this start connected.
        if (std::size_t(i) < links_.streamState.size())
            links_.streamState[std::size_t(i)] = 0;
        const std::string label = "Stream " + std::to_string(i + 1);
        if (d.destination == "LiveLAN") {
            try {
                startLiveLan(i, d);
                ++started;
            } catch (const ApiError& error) {
                if (index)
                    throw;
                parts_.log.add(label + ": " + error.what());
                if (callError.empty())
                    callError = error.what();
            }
            continue;
        }
        if (d.destination == "Stream 1 Multi-Bitrate") {
            // Not thrown even when this index was asked for: the message reaches the caller at the
            // end, if nothing else started.
            if (i == 0) {
                callError = "Stream 1 cannot be its own Multi-Bitrate rendition";
                continue;
            }
            // Built from the stored Stream 1, whose key still has its "%i"; the copy in
            // `destinations` may have had it replaced by now.
            d = streamRendition(stored.front(), d, i);
        } else if (i == 0) {
            // Only the first "%i" is replaced: the key "live_%i" becomes "live_1".
            if (const std::size_t at = d.key.find("%i"); at != std::string::npos)
                d.key.replace(at, 2, "1");
        }
        // Has to come before streamQuality below, which is given the whole list and must find this
        // destination resolved.
        destinations[std::size_t(i)] = d;

        std::string target = streamUrl(d);
        // In a start of everything, a destination without an address is not an error. If that
        // leaves nothing started or running, the last check of this method reports it.
        if (target.empty()) {
            if (index)
                throw ApiError(label + ": no URL configured");
            continue;
        }
        enc::SinkSpec sink;
        try {
            sinkSpecFromUrl(target, sink);
            // A stream to a file is a recording: it is judged as the
            // caller who named the file, needs room as a recording does,
            // and never replaces a file.
            if (!sink.live) {
                // Drops the five characters of "file:" that sinkSpecFromUrl put in front.
                const std::string path = sink.url.substr(5);
                // The folder is held first, because the folder check, the room check and the
                // search for a free name all work on it.
                const HeldFile file = holdStreamFile(stored, i, path);
                if (file.folder->isFolder(file.name))
                    throw ApiError(label + ": " + path + " is a folder: a stream to a file needs a file's name");
                requireRoomToRecord(label, *file.folder, file.folder->shown().toStdString());
                const std::string name = parts_.sessions.freeName(*file.folder, file.folder->shown().toStdString(),
                                                                  file.name.toStdString());
                // The free name as the path names it.
                const QString clean = QDir::cleanPath(QString::fromStdString(path));
                // Swaps the last part of the path for the free name: with "show-2.ts" free,
                // "/rec/show.ts" becomes "/rec/show-2.ts". Cleaning the path first removes doubled
                // and trailing slashes, so that cutting off the name's length hits the right
                // place.
                const std::string free = (clean.left(clean.size() - file.name.size()) + QString::fromStdString(name))
                                             .toStdString();
                sink.url = "file:" + free;
                sink.folder = file.folder;
                sink.fileName = name;
                // The target is what the operator sees, so it has to follow when the file written
                // differs from the one named.
                if (free != path)
                    target = free;
            }
        } catch (const ApiError& error) {
            if (index)
                throw;
            if (callError.empty())
                callError = error.what();
            continue;
        }
        if (sink.format == "flv")
            sink.protocolOptions["rtmp_flashver"] = d.userAgent.empty() ? "FMLE/3.0" : d.userAgent;
        sink.delaySeconds = shared.delay;
        // A network buffer of 0 or 1 second still allows 2 seconds of lag.
        sink.maxLagSeconds = std::max(2, shared.networkBuffer);
        // The tag carries the destination's index through a shared session; link checks, failures
        // and the final statistics use it to find the destination again.
        sink.tag = i;
        sink.label = label;
        sink.target = displayUrl(d, target);
        const StreamQuality quality = streamQuality(destinations, i, record);
        // 250 bytes per kbps hold two seconds of the stream: 6000 kbps video with 160 kbps audio
        // gives 6160 * 250 = 1540000 bytes. At 1048 kbps or less the floor of 262144 applies.
        if (sink.protocolOptions.contains("rw_timeout"))
            sink.protocolOptions["send_buffer_size"] =
                std::to_string(std::max(262144, (quality.videoKbps + quality.audioKbps) * 250));

        // Destinations with equal keys share one encoder. The container goes into the key as well,
        // while delay, lag and address belong to the sink and may differ between sharers.
        const std::string key = streamEncoderKey(quality, d.hwEncoder, record, shared.keyframe, sink.format);
        std::shared_ptr<OutputEntry> sharedEntry;
        // A finished session is passed over, so its key does not keep a destination from getting a
        // new encoder.
        for (const std::shared_ptr<OutputEntry>& entry : parts_.sessions.ofKind(OutputKind::Stream))
            if (entry->encoderKey == key && entry->session && !entry->session->isFinished())
                sharedEntry = entry;
        if (sharedEntry) {
            // The number that addSink returns is kept under the destination's index, since stop
            // and sessionFailed need it to remove this sink alone. The entry's other fields stay
            // those of the destination that created it.
            sharedEntry->streamSinks[i] = sharedEntry->session->addSink(sink);
            ++started;
            parts_.log.add(label + ": streaming to " + sink.target + " (shared encoder)");
            continue;
        }

        enc::VideoSpec video;
        // Any codec name other than HEVC or AV1 is encoded as H.264. The profile setting applies
        // to H.264 alone; the other two use "main".
        video.codec = quality.codec == "HEVC" ? "hevc" : quality.codec == "AV1" ? "av1" : "h264";
        video.profile = video.codec == "h264" ? quality.profile : "main";
        video.hardware = d.hwEncoder;
        video.bitrateKbps = quality.videoKbps;
        video.cbr = shared.strictCbr || shared.nalCbr;
        video.gopSeconds = keyframeSeconds(shared.keyframe);
        video.noSceneCut = shared.keyframeAligned;
        video.preset = record.preset.empty() ? "veryfast" : record.preset;
        // A hardware encoder is given no level, whatever the record says.
        video.level = d.hwEncoder ? std::string() : record.level;
        video.lowLatency = true;
        video.threads = shared.threads;
        video.fpsNum = rate.num;
        video.fpsDen = rate.den;
        // The shape separates the encoded size from the part of the programme that is captured, so
        // an aspect unlike the programme's can be met by cropping.
        const StreamShape shape =
            streamShape(quality.width, quality.height, record.aspect, programme.width, programme.height);
        video.width = shape.width;
        video.height = shape.height;
        video.captureWidth = shape.captureWidth;
        video.captureHeight = shape.captureHeight;
        video.cropX = shape.cropX;

        const std::string audioSource = record.channels.empty() ? "Master" : record.channels;
        enc::AudioSpec audio;
        audio.codec = "aac";
        audio.bitrateKbps = quality.audioKbps;
        audio.channelMode = 1;
        audio.channels = audioSourceChannels(audioSource);
        const std::string source = record.source.empty() ? "Output 1" : record.source;

        const auto entry =
            parts_.sessions.create(OutputKind::Stream, i, label, video, audio, audioSource, parts_.views(source), {sink});
        entry->source = source;
        entry->viewSource = source;
        entry->audio = audioSource;
        // Clearing the lowest bit rounds odd sizes down: 853x480 is shown as 852x480.
        entry->resolution = std::to_string(video.width & ~1) + "x" + std::to_string(video.height & ~1);
        entry->codec = quality.codec + " " + video.profile + " " + std::to_string(quality.videoKbps) + " kbps";
        entry->target = sink.target;
        // Later destinations, even those in this same loop, find the encoder to share by this key.
        entry->encoderKey = key;
        ++started;
        parts_.log.add(label + ": streaming to " + sink.target);
    }
    // The STREAM clock starts when the first of them goes on air.
    if (started > 0 && !anyRunning)
        parts_.store.patch(
            [](ProductionState& state) {
                // Zero is the mark for writeStatus to stamp the time once a stream is really on
                // air; starting the clock here would count the connecting time.
                state.outputsStatus.streamingStart = 0;
                state.outputsStatus.streamingError.reset();
            },
            false);
    // Called before the errors below, so the status is refreshed even when the start fails.
    parts_.statusChanged();
    if (started > 0)
        return;
    if (!callError.empty())
        throw ApiError(callError);
    // Starting everything with nothing configured is an error only while no stream or LiveLAN
    // runs. With an index, a destination set to "None" ends here silently.
    if (!index && !parts_.sessions.has(OutputKind::Stream, -1) && !parts_.sessions.has(OutputKind::LiveLan, -1))
        throw ApiError("No streaming destination configured");
}

void Streams::stop(std::optional<int> index)
{
    for (const std::shared_ptr<OutputEntry>& entry : parts_.sessions.ofKind(OutputKind::LiveLan))
        if (!index || entry->index == *index)
            parts_.sessions.stop(entry);
    for (const std::shared_ptr<OutputEntry>& entry : parts_.sessions.ofKind(OutputKind::Stream)) {
        if (!index) {
            parts_.sessions.stop(entry);
            continue;
        }
        // Looked up in the sinks and not by the entry's index, because a destination may live in
        // another's session: Stream 2 sharing Stream 1's encoder is found under key 1 of that
        // entry.
        const auto pair = entry->streamSinks.find(*index);
        if (pair == entry->streamSinks.end())
            continue;
        // The last destination takes the encoder down with it; with others left, just the one sink
        // goes and the encoder runs on for them.
        if (entry->streamSinks.size() == 1) {
            parts_.sessions.stop(entry);
            continue;
        }
        entry->session->removeSink(pair->second);
        entry->streamSinks.erase(pair);
        parts_.log.add("Stream " + std::to_string(*index + 1) + " stopped");
    }
    parts_.statusChanged();
    parts_.sessions.touch();
}

void Streams::startLiveLan(int index, const StreamingDestination& destination)
{
    // LiveLAN has a single folder, and the clean-up below would delete the playlist and segments
    // of one still running. This check therefore has to stay ahead of it.
    if (const auto other = parts_.sessions.ofKind(OutputKind::LiveLan); !other.empty())
        throw ApiError("LiveLAN already runs as Stream " + std::to_string(other.front()->index + 1)
                       + ": only one stream can be LiveLAN");
    const QString folder = liveLanFolder();
    if (folder.isEmpty() || !ownLiveLanFolder(folder))
        throw ApiError("LiveLAN has no private folder to write to");
    // Only our own plain files of an earlier run go; links are left alone.
    const QFileInfoList old = QDir(folder).entryInfoList({QStringLiteral("*.ts"), QStringLiteral("*.m3u8"),
                                                          QStringLiteral("*.tmp")},
                                                         QDir::Files | QDir::NoSymLinks | QDir::Hidden);
    for (const QFileInfo& file : old)
        if (file.ownerId() == getuid())
            QFile::remove(file.filePath());

    const AppSettings& settings = parts_.store.settings;
    const StreamingProfile profile = profileInUse(settings.streaming);
    const StreamQuality quality = streamQuality(parts_.store.state.streamingDestinations, index, profile.quality);
    // Portrait and square sizes are not used: 1080x1920 and 1080x1080 both become 1280x720, while
    // the bitrate stays that of the chosen quality.
    const bool landscape = quality.height < quality.width;
    const RateFraction rate = rateFraction(videoFormatRate(settings.display.frameRate));

    enc::VideoSpec video;
    video.codec = "h264";
    video.profile = "main";
    video.hardware = destination.hwEncoder;
    video.bitrateKbps = quality.videoKbps;
    // Matches hls_time below: a segment can be cut only at a keyframe, so a longer interval would
    // stretch the segments beyond two seconds.
    video.gopSeconds = 2.0;
    video.lowLatency = true;
    video.width = landscape ? quality.width : 1280;
    video.height = landscape ? quality.height : 720;
    video.fpsNum = rate.num;
    video.fpsDen = rate.den;
    enc::AudioSpec audio;
    audio.codec = "aac";
    audio.channels = 2;
    audio.bitrateKbps = quality.audioKbps;
    audio.channelMode = 1;

    const std::string dir = folder.toStdString();
    enc::SinkSpec sink;
    sink.url = dir + "/index.m3u8";
    sink.format = "hls";
    // The playlist lists six segments of two seconds, about 12 seconds, and older files are
    // deleted as they drop out. Without an end mark in the playlist, players keep asking for more.
    sink.muxerOptions = {{"hls_time", "2"},
                         {"hls_list_size", "6"},
                         {"hls_flags", "delete_segments+independent_segments+omit_endlist"},
                         {"hls_segment_filename", dir + "/seg%05d.ts"}};
    sink.label = "LiveLAN";
    sink.target = "LiveLAN (/livelan/hls/index.m3u8)";  // where the web server serves it
    sink.tag = index;

    const auto entry = parts_.sessions.create(OutputKind::LiveLan, index,
                                        "Stream " + std::to_string(index + 1) + " (LiveLAN)", video, audio, "Master",
                                        ViewKind{}, {sink});
    entry->source = "Output";
    entry->viewSource = "Output";
    entry->audio = "Master";
    entry->resolution = std::to_string(video.width) + "x" + std::to_string(video.height);
    entry->codec = "H264 HLS";
    entry->target = sink.target;
    parts_.log.add("LiveLAN: HLS in " + dir);
}

bool Streams::isStreaming(int index) const
{
    // Both tests are needed: the entry's index covers LiveLAN, while a destination that joined
    // another's encoder appears in streamSinks alone.
    const auto serves = [index](const std::shared_ptr<OutputEntry>& entry) {
        return (entry->kind == OutputKind::Stream || entry->kind == OutputKind::LiveLan)
               && (entry->index == index || entry->streamSinks.contains(index));
    };
    return std::any_of(parts_.sessions.running().begin(), parts_.sessions.running().end(), serves);
}

void Streams::writeStatus(OutputsStatus& status) const
{
    // The lists have at least five slots and do not shrink below what the status already holds.
    // They are rebuilt from scratch, so a stopped stream leaves no old flag or reason behind.
    const std::size_t slots = std::max<std::size_t>(status.streaming.size(), 5);
    status.streaming.assign(slots, false);
    status.streamingDown.assign(slots, false);
    status.streamingReason.assign(slots, std::string());
    // On air only once a check saw it connected: down while it makes its
    // first connection, after a refusal or a loss, with the reason told.
    for (std::size_t i = 0; i < slots; ++i) {
        if (!isStreaming(int(i)))
            continue;
        // A destination the watch has no slot for yet counts as down too, and the size test comes
        // first so that the lookups stay in range.
        const bool down = i >= links_.streamDown.size() || links_.streamDown[i] || links_.streamState[i] == 0;
        status.streaming[i] = !down;
        status.streamingDown[i] = down;
        if (down && i < links_.reasons.size())
            status.streamingReason[i] = links_.reasons[i];
    }
    const bool onAir = std::find(status.streaming.begin(), status.streaming.end(), true) != status.streaming.end();
    // Stamped once: a stream that drops and comes back finds the time already set and the clock
    // runs on.
    if (onAir && status.streamingStart <= 0)
        status.streamingStart = enc::epochMs();
    // The count shows once the take has lost frames of its own: a file's
    // ends repeat its first and last pictures in every take. Frames of a
    // take that no destination ever received were lost to no one.
    const bool wentOut = std::any_of(links_.streamState.begin(), links_.streamState.end(),
                                     [](int state) { return state == 1 || state == 2; });
    const FrameTally take = anyStreamRuns(status) && wentOut ? take_.now(parts_.sessions) : FrameTally{};
    status.streamingFrames = take.frames;
    status.streamingDropped = take.lost() ? take.dropped : 0;
}

bool Streams::checkConnections()
{
    std::vector<LinkSink> sinks;
    for (const std::shared_ptr<OutputEntry>& entry : parts_.sessions.ofKind(OutputKind::Stream)) {
        if (!entry->session)
            continue;
        // Marks where this entry's sinks begin, so that the search below does not look at those of
        // sessions handled before it.
        const std::ptrdiff_t listed = std::ptrdiff_t(sinks.size());
        for (const enc::SinkStats& sink : entry->session->stats().sinks)
            sinks.push_back({sink.tag, sink.status, sink.error});
        // A destination whose sink the session does not list yet has not
        // connected either: never "connected" before its first connection.
        for (const auto& [tag, sinkIndex] : entry->streamSinks)
            if (std::none_of(sinks.begin() + listed, sinks.end(), [tag](const LinkSink& s) { return s.tag == tag; }))
                sinks.push_back({tag, "Starting"});
    }
    std::vector<LinkNotice> notices;
    const bool changed = links_.check(sinks, [this](int i) { return isStreaming(i); }, notices);
    for (const LinkNotice& notice : notices) {
        parts_.log.add(notice.text);
        // Each notice is logged, but only one with a display time is also shown to the operator.
        if (notice.toastMs > 0)
            requestToast(QString::fromStdString(notice.text), notice.toastMs);
    }
    return changed;
}

std::string Streams::reporter(const OutputEntry& entry, int tag) const
{
    return entry.kind == OutputKind::Stream && tag >= 0 ? "Stream " + std::to_string(tag + 1) : entry.name;
}

bool Streams::sessionFailed(const std::shared_ptr<OutputEntry>& entry, const std::string& message, int tag)
{
    // What ended it stays on the STREAM clock until streaming starts again.
    const std::string who = reporter(*entry, tag);
    parts_.store.patch([&](ProductionState& state) { state.outputsStatus.streamingError = who + ": " + message; },
                       false);
    // True tells the caller that dropping one sink settled the failure. LiveLAN, a report without
    // a tag and a session with a single destination return false, as the whole session is
    // concerned.
    if (entry->kind != OutputKind::Stream || tag < 0 || entry->streamSinks.size() <= 1)
        return false;
    if (const auto sink = entry->streamSinks.find(tag); sink != entry->streamSinks.end()) {
        entry->session->removeSink(sink->second);
        entry->streamSinks.erase(sink);
    }
    return true;
}

bool Streams::wentOut(const OutputEntry& entry, const enc::SessionStats& stats) const
{
    // A stream session went out once one of its destinations connected.
    return entry.kind != OutputKind::Stream ||
           std::any_of(stats.sinks.begin(), stats.sinks.end(), [](const enc::SinkStats& sink) { return sink.connectedMs > 0; });
}

void Streams::sessionFinished(const OutputEntry& entry, const enc::SessionStats& stats)
{
    for (const enc::SinkStats& sink : stats.sinks) {
        connectedAny_ = connectedAny_ || sink.connectedMs > 0;
        if (sink.connectedMs <= 0) {
            const std::string text = "Stream " + std::to_string(sink.tag + 1) + " never connected"
                                     + (sink.error.empty() ? "" : " (" + errorReason(sink.error) + ")");
            parts_.log.add(text);
            unconnected_.push_back(text);
        }
    }
    std::vector<OutputTally> take;
    // Until the last session of the take ends, this call just gathers: the unconnected texts and
    // connectedAny_ wait in the members for the one notice.
    if (!take_.finished(entry, stats, parts_.sessions, take))
        return;
    // Frames a destination never connected to were not lost on the way:
    // the stop says it never connected.
    std::vector<std::string> parts;
    // If nothing connected and there are texts saying so, the loss count is left out and those
    // texts speak alone.
    if (const std::string lost = takeLossText(take); !lost.empty() && (connectedAny_ || unconnected_.empty()))
        parts.push_back(lost);
    parts.insert(parts.end(), unconnected_.begin(), unconnected_.end());
    unconnected_.clear();
    connectedAny_ = false;
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : "; ") + part;
    if (!text.empty())
        requestToast(QString::fromStdString("Streaming stopped: " + text), 10000);
}

}  // namespace kvn
