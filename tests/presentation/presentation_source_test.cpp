// The presentation input ticked on an injected time over decks the tests
// write: which slide shows, the slide timer, thumbnails, notes and failures.
#include "deck_files.h"
#include "model/input_state.h"
#include "model/json.h"
#include "sources/frame_feed.h"
#include "sources/presentation/deck_conversion.h"
#include "sources/presentation/presentation_source.h"
#include "support/test_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>
#include <nlohmann/json.hpp>

namespace kvn {
namespace {

// In slide order: slide i of the cached deck is filled with colour i, so one centre pixel tells
// which slide is showing.
const QRgb kColours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0), qRgb(0, 255, 255)};

// Gives 0 when there is no frame or its format is not RgbaPremul. Its alpha of 0 differs from the
// opaque colours the tests compare with, so a lost frame fails the comparison.
QRgb centreOf(const Source& source)
{
    const FramePtr frame = source.feed->latestFrame();
    if (!frame || frame->format != RgbaPremul)
        return 0;
    // The image borrows the plane's memory instead of copying it, so frame has to outlive it.
    const QImage image(frame->planes[0], frame->width, frame->height, frame->strides[0],
                       QImage::Format_RGBA8888_Premultiplied);
    return image.pixel(image.width() / 2, image.height() / 2) | 0xFF000000;
}

// Drives one source with its input and logs what it reports. The callbacks capture this, so an
// instance has to stay where it was built; moving it would leave them writing to the old object.
struct Shown {
    InputState input;
    std::unique_ptr<PresentationSource> source;
    std::vector<SourceInfo> reports;
    std::vector<int> indexReports;

    Shown(const QString& path, int selected, nlohmann::json params = nullptr)
    {
        input.key = "deck-1";
        input.type = "PowerPoint";
        input.source.path = path.toStdString();
        input.selectedIndex = selected;
        if (!params.is_null())
            input.source.params = JsonValue(params);
        source = std::make_unique<PresentationSource>(input);
        // Both callbacks are set before start(), so no report can come too early to be logged.
        source->onInfo = [this](const SourceInfo& info) { reports.push_back(info); };
        source->onIndex = [this](int i) { indexReports.push_back(i); };
        source->start();
    }
    // Ticks until the deck is in use (the job thread prepares it meanwhile).
    void load(double nowMs)
    {
        QElapsedTimer waited;
        waited.start();
        // The first report ends the wait, whether it tells of success or failure. The 20 seconds
        // are real time, while nowMs stays the same on every pass, so a slow load does not advance
        // the slide timer.
        while (reports.empty() && waited.elapsed() < 20000) {
            source->tick(nowMs, input);
            QThread::msleep(10);
        }
        ASSERT_FALSE(reports.empty()) << "the deck never loaded";
    }
    void tick(double ms) { source->tick(ms, input); }
};

// A five-slide deck whose cache already holds its pictures and notes.txt,
// with notes of its own and its second slide hidden.
struct CachedDeck {
    QString root = test::freshFolder("cached-deck");
    QString path = root + "/five.pptx";
    CachedDeck(bool withNotesFile)
    {
        test::makeDeck(path, R"({"slides": [{"colour": "FF0000", "notes": ["one"]},
            {"colour": "00FF00", "hidden": true, "notes": ["two"]}, {"colour": "0000FF", "notes": ["three"]},
            {"colour": "FFFF00"}, {"colour": "00FFFF", "notes": ["five"]}]})");
        const QString slides = deckCacheFolder(path) + "/slides";
        QDir().mkpath(slides);
        for (int i = 0; i < 5; ++i) {
            QImage image(160, 90, QImage::Format_RGB32);
            image.fill(kColours[i]);
            image.save(slides + QStringLiteral("/Slide%1.png").arg(i + 1));
        }
        // U+001E separates the entries, which belong to slides 0, 1 and 2. The spaces and the
        // newline around them are there to be trimmed.
        if (withNotesFile)
            test::writeFile(deckCacheFolder(path) + "/notes.txt", QString(" A \u001eB\u001e C\n").toUtf8());
    }
};

TEST(PresentationSource, ShowsTheSelectedSlideWrapped)
{
    CachedDeck deck(false);
    Shown shown(deck.path, -1);
    shown.load(1000);
    ASSERT_EQ(shown.reports.size(), 1u);
    // The cached pictures are 160 wide, so this width does not come from them.
    EXPECT_EQ(shown.reports[0].width, 1920);
    EXPECT_TRUE(shown.reports[0].clearError);
    EXPECT_EQ(shown.reports[0].hasAudio, std::optional<bool>(false));
    EXPECT_EQ(shown.source->itemCount(), 5);
    EXPECT_EQ(shown.source->items().itemFiles.size(), 5);
    EXPECT_EQ(centreOf(*shown.source), kColours[4]);  // -1 of 5: the last
    // 7 wraps to 7 - 5 = 2. The frame is read after the next tick, and the selection is not echoed
    // through onIndex.
    shown.source->selectIndex(7);
    shown.tick(1040);
    EXPECT_EQ(centreOf(*shown.source), kColours[2]);  // 7 of 5: the third
    EXPECT_TRUE(shown.indexReports.empty());
}

TEST(PresentationSource, SlideTimerAdvancesAndRestartsAfterSelect)
{
    CachedDeck deck(false);
    Shown shown(deck.path, 3, {{"slideSeconds", 5}});
    shown.load(1000);
    // Loaded at 1000 with 5-second slides, the first change is due at 6000; 4900 ms have passed
    // here.
    shown.tick(5900);
    EXPECT_TRUE(shown.indexReports.empty());
    shown.tick(6000);
    EXPECT_EQ(shown.indexReports, std::vector<int>{4});
    EXPECT_EQ(centreOf(*shown.source), kColours[4]);
    shown.tick(11000);  // wraps from the last slide to the first
    EXPECT_EQ(shown.indexReports, (std::vector<int>{4, 0}));
    EXPECT_EQ(centreOf(*shown.source), kColours[0]);
    shown.source->selectIndex(2);
    shown.tick(12000);  // the interval starts again here
    // Counted from the change at 11000, a slide would have been due at 16000. No new report at
    // 16900 shows that the selection restarted the interval at 12000.
    shown.tick(16900);
    EXPECT_EQ(shown.indexReports.size(), 2u);
    shown.tick(17000);
    EXPECT_EQ(shown.indexReports.back(), 3);
    shown.source->pause();
    // 13 seconds after the last change, more than two intervals, yet a paused source does not
    // advance.
    shown.tick(30000);
    EXPECT_EQ(shown.indexReports.size(), 3u);
}

TEST(PresentationSource, ThumbnailsAndNotes)
{
    CachedDeck deck(false);
    Shown shown(deck.path, 0);
    EXPECT_TRUE(shown.source->slidePicture(0, QSize(80, 45)).isNull());  // not loaded yet
    EXPECT_EQ(shown.source->notesFor(0), QString());
    shown.load(1000);
    // A 160x90 picture keeps its shape inside the 80x80 box, giving 80x45.
    const QImage thumb = shown.source->slidePicture(2, QSize(80, 80));
    ASSERT_FALSE(thumb.isNull());
    EXPECT_EQ(thumb.size(), QSize(80, 45));
    EXPECT_EQ(thumb.pixel(40, 22) | 0xFF000000, kColours[2]);
    // Unlike selectIndex, an index outside the deck is not wrapped here.
    EXPECT_TRUE(shown.source->slidePicture(5, QSize(80, 45)).isNull());
    EXPECT_TRUE(shown.source->slidePicture(-1, QSize(80, 45)).isNull());
    // All five pictures were rendered: deck slides map one to one.
    EXPECT_EQ(shown.source->notesFor(1), QString("two"));
    EXPECT_EQ(shown.source->notesFor(3), QString());
    EXPECT_EQ(shown.source->notesFor(-1), QString());

    CachedDeck withFile(true);
    Shown overridden(withFile.path, 0);
    overridden.load(1000);
    // The deck's own note for this slide is "one"; the entry in notes.txt takes its place.
    EXPECT_EQ(overridden.source->notesFor(0), QString("A"));
    EXPECT_EQ(overridden.source->notesFor(2), QString("C"));
    EXPECT_EQ(overridden.source->notesFor(3), QString());
}

TEST(PresentationSource, AFailedDeckShowsItsCardAndReportsOnce)
{
    const QString root = test::freshFolder("failed-deck");
    const QString corrupt = root + "/broken.pdf";
    // The file exists and starts like a PDF but holds no pages, so it fails in another way than
    // the missing path.
    test::writeFile(corrupt, "%PDF-1.4 nothing\n%%EOF\n");
    for (const QString& path : {root + "/missing.pptx", corrupt}) {
        Shown shown(path, 0);
        shown.load(1000);
        shown.tick(1040);
        shown.tick(1080);
        ASSERT_EQ(shown.reports.size(), 1u) << path.toStdString();
        ASSERT_TRUE(shown.reports[0].error.has_value());
        EXPECT_FALSE(shown.reports[0].clearError);
        EXPECT_EQ(shown.source->itemCount(), 0);
        // With no items at all a frame is still published.
        EXPECT_EQ(centreOf(*shown.source), qRgb(0x14, 0x18, 0x1D));  // the card
    }
    Shown missing(root + "/missing.pptx", 0);
    missing.load(1000);
    EXPECT_EQ(missing.reports[0].error, std::optional<std::string>("File not found"));
}

}  // namespace
}  // namespace kvn
