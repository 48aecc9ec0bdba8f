/*
 * Turns a reader, its regions and their last readings into display values: strings, a ViewRegion
 * for the picture view, and pixmaps. Each function works from its arguments alone, except
 * scoreboardPresent, which looks into the Store; regionCell takes that kind of answer as a plain
 * flag. Region rectangles pass through unitRect before use, so the picture view and the crop
 * thumbnail treat odd stored fractions alike. A missing reading or view is a normal input for the
 * functions that take a pointer, and gives an empty or reduced result.
 */
#include "production/scoreocr/ocr_window_texts.h"

#include "model/input_state.h"
#include "model/store.h"
#include "production/scoreocr/ocr_math.h"
#include "production/scoreocr/ocr_readers.h"
#include "production/scoreocr/ocr_runtime.h"
#include "production/scoreocr/picture_view.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kvn::ocr {

namespace {

const char* const kScoreboardType = "Scoreboard";
const QColor kNotAccepted("#FF5A4E");
const QColor kAccepted("#2ECC71");

QString plain(const std::string& text)
{
    return QString::fromStdString(text);
}

// For text that goes into rich text: a raw read such as "<1" would otherwise be taken as the start
// of a tag.
QString escaped(const std::string& text)
{
    return plain(text).toHtmlEscaped();
}

}  // namespace

QString confidenceText(double confidence)
{
    // NaN compares false with 0, so the sign test alone would let it through to the rounding;
    // isfinite stops it and infinity.
    if (confidence < 0 || !std::isfinite(confidence))
        return QStringLiteral("\u2014");
    return QStringLiteral("%1%").arg(roundHalfAway(confidence * 100));
}

QString fieldLabel(const std::string& field)
{
    return field == "Title" ? QStringLiteral("Scoreboard Title") : plain(field);
}

bool scoreboardPresent(const OcrReader& reader)
{
    const Store& store = Store::instance();
    if (reader.scoreboard.empty())
        return std::any_of(store.state.inputs.begin(), store.state.inputs.end(),
                           [](const InputState& input) { return input.type == kScoreboardType; });
    // A reader that names a key is judged by that input alone: if the key finds nothing, or an
    // input of another type, other Scoreboard inputs in the show do not count.
    const InputState* input = store.inputByKey(reader.scoreboard);
    return input && input->type == kScoreboardType;
}

RegionCell regionCell(const OcrRegion& region, bool present)
{
    RegionCell cell{plain(region.name), {}};
    if (region.gate)
        cell.text += QStringLiteral("  (board check)");
    // The arrow appears only where the field says more than the name. A region named like its
    // field shows the name alone, and then gets no warning mark either, since the mark sits behind
    // the arrow.
    if (region.field != "None" && region.field != region.name) {
        cell.text += QStringLiteral("  \u2192 ") + fieldLabel(region.field);
        if (!present) {
            cell.text += QStringLiteral(" \u26A0");
            cell.toolTip = QStringLiteral("No Scoreboard input: the Scoreboard field %1 does nothing. Title inputs take "
                                          "the values from the reader's Data Source (Data Sources \u25B8 Bindings)")
                               .arg(fieldLabel(region.field));
        }
    }
    return cell;
}

ViewRegion viewRegion(const OcrRegion& region, const RegionReading* reading, bool running)
{
    ViewRegion view;
    view.id = region.id;
    view.label = plain(region.name);
    view.rect = unitRect(region.x, region.y, region.w, region.h);
    if (!reading)
        return view;
    // While running, the label shows the reading's value; while stopped it shows the raw text, so
    // test reads are still visible.
    view.value = plain(running ? reading->value : reading->raw);
    // A readAt of 0 means no read has finished, and the state stays 0, which the view paints in
    // its neutral colour.
    if (reading->readAt > 0)
        view.state = reading->accepted ? 1 : 2;
    const int maskWidth = reading->debugPicture.width();
    const int m = reading->margin;
    // Glyph positions are pixels of the mask, which has a margin of m on both sides. The test
    // keeps the divisor below above zero and also skips a null mask, whose width is 0.
    if (region.kind == "Digits" && maskWidth > 2 * m) {
        // Taking the margins off gives fractions of the region's own width. With a mask 110 wide
        // and m = 5, a glyph at x = 25 with width 20 gives the edges (25 - 5) / 100 = 0.2 and (45
        // - 5) / 100 = 0.4.
        const double cells = maskWidth - 2.0 * m;
        for (const DigitGlyph& glyph : reading->digitBoxes) {
            view.splits.push_back(std::clamp((glyph.x - m) / cells, 0.0, 1.0));
            view.splits.push_back(std::clamp((glyph.x + glyph.width - m) / cells, 0.0, 1.0));
        }
    }
    return view;
}

QString readCellText(const RegionReading* reading)
{
    if (!reading)
        return {};
    // The blank flag goes first because a blank reading has no characters to show, and an empty
    // cell already means that there is no reading.
    QString text = reading->blank ? QStringLiteral("(blank)") : plain(reading->raw);
    if (!reading->error.empty())
        text += QStringLiteral("  \u26A0 ") + plain(reading->error);
    return text;
}

StatusLine statusLine(const OcrReader& reader, const ReaderView* view, bool frozen)
{
    StatusLine line;
    // A status text from the run time replaces the whole line, running or not, and leaves amber
    // off; the rates and the board check are then not shown.
    if (view && !view->status.empty()) {
        line.text = plain(view->status);
    } else if (reader.running) {
        line.text = QStringLiteral("Reading \u00B7 %1 reads/s \u00B7 %2 ms per read")
                        .arg(view ? view->readsPerSecond : 0.0, 0, 'f', 1)
                        .arg(view ? view->lastMs : 0.0, 0, 'f', 0);
        if (view && view->lastRegions > 1)
            line.text += QStringLiteral(" (%1 of %2 regions recognised again: the others did not change)")
                             .arg(view->lastRecognised)
                             .arg(view->lastRegions);
        if (view && !view->boardShown) {
            // The rates are appended after arg() has run, so arg() only sees the fixed text and
            // the region name.
            line.text = QStringLiteral("Board not on screen: the board check region %1 does not read, nothing is "
                                       "published \u00B7 ")
                            .arg(plain(view->closedGate)) +
                        line.text;
            line.amber = true;
        }
    } else {
        line.text = QStringLiteral("Stopped: nothing is published, the Data Source and the Scoreboard keep their "
                                   "values. Press Start to send the values. (While this window is open the picture "
                                   "is read twice a second for the Read column only.)");
        line.amber = true;
    }
    // Done last, so the prefix stands before whichever text was chosen above, including a status.
    if (frozen)
        line.text = QStringLiteral("FROZEN picture \u00B7 ") + line.text;
    line.text += QStringLiteral("  \u00B7  Data Source: %1").arg(plain(reader.name));
    return line;
}

QRect thumbnailRect(const OcrRegion& region, int width, int height)
{
    if (width < 1 || height < 1)
        return {};
    // Fractions from a preset may be anything: made safe before they
    // become pixels, so the integers cannot overflow.
    const QRectF f = unitRect(region.x, region.y, region.w, region.h);
    // Position comes before size: left ends at width - 1 at most, so width - left is at least 1
    // and the clamp for w has a valid range. For a 200 pixel picture and x = 1.0, left is 199 and
    // w is 1, so the cut holds at least one pixel.
    const int left = std::clamp(int(width * f.x()), 0, width - 1);
    const int top = std::clamp(int(height * f.y()), 0, height - 1);
    const int w = std::clamp(int(width * f.width()), 1, width - left);
    const int h = std::clamp(int(height * f.height()), 1, height - top);
    return QRect(left, top, w, h);
}

QString detailText(const OcrRegion& region, const RegionReading& reading, bool running)
{
    // Blank is a result of its own and is tested before the empty raw text, which stands for a
    // read that found nothing.
    const QString read = reading.blank          ? QStringLiteral("(blank: no characters, published as empty)")
                         : reading.raw.empty() ? QStringLiteral("(nothing)")
                                               : escaped(reading.raw);
    // Both texts go into one arg() call, which fills the places in a single pass. With chained
    // calls a read text containing "%2" would have the confidence put into it.
    QString text = QStringLiteral("Read: <b>%1</b> \u00B7 confidence %2").arg(read, confidenceText(reading.confidence));
    // Digit regions are described by their threshold. Other regions name the text polarity only
    // when it was left to Auto, and not for a blank reading, which has no characters to be light
    // or dark.
    if (region.kind == "Digits")
        text += QStringLiteral(" \u00B7 threshold %1").arg(reading.threshold);
    else if (region.polarity == "Auto" && !reading.blank)
        text += reading.lightText ? QStringLiteral(" \u00B7 light characters") : QStringLiteral(" \u00B7 dark characters");
    text += reading.accepted ? QStringLiteral(" \u00B7 <span style='color:#2ECC71'>accepted</span>")
                             : QStringLiteral(" \u00B7 <span style='color:#FF5A4E'>not accepted</span>");
    if (!reading.error.empty())
        text += QStringLiteral("<br><span style='color:#FF5A4E'>") + escaped(reading.error) + QStringLiteral("</span>");
    if (running)
        text += QStringLiteral("<br>Published: <b>%1</b>").arg(escaped(reading.value));
    return text;
}

QPixmap renderReadView(const RegionReading& reading, const OcrRegion& region, QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(QColor("#141618"));
    QPainter painter(&pixmap);
    const int width = size.width();
    const int height = size.height();
    if (region.kind == "Digits" && !reading.debugPicture.isNull()) {
        const QImage mask = reading.debugPicture.convertToFormat(QImage::Format_RGB32);
        // The 22 pixels leave room for the characters: 2 above the mask, 2 below it, 16 for the
        // text and 2 at the bottom. max(1, ...) keeps the target size positive for a tiny pixmap,
        // and the fast transformation keeps the mask's pixel edges hard.
        const QImage scaled =
            mask.scaled(std::max(1, width - 4), std::max(1, height - 22), Qt::KeepAspectRatio, Qt::FastTransformation);
        const int left = (width - scaled.width()) / 2;
        const int top = 2;
        painter.drawImage(left, top, scaled);
        // One scale serves both axes because the aspect ratio is kept. A 55 x 39 mask in a 240 x
        // 100 pixmap becomes 110 x 78, so s = 2 and left = 65; a glyph at x = 10 is then drawn
        // from 85.
        const double s = double(scaled.width()) / mask.width();
        QFont font = painter.font();
        font.setPixelSize(12);
        font.setWeight(QFont::Bold);
        painter.setFont(font);
        for (const DigitGlyph& glyph : reading.digitBoxes) {
            // Judged glyph by glyph against the region's limit, so one weak digit stands out among
            // good ones.
            const QColor colour = glyph.confidence >= region.minConfidence ? kAccepted : kNotAccepted;
            // Unlike in viewRegion the margin is not taken off, since the whole mask including its
            // margins is drawn. rowBottom is the last row itself, hence the + 1.
            const QRectF box(left + glyph.x * s, top + reading.rowTop * s, glyph.width * s,
                             (reading.rowBottom + 1 - reading.rowTop) * s);
            painter.setPen(QPen(colour, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box);
            // At least 14 pixels wide, so the character under a narrow glyph such as a 1 still has
            // room.
            const QRectF under(box.left(), top + scaled.height() + 2, std::max(box.width(), 14.0), 16);
            painter.drawText(under, Qt::AlignHCenter | Qt::AlignTop, QString(QChar(glyph.ch)));
        }
    } else if (!reading.picture.isNull()) {
        const QImage scaled = reading.picture.scaled(std::max(1, width - 4), std::max(1, height - 4),
                                                     Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawImage((width - scaled.width()) / 2, (height - scaled.height()) / 2, scaled);
    } else {
        painter.setPen(QColor("#AEB4BA"));
        painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, QStringLiteral("Not read yet: Test"));
    }
    return pixmap;
}

}  // namespace kvn::ocr
