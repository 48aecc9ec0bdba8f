/*
 * Holds the one guide record of the process and paints it over a picture. The dragged box fills or
 * clears the record, and the painters read it at their next paint. Clearing empties the input key,
 * which makes paintPositionGuides draw nothing.
 */
#include "ui/inputsettings/position_guides.h"

#include "model/production_state.h"

#include <QColor>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kvn {

PositionGuides& positionGuides()
{
    static PositionGuides guides;
    return guides;
}

void clearPositionGuides() { positionGuides() = {}; }

void drawPositionGuides(QPainter& painter, const QRectF& picture, const PositionGuides& guides)
{
    const QRect r = picture.toRect();
    // An empty picture has no last column or row to limit the lines to.
    if (r.width() < 1 || r.height() < 1)
        return;
    const QColor yellow(QStringLiteral("#FFD400"));
    for (double g : guides.vertical) {
        // On 1920 pixels a guide at 0.5 lands on column 960, and one at 1 on 1919 instead of 1920.
        const int x = std::min(int(std::lround(r.width() * g)), r.width() - 1);
        painter.fillRect(QRect(r.x() + x, r.y(), 1, r.height()), yellow);
    }
    for (double g : guides.horizontal) {
        const int y = std::min(int(std::lround(r.height() * g)), r.height() - 1);
        painter.fillRect(QRect(r.x(), r.y() + y, r.width(), 1), yellow);
    }
}

void paintPositionGuides(QPainter& painter, const QRectF& picture, bool isOutput, const ProductionState& state)
{
    const std::optional<std::string>& shown = isOutput ? state.active : state.preview;
    const PositionGuides& guides = positionGuides();
    // Nothing is drawn without an input on this monitor, without a drag, or when another input is
    // the dragged one.
    if (!shown || guides.inputKey.empty() || *shown != guides.inputKey)
        return;
    drawPositionGuides(painter, picture, guides);
}

}  // namespace kvn
