// The camera recorder: construction (codec choice, index load), the writer
// thread with its encoder, packet appends, trims and the readers' side.
#include "replay/camera_recorder.h"
#include "replay/jpeg_colours.h"

#include "app/log.h"
#include "platform/cpu_set.h"
#include "platform/thread_qos.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace kvn {

namespace {

// Encodes a camera's NV12 pictures and stores them as a file of packets plus an index of time,
// offset and length. Producers push into a bounded queue; the writer thread alone loads the index,
// encodes, appends and serves requested trims. Readers pick a record with lookup, step or after
// and fetch its bytes with readPacket. queueMutex_ guards the hand-over, fileMutex_ the reader and
// the replacing of files, appendMutex_ the writing descriptors and indexMutex_ the index. Where
// the last three nest, they are taken in that order, which keeps the threads from deadlocking.
constexpr double kLambdaPerStep = FF_QP2LAMBDA;  // 118

bool encoderExists(ReplayCodec codec)
{
    // Finding the name only shows that FFmpeg was built with the encoder; opening it can still
    // fail, which openEncoder deals with.
    return avcodec_find_encoder_by_name(replayCodec(codec).encoder.c_str()) != nullptr;
}

// The pixel format an encoder takes: NV12 where it can, else its first.
AVPixelFormat encoderFormat(const AVCodec* codec, ReplayCodec kind)
{
    if (kind == ReplayCodec::MotionJpeg)
        return AV_PIX_FMT_YUV420P;  // limited range, marked so (jpeg_colours.h)
    // An encoder may publish no list. NV12 is what the queue holds, so it needs no conversion.
    if (!codec->pix_fmts)
        return AV_PIX_FMT_NV12;
    for (const AVPixelFormat* f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f)
        if (*f == AV_PIX_FMT_NV12)
            return AV_PIX_FMT_NV12;
    return codec->pix_fmts[0];
}

void warn(const QString& text) { logWarning(text); }

}  // namespace

// Owns all that one encoding session needs. The pointers start null and FFmpeg's free functions
// accept that, so an attempt that failed halfway is cleaned up by the same destructor.
struct CameraRecorder::Encoder {
    AVCodecContext* context = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    // The picture size the session was opened for; openEncoder compares it to see whether the
    // session can go on.
    int width = 0, height = 0;

    ~Encoder()
    {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&context);
    }
};

// Nudges the quantiser scale towards the target rate. A packet of 250000 bytes over 0.04 s is 50
// Mbit/s; as the first one it is the average itself, and against a target of 25 a scale of 4
// becomes 4 * 2^0.15, about 4.44. Later packets weigh a tenth in the average. The interval and the
// target must be above 0, which writePackets sees to.
RateStep rateControlStep(double scale, double average, double packetBytes, double intervalSeconds,
                         double targetMbps)
{
    const double rate = packetBytes * 8.0 / intervalSeconds / 1000000.0;
    average = average > 0 ? 0.9 * average + 0.1 * rate : rate;
    // The small exponent makes the scale follow slowly instead of swinging from picture to
    // picture; a larger scale means coarser pictures and smaller packets.
    scale = std::clamp(scale * std::pow(average / targetMbps, 0.15), 2.0, 31.0);
    return {scale, average};
}

// The lowest possible lastStamp_ lets any first picture through until loadIndex finds an earlier
// recording. Camera 0 writes files that begin with "cam1".
CameraRecorder::CameraRecorder(HeldFolderPtr folder, int camera, int qualityScale, double targetMbps)
    : camera_(camera), qualityScale_(qualityScale), target_(targetMbps), folder_(std::move(folder)),
      base_("cam" + std::to_string(camera + 1)), lastStamp_(std::numeric_limits<std::int64_t>::min())
{
    const auto nonEmpty = [this](ReplayCodec codec) {
        return fileSize(*folder_, base_ + replayCodec(codec).dataExt) > 0;
    };
    // A recording already there decides the codec, so that it can be continued: ProRes data wins,
    // then MJPEG data. With neither, ProRes is taken only when no target rate is set and the
    // encoder exists.
    ReplayCodec codec = ReplayCodec::MotionJpeg;
    if (nonEmpty(ReplayCodec::ProRes))
        codec = ReplayCodec::ProRes;
    else if (target_ <= 0 && !nonEmpty(ReplayCodec::MotionJpeg) && encoderExists(ReplayCodec::ProRes))
        codec = ReplayCodec::ProRes;
    // The names must stand before the thread starts, since loadIndex reads them first thing.
    setPaths(codec);

    writer_ = std::thread([this] { writerLoop(); });
}

// The writer returns on stop_ without looking at the queue, so pictures still waiting are not
// written; finish, called before, writes them. Waking idle_ also releases callers blocked in
// pushWaiting or finish.
CameraRecorder::~CameraRecorder()
{
    {
        std::lock_guard lock(queueMutex_);
        stop_ = true;
    }
    work_.notify_all();
    idle_.notify_all();
    if (writer_.joinable())
        writer_.join();
    encoder_.reset();
    std::lock_guard files(fileMutex_);
    closeFilesAndReader();
}

// Makes the index agree with the data before anything is appended. With 1000 bytes of data, a
// record at offset 900 of length 200 ends at 1100 and is dropped, as are others at the tail until
// one fits.
void CameraRecorder::loadIndex()
{
    const std::int64_t stored = fileSize(*folder_, indexName_);
    std::vector<VideoIndexRecord> records = readVideoIndex(*folder_, indexName_);
    const std::int64_t dataSize = std::max<std::int64_t>(fileSize(*folder_, dataName_), 0);
    while (!records.empty() && records.back().offset + std::int64_t(records.back().length) > dataSize)
        records.pop_back();
    // A torn record or records past the data (a crash between the two
    // appends) are cut from the file too, so that new records follow the
    // last good one.
    if (stored > 0 && stored != std::int64_t(records.size() * sizeof(VideoIndexRecord)))
        truncateIndex(*folder_, indexName_, std::int64_t(records.size()), sizeof(VideoIndexRecord));
    // Record times are milliseconds and stamps microseconds: 40.0 becomes 40000. encode then
    // refuses pictures that are not later than the stored ones.
    if (!records.empty())
        lastStamp_ = std::llround(records.back().time * 1000.0);
    std::lock_guard index(indexMutex_);
    index_ = std::move(records);
}

// Changes the names for later opens only; descriptors already open still point to the old files,
// so fallBackToMotionJpeg closes them first.
void CameraRecorder::setPaths(ReplayCodec codec)
{
    const ReplayCodecRow& row = replayCodec(codec);
    dataName_ = base_ + row.dataExt;
    indexName_ = base_ + row.indexExt;
    codec_.store(codec);
}

// Built from codec_ instead of dataName_, because other threads may ask while the writer changes
// the names in setPaths.
std::string CameraRecorder::dataName() const { return base_ + replayCodec(codec_.load()).dataExt; }
std::string CameraRecorder::indexName() const { return base_ + replayCodec(codec_.load()).indexExt; }
std::string CameraRecorder::dataPath() const { return folder_->shown().toStdString() + "/" + dataName(); }
std::string CameraRecorder::indexPath() const { return folder_->shown().toStdString() + "/" + indexName(); }

// For a producer that must not wait for the encoder: with a limit of 3 and 3 pictures queued, the
// oldest goes, the new one enters and dropped_ rises by one.
void CameraRecorder::pushDroppingOldest(RecordedFrame frame)
{
    {
        std::lock_guard lock(queueMutex_);
        if (stop_)
            return;
        // A dropped picture's buffer is freed by the writer: returning
        // megabytes to the system is no work for the render thread.
        while (!queue_.empty() && int(queue_.size()) >= queueLimit_) {
            // Only the vector's ownership moves here, no pixels; writerLoop takes the whole list
            // and frees it outside the lock.
            discarded_.push_back(std::move(queue_.front().pixels));
            queue_.pop_front();
            dropped_.fetch_add(1);
        }
        queue_.push_back(std::move(frame));
    }
    work_.notify_one();
}

// For a producer that may wait but must lose nothing: it blocks while the queue is full. On false
// the picture was not queued.
bool CameraRecorder::pushWaiting(RecordedFrame frame, const std::atomic<bool>& cancel)
{
    {
        std::unique_lock lock(queueMutex_);
        // The writer signals idle after every picture it takes; the timeout
        // only bounds how late a cancel is seen.
        while (!stop_ && !cancel.load() && int(queue_.size()) >= queueLimit_)
            idle_.wait_for(lock, std::chrono::milliseconds(50));
        if (stop_ || cancel.load())
            return false;
        queue_.push_back(std::move(frame));
    }
    work_.notify_one();
    return true;
}

void CameraRecorder::setQueueLimit(int pictures)
{
    std::lock_guard lock(queueMutex_);
    // At least 1, since with 0 even an empty queue would count as full and pushWaiting would wait
    // until stopped or cancelled. A lower limit removes nothing itself; the next
    // pushDroppingOldest does.
    queueLimit_ = std::max(1, pictures);
}

void CameraRecorder::requestTrim(double timeMs)
{
    {
        std::lock_guard lock(queueMutex_);
        // A newer request replaces one the writer has not taken; 0 stands for none.
        trimRequest_ = timeMs;
    }
    work_.notify_one();
}

// Queues a marker of width 0 behind the pictures, past the queue limit. The writer reaches it
// after them and flushes the encoder, so packets the encoder still held are on disk too when the
// wait ends.
void CameraRecorder::finish()
{
    std::unique_lock lock(queueMutex_);
    if (stop_)
        return;
    queue_.push_back(RecordedFrame{.pixels = {}, .width = 0, .height = 0, .time = -1.0});
    work_.notify_one();
    // An empty queue alone is not enough: the marker leaves it before the flush has run, and busy_
    // covers that time.
    idle_.wait(lock, [this] { return stop_ || (queue_.empty() && !busy_); });
}

void CameraRecorder::writerLoop()
{
    setThreadQos(ThreadWorker);
    loadIndex();  // here, not on the thread that made the recorder: it grows with the recording
    std::unique_lock lock(queueMutex_);
    for (;;) {
        work_.wait(lock, [this] { return stop_ || !queue_.empty() || trimRequest_ > 0; });
        // Checked before everything else, so the destructor waits for one picture or trim at the
        // most.
        if (stop_)
            return;
        if (!discarded_.empty()) {
            std::vector<std::vector<std::uint8_t>> freed;
            // Swapped out under the lock but freed without it, so that pushing threads are not
            // held up. The new list gets room for 8 buffers at once, which spares the next drops
            // an allocation.
            freed.swap(discarded_);
            discarded_.reserve(8);
            lock.unlock();
            freed.clear();
            lock.lock();
        }
        if (trimRequest_ > 0) {
            const double cut = trimRequest_;
            // Cleared before unlocking, so that a request made during the trim is not lost.
            trimRequest_ = 0;
            lock.unlock();
            trimBefore(cut);
            lock.lock();
            // Back to the wait: a trim request can wake the loop with an empty queue, and the code
            // below takes the front without asking.
            continue;
        }
        RecordedFrame frame = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        lock.unlock();
        // The place in the queue is free as soon as the picture is taken, so pushWaiting need not
        // wait for the encoding. The second signal, after busy_ is cleared, is the one finish
        // needs.
        idle_.notify_all();
        if (frame.width > 0)
            encode(frame);
        else
            flushEncoder();
        lock.lock();
        busy_ = false;
        idle_.notify_all();
    }
}

// Called only while the index holds no records, so no recording is split over two codecs. The
// files are closed under the lock before the names change; the next append opens the MJPEG ones.
bool CameraRecorder::fallBackToMotionJpeg()
{
    std::lock_guard files(fileMutex_);
    closeFilesAndReader();
    setPaths(ReplayCodec::MotionJpeg);
    warn(QStringLiteral("Instant Replay: ProRes (VideoToolbox) unavailable, camera %1 records MJPEG").arg(camera_ + 1));
    return true;
}

// Keeps the session while the picture size stays the same and otherwise builds a new one. ProRes
// is tried first if it is the codec; when it cannot be opened and nothing is recorded yet, the
// MJPEG block below takes over in the same call.
bool CameraRecorder::openEncoder(int width, int height)
{
    if (encoder_ && encoder_->width == width && encoder_->height == height)
        return true;
    closeEncoder();
    if (proRes()) {
        const AVCodec* codec = avcodec_find_encoder_by_name(replayCodec(ReplayCodec::ProRes).encoder.c_str());
        auto attempt = std::make_unique<Encoder>();
        bool opened = false;
        if (codec && (attempt->context = avcodec_alloc_context3(codec))) {
            AVCodecContext* c = attempt->context;
            c->width = width;
            c->height = height;
            c->pix_fmt = encoderFormat(codec, ReplayCodec::ProRes);
            // One tick is a microsecond, the unit of the stamps that encode sets as pts.
            c->time_base = {1, 1000000};
            c->color_primaries = AVCOL_PRI_BT709;
            c->color_trc = AVCOL_TRC_BT709;
            c->colorspace = AVCOL_SPC_BT709;
            c->color_range = AVCOL_RANGE_MPEG;
            AVDictionary* options = nullptr;
            av_dict_set_int(&options, "profile", qualityScale_ <= 4 ? 1 : 0, 0);
            // Lets VideoToolbox encode in software where no hardware encoder is to be had.
            av_dict_set(&options, "allow_sw", "1", 0);
            av_dict_set(&options, "realtime", "1", 0);
            opened = avcodec_open2(c, codec, &options) == 0;
            // avcodec_open2 leaves the options it did not use in the dictionary, so it has to be
            // freed whether or not the opening succeeded.
            av_dict_free(&options);
        }
        if (opened) {
            encoder_ = std::move(attempt);
        } else {
            std::size_t records = 0;
            {
                std::lock_guard index(indexMutex_);
                records = index_.size();
            }
            if (records > 0)
                return false;  // a ProRes recording cannot switch codecs
            fallBackToMotionJpeg();
        }
    }
    if (!encoder_) {
        const AVCodec* codec = avcodec_find_encoder_by_name(replayCodec(ReplayCodec::MotionJpeg).encoder.c_str());
        if (!codec)
            return false;
        auto attempt = std::make_unique<Encoder>();
        attempt->context = avcodec_alloc_context3(codec);
        if (!attempt->context)
            return false;
        AVCodecContext* c = attempt->context;
        c->width = width;
        c->height = height;
        // BT.601 limited range, which FFmpeg's encoder marks in every
        // picture ("CS=ITU601") and its decoder reads back as such.
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        // FFmpeg's MJPEG encoder refuses limited-range YUV unless the compliance level is lowered
        // to unofficial.
        c->strict_std_compliance = FF_COMPLIANCE_UNOFFICIAL;
        c->color_range = AVCOL_RANGE_MPEG;
        c->colorspace = AVCOL_SPC_BT470BG;
        c->color_primaries = AVCOL_PRI_BT709;
        c->color_trc = AVCOL_TRC_BT709;
        c->time_base = {1, 1000000};
        // Makes the encoder work from a given quantiser scale instead of a bit rate. The scale is
        // passed in lambda units: 4 becomes 4 * 118 = 472.
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->global_quality = int(std::lround(qualityScale_ * kLambdaPerStep));
        c->thread_count = codecThreads(2);
        // Slices share out one picture among the threads, so no pictures are held back as they
        // would be with frame threads.
        c->thread_type = FF_THREAD_SLICE;
        if (avcodec_open2(c, codec, nullptr) != 0)
            return false;
        encoder_ = std::move(attempt);
    }
    Encoder& e = *encoder_;
    e.width = width;
    e.height = height;
    e.frame = av_frame_alloc();
    e.packet = av_packet_alloc();
    // A session without its frame, packet or buffer is not kept, so the next picture tries from
    // the start.
    if (!e.frame || !e.packet) {
        encoder_.reset();
        return false;
    }
    e.frame->format = e.context->pix_fmt;
    e.frame->width = width;
    e.frame->height = height;
    if (av_frame_get_buffer(e.frame, 32) < 0) {
        encoder_.reset();
        return false;
    }
    // encode fills these three formats itself; any other needs a scaler from NV12.
    const AVPixelFormat f = e.context->pix_fmt;
    if (f != AV_PIX_FMT_NV12 && f != AV_PIX_FMT_YUVJ420P && f != AV_PIX_FMT_YUV420P)
        e.scaler = sws_getContext(width, height, AV_PIX_FMT_NV12, width, height, f, SWS_BILINEAR, nullptr, nullptr,
                                  nullptr);
    return true;
}

void CameraRecorder::closeEncoder() { encoder_.reset(); }

void CameraRecorder::flushEncoder()
{
    if (!encoder_)
        return;
    // A null frame tells the encoder that the input has ended, and it gives out what it held back.
    // It takes no further pictures after that, so it is closed and the next picture opens a new
    // one.
    avcodec_send_frame(encoder_->context, nullptr);
    writePackets();
    closeEncoder();
}

void CameraRecorder::encode(const RecordedFrame& frame)
{
    const int w = frame.width, h = frame.height;
    // NV12 takes one and a half bytes a pixel: 1920 by 1080 needs 3110400 bytes. A smaller buffer
    // would be read past its end below.
    if (w < 2 || h < 2 || frame.pixels.size() < std::size_t(w) * std::size_t(h) * 3 / 2)
        return;
    const std::int64_t stamp = std::llround(frame.time * 1000.0);
    // Stamps must rise strictly, as the index is searched by halving. A picture that is not later
    // is left out, and one more than 1000000 microseconds (1 s) behind is reported once.
    if (stamp <= lastStamp_) {
        if (!warnedClock_ && lastStamp_ - stamp > 1000000)
            warn(QStringLiteral("Instant Replay: camera %1's clock is behind its recording; pictures wait for it")
                     .arg(camera_ + 1));
        warnedClock_ = warnedClock_ || lastStamp_ - stamp > 1000000;
        return;
    }
    // The encoder may still hold a reference to the frame's buffer from the last picture; making
    // it writable gives a new buffer then, so that picture is not overwritten.
    if (!openEncoder(w, h) || av_frame_make_writable(encoder_->frame) < 0)
        return;
    AVFrame* f = encoder_->frame;
    const std::uint8_t* luma = frame.pixels.data();
    // The interleaved Cb and Cr rows follow the luma plane directly, at half the height and the
    // same stride.
    const std::uint8_t* chroma = luma + std::size_t(w) * std::size_t(h);
    if (encoder_->scaler) {
        const std::uint8_t* planes[2] = {luma, chroma};
        const int strides[2] = {w, w};
        sws_scale(encoder_->scaler, planes, strides, 0, h, f->data, f->linesize);
    } else if (encoder_->context->codec_id == AV_CODEC_ID_MJPEG) {
        nv12Bt709ToI420Bt601(luma, chroma, w, h, f->data[0], f->linesize[0], f->data[1], f->linesize[1], f->data[2],
                             f->linesize[2]);
    } else {
        // Copied row by row because FFmpeg pads its rows: linesize can be larger than the width.
        for (int y = 0; y < h; ++y)
            std::memcpy(f->data[0] + std::ptrdiff_t(y) * f->linesize[0], luma + std::size_t(y) * w, std::size_t(w));
        if (f->format == AV_PIX_FMT_NV12) {
            for (int y = 0; y < h / 2; ++y)
                std::memcpy(f->data[1] + std::ptrdiff_t(y) * f->linesize[1], chroma + std::size_t(y) * w,
                            std::size_t(w));
        } else {
            // Planar formats want Cb and Cr apart: the even bytes of a row go to the first plane,
            // the odd ones to the second.
            for (int y = 0; y < h / 2; ++y) {
                const std::uint8_t* row = chroma + std::size_t(y) * w;
                std::uint8_t* cb = f->data[1] + std::ptrdiff_t(y) * f->linesize[1];
                std::uint8_t* cr = f->data[2] + std::ptrdiff_t(y) * f->linesize[2];
                for (int x = 0; x < w / 2; ++x) {
                    cb[x] = row[2 * x];
                    cr[x] = row[2 * x + 1];
                }
            }
        }
    }
    lastStamp_ = stamp;
    f->pts = stamp;
    // The encoder takes the scale from the frame, so this is where a change made by writePackets
    // reaches the next picture.
    f->quality = encoder_->context->global_quality;
    if (avcodec_send_frame(encoder_->context, f) == 0)
        writePackets();
}

void CameraRecorder::writePackets()
{
    Encoder& e = *encoder_;
    // One picture sent may yield no packet or several, so packets are taken until the encoder has
    // none left.
    while (avcodec_receive_packet(e.context, e.packet) == 0) {
        const std::int64_t stamp = e.packet->pts;
        // Rate control needs a target and works for MJPEG only. It measures from packet to packet,
        // so the first one just sets the starting time.
        if (target_ > 0 && !proRes()) {
            if (lastPacketTime_ > 0 && lastPacketTime_ < stamp) {
                // A pause counts as half a second at most: 250000 bytes after 10 s are taken as 4
                // Mbit/s, not 0.2, which would pull the average down and the quality up too far.
                const double interval = std::min(double(stamp - lastPacketTime_) / 1000000.0, 0.5);
                const RateStep next = rateControlStep(currentScale_, averageRate_, e.packet->size, interval, target_);
                currentScale_ = next.scale;
                averageRate_ = next.average;
                e.context->global_quality = int(std::lround(currentScale_ * kLambdaPerStep));
            }
            lastPacketTime_ = stamp;
        }
        appendPacket(e.packet->data, e.packet->size, stamp);
        av_packet_unref(e.packet);
    }
}

// The caller holds fileMutex_. appendMutex_ is taken here, which is why deleteVideo, already
// holding it, calls closeFiles and closes the reader itself.
void CameraRecorder::closeFilesAndReader()
{
    {
        std::lock_guard lock(appendMutex_);
        closeFiles();
    }
    if (reader_ >= 0)
        ::close(reader_);
    reader_ = -1;
}

// The caller holds appendMutex_. With -1 set, the next appendPacket opens the files again under
// the names then in force.
void CameraRecorder::closeFiles()
{
    if (dataFd_ >= 0)
        ::close(dataFd_);
    if (indexFd_ >= 0)
        ::close(indexFd_);
    dataFd_ = indexFd_ = -1;
}


// Writes the packet first and its record second, so that a crash in between leaves bytes without a
// record, which no reader looks for, and not a record without its bytes.
void CameraRecorder::appendPacket(const std::uint8_t* data, int size, std::int64_t stamp)
{
    if (size <= 0)
        return;
    std::lock_guard lock(appendMutex_);
    if (dataFd_ < 0) {
        dataFd_ = openAppending(*folder_, dataName_);
        if (dataFd_ >= 0)
            indexFd_ = openAppending(*folder_, indexName_);
        if (dataFd_ < 0) {
            if (!warnedWrite_)
                warn(QStringLiteral("Instant Replay: cannot write %1: %2")
                         .arg(QString::fromStdString(dataPath()), QString::fromUtf8(std::strerror(errno))));
            warnedWrite_ = true;
            return;
        }
    }
    if (indexFd_ < 0)
        return;
    // The file's real size gives the packet's offset, and the length to go back to if the write
    // fails.
    struct stat info {};
    if (::fstat(dataFd_, &info) != 0)
        return;
    const VideoIndexRecord record{double(stamp) / 1000.0, std::int64_t(info.st_size), std::uint32_t(size), 0};
    // A failed append (a full disk) is taken back, so that the files never
    // hold a torn packet or a record without its packet.
    bool written = writeFully(dataFd_, data, std::size_t(size));
    if (!written) {
        ::ftruncate(dataFd_, info.st_size);
    } else {
        struct stat indexInfo {};
        const bool sized = ::fstat(indexFd_, &indexInfo) == 0;
        written = sized && writeFully(indexFd_, &record, sizeof record);
        if (!written && sized)
            ::ftruncate(indexFd_, indexInfo.st_size);
    }
    if (!written) {
        if (!warnedWrite_)
            warn(QStringLiteral("Instant Replay: camera %1 cannot append to %2: %3")
                     .arg(camera_ + 1)
                     .arg(QString::fromStdString(dataPath()), QString::fromUtf8(std::strerror(errno))));
        warnedWrite_ = true;
        return;
    }
    warnedWrite_ = false;
    std::lock_guard index(indexMutex_);
    // Only a later time enters the index, so that the searches by time stay valid.
    if (index_.empty() || record.time > index_.back().time)
        index_.push_back(record);
}

// Drops whole packets in front of the first record at or after timeMs: with records at 0, 40 and
// 80 ms, a time of 50 keeps from 80 on. Both codecs code each picture by itself, so any record can
// become the first.
void CameraRecorder::trimBefore(double timeMs)
{
    std::vector<VideoIndexRecord> kept;
    {
        std::lock_guard index(indexMutex_);
        const auto first = std::lower_bound(index_.begin(), index_.end(), timeMs,
                                            [](const VideoIndexRecord& r, double t) { return r.time < t; });
        kept.assign(first, index_.end());
    }
    // With no record left to keep, or the first kept one already at the start of the data, there
    // is nothing to cut.
    if (kept.empty() || kept.front().offset <= 0)
        return;
    std::lock_guard files(fileMutex_);
    // Open descriptors could go on pointing to the old file; closed ones are opened again by name.
    // fileMutex_ keeps readPacket out until the index fits the file again.
    closeFilesAndReader();
    const std::int64_t cut = kept.front().offset;
    const TrimResult result = dropFileHead(*folder_, dataName_, cut);
    if (result == TrimResult::Failed) {
        warn(QStringLiteral("Instant Replay: camera %1 could not free its oldest recording").arg(camera_ + 1));
        return;
    }
    // A copied file begins at the cut, so with a cut of 4000 the offset 5000 becomes 1000.
    // Otherwise the old offsets still hold.
    if (result == TrimResult::Copied)
        for (VideoIndexRecord& record : kept)
            record.offset -= cut;
    if (!writeVideoIndex(*folder_, indexName_, kept))
        warn(QStringLiteral("Instant Replay: camera %1 could not rewrite its index").arg(camera_ + 1));
    std::lock_guard index(indexMutex_);
    index_ = std::move(kept);
}

// Takes all three locks for the whole deletion, so that no append or read meets files and index
// that disagree. lastStamp_ stays, so later pictures must still be newer than the deleted ones.
void CameraRecorder::deleteVideo()
{
    std::lock_guard files(fileMutex_);
    std::lock_guard append(appendMutex_);
    std::lock_guard index(indexMutex_);
    closeFiles();
    if (reader_ >= 0) {
        ::close(reader_);
        reader_ = -1;
    }
    folder_->remove(QString::fromStdString(dataName_));
    folder_->remove(QString::fromStdString(indexName_));
    index_.clear();
}

// Finds the picture on show at a time, the last one at or before it: with records at 0, 40 and 80
// ms, 50 gives 40. A time before the first record gives the first; false means an empty index
// only.
bool CameraRecorder::lookup(double timeMs, VideoIndexRecord& record) const
{
    std::lock_guard index(indexMutex_);
    if (index_.empty())
        return false;
    auto after = std::upper_bound(index_.begin(), index_.end(), timeMs,
                                  [](double t, const VideoIndexRecord& r) { return t < r.time; });
    record = after == index_.begin() ? index_.front() : *(after - 1);
    return true;
}

bool CameraRecorder::step(double timeMs, int n, double& result) const
{
    std::lock_guard index(indexMutex_);
    if (index_.empty())
        return false;
    const auto notAbove = std::upper_bound(index_.begin(), index_.end(), timeMs,
                                           [](double t, const VideoIndexRecord& r) { return t < r.time; });
    // Counts n records from the one on show and stops at either end: with records at 0, 40 and 80
    // ms, 50 and n = 1 give 80, n = -1 gives 0 and n = 5 still gives 80.
    const std::int64_t k = std::clamp<std::int64_t>(std::int64_t(notAbove - index_.begin()) - 1 + n, 0,
                                                    std::int64_t(index_.size()) - 1);
    result = index_[std::size_t(k)].time;
    return true;
}

bool CameraRecorder::after(double timeMs, VideoIndexRecord& record) const
{
    std::lock_guard index(indexMutex_);
    if (index_.empty())
        return false;
    const auto later = std::upper_bound(index_.begin(), index_.end(), timeMs,
                                        [](double t, const VideoIndexRecord& r) { return t < r.time; });
    // Strictly later, so 40 gives 80 and not itself. Past the end the last record comes back with
    // true, so a caller has to compare the times to notice the end.
    record = later == index_.end() ? index_.back() : *later;
    return true;
}

bool CameraRecorder::readPacket(const VideoIndexRecord& record, std::vector<std::uint8_t>& packet)
{
    // Held for the whole read, since a trim closes reader_ and may replace the file under it.
    std::lock_guard files(fileMutex_);
    if (reader_ < 0)
        reader_ = openReading(*folder_, dataName_);
    if (reader_ < 0)
        return false;
    packet.resize(record.length);
    std::size_t done = 0;
    while (done < record.length) {
        // pread can return less than asked, so it goes on from where it stopped. The end of the
        // file before the full length counts as a failure, and the packet is then only partly
        // filled.
        const ssize_t n = ::pread(reader_, packet.data() + done, record.length - done, record.offset + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

double CameraRecorder::firstTime() const
{
    std::lock_guard index(indexMutex_);
    // 0 stands for an empty index, which is also what callers see until the writer has run
    // loadIndex.
    return index_.empty() ? 0.0 : index_.front().time;
}

double CameraRecorder::lastTime() const
{
    std::lock_guard index(indexMutex_);
    return index_.empty() ? 0.0 : index_.back().time;
}

std::size_t CameraRecorder::recordCount() const
{
    std::lock_guard index(indexMutex_);
    return index_.size();
}

}  // namespace kvn
