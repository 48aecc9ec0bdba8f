// The teleprompter's picture: the reading line, the end marker, the
// countdown, mirroring and the source's tile cache; and the hidden picture
// measurements "__PresenterShift" and "__PresenterSheet".
#include "prompt_fixture.h"

#include "model/folders.h"
#include "production/presenter/presenter_diagnostics.h"
#include "production/presenter/prompt_draw.h"
#include "production/presenter/prompt_source.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>

namespace kvn::presenter {

namespace {

// Paints prompter frames into images in memory and judges them by sampled pixels, mostly with a
// tolerance because text edges vary. frameOf paints a frame in one go, while TileSource goes
// through the source and its cached tiles; the two are compared at the end of the tile test. The
// remaining tests measure pictures: first verticalShift directly, then the hidden functions, which
// read and write image files in a temporary data folder.
const QSize kFrame(960, 540);

QImage frameOf(const PrompterParams& p, double pos, double countdownMs = 0)
{
    QImage image(kFrame, QImage::Format_ARGB32_Premultiplied);
    // Starts transparent, so the alpha left in the image is what the drawing itself put there.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The layout has to be made for the same frame size as the painting, or its lines and margins
    // would not fit.
    drawPrompter(painter, kFrame.width(), kFrame.height(), p, *prompterLayout(p, kFrame), pos, countdownMs);
    return image;
}

// Compares each colour channel by itself and ignores alpha, so a fully transparent pixel counts as
// black.
bool near(QRgb pixel, QColor want, int tolerance = 40)
{
    return std::abs(qRed(pixel) - want.red()) <= tolerance && std::abs(qGreen(pixel) - want.green()) <= tolerance &&
           std::abs(qBlue(pixel) - want.blue()) <= tolerance;
}

// The share of sampled pixels that differ by more than a little.
double differing(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 1;
    int count = 0;
    int samples = 0;
    // Every third pixel in both directions: a frame of 960 by 540 gives 320 x 180 = 57600 samples,
    // so a limit of 0.002 lets 115 of them differ.
    for (int y = 0; y < a.height(); y += 3)
        for (int x = 0; x < a.width(); x += 3, ++samples)
            count += !near(a.pixel(x, y), QColor::fromRgba(b.pixel(x, y)), 60);
    return double(count) / samples;
}

PrompterParams plain(const std::string& text)
{
    PrompterParams p;
    p.text = text;
    // Dimming would change the colours away from the reading line, which the tests sample.
    p.dimOutside = false;
    return p;
}

TEST(PromptPicture, TheReadingLineIsKeptInsideTheFrame)
{
    struct Case {
        double markerPos;
        double centre;  // percent of the height
    };
    // The position is a percentage held between 5 and 95. In a frame 540 high, 0 and the huge
    // negative value both give 27, and 100 gives 513.
    for (const Case c : {Case{0, 5}, Case{100, 95}, Case{50, 50}, Case{-1e9, 5}}) {
        PrompterParams p = plain("");
        p.markerPos = c.markerPos;
        const auto layout = prompterLayout(p, kFrame);
        EXPECT_DOUBLE_EQ(readingLine(p, *layout, kFrame.height()).centre, kFrame.height() * c.centre / 100)
            << c.markerPos;
        // The band, the marker colour at 14 % over the black backdrop, where the line is.
        const QImage image = frameOf(p, 0);
        // The marker's yellow is 255, 216, 0, and 14 % of that is about 36, 30, 0. The second
        // sample lies half a frame away and wraps round, from 27 to 297 and from 513 to 243, so it
        // misses the band.
        const int centre = int(readingLine(p, *layout, kFrame.height()).centre);
        EXPECT_TRUE(near(image.pixel(kFrame.width() / 2, centre), QColor(36, 30, 0), 8)) << c.markerPos;
        EXPECT_TRUE(near(image.pixel(kFrame.width() / 2, (centre + kFrame.height() / 2) % kFrame.height()),
                         Qt::black, 2))
            << c.markerPos;
    }
    PrompterParams thin = plain("");
    // A height of 0 does not make the band vanish; it keeps a fifth of a line.
    thin.markerHeight = 0;
    EXPECT_DOUBLE_EQ(readingLine(thin, *prompterLayout(thin, kFrame), 540).height,
                     0.2 * prompterLayout(thin, kFrame)->lineHeight);
}

TEST(PromptPicture, AnEmptyScriptDrawsTheEndMarker)
{
    PrompterParams p = plain("");
    // The band has the same yellow as the END rule, so it is turned off to make sure that the
    // colour found is the rule.
    p.marker = false;
    const auto layout = prompterLayout(p, kFrame);
    ASSERT_EQ(layout->lines.size(), 3u);
    // At position 2 the END line sits on the reading line: its rule runs from the margin.
    const QImage image = frameOf(p, 2);
    const int y = int(readingLine(p, *layout, 540).centre);
    EXPECT_TRUE(near(image.pixel(layout->margin + 10, y), QColor(0xFF, 0xD8, 0x00)));
    EXPECT_TRUE(near(image.pixel(5, y), Qt::black));
    // With the marker off there is neither band nor arrow.
    EXPECT_TRUE(near(image.pixel(kFrame.width() / 2, y - int(layout->lineHeight)), Qt::black, 2));
}

TEST(PromptPicture, BackdropOpacityAndDimming)
{
    PrompterParams p = plain("x");
    p.bgOpacity = 0;
    p.dimOutside = true;
    p.bgColour = "#FF0000";
    const QImage clear = frameOf(p, 0);
    // With no backdrop, the dimming alone leaves 30 % alpha near the bottom edge.
    EXPECT_EQ(qAlpha(clear.pixel(kFrame.width() / 2, kFrame.height() - 5)), int(std::lround(0.3 * 255)));
    p.bgOpacity = 100;
    const QImage full = frameOf(p, 0);
    // Dimming is still on here, yet a full backdrop has to keep its pure colour.
    EXPECT_TRUE(near(full.pixel(kFrame.width() / 2, kFrame.height() - 5), Qt::red, 2));
    p.bgOpacity = 0;
    p.dimOutside = false;
    // With both off, nothing is painted there and the pixel stays fully transparent.
    EXPECT_EQ(qAlpha(frameOf(p, 0).pixel(kFrame.width() / 2, kFrame.height() - 5)), 0);
}

TEST(PromptPicture, TheCountdownArcShrinksThroughEachSecond)
{
    PrompterParams p = plain("");
    // The radius is 108 pixels, so the points tested are at x 372 and 588 on the middle row.
    const double r = 0.2 * kFrame.height();
    const QPoint left(int(kFrame.width() / 2 - r), kFrame.height() / 2);
    const QPoint right(int(kFrame.width() / 2 + r), kFrame.height() / 2);
    const QColor marker(0xFF, 0xD8, 0x00);
    // Half of a second is left, so only the left half of the ring is drawn. At exactly 2000 ms the
    // ring is full again.
    const QImage half = frameOf(p, 0, 2500);
    EXPECT_TRUE(near(half.pixel(left), marker));
    EXPECT_FALSE(near(half.pixel(right), marker));
    const QImage whole = frameOf(p, 0, 2000);
    EXPECT_TRUE(near(whole.pixel(left), marker));
    EXPECT_TRUE(near(whole.pixel(right), marker));
    EXPECT_EQ(frameOf(p, 0, 0).pixel(left), frameOf(p, 0, -5).pixel(left));  // no countdown drawn
}

TEST(PromptPicture, BothMirrorsTurnThePicture)
{
    // The lines differ in length and the position is off a whole line, so the picture has no
    // symmetry of its own.
    PrompterParams p = plain("# Head\nsome words to read\nmore words");
    const QImage upright = frameOf(p, 0.4);
    p.mirrorH = p.mirrorV = true;
    EXPECT_LT(differing(frameOf(p, 0.4), upright.mirrored(true, true)), 0.002);
    // Without this check, a picture that looks the same upside down would pass the one above
    // whether it was mirrored or not.
    EXPECT_GT(differing(frameOf(p, 0.4), upright), 0.01);
}

// Makes one frame on demand: needsRedraw is asked first, with the same parameters and time, then
// render paints onto a cleared image. The answer of needsRedraw is not used, so a frame is drawn
// in any case.
class TileSource : public PrompterSource {
public:
    using PrompterSource::PrompterSource;
    QImage draw(const Json& params)
    {
        QImage picture(kFrame, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        needsRedraw(params, elapsed(), 0, false);
        render(picture, params, elapsed(), 0, false);
        return picture;
    }
};

TEST_F(PromptTest, TheSourceKeepsAtMostElevenTiles)
{
    std::string script;
    // 120 headings with a line each, far more than one frame shows, so the walk below passes
    // through many tiles.
    for (int i = 0; i < 120; ++i)
        script += "# Part " + std::to_string(i) + "\nline of the script number " + std::to_string(i) + "\n";
    edit([&](PrompterParams& p) { p.text = script; });
    TileSource source(store.state.inputs[1], nullptr, prompters);
    const int last = prompters.layoutFor("tp")->maxLine;
    std::size_t most = 0;
    for (int line = 0; line <= last; line += 3) {
        // The source takes the position from the prompters, so it has to be moved before each
        // drawing.
        prompters.goTo("tp", line);
        source.draw(prompterParamsJson(params()));
        most = std::max(most, source.cachedTiles());
    }
    EXPECT_LE(most, 11u);
    // Shows that tiles were really kept; an unused cache would pass the upper limit too.
    EXPECT_GE(most, 2u);

    // Tiles follow the drawn look: a colour change draws them again, the same
    // picture as a source made with that colour from the start.
    prompters.goTo("tp", 10);
    const QImage white = source.draw(prompterParamsJson(params()));
    edit([](PrompterParams& p) { p.textColour = "#00FF00"; });
    const QImage green = source.draw(prompterParamsJson(params()));
    EXPECT_NE(green, white);
    TileSource fresh(store.state.inputs[1], nullptr, prompters);
    // The new source has no tiles from before, so an equal picture means that no tile in the old
    // colour was left in the first one.
    EXPECT_EQ(fresh.draw(prompterParamsJson(params())), green);
    edit([](PrompterParams& p) { p.size = 50; });  // a new layout: tiles drawn for it
    const QImage smaller = source.draw(prompterParamsJson(params()));
    EXPECT_NE(smaller, green);
    EXPECT_EQ(TileSource(store.state.inputs[1], nullptr, prompters).draw(prompterParamsJson(params())), smaller);
    // Back to the size that green was drawn with, as the whole drawing below is compared with that
    // picture.
    edit([](PrompterParams& p) { p.size = 72; });
    // The assembled tiles show what one whole drawing shows.
    QImage whole(kFrame, QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    QPainter painter(&whole);
    const PrompterParams now = params();
    // Position 10 is where goTo put the source before green was drawn.
    drawPrompter(painter, kFrame.width(), kFrame.height(), now, *prompterLayout(now, kFrame), 10, 0);
    painter.end();
    EXPECT_LT(differing(whole, green), 0.005);
}

// A picture of stripes, and the same moved up by `rows`.
QImage stripes(int rows)
{
    QImage image(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Row y of a moved picture equals row y + rows of the first: with 12 rows, the top
            // value is 12 * 37 = 444, less 251, so 193, just as in row 12 of the unmoved one.
            // Neighbouring rows differ strongly and the pattern repeats only after 251 rows, so a
            // small shift has one clear match. The columns get lighter by 9 every 50 pixels.
            const int v = ((y + rows) * 37 % 251 + x / 50 * 9) % 256;
            image.setPixel(x, y, qRgb(v, v, v));
        }
    return image;
}

TEST(PresenterShift, MeasuresTheUpwardMovement)
{
    EXPECT_DOUBLE_EQ(verticalShift(stripes(0), stripes(0), 400), 0);
    EXPECT_NEAR(verticalShift(stripes(0), stripes(12), 400), 12, 0.5);
    // The limit bounds the search, so the true 12 cannot be found. A limit of zero or less still
    // gives an answer of at most 1.
    EXPECT_LE(verticalShift(stripes(0), stripes(12), 5), 5);
    for (const int limit : {0, -3})
        EXPECT_LE(verticalShift(stripes(0), stripes(12), limit), 1) << limit;
    EXPECT_NEAR(verticalShift(stripes(0), stripes(12), 1000000000), 12, 0.5);  // the search stops at the rows
}

// The temporary folder is a member, so it exists before the constructor body names it as the data
// folder and is removed only after the destructor has taken that back. Later tests in the same
// process therefore do not look in a deleted folder.
class PresenterFiles : public ::testing::Test {
protected:
    PresenterFiles() { setDataFolderOverride(data.path()); }
    ~PresenterFiles() override { setDataFolderOverride(QString()); }

    // The shift gives its result as the text of an exception, so a measurement and a refusal both
    // come back as the string. An empty one means that the call ran through.
    std::string call(const std::string& name, const std::string& value)
    {
        try {
            if (!presenterDiagnostics(name, makeFunctionCall(name, "", value)))
                return "not handled";
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }
    std::string picture(const char* name, const QImage& image)
    {
        const QString path = data.filePath(name);
        // The format follows from the suffix in the name.
        image.save(path);
        return path.toStdString();
    }
    QTemporaryDir data;
};

TEST_F(PresenterFiles, ShiftAnswersAsItsRefusal)
{
    const std::string a = picture("a.png", stripes(0));
    const std::string b = picture("b.png", stripes(12));
    EXPECT_EQ(call("__PresenterShift", a + "|" + a), "shift=0.000000");
    const std::string moved = call("__PresenterShift", a + "|" + b + "|40");
    // The number starts behind the six characters of "shift=", so the prefix has to be there
    // before the rest is read.
    ASSERT_EQ(moved.rfind("shift=", 0), 0u);
    EXPECT_NEAR(std::stod(moved.substr(6)), 12, 0.5);
    // A limit that is zero, negative or not a number does not refuse the call; the answer just
    // stays within 1.
    for (const char* limit : {"0", "-5", "word"}) {
        const std::string one = call("__PresenterShift", a + "|" + b + "|" + limit);
        EXPECT_LE(std::stod(one.substr(6)), 1) << limit;
    }
    // A path below a picture file cannot exist, so the second image is missing for certain.
    EXPECT_EQ(call("__PresenterShift", a + "|" + a + "/missing.png"), "missing image");
    EXPECT_EQ(call("__presentershift", a + "|" + a), "not handled");
}

TEST_F(PresenterFiles, SheetSizesAndPlaces)
{
    QImage big(1920, 1080, QImage::Format_RGB32);
    big.fill(Qt::blue);
    std::string list;
    for (int i = 0; i < 5; ++i)
        list += (i ? "," : "") + picture(("p" + std::to_string(i) + ".png").c_str(), big);
    const QString sheet = data.filePath("sheet.png");
    EXPECT_EQ(call("__PresenterSheet", sheet.toStdString() + "|full|100|4|" + list), "");
    // Four cells of 100 with gaps of 8 give 4 * 108 + 8 = 440. Five pictures need two rows, each
    // 56 for the picture and 26 more, so 2 * 82 + 8 = 172.
    EXPECT_EQ(QImage(sheet).size(), QSize(440, 172));
    const QString cropped = data.filePath("cropped.png");
    EXPECT_EQ(call("__PresenterSheet", cropped.toStdString() + "|0,0,200,100|100|4|" + list), "");
    // The crop of 200 by 100 is scaled to a width of 100, which makes each picture 50 high.
    EXPECT_EQ(QImage(cropped).size(), QSize(440, 2 * (50 + 26) + 8));

    struct Case {
        std::string target;
        std::string fields;
    };
    // A target outside the data folder, a folder that does not exist, a width far too large, and a
    // call without its list of pictures.
    const Case nothing[] = {
        {"/etc/x.png", "|full|100|4|" + list},
        {data.filePath("gone/x.png").toStdString(), "|full|100|4|" + list},
        {data.filePath("huge.png").toStdString(), "|full|99999|4|" + list},
        {data.filePath("four.png").toStdString(), "|full|100|4"},
    };
    for (const Case& c : nothing) {
        EXPECT_EQ(call("__PresenterSheet", c.target + c.fields), "") << c.target;
        // These calls answer with the same empty text as a good one, so only the absent file shows
        // that nothing was written.
        EXPECT_FALSE(QFile::exists(QString::fromStdString(c.target))) << c.target;
    }
    const QString small = data.filePath("small.png");
    EXPECT_EQ(call("__PresenterSheet", small.toStdString() + "|full|0|4|" + list), "");
    // A width of 0 is raised to 64, which makes the sheet 296 wide.
    EXPECT_EQ(QImage(small).width(), 4 * (64 + 8) + 8);
}

}  // namespace

}  // namespace kvn::presenter
