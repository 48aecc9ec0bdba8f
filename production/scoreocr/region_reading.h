#pragma once
// The reading of one region: "Digits" go to the seven-segment reader;
// "Number" and "Text" are cleaned (prepareText), then printed figures are
// matched by shape and what they cannot settle goes to text recognition,
// with a few picture tricks for short numbers. Worker threads, several
// regions at once; nothing here touches the production.
#include "production/scoreocr/digit_reader.h"

#include <QImage>
#include <QRect>

#include <functional>
#include <string>
#include <vector>

namespace kvn::ocr {

struct OcrRegion;

struct RegionReading {
    std::string value;  // the accepted value; kept by the publisher across readings
    std::string raw;
    double confidence = -1.0;  // negative: the recogniser gave none
    bool blank = false;
    bool accepted = false;  // passed the region's checks (set when published)
    bool reused = false;    // taken from the text cache in this job
    bool lightText = false;  // Number and Text: light characters on a dark ground
    double readAt = 0;       // ms of the read clock when the read began
    double acceptedAt = 0;   // when `value` last changed or was first accepted
    std::string error;
    QImage picture;       // what gave the text: the crop (Digits) or the prepared / variant picture
    QImage debugPicture;  // Digits: the working plane
    std::vector<DigitGlyph> digitBoxes;
    int threshold = 0;
    // Digits: the reader's remaining figures for the window.
    int rowTop = 0;
    int rowBottom = 0;
    double scale = 1.0;
    int margin = 0;
};

// The time base of every OCR time: the Scoreboards' (presenter::nowMs),
// so read clocks and Scoreboard clocks agree; any thread. Tests drive it
// with a clock of their own (empty: the common clock again).
double readClockMs();
void setReadClockForTests(std::function<double()> clock);

// The region's pixels in a W x H picture: never empty, never outside it.
// Fractions that are not finite take the region defaults; huge ones clamp.
QRect regionRect(const OcrRegion& region, int width, int height);

// `picture` is the region's crop.
RegionReading readRegion(const QImage& picture, const OcrRegion& region);
// Crops `picture` by regionRect first; a null picture reads "No picture".
RegionReading readRegionOn(const QImage& picture, const OcrRegion& region);

}  // namespace kvn::ocr
