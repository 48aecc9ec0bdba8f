// The scoreboard picture judged by its pixels: where each layout's panel
// lies (an alpha scan), its size at 720p, the shot clock's colour, the
// bounded drawing of hostile values, logos that fail, and when the source
// draws a new picture.
#include "score_fixture.h"

#include "production/presenter/score_draw.h"
#include "production/presenter/score_source.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace kvn::presenter {

namespace {

// The layout goes in as given, unchecked, so a test can also pass a name no layout has. The font
// is fixed because text widths, and with them pixel results, depend on the font that is used.
ScoreParams board(const std::string& sport, const std::string& layout)
{
    ScoreParams p = defaultScoreParams(sport);
    p.layout = layout;
    p.font = "DejaVu Sans";
    return p;
}

// The box of the pixels more opaque than the shadow.
QRect opaqueBox(const QImage& image)
{
    // A default QRect is empty and the union with a 1 x 1 rectangle grows it pixel by pixel. A
    // picture with no pixel above alpha 128 therefore gives an empty box, which the hostile-value
    // test relies on.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        // The cast reads four bytes per pixel, so the image must have a 32-bit format.
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) > 128)
                box |= QRect(x, y, 1, 1);
    }
    return box;
}

std::string edges(const QRect& r)
{
    // QRect::right() and bottom() name the last pixel inside, so one is added to print the edge
    // after it: pixels 64 to 551 read "64-552", and the difference is the width, 488.
    return std::to_string(r.left()) + "-" + std::to_string(r.right() + 1) + " x " + std::to_string(r.top()) + "-" +
           std::to_string(r.bottom() + 1);
}

// Each test gets its own temporary folder, which is removed with its pictures when the fixture is
// destroyed.
class PictureTest : public ::testing::Test {
protected:
    std::string logo(const char* name, QSize size)
    {
        // One bit per pixel: 8000 x 8000 takes 8 MB here, against 256 MB at 32 bits.
        QImage image(size, QImage::Format_Mono);  // small in memory however large
        image.fill(1);
        const QString path = folder.filePath(QString::fromLatin1(name));
        // QImage picks the file format from the suffix, so the names passed in must end in one it
        // can write, such as .png.
        image.save(path);
        return path.toStdString();
    }
    QTemporaryDir folder;
};

TEST_F(PictureTest, LayoutsLieWhereTheyShould)
{
    // One logo is square and the other three times as wide as high. Together they widen the bug
    // from the 612 units of the shot clock test to 720, that is 784 - 64.
    ScoreParams basketball = board("Basketball", "Bug");
    basketball.home.logo = logo("home.png", {64, 64});
    basketball.away.logo = logo("away.png", {300, 100});
    basketball.showExtras = false;
    ScoreParams football = board("Football", "Bug");
    football.showPeriod = false;
    ScoreParams bar = board("Basketball", "Bar");
    ScoreParams full = board("Basketball", "Full");
    struct Case {
        const char* what;
        // Only a reference is kept, so the ScoreParams must outlive the table; they are locals
        // declared before it.
        const ScoreParams& params;
        QSize size;
        const char* box;
    };
    // The 720p rows are the 1080p boxes times 2/3, rounded to whole pixels: 64 becomes 42.67 and
    // so 43, 552 becomes 368, and 118 becomes 78.67 and so 79.
    const Case cases[] = {
        {"basketball bug with logos", basketball, {1920, 1080}, "64-784 x 64-118"},
        {"football bug", football, {1920, 1080}, "64-552 x 64-118"},
        {"basketball bar", bar, {1920, 1080}, "408-1512 x 908-1024"},
        {"full board", full, {1920, 1080}, "190-1730 x 170-910"},
        {"full board at 720p", full, {1280, 720}, "127-1153 x 113-607"},
        {"football bug at 720p", football, {1280, 720}, "43-368 x 43-79"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(edges(opaqueBox(renderScoreboardImage(c.params, c.size.width(), c.size.height()))), c.box)
            << c.what;

    ScoreParams scaled = football;
    scaled.scale = 10;  // at most 4 times
    // Four times 488 is 1952, which from 64 would end at 2016. The picture stops at 1920, leaving
    // 1920 - 64 = 1856, so scaling does not move the left edge.
    EXPECT_EQ(opaqueBox(renderScoreboardImage(scaled, 1920, 1080)).width(), 1856);  // 488 x 4 from 64, cut at 1920
    scaled.scale = 0;  // at least 0.2 times
    EXPECT_EQ(opaqueBox(renderScoreboardImage(scaled, 1920, 1080)).width(), 97);  // 97.6 units
    ScoreParams lower = football;
    lower.layout = "bar";  // names are exact: a bug
    EXPECT_EQ(edges(opaqueBox(renderScoreboardImage(lower, 1920, 1080))), "64-552 x 64-118");
}

TEST_F(PictureTest, ShotClockColoursAndBonus)
{
    ScoreParams p = board("Basketball", "Bug");
    p.showExtras = false;
    // Just under five seconds: at 5000 the colour is still yellow and at 0 it is red, so 4900
    // falls in the orange range between them.
    p.shotMs = 4900;
    const QImage image = renderScoreboardImage(p, 1920, 1080);
    // The shot cell is the last 58 units of the 612-unit bug without logos.
    int orange = 0;
    for (int y = 64; y < 118; ++y)
        for (int x = 64 + 554; x < 64 + 612; ++x)
            orange += image.pixel(x, y) == QColor(0xFF, 0x6F, 0x3C).rgb();
    // Only exact matches are counted, so pixels blended at the edges of a shape drop out. The
    // limit is a floor that shows the colour is there, not an expected count.
    EXPECT_GT(orange, 20);
    EXPECT_EQ(shotColour(0), QColor(0xFF, 0x3B, 0x30));
    EXPECT_EQ(shotColour(5000), QColor(0xFF, 0xC4, 0x00));

    ScoreAnim anim;
    // Sets the away fouls, builds a new Look from them and inspects just the last extra item; an
    // empty list counts as no bonus.
    const auto bonus = [&](int fouls) {
        p.away.fouls = fouls;
        const Look look(p, anim);
        const std::vector<ExtraItem> items = extrasFor(look, true, true);
        return !items.empty() && items.back().badge && items.back().label == "BONUS";
    };
    // Four and five fouls are the two sides of the limit.
    EXPECT_FALSE(bonus(4));
    EXPECT_TRUE(bonus(5));
}

TEST_F(PictureTest, LookColours)
{
    ScoreParams p;
    ScoreAnim anim;
    p.accent = "red";
    // Opacity is a percentage held to 0 to 100: 150 gives alpha 255 and, further down, -5 gives 0.
    p.opacity = 150;
    // An empty team colour falls back to the home red, #C62828.
    p.home.colour = "";
    p.away.colour = "#FFF176";
    // This does not parse as a colour, so the text colour is derived from the team colour: dark on
    // #FFF176, but white on the slightly deeper #FFEB3B below.
    p.away.textColour = "#12";
    EXPECT_EQ(Look(p, anim).accent, QColor(Qt::red));
    EXPECT_EQ(Look(p, anim).panel.alpha(), 255);
    EXPECT_EQ(Look(p, anim).teamColour(true), QColor(0xC6, 0x28, 0x28));
    EXPECT_EQ(Look(p, anim).teamTextColour(false), QColor(0x10, 0x14, 0x18));
    p.accent = "#12";
    p.opacity = -5;
    p.away.colour = "#FFEB3B";
    const Look look(p, anim);
    EXPECT_EQ(look.accent, QColor(0xF5, 0xB4, 0x00));
    EXPECT_EQ(look.panel.alpha(), 0);
    // The second panel colour keeps alpha 153, which is 60 percent, even where the first is fully
    // transparent.
    EXPECT_EQ(look.panel2.alpha(), 153);
    EXPECT_EQ(look.teamTextColour(false), QColor(0xFF, 0xFF, 0xFF));
    const QFont font = scoreFont(look, 40, 700, true);
    // Shrinking stops at 4 pixels even if the text still does not fit. A width of 0 means no
    // fitting at all, so the 40 pixels stay.
    EXPECT_EQ(fitFont(font, QStringLiteral("A VERY LONG TEAM NAME INDEED"), 1).pixelSize(), 4);
    EXPECT_EQ(fitFont(font, QStringLiteral("X"), 0).pixelSize(), 40);
}

TEST_F(PictureTest, HostileValuesDrawQuicklyAndBadLogosDrawNone)
{
    QFile text(folder.filePath("text.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    // Closing writes the buffered bytes out, so loadLogo finds them in the file.
    text.close();
    EXPECT_TRUE(loadLogo(text.fileName().toStdString()).isNull());
    EXPECT_TRUE(loadLogo(folder.filePath("missing.png").toStdString()).isNull());
    EXPECT_TRUE(loadLogo(logo("huge.png", {8000, 8000})).isNull());
    // A large logo is reduced to 512 on its longer side with its proportions kept: 2000 x 1000
    // becomes 512 x 256. The 8000 x 8000 one is refused instead.
    EXPECT_EQ(loadLogo(logo("big.png", {2000, 1000})).size(), QSize(512, 256));

    for (const char* layout : {"Bug", "Bar", "Full"}) {
        for (const char* sport : {"Basketball", "Tennis", "Volleyball"}) {
            ScoreParams p = board(sport, layout);
            // Work that grew with these counts, such as one mark per timeout, would break the
            // one-second limit below.
            p.timeouts = 1000000000;
            p.home.timeouts = 1000000000;
            p.history.assign(10000, SetScore{6, 4});
            p.home.logo = text.fileName().toStdString();
            p.accent = "#12";
            p.scale = 10;
            // Started after the parameters are built, so that filling the long history is not
            // measured.
            QElapsedTimer timer;
            timer.start();
            const QImage image = renderScoreboardImage(p, 1920, 1080);
            EXPECT_LT(timer.elapsed(), 1000) << layout << " " << sport;
            EXPECT_FALSE(opaqueBox(image).isEmpty()) << layout << " " << sport;
        }
    }
    EXPECT_FALSE(opaqueBox(renderScoreboardImage(board("Basketball", "Full"), 1080, 1920)).isEmpty());  // portrait
}

// The redraw check as the render worker runs it.
class Probe : public ScoreboardSource {
public:
    using ScoreboardSource::ScoreboardSource;
    bool check(const Json& params) { return needsRedraw(params, 0, 0, false); }
    bool draw(const Json& params)
    {
        QImage picture(192, 108, QImage::Format_ARGB32_Premultiplied);
        // A false check skips render, so the result is true only when a picture was really drawn.
        // Summing the results counts the frames.
        return check(params) && render(picture, params, 0, 0, false);
    }
};

using SourceTest = ScoreTest;

TEST_F(SourceTest, PicturesOnlyWhenSomethingVisibleChanged)
{
    Probe source(*store.inputByKey("sb"), nullptr, boards);
    ScoreParams p = params();
    p.anim = "None";
    Json json = scoreParamsJson(p);
    EXPECT_TRUE(source.draw(json));  // the first picture
    advance(5000);
    EXPECT_FALSE(source.check(json));  // a stopped clock: nothing new
    p.home.score = 2;
    json = scoreParamsJson(p);
    EXPECT_TRUE(source.draw(json));  // one picture per change without animation
    advance(20);
    EXPECT_FALSE(source.check(json));

    p.anim = "Flip";
    p.home.score = 3;
    json = scoreParamsJson(p);
    // The loop makes 100 steps of 20 ms. Draws succeed at 0, 20 and so on up to 1080 ms, which is
    // 1100 / 20 = 55 frames, and the remaining steps draw nothing.
    int frames = 0;
    for (int ms = 0; ms < 2000; ms += 20, advance(20))
        frames += source.draw(json);
    EXPECT_EQ(frames, 55);  // every frame for 1100 ms
    p.clockRev = 99;  // the clock's own bookkeeping draws nothing
    json = scoreParamsJson(p);
    EXPECT_FALSE(source.check(json));

    boards.setClock("sb", 3000);
    boards.clockStart("sb");
    pump();
    // The store still has its own scores, not the 3 set in p, so this switch starts an animation.
    // It has to finish before frames are counted for the clock alone.
    source.draw(scoreParamsJson(params()));  // the store's own scores
    advance(1200);                           // past their animation
    EXPECT_TRUE(source.draw(scoreParamsJson(params())));
    // A hundred steps of 10 ms cover one second, in which the tenths digit changes ten times. The
    // countdown goes from 1800 to 800 ms.
    frames = 0;
    for (int i = 0; i < 100; ++i) {
        advance(10);
        frames += source.draw(scoreParamsJson(params()));
    }
    EXPECT_EQ(frames, 10);  // tenths: ten a second
    // Far past the 800 ms left, so the clock has stopped at zero. That last change is drawn once
    // and then nothing more.
    advance(5000);
    EXPECT_TRUE(source.draw(scoreParamsJson(params())));  // at zero: once more
    advance(100);
    EXPECT_FALSE(source.check(scoreParamsJson(params())));
}

}  // namespace

}  // namespace kvn::presenter
