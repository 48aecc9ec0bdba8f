// The pictures of slide shows and picture sequences, made on their own
// thread: the first file measured before any picture, slides letterboxed
// and blended, a sequence's frame at the file's size, a pipe in the list
// never opened, a folder listed there, and no more pictures held decoded
// than an animation holds.
#include "sources/photo_pictures.h"

#include <QColor>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace kvn::test {
namespace {

// What the thread hands on, waited for from the test's thread.
struct Handed {
    // Guards the fields below while the pictures' thread is running. A Handed is declared before
    // the PhotoPictures whose callbacks refer to it, so it is destroyed after it.
    std::mutex mutex;
    std::condition_variable cond;
    std::vector<QImage> pictures;
    QSize first;
    // Stays -1 until the callback runs, which tells a folder counted as 0 from one never counted.
    int count = -1;
    bool measured = false;

    // `n` counts from 1 over all pictures handed on so far, not from the last wait. After ten
    // seconds without it the result is a 1x1 image, not a null one, so a test that expects a null
    // picture can't pass by running out of time.
    QImage waitPicture(std::size_t n)
    {
        std::unique_lock lock(mutex);
        cond.wait_for(lock, std::chrono::seconds(10), [&] { return pictures.size() >= n; });
        return pictures.size() >= n ? pictures[n - 1] : QImage(1, 1, QImage::Format_Mono);
    }
};

QString still(const QTemporaryDir& dir, const char* name, QColor colour, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(image.save(path));
    return path;
}

TEST(PhotoPictures, MeasuresFirstThenLetterboxesBlendsAndNeverOpensAPipe)
{
    QTemporaryDir dir;
    const QString red = still(dir, "red.png", Qt::red, {320, 240});
    const QString blue = still(dir, "blue.png", Qt::blue, {640, 360});
    const QString pipe = dir.filePath(QStringLiteral("pipe.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    Handed slides;
    {
        PhotoPictures pictures({red, blue, pipe}, {}, false, [&](const QImage& picture) {
            std::lock_guard lock(slides.mutex);
            // Runs on the thread that makes the pictures; the flag is set by the measureFirst()
            // callback below.
            EXPECT_TRUE(slides.measured) << "measured before the first picture";
            slides.pictures.push_back(picture);
            slides.cond.notify_all();
        });
        pictures.measureFirst([&](int count, QSize size) {
            std::lock_guard lock(slides.mutex);
            slides.count = count;
            slides.first = size;
            slides.measured = true;
        });
        pictures.want(PhotoPictures::Wish::alone(0));
        const QImage first = slides.waitPicture(1);
        EXPECT_EQ(slides.first, QSize(320, 240));
        // The pipe is counted here: a list given by the caller is taken as it stands, while a
        // listed folder leaves pipes out.
        EXPECT_EQ(slides.count, 3);
        ASSERT_EQ(first.size(), QSize(1920, 1080));
        EXPECT_EQ(first.pixelColor(960, 540), QColor(Qt::red));
        // 320x240 scaled to 1080 rows is 1440 wide, which leaves bars of (1920 - 1440) / 2 = 240
        // columns, and x = 100 lies in the left one.
        EXPECT_EQ(first.pixelColor(100, 540), QColor(Qt::black)) << "letterboxed: 4:3 in 16:9";

        // Halfway through a fade between red and blue each channel is at about 255 / 2. The blue
        // file is 16:9 and fills the slide, so the centre mixes two pictures and no bar.
        pictures.want({1, 0, "Fade", 0.5});
        const QColor half = slides.waitPicture(2).pixelColor(960, 540);
        EXPECT_NEAR(half.red(), 128, 4);
        EXPECT_NEAR(half.blue(), 128, 4);

        pictures.want(PhotoPictures::Wish::alone(2));
        const QImage none = slides.waitPicture(3);
        ASSERT_EQ(none.size(), QSize(1920, 1080)) << "the pipe's slide comes, unopened";
        EXPECT_EQ(none.pixelColor(960, 540), QColor(Qt::black));
    }

    Handed frames;
    PhotoPictures sequence({blue, pipe}, {}, true, [&](const QImage& picture) {
        std::lock_guard lock(frames.mutex);
        frames.pictures.push_back(picture);
        frames.cond.notify_all();
    });
    sequence.want(PhotoPictures::Wish::alone(0));
    EXPECT_EQ(frames.waitPicture(1).size(), QSize(640, 360)) << "a frame at its file's size";
    sequence.want(PhotoPictures::Wish::alone(1));
    // A null picture is handed on like any other and counts as the second, so the wait ends at
    // once. A slide show gives a black slide for the same pipe.
    EXPECT_TRUE(frames.waitPicture(2).isNull()) << "the pipe's frame: no picture";
}

TEST(PhotoPictures, ListsAFolderBesideTheCallerAndCountsAnEmptyOneAsNone)
{
    QTemporaryDir dir;
    // Written before a.png and of another size, so a first size of 32x18 can come only from
    // ordering by name, not by creation.
    still(dir, "b.png", Qt::blue, {64, 36});
    still(dir, "a.png", Qt::red, {32, 18});
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("c.png"))).constData(), 0600), 0);
    QTemporaryDir empty;
    // Two pictures beside a pipe, an empty folder and one that does not exist. The last two must
    // give the same answer: no pictures and an invalid size.
    const struct {
        QString folder;
        int count;
        QSize first;
    } cases[] = {{dir.path(), 2, {32, 18}}, {empty.path(), 0, {}}, {dir.filePath("none"), 0, {}}};
    for (const auto& c : cases) {
        Handed handed;
        PhotoPictures pictures({}, c.folder, false, [](const QImage&) {});
        pictures.measureFirst([&](int count, QSize first) {
            handed.count = count;
            handed.first = first;
        });
        // The callback takes no lock and the checks below don't wait, so they rely on settle()
        // returning only after the callback has run.
        pictures.settle();
        EXPECT_EQ(handed.count, c.count) << "a pipe is not listed: " << c.folder.toStdString();
        EXPECT_EQ(handed.first, c.first) << "in name order";
    }
}

TEST(PhotoPictures, ASequenceHoldsNoMoreDecodedThanAnAnimationHolds)
{
    // Six frames of 16 MB: the first is let go before the sixth is
    // decoded, so its file is read again (and seen changed) when it comes round.
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < 6; ++i)
        files.append(still(dir, qPrintable(QStringLiteral("f%1.png").arg(i)), Qt::red, {2000, 2000}));
    Handed frames;
    PhotoPictures sequence(files, {}, true, [&](const QImage& picture) {
        std::lock_guard lock(frames.mutex);
        frames.pictures.push_back(picture);
        frames.cond.notify_all();
    });
    for (int i = 0; i < 6; ++i) {
        sequence.want(PhotoPictures::Wish::alone(i));
        // Each picture is waited for before the next is asked for, so all six are decoded, in
        // order, and the first is the oldest.
        ASSERT_EQ(frames.waitPicture(std::size_t(i) + 1).size(), QSize(2000, 2000)) << i;
    }
    // Same name and size in another colour: a copy still held would come back red.
    still(dir, "f0.png", Qt::blue, {2000, 2000});
    sequence.want(PhotoPictures::Wish::alone(0));
    EXPECT_EQ(frames.waitPicture(7).pixelColor(10, 10), QColor(Qt::blue)) << "held past the budget";
}

}  // namespace
}  // namespace kvn::test
