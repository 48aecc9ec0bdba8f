/*
 * Builds altered copies of a small text picture for the recogniser and packs a picture into its
 * bitmap type. Both altering functions first call inkOf to find the inked columns and rows, derive
 * gap and margin from the ink height, and paste columns of the source onto a new canvas of the
 * same height. They return a null image when the trick does not apply, so a caller has to test for
 * that; toOcrBitmap turns a null image into a default OcrBitmap.
 */
#include "production/scoreocr/picture_variants.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace kvn::ocr {

namespace {

// The ink (grey below 128) of a picture: its column runs and bounds.
struct Ink {
    QImage grey;
    std::vector<std::pair<int, int>> runs;  // first and last column
    int top = -1;
    int bottom = -1;
    int darkest = 255;
    bool any() const { return top >= 0; }
};

// Projects the ink onto the columns, so characters that touch or overlap horizontally form one
// run. Ink in columns 3, 4 and 7 gives the runs (3, 4) and (7, 7). Without ink, top stays -1 and
// runs is empty.
Ink inkOf(const QImage& picture)
{
    Ink ink;
    ink.grey = picture.convertToFormat(QImage::Format_Grayscale8);
    std::vector<bool> columns(std::size_t(ink.grey.width()), false);
    for (int y = 0; y < ink.grey.height(); ++y) {
        const uchar* line = ink.grey.constScanLine(y);
        for (int x = 0; x < ink.grey.width(); ++x)
            if (line[x] < 128) {
                columns[std::size_t(x)] = true;
                ink.top = ink.top < 0 ? y : ink.top;
                // Rows are visited downwards, so the last write leaves the lowest inked row, while
                // top keeps the first one.
                ink.bottom = y;
                ink.darkest = std::min<int>(ink.darkest, line[x]);
            }
    }
    for (int x = 0; x < int(columns.size()); ++x) {
        if (!columns[std::size_t(x)])
            continue;
        if (!ink.runs.empty() && ink.runs.back().second == x - 1)
            ink.runs.back().second = x;
        else
            ink.runs.emplace_back(x, x);
    }
    return ink;
}

}  // namespace

QImage spaceCharacters(const QImage& picture, double factor)
{
    if (picture.isNull())
        return {};
    const Ink ink = inkOf(picture);
    // One run has nothing to be moved apart from.
    if (!ink.any() || ink.runs.size() < 2 || ink.runs.size() > 40)
        return {};
    const int inkH = ink.bottom - ink.top + 1;
    const int gap = std::max(3, int(std::lround(inkH * factor)));
    const int margin = std::max(8, inkH / 2);
    // With ink 40 high, factor 0.3 and two runs of 10 and 12 columns, gap is 12 and margin 20, so
    // the width is 40 + 12 + 22 = 74.
    int width = 2 * margin + gap * (int(ink.runs.size()) - 1);
    for (const auto& [first, last] : ink.runs)
        width += last - first + 1;
    QImage canvas(width, picture.height(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    int x = margin;
    for (const auto& [first, last] : ink.runs) {
        // Strips keep the full picture height, so characters stay on their rows. Pale edge columns
        // without a pixel below 128 belong to no run and are left out.
        painter.drawImage(x, 0, picture, first, 0, last - first + 1, picture.height());
        x += last - first + 1 + gap;
    }
    return canvas;
}

QImage withLetterPrefix(const QImage& picture, int copies)
{
    if (picture.isNull())
        return {};
    const Ink ink = inkOf(picture);
    if (!ink.any() || (copies > 1 && ink.runs.size() > 1))
        return {};
    const int inkH = ink.bottom - ink.top + 1;
    const int gap = std::max(3, int(std::lround(0.3 * inkH)));
    const int margin = std::max(8, inkH / 2);
    // The block reaches from the first run to the last with the spaces between them, so a single
    // copy may hold several characters.
    const int c0 = ink.runs.front().first;
    const int c1 = ink.runs.back().second;
    const int block = c1 - c0 + 1;
    const int step = block + gap;
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(QFont::Bold);
    // Capitals in Arial are about 0.72 of the pixel size high, so the "A" comes out as tall as the
    // ink: 36 rows of ink ask for a 50 pixel font.
    font.setPixelSize(std::max(8, int(std::lround(inkH / 0.72))));
    const int advance = QFontMetrics(font).horizontalAdvance(QStringLiteral("A"));
    // Each step carries one gap, the first lying between the "A" and the first copy. With advance
    // 36, block 20, gap 11, margin 18 and two copies the width is 134; the copies start at 65 and
    // 96, and the last ends at 116, a margin before the edge.
    QImage canvas(advance + copies * step + 2 * margin, picture.height(), QImage::Format_ARGB32_Premultiplied);
    // The top left pixel is taken as the ground, so that the canvas continues the background of
    // the pasted block.
    const int ground = ink.grey.constScanLine(0)[0];
    canvas.fill(QColor(ground, ground, ground));
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(QColor(ink.darkest, ink.darkest, ink.darkest));
    // drawText places the baseline at this y, so the letter stands on the same bottom row as the
    // ink.
    painter.drawText(QPoint(margin, ink.bottom + 1), QStringLiteral("A"));
    for (int i = 0; i < copies; ++i)
        painter.drawImage(margin + advance + gap + i * step, 0, picture, c0, 0, block, picture.height());
    return canvas;
}

OcrBitmap toOcrBitmap(const QImage& picture)
{
    OcrBitmap bitmap;
    if (picture.isNull())
        return bitmap;
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    bitmap.width = argb.width();
    bitmap.height = argb.height();
    // Rows are packed at four bytes a pixel and copied one by one, so the result does not depend
    // on how QImage pads its lines.
    const std::size_t row = std::size_t(argb.width()) * 4;
    bitmap.bytes.resize(row * std::size_t(argb.height()));
    for (int y = 0; y < argb.height(); ++y)
        std::memcpy(&bitmap.bytes[row * std::size_t(y)], argb.constScanLine(y), row);
    return bitmap;
}

}  // namespace kvn::ocr
