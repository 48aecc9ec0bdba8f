/*
 * Holds a table of layer layouts and turns its boxes into thumbnails and into layer positions. The
 * small helpers fill the table once, and presetThumbnail() and applyPreset() then read the same
 * boxes, so a changed number shows in both. In the thumbnail's sums a pan counts from the centre
 * in half frames, positive to the right and upwards, and crops are fractions of the picture.
 */
#include "ui/inputsettings/layer_presets.h"

#include "model/input_state.h"
#include "model/layer_settings.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace kvn {

namespace {

LayoutBox box(double zoom, double panX, double panY) { return {.zoom = zoom, .panX = panX, .panY = panY}; }

LayoutBox tilted(double zoom, double panX, double panY, double rotateX, double rotateY)
{
    return {.zoom = zoom, .panX = panX, .panY = panY, .rotateX = rotateX, .rotateY = rotateY};
}

LayoutBox cropped(double panX)
{
    // Keeps the middle half at full size. With a pan of -0.5 the thumbnail's box is 80 wide around
    // x = 40, so it fills the left half exactly, from 0 to 80.
    return {.zoom = 1, .panX = panX, .cropX1 = 0.25, .cropX2 = 0.75, .cropping = true};
}

std::vector<LayoutBox> threeByThree()
{
    // Boxes go row by row from the top left: k % 3 is the column, k / 3 in whole numbers the row.
    // Box 0 gets the pans -2/3 and 2/3, box 5 gets 2/3 and 0.
    std::vector<LayoutBox> boxes;
    for (int k = 0; k < 9; ++k)
        boxes.push_back(box(1.0 / 3, ((k % 3) - 1) * 2.0 / 3, (1 - k / 3) * 2.0 / 3));
    return boxes;
}

}  // namespace

const std::vector<LayoutPreset>& layoutPresets()
{
    // Built at the first call and kept, so the returned reference stays valid. The order of a
    // preset's boxes matters: box k goes to layer slot k, and the thumbnail paints later boxes
    // over earlier ones, which is why Picture in Picture lists the full frame first.
    static const std::vector<LayoutPreset> presets = {
        {QStringLiteral("Full"), {box(1, 0, 0)}},
        {QStringLiteral("Side by side"), {box(0.5, -0.5, 0), box(0.5, 0.5, 0)}},
        {QStringLiteral("Side by side with gaps"), {box(0.44, -0.48, 0), box(0.44, 0.48, 0)}},
        {QStringLiteral("Side by side cropped"), {cropped(-0.5), cropped(0.5)}},
        {QStringLiteral("Top and bottom"), {box(0.5, 0, 0.5), box(0.5, 0, -0.5)}},
        {QStringLiteral("3D side by side"), {tilted(0.46, -0.5, 0, 0, 28), tilted(0.46, 0.5, 0, 0, -28)}},
        {QStringLiteral("3D top and bottom"), {tilted(0.46, 0, 0.5, -28, 0), tilted(0.46, 0, -0.5, 28, 0)}},
        {QStringLiteral("Picture in Picture"), {box(1, 0, 0), box(0.3, 0.62, -0.62)}},
        {QStringLiteral("2x2"), {box(0.5, -0.5, 0.5), box(0.5, 0.5, 0.5), box(0.5, -0.5, -0.5), box(0.5, 0.5, -0.5)}},
        {QStringLiteral("2x2 with gaps"),
         {box(0.45, -0.48, 0.48), box(0.45, 0.48, 0.48), box(0.45, -0.48, -0.48), box(0.45, 0.48, -0.48)}},
        {QStringLiteral("1 large + 3 small"),
         {box(0.72, -0.28, 0), box(0.26, 0.72, 0.6), box(0.26, 0.72, 0), box(0.26, 0.72, -0.6)}},
        {QStringLiteral("3x3"), threeByThree()},
    };
    return presets;
}

QImage presetThumbnail(const LayoutPreset& preset)
{
    static const char* const kColours[] = {"#1F6FE0", "#D02020", "#E8811A", "#2E9B2E", "#8E3CC0",
                                           "#00A0B0", "#C0A000", "#C03080", "#607080"};
    QImage image(160, 90, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(QStringLiteral("#111")));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (std::size_t k = 0; k < preset.boxes.size(); ++k) {
        const LayoutBox& b = preset.boxes[k];
        const double z = b.zoom;
        const double wd = (b.cropX2 - b.cropX1) * z * 160;
        const double ht = (b.cropY2 - b.cropY1) * z * 90;
        // The small Picture in Picture box (zoom 0.3, panX 0.62) has its centre at (0.31 + 0.5) *
        // 160 = 129.6 and is 48 wide, so it runs from 105.6 to 153.6.
        const double centreX = (((b.cropX1 + b.cropX2) / 2 - 0.5) * z + b.panX / 2 + 0.5) * 160;
        // Image rows count downwards while panY counts upwards, so the pan is subtracted and the
        // crop offset added.
        const double centreY = (0.5 - b.panY / 2 + ((b.cropY1 + b.cropY2) / 2 - 0.5) * z) * 90;
        const double left = centreX - wd / 2, right = centreX + wd / 2;
        const double top = centreY - ht / 2, bottom = centreY + ht / 2;
        // A turn about Y narrows one side, about X the top or the bottom.
        const double g = b.rotateY / 90;
        // Only one of a and bb is above zero. At 28 degrees and a height of 41.4, a is about 5.2:
        // both left corners move in by that much, and the left edge ends about 10 pixels shorter
        // than the right.
        const double a = g > 0 ? g * ht * 0.4 : 0;
        const double bb = g < 0 ? -g * ht * 0.4 : 0;
        QPointF tl(left, top + a), tr(right, top + bb), br(right, bottom - bb), bl(left, bottom - a);
        const double c = b.rotateX / 90;
        if (c != 0) {
            const double e = std::abs(c) * wd * 0.4;
            // References, so the moves below change the corners that are drawn. A negative angle
            // pulls in the top pair, a positive one the bottom pair.
            QPointF& first = c < 0 ? tl : bl;
            QPointF& second = c < 0 ? tr : br;
            first.rx() += e;
            second.rx() -= e;
        }
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(QColor(QString::fromLatin1(kColours[k % 9])));
        painter.drawPolygon(QPolygonF({tl, tr, br, bl}));
        QFont font = painter.font();
        font.setWeight(QFont::Bold);
        // A box 30 high gets 15 pixel digits; the full frame would get 45 and is held at 20.
        font.setPixelSize(std::clamp(int(ht / 2), 9, 20));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(left, top, wd, ht), Qt::AlignCenter, QString::number(k + 1));
    }
    return image;
}

void applyPreset(InputState& input, const LayoutPreset& preset)
{
    // Boxes beyond the input's slots are dropped, and slots beyond the boxes are not touched, so
    // Full after 3x3 changes the first layer only.
    const std::size_t count = std::min(preset.boxes.size(), input.layers.size());
    for (std::size_t k = 0; k < count; ++k) {
        const LayoutBox& b = preset.boxes[k];
        LayerState& layer = input.layers[k];
        layer.position = Position{.zoom = b.zoom,
                                  .panX = b.panX,
                                  .panY = b.panY,
                                  .rotateX = b.rotateX,
                                  .rotateY = b.rotateY,
                                  .cropX1 = b.cropX1,
                                  .cropY1 = b.cropY1,
                                  .cropX2 = b.cropX2,
                                  .cropY2 = b.cropY2};
        // Written for uncropped boxes too, which clears a flag left by an earlier cropped preset.
        layer.cropping = b.cropping;
        layer.enabled = true;
    }
}

}  // namespace kvn
