// Re-encoding a file as a QuickTime MOV of ProRes video and 16-bit PCM audio.
#include "platform/cpu_set.h"
#include "sources/resampler_fit.h"
#include "ui/tools/media_ffmpeg.h"
#include "ui/tools/media_jobs.h"

#include <string_view>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace kvn {

namespace {

// Tried in this order; one missing from this build is skipped.
const char* const kProResEncoders[] = {"prores_videotoolbox", "prores_aw", "prores_ks"};

// The encoders accept different layouts, so the format depends on both arguments. Profiles from 4
// up get a 4:4:4 format and lower ones 4:2:2: profile 3 gives P210LE for VideoToolbox and
// YUV422P10LE for the other two.
AVPixelFormat proResPixelFormat(const char* encoder, int profile)
{
    const bool alpha = profile >= 4;
    if (std::string_view(encoder) == "prores_videotoolbox")
        return alpha ? AV_PIX_FMT_AYUV64LE : AV_PIX_FMT_P210LE;
    return alpha ? AV_PIX_FMT_YUV444P10LE : AV_PIX_FMT_YUV422P10LE;
}

// Owns the FFmpeg objects of one conversion, so that convertToProRes can return at any step and
// leave the cleanup to the destructor. Packets flow from decode() to encodePicture() or
// encodeAudio(), and from there through writePackets() into the file.
struct ProResJob {
    AVFormatContext* input = nullptr;
    AVFormatContext* output = nullptr;
    AVCodecContext* videoDec = nullptr;
    AVCodecContext* audioDec = nullptr;
    AVCodecContext* videoEnc = nullptr;
    AVCodecContext* audioEnc = nullptr;
    AVStream* videoOut = nullptr;
    AVStream* audioOut = nullptr;
    int videoIn = -1;
    int audioIn = -1;
    AVPacket* packet = nullptr;
    AVPacket* encoded = nullptr;
    AVFrame* decoded = nullptr;
    AVFrame* picture = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    // The input format the resampler was set up for; encodeAudio() hands it to fitResampler() with
    // each frame.
    ResamplerInput resamplerInput;
    // The pts of the next picture, in ticks of one frame duration. The samples counter below does
    // the same for audio, in ticks of one sample.
    int64_t pictures = 0;
    int64_t samples = 0;
    double durationMs = 0;
    // Zero until the output reports an I/O error, then that negative code. It stops the read loop
    // and keeps the trailer from being written.
    int writeError = 0;
    // Borrowed from the caller and dereferenced without a check, so it must be set before the
    // first picture is encoded.
    const JobProgress* progress = nullptr;

    // Copes with a half-built job, since the FFmpeg free functions used here accept null pointers.
    // The output's I/O handle is closed before its context is freed, because
    // avformat_free_context() does not close it.
    ~ProResJob()
    {
        swr_free(&resampler);
        sws_freeContext(scaler);
        av_frame_free(&picture);
        av_frame_free(&decoded);
        av_packet_free(&encoded);
        av_packet_free(&packet);
        avcodec_free_context(&videoEnc);
        avcodec_free_context(&audioEnc);
        avcodec_free_context(&videoDec);
        avcodec_free_context(&audioDec);
        if (output) {
            avio_closep(&output->pb);
            avformat_free_context(output);
        }
        avformat_close_input(&input);
    }

    bool openVideoEncoder(int profile)
    {
        AVRational rate = av_guess_frame_rate(input, input->streams[videoIn], nullptr);
        // A rate of zero would give an unusable time base when inverted, so an unknown rate
        // becomes 30000/1001, with ticks of 1001/30000 second.
        if (rate.num == 0)
            rate = {30000, 1001};
        for (const char* name : kProResEncoders) {
            const AVCodec* codec = avcodec_find_encoder_by_name(name);
            if (!codec)
                continue;
            AVCodecContext* enc = avcodec_alloc_context3(codec);
            if (!enc)
                continue;
            enc->width = videoDec->width;
            enc->height = videoDec->height;
            enc->pix_fmt = proResPixelFormat(name, profile);
            enc->time_base = av_inv_q(rate);
            enc->framerate = rate;
            enc->sample_aspect_ratio = videoDec->sample_aspect_ratio;
            const std::string_view which(name);
            // prores_aw reads the profile from the public context field, the other encoders from a
            // private option of their own.
            if (which == "prores_aw")
                enc->profile = profile;
            else
                av_opt_set_int(enc->priv_data, "profile", profile, 0);
            if (which == "prores_videotoolbox")
                av_opt_set_int(enc->priv_data, "allow_sw", 1, 0);
            else
                av_opt_set(enc->priv_data, "vendor", "apl0", 0);
            // MOV keeps codec headers in the file header rather than in the packets. The flag has
            // to be set before avcodec_open2(), which prepares that data.
            if (output->oformat->flags & AVFMT_GLOBALHEADER)
                enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
            enc->thread_count = codecThreads();
            if (avcodec_open2(enc, codec, nullptr) >= 0) {
                videoEnc = enc;
                return true;
            }
            // An encoder that is present but refuses to open, such as a hardware one, is freed
            // here and the next name gets its turn.
            avcodec_free_context(&enc);
        }
        return false;
    }

    bool openAudioEncoder()
    {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
        audioEnc = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (!audioEnc)
            return false;
        audioEnc->sample_rate = audioDec->sample_rate;
        audioEnc->sample_fmt = AV_SAMPLE_FMT_S16;
        // Without a channel count from the decoder, the encoder is opened as stereo.
        if (audioDec->ch_layout.nb_channels > 0)
            av_channel_layout_copy(&audioEnc->ch_layout, &audioDec->ch_layout);
        else
            audioEnc->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
        audioEnc->time_base = {1, audioDec->sample_rate};
        return avcodec_open2(audioEnc, codec, nullptr) >= 0;
    }

    // Every packet the encoder gives, into the file; a refused write ends the job.
    void writePackets(AVCodecContext* enc, AVStream* stream)
    {
        while (avcodec_receive_packet(enc, encoded) >= 0) {
            // The muxer may replace the stream's time base when the header is written, so
            // timestamps are converted per packet. Picture 30 at 1001/30000 becomes 30030 in a
            // stream that counts in 1/30000.
            av_packet_rescale_ts(encoded, enc->time_base, stream->time_base);
            encoded->stream_index = stream->index;
            // Only an error of the output itself is recorded. A packet the muxer rejects for
            // another reason leaves writeError at zero and the job goes on.
            if (av_interleaved_write_frame(output, encoded) < 0 && output->pb->error < 0)
                writeError = output->pb->error;
            av_packet_unref(encoded);
        }
    }

    void encodePicture(AVFrame* frame)
    {
        // Reuses the scaler while the source size and format stay the same and rebuilds it when
        // they change, so a source that switches size midway still fits the encoder's fixed size.
        scaler = sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format),
                                      videoEnc->width, videoEnc->height, videoEnc->pix_fmt, SWS_BICUBIC, nullptr,
                                      nullptr, nullptr);
        // The encoder may still hold a reference to the previous picture's buffer; this gives the
        // frame a buffer of its own before it is overwritten.
        if (!scaler || av_frame_make_writable(picture) < 0)
            return;
        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, picture->data, picture->linesize);
        // Pictures are numbered in sequence, so the output has a constant frame rate. The source
        // timestamp serves only the progress report.
        picture->pts = pictures++;
        reportProgress(*progress, streamTimeMs(input->streams[videoIn], frame->best_effort_timestamp), durationMs);
        if (avcodec_send_frame(videoEnc, picture) >= 0)
            writePackets(videoEnc, videoOut);
    }

    void encodeAudio(AVFrame* frame)
    {
        AVFrame* out = av_frame_alloc();
        if (!out)
            return;
        out->format = audioEnc->sample_fmt;
        out->sample_rate = audioEnc->sample_rate;
        av_channel_layout_copy(&out->ch_layout, &audioEnc->ch_layout);
        if (!fitResampler(resampler, resamplerInput, *frame)) {
            av_frame_free(&out);
            return;
        }
        // This is an upper bound that includes samples held in the resampler. The frame is
        // allocated for it and then cut to the number really made.
        out->nb_samples = swr_get_out_samples(resampler, frame->nb_samples);
        if (out->nb_samples > 0 && av_frame_get_buffer(out, 0) >= 0) {
            const int made = swr_convert(resampler, out->data, out->nb_samples,
                                         const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
            if (made > 0) {
                out->nb_samples = made;
                // The pts is taken before the counter moves on: two frames of 1024 samples start
                // at 0 and 1024. Silence is not inserted for gaps in the source.
                out->pts = samples;
                samples += made;
                if (avcodec_send_frame(audioEnc, out) >= 0)
                    writePackets(audioEnc, audioOut);
            }
        }
        av_frame_free(&out);
    }

    // One packet can yield no frame or several, so this drains the decoder until it asks for more
    // input or reports its end. The same loop serves the final flush.
    void decode(AVCodecContext* dec, bool video)
    {
        while (avcodec_receive_frame(dec, decoded) >= 0) {
            if (video)
                encodePicture(decoded);
            else
                encodeAudio(decoded);
            av_frame_unref(decoded);
        }
    }
};

void proresFail(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

}  // namespace

bool convertToProRes(const QString& source, const QString& destination, int profile,
                     const std::atomic<bool>& cancel, const JobProgress& progress, QString* error)
{
    ProResJob j;
    j.progress = &progress;
    if (!openMediaInput(source, &j.input, error, false))
        return false;
    const bool video = openBestDecoder(j.input, AVMEDIA_TYPE_VIDEO, &j.videoIn, &j.videoDec);
    const bool audio = openBestDecoder(j.input, AVMEDIA_TYPE_AUDIO, &j.audioIn, &j.audioDec);
    // One kind of stream is enough; the missing kind is skipped in each step below.
    if (!video && !audio) {
        proresFail(error, QStringLiteral("No audio or video stream"));
        return false;
    }
    const QByteArray dest = destination.toUtf8();
    if (avformat_alloc_output_context2(&j.output, nullptr, "mov", dest.constData()) < 0 || !j.output) {
        proresFail(error, QStringLiteral("Unable to create ") + destination);
        return false;
    }
    // Both encoders are opened before avio_open(), so a failure here leaves an existing
    // destination file untouched.
    if (video) {
        if (!j.openVideoEncoder(profile)) {
            proresFail(error, QStringLiteral("Unable to open the ProRes encoder"));
            return false;
        }
        j.videoOut = avformat_new_stream(j.output, nullptr);
        avcodec_parameters_from_context(j.videoOut->codecpar, j.videoEnc);
        j.videoOut->time_base = j.videoEnc->time_base;
    }
    if (audio) {
        if (!j.openAudioEncoder()) {
            proresFail(error, QStringLiteral("Unable to open the PCM encoder"));
            return false;
        }
        j.audioOut = avformat_new_stream(j.output, nullptr);
        avcodec_parameters_from_context(j.audioOut->codecpar, j.audioEnc);
        j.audioOut->time_base = j.audioEnc->time_base;
    }
    if (avio_open(&j.output->pb, dest.constData(), AVIO_FLAG_WRITE) < 0) {
        proresFail(error, QStringLiteral("Unable to write ") + destination);
        return false;
    }
    // The header describes the streams, so their codec parameters must be filled in by now, and no
    // packet may be written earlier.
    if (avformat_write_header(j.output, nullptr) < 0) {
        proresFail(error, QStringLiteral("Unable to write header"));
        return false;
    }
    // One picture buffer, in the encoder's size and format, is reused for the whole video.
    if (video) {
        j.picture = av_frame_alloc();
        j.picture->format = j.videoEnc->pix_fmt;
        j.picture->width = j.videoEnc->width;
        j.picture->height = j.videoEnc->height;
        if (av_frame_get_buffer(j.picture, 32) < 0) {
            proresFail(error, QStringLiteral("Unable to open the ProRes encoder"));
            return false;
        }
    }
    if (audio && swr_alloc_set_opts2(&j.resampler, &j.audioEnc->ch_layout, AV_SAMPLE_FMT_S16,
                                     j.audioEnc->sample_rate, &j.audioDec->ch_layout, j.audioDec->sample_fmt,
                                     j.audioDec->sample_rate, 0, nullptr) >= 0 &&
        swr_init(j.resampler) >= 0)
        j.resamplerInput = {int(j.audioDec->sample_fmt), j.audioDec->sample_rate, j.audioDec->ch_layout.nb_channels};
    j.durationMs = containerDurationMs(j.input);
    j.packet = av_packet_alloc();
    j.encoded = av_packet_alloc();
    j.decoded = av_frame_alloc();
    // Cancel and write errors are looked at once per packet. Packets of streams other than the two
    // chosen are read and dropped.
    while (!cancel.load() && !j.writeError) {
        if (av_read_frame(j.input, j.packet) < 0)
            break;
        if (video && j.packet->stream_index == j.videoIn) {
            if (avcodec_send_packet(j.videoDec, j.packet) >= 0)
                j.decode(j.videoDec, true);
        } else if (audio && j.packet->stream_index == j.audioIn) {
            if (avcodec_send_packet(j.audioDec, j.packet) >= 0)
                j.decode(j.audioDec, false);
        }
        av_packet_unref(j.packet);
    }
    // Tested before writeError, so a cancelled job is reported as cancelled even if a write failed
    // too. The partial file is closed by the destructor, not deleted.
    if (cancel.load()) {
        proresFail(error, QStringLiteral("Cancelled"));  // no flush and no trailer
        return false;
    }
    int rc = j.writeError;
    if (!rc) {
        if (video) {
            // The order matters: a null packet makes the decoder release the frames it holds,
            // these go through the encoder, and only then does a null frame make the encoder
            // release its last packets.
            avcodec_send_packet(j.videoDec, nullptr);
            j.decode(j.videoDec, true);
            avcodec_send_frame(j.videoEnc, nullptr);
            j.writePackets(j.videoEnc, j.videoOut);
        }
        if (audio) {
            avcodec_send_packet(j.audioDec, nullptr);
            j.decode(j.audioDec, false);
            avcodec_send_frame(j.audioEnc, nullptr);
            j.writePackets(j.audioEnc, j.audioOut);
        }
        // The flush can set writeError as well, so it is checked again. The trailer holds the MOV
        // index and needs both streams to be complete.
        rc = j.writeError ? j.writeError : av_write_trailer(j.output);
    }
    // Closing writes out what is still buffered, so a full disk may show up only here. It also
    // clears the pointer, which keeps the destructor from closing it twice.
    if (rc >= 0)
        rc = avio_closep(&j.output->pb);
    if (rc < 0) {
        proresFail(error, QStringLiteral("Unable to write ") + destination);
        return false;
    }
    if (progress)
        progress(1.0);
    return true;
}

}  // namespace kvn
