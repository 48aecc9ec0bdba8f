// The pictures of the Test Signal input: fourteen patterns and the ident,
// timecode and resolution overlays, all drawn relative to the picture's
// width W and height H. The ramps and the zone plate write their pixels
// directly; everything else paints. Levels are 8-bit RGB as written.
#include "sources/generated/test_signal.h"

#include <nlohmann/json.hpp>

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QTime>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>
#include <vector>

namespace kvn::gen {
namespace {

using Rgb = std::array<int, 3>;

QColor rgb(const Rgb& c) { return QColor(c[0], c[1], c[2]); }
QColor grey(int level) { return QColor(level, level, level); }

// Pictures are at most 8192 pixels a side; a preset may hold anything.
double bounded(double value, double low, double high, double otherwise)
{
    // The finite test has to come first: NaN passes through std::clamp unchanged, and an infinity
    // should give the fallback, not a limit.
    return std::isfinite(value) ? std::clamp(value, low, high) : otherwise;
}

// Measures that drawTestPattern derives once per picture and hands to the patterns. It keeps c at
// 2 or more and lw at 1 or more, which the loops that step by c and the divisions by 2 * c rely
// on.
struct Geometry {
    int W = 0;
    int H = 0;
    int c = 2;    // cell
    double s = 0; // speed in pixels per second
    int lw = 1;   // line width
};

// Qt tries the families in order, so `standIn` serves where the first one is not installed. The
// size is kept at 1 or more because small pictures round it down to 0, which setPixelSize does not
// accept.
QFont textFont(const char* family, const char* standIn, int pixelSize, int weight, bool monospace = false)
{
    QFont font;
    font.setFamilies({QString::fromLatin1(family), QString::fromLatin1(standIn)});
    if (monospace)
        font.setStyleHint(QFont::Monospace);
    font.setPixelSize(std::max(pixelSize, 1));
    font.setWeight(QFont::Weight(weight));
    return font;
}

QFont arial(int pixelSize, int weight) { return textFont("Arial", "Liberation Sans", pixelSize, weight); }
QFont menlo(int pixelSize, int weight) { return textFont("Menlo", "DejaVu Sans Mono", pixelSize, weight, true); }

// The size is cut to whole pixels and held at 6 or more. The font and pen stay set on the painter
// afterwards.
void drawLabel(QPainter& painter, const QRectF& box, const QString& text, const QColor& colour, double size,
               int alignment)
{
    painter.setFont(arial(std::max(int(size), 6), 700));
    painter.setPen(colour);
    painter.drawText(box, alignment, text);
}

// Returns count + 1 edges, each rounded from its exact position, so neighbouring bars share an
// edge without gap or overlap. A width of 1000 in 7 parts gives 0, 143, 286, 429, 571, 714, 857,
// 1000.
std::vector<int> evenSplits(double a, double b, int count)
{
    std::vector<int> splits;
    for (int i = 0; i <= count; ++i)
        splits.push_back(int(std::lround(a + i * (b - a) / count)));
    return splits;
}

// The right and lower edges are exclusive. On tiny pictures two rounded edges can coincide, and
// such an empty area paints nothing.
void fillColumns(QPainter& painter, int x0, int x1, int y0, int y1, const QColor& colour)
{
    if (x1 > x0 && y1 > y0)
        painter.fillRect(QRect(x0, y0, x1 - x0, y1 - y0), colour);
}

QString fpsText(double fps, bool whole)
{
    return QString::number(fps, 'f', whole ? 0 : 2);
}

// --- Colour bars ---

constexpr Rgb kSeventyFive[7] = {{191, 191, 191}, {191, 191, 0}, {0, 191, 191}, {0, 191, 0},
                                 {191, 0, 191},   {191, 0, 0},   {0, 0, 191}};

// Three rows end at 2/3, at 3/4 and at the full height: 720, 810 and 1080 on a picture 1080 high.
// The upper two share the edges of seven equal bars, while the bottom row has widths of its own.
void drawSmpteBars(QPainter& painter, const Geometry& g)
{
    constexpr Rgb kMiddle[7] = {{0, 0, 191}, {0, 0, 0}, {191, 0, 191}, {0, 0, 0},
                                {0, 191, 191}, {0, 0, 0}, {191, 191, 191}};
    const std::vector<int> b = evenSplits(0, g.W, 7);
    const int y1 = int(std::lround(2.0 * g.H / 3.0));
    const int y2 = int(std::lround(0.75 * g.H));
    for (int i = 0; i < 7; ++i) {
        fillColumns(painter, b[i], b[i + 1], 0, y1, rgb(kSeventyFive[i]));
        fillColumns(painter, b[i], b[i + 1], y1, y2, rgb(kMiddle[i]));
    }
    struct Block {
        double width;  // in sevenths of W
        Rgb colour;
    };
    const double u = g.W / 7.0;
    const Block kBottom[] = {{1.25, {0, 33, 76}},  {1.25, {255, 255, 255}}, {1.25, {50, 0, 106}},
                             {1.25, {0, 0, 0}},    {1.0 / 3, {0, 0, 0}},   {1.0 / 3, {0, 0, 0}},
                             {1.0 / 3, {10, 10, 10}}};
    double x = 0;
    for (const Block& block : kBottom) {
        // x is carried on unrounded and rounded only for painting, so errors do not add up. At a
        // width of 1920 the first two blocks end at 342.86 and 685.71, painted as 343 and 686.
        const double end = x + block.width * u;
        fillColumns(painter, int(std::lround(x)), int(std::lround(end)), y2, g.H, rgb(block.colour));
        x = end;
    }
    // The blocks add up to 4 * 1.25 + 3 / 3 = 6 sevenths, so the last seventh is filled here, from
    // 1646 on at a width of 1920.
    fillColumns(painter, int(std::lround(x)), g.W, y2, g.H, Qt::black);
}

// Each side column takes an eighth of the width and seven bars share the rest. A 1920x1080 picture
// has sides of 240, bars of 205.7, and rows that end at 630, 720, 810 and 1080.
void drawHdBars(QPainter& painter, const Geometry& g)
{
    const double d = g.W / 8.0;
    const int side = int(std::lround(d));
    const std::vector<int> b = evenSplits(d, g.W - d, 7);
    const double M = (g.W - 2 * d) / 7.0;
    const int r1 = int(std::lround(7.0 * g.H / 12.0));
    const int r2 = int(std::lround(8.0 * g.H / 12.0));
    const int r3 = int(std::lround(9.0 * g.H / 12.0));
    const int right = g.W - side;
    const auto sides = [&](int y0, int y1, const QColor& left, const QColor& rightColour) {
        fillColumns(painter, 0, side, y0, y1, left);
        fillColumns(painter, right, g.W, y0, y1, rightColour);
    };
    sides(0, r1, grey(104), grey(104));
    for (int i = 0; i < 7; ++i)
        fillColumns(painter, b[i], b[i + 1], 0, r1, rgb(kSeventyFive[i]));

    sides(r1, r2, QColor(0, 255, 255), QColor(0, 0, 255));
    fillColumns(painter, side, b[1], r1, r2, grey(255));
    fillColumns(painter, b[1], right, r1, r2, grey(191));

    sides(r2, r3, QColor(255, 255, 0), QColor(255, 0, 0));
    fillColumns(painter, side, b[1], r2, r3, grey(0));
    // The ramp spans the second to the sixth bar. It is painted without fillColumns, which takes a
    // plain colour, and so needs its own test for an empty area.
    if (b[6] > b[1] && r3 > r2) {
        QLinearGradient ramp(b[1], 0, b[6], 0);
        ramp.setColorAt(0, grey(0));
        ramp.setColorAt(1, grey(255));
        painter.fillRect(QRect(b[1], r2, b[6] - b[1], r3 - r2), ramp);
    }
    fillColumns(painter, b[6], right, r2, r3, grey(255));

    sides(r3, g.H, grey(38), grey(38));
    struct Step {
        double width;  // in bar widths
        int level;
    };
    const Step kSteps[] = {{1.5, 0}, {2.0, 255}, {5.0 / 6, 0}, {1.0 / 3, 0},
                           {1.0 / 3, 0}, {1.0 / 3, 5}, {1.0 / 3, 0}, {1.0 / 3, 10}};
    double x = d;
    for (const Step& step : kSteps) {
        fillColumns(painter, int(std::lround(x)), int(std::lround(x + step.width * M)), r3, g.H, grey(step.level));
        x += step.width * M;
    }
    // The steps add up to six bar widths, so this fills the seventh with black up to the right
    // column.
    fillColumns(painter, int(std::lround(x)), right, r3, g.H, grey(0));
}

// `k` is the level of the coloured bars only; the white bar stays at 255 even when k is 191.
void drawEbuBars(QPainter& painter, const Geometry& g, int k)
{
    const Rgb bars[8] = {{255, 255, 255}, {k, k, 0}, {0, k, k}, {0, k, 0}, {k, 0, k}, {k, 0, 0}, {0, 0, k}, {0, 0, 0}};
    const std::vector<int> b = evenSplits(0, g.W, 8);
    for (int i = 0; i < 8; ++i)
        fillColumns(painter, b[i], b[i + 1], 0, g.H, rgb(bars[i]));
}

void drawPluge(QPainter& painter, const Geometry& g)
{
    const double W = g.W;
    const double H = g.H;
    painter.fillRect(QRect(0, 0, g.W, g.H), Qt::black);
    const double b = 0.06 * W;
    // The first stripe has the same level as the black ground, as 8-bit RGB has nothing below 0,
    // so only the other two can stand out.
    const int levels[3] = {0, 5, 10};
    const char* labels[3] = {"-2%", "+2%", "+4%"};
    for (int i = 0; i < 3; ++i) {
        const double x = 0.28 * W + 1.6 * b * i;
        painter.fillRect(QRectF(x, 0.15 * H, b, 0.7 * H), grey(levels[i]));
        // The label's box is three stripes wide and starts one stripe to the left, which centres
        // the text under its stripe.
        drawLabel(painter, QRectF(x - b, 0.86 * H, 3 * b, 0.05 * H), QString::fromLatin1(labels[i]), grey(70),
                  0.028 * H, Qt::AlignCenter);
    }
    const int patches[5] = {255, 191, 128, 64, 26};
    const char* names[5] = {"100%", "75%", "50%", "25%", "10%"};
    for (int i = 0; i < 5; ++i) {
        const QRectF patch(0.7 * W, 0.15 * H + i * 0.14 * H, 0.12 * W, 0.14 * H);
        painter.fillRect(patch, grey(patches[i]));
        painter.setFont(arial(std::max(int(0.03 * H), 6), 700));
        // Patches up to level 128 get light text and the brighter ones black, so the name stays
        // readable on each.
        painter.setPen(patches[i] < 129 ? grey(200) : grey(0));
        painter.drawText(patch, Qt::AlignCenter, QString::fromLatin1(names[i]));
    }
    drawLabel(painter, QRectF(0, 0.04 * H, W, 0.06 * H),
              QStringLiteral("PLUGE  -  set black so that +2% is just invisible and +4% just visible"), grey(90),
              0.026 * H, Qt::AlignCenter);
}

// --- Ramps and the zone plate (pixels written directly) ---

std::uint32_t opaque(int r, int g, int b) { return 0xFF000000u | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b); }

// Column x's ramp level; a picture one pixel wide is black.
int rampLevel(int x, int W) { return W >= 2 ? int((std::int64_t(x) * 255) / (W - 1)) : 0; }

// The upper half is a smooth ramp: row 0 is computed and then copied to the rows below it. The
// lower half has eleven steps from 0% to 100%. Pixels are written as 32-bit values, so the picture
// must use a format of four bytes per pixel.
void drawGreyRamp(QImage& picture, const Geometry& g)
{
    const int half = g.H / 2;
    // A picture one pixel high has no upper half, and writing row 0 would then fall into the
    // steps.
    if (half > 0) {
        auto* first = reinterpret_cast<std::uint32_t*>(picture.scanLine(0));
        for (int x = 0; x < g.W; ++x) {
            const int v = rampLevel(x, g.W);
            first[x] = opaque(v, v, v);
        }
        for (int y = 1; y < half; ++y)
            std::memcpy(picture.scanLine(y), first, std::size_t(g.W) * 4);
    }
    QPainter painter(&picture);
    const std::vector<int> b = evenSplits(0, g.W, 11);
    for (int i = 0; i <= 10; ++i) {
        // Step 5 gives 127.5, which lround takes up to 128; the test below counts that as dark, so
        // its text is white.
        const int level = int(std::lround(i * 25.5));
        fillColumns(painter, b[i], b[i + 1], half, g.H, grey(level));
        const double height = g.H - half;
        const QRectF box(b[i], half + 0.4 * height, b[i + 1] - b[i], 0.2 * height);
        painter.setFont(arial(std::max(int(0.03 * g.H), 6), 700));
        painter.setPen(level <= 128 ? grey(255) : grey(0));
        painter.drawText(box, Qt::AlignCenter, QStringLiteral("%1%").arg(i * 10));
    }
    painter.setPen(QPen(grey(128), g.lw, Qt::SolidLine, Qt::SquareCap));
    painter.drawLine(QPointF(0, half), QPointF(g.W, half));
}

// Red, green, blue and grey ramps, one above the other. Each ramp is computed once as a row of
// pixels, and every picture row is then a plain copy of one of the four.
void drawColourRamps(QImage& picture, const Geometry& g)
{
    std::vector<std::uint32_t> bands[4];
    for (int band = 0; band < 4; ++band) {
        bands[band].resize(std::size_t(g.W));
        for (int x = 0; x < g.W; ++x) {
            const int v = rampLevel(x, g.W);
            const int r = band == 0 || band == 3 ? v : 0;
            const int gr = band == 1 || band == 3 ? v : 0;
            const int bl = band == 2 || band == 3 ? v : 0;
            bands[band][std::size_t(x)] = opaque(r, gr, bl);
        }
    }
    for (int y = 0; y < g.H; ++y) {
        // At a height of 1080, rows 0 to 269 give band 0 and row 1079 gives 4316 / 1080 = 3.
        const int band = std::min(int((std::int64_t(4) * y) / std::max(g.H, 1)), 3);
        std::memcpy(picture.scanLine(y), bands[band].data(), std::size_t(g.W) * 4);
    }
}

// One full cosine wave in 4096 steps, scaled to grey levels: index 0 is 255 and index 2048 is 0.
// It is computed on the first call and shared afterwards.
const std::array<std::uint8_t, 4096>& zoneTable()
{
    static const std::array<std::uint8_t, 4096> table = [] {
        std::array<std::uint8_t, 4096> made{};
        for (int j = 0; j < 4096; ++j)
            made[std::size_t(j)] = std::uint8_t(std::lround(127.5 + 127.5 * std::cos(2 * std::numbers::pi * j / 4096)));
        return made;
    }();
    return table;
}

void drawZonePlate(QImage& picture, const Geometry& g, double phase)
{
    const auto& table = zoneTable();
    const double cx = g.W / 2.0 - 0.5;
    const double cy = g.H / 2.0 - 0.5;
    // The wave repeats whenever the squared distance grows by 2 * H. At distance d that makes d /
    // H cycles per pixel, so the rings reach one cycle per two pixels at the top and bottom edges
    // and are finer still beyond that distance.
    const double k = 4096.0 / (2.0 * g.H);
    const double turn = 2 * std::numbers::pi;
    // The phase is reduced to one turn and expressed in table steps, so it stays small however
    // long the pattern has been running.
    const double offset = (std::fmod(phase, turn) / turn) * 4096.0;
    for (int y = 0; y < g.H; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(picture.scanLine(y));
        const double dy2 = (y - cy) * (y - cy);
        // The squared distance grows by 2 (x - cx) + 1 per column: no multiply per pixel.
        double d2 = (0 - cx) * (0 - cx) + dy2;
        double step = 2 * (0 - cx) + 1;
        for (int x = 0; x < g.W; ++x) {
            // The table length is a power of two, so the mask wraps any index into it. A negative
            // one, as a negative speed can give, wraps as well: -1 becomes 4095.
            const auto index = std::int64_t(d2 * k + offset) & 4095;
            const int v = table[std::size_t(index)];
            row[x] = opaque(v, v, v);
            // For a width of 5, cx is 2 and d2 runs 4, 1, 0, 1, 4 with steps -3, -1, 1, 3. The
            // values are multiples of a quarter, which a double holds exactly, so no error builds
            // up along the row.
            d2 += step;
            step += 2;
        }
    }
}

// --- Line and motion patterns ---

void drawCrosshatch(QPainter& painter, const Geometry& g)
{
    const double W = g.W;
    const double H = g.H;
    const int lw = g.lw;
    const QColor line(235, 235, 235);
    painter.fillRect(QRect(0, 0, g.W, g.H), Qt::black);
    // Lines are set in pairs from the centre outwards, which keeps the grid symmetrical for any
    // cell size. The first pass paints the centre line twice, without visible effect as the colour
    // is opaque.
    for (double x = W / 2; x < W; x += g.c) {
        painter.fillRect(QRectF(std::round(x - lw / 2.0), 0, lw, H), line);
        painter.fillRect(QRectF(std::round(W - x - lw / 2.0), 0, lw, H), line);
    }
    for (double y = H / 2; y < H; y += g.c) {
        painter.fillRect(QRectF(0, std::round(y - lw / 2.0), W, lw), line);
        painter.fillRect(QRectF(0, std::round(H - y - lw / 2.0), W, lw), line);
    }
    // The grid meets the edges only when the cell size happens to fit, so the border is painted
    // separately.
    painter.fillRect(QRectF(0, 0, W, lw), line);
    painter.fillRect(QRectF(0, H - lw, W, lw), line);
    painter.fillRect(QRectF(0, 0, lw, H), line);
    painter.fillRect(QRectF(W - lw, 0, lw, H), line);

    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(line, 2 * lw, Qt::SolidLine, Qt::SquareCap));
    // The pen is 2 * lw wide and reaches lw beyond the radius, so the circle's outer edge just
    // touches the top and bottom of the picture.
    painter.drawEllipse(QPointF(W / 2, H / 2), H / 2 - lw, H / 2 - lw);
    const double r = 0.09 * H;
    const double e = 0.13 * H;
    for (const QPointF& centre : {QPointF(e, e), QPointF(W - e, e), QPointF(e, H - e), QPointF(W - e, H - e)})
        painter.drawEllipse(centre, r, r);

    // The width of a 4:3 picture of the same height: 1440 at a height of 1080, which puts the two
    // lines at 240 and 1680 when the width is 1920.
    const double fourThree = 4.0 * H / 3.0;
    painter.setPen(QPen(QColor(255, 210, 0), lw, Qt::DashLine));
    painter.drawLine(QPointF((W - fourThree) / 2, 0), QPointF((W - fourThree) / 2, H));
    painter.drawLine(QPointF((W + fourThree) / 2, 0), QPointF((W + fourThree) / 2, H));
    painter.setPen(QPen(QColor(0, 200, 255), lw, Qt::DashLine));
    // Margins of 3.5% on each side leave the 93% frame, and margins of 5% leave the 90% frame
    // below.
    painter.drawRect(QRectF(0.035 * W, 0.035 * H, 0.93 * W, 0.93 * H));
    painter.setPen(QPen(QColor(255, 80, 80), lw, Qt::DashLine));
    painter.drawRect(QRectF(0.05 * W, 0.05 * H, 0.9 * W, 0.9 * H));

    painter.setPen(QPen(grey(255), 3 * lw, Qt::SolidLine));
    painter.drawLine(QPointF(W / 2 - 0.06 * H, H / 2), QPointF(W / 2 + 0.06 * H, H / 2));
    painter.drawLine(QPointF(W / 2, H / 2 - 0.06 * H), QPointF(W / 2, H / 2 + 0.06 * H));

    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    drawLabel(painter, QRectF(0.06 * W, 0.055 * H, 0.3 * W, 0.04 * H), QStringLiteral("Title safe 90%"),
              QColor(255, 80, 80), 0.022 * H, left);
    drawLabel(painter, QRectF(0.045 * W, 0.9 * H, 0.3 * W, 0.04 * H), QStringLiteral("Action safe 93%"),
              QColor(0, 200, 255), 0.022 * H, left);
    drawLabel(painter, QRectF((W - fourThree) / 2 + 0.01 * H, 0.48 * H, 0.1 * W, 0.04 * H), QStringLiteral("4:3"),
              QColor(255, 210, 0), 0.022 * H, left);
}

void drawCheckerboard(QPainter& painter, const Geometry& g)
{
    painter.fillRect(QRect(0, 0, g.W, g.H), Qt::black);
    const int c = g.c;
    // These offsets put a corner shared by four cells at the centre of the picture, with the cell
    // to its lower right white. A width of 1000 and cells of 120 give 500 % 240 = 20.
    const int ox = (g.W / 2) % (2 * c);
    const int oy = (g.H / 2) % (2 * c);
    // Starting two cells early covers the strip before the offset, which can be almost two cells
    // wide.
    for (int j = -2; oy + j * c < g.H; ++j) {
        for (int i = -2; ox + i * c < g.W; ++i) {
            if ((i + j) % 2 == 0)
                painter.fillRect(QRect(ox + i * c, oy + j * c, c, c), Qt::white);
        }
    }
}

// Positions follow from t alone and nothing is carried over between calls, so frames may be
// skipped or drawn again without shifting the boxes.
void drawMovingBox(QPainter& painter, const Geometry& g, double t, double fps)
{
    const int c = g.c;
    painter.fillRect(QRect(0, 0, g.W, g.H), grey(110));
    const int spacing = std::max(c / 2, 1);
    for (int x = 0; x < g.W; x += spacing)
        painter.fillRect(QRect(x, 0, g.lw, g.H), grey(95));
    const double r = g.s * t;
    // The path is one box longer than the picture, so the box enters from outside and leaves
    // completely before it returns. With a width of 1920, a box of 120 and 480 pixels per second,
    // it is at 360 after one second; after five, 2400 wraps at 2040 to 360 and gives 240.
    const int white = int(std::lround(std::fmod(r, double(g.W + c)))) - c;
    painter.fillRect(QRect(white, g.H / 3 - c / 2, c, c), Qt::white);
    const int black = int(std::lround(std::fmod(r / 2, double(g.W + c)))) - c;
    painter.fillRect(QRect(black, (2 * g.H) / 3 - c / 2, c, c), Qt::black);
    const int fall = int(std::lround(std::fmod(r, double(g.H + c)))) - c;
    painter.fillRect(QRect(g.W - 2 * c, fall, c / 2, c), QColor(255, 210, 0));
    // The speed shown is the one scaled to this picture. A frame rate below 1 counts as 1, which
    // avoids a division by zero; 480 pixels per second at 60 fps reads 8.00 per frame.
    drawLabel(painter, QRectF(0, 0.9 * g.H, g.W, 0.05 * g.H),
              QStringLiteral("%1 px/s  -  %2 px per frame")
                  .arg(QString::number(g.s, 'f', 0), QString::number(g.s / std::max(fps, 1.0), 'f', 2)),
              grey(230), 0.026 * g.H, Qt::AlignCenter);
}

void drawScrollingBars(QPainter& painter, const Geometry& g, double t)
{
    painter.fillRect(QRect(0, 0, g.W, g.H), Qt::black);
    const int o = std::max(g.c / 2, 2);
    // Starting a whole period left of the picture keeps its left edge covered while the bars move
    // right. A negative speed gives a negative remainder and starts up to one more period to the
    // left, so the loop still covers the full width.
    const int x0 = int(std::lround(std::fmod(t * g.s, 2.0 * o))) - 2 * o;
    for (int x = x0; x < g.W; x += 2 * o)
        painter.fillRect(QRect(x, 0, o, g.H), Qt::white);
}

void drawAvSync(QPainter& painter, const Geometry& g, std::int64_t frame, double fps)
{
    const double W = g.W;
    const double H = g.H;
    // A second is counted as a whole number of frames, 60 for 59.94 fps, and at least 1 so that
    // the divisions below are defined. k is the frame within that second and q the number of
    // seconds so far.
    const std::int64_t n = std::max<std::int64_t>(std::llround(fps), 1);
    const std::int64_t k = frame % n;
    const std::int64_t q = frame / n;
    const double R = 0.3 * H;
    const QPointF centre(W / 2, 0.45 * H);
    // Frame 0 of each second swaps background and foreground for exactly one frame.
    const bool flash = k == 0;
    const QColor background = flash ? grey(255) : grey(0);
    const QColor foreground = flash ? grey(0) : grey(255);
    const QColor dim = flash ? grey(80) : grey(110);
    const QColor red(255, 60, 60);
    painter.fillRect(QRect(0, 0, g.W, g.H), background);
    painter.setRenderHint(QPainter::Antialiasing, true);

    for (std::int64_t i = 0; i < n; ++i) {
        // Angles start at the top and run clockwise, hence sine for x and minus cosine for y. With
        // 60 frames, tick 15 points to the right. Tick 0 starts further inwards and is thicker, to
        // mark where the second begins.
        const double a = 2 * std::numbers::pi * double(i) / double(n);
        const double inner = (i == 0 ? 0.82 : 0.9) * R;
        const double width = std::max(i == 0 ? 0.008 * H : 0.004 * H, 2.0);
        painter.setPen(QPen(i == k ? red : dim, width, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(centre.x() + std::sin(a) * inner, centre.y() - std::cos(a) * inner),
                         QPointF(centre.x() + std::sin(a) * R, centre.y() - std::cos(a) * R));
    }
    const double a = 2 * std::numbers::pi * double(k) / double(n);
    painter.setPen(Qt::NoPen);
    painter.setBrush(red);
    painter.drawEllipse(QPointF(centre.x() + std::sin(a) * 1.08 * R, centre.y() - std::cos(a) * 1.08 * R), 0.022 * H,
                        0.022 * H);
    painter.setBrush(Qt::NoBrush);

    painter.setPen(QPen(dim, g.lw, Qt::SolidLine, Qt::SquareCap));
    // One mark more than there are frames, so that n intervals are closed on both sides. The red
    // marker is centred on mark k and therefore never gets to the last one.
    for (std::int64_t i = 0; i <= n; ++i) {
        const double x = 0.15 * W + double(i) * 0.7 * W / double(n);
        painter.drawLine(QPointF(x, 0.845 * H), QPointF(x, 0.875 * H));
    }
    painter.fillRect(QRectF(0.15 * W + double(k) * 0.7 * W / double(n) - 0.006 * H, 0.825 * H, 0.012 * H, 0.07 * H),
                     red);

    painter.setPen(foreground);
    painter.setFont(menlo(int(0.12 * H), 700));
    painter.drawText(QRectF(W / 2 - R, 0.45 * H - 0.45 * R, 2 * R, 0.6 * R), Qt::AlignCenter,
                     QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0')));
    painter.setFont(menlo(int(0.035 * H), 400));
    painter.drawText(QRectF(W / 2 - R, 0.45 * H + 0.15 * R, 2 * R, 0.2 * R), Qt::AlignCenter,
                     QStringLiteral("frame of %1  -  %2 fps").arg(n).arg(fpsText(fps, fps == std::floor(fps))));
    painter.drawText(QRectF(W / 2 - R, 0.45 * H + 0.35 * R, 2 * R, 0.2 * R), Qt::AlignCenter,
                     QStringLiteral("second %1").arg(q));
    painter.setFont(arial(std::max(int(0.024 * H), 6), 700));
    painter.setPen(dim);
    painter.drawText(QRectF(0, 0.92 * H, W, 0.05 * H), Qt::AlignCenter,
                     QStringLiteral("AV SYNC  -  white flash and 1 kHz beep on frame 00"));
}

void drawSolidColour(QPainter& painter, const Geometry& g, const Params& params)
{
    // Source mode replaces the pixels, alpha included, so a translucent colour reaches the picture
    // as it is and is not blended with the old content. Normal blending has to be restored for the
    // overlays that follow.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(0, 0, g.W, g.H), paramColour(params, "colour", QColor(128, 128, 128)));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// --- Overlays ---

void drawBox(QPainter& painter, const QRectF& box, int alpha, const QFont& font, const QString& text)
{
    painter.fillRect(box, QColor(0, 0, 0, alpha));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, text);
}

QString timecodeText(const Params& params, std::int64_t frame, double fps)
{
    const std::int64_t n = std::max<std::int64_t>(std::llround(fps), 1);
    const auto two = [](std::int64_t value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    if (paramText(params, "timecodeMode", std::string()) == "Time of Day") {
        const QTime now = QTime::currentTime();
        // The limit matters when the rate was rounded down: at 25.4 fps, n is 25 and 999 ms gives
        // frame 25, which is held at 24.
        const std::int64_t f = std::min<std::int64_t>(std::int64_t(now.msec() * fps / 1000.0), n - 1);
        return now.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(':') + two(f);
    }
    // Counts whole frames from frame 0 and drops no numbers; the hours wrap after 23. At 25 fps,
    // frame 91530 is second 3661 and frame 5, shown as 01:01:01:05.
    const std::int64_t x = frame / n;
    return QStringLiteral("%1:%2:%3:%4").arg(two((x / 3600) % 24), two((x / 60) % 60), two(x % 60), two(frame % n));
}

void drawOverlays(QPainter& painter, int W, int H, const Params& params, std::int64_t frame, double fps)
{
    const std::string ident = paramText(params, "ident", std::string());
    if (!ident.empty()) {
        const QFont font = arial(int(0.065 * H), 700);
        const QString text = QString::fromStdString(ident);
        const double width = QFontMetricsF(font).horizontalAdvance(text) + 0.08 * H;
        // At the usual height the box would cover 0.275 to 0.385 H, across the frame digits of AV
        // Sync, whose box begins at 0.315 H. There it moves up to 0.02 to 0.13 H.
        const double centreY = (paramText(params, "pattern", std::string()) == "AV Sync" ? 0.075 : 0.33) * H;
        drawBox(painter, QRectF((W - width) / 2, centreY - 0.055 * H, width, 0.11 * H), 200, font, text);
    }
    if (paramBool(params, "timecode", false)) {
        const QFont font = menlo(int(0.055 * H), 700);
        const QString text = timecodeText(params, frame, fps);
        const double width = QFontMetricsF(font).horizontalAdvance(text) + 0.05 * H;
        drawBox(painter, QRectF((W - width) / 2, 0.78 * H - 0.04 * H, width, 0.08 * H), 220, font, text);
    }
    if (paramBool(params, "resolution", false)) {
        const QFont font = arial(int(0.03 * H), 700);
        const QString text = QStringLiteral("%1x%2  %3p").arg(W).arg(H).arg(
            fpsText(fps, std::fabs(fps - std::round(fps)) < 0.001));
        const double width = QFontMetricsF(font).horizontalAdvance(text) + 0.03 * H;
        drawBox(painter, QRectF(0.04 * H, 0.04 * H, width, 0.05 * H), 200, font, text);
    }
}

}  // namespace

// Draws in three stages: patterns that write to the picture directly, patterns that use the shared
// painter, then the overlays on top. A pattern name that matches nothing leaves the picture's
// content as it was and adds just the overlays.
void drawTestPattern(QImage& picture, const Json& values, double t, std::int64_t frame, double fps)
{
    const Params params = parseParams(tsSchema(), values);
    Geometry g;
    g.W = picture.width();
    g.H = picture.height();
    if (g.W <= 0 || g.H <= 0)
        return;
    // The limits also keep the later conversions to int within range, whatever number a preset
    // contains.
    const double cell = bounded(paramNumber(params, "cell", 120), 0, 10000, 120);
    const double speed = bounded(paramNumber(params, "speed", 480), -100000, 100000, 480);
    // Cells scale with the height and speed with the width: at 1280x720 a cell of 120 becomes 80
    // and a speed of 480 becomes 320. Lines are 1 pixel thick at a height of 720, 2 at 1080 and 4
    // at 2160.
    g.c = std::max(int(std::lround(cell * g.H / 1080.0)), 2);
    g.s = speed * g.W / 1920.0;
    g.lw = std::max(g.H / 540, 1);
    const std::string pattern = paramText(params, "pattern", std::string());

    // The zone plate receives the unscaled speed, so its rings move at the same rate in any
    // picture size: 480 makes one full cycle per second.
    if (pattern == "Grey Ramp")
        drawGreyRamp(picture, g);
    else if (pattern == "Colour Ramps")
        drawColourRamps(picture, g);
    else if (pattern == "Zone Plate")
        drawZonePlate(picture, g, speed * 2 * t * std::numbers::pi / 480.0);

    // Opened only now because Qt allows one active painter per image, and drawGreyRamp uses a
    // painter of its own that ends when it returns.
    QPainter painter(&picture);
    // Bars and boxes need hard edges. The patterns with circles switch smoothing on for
    // themselves, and it then stays on for the overlays.
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (pattern == "SMPTE Bars")
        drawSmpteBars(painter, g);
    else if (pattern == "HD Bars (RP 219)")
        drawHdBars(painter, g);
    else if (pattern == "EBU Bars 100%")
        drawEbuBars(painter, g, 255);
    else if (pattern == "EBU Bars 75%")
        drawEbuBars(painter, g, 191);
    else if (pattern == "PLUGE")
        drawPluge(painter, g);
    else if (pattern == "Crosshatch")
        drawCrosshatch(painter, g);
    else if (pattern == "Checkerboard")
        drawCheckerboard(painter, g);
    else if (pattern == "Moving Box")
        drawMovingBox(painter, g, t, fps);
    else if (pattern == "Scrolling Bars")
        drawScrollingBars(painter, g, t);
    else if (pattern == "AV Sync")
        drawAvSync(painter, g, frame, fps);
    else if (pattern == "Solid Colour")
        drawSolidColour(painter, g, params);
    drawOverlays(painter, g.W, g.H, params, frame, fps);
}

}  // namespace kvn::gen
