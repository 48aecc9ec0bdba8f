// Slide shows and picture sequences ticked on an injected time: which
// picture shows, the slide effects over time and the sequence's frames
// (each tick waits for the pictures it asked for).
#include "sources/photos_source.h"
#include "source_test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn::test {
namespace {

// The directory is removed with this object, so it has to outlive the sources that read its files.
struct PictureFolder {
    QTemporaryDir dir;
    QStringList files;
    // One picture a colour; an empty colour writes a file that is no picture.
    explicit PictureFolder(const std::vector<QColor>& colours, QSize size = {64, 36})
    {
        for (std::size_t i = 0; i < colours.size(); ++i) {
            // Padded to three digits (p000.png, p001.png), so a listing by name gives the order of
            // `colours` beyond ten files too.
            const QString path = dir.filePath(QStringLiteral("p%1.png").arg(i, 3, 10, QLatin1Char('0')));
            if (colours[i].isValid()) {
                QImage image(size, QImage::Format_RGB32);
                image.fill(colours[i]);
                image.save(path);
            } else {
                QFile file(path);
                file.open(QIODevice::WriteOnly);
                file.write("not a picture");
            }
            files << path;
        }
    }
};

QRgb centre(const Source& source)
{
    const QImage picture = pictureOf(source);
    return picture.isNull() ? 0 : picture.pixel(picture.width() / 2, picture.height() / 2);
}

// Owns a started source and records its callbacks. The constructor returns after settle(), so a
// test can check the first report before it ticks.
struct Shown {
    InputState input = makeInput("Photos");
    std::unique_ptr<PhotosSource> source;
    std::vector<SourceInfo> reports;
    int completed = 0;
    std::vector<int> indexReports;

    Shown(const QStringList& files, bool sequence, nlohmann::json params = nullptr, QString folder = {},
          int earlyIndex = 0)
    {
        if (!params.is_null())
            input.source.params = JsonValue(params);
        if (!folder.isEmpty())
            input.source.path = folder.toStdString();
        source = std::make_unique<PhotosSource>(input, files, sequence, 30.0);
        source->onInfo = [this](const SourceInfo& info) { reports.push_back(info); };
        source->onCompleted = [this] { ++completed; };
        source->onIndex = [this](int i) { indexReports.push_back(i); };
        // Selects before start(), when a folder has not been listed yet. 0 stands for no early
        // selection.
        if (earlyIndex)
            source->selectIndex(earlyIndex);
        source->start();
        source->settle();
    }
    // The pictures are made on the source's own thread: each tick waits for them.
    void tick(double ms)
    {
        // `ms` is a point on the test's own clock, not a step: ticks at 1000 and 2500 are 1500 ms
        // apart.
        source->tick(ms, input);
        source->settle();
    }
};

const std::vector<QColor> kFive = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};

TEST(PhotosSlides, ShowsTheFirstSlideLetterboxedAndFadesToTheSelectedOne)
{
    PictureFolder folder(kFive);
    Shown shown(folder.files, false);
    ASSERT_EQ(shown.reports.size(), 1u);
    // The report carries the file's own width, although the slide is drawn at 1920x1080.
    EXPECT_EQ(shown.reports[0].width, 64);
    EXPECT_TRUE(shown.reports[0].clearError);
    shown.tick(1000);
    const QImage first = pictureOf(*shown.source);
    EXPECT_EQ(first.size(), QSize(1920, 1080));
    EXPECT_EQ(centre(*shown.source), qRgb(255, 0, 0));

    shown.source->selectIndex(2);
    shown.tick(2000);  // the change starts
    // 500 ms after the change began, red and blue are both near half, so the fade lasts a second
    // when no time is given. The tick at 3100 lies past its end.
    shown.tick(2500);
    const QRgb mid = centre(*shown.source);
    EXPECT_NEAR(qRed(mid), 128, 2);
    EXPECT_NEAR(qBlue(mid), 128, 2);
    shown.tick(3100);
    EXPECT_EQ(centre(*shown.source), qRgb(0, 0, 255));
}

TEST(PhotosSlides, ACutChangesAtOnceAndNegativeIndicesCountFromTheEnd)
{
    PictureFolder folder(kFive);
    Shown shown(folder.files, false, {{"slideEffect", "Cut"}});
    shown.tick(1000);
    shown.source->selectIndex(-1);
    shown.tick(1001);
    // -1 in a list of five is index 4, cyan.
    EXPECT_EQ(centre(*shown.source), qRgb(0, 255, 255));
}

TEST(PhotosSlides, AdvanceOnTheirOwnOnlyWhilePlayingWithASlideTime)
{
    PictureFolder folder(kFive);
    Shown shown(folder.files, false, {{"slideSeconds", 1}, {"slideEffect", "Cut"}});
    shown.tick(1000);
    shown.tick(2500);
    EXPECT_EQ(shown.source->currentIndex(), 0) << "not playing";
    shown.source->play();
    // The slide's second starts at the first tick after play(), not at the last change: 3999 is 1
    // ms short and 4000 is due.
    shown.tick(3000);
    shown.tick(3999);
    EXPECT_EQ(shown.source->currentIndex(), 0);
    shown.tick(4000);
    EXPECT_EQ(shown.source->currentIndex(), 1);
    // Four more slides fall due, one a tick: 2, 3 and 4 at 5000 to 7000, then 0 at 8000.
    for (double t = 5000; t <= 8000; t += 1000)
        shown.tick(t);
    EXPECT_EQ(shown.source->currentIndex(), 0) << "wraps from the last to the first";
    EXPECT_EQ(shown.indexReports, (std::vector<int>{1, 2, 3, 4, 0}));
}

TEST(PhotosSlides, AnUnreadablePictureShowsBlackAndAnEmptyFolderSaysSo)
{
    PictureFolder folder({Qt::red, QColor()});
    Shown shown(folder.files, false, {{"slideEffect", "Cut"}});
    shown.tick(1000);
    shown.source->selectIndex(1);
    shown.tick(1010);
    // qRgb() gives opaque black, while centre() gives 0 for no picture, so this proves that a
    // slide was drawn.
    EXPECT_EQ(centre(*shown.source), qRgb(0, 0, 0));

    Shown none({}, false);
    ASSERT_EQ(none.reports.size(), 1u);
    EXPECT_EQ(none.reports[0].error, "No images found");
    none.tick(1000);
    EXPECT_EQ(none.source->feed->latestFrame(), nullptr);
}

TEST(PhotosSlides, WithNoFilesTheFolderIsListedAndASelectionBeforeThatWaitsForIt)
{
    PictureFolder folder(kFive);
    // With five files, -2 becomes 5 - 2 = 3, the yellow one.
    Shown shown({}, false, {{"slideEffect", "Cut"}}, folder.dir.path(), -2);
    ASSERT_EQ(shown.reports.size(), 1u);
    EXPECT_EQ(shown.reports[0].width, 64);
    EXPECT_EQ(shown.source->itemCount(), 5);
    shown.tick(1000);
    EXPECT_EQ(shown.source->currentIndex(), 3) << "-2 counts from the end once the count is known";
    EXPECT_EQ(centre(*shown.source), qRgb(255, 255, 0));

    Shown frames({}, true, nullptr, folder.dir.path());
    EXPECT_EQ(frames.reports[0].duration, 5 / 30.0 * 1000);
}

// Frame i has red 4 * i, so a test reads the frame number from the centre pixel: 120 is frame 30.
// The last, 59, gives 236 and still fits a channel.
std::vector<QColor> sequenceColours()
{
    std::vector<QColor> colours;
    for (int i = 0; i < 60; ++i)
        colours.push_back(QColor(4 * i, 0, 0));
    return colours;
}

TEST(PhotosSequence, PlaysTheFramesAtItsRateAndStopsOnTheLast)
{
    PictureFolder folder(sequenceColours(), {16, 16});
    Shown shown(folder.files, true);
    EXPECT_EQ(shown.reports[0].duration, 2000.0);
    EXPECT_EQ(shown.source->duration(), 2000.0);
    // A seek before the first tick and without playing still decides the frame: 1000 ms at 30
    // frames a second is frame 30.
    shown.source->seek(1000);
    shown.tick(500);
    EXPECT_EQ(qRed(centre(*shown.source)), 120);
    EXPECT_EQ(shown.source->position(), 1000.0);

    shown.source->play();
    // The first tick after play() only sets the clock's start, so the position is still 1000 here.
    shown.tick(600);
    shown.tick(1100);  // 500 ms on: frame 45
    EXPECT_EQ(qRed(centre(*shown.source)), 180);
    // 1400 ms after the start the position would be 2400, past the length of 2000, so the last
    // frame stays and completion is reported once.
    shown.tick(2000);
    EXPECT_EQ(qRed(centre(*shown.source)), 236) << "frame 59";
    EXPECT_FALSE(shown.source->isPlaying());
    EXPECT_EQ(shown.completed, 1);
}

TEST(PhotosSequence, ResumesFromTheFrameShown)
{
    PictureFolder folder(sequenceColours(), {16, 16});
    Shown shown(folder.files, true);
    shown.source->play();
    shown.tick(1000);
    shown.tick(1500);  // frame 15
    shown.source->pause();
    shown.tick(5000);
    EXPECT_EQ(qRed(centre(*shown.source)), 60);
    shown.source->play();
    // Sets the clock's start anew. If the 3500 ms of pause counted, the sequence would be past its
    // end. Instead 100 ms more gives frame 15 + 3 = 18, red 72.
    shown.tick(5000);
    shown.tick(5100);  // three frames on
    EXPECT_EQ(qRed(centre(*shown.source)), 72);
    EXPECT_EQ(shown.completed, 0);
}

TEST(PhotosSequence, LoopsWithTheInputsLoop)
{
    PictureFolder folder(sequenceColours(), {16, 16});
    Shown shown(folder.files, true);
    // Set after the source was made: it takes effect because tick() passes the input each time.
    shown.input.loop = true;
    shown.source->play();
    shown.tick(1000);
    // Exactly one length of 2000 ms after the start, which is frame 0 of the next round. Going
    // round is not a completion, so the count stays 0.
    shown.tick(3000);
    EXPECT_TRUE(shown.source->isPlaying());
    EXPECT_EQ(shown.source->currentIndex(), 0);
    shown.tick(3500);
    EXPECT_EQ(shown.source->currentIndex(), 15);
    EXPECT_EQ(shown.completed, 0);
}

}  // namespace
}  // namespace kvn::test
