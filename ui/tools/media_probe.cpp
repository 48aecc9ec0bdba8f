// Opening a media file, choosing its decoders, describing it, and telling
// whether two paths are one file.
#include "ui/tools/media_ffmpeg.h"
#include "ui/tools/media_jobs.h"

#include "outputs/encoder/ffmpeg_text.h"
#include "platform/cpu_set.h"
#include "sources/picture_budget.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>

#include <vector>

namespace kvn {

QString ffmpegErrorText(int code) { return QString::fromStdString(enc::ffmpegErrorText(code)); }

bool openMediaInput(const QString& path, AVFormatContext** input, QString* error, bool repair)
{
    *input = nullptr;
    AVDictionary* options = nullptr;
    if (repair)
        av_dict_set(&options, "fflags", "+genpts+discardcorrupt", 0);
    const QByteArray utf8 = path.toUtf8();
    int rc = avformat_open_input(input, utf8.constData(), nullptr, &options);
    // avformat_open_input leaves the entries it did not use in the dictionary, so the rest is
    // freed here on success and failure alike.
    av_dict_free(&options);
    // A failed open has already freed the context and left *input null, so there is nothing to
    // close, unlike the failure after the analysis.
    if (rc < 0) {
        if (error)
            *error = QStringLiteral("Unable to open ") + path + QStringLiteral(": ") + ffmpegErrorText(rc);
        return false;
    }
    if (repair)
        (*input)->error_recognition = 0;
    // The probe decodes a picture of each stream: none past the picture
    // budget, as an input's own probe.
    std::vector<AVDictionary*> streamOptions((*input)->nb_streams, nullptr);
    for (AVDictionary*& each : streamOptions)
        av_dict_set_int(&each, "max_pixels", budgetPixels(), 0);
    rc = avformat_find_stream_info(*input, streamOptions.data());
    // Goes over the vector, not nb_streams: the analysis can add streams to the context, and those
    // have no dictionary here.
    for (AVDictionary*& each : streamOptions)
        av_dict_free(&each);
    if (rc < 0) {
        if (error)
            *error = QStringLiteral("Unable to read ") + path + QStringLiteral(": ") + ffmpegErrorText(rc);
        // Closes and nulls *input, so a false return leaves the caller nothing to release.
        avformat_close_input(input);
        return false;
    }
    return true;
}

// On false *decoder is null. *stream can still be 0 or more then: the stream exists, but its
// decoder is missing or would not open.
bool openBestDecoder(AVFormatContext* input, AVMediaType type, int* stream, AVCodecContext** decoder)
{
    *decoder = nullptr;
    *stream = av_find_best_stream(input, type, -1, -1, nullptr, 0);
    if (*stream < 0)
        return false;
    const AVStream* st = input->streams[*stream];
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec)
        return false;
    *decoder = avcodec_alloc_context3(codec);
    if (!*decoder || avcodec_parameters_to_context(*decoder, st->codecpar) < 0) {
        avcodec_free_context(decoder);
        return false;
    }
    (*decoder)->thread_count = codecThreads();
    (*decoder)->pkt_timebase = st->time_base;
    (*decoder)->max_pixels = budgetPixels();  // a picture the stream grows to later too
    // Has to follow the settings above: the thread count, for one, is taken up while the decoder
    // opens and cannot be changed afterwards.
    if (avcodec_open2(*decoder, codec, nullptr) < 0) {
        avcodec_free_context(decoder);
        return false;
    }
    return true;
}

double containerDurationMs(const AVFormatContext* input)
{
    // FFmpeg counts this duration in microseconds: 12500000 gives 12500 ms. The "unknown" mark is
    // a negative number, so the same test turns it into 0.
    return input->duration > 0 ? double(input->duration) / 1000.0 : 0.0;
}

double streamTimeMs(const AVStream* stream, int64_t ts)
{
    // Tested before the subtraction, which would turn the mark for "missing" into an
    // ordinary-looking number.
    if (ts == AV_NOPTS_VALUE)
        return -1;
    if (stream->start_time != AV_NOPTS_VALUE)
        ts -= stream->start_time;
    // With a time base of 1/90000 and a start of 900000, a ts of 945000 leaves 45000 ticks, which
    // is 500 ms. A packet from before the start comes out negative, and reportProgress ignores it.
    return double(ts) * av_q2d(stream->time_base) * 1000.0;
}

MediaInfo probeMedia(const QString& path)
{
    AVFormatContext* input = nullptr;
    if (!openMediaInput(path, &input, nullptr, false))
        return {0, QStringLiteral("Unsupported or missing file")};
    MediaInfo result;
    result.durationMs = containerDurationMs(input);
    QStringList parts;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* st = input->streams[i];
        const AVCodecParameters* par = st->codecpar;
        const QString codec = QString::fromUtf8(avcodec_get_name(par->codec_id));
        // Cover art is stored as a video stream with this flag; it is left out so that a song is
        // not described as a video.
        if (par->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            parts << codec << QStringLiteral("%1x%2").arg(par->width).arg(par->height);
            // Both halves are tested because an unknown rate can be 0/0 or 0/1. 30000/1001 is
            // written as "29.97 fps".
            if (st->avg_frame_rate.num != 0 && st->avg_frame_rate.den != 0)
                parts << QStringLiteral("%1 fps").arg(av_q2d(st->avg_frame_rate), 0, 'f', 2);
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
            parts << QStringLiteral("%1 %2 Hz").arg(codec).arg(par->sample_rate);
        }
    }
    result.info = parts.join(QStringLiteral(", "));
    avformat_close_input(&input);
    return result;
}

namespace {

// stat follows symbolic links, so a link and its target have one identity. The outputs stay
// untouched on failure.
bool fileIdentity(const QString& path, dev_t* device, ino_t* inode)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    *device = st.st_dev;
    *inode = st.st_ino;
    return true;
}

}  // namespace

bool sameMediaFile(const QString& a, const QString& b)
{
    dev_t da = 0, db = 0;
    ino_t ia = 0, ib = 0;
    const bool hasA = fileIdentity(a, &da, &ia);
    const bool hasB = fileIdentity(b, &db, &ib);
    if (hasA && hasB)
        return da == db && ia == ib;
    if (hasA == hasB) {
        // Neither exists: the same folder and the same name.
        const QFileInfo fa(a), fb(b);
        // If /link points to /v, "/link/new.mov" and "/v/new.mov" match here. Names are compared
        // with case, and a folder that cannot be read gives false.
        return fa.fileName() == fb.fileName() && fileIdentity(fa.absolutePath(), &da, &ia) &&
               fileIdentity(fb.absolutePath(), &db, &ib) && da == db && ia == ib;
    }
    return false;  // one exists and the other does not: two files
}

}  // namespace kvn
