// readRegion's ladder: strict figures, text recognition, loose figures and
// the picture variants, in the order that keeps a clean number off the
// recogniser and stops at the first recognition error.
#include "production/scoreocr/region_reading.h"

#include "production/presenter/score_clocks.h"
#include "production/scoreocr/figures.h"
#include "production/scoreocr/ocr_readers.h"
#include "production/scoreocr/picture_variants.h"
#include "production/scoreocr/read_texts.h"
#include "production/scoreocr/text_prep.h"
#include "production/scoreocr/text_recognition.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace kvn::ocr {

namespace {

// Turns one region's crop into a text with a confidence, going from the cheapest and surest method
// to the least sure. Digit regions leave early for the segment reader. Number and text regions
// share one prepared picture, and each later step runs only while the result is still empty and
// the main recognition had no error. The reading is filled in as the steps go, so text, confidence
// and picture have to be replaced together. Apart from the test clock, and what figure learning
// keeps, the steps work on local values.
bool figsOnly()
{
    // Read once per process: setting or clearing the variable later changes nothing. Its presence
    // counts, not its value.
    static const bool set = std::getenv("KVN_OCR_FIGS_ONLY") != nullptr;
    return set;
}

bool hasDigit(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A finite fraction, else the default.
double fraction(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

// Takes the reading by value because it already holds the read time, and fills in the rest.
RegionReading readDigitsRegion(const QImage& picture, const OcrRegion& region, RegionReading reading)
{
    // The values are matched by position, so their order must follow the fields of DigitParams.
    // Every polarity other than "Dark" is passed as false.
    const DigitParams params{region.digits, region.polarity == "Dark", region.threshold, region.skew,
                             region.joinGaps};
    DigitRead read = readDigits(channelPlane(picture, region.channel), params);
    reading.raw = read.text;
    reading.blank = read.empty;
    // An empty display is a definite result, so it gets full confidence, just as a blank text
    // region does.
    reading.confidence = read.empty ? 1.0 : read.confidence;
    reading.debugPicture = planeImage(read.mask);
    reading.digitBoxes = std::move(read.glyphs);
    reading.threshold = read.threshold;
    reading.rowTop = read.rowTop;
    reading.rowBottom = read.rowBottom;
    reading.scale = read.scale;
    reading.margin = read.margin;
    reading.picture = picture;
    return reading;
}

}  // namespace

namespace {
std::mutex testClockMutex;
std::function<double()> testClock;  // under testClockMutex
}  // namespace

double readClockMs()
{
    {
        // The test clock runs while this lock is held, so it must not call readClockMs or
        // setReadClockForTests itself: the mutex is not recursive.
        std::lock_guard lock(testClockMutex);
        if (testClock)
            return testClock();
    }
    return presenter::nowMs();
}

void setReadClockForTests(std::function<double()> clock)
{
    std::lock_guard lock(testClockMutex);
    testClock = std::move(clock);
}

// Rounds outwards so that partly covered pixels belong to the region: with width 100, x 0.255 and
// w 0.1, the left edge is floor(25.5) = 25 and the right edge ceil(35.5) = 36, 11 pixels wide.
QRect regionRect(const OcrRegion& region, int width, int height)
{
    // Needed for the clamps below too: with a width of 0 their upper bound would lie under the
    // lower one, which std::clamp does not allow.
    if (width < 1 || height < 1)
        return {};
    const OcrRegion defaults;
    const double x = fraction(region.x, defaults.x);
    const double y = fraction(region.y, defaults.y);
    const double w = fraction(region.w, defaults.w);
    const double h = fraction(region.h, defaults.h);
    // Clamped as doubles: a huge fraction must not overflow the integers.
    const int left = int(std::clamp(std::floor(x * width), 0.0, double(width - 1)));
    const int top = int(std::clamp(std::floor(y * height), 0.0, double(height - 1)));
    double rightEdge = std::ceil((x + w) * width);
    double bottomEdge = std::ceil((y + h) * height);
    rightEdge = std::isnan(rightEdge) ? left + 1.0 : rightEdge;
    bottomEdge = std::isnan(bottomEdge) ? top + 1.0 : bottomEdge;
    // The lower bound of left + 1 keeps at least one column. With x = 1.0 and width 100, left
    // clamps to 99 and right to 100.
    const int right = int(std::clamp(rightEdge, left + 1.0, double(width)));
    const int bottom = int(std::clamp(bottomEdge, top + 1.0, double(height)));
    return QRect(left, top, right - left, bottom - top);
}

RegionReading readRegion(const QImage& picture, const OcrRegion& region)
{
    RegionReading reading;
    // Taken before any work, so the time belongs to the start of the read and not to the end of a
    // slow recognition.
    reading.readAt = readClockMs();
    if (picture.isNull() || picture.width() < 2 || picture.height() < 2) {
        reading.error = "The region is outside the picture";
        return reading;
    }
    if (region.kind == "Digits")
        return readDigitsRegion(picture, region, std::move(reading));

    const TextPrep prep = prepareText(picture, region);
    reading.picture = prep.picture;
    reading.lightText = prep.lightText;
    // A blank region ends here, so the recogniser is not run on an empty ground.
    if (prep.blank) {
        reading.blank = true;
        reading.confidence = 1.0;
        return reading;
    }
    const bool number = region.kind == "Number";
    // Numbers are recognised in English whatever language the region names, except Russian, which
    // is kept.
    const std::string language = number && region.language != "Russian" ? std::string("English") : region.language;

    // Changes the reading only when the figures hold a digit; on false the earlier text and
    // confidence stand. Figures without a confidence of their own leave the one already there.
    auto takeFigures = [&](bool strict) {
        const FigureRead figures = readFigures(prep, strict);
        if (!hasDigit(figures.text))
            return false;
        reading.raw = figures.text;
        reading.confidence = figures.confidence.value_or(reading.confidence);
        return true;
    };

    // With the switch set this is the final answer even when empty: the recogniser is not called
    // and nothing is learned. A missing confidence becomes 0.0 here, not the usual -1.
    if (number && figsOnly()) {
        const FigureRead figures = readFigures(prep, false);
        reading.raw = figures.text;
        reading.confidence = figures.confidence.value_or(0.0);
        return reading;
    }
    if (number && takeFigures(true))
        return reading;
    // One or two characters are tried with a letter put in front first. normaliseNumber forgives
    // one stray letter, so the prefix need not spoil the number. An empty result falls through,
    // and the recognition below overwrites its text, confidence and error.
    if (number && prep.glyphCount <= 2) {
        const QImage variant = withLetterPrefix(prep.picture, 1);
        if (!variant.isNull()) {
            const TextRead r = recogniseText(toOcrBitmap(variant), language);
            reading.raw = normaliseNumber(r.text);
            reading.confidence = r.confidence;
            reading.error = r.error;
            if (!reading.raw.empty()) {
                reading.picture = variant;
                return reading;
            }
        }
    }
    const TextRead r = recogniseText(toOcrBitmap(prep.picture), language);
    reading.error = r.error;
    reading.raw = number ? normaliseNumber(r.text) : fixScripts(trimBlank(r.text));
    reading.confidence = r.confidence;
    // Remembered from the plain picture's recognition; all fallbacks below depend on it.
    const bool clean = r.error.empty();

    if (!number) {
        // Text falls back to shape matching only when recognition succeeded but found nothing.
        if (reading.raw.empty() && clean)
            takeFigures(false);
        return reading;
    }
    // The second, tighter spacing is tried only if the first gave no number. A null variant ends
    // the attempts.
    for (const double factor : {0.25, 0.12}) {
        if (!reading.raw.empty() || !clean)
            break;
        const QImage variant = spaceCharacters(prep.picture, factor);
        if (variant.isNull())
            break;
        const TextRead spaced = recogniseText(toOcrBitmap(variant), language);
        const std::string text = normaliseNumber(spaced.text);
        if (!text.empty()) {
            reading.raw = text;
            reading.confidence = spaced.confidence;
            // The picture changes along with the text, so the reading shows the image that really
            // gave the result.
            reading.picture = variant;
        }
    }
    // Strict matches and prefixed reads have returned already, so only text from the plain or
    // spaced recognition is learned. It is paired with the original preparation, whose glyph
    // shapes are unspaced.
    if (!reading.raw.empty() && reading.error.empty())
        learnFigures(prep, reading.raw);
    // Loose matching comes after recognition, as its result is less sure than the strict pass at
    // the start.
    if (reading.raw.empty() && clean && takeFigures(false))
        return reading;
    if (reading.raw.empty() && clean) {
        const QImage variant = withLetterPrefix(prep.picture, 3);
        if (!variant.isNull()) {
            const TextRead tripled = recogniseText(toOcrBitmap(variant), language);
            std::string digits;
            for (const char c : tripled.text)
                if (c >= '0' && c <= '9')
                    digits += c;
            // The three copies must agree: "777" is taken as 7, while "77" or "778" leaves the
            // number empty. Only true ASCII digits are collected, without the look-alike table.
            if (digits.size() == 3 && digits[0] == digits[1] && digits[1] == digits[2]) {
                reading.raw = digits.substr(0, 1);
                reading.confidence = tripled.confidence;
                reading.picture = variant;
            }
        }
    }
    return reading;
}

RegionReading readRegionOn(const QImage& picture, const OcrRegion& region)
{
    // Checked here so that a missing picture is told apart from a region that is too small, which
    // readRegion reports with another message.
    if (picture.isNull()) {
        RegionReading reading;
        reading.readAt = readClockMs();
        reading.error = "No picture";
        return reading;
    }
    // regionRect is never empty for a real picture. That matters because QImage::copy takes a null
    // rectangle to mean the whole image.
    return readRegion(picture.copy(regionRect(region, picture.width(), picture.height())), region);
}

}  // namespace kvn::ocr
