/*
 * Draws a JSON layer document onto a QPainter by scaling document units to the frame and painting
 * layers in array order, so later ones cover earlier ones. drawLayers works out a layer's timing,
 * box, transform, clip and shadow, then hands it to the shape, picture or text drawer. The drawers
 * share the DrawCtx, which carries the painter, the field lookups and an optional map of text
 * defaults. Painter state is saved and restored around a layer, so a drawer may change clip, font
 * or pen freely. Wrongly typed values mostly fall back to defaults, but a few reads throw and end
 * the drawing.
 */
#include "titles/layer_render.h"

#include "model/title_state.h"
#include "titles/draw_ctx.h"
#include "titles/image_cache.h"
#include "titles/text_style.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>

namespace kvn {
namespace titles {
namespace {

// Readers that take a value of the wrong JSON type as absent.
double num(const Json& o, const char* key, double fallback)
{
    const auto it = o.find(key);
    return it != o.end() && it->is_number() ? it->get<double>() : fallback;
}
bool flag(const Json& o, const char* key, bool fallback)
{
    const auto it = o.find(key);
    return it != o.end() && it->is_boolean() ? it->get<bool>() : fallback;
}
std::string str(const Json& o, const char* key, const std::string& fallback = {})
{
    const auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : fallback;
}
// "type" and "name" must be texts when present: anything else throws, which
// ends the title's drawing for the frame.
std::string strictText(const Json& o, const char* key, const std::string& fallback)
{
    const auto it = o.find(key);
    return it != o.end() ? it->get<std::string>() : fallback;
}

// The text style a layer asks for; the recorded defaults leave the font empty.
TitleTextDefaults layerStyle(const Json& layer, const char* font)
{
    // The size stays in document units here; the drawers pass the vertical scale on separately
    // when the font is built.
    TitleTextDefaults style;
    style.size = num(layer, "size", 48);
    style.weight = fontWeight(str(layer, "weight", "600"), 600);
    style.colour = str(layer, "colour", "#FFFFFF");
    style.font = str(layer, "font", font);
    style.italic = flag(layer, "italic", false);
    return style;
}

// Puts the painter back also when a layer throws.
struct PainterRestore {
    QPainter& p;
    ~PainterRestore() { p.restore(); }
};

// A layer's rectangle in frame pixels, already scaled from document units and shifted by a Fly
// animation.
struct Box {
    double x, y, w, h;
};

// The offsets are in frame pixels, and dx, dy and colour count only while `on` is true.
struct Shadow {
    bool on = false;
    double dx = 0, dy = 0;
    QColor colour;
};

// Any type other than ellipse and triangle becomes a rectangle. The radius is capped per axis at
// half the side, so a 200 by 40 box with radius 50 gets corners 50 wide and 20 high.
QPainterPath shapePath(const std::string& type, const Box& b, double radius)
{
    QPainterPath path;
    if (type == "ellipse") {
        path.addEllipse(QRectF(b.x, b.y, b.w, b.h));
    } else if (type == "triangle") {
        path.moveTo(b.x + b.w / 2, b.y);
        path.lineTo(b.x + b.w, b.y + b.h);
        path.lineTo(b.x, b.y + b.h);
        path.closeSubpath();
    } else if (radius > 0) {
        path.addRoundedRect(QRectF(b.x, b.y, b.w, b.h), std::min(b.w / 2, radius), std::min(b.h / 2, radius));
    } else {
        path.addRect(QRectF(b.x, b.y, b.w, b.h));
    }
    return path;
}

// Paints shadow, fill and outline in that order, since later strokes cover earlier ones. A
// non-empty field value replaces the layer's own fill, and an empty one leaves it in force.
void drawShape(DrawCtx& ctx, const Json& layer, const std::string& type, const std::string& fieldName,
               bool useFieldValues, const Box& b, double sx, const Shadow& shadow)
{
    QPainter& p = *ctx.painter;
    std::string fill = str(layer, "fill");
    if (useFieldValues && ctx.text) {
        const std::string value = ctx.text(fieldName);
        if (!value.empty())
            fill = value;
    }
    const QPainterPath path = shapePath(type, b, num(layer, "radius", 0) * sx);
    if (shadow.on)
        p.fillPath(path.translated(shadow.dx, shadow.dy), shadow.colour);
    const auto gradient = layer.find("gradient");
    // A gradient with a stops array takes precedence over the plain fill. Its end points are
    // fractions of the box, and the defaults run from the top edge (0, 0) to the bottom edge (0,
    // 1).
    if (gradient != layer.end() && gradient->is_object() && gradient->contains("stops") &&
        (*gradient)["stops"].is_array()) {
        const Json& g = *gradient;
        QLinearGradient lg(b.x + num(g, "x1", 0) * b.w, b.y + num(g, "y1", 0) * b.h, b.x + num(g, "x2", 0) * b.w,
                           b.y + num(g, "y2", 1) * b.h);
        for (const Json& stop : g["stops"]) {
            // A malformed stop is skipped and the rest still apply. Positions are clamped because
            // Qt ignores a stop outside 0 to 1.
            if (stop.is_array() && stop.size() == 2 && stop[0].is_number() && stop[1].is_string())
                lg.setColorAt(std::clamp(stop[0].get<double>(), 0.0, 1.0),
                              parseColour(stop[1].get<std::string>(), Qt::white));
        }
        p.fillPath(path, lg);
    } else if (!fill.empty()) {
        p.fillPath(path, parseColour(fill, Qt::white));
    }
    const std::string stroke = str(layer, "stroke");
    const double strokeWidth = num(layer, "strokeWidth", 0);
    if (!stroke.empty() && strokeWidth > 0)
        p.strokePath(path, QPen(parseColour(stroke, Qt::white), strokeWidth * sx, Qt::SolidLine, Qt::SquareCap,
                                Qt::BevelJoin));
}

// The pixels a picture is wanted at: a layer may state any size, but no
// picture is decoded larger than kMaxPicturePixels a side (nor may a huge
// size overflow the integer rectangle).
constexpr double kMaxPicturePixels = 16384;
QSize pictureSize(const QRectF& area)
{
    const auto side = [](double length) {
        // The finite test comes first because converting an infinite or NaN double to int is
        // undefined. Rounding up makes 100.2 ask for 101 pixels.
        return std::isfinite(length) ? int(std::clamp(std::ceil(length), 0.0, kMaxPicturePixels)) : 0;
    };
    return QSize(side(area.width()), side(area.height()));
}

// Takes the source from the field, or from the layer's "src" when the field gives nothing, and
// fits the picture into the box by "sizeMode".
void drawPicture(DrawCtx& ctx, const Json& layer, const std::string& fieldName, bool useFieldValues, const Box& b)
{
    QPainter& p = *ctx.painter;
    std::string src = useFieldValues && ctx.text ? ctx.text(fieldName) : std::string();
    if (src.empty())
        src = str(layer, "src");
    // Measures the box after the painter's zoom, rotation and skew, so the picture is requested at
    // the size it covers on the device. A 100 by 50 box turned by 90 degrees asks for 50 by 100.
    const QSize target = pictureSize(p.worldTransform().mapRect(QRectF(0, 0, b.w, b.h)));
    const QImage image = loadImage(QString::fromStdString(src), ctx.dir, target);
    // A picture still being read is also null, so the layer is left out of this drawing and can
    // appear in a later one.
    if (image.isNull())
        return;
    const QRectF box(b.x, b.y, b.w, b.h);
    const std::string mode = str(layer, "sizeMode", "Uniform");
    if (mode == "Stretch") {
        p.drawImage(box, image);
        return;
    }
    // For a 400 by 200 picture in a 100 by 100 box, Uniform gives 100 by 50 with empty bands,
    // while UniformToFill gives 200 by 100 and needs the clip below to cut the overhang.
    const QSizeF size = QSizeF(image.size()).scaled(
        box.size(), mode == "UniformToFill" ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    if (mode == "UniformToFill")
        p.setClipRect(box, Qt::IntersectClip);
    p.drawImage(QRectF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                       size.height()),
                image);
}

// Lays out and paints a text layer, or passes a ticker on to drawTicker. An empty field value is
// drawn as empty text here; the layer's own "text" is used only when field values are off or there
// is no lookup.
void drawTextLayer(DrawCtx& ctx, const Json& layer, const std::string& type, const std::string& fieldName,
                   bool useFieldValues, const Box& b, double sx, double sy, const Shadow& shadow)
{
    QPainter& p = *ctx.painter;
    const std::string text = useFieldValues && ctx.text ? ctx.text(fieldName) : str(layer, "text");
    const TitleTextDefaults style = layerStyle(layer, "Segoe UI");
    // While the pointer is null, drawTicker and buildFont cannot reach the defaults map through
    // ctx, so the entry recordDefaults made with an empty font is not replaced by one naming the
    // fallback font. Both paths below put the pointer back.
    auto* defaults = std::exchange(ctx.defaults, nullptr);
    p.setClipRect(QRectF(b.x, b.y, b.w, b.h), Qt::IntersectClip);
    if (type == "ticker") {
        ctx.drawTicker(fieldName, text, b.x, b.y + b.h / 2, b.w, num(layer, "speed", 150) * sx, 120 * sx, style, sy);
        ctx.defaults = defaults;
        return;
    }
    TextFont tf = buildFont(ctx, fieldName, style, sy);
    ctx.defaults = defaults;
    const bool wrap = flag(layer, "wrap", false);
    const QStringList raw = splitLines(QString::fromStdString(text));
    // Captures tf by reference, so a call after a font change wraps with the new metrics.
    auto layout = [&] {
        return wrap ? wrapLines(raw, QFontMetricsF(tf.font), b.w) : raw;
    };
    QStringList lines = layout();
    double px = tf.pixelSize;
    if (flag(layer, "shrink", false)) {
        // Shrinks by 8 percent a round until the widest line and the total height fit. It gives up
        // once px is below 6, so a 48 pixel text that never fits stops after 25 steps at just
        // under 6.
        for (int round = 0; round < 40; ++round) {
            const QFontMetricsF fm(tf.font);
            double widest = 0;
            for (const QString& l : lines)
                widest = std::max(widest, fm.horizontalAdvance(l));
            if (widest <= b.w && b.h >= lines.size() * px * 1.15 * tf.lineSpacing)
                break;
            if (px < 6)
                break;
            px *= 0.92;
            // The font takes whole pixels while px keeps its fraction, so rounding does not build
            // up over the rounds. The lower bound of 1 is there because Qt rejects a pixel size of
            // zero.
            tf.font.setPixelSize(std::max(int(std::lround(px)), 1));
            // A smaller font can fit more words on a line, so the line count has to be worked out
            // again before the next test.
            lines = layout();
        }
    }
    tf.pixelSize = px;
    const QFontMetricsF fm(tf.font);
    const double L = px * 1.15 * tf.lineSpacing;
    const int n = int(lines.size());
    const std::string valign = str(layer, "valign", "middle");
    const std::string align = str(layer, "align", "left");
    // Centre of the first line, with the block of n lines placed as a whole. Three lines with L =
    // 55.2 in a 300 high box at y = 0, in the middle, give 150 - 82.8 + 27.6 = 94.8.
    const double firstCentre = valign == "top"      ? b.y + L / 2
                               : valign == "bottom" ? b.y + b.h - n * L + L / 2
                                                    : b.y + b.h / 2 - n * L / 2 + L / 2;
    p.setFont(tf.font);
    for (int i = 0; i < n; ++i) {
        const double a = fm.horizontalAdvance(lines[i]);
        const double left = align == "center" ? b.x + b.w / 2 - a / 2 : align == "right" ? b.x + b.w - a : b.x;
        // drawText places text by its baseline, so the line centre is moved down by half of ascent
        // minus descent: 15 pixels for an ascent of 40 and a descent of 10.
        const double baseline = firstCentre + i * L + (fm.ascent() - fm.descent()) / 2;
        if (shadow.on) {
            p.setPen(shadow.colour);
            p.drawText(QPointF(left + shadow.dx, baseline + shadow.dy), lines[i]);
        }
        p.setPen(tf.colour);
        p.drawText(QPointF(left, baseline), lines[i]);
        // Line thickness is a sixteenth of the text size, 3 pixels at 48, and at least one pixel
        // so that small text keeps its line.
        const double t = std::max(px * 0.0625, 1.0);
        if (tf.underline)
            p.fillRect(QRectF(left, baseline + px * 0.1, a, t), tf.colour);
        if (tf.strikethrough)
            p.fillRect(QRectF(left, baseline - px * 0.3, a, t), tf.colour);
    }
}

// Keeps the first style seen for a field name, so a later layer with the same name does not change
// it. Without a map nothing is recorded.
void recordDefaults(DrawCtx& ctx, const Json& layer, const std::string& fieldName)
{
    if (!ctx.defaults || ctx.defaults->contains(fieldName))
        return;
    (*ctx.defaults)[fieldName] = layerStyle(layer, "");
}

}  // namespace

std::string layerFieldName(const std::string& name, const std::string& type)
{
    if (type == "text" || type == "ticker")
        return name + ".Text";
    if (type == "image")
        return name + ".Source";
    return name + ".Fill.Color";
}

// Runs the layers in array order and derives the state a drawer relies on. The order of the steps
// matters: the box is moved before its centre is taken, and clips are set before rotation and
// skew.
void DrawCtx::drawLayers(const Json& document, bool useFieldValues)
{
    if (!document.is_object())
        return;
    QPainter& p = *painter;
    double dw = num(document, "width", 1920), dh = num(document, "height", 1080);
    // Zero or negative document sizes would divide by zero or mirror the drawing in the scales
    // below.
    if (dw <= 0)
        dw = 1920;
    if (dh <= 0)
        dh = 1080;
    const double sx = width / dw, sy = height / dh;
    const std::string background = str(document, "background");
    if (!background.empty())
        p.fillRect(QRectF(0, 0, width, height), parseColour(background, Qt::black));
    const auto layers = document.find("layers");
    if (layers == document.end() || !layers->is_array())
        return;
    // setOpacity replaces the current value, so the caller's opacity is read once here and
    // multiplied into what the layers set.
    const double baseOpacity = p.opacity();
    int index = -1;
    for (const Json& layer : *layers) {
        // Counted before the skips below, so hidden or malformed entries still take their place in
        // the staggered default delays.
        ++index;
        // Checked between layers, so a stop request leaves the layers painted so far on the
        // painter.
        if (stop && stop->load(std::memory_order_relaxed))
            return;
        if (!layer.is_object())
            continue;
        const std::string type = strictText(layer, "type", "text");
        const std::string name = strictText(layer, "name", "");
        const std::string kind = type == "ticker" || type == "rect" || type == "ellipse" || type == "triangle" ||
                                         type == "image"
                                     ? type
                                     : "text";
        const std::string fieldName = layerFieldName(name, type);
        const TitleField* f = field ? field(fieldName) : nullptr;
        // Recorded before the visibility test, so hidden text layers have their defaults too.
        if (kind == "text" || kind == "ticker")
            recordDefaults(*this, layer, fieldName);
        if (!flag(layer, "visible", true) || (f && !f->visible))
            continue;
        // Layers start 0.04 of the progress apart by default. Layer 5 runs from 0.2 to 0.9, and
        // layer 10 from 0.4 to 1.0. The cap of 0.95 and the smallest span of 0.05 let even late
        // layers finish by progress 1.
        const double delay = std::min(num(layer, "delay", 0.04 * index), 0.95);
        const double span = std::max(std::min(1 - delay, 0.7), 0.05);
        const double e = easeInOut(std::clamp((progress - delay) / span, 0.0, 1.0));
        const std::string animation = str(layer, "animation");
        p.save();
        // Has to follow save() directly, as its destructor performs the matching restore().
        const PainterRestore restore{p};
        // A layer without an animation name fades as "Fade" does; other names, "None" included,
        // keep full opacity.
        p.setOpacity(num(layer, "opacity", 1) * baseOpacity * (animation == "Fade" || animation.empty() ? e : 1.0));
        Box b{num(layer, "x", 0) * sx, num(layer, "y", 0) * sy, num(layer, "w", 100) * sx, num(layer, "h", 100) * sy};
        const double u = 1 - e;
        const std::string direction = str(layer, "direction", "Left");
        // At u = 1 the box lies 20 pixels beyond the chosen frame edge, and at u = 0 it is in
        // place. From the left, a box at x = 100 with width 300 starts at -320.
        if (animation == "Fly") {
            if (direction == "Right")
                b.x += (width - b.x + 20) * u;
            else if (direction == "Top")
                b.y -= (b.h + b.y + 20) * u;
            else if (direction == "Bottom")
                b.y += (height - b.y + 20) * u;
            else
                b.x -= (b.w + b.x + 20) * u;
        }
        const QPointF centre(b.x + b.w / 2, b.y + b.h / 2);
        if (animation == "Zoom") {
            // A scale of exactly zero would make the painter's transform impossible to invert.
            const double z = e == 0 ? 0.001 : e;
            p.translate(centre);
            p.scale(z, z);
            p.translate(-centre);
        } else if (animation == "Wipe") {
            // The named direction is the edge from which the layer is uncovered, and the visible
            // strip grows with e.
            const QRectF shown = direction == "Right"    ? QRectF(b.x + u * b.w, b.y, e * b.w, b.h)
                                 : direction == "Top"    ? QRectF(b.x, b.y, b.w, e * b.h)
                                 : direction == "Bottom" ? QRectF(b.x, b.y + u * b.h, b.w, e * b.h)
                                                         : QRectF(b.x, b.y, e * b.w, b.h);
            p.setClipRect(shown, Qt::IntersectClip);
        }
        // Crop holds left, top, right and bottom as fractions of the box, so [0, 0, 0.5, 1] keeps
        // the left half. It narrows a wipe's clip, reversed edges give an empty area, and a text
        // entry throws.
        if (const auto crop = layer.find("crop"); crop != layer.end() && crop->is_array() && crop->size() == 4) {
            const double x1 = (*crop)[0].get<double>(), y1 = (*crop)[1].get<double>();
            const double x2 = (*crop)[2].get<double>(), y2 = (*crop)[3].get<double>();
            p.setClipRect(QRectF(b.x + x1 * b.w, b.y + y1 * b.h, std::max(x2 - x1, 0.0) * b.w,
                                 std::max(y2 - y1, 0.0) * b.h),
                          Qt::IntersectClip);
        }
        const double rotation = num(layer, "rotation", 0);
        if (rotation != 0) {
            p.translate(centre);
            p.rotate(rotation);
            p.translate(-centre);
        }
        const double skewX = num(layer, "skewX", 0), skewY = num(layer, "skewY", 0);
        if (skewX != 0 || skewY != 0) {
            p.translate(centre);
            // The painter applies the latest transform first, so content is skewed, then rotated,
            // then zoomed, all about the same centre.
            p.shear(-std::tan(skewX * std::numbers::pi / 180), -std::tan(skewY * std::numbers::pi / 180));
            p.translate(-centre);
        }
        Shadow shadow;
        if (const auto s = layer.find("shadow"); s != layer.end() && s->is_object()) {
            shadow.on = true;
            shadow.dx = num(*s, "x", 4) * sx;
            shadow.dy = num(*s, "y", 4) * sy;
            shadow.colour = parseColour(str(*s, "colour", "#00000080"), QColor(0, 0, 0, 128));
        }
        if (kind == "rect" || kind == "ellipse" || kind == "triangle")
            drawShape(*this, layer, kind, fieldName, useFieldValues, b, sx, shadow);
        else if (kind == "image")
            drawPicture(*this, layer, fieldName, useFieldValues, b);
        else
            drawTextLayer(*this, layer, kind, fieldName, useFieldValues, b, sx, sy, shadow);
    }
}

}  // namespace titles

// Passing false for useFieldValues makes the drawers use the layers' own values without consulting
// ctx.text. With no map or lookup set here, the lambda just answers empty to other callers.
void renderCustomTitle(QPainter& painter, int width, int height, const Json& document, double timeMs,
                       double progress, const QString& dir)
{
    titles::DrawCtx ctx = titles::DrawCtx::begin(painter, width, height, timeMs, progress, -1);
    ctx.dir = dir;
    ctx.text = [](const std::string&) { return std::string(); };
    titles::drawGuarded(painter, [&] { ctx.drawLayers(document, false); });
}

}  // namespace kvn
