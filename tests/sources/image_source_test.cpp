#include "gif_writer.h"
#include "source_test_support.h"
#include "sources/animation_stream.h"
#include "sources/image_source.h"
#include "support/test_env.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>

namespace kvn {

using test::makeInput;
using test::pictureOf;

namespace {
constexpr qint64 kT0 = 1'700'000'000'000;
}  // namespace

struct ImageFixture : ::testing::Test {
    QString folder = test::freshFolder("images");
    QString path = folder + "/picture.png";
    std::vector<SourceInfo> reports;
    std::unique_ptr<ImageSource> source;

    void make()
    {
        InputState input = makeInput("Image");
        input.source.path = path.toStdString();
        source = std::make_unique<ImageSource>(input);
        source->onInfo = [this](const SourceInfo& info) { reports.push_back(info); };
    }

    // Waits for the loader thread the last start or tick began.
    void settle()
    {
        if (source->loader.joinable())
            source->loader.join();
    }

    static void writePng(const QString& file, QSize size, QColor colour, qint64 mtimeMs)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(file, "PNG"));
        setMtime(file, mtimeMs);
    }

    static void setMtime(const QString& file, qint64 mtimeMs)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::fromMSecsSinceEpoch(mtimeMs), QFileDevice::FileModificationTime));
    }

    std::int64_t serial() const { return source->feed->serial.load(); }
};

TEST_F(ImageFixture, AStillIsDeliveredOnceWithItsSize)
{
    writePng(path, {40, 30}, Qt::red, kT0);
    make();
    source->start();
    settle();
    EXPECT_EQ(serial(), 1);
    EXPECT_EQ(pictureOf(*source).pixel(0, 0), qRgb(255, 0, 0));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].width, 40);
    EXPECT_EQ(reports[0].height, 30);
    EXPECT_TRUE(reports[0].clearError);

    for (double now = 0; now < 3000; now += 40)
        source->tick(now, makeInput("Image"));
    settle();
    EXPECT_EQ(serial(), 1);
}

TEST_F(ImageFixture, AnUnreadableFileReportsAnErrorAndDeliversNothing)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a picture");
    f.close();
    make();
    source->start();
    settle();
    EXPECT_EQ(serial(), 0);
    EXPECT_EQ(source->feed->latestFrame(), nullptr);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].error, "Unable to load image");
}

TEST_F(ImageFixture, AnOverwrittenFileIsReloadedAfterTwoAgreeingLooks)
{
    writePng(path, {40, 30}, Qt::red, kT0);
    make();
    source->start();
    settle();
    source->tick(0, makeInput("Image"));  // first look at 0: unchanged

    writePng(path, {80, 60}, Qt::blue, kT0 + 5000);
    source->tick(100, makeInput("Image"));  // not yet time to look
    source->tick(250, makeInput("Image"));  // sees the change: a candidate
    settle();
    EXPECT_EQ(serial(), 1);
    source->tick(499, makeInput("Image"));
    source->tick(500, makeInput("Image"));  // confirmed: reload
    settle();
    EXPECT_EQ(serial(), 2);
    EXPECT_EQ(pictureOf(*source).size(), QSize(80, 60));
    EXPECT_EQ(pictureOf(*source).pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(reports.back().width, 80);
}

TEST_F(ImageFixture, AMissingFileIsLoadedOnceItAppearsAndClearsTheError)
{
    make();
    source->start();
    settle();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].error, "Unable to load image");

    source->tick(0, makeInput("Image"));
    writePng(path, {8, 8}, Qt::green, kT0);
    source->tick(250, makeInput("Image"));
    source->tick(500, makeInput("Image"));
    settle();
    EXPECT_EQ(serial(), 1);
    EXPECT_TRUE(reports.back().clearError);
    EXPECT_FALSE(reports.back().error);
}

TEST_F(ImageFixture, AFailedReloadKeepsThePictureAndTriesAgain)
{
    writePng(path, {4, 4}, Qt::red, kT0);
    make();
    source->start();
    settle();
    source->tick(0, makeInput("Image"));

    // A broken file, then the good one with the same time and size: only
    // the retry after the failure can notice it.
    QImage blue(4, 4, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(blue.save(&buffer, "PNG"));
    const auto overwrite = [&](const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        setMtime(path, kT0 + 1000);
    };
    overwrite(QByteArray(png.size(), 'x'));
    source->tick(250, makeInput("Image"));
    source->tick(500, makeInput("Image"));
    settle();  // the reload failed
    EXPECT_EQ(serial(), 1);
    EXPECT_EQ(pictureOf(*source).pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(reports.size(), 1u);  // no error for a failed reload

    overwrite(png);
    source->tick(750, makeInput("Image"));
    source->tick(1000, makeInput("Image"));
    settle();
    EXPECT_EQ(serial(), 2);
    EXPECT_EQ(pictureOf(*source).pixel(0, 0), qRgb(0, 0, 255));
}

TEST(ImageSource, FrameDelaysOfTwentyMsOrLessShowForTwentyMs)
{
    const struct {
        int reader, shown;
    } cases[] = {{0, 20}, {10, 20}, {-5, 20}, {20, 20}, {21, 21}, {100, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(ImageSource::frameDelayMs(c.reader), c.shown) << c.reader;
}

TEST_F(ImageFixture, AnAnimatedPictureAdvancesFrameByFrame)
{
    // (Qt's GIF reader itself turns 0 and 1 hundredths into 100 ms.)
    path = folder + "/anim.gif";
    ASSERT_TRUE(test::writeAnimatedGif(path, 4, 4, {{Qt::red, 2}, {Qt::green, 2}, {Qt::blue, 10}}));
    make();
    source->start();
    settle();
    EXPECT_EQ(serial(), 1);
    EXPECT_EQ(pictureOf(*source).pixel(1, 1), qRgb(255, 0, 0));

    const InputState input = makeInput("Image");
    source->tick(1000, input);  // takes the frames; red is due to change at 1020
    ASSERT_EQ(source->delaysMs, (std::vector<int>{20, 20, 100}));
    source->tick(1019, input);
    EXPECT_EQ(serial(), 1);
    source->tick(1020, input);
    EXPECT_EQ(pictureOf(*source).pixel(1, 1), qRgb(0, 255, 0));
    source->tick(1040, input);
    EXPECT_EQ(pictureOf(*source).pixel(1, 1), qRgb(0, 0, 255));
    source->tick(1139, input);
    EXPECT_EQ(serial(), 3);
    source->tick(1140, input);  // wraps to the first frame
    EXPECT_EQ(pictureOf(*source).pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(serial(), 4);
}

TEST_F(ImageFixture, AnAnimationTooLargeToHoldIsDecodedAsItPlaysAndLoops)
{
    path = folder + "/anim.gif";
    ASSERT_TRUE(test::writeAnimatedGif(path, 4, 4, {{Qt::red, 2}, {Qt::green, 2}, {Qt::blue, 10}}));
    make();
    source->heldBytes = 64;  // one frame of 4 x 4: the others are decoded one ahead
    source->start();
    settle();
    const InputState input = makeInput("Image");
    source->tick(1000, input);  // takes the stream; red is due to change at 1020
    ASSERT_NE(source->stream, nullptr);
    EXPECT_TRUE(source->frames.empty());
    const struct {
        double at;
        QRgb shown;
        std::int64_t serial;
    } steps[] = {
        {1019, qRgb(255, 0, 0), 1}, {1020, qRgb(0, 255, 0), 2}, {1040, qRgb(0, 0, 255), 3},
        {1139, qRgb(0, 0, 255), 3}, {1140, qRgb(255, 0, 0), 4},  // the first frame again
        {1160, qRgb(0, 255, 0), 5},
    };
    for (const auto& step : steps) {
        ASSERT_TRUE(source->stream->waitForAhead(1, 5000)) << step.at;
        source->tick(step.at, input);
        EXPECT_EQ(pictureOf(*source).pixel(1, 1), step.shown) << step.at;
        EXPECT_EQ(serial(), step.serial) << step.at;
    }
}

TEST_F(ImageFixture, AFrameNotYetDecodedLeavesTheOneOnShow)
{
    path = folder + "/anim.gif";
    ASSERT_TRUE(test::writeAnimatedGif(path, 4, 4, {{Qt::red, 2}, {Qt::green, 2}}));
    make();
    source->heldBytes = 64;
    source->start();
    settle();
    const InputState input = makeInput("Image");
    source->tick(1000, input);
    ASSERT_TRUE(source->stream->waitForAhead(1, 5000));
    // The decoded frame taken away: at its time there is none to show.
    const std::optional<AnimationStream::Frame> green = source->stream->take();
    ASSERT_TRUE(green);
    source->tick(1020, input);
    EXPECT_EQ(serial(), 1);
    ASSERT_TRUE(source->stream->waitForAhead(1, 5000));
    source->tick(1021, input);  // shown as soon as it is there
    EXPECT_EQ(serial(), 2);
    EXPECT_EQ(pictureOf(*source).pixel(1, 1), qRgb(255, 0, 0));
}

TEST_F(ImageFixture, APicturePastTheBudgetIsRefusedWithTheReason)
{
    // A GIF of one pixel whose screen, which every frame is decoded onto,
    // is 20000 x 20000: refused before anything is decoded.
    path = folder + "/wide.gif";
    ASSERT_TRUE(test::writeAnimatedGif(path, 1, 1, {{Qt::red, 2}, {Qt::green, 2}}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray gif = file.readAll();
    gif[6] = gif[8] = char(20000 & 0xFF);
    gif[7] = gif[9] = char(20000 >> 8);
    ASSERT_TRUE(file.seek(0) && file.write(gif) == gif.size());
    file.close();
    make();
    source->start();
    settle();
    EXPECT_EQ(serial(), 0);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].error, "Unable to load image: the picture is 20000x20000 (1526 MB decoded); Kavren decodes "
                                "at most 256 MB of a picture");
}

}  // namespace kvn
