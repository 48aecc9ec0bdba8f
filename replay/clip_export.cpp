/*
 * Turns stretches of recorded replay pictures into one movie file, either copying the recorded
 * packets into a MOV or decoding and re-encoding them into an MP4. A job first gathers its frames
 * from the recorders' indexes onto one time line from 0, then decodes the first frame, which fixes
 * size, pixel format and matrix for the whole stream. Times stay in milliseconds and strictly rise
 * until a packet is rescaled to the stream's time base. The bytes go through a descriptor into a
 * temporary file, which gets its final name only once the trailer is written. A batch runs its
 * jobs one after another and collects their errors.
 */
#include "replay/clip_export.h"

#include "replay/camera_recorder.h"
#include "replay/jpeg_colours.h"
#include "replay/replay_decoder.h"
#include "platform/held_folder.h"
#include "sources/descriptor_io.h"
#include "sources/video_frame.h"


#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace kvn {

namespace {

constexpr double kSegmentGapMs = 1000.0 / 30.0;  // a further stretch starts a thirtieth after the last frame
constexpr std::int64_t kFrameDurationMs = 33;  // what each written packet lasts at least: the last one too
constexpr AVRational kMilliseconds{1, 1000};
constexpr char kExportProResTags[] = "apcoapcsapcnapchap4hap4x";  // the profiles' codes, in profile order

// Each frame carries its own recorder because stretches may come from different cameras; the
// shared pointer keeps it alive through the export.
struct ExportFrame {
    std::shared_ptr<CameraRecorder> recorder;
    VideoIndexRecord record;
    double t = 0;  // output time, ms from 0
    double lasts = 0;  // the last frame of a stretch: how long it stands, ms
};

// The median spacing between the frames after the first; with too few, one
// longer than any hole (the first frame then keeps its own time).
double typicalSpacing(const std::vector<VideoIndexRecord>& records)
{
    std::vector<double> gaps;
    // Starts at 2 because the first record may lie far before the in point, across a hole. Times
    // 4000, 10013 and 10046 give the single gap 33.
    for (std::size_t i = 2; i < records.size(); ++i)
        gaps.push_back(records[i].time - records[i - 1].time);
    if (gaps.empty())
        return 1e9;
    // Only the middle element has to be in place, so a full sort is not needed. Of two gaps, 33
    // and 40, the larger is taken.
    std::nth_element(gaps.begin(), gaps.begin() + std::ptrdiff_t(gaps.size() / 2), gaps.end());
    return gaps[gaps.size() / 2];
}

// Every recorded frame of the stretches, on one time line from 0.
std::vector<ExportFrame> collectFrames(const ReplayExportJob& job)
{
    // The job's own range comes first, then its further segments in their order.
    std::vector<ReplayExportSegment> stretches{{job.recorder, job.in, job.out}};
    stretches.insert(stretches.end(), job.segments.begin(), job.segments.end());
    std::vector<ExportFrame> frames;
    double base = 0;
    for (const ReplayExportSegment& stretch : stretches) {
        if (!stretch.recorder)
            continue;
        VideoIndexRecord current;
        // Finds the picture showing at the in point, which usually began before it. When the
        // recording starts later this is its first record, and the loop below rejects it if it
        // lies past the out point.
        if (!stretch.recorder->lookup(stretch.in, current))
            continue;
        std::vector<VideoIndexRecord> records;
        bool recordedPastOut = false;
        while (stretch.out >= current.time) {
            records.push_back(current);
            VideoIndexRecord next;
            // At the end of the index after() returns the last record again, so without the time
            // comparison this loop would never end.
            if (!stretch.recorder->after(current.time, next) || next.time <= current.time)
                break;
            // Stays true only when the loop ends on a record beyond the out point, not when the
            // recording itself ends.
            recordedPastOut = next.time > stretch.out;
            current = next;
        }
        if (records.empty())
            continue;
        // The first frame stands for the time from its own, up to a frame
        // before the in point: where the recording has a hole there, the
        // stretch does not grow by it.
        const double start = std::max(records.front().time, stretch.in - typicalSpacing(records));
        // With an in point of 10000 and records at 9980, 10013 and 10046 the start is 9980, giving
        // 0, 33 and 66. Had the first been at 4000, the start would be 9967: the first frame is
        // clamped to 0 and the second comes at 46.
        for (const VideoIndexRecord& record : records)
            frames.push_back({stretch.recorder, record, std::max(record.time - start, 0.0) + base});
        // The last frame stands until the out point where the recording goes
        // on past it (a hole there does not shorten the stretch), else a frame.
        const double untilOut = recordedPastOut ? stretch.out - records.back().time : 0.0;
        // A last record at 10046 with the out point at 12000 and more recorded later stands 1954
        // ms. If the recording ends there, it stands 33.
        frames.back().lasts = std::max(untilOut, double(kFrameDurationMs));
        // A last frame at 66 that lasts 33 puts the next stretch at 99.33.
        base = frames.back().t + std::max(frames.back().lasts, kSegmentGapMs);
    }
    return frames;
}

// Scale 4 gives profile 1, scales 6 and 10 give 0. Decoding and the copied stream's tag both use
// this mapping, so they agree.
int profileOf(const CameraRecorder& recorder) { return recorder.qualityScale() <= 4 ? 1 : 0; }

// False when the packet could not be read whole; the decoder is then not called.
bool decodeFrame(ReplayDecoder& decoder, const ExportFrame& frame, std::shared_ptr<VideoFrame>& picture)
{
    std::vector<std::uint8_t> packet;
    return frame.recorder->readPacket(frame.record, packet) &&
           decoder.decode(frame.recorder->proRes(), profileOf(*frame.recorder), packet, picture);
}

// One file's FFmpeg state, released in one place.
struct ClipExportFile {
    AVFormatContext* format = nullptr;
    AVCodecContext* encoder = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    // May be null when memory runs out; run checks it before use.
    AVPacket* packet = av_packet_alloc();
    bool headerWritten = false;

    ~ClipExportFile()
    {
        // Must come before the contexts are freed, since the trailer is written through format.
        // This also closes the output on run's early returns.
        finish();
        avformat_free_context(format);
        avcodec_free_context(&encoder);
        av_frame_free(&frame);
        av_packet_free(&packet);
    }

    // The trailer and the file's last bytes: whether the whole file is written.
    bool finish()
    {
        bool written = false;
        if (format && headerWritten)
            written = av_write_trailer(format) >= 0;
        // Keeps the trailer from being written twice, as the destructor calls finish again after
        // run did.
        headerWritten = false;
        if (format)
            written = closeDescriptorIo(&format->pb) >= 0 && written;
        return written;
    }

    // The pictures are limited range on BT.709 primaries and transfer, with
    // the matrix they were recorded in (jpeg_colours.h): said in the stream.
    bool openEncoder(int width, int height, AVPixelFormat pixels, int matrix, std::int64_t bitRate)
    {
        // The first encoder that exists in this FFmpeg and opens with these settings wins; a
        // failed one is freed before the next is tried.
        for (const std::string& name : replayH264Encoders()) {
            const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
            AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
            if (!context)
                continue;
            context->width = width;
            context->height = height;
            context->pix_fmt = pixels;
            // Lets the millisecond times go to the encoder as they are.
            context->time_base = kMilliseconds;
            context->framerate = {30000, 1001};
            context->bit_rate = bitRate;
            context->gop_size = 30;
            // Without B-frames the packets come out in display order.
            context->max_b_frames = 0;
            context->color_range = AVCOL_RANGE_MPEG;
            context->color_primaries = AVCOL_PRI_BT709;
            context->color_trc = AVCOL_TRC_BT709;
            context->colorspace = matrix == 601 ? AVCOL_SPC_BT470BG : AVCOL_SPC_BT709;
            // MP4 keeps the codec headers in the file header, not in the packets. The flag only
            // works when set before the encoder is opened.
            if (format->oformat->flags & AVFMT_GLOBALHEADER)
                context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
            if (avcodec_open2(context, codec, nullptr) == 0) {
                encoder = context;
                // Copied after opening, because only then are the codec headers filled in.
                return avcodec_parameters_from_context(stream->codecpar, context) >= 0;
            }
            avcodec_free_context(&context);
        }
        return false;
    }

    // The file's last picture (at `lastPts`, ms) lasts `lastMs`.
    std::int64_t lastPts = -1;
    // lastPts of -1 matches no picture, since times start at 0. run sets both before it hands over
    // the last frame, because its packet may come out at once.
    std::int64_t lastMs = kFrameDurationMs;

    void writePackets()
    {
        // Ends when the encoder wants more input or, after the flush, has nothing left.
        while (avcodec_receive_packet(encoder, packet) == 0) {
            // Compared before the rescale below, while both sides are still in milliseconds.
            if (packet->pts == lastPts)
                packet->duration = lastMs;
            else if (packet->duration <= 0)
                packet->duration = kFrameDurationMs;  // else the file's last picture would last nothing
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            av_interleaved_write_frame(format, packet);
        }
    }

    // Copies the part of `picture` that fits into the output picture and encodes it.
    void encode(const VideoFrame& picture, std::int64_t pts)
    {
        // The encoder may still hold the previous picture's buffer; writing into it would change a
        // picture not yet encoded.
        if (av_frame_make_writable(frame) < 0)
            return;
        const bool nv12 = frame->format == AV_PIX_FMT_NV12;
        // A picture larger than the first one is cut at the right and bottom.
        const int width = std::min(frame->width, picture.width);
        const int height = std::min(frame->height, picture.height);
        const int planes = nv12 ? 2 : 3;
        for (int p = 0; p < planes; ++p) {
            const int rows = p == 0 ? height : (height + 1) / 2;
            // Odd sizes round up: a width of 1919 gives 1920 chroma bytes per row in NV12, where
            // Cb and Cr are interleaved, and 960 in each separate plane.
            const int bytes = p == 0 ? width : nv12 ? (width + 1) / 2 * 2 : (width + 1) / 2;
            for (int y = 0; y < rows; ++y)
                std::memcpy(frame->data[p] + std::ptrdiff_t(y) * frame->linesize[p],
                            picture.planes[p] + std::ptrdiff_t(y) * picture.strides[p], std::size_t(bytes));
        }
        frame->pts = pts;
        frame->color_range = encoder->color_range;
        frame->color_primaries = encoder->color_primaries;
        frame->color_trc = encoder->color_trc;
        frame->colorspace = encoder->colorspace;
        if (avcodec_send_frame(encoder, frame) == 0)
            writePackets();
    }

    void copy(const std::vector<std::uint8_t>& bytes, std::int64_t pts)
    {
        // Releases the previous packet's data before the packet is used again.
        av_packet_unref(packet);
        if (av_new_packet(packet, int(bytes.size())) < 0)
            return;
        std::memcpy(packet->data, bytes.data(), bytes.size());
        packet->pts = packet->dts = pts;
        packet->duration = pts == lastPts ? lastMs : kFrameDurationMs;
        // Each recorded picture is coded on its own, so every one is a key frame and its decode
        // time equals its display time.
        packet->flags |= AV_PKT_FLAG_KEY;
        packet->stream_index = stream->index;
        av_packet_rescale_ts(packet, kMilliseconds, stream->time_base);
        av_interleaved_write_frame(format, packet);
    }
};

// The copied stream's description: the recorded codec, profile, tag and
// colours. Motion JPEG is limited range, marked in every picture (copies of
// earlier recordings get the mark), in the matrix of the first picture.
void describeCopy(AVCodecParameters* parameters, const CameraRecorder& first, int width, int height, int matrix)
{
    parameters->codec_type = AVMEDIA_TYPE_VIDEO;
    parameters->width = width;
    parameters->height = height;
    if (first.proRes()) {
        const int profile = profileOf(first);
        // Four characters per profile: profile 1 starts at offset 4 and reads apcs.
        const char* tag = kExportProResTags + 4 * profile;
        parameters->codec_id = AV_CODEC_ID_PRORES;
        parameters->profile = profile;
        parameters->codec_tag = MKTAG(tag[0], tag[1], tag[2], tag[3]);
        parameters->format = AV_PIX_FMT_YUV422P10LE;
        parameters->color_range = AVCOL_RANGE_MPEG;
        parameters->color_primaries = AVCOL_PRI_BT709;
        parameters->color_trc = AVCOL_TRC_BT709;
        parameters->color_space = AVCOL_SPC_BT709;
    } else {
        parameters->codec_id = AV_CODEC_ID_MJPEG;
        parameters->format = AV_PIX_FMT_YUV420P;
        parameters->color_range = AVCOL_RANGE_MPEG;
        parameters->color_primaries = AVCOL_PRI_BT709;
        parameters->color_trc = AVCOL_TRC_BT709;
        parameters->color_space = matrix == 601 ? AVCOL_SPC_BT470BG : AVCOL_SPC_BT709;
    }
}

// Always false, so a caller can report and return in one statement; a null error is allowed.
bool failWith(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

}  // namespace

// Returns the list itself, in order of preference, so a change by a caller applies to every later
// openEncoder.
std::vector<std::string>& replayH264Encoders()
{
    static std::vector<std::string> encoders{"h264_videotoolbox", "h264_nvenc", "h264_qsv",
                                             "h264_amf",          "libx264",    "h264_vaapi"};
    return encoders;
}

// True only when the trailer, the closing and the final commit all succeeded. An unreadable first
// frame fails the export; an unreadable later one is left out.
bool ReplayExportJob::run(ReplayExportMode mode, const std::function<void(double)>& progress, QString* error) const
{
    const std::vector<ExportFrame> frames = collectFrames(*this);
    if (frames.empty())
        return failWith(error, QStringLiteral("No recorded video for ") + path);
    // Gives the recorded time of each collected frame, filled before anything is decoded and so
    // also when the export fails later.
    if (times) {
        times->clear();
        for (const ExportFrame& frame : frames)
            times->push_back(frame.record.time);
    }
    ReplayDecoder decoder;
    std::shared_ptr<VideoFrame> first;
    if (!decodeFrame(decoder, frames.front(), first))
        return failWith(error, QStringLiteral("Unable to read recorded video"));
    const bool copying = mode == ReplayExportMode::Copy;
    // The encoder is opened for one layout; frames that decode to the other are left out below.
    const AVPixelFormat pixels = first->format == Nv12 ? AV_PIX_FMT_NV12 : AV_PIX_FMT_YUV420P;
    const CameraRecorder& firstRecorder = *frames.front().recorder;
    const bool firstProRes = firstRecorder.proRes();

    bool ok = false;
    {
        // Written beside its name in the folder held since it was judged,
        // and put in its place once whole.
        const HeldFile place = this->folder ? HeldFile{this->folder, name} : holdNow(path);
        // Without a folder the temporary stays closed, and the job fails before any FFmpeg state
        // exists.
        HeldFolder::Temporary temp = place.folder ? place.folder->temporary(place.name, 0666) : HeldFolder::Temporary{};
        if (!temp.isOpen())
            return failWith(error, QStringLiteral("Export failed: ") + path);
        // Declared after temp and so destroyed before it: the output is closed while the
        // temporary's descriptor still exists.
        ClipExportFile file;
        const QByteArray target = path.toUtf8();
        // The path serves only as a name here; nothing is opened by it, as the bytes go through
        // the descriptor attached further down.
        if (avformat_alloc_output_context2(&file.format, nullptr, copying ? "mov" : "mp4", target.constData()) < 0 ||
            !file.format || !file.packet || !(file.stream = avformat_new_stream(file.format, nullptr)))
            return failWith(error, QStringLiteral("Unable to create ") + path);
        file.stream->time_base = kMilliseconds;
        bool ready = true;
        if (copying) {
            describeCopy(file.stream->codecpar, firstRecorder, first->width, first->height, first->colourSpace);
        } else {
            const std::int64_t bitRate = mode == ReplayExportMode::HighQuality ? 20000000 : 8000000;
            // Has to come before the header is written, because the header describes the stream
            // from the parameters set here.
            ready = file.openEncoder(first->width, first->height, pixels, first->colourSpace, bitRate);
            if (ready && (file.frame = av_frame_alloc())) {
                file.frame->format = pixels;
                file.frame->width = first->width;
                file.frame->height = first->height;
                ready = av_frame_get_buffer(file.frame, 32) >= 0;
            } else {
                ready = false;
            }
        }
        if (ready)
            ready = attachDescriptor(file.format, temp.fd(), true);
        // FFmpeg may replace the stream's time base here, which is why packets are rescaled when
        // written and not earlier.
        if (ready)
            file.headerWritten = avformat_write_header(file.format, nullptr) >= 0;

        std::int64_t previous = -1;
        std::vector<std::uint8_t> bytes;
        for (std::size_t j = 0; file.headerWritten && j < frames.size(); ++j) {
            if (cancel && cancel->load())
                break;
            const ExportFrame& frame = frames[j];
            const std::int64_t rounded = std::llround(frame.t);
            // The muxer needs rising times: two frames at 33.2 and 33.4 both round to 33, so the
            // second gets 34.
            const std::int64_t pts = rounded > previous ? rounded : previous + 1;
            previous = pts;
            if (j + 1 == frames.size()) {
                file.lastPts = pts;
                file.lastMs = std::max<std::int64_t>(std::llround(frame.lasts), 1);
            }
            if (copying) {
                // One stream holds one codec, so frames from a recorder using the other one are
                // left out, as are packets that cannot be read whole.
                if (frame.recorder->proRes() == firstProRes && frame.recorder->readPacket(frame.record, bytes)) {
                    if (firstProRes || jpegMarkedLimited(bytes))
                        file.copy(bytes, pts);
                    else
                        file.copy(withLimitedRangeMark(bytes), pts);
                }
            } else {
                std::shared_ptr<VideoFrame> picture;
                if (decodeFrame(decoder, frame, picture) && (picture->format == Nv12) == (pixels == AV_PIX_FMT_NV12))
                    file.encode(*picture, pts);
            }
            if (progress && j % 10 == 0)
                progress(double(j) / double(frames.size()));
        }
        if (file.encoder) {
            // A null frame tells the encoder to give out what it still holds; those packets must
            // be written before the trailer.
            avcodec_send_frame(file.encoder, nullptr);
            if (file.headerWritten)
                file.writePackets();
        }
        // The commit is reached only after a complete finish, so a file without its trailer never
        // takes the final name.
        ok = file.finish() && temp.commit();
    }
    // Reported on failure too, so it means the work has ended, not that it succeeded.
    if (progress)
        progress(1.0);
    return ok || failWith(error, QStringLiteral("Export failed: ") + path);
}

// A failed job does not stop the others. A job already cancelled ends the batch, and the jobs from
// there on appear in neither list.
ReplayExportResults exportReplayBatch(const std::vector<ReplayExportJob>& jobs)
{
    ReplayExportResults results;
    for (const ReplayExportJob& job : jobs) {
        if (job.cancel && job.cancel->load())
            break;
        QString error;
        if (job.run(ReplayExportMode::MediumQuality, {}, &error))
            results.written.push_back(job.path.toStdString());
        else
            results.errors.push_back(error.toStdString());
    }
    return results;
}

}  // namespace kvn
