// Region reading: where a region lies, the ladder of printed figures, text
// recognition and picture variants (on the platform's scripted fake, which
// records the language and size of every recognition), the text rules and
// the picture preparation.
#include "platform/ocr.h"
#include "production/scoreocr/figures.h"
#include "production/scoreocr/ocr_readers.h"
#include "production/scoreocr/picture_variants.h"
#include "production/scoreocr/read_texts.h"
#include "production/scoreocr/region_reading.h"
#include "production/scoreocr/text_prep.h"
#include "production/scoreocr/text_recognition.h"
#include "segment_painter.h"

#include <QFont>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kvn::ocr {
namespace {

namespace fake = kvn::platform::ocr;

// Text drawn light on dark (or dark on light) in a picture of its own.
QImage drawn(const QString& text, const QString& family, int pixels = 64, bool lightOnDark = true, int width = 0)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(true);
    // A width of 0 means derived from the text: XY at 64 pixels gives 64 * 2 + 40 = 168 wide, and
    // the height is 64 * 3 / 2 + 20 = 116.
    const int w = width ? width : pixels * int(text.size()) + 40;
    QImage picture(w, pixels * 3 / 2 + 20, QImage::Format_RGB32);
    picture.fill(lightOnDark ? QColor(10, 10, 40) : QColor(240, 240, 240));
    QPainter painter(&picture);
    painter.setFont(font);
    painter.setPen(lightOnDark ? QColor(250, 250, 250) : QColor(0, 0, 0));
    painter.drawText(picture.rect(), Qt::AlignCenter, text);
    return picture;
}

// Everything but kind and language keeps its default, so a test that needs a polarity or threshold
// sets it afterwards.
OcrRegion regionOf(const std::string& kind, const std::string& language = "Auto")
{
    OcrRegion region;
    region.kind = kind;
    region.language = language;
    return region;
}

// Returns one tag per recognition in call order, so comparing the list checks the number of
// recognitions as well as their languages.
std::vector<std::string> tags()
{
    std::vector<std::string> out;
    for (const fake::FakeCall& call : fake::fakeCalls())
        out.push_back(call.tag);
    return out;
}

// Puts the scripted recogniser in place for a test and removes it afterwards, so no script reaches
// the tests that follow. A test may call script several times: each installation starts with an
// empty call log, which the language checks rely on.
class RegionReading_ : public ::testing::Test {
protected:
    // The answer function runs for each recognition and decides what is read, whatever the picture
    // shows. The languages are the ones the fake reports as installed.
    void script(std::function<fake::Recognised(const fake::FakeCall&)> answer,
                std::vector<std::string> languages = {"en-US", "ru"})
    {
        fake::FakeScript s;
        s.languages = std::move(languages);
        s.answer = std::move(answer);
        fake::installFake(std::move(s));
    }
    void TearDown() override { fake::removeFake(); }
};

TEST(RegionRect, ClampsEveryFractionIntoThePicture)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double x, y, w, h;
        QRect expected;
    };
    // On 100 x 50 pixels a start is rounded down and a part pixel still counts in the size: 0.25
    // of 50 is 12.5, giving top 12 and height 13. No side falls below one pixel, so 0.001 still
    // gives 1. In the sixth case -1e300 + 1e300 is 0, so the region ends at the left edge and
    // keeps a single column.
    const Case cases[] = {
        {0.25, 0.5, 0.5, 0.25, QRect(25, 25, 50, 13)},
        {0, 0, 1, 1, QRect(0, 0, 100, 50)},
        {0.999, 0.999, 0.5, 0.5, QRect(99, 49, 1, 1)},
        {-3, -3, 0, 0, QRect(0, 0, 1, 1)},
        {1e300, 0.5, 1e300, 0.25, QRect(99, 25, 1, 13)},
        {-1e300, 0.25, 1e300, 0.25, QRect(0, 12, 1, 13)},
        {0.25, 0.5, 0.001, 0.001, QRect(25, 25, 1, 1)},
    };
    for (const Case& c : cases) {
        OcrRegion region;
        region.x = c.x;
        region.y = c.y;
        region.w = c.w;
        region.h = c.h;
        EXPECT_EQ(regionRect(region, 100, 50), c.expected) << c.x << " " << c.y << " " << c.w << " " << c.h;
    }
    // Fractions that are not numbers at all read as the defaults.
    OcrRegion odd;
    odd.x = odd.y = nan;
    odd.w = inf;
    odd.h = -inf;
    // Compared with a default region instead of numbers, so the check follows the defaults. An
    // infinite width must not turn into the full width.
    EXPECT_EQ(regionRect(odd, 100, 50), regionRect(OcrRegion{}, 100, 50));
    // The minimum of one pixel does not apply to a picture without pixels.
    EXPECT_TRUE(regionRect(OcrRegion{}, 0, 0).isEmpty());
}

TEST(RegionRead, TooSmallAndMissingPictures)
{
    // A single row is too little to read, even at a width of 50.
    EXPECT_EQ(readRegion(QImage(50, 1, QImage::Format_RGB32), OcrRegion{}).error, "The region is outside the picture");
    // A confidence of -1 means there is none, unlike 0, which would be a very poor reading.
    EXPECT_EQ(readRegion(QImage(), OcrRegion{}).confidence, -1.0);
    EXPECT_EQ(readRegionOn(QImage(), OcrRegion{}).error, "No picture");
    QImage tiny(1, 1, QImage::Format_RGB32);
    tiny.fill(Qt::white);
    // A missing picture and one that is too small give different errors.
    EXPECT_EQ(readRegionOn(tiny, OcrRegion{}).error, "The region is outside the picture");
}

TEST(RegionRead, ChannelsAndPolarityOfDigits)
{
    // The weights add up to 256, so the shift by 8 divides by their sum: 864 + 5856 + 912 = 7632,
    // which gives 29.
    EXPECT_EQ(channelValue(0xFF102030u, "Luma"), (54 * 0x10 + 183 * 0x20 + 19 * 0x30) >> 8);
    EXPECT_EQ(channelValue(0xFF102030u, "Red"), 0x10);
    EXPECT_EQ(channelValue(0xFF102030u, "Blue"), 0x30);
    EXPECT_EQ(channelValue(0xFF102030u, "red"), 0x30);  // not a component name: the brightest
    // Only "Dark" hands dark segments to the reader.
    const GreyImage lcd = test::inverted(test::paintSegments("12:34"));
    QImage face(lcd.width, lcd.height, QImage::Format_RGB32);
    // All three components get the same grey level, so the choice of channel cannot change the
    // result.
    for (int y = 0; y < lcd.height; ++y)
        for (int x = 0; x < lcd.width; ++x)
            face.setPixel(x, y, qRgb(lcd.at(x, y), lcd.at(x, y), lcd.at(x, y)));
    OcrRegion region;
    // Dark must stay last: the checks after the loop use the region as the final pass leaves it.
    for (const char* polarity : {"Auto", "Light", "Dark"}) {
        region.polarity = polarity;
        const RegionReading read = readRegion(face, region);
        // Auto and Light need not read this dark-on-light face correctly, so the expected text
        // comes from a direct readDigits call with the same dark setting.
        EXPECT_EQ(read.raw, readDigits(lcd, {.dark = region.polarity == "Dark"}).text) << polarity;
        EXPECT_EQ(read.picture.size(), face.size());
        EXPECT_FALSE(read.debugPicture.isNull());
    }
    // Guards the order of the loop, since the next reading depends on this polarity.
    EXPECT_EQ(region.polarity, "Dark");
    EXPECT_EQ(readRegion(face, region).raw, "12:34");
}

TEST_F(RegionReading_, CleanPrintedFiguresNeverReachTheRecogniser)
{
    // The fake would answer 99, so a reading of 3 can only come from the printed figures step.
    script([](const fake::FakeCall&) { return fake::Recognised{"99", ""}; });
    const RegionReading read = readRegion(drawn(QStringLiteral("3"), QStringLiteral("Roboto")), regionOf("Number"));
    EXPECT_EQ(read.raw, "3");
    EXPECT_GT(read.confidence, 0.6);
    EXPECT_TRUE(fake::fakeCalls().empty());
}

TEST_F(RegionReading_, ShortNumberTriesTheLetterPrefixFirst)
{
    script([](const fake::FakeCall&) { return fake::Recognised{"A7", ""}; });
    // Letters match no printed figure, so the reading goes on to the recogniser, whose answer A7
    // loses its prefix and becomes 7.
    const QImage picture = drawn(QStringLiteral("XY"), QStringLiteral("DejaVu Sans"));
    const RegionReading read = readRegion(picture, regionOf("Number", "Auto"));
    EXPECT_EQ(read.raw, "7");
    // Stops the test here if the log is empty, as the lines below index its first entry.
    ASSERT_EQ(fake::fakeCalls().size(), 1u);
    EXPECT_EQ(tags(), std::vector<std::string>{"en-US"});  // Number reads English unless Russian
    // The width identifies the variant: the prepared picture with one letter prefix is what the
    // recogniser received.
    EXPECT_EQ(fake::fakeCalls()[0].width, withLetterPrefix(prepareText(picture, regionOf("Number")).picture, 1).width());
    EXPECT_EQ(read.picture.width(), fake::fakeCalls()[0].width);  // the variant that gave the text
}

TEST_F(RegionReading_, NumberLadderRunsEveryVariantWhenNothingReads)
{
    script([](const fake::FakeCall&) { return fake::Recognised{}; });
    const QImage picture = drawn(QStringLiteral("XY"), QStringLiteral("DejaVu Sans"));
    const TextPrep prep = prepareText(picture, regionOf("Number"));
    const RegionReading read = readRegion(picture, regionOf("Number", "Russian"));
    // Finding no text is a normal result, so the error stays empty as well.
    EXPECT_EQ(read.raw, "");
    EXPECT_EQ(read.error, "");
    const std::vector<fake::FakeCall> calls = fake::fakeCalls();
    // prefix, prepared, spaced 0.25, spaced 0.12 (two glyph runs: no triple prefix)
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[1].width, prep.picture.width());
    EXPECT_EQ(calls[2].width, spaceCharacters(prep.picture, 0.25).width());
    EXPECT_EQ(calls[3].width, spaceCharacters(prep.picture, 0.12).width());
    // The variants change the width only, so each call has the height of the prepared picture. The
    // Russian setting holds for all of them.
    for (const fake::FakeCall& call : calls) {
        EXPECT_EQ(call.tag, "ru");
        EXPECT_EQ(call.height, prep.picture.height());
    }
}

TEST_F(RegionReading_, ATripledSingleGlyphSettlesARepeatedDigit)
{
    // A call is in the log before its answer is asked for, so a size of 3 means the third call is
    // being answered.
    script([](const fake::FakeCall& call) {
        return fake::Recognised{fake::fakeCalls().size() == 3 ? "A444" : "", ""};
    });
    const RegionReading read = readRegion(drawn(QStringLiteral("X"), QStringLiteral("DejaVu Sans")),
                                          regionOf("Number"));
    // prefix 1, prepared, triple prefix (one run: no spacing)
    EXPECT_EQ(fake::fakeCalls().size(), 3u);
    // A444 loses its prefix, and the three equal digits stand for the one glyph that was tripled,
    // so the reading is 4 and not 444.
    EXPECT_EQ(read.raw, "4");
}

TEST_F(RegionReading_, ARecognitionErrorStopsTheLadder)
{
    // Every call fails, yet two are made: an error on the prefixed picture does not end the
    // ladder, while one on the prepared picture does. The two spaced variants that this picture
    // would otherwise reach are left out.
    script([](const fake::FakeCall&) { return fake::Recognised{"", "engine broke"}; });
    const RegionReading read = readRegion(drawn(QStringLiteral("XY"), QStringLiteral("DejaVu Sans")),
                                          regionOf("Number"));
    EXPECT_EQ(read.error, "engine broke");
    EXPECT_EQ(fake::fakeCalls().size(), 2u);  // prefix and prepared only
}

TEST_F(RegionReading_, TextLanguagesFillTheTwoSlots)
{
    // Auto asks the Russian recogniser first. Its answer here is Cyrillic, so English is not
    // asked.
    script([](const fake::FakeCall& call) {
        return fake::Recognised{call.tag == "ru" ? "\xD0\xA1\xD0\x9F\xD0\x90\xD0\xA0\xD0\xA2\xD0\x90\xD0\x9A" : "EAGLES",
                                ""};
    });
    const QImage picture = drawn(QStringLiteral("WORD"), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(readRegion(picture, regionOf("Text", "Auto")).raw, "\xD0\xA1\xD0\x9F\xD0\x90\xD0\xA0\xD0\xA2\xD0\x90\xD0\x9A");
    EXPECT_EQ(tags(), std::vector<std::string>{"ru"});  // Cyrillic found: one recognition

    // The Russian answer holds no Cyrillic letter, so English is asked as well and its reading
    // wins.
    script([](const fake::FakeCall& call) { return fake::Recognised{call.tag == "ru" ? "EAGLE5" : "EAGLES", ""}; });
    EXPECT_EQ(readRegion(picture, regionOf("Text", "Auto")).raw, "EAGLES");
    EXPECT_EQ(tags(), (std::vector<std::string>{"ru", "en-US"}));

    script([](const fake::FakeCall& call) { return fake::Recognised{call.tag == "ru" ? "RU" : "", ""}; });
    EXPECT_EQ(readRegion(picture, regionOf("Text", "Auto")).raw, "RU");  // empty English: the Russian reading

    // With Russian alone installed, a region set to English is still read, by the recogniser there
    // is.
    script([](const fake::FakeCall&) { return fake::Recognised{"ONLY", ""}; }, {"ru"});
    EXPECT_EQ(readRegion(picture, regionOf("Text", "English")).raw, "ONLY");
    EXPECT_EQ(tags(), std::vector<std::string>{"ru"});  // the profile's recogniser

    // The reverse does not hold: a region set to Russian reports an error and does not fall back
    // to English.
    script([](const fake::FakeCall&) { return fake::Recognised{"X", ""}; }, {"en-US"});
    EXPECT_EQ(readRegion(picture, regionOf("Text", "Russian")).error, "No Russian text recognition on this system");
    script([](const fake::FakeCall&) { return fake::Recognised{"X", ""}; }, {});
    EXPECT_EQ(readRegion(picture, regionOf("Text")).error, "No text recognition language on this system");
}

TEST_F(RegionReading_, PicturesOverTheLimitAreRefused)
{
    script([](const fake::FakeCall&) { return fake::Recognised{"X", ""}; });
    OcrBitmap big;
    big.width = 8193;
    big.height = 10;
    // Four bytes per pixel, so the buffer matches the stated size and the width alone causes the
    // refusal.
    big.bytes.assign(std::size_t(big.width) * 10 * 4, 255);
    EXPECT_EQ(recogniseText(big, "Auto").error, "Region too large for text recognition on this system");
    // An empty picture is no error. It returns early, and the check below shows that neither call
    // reached the recogniser.
    big.width = 0;
    EXPECT_EQ(recogniseText(big, "Auto").error, "");
    EXPECT_TRUE(fake::fakeCalls().empty());
}

TEST_F(RegionReading_, ProbeNotesSayWhatIsMissing)
{
    // English alone counts as available, but the note names the package that would add Russian.
    script({}, {"en-US"});
    TextRecognitionStatus status = probeTextRecognition();
    EXPECT_TRUE(status.available);
    EXPECT_FALSE(status.russian);
    EXPECT_NE(status.note.find("tesseract-ocr-rus"), std::string::npos);
    script({}, {});
    status = probeTextRecognition();
    EXPECT_FALSE(status.available);
    EXPECT_NE(status.note.find("no text recognition language"), std::string::npos);
    // An absent component and an empty language list are separate conditions with their own notes.
    fake::FakeScript missing;
    missing.component = false;
    fake::installFake(missing);
    EXPECT_NE(probeTextRecognition().note.find("no text recognition component"), std::string::npos);
    // The note is empty when both languages are there.
    script({}, {"en-US", "ru"});
    EXPECT_EQ(probeTextRecognition().note, "");
}

TEST(ReadTexts, NormaliseNumber)
{
    // Letters that look like digits are converted, as in l2 to 12 and S.5 to 5.5, but a lone O or
    // dash gives nothing. One leading A is dropped as the prefix, while AC7 is refused as a whole.
    // Other digits and dashes become ASCII. The dash literal is split from the 5 because 5 is a
    // hexadecimal digit and would extend the escape.
    const std::pair<const char*, const char*> cases[] = {
        {"l2", "12"},   {"A7", "7"},   {"AC7", ""}, {"O", ""},      {"-", ""},
        {"O:O", "0:0"}, {"1 2", "12"}, {"\xD9\xA3", "3"}, {"S.5", "5.5"}, {"\xE2\x80\x93" "5", "-5"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(normaliseNumber(in), out) << in;
}

TEST(ReadTexts, FixScriptsFollowsTheWordsScript)
{
    // "CПАРТАК" with a Latin C becomes all Cyrillic; "EАGLES" with a Cyrillic А all Latin.
    EXPECT_EQ(fixScripts("C\xD0\x9F\xD0\x90\xD0\xA0\xD0\xA2\xD0\x90\xD0\x9A"),
              "\xD0\xA1\xD0\x9F\xD0\x90\xD0\xA0\xD0\xA2\xD0\x90\xD0\x9A");
    // One Cyrillic letter stands against five Latin ones, so Latin wins and the digits after the
    // word stay as they are.
    EXPECT_EQ(fixScripts("E\xD0\x90GLES 12"), "EAGLES 12");
    // The literals are split because C and D are hexadecimal digits and would be taken into the
    // escape before them.
    EXPECT_EQ(fixScripts("\xD0\x91" "C" "D"), "\xD0\x91" "C" "D");  // one each: unchanged
}

TEST(ReadTexts, Plausible)
{
    // A number may hold inner spaces, a colon or a point, and one or two dashes pass without any
    // digit, but three do not. Blanks alone fail. Text needs more than symbols, while punctuation
    // around words is fine.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"Number", "12 : 34", true}, {"Number", "-", true},  {"Number", "--", true}, {"Number", "---", false},
        {"Number", "12a", false},    {"Number", "   ", false}, {"Digits", "8.5", true},
        {"Text", "St. Louis", true}, {"Text", "#$%", false},   {"Text", "\xC2\xAB" "Spartak" "\xC2\xBB", true},
    };
    for (const auto& [kind, text, expected] : cases)
        EXPECT_EQ(plausible(regionOf(kind), text), expected) << kind << " '" << text << "'";
    // Spaces and tabs go at both ends only; the one between the letters stays.
    EXPECT_EQ(trimBlank(" \t a b\t "), "a b");
}

TEST(PictureVariants, RunLimits)
{
    // A single dark bar is one run of columns, so there is no gap to widen and spacing returns a
    // null picture. The triple prefix still works on it.
    QImage one(60, 40, QImage::Format_RGB32);
    one.fill(Qt::white);
    // The temporary painter ends with this statement, so the painting is finished before the
    // picture is used.
    QPainter(&one).fillRect(20, 10, 10, 20, Qt::black);
    EXPECT_TRUE(spaceCharacters(one, 0.25).isNull());
    EXPECT_FALSE(withLetterPrefix(one, 3).isNull());

    QImage many(41 * 4, 40, QImage::Format_RGB32);
    many.fill(Qt::white);
    {
        QPainter painter(&many);
        // Bars 2 pixels wide every 4 pixels make 41 separate runs. That is too many for spacing
        // and for the triple prefix, but the single prefix has no such limit here.
        for (int i = 0; i < 41; ++i)
            painter.fillRect(i * 4, 10, 2, 20, Qt::black);
    }
    EXPECT_TRUE(spaceCharacters(many, 0.25).isNull());
    EXPECT_TRUE(withLetterPrefix(many, 3).isNull());
    EXPECT_FALSE(withLetterPrefix(many, 1).isNull());
    // Two characters are the smallest case in which spacing has a gap to work on.
    const QImage two = spaceCharacters(drawn(QStringLiteral("11"), QStringLiteral("DejaVu Sans"), 40, false), 0.25);
    ASSERT_FALSE(two.isNull());
    EXPECT_EQ(toOcrBitmap(two).bytes.size(), std::size_t(two.width() * two.height() * 4));
}

TEST(TextPrep, ScalesPadsAndThresholds)
{
    // The height is brought to between 64 and 400, then a quarter of it is added above and below:
    // 20 becomes 64 + 2 * 16 = 96, 1000 becomes 400 + 2 * 100 = 600, and 100 keeps its scale and
    // becomes 150.
    for (const auto& [height, expected] : {std::pair{20, 64 + 32}, std::pair{1000, 400 + 200}, std::pair{100, 100 + 50}}) {
        QImage crop(200, height, QImage::Format_RGB32);
        crop.fill(Qt::white);
        QPainter(&crop).fillRect(50, height / 4, 20, height / 2, Qt::black);
        EXPECT_EQ(prepareText(crop, regionOf("Number")).picture.height(), expected) << height;
    }
    // A manual threshold of 100 on dark text: levels below 100 black, others white.
    QImage steps(120, 100, QImage::Format_RGB32);
    steps.fill(QColor(240, 240, 240));
    {
        QPainter painter(&steps);
        painter.fillRect(20, 20, 20, 60, QColor(90, 90, 90));
        painter.fillRect(60, 20, 20, 60, QColor(110, 110, 110));
    }
    OcrRegion manual = regionOf("Number");
    manual.threshold = 100;
    manual.polarity = "Dark";
    const TextPrep prep = prepareText(steps, manual);
    const QImage grey = prep.picture.convertToFormat(QImage::Format_Grayscale8);
    // A quarter of the height of 100. That height is not scaled, so a point in the source moves by
    // the padding only: x = 30 lies in the first bar and x = 70 in the second.
    const int pad = 25;
    EXPECT_EQ(grey.pixelColor(pad + 30, pad + 50).red(), 0);
    EXPECT_EQ(grey.pixelColor(pad + 70, pad + 50).red(), 255);
    EXPECT_FALSE(prep.lightText);
    // The bar of level 110 turned white with the background, so just the bar of level 90 is left
    // as a glyph.
    EXPECT_EQ(prep.glyphCount, 1);
}

TEST(TextPrep, FlatPicturesAreBlankAndBordersAreNoGlyphs)
{
    QImage flat(80, 40, QImage::Format_RGB32);
    flat.fill(QColor(128, 128, 128));
    EXPECT_TRUE(prepareText(flat, regionOf("Text")).blank);
    // A flat picture is a definite blank with full confidence, unlike the -1 of a reading that
    // could not be made.
    EXPECT_EQ(readRegion(flat, regionOf("Text")).confidence, 1.0);

    // The white frame has strong contrast, so this picture is not blank for being flat. Its lines
    // reach the picture's edges and must be dropped as a border, which leaves no glyph.
    QImage framed(200, 100, QImage::Format_RGB32);
    framed.fill(Qt::black);
    {
        QPainter painter(&framed);
        painter.setPen(QPen(Qt::white, 4));
        painter.drawRect(2, 2, 195, 95);
    }
    const TextPrep prep = prepareText(framed, regionOf("Text"));
    EXPECT_EQ(prep.glyphCount, 0);
    EXPECT_TRUE(prep.blank);
}

TEST(Figures, TemplatesComeFromFamiliesThatResolve)
{
    // The library is one instance for the whole process, and an earlier test may have prepared it
    // already, hence the check under the lock. Ten digits in two weights make up the 20 templates
    // expected below.
    figs::Library& library = figs::Library::instance();
    {
        std::lock_guard lock(library.mutex);
        if (!library.prepared)
            library.prepare();
    }
    // Roboto, bold and normal, is the one family of the list on this system.
    EXPECT_EQ(library.templates.size(), 20u);
    // A shape compared with itself has distance 0, so matching it must return the template's own
    // character.
    GlyphDescriptor same = library.templates.front().descriptor;
    EXPECT_EQ(shapeDistance(same, same), 0.0);
    EXPECT_EQ(matchFigure(same, true).ch, library.templates.front().ch);
}

TEST(Figures, ClockSeparatorsComeFromFlecks)
{
    const QImage clock = drawn(QStringLiteral("12:34"), QStringLiteral("Roboto"), 64, true, 400);
    const TextPrep prep = prepareText(clock, regionOf("Number"));
    const FigureRead read = readFigures(prep, true);
    EXPECT_EQ(read.text, "12:34");
    // Asserted because a confidence is optional in a figure reading and may be absent.
    ASSERT_TRUE(read.confidence.has_value());
    // One mark must give a point and not half a colon, so the two separators stay distinct.
    const TextPrep point = prepareText(drawn(QStringLiteral("8.5"), QStringLiteral("Roboto")), regionOf("Number"));
    EXPECT_EQ(readFigures(point, true).text, "8.5");
}

TEST(Figures, LearnedShapesAreKeptEightPerDigit)
{
    const TextPrep prep = prepareText(drawn(QStringLiteral("123"), QStringLiteral("DejaVu Sans")), regionOf("Number"));
    // Learning pairs glyphs with characters by position, so there must be three glyphs for 123.
    // The check further down also indexes the second one.
    ASSERT_EQ(prep.glyphs.size(), 3u);
    figs::Library& library = figs::Library::instance();
    // Ten rounds offer ten shapes per digit, two more than are kept.
    for (int i = 0; i < 10; ++i)
        learnFigures(prep, "123");
    learnFigures(prep, "12");  // two digits: nothing learned
    // Taken after the last learning call, because from here on the test reads the shared map
    // directly.
    std::lock_guard lock(library.mutex);
    EXPECT_EQ(library.learned['1'].size(), 8u);
    EXPECT_EQ(library.learned['3'].size(), 8u);
    // Every round offered the same descriptors, so the last shape kept for 2 equals the second
    // glyph exactly.
    EXPECT_EQ(shapeDistance(library.learned['2'].back(), prep.glyphs[1].descriptor), 0.0);
    // The shared library outlives this test, so learned shapes left here could change what later
    // readings match.
    library.learned.clear();
}

}  // namespace
}  // namespace kvn::ocr
