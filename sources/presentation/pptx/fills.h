#pragma once
// Resolved DrawingML fills and outlines, and the picture helpers they use.
// Pure values; any thread.
#include <QColor>
#include <QImage>
#include <QRectF>
#include <utility>
#include <vector>

namespace kvn::pptx {

struct Node;

enum class FillKind { Unset, None, Solid, Gradient, Picture };

struct Fill {
    FillKind kind = FillKind::Unset;
    QColor colour;                                  // Solid
    std::vector<std::pair<double, QColor>> stops;   // Gradient, by position 0..1
    double angle = 90;                              // degrees, clockwise from +x
    bool radial = false;
    double focusX = 0.5, focusY = 0.5;              // radial centre, fractions of the bounds
    QImage picture;                                 // Picture, premultiplied
    QRectF sourceRect;                              // null: the whole picture
    bool tile = false;
    double tileScale = 1;                           // output pixels per picture pixel
};

struct LineStyle {
    bool visible = false;
    QColor colour = Qt::black;
    double width = 9525;  // EMU
    Qt::PenStyle penStyle = Qt::SolidLine;
    bool headArrow = false;
    bool tailArrow = false;
};

// The crop of "srcRect" in picture pixels (negative insets reach beyond it).
QRectF sourceRect(const Node& srcRect, QSize pictureSize);
// The picture recoloured between two colours by its grey level.
QImage duotone(const QImage& picture, const QColor& first, const QColor& second);

}  // namespace kvn::pptx
