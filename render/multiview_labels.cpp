/*
 * Paints the parts of a multiview that change rarely into one transparent image, and builds the
 * string that tells when they changed. The caller compares that string with the one it kept and
 * asks for a new picture only on a difference. The picture takes its positions from the same
 * layout table and tile geometry as the GPU drawing, so bars and outlines line up with the tiles
 * beneath. Label bars and outlines come first and the alert banner last, on top of them.
 */
#include "render/multiview_labels.h"

#include "render/multiview_layouts.h"

#include <QFont>
#include <QPainter>
#include <algorithm>
#include <cctype>
#include <cmath>

namespace kvn {

namespace {

// The system's fonts stand in for the one the labels are designed with.
constexpr const char* kLabelFont = "Liberation Sans";

// "#RRGGBB" or "#RGB"; anything else is not a colour.
bool isColourText(const std::string& text)
{
    // The length is tested with the '#', so "#FA0" (4) and "#FFAA00" (7) pass and "#FFAA" does
    // not.
    if (text.empty() || text[0] != '#' || (text.size() != 4 && text.size() != 7))
        return false;
    // The cast matters: isxdigit is undefined for a negative char, which a non-ASCII byte can be.
    return std::all_of(text.begin() + 1, text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

QColor barColour(const MultiviewOverlay& request, TileTally tally)
{
    if (tally == TileTally::None)
        return QColor(40, 44, 50);
    const std::string& text = tally == TileTally::Programme ? request.programColour : request.previewColour;
    // Text that is not a colour falls back to the defaults of MultiviewOverlay, so a bad setting
    // still gives a visible tally.
    if (isColourText(text))
        return QColor(QString::fromStdString(text));
    return QColor(tally == TileTally::Programme ? "#C00000" : "#E08000");
}

QFont labelFont(double pixelSize, int weight)
{
    QFont font(QString::fromLatin1(kLabelFont));
    // Qt accepts only pixel sizes above zero, hence the floor of 1.
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setWeight(QFont::Weight(weight));
    return font;
}

void drawTileLabel(QPainter& painter, const MultiviewOverlay& request, const MultiviewTile& tile,
                   const TileGeometry& g)
{
    const QColor colour = barColour(request, tile.tally);
    const QRectF bar(g.blockX, g.labelY, g.blockWidth, g.labelHeight);
    painter.fillRect(bar, colour);
    const QRectF text = bar.adjusted(g.border + 8, 0, -g.border, 0);
    painter.save();
    // A label too long for its bar is cut at the bar's edge instead of running into the next tile.
    painter.setClipRect(bar);
    painter.setPen(Qt::white);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(tile.label));
    painter.restore();
    if (tile.tally == TileTally::None)
        return;
    // The block's outline, crisp: four rectangles of the border's thickness.
    painter.save();
    // Block edges can fall between pixels, where antialiasing would blur them. The restore below
    // turns it on again for the next tile.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const double b = g.border;
    painter.fillRect(QRectF(g.blockX, g.blockY, b, g.blockHeight), colour);
    painter.fillRect(QRectF(g.blockX + g.blockWidth - b, g.blockY, b, g.blockHeight), colour);
    painter.fillRect(QRectF(g.blockX, g.blockY, g.blockWidth, b), colour);
    painter.fillRect(QRectF(g.blockX, g.blockY + g.blockHeight - b, g.blockWidth, b), colour);
    painter.restore();
}

void drawBanner(QPainter& painter, const MultiviewOverlay& request, const std::vector<TileRect>& tiles, int count,
                int width, int height)
{
    // Used when no drawn tile shows the output: the top quarter of the canvas at full width.
    TileRect rect{0, 0, 1, 0.25};
    for (int i = 0; i < count; ++i)
        if (request.tiles[std::size_t(i)].view == "output") {
            rect = tiles[std::size_t(i)];
            break;
        }
    const TileGeometry g = tileGeometry(rect, width, height, request.titleTop);
    const double bannerWidth = 0.8 * g.pictureWidth;
    // A 960 x 540 picture gets a banner of 768 x 54 with 31-pixel text (0.58 * 54 = 31.32); small
    // tiles keep at least 20 pixels of height.
    const double bannerHeight = std::max(0.1 * g.pictureHeight, 20.0);
    const QRectF banner(g.pictureX + (g.pictureWidth - bannerWidth) / 2, g.pictureY + 4, bannerWidth, bannerHeight);
    painter.fillRect(banner, QColor(200, 0, 0, 224));
    painter.setFont(labelFont(0.58 * bannerHeight, 700));
    painter.setPen(Qt::white);
    painter.drawText(banner, Qt::AlignCenter, QString::fromStdString(request.alert));
}

}  // namespace

std::string multiviewLabelSignature(const MultiviewOverlay& request, int width)
{
    // Meter levels are left out, so moving meters cause no new label picture.
    std::string s = std::to_string(width) + "\n" + request.alert + "\n" + (request.titleTop ? "T" : "B")
                    + std::to_string(request.layout) + "\n" + request.previewColour + "\n" + request.programColour;
    for (const MultiviewTile& tile : request.tiles)
        s += "\n" + std::to_string(int(tile.tally)) + "|" + tile.label;
    return s;
}

QImage multiviewLabelPicture(const MultiviewOverlay& request, int width, int height)
{
    QImage picture(width, height, QImage::Format_RGBA8888_Premultiplied);
    // A new QImage has undefined pixels; without this fill, noise would cover the tiles.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const auto& tiles = multiviewLayouts()[std::size_t(clampedLayout(request.layout))].tiles;
    const int count = int(std::min(tiles.size(), request.tiles.size()));
    // The label height depends only on the canvas height, so an empty rectangle is enough and one
    // font serves all labels: 1080 lines give 33.75, and 0.62 of that rounds to 21 pixels.
    const TileGeometry first = tileGeometry(TileRect{}, width, height, request.titleTop);
    painter.setFont(labelFont(0.62 * first.labelHeight, 600));
    for (int i = 0; i < count; ++i) {
        const MultiviewTile& tile = request.tiles[std::size_t(i)];
        // A tile with a tally but no label still gets its bar and outline.
        if (tile.label.empty() && tile.tally == TileTally::None)
            continue;
        drawTileLabel(painter, request, tile, tileGeometry(tiles[std::size_t(i)], width, height, request.titleTop));
    }
    if (!request.alert.empty())
        drawBanner(painter, request, tiles, count, width, height);
    return picture;
}

}  // namespace kvn
