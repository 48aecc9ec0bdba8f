#pragma once
// The program's vector icons, drawn in code so that every icon takes any
// colour and stays sharp at any size. Names are case-sensitive; an unknown
// name draws nothing.
#include <QColor>
#include <QIcon>

class QPainter;
class QRectF;

namespace kvn {

// Draws the icon in the square centred in `rect`; the painter's state is kept.
void drawIcon(QPainter& painter, const QString& name, const QRectF& rect, const QColor& colour);
// A 2n x 2n pixmap at device pixel ratio 2, wrapped in an icon.
QIcon makeIcon(const QString& name, const QColor& colour, int size);

}  // namespace kvn
