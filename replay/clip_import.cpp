// Decoding one imported file into the Clips recorders (import thread).
#include "replay/clip_import.h"

#include "platform/cpu_set.h"
#include "replay/audio_recorder.h"
#include "replay/camera_recorder.h"
#include "replay/replay_files.h"
#include "sources/descriptor_io.h"
#include "sources/frame_conv.h"
#include "sources/resampler_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace kvn {

namespace {

// The resampler turns all imported sound into interleaved stereo float at this rate. The next
// constant is the same rate in frames per millisecond, so the two change together.
constexpr int kImportSoundRate = 48000;
constexpr double kImportFramesPerMs = 48.0;
// Picture spacing in ms when the stream gives no average frame rate. It times pictures without a
// stamp and sets how long the last picture lasts.
constexpr double kUnknownIntervalMs = 40;

// Demuxers that open other files or addresses named inside the file.
constexpr std::string_view kReferringFormats[] = {"hls", "concat", "dash", "imf", "sdp", "rtsp", "rtp"};

// A demuxer's name can be a comma-separated list, so each entry is compared whole. For "mov,mp4",
// `at` goes 0, 4, 8 and the loop ends past the length 7. A bare substring search would also refuse
// names that merely contain one of the words.
bool refers(std::string_view names)
{
    for (std::size_t at = 0; at <= names.size();) {
        const std::size_t comma = std::min(names.find(',', at), names.size());
        const std::string_view name = names.substr(at, comma - at);
        for (std::string_view refused : kReferringFormats)
            if (name == refused)
                return true;
        at = comma + 1;
    }
    return false;
}

std::string importedName(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Stamps count in units of the stream's time base: 90000 at 1/90000 gives 1000 ms.
double msOf(std::int64_t stamp, AVRational base) { return double(stamp) * av_q2d(base) * 1000.0; }

// These formats imply full range by themselves, so the frame's own format must be asked before
// scalerFormat() maps it to the plain layout, which no longer tells.
bool fullRangeFormat(int format)
{
    return format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P || format == AV_PIX_FMT_YUVJ444P;
}

// The full-range planar formats as their plain layouts: the range is set on
// the scaler on its own.
AVPixelFormat scalerFormat(int format)
{
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        return AV_PIX_FMT_YUV444P;
    default:
        return AVPixelFormat(format);
    }
}

// The colour matrix a source picture is read with: the one rule of
// decoded pictures (sources/frame_conv.h).
int sourceMatrix(const AVFrame* frame)
{
    return frameColourSpace(*frame) == 601 ? SWS_CS_ITU601 : SWS_CS_ITU709;
}

// One file's FFmpeg state, released in one place.
struct ImportFile {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* sound = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    ResamplerInput resamplerInput;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int videoStream = -1;
    int soundStream = -1;
    int fd = -1;               // a file opened beneath its held folder
    // Stays null when the file was opened by path; FFmpeg then owns the I/O and closes it with the
    // format.
    AVIOContext* io = nullptr;  // its I/O, the format's own

    // The order matters at the end: the format may still use its I/O while closing, and the I/O
    // reads through the descriptor, so they go format, I/O, descriptor. Members never filled are
    // null or -1, which lets any failed opening step simply return.
    ~ImportFile()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&resampler);
        sws_freeContext(scaler);
        avcodec_free_context(&sound);
        avcodec_free_context(&video);
        avformat_close_input(&format);
        closeDescriptorIo(&io);
        if (fd >= 0)
            ::close(fd);
    }

    // Probes the format first and refuses the referring ones; the file is
    // then opened as that format alone, local files only.
    bool open(const std::string& path)
    {
        if (!packet || !frame)
            return false;
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        AVIOContext* probe = nullptr;
        const AVInputFormat* probed = nullptr;
        // The probe has its own I/O, closed before the real opening, and reads only enough to
        // recognise the format. The context is allocated only once the format has passed, and
        // openAs() then opens the path anew.
        const bool read = avio_open2(&probe, path.c_str(), AVIO_FLAG_READ, nullptr, &options) >= 0 &&
                          av_probe_input_buffer2(probe, &probed, path.c_str(), nullptr, 0, 0) >= 0;
        avio_closep(&probe);
        av_dict_free(&options);
        return read && probed && !refers(probed->name) && (format = avformat_alloc_context()) && openAs(path, probed);
    }

    // The file `name` beneath `folder` (no link followed), read through its
    // descriptor: the same probe and refusals, and no other file opened.
    bool openBeneath(const HeldFolder& folder, const std::string& name)
    {
        // Each step stores what it got in a member at once, so an early return leaves the cleanup
        // to the destructor.
        if (!packet || !frame || (fd = openReading(folder, name)) < 0 || !(format = avformat_alloc_context()) ||
            !attachDescriptor(format, fd, false))
            return false;
        io = format->pb;
        const AVInputFormat* probed = nullptr;
        // Probing keeps the bytes it read buffered and rewinds, so openAs() can go on with the
        // same I/O from the start. With the I/O already attached, the name is a label and a hint
        // for the probe, not something to open.
        return av_probe_input_buffer2(io, &probed, name.c_str(), nullptr, 0, 0) >= 0 && probed &&
               !refers(probed->name) && openAs(name, probed);
    }

    // `format` opened as `probed` alone.
    bool openAs(const std::string& url, const AVInputFormat* probed)
    {
        // The context owns this copy and frees it with itself, hence the av_strdup. The whitelist
        // also binds any nested format the demuxer might open.
        format->format_whitelist = av_strdup(probed->name);
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        // A picture file's name is its name, never a pattern of numbered files.
        av_dict_set(&options, "pattern_type", "none", 0);
        const int opened = avformat_open_input(&format, url.c_str(), probed, &options);
        // FFmpeg takes out the options it used and hands back the rest, so the dictionary needs
        // freeing on success and failure alike.
        av_dict_free(&options);
        return opened == 0;  // on failure FFmpeg has freed the context
    }

    // Returns null for a missing codec or any failed step: avcodec_free_context() also clears the
    // pointer, so the last return covers both outcomes. The caller owns the context.
    static AVCodecContext* openDecoder(const AVStream* stream, const AVCodec* codec)
    {
        AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (!context)
            return nullptr;
        context->thread_count = codecThreads();
        if (avcodec_parameters_to_context(context, stream->codecpar) < 0 ||
            avcodec_open2(context, codec, nullptr) < 0)
            avcodec_free_context(&context);
        return context;
    }

    // Sound is optional: on any failure soundStream goes back to -1, which no packet's index
    // matches, and the import goes on with pictures alone.
    void openSound()
    {
        const AVCodec* codec = nullptr;
        // Naming the video stream as related prefers sound from the same programme when a file
        // carries several.
        soundStream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, videoStream, &codec, 0);
        if (soundStream < 0 || !(sound = openDecoder(format->streams[soundStream], codec))) {
            soundStream = -1;
            return;
        }
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        AVChannelLayout in{};
        // A decoder may know no channels before its first frame; stereo is then assumed to get the
        // resampler built, and fitResampler() checks it against each real frame.
        if (sound->ch_layout.nb_channels > 0)
            av_channel_layout_copy(&in, &sound->ch_layout);
        else
            av_channel_layout_default(&in, 2);
        const bool made = swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_FLT, kImportSoundRate, &in,
                                              sound->sample_fmt, sound->sample_rate, 0, nullptr) == 0 &&
                          swr_init(resampler) >= 0;
        // Records what the resampler was built for, the state fitResampler() compares frames with.
        if (made)
            resamplerInput = {int(sound->sample_fmt), sound->sample_rate, in.nb_channels};
        av_channel_layout_uninit(&in);
        if (!made) {
            swr_free(&resampler);
            soundStream = -1;
        }
    }
};

// The pictures and sound of one file on their way into the recorders.
struct Importer {
    ImportFile& file;
    CameraRecorder& camera;
    // May be null. sound() uses it unchecked, because packets reach sound() only after openSound()
    // has succeeded, and that is called only when a recorder was given.
    AudioRecorder* audio;
    ImportSize target;
    double start;
    const std::atomic<bool>& cancel;
    const std::function<void(double)>& progress;
    // Start of the video stream on the file's clock. It is subtracted from picture and sound
    // stamps alike, which keeps the two in step.
    double streamStart = 0;  // S0, ms
    double interval = kUnknownIntervalMs;
    double duration = 0;
    // Times of the first and last picture the recorder took; -1 means none yet.
    double first = -1, last = -1;
    std::vector<float> samples;

    void picture(const AVFrame* f)
    {
        const AVStream* stream = file.format->streams[file.videoStream];
        std::int64_t stamp = f->best_effort_timestamp;
        if (stamp == AV_NOPTS_VALUE)
            stamp = f->pts;
        // With start 1000000, a stamp of 1500 ms and a stream start of 500 ms, the picture lands
        // at 1001000. Without a stamp, the first picture takes the start and later ones follow the
        // last by one interval.
        const double t = stamp != AV_NOPTS_VALUE ? start + msOf(stamp, stream->time_base) - streamStart
                         : last < 0              ? start
                                                 : last + interval;
        // Keeps picture times strictly rising: duplicates and steps back are dropped. Up to 1 ms
        // before the start is tolerated.
        if (t < start - 1 || t <= last)
            return;
        const ImportPlacement at = replayImportPlacement(f->width, f->height, f->sample_aspect_ratio.num,
                                                         f->sample_aspect_ratio.den, target);
        // The cached context is reused while sizes and formats stay the same and replaced when
        // they change mid-file. The old one may be freed in the call, so the result must go back
        // into the member.
        file.scaler = sws_getCachedContext(file.scaler, f->width, f->height, scalerFormat(f->format), at.width,
                                           at.height, AV_PIX_FMT_NV12, SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (!file.scaler)
            return;  // no scaler for this format: the picture is skipped
        const bool full = f->color_range == AVCOL_RANGE_JPEG || fullRangeFormat(f->format);
        // Set for every picture, because range and matrix are not among the things the cached
        // context is matched on. The output is always BT.709 in limited range.
        sws_setColorspaceDetails(file.scaler, sws_getCoefficients(sourceMatrix(f)), full ? 1 : 0,
                                 sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
        const std::size_t w = std::size_t(target.width), h = std::size_t(target.height);
        // An NV12 picture prefilled with limited-range black, luma 16 and chroma 128. The scaler
        // writes only the placed rectangle, so what lies around it stays as black bars.
        std::vector<std::uint8_t> pixels(w * h * 3 / 2, 128);
        std::fill(pixels.begin(), pixels.begin() + std::ptrdiff_t(w * h), std::uint8_t(16));
        // The chroma plane has half the rows, but each row is as wide in bytes as luma, since Cb
        // and Cr alternate. Hence y is halved and x is not; an even x is needed to begin on a Cb
        // byte.
        std::uint8_t* planes[4] = {pixels.data() + std::size_t(at.y) * w + std::size_t(at.x),
                                   pixels.data() + w * h + std::size_t(at.y / 2) * w + std::size_t(at.x), nullptr,
                                   nullptr};
        const int strides[4] = {target.width, target.width, 0, 0};
        sws_scale(file.scaler, f->data, f->linesize, 0, f->height, planes, strides);
        // A picture the recorder did not take leaves `first` and `last` alone, so the reported
        // range covers only recorded ones.
        if (!camera.pushWaiting(RecordedFrame{.pixels = std::move(pixels), .width = target.width,
                                              .height = target.height, .time = t},
                                cancel))
            return;
        last = t;
        if (first < 0)
            first = t;
        if (duration > 0 && progress)
            progress(std::clamp((t - start) / duration, 0.0, 1.0));
    }

    void sound(const AVFrame* f)
    {
        const AVStream* stream = file.format->streams[file.soundStream];
        std::int64_t stamp = f->best_effort_timestamp;
        if (stamp == AV_NOPTS_VALUE)
            stamp = f->pts;
        double t = stamp != AV_NOPTS_VALUE ? start + msOf(stamp, stream->time_base) - streamStart : start;
        if (!fitResampler(file.resampler, file.resamplerInput, *f))
            return;
        // An upper bound that includes samples the resampler still holds from earlier calls;
        // swr_convert() returns the real count.
        const int room = swr_get_out_samples(file.resampler, f->nb_samples);
        if (room <= 0)
            return;
        samples.resize(std::size_t(room) * 2);
        std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(samples.data())};
        const int got = swr_convert(file.resampler, out, room, const_cast<const std::uint8_t**>(f->extended_data),
                                    f->nb_samples);
        if (got <= 0)
            return;
        std::int64_t skip = 0;
        if (t < start) {
            // Sound from before the start is cut, not shifted: a block starting 10 ms early loses
            // its first 480 frames and the rest is placed at the start. A block lying wholly
            // before it is dropped.
            skip = std::min<std::int64_t>(std::llround((start - t) * kImportFramesPerMs), got);
            t = start;
        }
        if (skip < got)
            audio->append(samples.data() + skip * 2, got - skip, 2, t);
    }

    // Sends a packet (null: drains) and takes every frame out.
    void decode(AVCodecContext* context, const AVPacket* packet, bool video)
    {
        // A failed null packet still goes on to the loop, so whatever the decoder holds is taken
        // out. The loop ends when the decoder wants more input, is drained or fails.
        if (avcodec_send_packet(context, packet) < 0 && packet)
            return;  // a corrupt packet: its pictures are skipped
        while (avcodec_receive_frame(context, file.frame) == 0) {
            if (video)
                picture(file.frame);
            else
                sound(file.frame);
            av_frame_unref(file.frame);
        }
    }
};

}  // namespace

ImportSize replayImportSize(const std::string& size)
{
    int width = 0, height = 0;
    char rest = 0;
    // The trailing %c catches leftovers: "1920x1080" converts two fields, "1920x1080p" three and
    // is refused.
    if (std::sscanf(size.c_str(), "%dx%d%c", &width, &height, &rest) != 2)
        return {};
    // Rounded down to even, as NV12 needs, then clamped: "1921x1081" gives 1920x1080 and "0x0"
    // gives 16x16.
    return {std::clamp(width / 2 * 2, 16, 7680), std::clamp(height / 2 * 2, 16, 4320)};
}

// Fits the picture inside the target with its shape kept, centred, all values even. For 720x576
// with 16:15 pixels in 1920x1080, the scale is min(1.875, 2.5) = 1.875, giving 1440x1080 at x 240,
// y 0. A missing pixel ratio counts as square.
ImportPlacement replayImportPlacement(int width, int height, int sarNum, int sarDen, ImportSize target)
{
    const double a = sarNum < 1 || sarDen < 1 ? 1.0 : double(sarNum) / double(sarDen);
    const double W = target.width, H = target.height;
    const double scale = std::min(H / std::max(height, 1), W / (std::max(width, 1) * a));
    const auto even = [](long v) { return int(v / 2 * 2); };
    int w = even(std::lround(scale * width * a));
    int h = even(std::lround(scale * height));
    // Very narrow or flat pictures could round to 0, which the scaler cannot take, so 2 is the
    // least.
    w = std::min(w > 0 ? w : 2, target.width);
    h = std::min(h > 0 ? h : 2, target.height);
    // Halved to centre, then rounded down to even: a gap of 482 gives 241, then 240.
    return {w, h, (target.width - w) / 2 / 2 * 2, (target.height - h) / 2 / 2 * 2};
}

// Splits at '|' and trims spaces and quotes from the ends of each piece, keeping those inside.
// Pieces with nothing else in them are dropped, so an empty value gives an empty list.
std::vector<std::string> replayImportPaths(const std::string& value)
{
    std::vector<std::string> paths;
    std::size_t at = 0;
    while (at <= value.size()) {
        const std::size_t bar = std::min(value.find('|', at), value.size());
        std::string piece = value.substr(at, bar - at);
        const std::size_t from = piece.find_first_not_of(" \"");
        if (from != std::string::npos)
            paths.push_back(piece.substr(from, piece.find_last_not_of(" \"") - from + 1));
        at = bar + 1;
    }
    return paths;
}

ImportResult importClipFile(const std::string& path, CameraRecorder& camera, AudioRecorder* audio, int width,
                            int height, double startMs, const std::atomic<bool>& cancel,
                            const std::function<void(double)>& progress, const HeldFolder* folder)
{
    const std::string name = importedName(path);
    ImportFile file;
    // With a folder, `path` is the name beneath it; without one, it is opened as an ordinary path.
    if (!(folder ? file.openBeneath(*folder, path) : file.open(path)))
        return {.error = "Unable to open " + name};
    if (avformat_find_stream_info(file.format, nullptr) < 0)
        return {.error = name + ": unknown format"};
    const AVCodec* codec = nullptr;
    file.videoStream = av_find_best_stream(file.format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (file.videoStream < 0)
        return {.error = name + " has no video"};
    const AVStream* stream = file.format->streams[file.videoStream];
    if (!(file.video = ImportFile::openDecoder(stream, codec)))
        return {.error = name + ": unsupported video codec"};
    if (audio)
        file.openSound();

    Importer importer{file, camera, audio, {width, height}, startMs, cancel, progress, 0, kUnknownIntervalMs, 0, -1, -1, {}};
    if (stream->start_time != AV_NOPTS_VALUE)
        importer.streamStart = msOf(stream->start_time, stream->time_base);
    // For 30000/1001 this gives about 33.37 ms.
    if (stream->avg_frame_rate.num >= 1 && stream->avg_frame_rate.den >= 1)
        importer.interval = 1000.0 * stream->avg_frame_rate.den / stream->avg_frame_rate.num;
    // The container's duration is in microseconds. When unknown it stays 0 and picture() reports
    // no progress.
    if (file.format->duration != AV_NOPTS_VALUE && file.format->duration > 0)
        importer.duration = double(file.format->duration) / 1000.0;

    // A read error ends the loop just like the end of the file, so what was decoded up to then is
    // kept.
    while (!cancel.load() && av_read_frame(file.format, file.packet) >= 0) {
        if (file.packet->stream_index == file.videoStream)
            importer.decode(file.video, file.packet, true);
        else if (file.packet->stream_index == file.soundStream)
            importer.decode(file.sound, file.packet, false);
        av_packet_unref(file.packet);
    }
    if (cancel.load()) {
        // The recorder is finished on cancelling too, since pictures may already have been pushed.
        camera.finish();
        return {.error = "Import cancelled"};
    }
    // Decoders hold back pictures for reordering and threading; without this drain the last ones
    // would be lost. It has to come before finish().
    importer.decode(file.video, nullptr, true);
    if (file.sound)
        importer.decode(file.sound, nullptr, false);
    camera.finish();
    if (importer.first < 0)
        return {.error = name + ": no picture could be decoded"};
    // The end includes the last picture's own interval, so a file with a single picture still has
    // a length.
    return {.start = importer.first, .end = importer.last + importer.interval, .error = {}};
}

}  // namespace kvn
