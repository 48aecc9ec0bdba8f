/*
 * Paints the test pattern from top to bottom with one painter: coloured bars over 7/12 of the
 * height, two thin rows of 1/12 each, then a bottom strip holding the near-black steps. Every
 * position is a fraction of the image size, so at 1920 by 1080 the four rows start at 0, 630, 720
 * and 810.
 */
#include "sources/colour_source.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <array>
#include <cmath>

namespace kvn {

namespace {

struct Bar {
    double weight;
    const char* colour;
};

constexpr std::array<Bar, 9> kTopBars = {{
    {0.125, "#666666"},
    {0.09375, "#BFBFBF"},
    {0.09375, "#BFBF00"},
    {0.09375, "#00BFBF"},
    {0.09375, "#00BF00"},
    {0.09375, "#BF00BF"},
    {0.09375, "#BF0000"},
    {0.09375, "#0000BF"},
    {0.125, "#666666"},
}};
// Sum of the weights above, 2 * 0.125 + 7 * 0.09375; dividing by it makes the bars fill the whole
// width, so it must change with them.
constexpr double kWeightSum = 0.90625;

constexpr std::array<const char*, 5> kPlugeBars = {"#050505", "#000000", "#0A0A0A", "#000000", "#0F0F0F"};

}  // namespace

QImage colourBars(int width, int height)
{
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull())
        return image;  // too large to hold
    image.fill(Qt::black);
    QPainter p(&image);
    const double w = image.width();
    const double h = image.height();
    const double topH = h * 7 / 12;

    // Bars are drawn one rounded-up pixel wide at unrounded places, so no
    // column is left between two of them.
    double x = 0;
    for (const Bar& bar : kTopBars) {
        const double barW = w * bar.weight / kWeightSum;
        p.fillRect(QRectF(x, 0, std::ceil(barW), topH), QColor(bar.colour));
        x += barW;
    }

    const double g = w * 0.125;
    const double s = w * 0.09375 / kWeightSum;
    const double m = w - 2 * g - s;
    const double b = h / 12;

    const double y2 = topH;
    p.fillRect(QRectF(0, y2, g, b), QColor("#00FFFF"));
    p.fillRect(QRectF(g, y2, s, b), QColor("#00205F"));
    p.fillRect(QRectF(g + s, y2, m, b), QColor("#BFBFBF"));
    p.fillRect(QRectF(w - g, y2, g, b), QColor("#0000FF"));

    const double y3 = topH + b;
    p.fillRect(QRectF(0, y3, g, b), QColor("#FFFF00"));
    p.fillRect(QRectF(g, y3, s, b), QColor("#3B0068"));
    // The gradient's ends match the edges of the rectangle it fills, so black and white fall on
    // its left and right sides.
    QLinearGradient ramp(g + s, 0, w - g, 0);
    ramp.setColorAt(0, Qt::black);
    ramp.setColorAt(1, Qt::white);
    p.fillRect(QRectF(g + s, y3, m, b), ramp);
    p.fillRect(QRectF(w - g, y3, g, b), QColor("#FF0000"));

    const double y4 = topH + 2 * b;
    const double h4 = h - y4;
    p.fillRect(QRectF(0, y4, w, h4), QColor("#262626"));
    p.fillRect(QRectF(g, y4, w * 0.15, h4), Qt::black);
    p.fillRect(QRectF(g + w * 0.15, y4, w * 0.18, h4), Qt::white);
    // Covers 0.455 to 0.75 of the width and must be painted before the steps below, which lie on
    // it from 0.6 to 0.725.
    p.fillRect(QRectF(g + w * 0.33, y4, w * 0.42 - g, h4), Qt::black);
    for (std::size_t i = 0; i < kPlugeBars.size(); ++i)
        p.fillRect(QRectF(w * 0.6 + double(i) * w * 0.025, y4, w * 0.025, h4), QColor(kPlugeBars[i]));
    return image;
}

}  // namespace kvn
