// A file sink on its own, fed with packets of an encoder of the test's own.
#include "media_probe.h"
#include "outputs/encoder/sink.h"
#include "outputs/encoder/stream_list.h"
#include "session_fixture.h"

#include <sys/resource.h>
#include <csignal>
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <mutex>
#include <thread>

namespace kvn::test {

namespace {

// MJPEG pictures of 64x36 at 30 fps: every packet a keyframe.
class PacketMaker {
public:
    PacketMaker()
    {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
        context_ = avcodec_alloc_context3(codec);
        context_->width = 64;
        context_->height = 36;
        context_->pix_fmt = AV_PIX_FMT_YUVJ420P;
        context_->time_base = AVRational{1, 30};
        opened_ = avcodec_open2(context_, codec, nullptr) >= 0;
    }
    ~PacketMaker() { avcodec_free_context(&context_); }

    bool opened() const { return opened_; }

    std::shared_ptr<enc::StreamList> streams() const
    {
        auto list = std::make_shared<enc::StreamList>();
        enc::StreamInfo info;
        info.params = avcodec_parameters_alloc();
        avcodec_parameters_from_context(info.params, context_);
        info.timeBaseNum = 1;
        info.timeBaseDen = 30;
        info.video = true;
        list->streams.push_back(info);
        return list;
    }

    // Encodes picture `n` and hands its packet to the sink; the packet's size.
    int pushTo(enc::Sink& sink, std::int64_t n)
    {
        AVFrame* frame = av_frame_alloc();
        frame->width = 64;
        frame->height = 36;
        frame->format = AV_PIX_FMT_YUVJ420P;
        av_frame_get_buffer(frame, 0);
        for (int plane = 0; plane < 3; ++plane)
            for (int y = 0; y < (plane ? 18 : 36); ++y)
                std::fill_n(frame->data[plane] + y * frame->linesize[plane], plane ? 32 : 64,
                            std::uint8_t(plane ? 128 : 40 + n));
        frame->pts = n;
        int size = 0;
        if (avcodec_send_frame(context_, frame) >= 0) {
            AVPacket* packet = av_packet_alloc();
            while (avcodec_receive_packet(context_, packet) >= 0) {
                size += packet->size;
                sink.push(packet, 0, 1, 30);
                av_packet_unref(packet);
            }
            av_packet_free(&packet);
        }
        av_frame_free(&frame);
        return size;
    }

private:
    AVCodecContext* context_ = nullptr;
    bool opened_ = false;
};

// The sink with the fatal reports it makes.
struct FileSink {
    FileSink(const PacketMaker& maker, enc::SinkSpec config)
        : sink(
              1, std::move(config), maker.streams(), 30, 1,
              [this](const std::string& message, bool fatal) {
                  std::lock_guard lock(mutex);
                  (fatal ? errors : notes).push_back(message);
              },
              [] {})
    {
        sink.start();
    }
    std::vector<std::string> fatalReports()
    {
        std::lock_guard lock(mutex);
        return errors;
    }

    std::mutex mutex;
    std::vector<std::string> errors;
    std::vector<std::string> notes;
    enc::Sink sink;
};

enc::SinkSpec fileConfig(const QString& path, const std::string& format)
{
    enc::SinkSpec config;
    config.url = config.target = path.toStdString();
    enc::holdFileOf(config, config.url);
    config.format = format;
    return config;
}

// The names of the top-level boxes of an MP4 or MOV file.
std::string topLevelBoxes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::string names;
    while (file.bytesAvailable() >= 8) {
        const QByteArray head = file.read(8);
        quint64 size = (quint64(quint8(head[0])) << 24) | (quint64(quint8(head[1])) << 16)
                       | (quint64(quint8(head[2])) << 8) | quint64(quint8(head[3]));
        names += (names.empty() ? "" : " ") + head.mid(4, 4).toStdString();
        if (size < 8 || !file.seek(file.pos() + qint64(size) - 8))
            break;
    }
    return names;
}

bool waitFor(const std::function<bool()>& test)
{
    for (int i = 0; i < 300; ++i) {
        if (test())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return test();
}

}  // namespace

// A file that grows readable: what reached the sink is on disk as whole
// fragments within the flush period, while the file is still being written;
// a clean end leaves the regular form the options ask for.
TEST(SinkTest, AGrowingFileReadsBeforeItsEndAndIsRegularAfterIt)
{
    struct Case {
        const char* format;
        const char* file;
        const char* movflags;  // the finished form's, or empty
        const char* boxes;
    };
    const Case cases[] = {
        {"mp4", "v.mp4", "+faststart", "ftyp moov free mdat"},
        {"mov", "v.mov", "", "ftyp wide mdat moov"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        PacketMaker maker;
        ASSERT_TRUE(maker.opened());
        const QString path = mediaPath("sink-growing", c.file);
        enc::SinkSpec config = fileConfig(path, c.format);
        if (*c.movflags)
            config.muxerOptions["movflags"] = c.movflags;
        FileSink file(maker, config);
        for (int n = 0; n < 30; ++n)
            maker.pushTo(file.sink, n);
        EXPECT_TRUE(waitFor([&] { return videoPackets(path).size() >= 25; }))
            << "readable while it grows";
        for (int n = 30; n < 60; ++n)
            maker.pushTo(file.sink, n);
        file.sink.stop();
        file.sink.join();
        EXPECT_TRUE(file.fatalReports().empty());
        EXPECT_EQ(probeEntry(path, "v:0", "stream=nb_frames").toInt(), 60);
        EXPECT_EQ(topLevelBoxes(path), c.boxes);
        EXPECT_EQ(QFileInfo(path).dir().entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()})
            << "no temporary of the rewrite is left";
    }
}

// A growing AVI file states its frames and its length to a reader while it
// grows, as its trailer does at the end: cut before it, it is not 0 s long.
TEST(SinkTest, AGrowingAviStatesItsLengthBeforeItsEnd)
{
    PacketMaker maker;
    ASSERT_TRUE(maker.opened());
    const QString path = mediaPath("sink-avi", "v.avi");
    FileSink file(maker, fileConfig(path, "avi"));
    for (int n = 0; n < 30; ++n)
        maker.pushTo(file.sink, n);
    EXPECT_TRUE(waitFor([&] { return probeEntry(path, "v:0", "stream=nb_frames").toInt() == 30; }))
        << "its frames while it grows: " << probeEntry(path, "v:0", "stream=nb_frames").toStdString();
    EXPECT_NEAR(probeEntry(path, "v:0", "stream=duration").toDouble(), 1.0, 0.001);
    for (int n = 30; n < 60; ++n)
        maker.pushTo(file.sink, n);
    file.sink.stop();
    file.sink.join();
    EXPECT_TRUE(file.fatalReports().empty());
    EXPECT_EQ(probeEntry(path, "v:0", "stream=nb_frames").toInt(), 60);
    EXPECT_NEAR(probeEntry(path, "v:0", "stream=duration").toDouble(), 2.0, 0.001);
}

// A picture the encoder gives long after the one before, which has gone to
// the file alone by then (its length not known): the gap stays between
// them, the later one at its own time, not where the one before ended.
TEST(SinkTest, AGrowingFileKeepsTheGapBeforeALatePicture)
{
    PacketMaker maker;
    ASSERT_TRUE(maker.opened());
    const QString path = mediaPath("sink-late", "v.mp4");
    FileSink file(maker, fileConfig(path, "mp4"));
    for (int n = 0; n < 10; ++n)
        maker.pushTo(file.sink, n);
    EXPECT_TRUE(waitFor([&] { return videoPackets(path).size() == 10; })) << "the last of them written alone";
    for (int n = 20; n < 30; ++n)
        maker.pushTo(file.sink, n);
    file.sink.stop();
    file.sink.join();
    const std::vector<PacketTime> packets = videoPackets(path);
    ASSERT_EQ(packets.size(), 20u);
    const double ticks = double(packets[1].pts - packets[0].pts);
    EXPECT_EQ(std::llround(double(packets[10].pts - packets[9].pts) / ticks), 11) << "frame 20 after frame 9";
    EXPECT_EQ(std::llround(double(packets[19].pts) / ticks), 29);
}

// A file that may take nothing (a full disk fails alike): the write fails
// at the first flush, the report says how much the file keeps, and nothing
// waits for more.
TEST(SinkTest, AFullDiskEndsTheFileAndSaysWhatItKeeps)
{
    PacketMaker maker;
    ASSERT_TRUE(maker.opened());
    const QString path = mediaPath("sink-full", "full.avi");
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit none = old;
    none.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
    std::vector<std::string> reports;
    std::string status;
    {
        FileSink file(maker, fileConfig(path, "avi"));
        for (int n = 0; n < 10; ++n)
            maker.pushTo(file.sink, n);
        const bool finished = waitFor([&] { return file.sink.hasFinished(); });
        file.sink.join();
        setrlimit(RLIMIT_FSIZE, &old);
        ASSERT_TRUE(finished);
        status = file.sink.stats().status;
        reports = file.fatalReports();
    }
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(status, "Error");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.front(), path.toStdString() + ": File too large; the file keeps its first 0.0 s");
}

TEST(SinkTest, AFileAbortedMidWayKeepsWhatWasWritten)
{
    PacketMaker maker;
    ASSERT_TRUE(maker.opened());
    const QString path = mediaPath("sink-abort", "v.mov");
    enc::SinkSpec config;
    config.url = config.target = path.toStdString();
    enc::holdFileOf(config, config.url);
    config.format = "mov";
    std::mutex mutex;
    std::vector<std::string> errors;
    enc::Sink sink(
        1, config, maker.streams(), 30, 1,
        [&](const std::string& message, bool fatal) {
            std::lock_guard lock(mutex);
            if (fatal)
                errors.push_back(message);
        },
        [] {});
    sink.start();
    std::int64_t written = 0;
    for (int n = 0; n < 30; ++n)
        written += maker.pushTo(sink, n);
    for (int i = 0; i < 500 && sink.stats().bytes < written; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(sink.stats().bytes, written) << "the first second is on disk";
    for (int n = 30; n < 60; ++n)
        maker.pushTo(sink, n);
    sink.abort();
    sink.join();

    EXPECT_TRUE(sink.hasFinished());
    EXPECT_EQ(sink.stats().status, "Stopped");
    EXPECT_TRUE(errors.empty());
    const int frames = probeEntry(path, "v:0", "stream=nb_frames").toInt();
    EXPECT_GE(frames, 30) << "the file is readable up to the abort";
    EXPECT_LE(frames, 60);
}

}  // namespace kvn::test
