// Copying a file's streams into a new container, and repairing one.
#include "ui/tools/media_ffmpeg.h"
#include "ui/tools/media_jobs.h"

#include <QFileInfo>

#include <vector>

namespace kvn {

namespace {

// A damaged file can give read errors for ever; after this many in a row
// repair treats the file as ended.
constexpr int kMaxReadErrorRun = 256;

// Owns all that a remux opens, so each early return in remuxMedia releases it. The output's file
// is closed before its context is freed, because the context holds the pointer to it; formats
// flagged AVFMT_NOFILE have no file of ours to close. The release calls accept null, so a
// half-filled struct is fine.
struct RemuxContexts {
    AVFormatContext* input = nullptr;
    AVFormatContext* output = nullptr;
    AVPacket* packet = nullptr;
    ~RemuxContexts()
    {
        av_packet_free(&packet);
        if (output) {
            if (!(output->oformat->flags & AVFMT_NOFILE))
                avio_closep(&output->pb);
            avformat_free_context(output);
        }
        avformat_close_input(&input);
    }
};

bool wantsFaststart(const QString& destination)
{
    const QString ext = destination.section(QLatin1Char('.'), -1).toLower();
    return ext == QLatin1String("mp4") || ext == QLatin1String("mov") || ext == QLatin1String("m4v");
}

void remuxFail(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

}  // namespace

bool remuxMedia(const QString& source, const QString& destination, bool repair, const std::atomic<bool>& cancel,
                const JobProgress& progress, QString* error)
{
    RemuxContexts c;
    if (!openMediaInput(source, &c.input, error, repair))
        return false;
    const QByteArray dest = destination.toUtf8();
    // Both format arguments are null, so the container is chosen from the destination's name.
    int rc = avformat_alloc_output_context2(&c.output, nullptr, nullptr, dest.constData());
    if (rc < 0 || !c.output) {
        remuxFail(error, QStringLiteral("Unsupported output format: ") + ffmpegErrorText(rc < 0 ? rc : AVERROR_MUXER_NOT_FOUND));
        return false;
    }
    // Output index for each input stream, -1 for one that is not copied. Video, data, audio gives
    // 0, -1, 1, as output streams are numbered without gaps.
    std::vector<int> map(c.input->nb_streams, -1);
    for (unsigned i = 0; i < c.input->nb_streams; ++i) {
        const AVStream* in = c.input->streams[i];
        const AVMediaType type = in->codecpar->codec_type;
        if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO && type != AVMEDIA_TYPE_SUBTITLE)
            continue;
        // 0 means the container cannot hold the codec. A negative answer means FFmpeg does not
        // know; such a stream is kept and the muxer decides when the header is written.
        if (avformat_query_codec(c.output->oformat, in->codecpar->codec_id, FF_COMPLIANCE_NORMAL) == 0)
            continue;
        AVStream* out = avformat_new_stream(c.output, nullptr);
        if (!out || avcodec_parameters_copy(out->codecpar, in->codecpar) < 0)
            continue;
        // The tag belongs to the source container and may be invalid in the new one; 0 lets the
        // muxer pick its own.
        out->codecpar->codec_tag = 0;
        // Just a proposal: writing the header may change it, which is why the packets are rescaled
        // below even though both sides start out equal.
        out->time_base = in->time_base;
        map[i] = out->index;
    }
    if (!(c.output->oformat->flags & AVFMT_NOFILE)) {
        rc = avio_open(&c.output->pb, dest.constData(), AVIO_FLAG_WRITE);
        if (rc < 0) {
            remuxFail(error, QStringLiteral("Unable to write ") + destination + QStringLiteral(": ") + ffmpegErrorText(rc));
            return false;
        }
    }
    AVDictionary* options = nullptr;
    if (wantsFaststart(destination))
        av_dict_set(&options, "movflags", "+faststart", 0);
    rc = avformat_write_header(c.output, &options);
    av_dict_free(&options);
    if (rc < 0) {
        remuxFail(error, QStringLiteral("Unable to write header: ") + ffmpegErrorText(rc));
        return false;
    }
    const double durationMs = containerDurationMs(c.input);
    std::vector<int64_t> lastDts(c.output->nb_streams, AV_NOPTS_VALUE);
    c.packet = av_packet_alloc();
    int writeError = 0;
    int readErrors = 0;
    while (!cancel.load()) {
        rc = av_read_frame(c.input, c.packet);
        if (rc == AVERROR_EOF)
            break;
        if (rc < 0) {
            if (!repair) {
                remuxFail(error, QStringLiteral("Read error: ") + ffmpegErrorText(rc));
                return false;  // no trailer: the file stays as written
            }
            // The counter restarts at each good packet, so it takes 256 failures in a row to stop.
            // A reader already at the end of its file stops at once.
            if (++readErrors >= kMaxReadErrorRun || (c.input->pb && avio_feof(c.input->pb)))
                break;
            continue;
        }
        readErrors = 0;
        const int inIndex = c.packet->stream_index;
        // Some formats announce streams while being read, so the index can lie past the map made
        // before the loop.
        if (inIndex < 0 || inIndex >= int(map.size()) || map[inIndex] < 0) {
            av_packet_unref(c.packet);
            continue;
        }
        const AVStream* in = c.input->streams[inIndex];
        AVStream* out = c.output->streams[map[inIndex]];
        const int64_t ts = c.packet->pts != AV_NOPTS_VALUE ? c.packet->pts : c.packet->dts;
        // Worked out before the rescale, while the timestamp is still in the input's units, and
        // before the write, which takes the packet's contents away.
        const double timeMs = streamTimeMs(in, ts);
        av_packet_rescale_ts(c.packet, in->time_base, out->time_base);
        c.packet->stream_index = out->index;
        // The byte position refers to the source file; -1 marks it as unknown in the new one.
        c.packet->pos = -1;
        if (repair) {
            int64_t& last = lastDts[out->index];
            if (c.packet->dts == AV_NOPTS_VALUE)
                c.packet->dts = c.packet->pts;
            // Muxers want decoding times that rise within a stream. 100, 100, 90 becomes 100, 101,
            // 102. A pts left below its new dts is lifted to it, because a picture cannot be shown
            // before it is decoded.
            if (last != AV_NOPTS_VALUE && c.packet->dts != AV_NOPTS_VALUE && c.packet->dts <= last) {
                c.packet->dts = last + 1;
                if (c.packet->pts != AV_NOPTS_VALUE && c.packet->pts < c.packet->dts)
                    c.packet->pts = c.packet->dts;
            }
            last = c.packet->dts;
        }
        rc = av_interleaved_write_frame(c.output, c.packet);
        // An I/O error stays set in pb->error and ends the copy. A packet that the muxer alone
        // refuses is dropped, and the copy goes on.
        if (rc < 0 && c.output->pb && c.output->pb->error < 0) {
            writeError = c.output->pb->error;  // the disk refused: no later packet can land
            break;
        }
        reportProgress(progress, timeMs, durationMs);
    }
    // A cancelled copy still gets its trailer, so what was copied plays.
    rc = writeError ? writeError : av_write_trailer(c.output);
    // Closing flushes the last buffered bytes, so a disk that fills up at the very end is still
    // reported. The pointer becomes null, which keeps the destructor from closing it twice.
    if (rc >= 0 && c.output->pb && !(c.output->oformat->flags & AVFMT_NOFILE))
        rc = avio_closep(&c.output->pb);
    if (rc < 0) {
        remuxFail(error, QStringLiteral("Unable to write ") + destination + QStringLiteral(": ") + ffmpegErrorText(rc));
        return false;
    }
    // Asked again after the loop, so a cancel that arrives during the last packet or the trailer
    // also ends in false, with a finished file on disk.
    if (cancel.load()) {
        remuxFail(error, QStringLiteral("Cancelled"));
        return false;
    }
    // Brings the caller to 1 even when the duration is unknown and the loop reported nothing.
    if (progress)
        progress(1.0);
    return true;
}

}  // namespace kvn
