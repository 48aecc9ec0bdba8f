/*
 * Paints the built-in sets from one table of colours and extras. drawVirtualSet sets up the camera
 * as a painter transform, then paints from back to front, so later shapes cover earlier ones:
 * wall, panels, screen, floor, floor lines, then the set's extras. The name list and the palettes
 * are built from the same table on first use and only read afterwards.
 */
#include "sources/virtual_set.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <array>
#include <map>

namespace kvn {

namespace {

struct SetPalette {
    QColor wallTop;
    QColor wallBottom;  // also the front of the floor
    QColor horizon;     // floor at the horizon
    QColor accent;
};

struct SetExtras {
    bool desk = false;
    bool stars = false;
    bool circle = false;
};

struct SetStyle {
    const char* name;
    const char* colours[4];  // wall top, wall bottom, horizon, accent
    SetExtras extras;
};

// The order here is the menu order. "Studio 1" must stay in the table, because unknown names look
// it up with at(), which throws if it is missing. The last braces are desk, stars, circle.
constexpr std::array<SetStyle, 6> kSets = {{
    {"Studio 1", {"#0B1F3A", "#1C4E80", "#E6EEF5", "#2E8BC0"}, {true, false, false}},
    {"Studio 2", {"#2A0E0E", "#7A1F1F", "#F2E6E6", "#D9822B"}, {true, false, false}},
    {"News Desk", {"#0A0A14", "#1F2A6B", "#DDE3F0", "#C62828"}, {true, false, false}},
    {"Space", {"#000008", "#141432", "#9FB6FF", "#5A2D82"}, {false, true, false}},
    {"Loft", {"#2B2420", "#5C4A3D", "#EFE6DA", "#A67C52"}, {false, false, false}},
    {"Arena", {"#050B05", "#123312", "#E0F0E0", "#2E8B2E"}, {false, false, true}},
}};

struct CameraPosition {
    double zoom;
    // Sideways offset as a share of the width, scaled by zoom - 1, so a camera with zoom 1 does
    // not move at all.
    double shift;
};
constexpr std::array<CameraPosition, 4> kCameras = {{{1.0, 0.0}, {1.25, -0.12}, {1.6, 0.18}, {1.1, 0.08}}};

const std::map<std::string, SetPalette>& palettes()
{
    static const std::map<std::string, SetPalette> map = [] {
        std::map<std::string, SetPalette> m;
        for (const SetStyle& set : kSets)
            m[set.name] = {QColor(set.colours[0]), QColor(set.colours[1]), QColor(set.colours[2]),
                           QColor(set.colours[3])};
        return m;
    }();
    return map;
}

SetExtras extrasOf(const std::string& name)
{
    for (const SetStyle& set : kSets)
        if (name == set.name)
            return set.extras;
    return {};  // unknown sets: the "Studio 1" palette alone
}

}  // namespace

const std::vector<std::string>& virtualSetNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const SetStyle& set : kSets)
            n.emplace_back(set.name);
        return n;
    }();
    return names;
}

QImage drawVirtualSet(const std::string& name, int camera, int width, int height)
{
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull())
        return image;  // too large to hold
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double W = image.width();
    const double H = image.height();

    // Folded twice because % keeps the sign: -1 gives -1, then 3, and 5 gives 1.
    const CameraPosition cam = kCameras[std::size_t(((camera % 4) + 4) % 4)];
    // The painter applies these to a point in reverse: move the centre and shift to the origin,
    // zoom, move back. Camera 2 shifts by 0.18 * 0.6 = 0.108 of the width before its zoom of 1.6,
    // so the scene lands about 0.173 of the width further left.
    p.translate(W / 2, H / 2);
    p.scale(cam.zoom, cam.zoom);
    p.translate(-W / 2 - cam.shift * W * (cam.zoom - 1), -H / 2);

    const auto found = palettes().find(name);
    const SetPalette& pal = found != palettes().end() ? found->second : palettes().at("Studio 1");
    const SetExtras extras = extrasOf(name);

    QLinearGradient wall(0, 0, 0, 0.62 * H);
    wall.setColorAt(0, pal.wallTop);
    wall.setColorAt(1, pal.wallBottom);
    // Reaches a full width past both sides, so a camera looking beyond the picture's edge would
    // still see wall; the floor does the same.
    p.fillRect(QRectF(-W, 0, 3 * W, 0.62 * H), wall);

    p.setOpacity(0.25);
    // Seven panels with gaps of 0.025 of the width; the last runs from 0.86 to 0.97.
    for (int i = 0; i < 7; ++i)
        p.fillRect(QRectF((0.05 + 0.135 * i) * W, 0.08 * H, 0.11 * W, 0.46 * H), pal.accent);
    p.setOpacity(1);

    const QRectF screen(0.62 * W, 0.12 * H, 0.3 * W, 0.32 * H);
    p.fillRect(screen, Qt::black);
    p.setPen(QPen(pal.accent, 6, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRect(screen);

    QLinearGradient floor(0, 0.62 * H, 0, H);
    floor.setColorAt(0, pal.horizon);
    floor.setColorAt(1, pal.wallBottom);
    p.fillRect(QRectF(-W, 0.62 * H, 3 * W, 0.38 * H), floor);

    p.setPen(QPen(QColor(0, 0, 0, 38), 2));
    // Each line is six times as far from the middle at the front as at the horizon, which gives
    // the floor its depth.
    for (int k = -10; k <= 10; ++k)
        p.drawLine(QPointF(W / 2 + 0.02 * k * W, 0.62 * H), QPointF(W / 2 + 0.12 * k * W, H));

    if (extras.desk) {
        p.setPen(Qt::NoPen);
        p.setBrush(pal.accent);
        const QPointF desk[] = {{0.18 * W, 0.72 * H}, {0.82 * W, 0.72 * H}, {0.78 * W, 0.95 * H}, {0.22 * W, 0.95 * H}};
        p.drawPolygon(desk, 4);
        p.fillRect(QRectF(0.18 * W, 0.72 * H, 0.64 * W, 0.02 * H), QColor(255, 255, 255, 46));
    }
    if (extras.stars) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        const long long iw = image.width();
        // At least 1, since a picture one pixel high would otherwise make the modulo below divide
        // by zero.
        const long long ih = std::max(int(0.6 * H), 1);
        // Positions come from fixed products, not random numbers, so a redraw at the same size
        // puts every star back in its place. At 1920x1080 star 1 stands at 7919 % 1920 = 239 and
        // 104729 % 648 = 401.
        for (long long i = 0; i < 160; ++i)
            p.drawRect(QRectF(double((7919 * i) % iw), double((104729 * i) % ih), 2, 2));
    }
    if (extras.circle) {
        p.setPen(QPen(QColor(255, 255, 255, 60), 3));
        p.setBrush(Qt::NoBrush);
        // The two sizes are radii, so the ellipse is 0.36 of the width across.
        p.drawEllipse(QPointF(0.5 * W, 0.82 * H), 0.18 * W, 0.08 * H);
    }
    return image;
}

}  // namespace kvn
