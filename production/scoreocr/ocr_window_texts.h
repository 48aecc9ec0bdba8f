#pragma once
// What the Scoreboard OCR window writes, as functions of the stored reader
// and the run time's view of it: table cells, the status line, the detail
// and the read-view thumbnail. GUI thread (they paint pixmaps).
#include <QPixmap>
#include <QRect>
#include <QString>

#include <string>
#include <vector>

namespace kvn::ocr {

struct OcrReader;
struct OcrRegion;
struct ReaderView;
struct RegionReading;
struct ViewRegion;

// "73%" for 0.73, "—" for a negative confidence.
QString confidenceText(double confidence);
// "Scoreboard Title" for the field "Title", else the field's name.
QString fieldLabel(const std::string& field);

// The "Region" cell and its tooltip (empty without the warning mark).
struct RegionCell {
    QString text;
    QString toolTip;
};
RegionCell regionCell(const OcrRegion& region, bool scoreboardPresent);
// A Scoreboard input counts for the reader: its own key names one, or it
// names none and the show has one.
bool scoreboardPresent(const OcrReader& reader);

// The picture view's copy of a region with its last reading (may be null).
ViewRegion viewRegion(const OcrRegion& region, const RegionReading* reading, bool running);
// The "Read" cell: empty without a reading, "(blank)", or the raw text with
// "  ⚠ " and the error.
QString readCellText(const RegionReading* reading);

// The line under the reader form; amber while stopped without a status and
// while the board check fails.
struct StatusLine {
    QString text;
    bool amber = false;
};
StatusLine statusLine(const OcrReader& reader, const ReaderView* view, bool frozen);

// The region's pixels in a W x H picture as the crop thumbnail cuts them.
QRect thumbnailRect(const OcrRegion& region, int width, int height);
// The detail under the thumbnails (rich text; read texts escaped).
QString detailText(const OcrRegion& region, const RegionReading& reading, bool running);
// "The region as it was read": the digit mask with its glyph boxes, else
// the prepared crop, else "Not read yet: Test".
QPixmap renderReadView(const RegionReading& reading, const OcrRegion& region, QSize size);

}  // namespace kvn::ocr
