#include "outputs/encoder/sink.h"
#include "outputs/clock.h"
#include "outputs/encoder/riff_length.h"
#include "outputs/encoder/common_time.h"
#include "outputs/encoder/ffmpeg_text.h"
#include "outputs/encoder/file_writing.h"
#include "outputs/encoder/mxf_duration.h"
#include "outputs/encoder/stream_list.h"
#include "platform/held_folder.h"
#include "platform/srt_socket.h"
#include "platform/thread_qos.h"
#include "sources/descriptor_io.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>
#include <thread>
#include <unistd.h>

namespace kvn::enc {

namespace {

constexpr std::int64_t kLiveStopGraceUs = 3'000'000;
constexpr std::int64_t kSendWatchdogUs = 10'000'000;
constexpr std::int64_t kClosingDeadlineUs = 2'000'000;
constexpr std::int64_t kStalledAfterUs = 3'000'000;
constexpr std::size_t kMaxHeldAudio = 400;
constexpr int kOpenRetryMs = 3000;
// A last picture no next one follows goes to the file after this, so that
// the flushes write it out while the encoder takes frames far apart.
constexpr std::int64_t kPictureHeldUs = 2 * kFileFlushUs;
constexpr int kWriteRetryMs = 2000;
constexpr int kSrtUnit = 1316;  // seven 188-byte MPEG-TS packets
constexpr std::int64_t kSrtStatsEveryUs = 1'000'000;
constexpr std::size_t kHeadRead = 65536;  // an MXF header's metadata, an AVI's headers, lie within

ProtocolProbe& protocolProbe()
{
    static ProtocolProbe probe;
    return probe;
}

std::int64_t toMicroseconds(std::int64_t ts, AVRational timeBase) { return av_rescale_q(ts, timeBase, AVRational{1, 1000000}); }

}  // namespace

// One queued packet with the time base it was encoded in.
struct SinkEntry {
    AVPacket* packet = nullptr;
    int stream = 0;
    AVRational timeBase{1, 1};
    std::int64_t arrivalUs = 0;
    bool keyframe = false;
};

enum class WriteEnd { Normal, Failed };

namespace {
void freeEntry(SinkEntry& entry) { av_packet_free(&entry.packet); }
}  // namespace

struct Sink::Impl {
    Impl(int index, SinkSpec config, std::shared_ptr<const StreamList> streams, int fpsNum, int fpsDen,
         StatusCallback status, KeyframeRequest keyframeRequest)
        : index(index), config(std::move(config)), streams(std::move(streams)), fps{fpsNum, fpsDen},
          status(std::move(status)), keyframeRequest(std::move(keyframeRequest))
    {
        for (const StreamInfo& info : this->streams->streams)
            hasVideo = hasVideo || info.video;
    }

    const int index;
    const SinkSpec config;
    const std::shared_ptr<const StreamList> streams;
    const AVRational fps;
    bool hasVideo = false;
    const StatusCallback status;
    const KeyframeRequest keyframeRequest;

    mutable std::mutex mutex;
    std::condition_variable cond;
    std::deque<SinkEntry> queue;  // guarded by mutex
    bool waitKey = false;         // guarded by mutex
    std::atomic<bool> stop{false};
    std::atomic<bool> abort{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> connected{false};
    std::atomic<std::int64_t> stopDeadline{0};
    std::atomic<std::int64_t> sendStart{0};
    std::atomic<std::int64_t> sendDeadline{0};
    std::atomic<double> lossPct{-1};
    std::atomic<double> rttMs{-1};

    // Writer thread only.
    AVFormatContext* output = nullptr;
    std::unique_ptr<SrtSocket> srt;
    std::int64_t srtStatsUs = 0;
    bool customIo = false;
    int fileFd = -1;  // the file made beneath config.folder
    bool headerWritten = false;
    bool originSet = false;
    std::int64_t originUs = 0;
    std::deque<SinkEntry> held;
    // A file that grows on disk (no network output): how it is written, and
    // how much of it the last flush put out of the process.
    bool growsFile = false;
    FileWriting writing;
    bool unflushed = false;
    std::int64_t lastFlushUs = 0;
    std::int64_t writtenUs = 0;  // the timeline written so far
    std::int64_t pictureEndUs = -1;  // where the picture written last ends
    std::int64_t keptUs = 0;     // ... and flushed
    // Matroska states the flushed length in its header's room for the
    // duration until the trailer writes the final one.
    std::int64_t durationSlot = -1;
    // MXF states the flushed length in its header's durations, found once
    // the first packets wrote the header, until the trailer rewrites it.
    std::vector<std::int64_t> mxfSlots;
    // AVI states its sizes and counts likewise, of what each stream wrote.
    AviHeader aviHeader;
    std::vector<AviStreamWritten> aviWritten;
    WavHeader wavHeader;
    // The packets of a growing file wait here until every track reached them.
    std::unique_ptr<CommonTime<SinkEntry>> commonTime;
    // The last picture, held until the next one tells how long it stands:
    // an MP4 fragment ends at its last picture's time plus its duration,
    // and the next fragment's first picture is placed there, so a picture
    // before frames the encoder left out must say it stands for them.
    SinkEntry lastPicture;

    // Guarded by mutex.
    std::int64_t picturesEndUs = -1;  // where the last picture ends, in the packets' time (-1: where it says)
    std::string statusText = "Starting";
    std::string lastError;
    std::int64_t bytes = 0;
    std::int64_t dropped = 0;
    int reconnects = 0;
    double connectedMs = 0;
    bool kbpsSampled = false;
    std::int64_t kbpsBytes = 0;
    std::int64_t kbpsUs = 0;
    double kbps = 0;

    std::thread thread;

    const std::string& target() const { return config.target.empty() ? config.url : config.target; }

    void setStatus(const std::string& text)
    {
        std::lock_guard lock(mutex);
        statusText = text;
    }

    // An aborted file still gets its trailer (local writes do not hang), so
    // the part already written stays readable; a network output gives up.
    bool writesTrailerAtEnd() const { return !abort.load() || !config.live; }

    bool interrupted() const
    {
        if (abort.load() && config.live)
            return true;
        const std::int64_t now = nowUs();
        const std::int64_t stopAt = stopDeadline.load();
        const std::int64_t sendAt = sendDeadline.load();
        return (stopAt != 0 && now >= stopAt) || (sendAt != 0 && now >= sendAt);
    }

    static int interruptCallback(void* opaque) { return static_cast<const Impl*>(opaque)->interrupted() ? 1 : 0; }

    void clearQueueLocked()
    {
        for (SinkEntry& entry : queue)
            freeEntry(entry);
        queue.clear();
    }

    void push(const AVPacket* packet, int stream, AVRational timeBase);
    void run();
    bool open(std::string& error);
    bool openHeldFile(std::string& error);
    WriteEnd writeLoop(std::string& error);
    bool writeEntry(SinkEntry& entry, std::string& error);
    // Writes the packet, through the common time for a growing file; takes it over.
    bool passOn(SinkEntry& entry, std::string& error);
    // The packets still waiting for the common time (the file's end).
    bool writeWaiting(std::string& error);
    void enterCommonTime(SinkEntry& entry);
    // Writes what every track has reached.
    bool writeReady(std::string& error);
    void dropWaiting();
    bool writePacket(SinkEntry& entry, std::string& error);
    bool flushIfDue(std::string& error);
    bool flush(std::string& error);
    std::string keptText() const;
    // The file's first bytes, of which its header states what it holds.
    std::vector<unsigned char> readHead() const;
    void stateMxfLength();
    void stateAviLength();
    void stateWavLength();
    void close(bool writeTrailer);
    void finishFile();
    int srtWrite(const std::uint8_t* data, int length);
    static int srtWriteCallback(void* opaque, std::uint8_t* data, int length)
    {
        return static_cast<Impl*>(opaque)->srtWrite(data, length);
    }
    bool sleepFor(int ms);
    void reconnectReset();
};

void Sink::Impl::push(const AVPacket* packet, int stream, AVRational timeBase)
{
    std::lock_guard lock(mutex);
    if (stream < 0 || stream >= int(streams->streams.size()))
        return;
    if (stop || abort || finished)
        return;
    const bool video = streams->streams[std::size_t(stream)].video;
    const bool keyframe = (packet->flags & AV_PKT_FLAG_KEY) != 0;
    if (waitKey) {
        if (!video)
            return;
        // Frames before a connection were sent to no one: a stream that
        // cannot connect drops none.
        if (!keyframe) {
            if (!config.live || connected)
                ++dropped;
            return;
        }
        waitKey = false;
    }
    const std::int64_t now = nowUs();
    if (!config.live || connected) {
        const double lagUs = config.maxLagSeconds * 1e6;
        if (config.maxLagSeconds > 0 && !queue.empty()
            && double(now - queue.front().arrivalUs) - config.delaySeconds * 1e6 > lagUs) {
            for (SinkEntry& entry : queue)
                if (streams->streams[std::size_t(entry.stream)].video)
                    ++dropped;
            clearQueueLocked();
            if (!(video && keyframe)) {
                waitKey = true;
                if (video)
                    ++dropped;
                keyframeRequest();
                return;
            }
        }
    } else if (video && keyframe) {
        clearQueueLocked();  // before the connection only the newest GOP waits
    } else if (hasVideo && queue.empty()) {
        return;
    }
    SinkEntry entry{av_packet_clone(packet), stream, timeBase, now, video && keyframe};
    if (!entry.packet)
        return;
    queue.push_back(entry);
    cond.notify_all();
}

bool Sink::Impl::sleepFor(int ms)
{
    for (int step = 0; step < ms / 50; ++step) {
        if (stop || abort)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return !(stop || abort);
}

void Sink::Impl::reconnectReset()
{
    std::lock_guard lock(mutex);
    ++reconnects;
    clearQueueLocked();
    waitKey = true;
}

void Sink::Impl::run()
{
    setThreadQos(ThreadWorker);
    while (!abort) {
        int reconnectCount = 0;
        {
            std::lock_guard lock(mutex);
            reconnectCount = reconnects;
            statusText = reconnectCount == 0 ? "Connecting" : "Reconnecting";
        }
        std::string error;
        if (!open(error)) {
            close(false);
            if (stop || abort)
                break;
            {
                std::lock_guard lock(mutex);
                lastError = error;
                statusText = config.reconnect ? "Reconnecting" : "Error";
            }
            status(error, !config.reconnect);
            if (config.reconnect && sleepFor(kOpenRetryMs)) {
                reconnectReset();
                continue;
            }
            break;
        }
        {
            std::lock_guard lock(mutex);
            statusText = "Running";
            connectedMs = epochMs();
        }
        connected = true;
        if (reconnectCount > 0)
            keyframeRequest();
        const WriteEnd end = writeLoop(error);
        connected = false;
        if (end == WriteEnd::Normal) {
            close(writesTrailerAtEnd());
            break;
        }
        if (growsFile)
            error += keptText();
        if (!(stop || abort)) {
            std::lock_guard lock(mutex);
            lastError = error;
            statusText = config.reconnect ? "Reconnecting" : "Error";
        }
        if (config.live)
            sendDeadline = nowUs() + kClosingDeadlineUs;
        close(false);
        sendDeadline = 0;
        if (stop || abort)
            break;
        status(target() + ": " + error, !config.reconnect);
        if (config.reconnect && sleepFor(kWriteRetryMs)) {
            reconnectReset();
            continue;
        }
        break;
    }
    if (output)
        close(writesTrailerAtEnd());
    std::lock_guard lock(mutex);
    clearQueueLocked();
    if (statusText != "Error")
        statusText = "Stopped";
    finished = true;
}

bool Sink::Impl::open(std::string& error)
{
    const AVOutputFormat* format = av_guess_format(config.format.c_str(), nullptr, nullptr);
    if (config.format.empty() || !format) {
        error = "Unsupported container " + config.format;
        return false;
    }
    growsFile = !config.live && !config.srtNative && !(format->flags & AVFMT_NOFILE);
    writing = growsFile ? fileWriting(config.format, config.muxerOptions)
                        : FileWriting{config.format, config.muxerOptions, false, false};
    if (writing.format != config.format)
        format = av_guess_format(writing.format.c_str(), nullptr, nullptr);
    if (!format) {
        error = "Unsupported container " + writing.format;
        return false;
    }
    unflushed = false;
    lastFlushUs = nowUs();
    writtenUs = keptUs = 0;
    pictureEndUs = -1;
    const int created = avformat_alloc_output_context2(&output, format, nullptr,
                                                       config.srtNative ? nullptr : config.url.c_str());
    if (created < 0 || !output) {
        error = "Unable to create " + config.format + " output: " + ffmpegErrorText(created);
        return false;
    }
    output->interrupt_callback = AVIOInterruptCB{&Impl::interruptCallback, this};
    for (const StreamInfo& info : streams->streams) {
        AVStream* stream = avformat_new_stream(output, nullptr);
        if (!stream || avcodec_parameters_copy(stream->codecpar, info.params) < 0) {
            error = "Out of memory";
            return false;
        }
        AVCodecParameters* par = stream->codecpar;
        if (par->codec_tag != 0 && format->codec_tag) {
            unsigned int known = 0;
            if (av_codec_get_id(format->codec_tag, par->codec_tag) != par->codec_id
                && av_codec_get_tag2(format->codec_tag, par->codec_id, &known) && known != 0)
                par->codec_tag = 0;
        }
        if (par->codec_id == AV_CODEC_ID_HEVC && (config.format == "mp4" || config.format == "mov"))
            par->codec_tag = MKTAG('h', 'v', 'c', '1');
        stream->time_base = AVRational{info.timeBaseNum, info.timeBaseDen};
        if (info.video) {
            stream->avg_frame_rate = fps;
            stream->r_frame_rate = fps;
            if (!config.timecode.empty())
                av_dict_set(&stream->metadata, "timecode", config.timecode.c_str(), 0);
        }
    }
    if (!config.timecode.empty())
        av_dict_set(&output->metadata, "timecode", config.timecode.c_str(), 0);
    if (config.srtNative) {
        srt = std::make_unique<SrtSocket>();
        if (!srt->open(config.srt, [this] { return interrupted() || stop.load(); }, &error, false))
            return false;
        auto* buffer = static_cast<unsigned char*>(av_malloc(kSrtUnit));
        output->pb = buffer ? avio_alloc_context(buffer, kSrtUnit, 1, this, nullptr, &Impl::srtWriteCallback, nullptr)
                            : nullptr;
        if (!output->pb) {
            av_free(buffer);
            error = "Out of memory";
            return false;
        }
        output->pb->max_packet_size = kSrtUnit;
        output->flags |= AVFMT_FLAG_CUSTOM_IO;
        customIo = true;
    } else if (config.folder && !(format->flags & AVFMT_NOFILE)) {
        if (!openHeldFile(error))
            return false;
    } else if (!(format->flags & AVFMT_NOFILE)) {
        if (!config.live) {
            error = "Unable to open " + target() + ": its folder was not held when it was judged";
            return false;
        }
        AVDictionary* options = ffmpegDictionary(config.protocolOptions);
        const int opened = avio_open2(&output->pb, config.url.c_str(), AVIO_FLAG_WRITE, &output->interrupt_callback,
                                      &options);
        av_dict_free(&options);
        if (opened < 0) {
            error = "Unable to open " + target() + ": " + ffmpegErrorText(opened);
            return false;
        }
        if (writing.unseekable)
            output->pb->seekable = 0;
    }
    AVDictionary* muxerOptions = ffmpegDictionary(writing.muxerOptions);
    const int written = avformat_write_header(output, &muxerOptions);
    av_dict_free(&muxerOptions);
    if (written < 0) {
        error = "Unable to start " + target() + ": " + ffmpegErrorText(written);
        return false;
    }
    headerWritten = true;
    durationSlot = -1;
    aviWritten.assign(streams->streams.size(), {});
    commonTime = growsFile ? std::make_unique<CommonTime<SinkEntry>>(int(streams->streams.size())) : nullptr;
    if (growsFile && (writing.format == "matroska" || writing.format == "webm") && output->pb) {
        avio_flush(output->pb);
        durationSlot = matroskaDurationSlot(fileFd);
    }
    return true;
}

// The file, new, beneath the folder held since it was judged; the muxer
// writes it through the descriptor.
bool Sink::Impl::openHeldFile(std::string& error)
{
    fileFd = config.folder->openFile(QString::fromStdString(config.fileName), O_RDWR | O_CREAT | O_EXCL, 0666);
    if (fileFd < 0) {
        error = "Unable to open " + target() + ": " + ffmpegErrorText(AVERROR(errno));
        return false;
    }
    if (!attachDescriptor(output, fileFd, true)) {
        error = "Out of memory";
        return false;
    }
    customIo = true;
    if (writing.unseekable)
        output->pb->seekable = 0;
    return true;
}

WriteEnd Sink::Impl::writeLoop(std::string& error)
{
    for (;;) {
        SinkEntry entry;
        bool taken = false;
        {
            std::unique_lock lock(mutex);
            if (abort)
                return WriteEnd::Normal;
            if (!queue.empty()) {
                if (stop && config.delaySeconds > 0 && config.live) {
                    clearQueueLocked();  // a delayed live output does not send its backlog on stop
                    return WriteEnd::Normal;
                }
                const std::int64_t due = queue.front().arrivalUs + std::int64_t(config.delaySeconds * 1e6);
                const std::int64_t now = nowUs();
                if (stop || now >= due) {
                    entry = queue.front();
                    queue.pop_front();
                    taken = true;
                } else {
                    cond.wait_for(lock, std::chrono::microseconds(std::min<std::int64_t>(due - now, 100'000)));
                }
            } else {
                if (stop)
                    return WriteEnd::Normal;
                cond.wait_for(lock, std::chrono::milliseconds(100));
            }
        }
        if (taken) {
            const bool ok = writeEntry(entry, error);
            freeEntry(entry);
            if (!ok)
                return WriteEnd::Failed;
            if (interrupted())
                return WriteEnd::Normal;
        }
        if (!flushIfDue(error))
            return WriteEnd::Failed;
    }
}

// What was written leaves the muxer (a fragment, a cluster) and the I/O
// buffer, so a crash or a full disk loses no more than the last flush period.
bool Sink::Impl::flushIfDue(std::string& error)
{
    // Once the pictures' end is known, the last one waits for the file's end,
    // which tells how long it stands.
    bool endKnown = false;
    {
        std::lock_guard lock(mutex);
        endKnown = picturesEndUs >= 0;
    }
    if (commonTime && lastPicture.packet && !endKnown && nowUs() - lastPicture.arrivalUs > kPictureHeldUs) {
        enterCommonTime(lastPicture);
        if (!writeReady(error))
            return false;
    }
    if (!growsFile || !unflushed)
        return true;
    if (nowUs() - lastFlushUs < kFileFlushUs)
        return true;
    return flush(error);
}

bool Sink::Impl::flush(std::string& error)
{
    lastFlushUs = nowUs();
    // MP4 and MOV: the interleaver's queue first. A fragment flushed while
    // packets wait in it takes each track's end from the first one waiting,
    // and a track with none written yet (pictures held until the sound's
    // first packet) gets an end from no start at all: FFmpeg's mov muxer
    // then aborts the process. What it holds lies within the common time.
    int flushed = writing.drainBeforeFlush ? av_interleaved_write_frame(output, nullptr) : 0;
    if (flushed >= 0)
        flushed = av_write_frame(output, nullptr);
    avio_flush(output->pb);
    const int failed = flushed < 0 ? flushed : output->pb->error;
    if (failed < 0) {
        error = ffmpegErrorText(failed);
        return false;
    }
    unflushed = false;
    keptUs = writtenUs;
    // Every flush, so that a file cut before its trailer states what it holds.
    if (durationSlot >= 0)
        stateMatroskaDuration(fileFd, durationSlot, double(keptUs) / 1000.0);
    if (writing.mxfDurations)
        stateMxfLength();
    if (writing.aviLengths)
        stateAviLength();
    if (writing.wavLengths)
        stateWavLength();
    return true;
}

std::vector<unsigned char> Sink::Impl::readHead() const
{
    std::vector<unsigned char> head(kHeadRead);
    const ssize_t read = ::pread(fileFd, head.data(), head.size(), 0);
    head.resize(std::size_t(std::max<ssize_t>(read, 0)));
    return head;
}

// Every packet given to the muxer is in the file: the flush emptied its queue.
void Sink::Impl::stateAviLength()
{
    if (fileFd < 0 || !output->pb)
        return;
    if (aviHeader.streams.empty())
        aviHeader = enc::aviHeader(readHead());
    const auto frames = std::int64_t(double(writtenUs) * fps.num / (double(fps.den) * 1e6) + 1e-3);
    enc::stateAviLength(fileFd, aviHeader, avio_tell(output->pb), frames, aviWritten);
}

// The flush put every byte given to the muxer into the file.
void Sink::Impl::stateWavLength()
{
    if (fileFd < 0 || !output->pb)
        return;
    if (wavHeader.data < 0)
        wavHeader = enc::wavHeader(readHead());
    enc::stateWavLength(fileFd, wavHeader, avio_tell(output->pb));
}

// Each picture is on disk once written (flushEachPicture) but the last,
// which the muxer may hold until the sound of its time comes.
void Sink::Impl::stateMxfLength()
{
    if (fileFd >= 0 && mxfSlots.empty())
        mxfSlots = mxfDurationSlots(readHead());
    const auto frames = std::int64_t(double(writtenUs) * fps.num / (double(fps.den) * 1e6) + 1e-3) - 1;
    if (!mxfSlots.empty() && frames > 0)
        stateMxfDuration(fileFd, mxfSlots, frames);
}

std::string Sink::Impl::keptText() const
{
    char text[80];
    std::snprintf(text, sizeof text, "; the file keeps its first %.1f s", double(keptUs) / 1e6);
    return text;
}

bool Sink::Impl::writeEntry(SinkEntry& entry, std::string& error)
{
    if (originSet)
        return passOn(entry, error);
    const bool video = streams->streams[std::size_t(entry.stream)].video;
    if (hasVideo && !video) {
        held.push_back(entry);
        entry.packet = nullptr;
        if (held.size() > kMaxHeldAudio) {
            freeEntry(held.front());
            held.pop_front();
        }
        return true;
    }
    if (hasVideo && !entry.keyframe) {
        std::lock_guard lock(mutex);
        ++dropped;
        return true;
    }
    const std::int64_t ts = entry.packet->pts != AV_NOPTS_VALUE ? entry.packet->pts : entry.packet->dts;
    originUs = ts != AV_NOPTS_VALUE ? toMicroseconds(ts, entry.timeBase) : 0;
    originSet = true;
    bool ok = passOn(entry, error);
    // The held sound from the first picture on follows it.
    while (!held.empty()) {
        SinkEntry audio = held.front();
        held.pop_front();
        const std::int64_t audioTs = audio.packet->pts;
        if (ok && (audioTs == AV_NOPTS_VALUE || toMicroseconds(audioTs, audio.timeBase) >= originUs))
            ok = passOn(audio, error);
        freeEntry(audio);
    }
    return ok;
}

bool Sink::Impl::passOn(SinkEntry& entry, std::string& error)
{
    if (!commonTime) {
        const bool ok = writePacket(entry, error);
        freeEntry(entry);
        return ok;
    }
    SinkEntry next = entry;
    entry.packet = nullptr;
    if (streams->streams[std::size_t(next.stream)].video) {
        std::swap(next, lastPicture);
        if (!next.packet)
            return true;  // the first picture waits for the second
        const AVPacket* after = lastPicture.packet;
        const bool sameBase = av_cmp_q(next.timeBase, lastPicture.timeBase) == 0;
        if (sameBase && next.packet->dts != AV_NOPTS_VALUE && after->dts != AV_NOPTS_VALUE
            && after->dts > next.packet->dts)
            next.packet->duration = std::max<std::int64_t>(next.packet->duration, after->dts - next.packet->dts);
    }
    enterCommonTime(next);
    return writeReady(error);
}

bool Sink::Impl::writeReady(std::string& error)
{
    SinkEntry ready;
    while (commonTime->popReady(ready)) {
        const bool ok = writePacket(ready, error);
        freeEntry(ready);
        if (!ok)
            return false;
    }
    return true;
}

void Sink::Impl::enterCommonTime(SinkEntry& entry)
{
    const AVPacket* packet = entry.packet;
    const std::int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    const std::int64_t start = packet->dts != AV_NOPTS_VALUE ? packet->dts : pts;
    const std::int64_t startUs = start != AV_NOPTS_VALUE ? toMicroseconds(start, entry.timeBase) : 0;
    const std::int64_t endUs =
        pts != AV_NOPTS_VALUE ? toMicroseconds(pts + std::max<std::int64_t>(packet->duration, 0), entry.timeBase)
                              : startUs;
    commonTime->push(entry.stream, startUs, endUs, entry);
    entry.packet = nullptr;
}

bool Sink::Impl::writeWaiting(std::string& error)
{
    if (commonTime && lastPicture.packet) {
        std::int64_t endUs = -1;
        {
            std::lock_guard lock(mutex);
            endUs = picturesEndUs;
        }
        AVPacket* last = lastPicture.packet;
        const std::int64_t end = endUs >= 0 ? av_rescale_q(endUs, AVRational{1, 1000000}, lastPicture.timeBase) : -1;
        if (last->pts != AV_NOPTS_VALUE && end > last->pts + last->duration)
            last->duration = end - last->pts;
        enterCommonTime(lastPicture);
    }
    SinkEntry waiting;
    bool ok = true;
    while (commonTime && commonTime->popAny(waiting)) {
        if (ok)
            ok = writePacket(waiting, error);
        freeEntry(waiting);
    }
    return ok;
}

void Sink::Impl::dropWaiting()
{
    freeEntry(lastPicture);
    SinkEntry waiting;
    while (commonTime && commonTime->popAny(waiting))
        freeEntry(waiting);
    commonTime.reset();
}

bool Sink::Impl::writePacket(SinkEntry& entry, std::string& error)
{
    AVPacket* packet = entry.packet;
    const std::int64_t shift = av_rescale_q(originUs, AVRational{1, 1000000}, entry.timeBase);
    if (packet->pts != AV_NOPTS_VALUE)
        packet->pts -= shift;
    if (packet->dts != AV_NOPTS_VALUE)
        packet->dts -= shift;
    const bool video = streams->streams[std::size_t(entry.stream)].video;
    if (!video && packet->pts != AV_NOPTS_VALUE && packet->pts < 0)
        return true;
    const std::int64_t endUs = packet->pts == AV_NOPTS_VALUE
                                   ? -1
                                   : toMicroseconds(packet->pts + std::max<std::int64_t>(packet->duration, 0),
                                                    entry.timeBase);
    // Matroska starts a cluster at each picture key frame, writing the one
    // before to the file: flushed here, the length it states keeps up.
    if (writing.flushAtKeyframes && video && (packet->flags & AV_PKT_FLAG_KEY) && unflushed && !flush(error))
        return false;
    // A picture the encoder gave long after the one before (which then went
    // to the file alone, its length not known): a fragment it begins starts
    // at its own time, not where the one before said it ended, so that the
    // gap stays between them.
    if (video && writing.drainBeforeFlush && packet->dts != AV_NOPTS_VALUE) {
        const std::int64_t startUs = toMicroseconds(packet->dts, entry.timeBase);
        if (pictureEndUs >= 0 && startUs > pictureEndUs)
            av_opt_set(output->priv_data, "movflags", "+frag_discont", 0);
        pictureEndUs = endUs;
    }
    AVStream* stream = output->streams[entry.stream];
    packet->stream_index = entry.stream;
    av_packet_rescale_ts(packet, entry.timeBase, stream->time_base);
    const int size = packet->size;
    if (config.live) {
        const std::int64_t now = nowUs();
        sendStart = now;
        sendDeadline = now + kSendWatchdogUs;
    }
    const int written = av_interleaved_write_frame(output, packet);
    const std::int64_t deadline = sendDeadline.load();
    const bool watchdog = deadline != 0 && nowUs() >= deadline;
    sendStart = 0;
    sendDeadline = 0;
    if (written < 0) {
        error = watchdog ? std::string("nothing could be sent for 10 s (connection lost)") : ffmpegErrorText(written);
        return false;
    }
    unflushed = true;
    if (video || !hasVideo)
        writtenUs = std::max(writtenUs, endUs);
    if (writing.aviLengths && std::size_t(entry.stream) < aviWritten.size()) {
        ++aviWritten[std::size_t(entry.stream)].packets;
        aviWritten[std::size_t(entry.stream)].bytes += size;
    }
    if (video && writing.flushEachPicture && output->pb) {
        avio_flush(output->pb);
        if (writing.mxfDurations)
            stateMxfLength();
    }
    std::lock_guard lock(mutex);
    bytes += size;
    return true;
}

void Sink::Impl::close(bool writeTrailer)
{
    bool complete = false;
    if (output) {
        // What waits for the common time ends the file (a failed write shows in the trailer's).
        std::string unwritten;
        if (writeTrailer && headerWritten)
            writeWaiting(unwritten);
        dropWaiting();
        if (writeTrailer && headerWritten) {
            const int ended = av_write_trailer(output);
            complete = ended >= 0 && (!output->pb || output->pb->error >= 0);
            if (!complete && growsFile)
                status(target() + ": " + ffmpegErrorText(ended < 0 ? ended : output->pb->error) + keptText(), true);
        }
        if (customIo && fileFd >= 0) {
            closeDescriptorIo(&output->pb);
        } else if (customIo) {
            if (output->pb) {
                avio_flush(output->pb);
                av_freep(&output->pb->buffer);
                avio_context_free(&output->pb);
            }
        } else if (!(output->oformat->flags & AVFMT_NOFILE)) {
            avio_closep(&output->pb);
        }
        avformat_free_context(output);
        output = nullptr;
    }
    if (complete && growsFile && writing.rewriteAtEnd)
        finishFile();
    if (fileFd >= 0)
        ::close(fileFd);
    fileFd = -1;
    customIo = false;
    if (srt) {
        srt->close();
        srt.reset();
    }
    srtStatsUs = 0;
    lossPct = -1;
    rttMs = -1;
    for (SinkEntry& entry : held)
        freeEntry(entry);
    held.clear();
    originSet = false;
    originUs = 0;
    headerWritten = false;
    durationSlot = -1;
    mxfSlots.clear();
    aviHeader = {};
    aviWritten.clear();
    wavHeader = {};
}

// The complete file in its regular form; should that fail (a full disk),
// the crash-safe form it was written in stays, complete and readable.
void Sink::Impl::finishFile()
{
    std::string error;
    std::int64_t endUs = -1;
    {
        std::lock_guard lock(mutex);
        endUs = picturesEndUs;
    }
    const PictureTiming pictures{fps.num, fps.den, endUs > originUs ? endUs - originUs : 0};
    if (!rewriteFile(*config.folder, QString::fromStdString(config.fileName), fileFd, config.format,
                     config.muxerOptions, pictures, error))
        status(target() + ": stays in the crash-safe form it was written in, as the regular file could not be written: "
                   + error,
               false);
}

int Sink::Impl::srtWrite(const std::uint8_t* data, int length)
{
    if (!srt || interrupted())
        return AVERROR_EXIT;
    const std::int64_t now = nowUs();
    if (now - srtStatsUs > kSrtStatsEveryUs) {
        srtStatsUs = now;
        SrtSocket::Stats figures;
        if (srt->stats(&figures)) {
            lossPct = figures.lossPercent;
            rttMs = figures.rttMs;
        }
    }
    return srt->send(data, length) ? length : AVERROR(EIO);
}

Sink::Sink(int index, SinkSpec config, std::shared_ptr<const StreamList> streams, int fpsNum, int fpsDen,
           StatusCallback status, KeyframeRequest keyframeRequest)
    : impl_(std::make_unique<Impl>(index, std::move(config), std::move(streams), fpsNum, fpsDen, std::move(status),
                                   std::move(keyframeRequest)))
{
}

Sink::~Sink()
{
    abort();
    join();
    std::lock_guard lock(impl_->mutex);
    impl_->clearQueueLocked();
}

void Sink::start() { impl_->thread = std::thread([this] { impl_->run(); }); }

void Sink::push(const AVPacket* packet, int stream, int timeBaseNum, int timeBaseDen)
{
    impl_->push(packet, stream, AVRational{timeBaseNum, timeBaseDen});
}

void Sink::endPicturesAt(std::int64_t pts, int timeBaseNum, int timeBaseDen)
{
    std::lock_guard lock(impl_->mutex);
    impl_->picturesEndUs = toMicroseconds(pts, AVRational{timeBaseNum, timeBaseDen});
}

void Sink::stop()
{
    std::lock_guard lock(impl_->mutex);
    if (!impl_->stop.exchange(true) && impl_->config.live)
        impl_->stopDeadline = nowUs() + kLiveStopGraceUs;
    impl_->cond.notify_all();
}

void Sink::abort()
{
    std::lock_guard lock(impl_->mutex);
    impl_->abort = true;
    impl_->cond.notify_all();
}

void Sink::join()
{
    if (impl_->thread.joinable())
        impl_->thread.join();
}

bool Sink::hasFinished() const { return impl_->finished; }
int Sink::index() const { return impl_->index; }
int Sink::tag() const { return impl_->config.tag; }

SinkStats Sink::stats() const
{
    std::lock_guard lock(impl_->mutex);
    Impl& d = *impl_;
    const std::int64_t now = nowUs();
    if (!d.kbpsSampled) {
        d.kbpsSampled = true;
        d.kbpsBytes = d.bytes;
        d.kbpsUs = now;
    } else if (now - d.kbpsUs > 999'999) {
        d.kbps = double(d.bytes - d.kbpsBytes) * 8.0 / (double(now - d.kbpsUs) / 1e6) / 1000.0;
        d.kbpsBytes = d.bytes;
        d.kbpsUs = now;
    }
    SinkStats stats;
    stats.index = d.index;
    stats.tag = d.config.tag;
    stats.label = d.config.label;
    stats.target = d.config.target;
    const std::int64_t sendStart = d.sendStart.load();
    stats.status = d.statusText == "Running" && sendStart != 0 && now - sendStart > kStalledAfterUs ? "Stalled"
                                                                                                  : d.statusText;
    stats.bytes = d.bytes;
    stats.dropped = d.dropped;
    stats.reconnects = d.reconnects;
    stats.connectedMs = d.connectedMs;
    stats.error = d.lastError;
    stats.kbps = d.kbps;
    stats.lossPct = d.lossPct;
    stats.rttMs = d.rttMs;
    return stats;
}

void setProtocolProbe(ProtocolProbe probe) { protocolProbe() = std::move(probe); }

bool hasProtocol(const std::string& name, bool output)
{
    if (protocolProbe())
        return protocolProbe()(name, output);
    return ffmpegHasProtocol(name, output);
}

bool ffmpegHasProtocol(const std::string& name, bool output)
{
    void* opaque = nullptr;
    while (const char* protocol = avio_enum_protocols(&opaque, output ? 1 : 0))
        if (name == protocol)
            return true;
    return false;
}

bool holdFileOf(SinkSpec& sink, const std::string& path)
{
    const HeldFile file = holdNow(QString::fromStdString(path.starts_with("file:") ? path.substr(5) : path));
    sink.folder = file.folder;
    sink.fileName = file.name.toStdString();
    return sink.folder != nullptr;
}

bool wantsGlobalHeader(const std::vector<SinkSpec>& sinks)
{
    if (sinks.empty())
        return false;
    const AVOutputFormat* format = av_guess_format(sinks.front().format.c_str(), nullptr, nullptr);
    return format && (format->flags & AVFMT_GLOBALHEADER);
}

}  // namespace kvn::enc
