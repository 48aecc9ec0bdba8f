/*
 * Renders one in-between picture of a slide change and reads the settings that steer it.
 * slideTransition answers "Cut" and a finished change itself; otherwise it packs painter, pictures
 * and progress into a SlideFrame for the function the effect table holds under that name. Canvas
 * and positions follow the size of the new picture, and effects such as Fade draw the old one
 * unscaled, so the two should be equally large.
 */
#include "sources/slide_transition.h"

#include "model/input_kinds.h"
#include "model/input_state.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace kvn {

namespace {

constexpr double kMaxEffectMs = 10000;

// What one effect draws on the black canvas: u is the linear progress
// (opacities), e the eased one (positions, sizes, scales).
struct SlideFrame {
    QPainter& p;
    const QImage& from;
    const QImage& to;
    double u;
    double e;
    // Size of `to`, kept as double so that sliding positions may fall between pixels.
    double w;
    double h;
};
using EffectDraw = void (*)(SlideFrame&);

// Drawn into the rectangle of scale s about the canvas centre.
void drawScaled(SlideFrame& f, const QImage& image, double s, double opacity)
{
    // With s = 0.6 on a 1920 wide canvas the picture is 1152 wide and starts at 384. The opacity
    // goes back to 1 because the painter is shared with whatever is drawn next.
    f.p.setOpacity(opacity);
    f.p.drawImage(QRectF((1 - s) * f.w * 0.5, (1 - s) * f.h * 0.5, f.w * s, f.h * s), image);
    f.p.setOpacity(1);
}

int roundHalfAway(double v) { return int(std::round(v)); }

void drawFade(SlideFrame& f)
{
    f.p.drawImage(QPointF(0, 0), f.from);
    f.p.setOpacity(f.u);
    f.p.drawImage(QPointF(0, 0), f.to);
    f.p.setOpacity(1);
}

void drawZoom(SlideFrame& f)
{
    f.p.drawImage(QPointF(0, 0), f.from);
    // The lower bound keeps the target rectangle from being empty at the start, when e is 0.
    drawScaled(f, f.to, std::max(f.e, 0.001), 1);
}

void drawCrossZoom(SlideFrame& f)
{
    // The old picture grows from 1 to 1.6 while it fades out; the new one grows from 0.6 to 1
    // while it fades in.
    drawScaled(f, f.from, 1 + 0.6 * f.e, 1 - f.u);
    drawScaled(f, f.to, 0.6 + 0.4 * f.e, f.u);
}

void drawSlide(SlideFrame& f)
{
    // Both pictures move by the same amount, so their edges stay joined: at e = 0.25 and width
    // 1920 they start at -480 and 1440.
    f.p.drawImage(QPointF(-f.e * f.w, 0), f.from);
    f.p.drawImage(QPointF((1 - f.e) * f.w, 0), f.to);
}

void drawSlideReverse(SlideFrame& f)
{
    f.p.drawImage(QPointF(f.e * f.w, 0), f.from);
    f.p.drawImage(QPointF((f.e - 1) * f.w, 0), f.to);
}

void drawVerticalSlide(SlideFrame& f)
{
    f.p.drawImage(QPointF(0, -f.e * f.h), f.from);
    f.p.drawImage(QPointF(0, (1 - f.e) * f.h), f.to);
}

void drawVerticalSlideReverse(SlideFrame& f)
{
    f.p.drawImage(QPointF(0, f.e * f.h), f.from);
    f.p.drawImage(QPointF(0, (f.e - 1) * f.h), f.to);
}

void drawWipe(SlideFrame& f)
{
    // A whole-pixel edge, used for both target and source rectangle, so the uncovered strip is
    // neither scaled nor shifted.
    const int b = roundHalfAway(f.w * f.e);
    f.p.drawImage(QPointF(0, 0), f.from);
    f.p.drawImage(QRect(0, 0, b, int(f.h)), f.to, QRect(0, 0, b, int(f.h)));
}

void drawWipeReverse(SlideFrame& f)
{
    const int b = roundHalfAway(f.w * f.e);
    const QRect r(int(f.w) - b, 0, b, int(f.h));
    f.p.drawImage(QPointF(0, 0), f.from);
    f.p.drawImage(r, f.to, r);
}

void drawVerticalWipe(SlideFrame& f)
{
    const int c = roundHalfAway(f.h * f.e);
    f.p.drawImage(QPointF(0, 0), f.from);
    f.p.drawImage(QRect(0, 0, int(f.w), c), f.to, QRect(0, 0, int(f.w), c));
}

void drawFly(SlideFrame& f)
{
    // At e = 0 the picture has 0.3 of its size and starts at 0.95 of the width, mostly past the
    // right edge; at e = 1 it fills the canvas. It is fully opaque from u = 0.5 on.
    const double size = 0.3 + 0.7 * f.e;
    f.p.drawImage(QPointF(0, 0), f.from);
    f.p.setOpacity(std::min(2 * f.u, 1.0));
    f.p.drawImage(QRectF((1 - f.e) * f.w * 0.6 + (1 - size) * f.w * 0.5, (1 - size) * f.h * 0.5, f.w * size,
                         f.h * size),
                  f.to);
    f.p.setOpacity(1);
}

void drawBarnDoor(SlideFrame& f)
{
    // Each door keeps its inner edge and slides outwards. At e = 0.5 and width 1920, half is 480:
    // columns 480 to 959 are drawn at 0, and columns 960 to 1439 at 1440.
    const int half = roundHalfAway((1 - f.e) * f.w * 0.5);
    const int m = int(f.w) / 2;
    const int h = int(f.h);
    f.p.drawImage(QPointF(0, 0), f.to);
    f.p.drawImage(QRect(0, 0, half, h), f.from, QRect(m - half, 0, half, h));
    f.p.drawImage(QRect(int(f.w) - half, 0, half, h), f.from, QRect(m, 0, half, h));
}

// The effects in menu order ("Cut" draws nothing: it is the new picture).
struct Effect {
    const char* name;
    EffectDraw draw;
};
constexpr Effect kEffects[] = {
    {"Cut", nullptr},
    {"Fade", drawFade},
    {"Zoom", drawZoom},
    {"CrossZoom", drawCrossZoom},
    {"Slide", drawSlide},
    {"SlideReverse", drawSlideReverse},
    {"VerticalSlide", drawVerticalSlide},
    {"VerticalSlideReverse", drawVerticalSlideReverse},
    {"Wipe", drawWipe},
    {"WipeReverse", drawWipeReverse},
    {"VerticalWipe", drawVerticalWipe},
    {"Fly", drawFly},
    {"BarnDoor", drawBarnDoor},
};

EffectDraw effectDraw(const std::string& name)
{
    // "Cut" has no function to return, so it would fall through to the fade like an unknown name;
    // slideTransition handles it before calling this.
    for (const Effect& effect : kEffects)
        if (name == effect.name && effect.draw)
            return effect.draw;
    return drawFade;
}

// Slow at both ends: 0.25 gives 0.125 and 0.75 gives 0.875, and the two halves meet at 0.5.
double eased(double u) { return u < 0.5 ? 2 * u * u : 1 - (2 - 2 * u) * (2 - 2 * u) / 2; }

}  // namespace

SlideSettings slideDefaults(const InputState& input)
{
    SlideSettings settings;
    // This sets only the default; a "slideEffect" param below still replaces it for any kind of
    // input.
    if (inputKind(input.type).slides != Slides::Pictures)
        settings.effect = "Cut";
    if (!input.source.params || !input.source.params->isObject())
        return settings;
    const Json& params = input.source.params->get();
    if (auto it = params.find("slideSeconds"); it != params.end() && it->is_number())
        settings.seconds = it->get<double>();
    // Written as a negation so that NaN becomes 0 too, along with negative values.
    if (!(settings.seconds > 0))
        settings.seconds = 0;
    if (auto it = params.find("slideEffect"); it != params.end() && it->is_string())
        settings.effect = it->get<std::string>();
    if (auto it = params.find("slideEffectMs"); it != params.end() && it->is_number())
        settings.effectMs = it->get<double>();
    // NaN is tested first because std::clamp would pass it through.
    settings.effectMs = std::isnan(settings.effectMs) ? 0 : std::clamp(settings.effectMs, 0.0, kMaxEffectMs);
    return settings;
}

const QList<QString>& slideEffectNames()
{
    static const QList<QString> names = [] {
        QList<QString> list;
        for (const Effect& effect : kEffects)
            list << QString::fromLatin1(effect.name);
        return list;
    }();
    return names;
}

QImage fitImage(const QImage& source, int width, int height, const QColor& background)
{
    QImage frame(std::max(width, 0), std::max(height, 0), QImage::Format_RGBA8888_Premultiplied);
    frame.fill(background);
    // A null source has no size, so this return also keeps the divisions below from dividing by
    // zero.
    if (source.isNull() || frame.isNull())
        return frame;
    const double sw = source.width();
    const double sh = source.height();
    // The smaller ratio makes both sides fit: 4000 x 3000 into 1920 x 1080 gives min(0.36, 0.48) =
    // 0.36, so 1440 x 1080 with bars 240 wide left and right.
    const double s = std::min(height / sh, width / sw);
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF((width - sw * s) / 2, (height - sh * s) / 2, sw * s, sh * s), source);
    return frame;
}

QImage slideTransition(const QImage& from, const QImage& to, const std::string& effect, double progress)
{
    const double u = std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
    // The last step returns the new picture's own pixels, in its own format, instead of a
    // rendering of it.
    if (effect == "Cut" || u >= 1)
        return to.copy();
    QImage canvas(to.width(), to.height(), QImage::Format_RGBA8888_Premultiplied);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    SlideFrame frame{painter, from, to, u, eased(u), double(to.width()), double(to.height())};
    effectDraw(effect)(frame);
    return canvas;
}

}  // namespace kvn
