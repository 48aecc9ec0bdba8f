/*
 * Builds the drawing functions of the built-in titles. Each factory copies its settings into a
 * closure that fills shapes on the context's painter and hands texts to the context's drawText or
 * drawTicker. Fixed measures are meant for a width of 1920 and multiplied by ctx.width / 1920. The
 * closures keep nothing between calls: progress, size and field texts are read from the context
 * each time, and the painter state they change is put back before they return.
 */
#include "titles/builtin_drawers.h"

#include "model/title_state.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace kvn::titles {
namespace {

// Saves the painter and the anchors; puts both back on every exit.
class Frame {
public:
    explicit Frame(DrawCtx& ctx) : ctx_(ctx), h_(ctx.hAlign), v_(ctx.vAlign) { ctx.painter->save(); }
    ~Frame()
    {
        // The painter's own restore also undoes the opacity and clip a drawer set, so early
        // returns need no clean-up.
        ctx_.painter->restore();
        ctx_.hAlign = h_;
        ctx_.vAlign = v_;
    }
    // A copy would restore twice for one save.
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

private:
    DrawCtx& ctx_;
    int h_, v_;
};

TitleTextDefaults style(double size, int weight, const std::string& colour = "#FFFFFF")
{
    TitleTextDefaults d;
    d.size = size;
    d.weight = weight;
    d.colour = colour;
    return d;
}

std::string field(DrawCtx& ctx, const std::string& name) { return ctx.text ? ctx.text(name) : std::string(); }

void text(DrawCtx& ctx, const std::string& name, double x, double y, const TitleTextDefaults& st, double s,
          const TextFx& fx = {})
{
    ctx.drawText(name, field(ctx, name), x, y, st, s, fx);
}

std::string upper(const std::string& t) { return QString::fromStdString(t).toUpper().toStdString(); }

}  // namespace

// Style numbers 0 to 8 map to five layouts, since 1 and 6, 3 and 4, and 2, 7 and 8 share one; any
// other number draws nothing. The closure holds copies, so the arguments may go away after the
// call.
DrawFn lowerThird(int styleNo, const std::string& headline, const std::string& description, const Pair& colours)
{
    return [=](DrawCtx& ctx) {
        Frame frame(ctx);
        QPainter& p = *ctx.painter;
        const double s = ctx.width / 1920, e = easeInOut(ctx.progress);
        const std::string H = field(ctx, headline), D = field(ctx, description);
        const QColor P = colours.first, S = colours.second;
        // At 1920 x 1080, s is 1 and y0 is 780; at 1280 x 720, s is 2/3 and y0 is 520, the same
        // place in the picture.
        const double x = 140 * s, y0 = ctx.height - 300 * s, w = 1100 * s;
        ctx.vAlign = 1;
        ctx.hAlign = 0;
        if (styleNo < 0 || styleNo > 8)
            return;
        if (styleNo != 5)
            p.setOpacity(e);
        switch (styleNo) {
        case 0:
            p.fillRect(QRectF(x, y0, w, 80 * s), P);
            p.fillRect(QRectF(x, y0 + 80 * s, 0.75 * w, 50 * s), QColor("#E8E8E8"));
            p.fillRect(QRectF(x, y0 + 130 * s, ctx.width - 2 * x, 30 * s), S);
            ctx.drawText(headline, H, x + 30 * s, y0 + 42 * s, style(52, 700), s, {});
            ctx.drawText(description, D, x + 30 * s, y0 + 106 * s, style(32, 600, "#1A1A1A"), s, {});
            break;
        case 1:
        case 6:
            p.fillRect(QRectF(x, y0 + 20 * s, w, 110 * s), Qt::white);
            p.fillRect(QRectF(x + w - 18 * s, y0 + 20 * s, 18 * s, 110 * s), P);
            p.fillRect(QRectF(x + 120 * s, y0 + 30 * s, 6 * s, 90 * s), P);
            p.fillRect(QRectF(x + 10 * s, y0 + 30 * s, 100 * s, 90 * s), QColor("#E0E0E0"));
            ctx.drawText(headline, H, x + 150 * s, y0 + 62 * s, style(50, 700, "#222222"), s, {});
            ctx.drawText(description, D, x + 150 * s, y0 + 105 * s, style(28, 500, "#444444"), s, {});
            break;
        case 2:
        case 7:
        case 8: {
            const double cx = ctx.width / 2;
            p.fillRect(QRectF(cx - 420 * s, y0 + 40 * s, 840 * s, 60 * s), Qt::white);
            p.fillRect(QRectF(cx - 420 * s, y0 + 100 * s, 840 * s, 40 * s), P);
            ctx.hAlign = 1;
            // name() gives the colour as #RRGGBB, so an alpha in the pair's first colour does not
            // reach the text.
            ctx.drawText(headline, upper(H), cx, y0 + 70 * s, style(44, 700, P.name().toStdString()), s, {});
            ctx.drawText(description, upper(D), cx, y0 + 120 * s, style(26, 600), s, {});
            break;
        }
        case 3:
        case 4: {
            QPainterPath path;
            path.moveTo(x, y0 + 30 * s);
            path.lineTo(x + w, y0 + 30 * s);
            path.lineTo(x + w - 40 * s, y0 + 150 * s);
            path.lineTo(x, y0 + 150 * s);
            path.closeSubpath();
            QLinearGradient g(x, 0, x + w, 0);
            g.setColorAt(0, P);
            g.setColorAt(1, S);
            p.fillPath(path, g);
            ctx.drawText(headline, H, x + 40 * s, y0 + 72 * s, style(54, 700), s, {});
            ctx.drawText(description, D, x + 40 * s, y0 + 120 * s, style(30, 500), s, {});
            break;
        }
        case 5: {
            p.setOpacity(1);
            // The gradient is laid over the bar's final width, not its current one, so the growing
            // bar uncovers it without stretching it. At 1920 the final bar is 1344 wide: solid up
            // to about 941, then fading to transparent.
            QLinearGradient g(0, 0, 0.7 * ctx.width, 0);
            g.setColorAt(0, P);
            g.setColorAt(0.7, P);
            g.setColorAt(1, QColor(0, 0, 0, 0));
            p.fillRect(QRectF(0, y0 + 20 * s, 0.7 * ctx.width * e, 130 * s), g);
            p.setOpacity(e);
            ctx.drawText(headline, H, x, y0 + 68 * s, style(56, 700), s, {});
            ctx.drawText(description, D, x, y0 + 118 * s, style(30, 500), s, {});
            break;
        }
        }
    };
}

// withTitle adds a tab above the band. The variant "Black", compared exactly, has no label, so its
// running text gets the full width.
DrawFn ticker(const Pair& colours, const std::string& variant, bool withTitle)
{
    return [=](DrawCtx& ctx) {
        Frame frame(ctx);
        QPainter& p = *ctx.painter;
        const double s = ctx.width / 1920, B = ctx.height - 120 * s;
        ctx.hAlign = 0;
        ctx.vAlign = 1;
        p.fillRect(QRectF(0, B, ctx.width, 70 * s), colours.first);
        if (withTitle) {
            p.fillRect(QRectF(0, B - 50 * s, 420 * s, 50 * s), colours.second);
            text(ctx, "Title.Text", 30 * s, B - 25 * s, style(30, 700), s);
        }
        double L = 0;
        if (variant != "Black") {
            p.fillRect(QRectF(0, B, 200 * s, 70 * s), colours.second);
            text(ctx, "Label.Text", 24 * s, B + 35 * s, style(30, 700), s);
            L = 200 * s;
        }
        // Set after the label is drawn, so running text is cut at the label's edge, 200 at a width
        // of 1920. Intersecting keeps a clip the caller already set.
        p.setClipRect(QRectF(L, B, ctx.width - L, 70 * s), Qt::IntersectClip);
        ctx.drawTicker("Ticker.Text", field(ctx, "Ticker.Text"), L, B + 35 * s, ctx.width - L, 180 * s, 200 * s,
                       style(36, 600), s);
    };
}

// An effect name other than the three below gives plain text. Blur, offset and outline grow with
// the width, so the 12-unit blur becomes 24 at 3840.
DrawFn textTpl(bool centreX, bool centreY, const std::string& effect)
{
    return [=](DrawCtx& ctx) {
        Frame frame(ctx);
        const double s = ctx.width / 1920;
        TextFx fx;
        if (effect == "shadow") {
            fx.shadowColour = QColor(0, 0, 0, 217);
            fx.blur = 12 * s;
            fx.dx = fx.dy = 6 * s;
        } else if (effect == "glow") {
            fx.shadowColour = QColor("#4FC3F7");
            fx.blur = 30 * s;
        } else if (effect == "outline") {
            fx.outline = 8 * s;
            fx.outlineColour = Qt::black;
        }
        ctx.hAlign = centreX ? 1 : 0;
        ctx.vAlign = 1;
        text(ctx, "Message.Text", centreX ? ctx.width / 2 : 80 * s, centreY ? ctx.height / 2 : 100 * s, style(90, 700),
             s, fx);
    };
}

// The colour has two uses: with "right" it fills the box behind white text, with any other
// position it colours the large centred text.
DrawFn timerTpl(const std::string& position, const std::string& colour)
{
    return [=](DrawCtx& ctx) {
        Frame frame(ctx);
        const double s = ctx.width / 1920;
        ctx.hAlign = 1;
        ctx.vAlign = 1;
        if (position == "right") {
            const double cx = ctx.width - 220 * s, cy = 80 * s;
            ctx.painter->fillRect(QRectF(cx - 170 * s, cy - 35 * s, 340 * s, 70 * s), QColor(QString::fromStdString(colour)));
            text(ctx, "Time.Text", cx, cy, style(48, 700), s);
        } else {
            text(ctx, "Time.Text", ctx.width / 2, ctx.height / 2, style(120, 700, colour), s);
        }
    };
}

DrawFn scoreBar()
{
    return [](DrawCtx& ctx) {
        Frame frame(ctx);
        QPainter& p = *ctx.painter;
        const double s = ctx.width / 1920, X = 80 * s, T = 60 * s, y = T + 30 * s;
        p.fillRect(QRectF(X, T, 300 * s, 60 * s), QColor("#0B2C6B"));
        p.fillRect(QRectF(X + 300 * s, T, 300 * s, 60 * s), QColor("#7A1010"));
        p.fillRect(QRectF(X + 600 * s, T, 260 * s, 60 * s), QColor("#111111"));
        ctx.vAlign = 1;
        ctx.hAlign = 0;
        text(ctx, "TeamA.Text", X + 20 * s, y, style(30, 700), s);
        text(ctx, "TeamB.Text", X + 320 * s, y, style(30, 700), s);
        // Scores are anchored at their right edge, 15 units inside each team's block, so more
        // digits grow towards the name and not into the next block.
        ctx.hAlign = 2;
        text(ctx, "ScoreA.Text", X + 285 * s, y, style(40, 700), s);
        text(ctx, "ScoreB.Text", X + 585 * s, y, style(40, 700), s);
        ctx.hAlign = 1;
        text(ctx, "Period.Text", X + 665 * s, y, style(28, 700), s);
        text(ctx, "Clock.Text", X + 775 * s, y, style(28, 700), s);
    };
}

DrawFn lineupPanel()
{
    return [](DrawCtx& ctx) {
        Frame frame(ctx);
        const double s = ctx.width / 1920, T = ctx.height / 2 - 300 * s, cx = ctx.width / 2;
        ctx.painter->fillRect(QRectF(cx - 400 * s, T, 800 * s, 600 * s), QColor(11, 44, 107, 235));
        ctx.hAlign = 1;
        ctx.vAlign = 1;
        text(ctx, "Title.Text", cx, T + 60 * s, style(44, 700), s);
        // Five rows are drawn whatever the fields hold, 85 units apart, from 160 to 500 inside the
        // 600-unit panel.
        for (int i = 1; i <= 5; ++i)
            text(ctx, "Player" + std::to_string(i) + ".Text", cx, T + 160 * s + (i - 1) * 85 * s, style(34, 500), s);
    };
}

DrawFn socialCard()
{
    return [](DrawCtx& ctx) {
        Frame frame(ctx);
        QPainter& p = *ctx.painter;
        const double s = ctx.width / 1920, X = 100 * s, T = ctx.height - 360 * s;
        const QRectF card(X, T, 900 * s, 220 * s);
        p.fillRect(card, QColor(255, 255, 255, 245));
        p.fillRect(QRectF(X, T, 14 * s, 220 * s), QColor("#1F4FA8"));
        ctx.hAlign = 0;
        ctx.vAlign = 2;
        text(ctx, "Name.Text", X + 40 * s, T + 24 * s, style(36, 700, "#111111"), s);
        text(ctx, "Handle.Text", X + 40 * s, T + 70 * s, style(26, 500, "#666666"), s);
        // Name and handle are drawn before the clip; only the message is cut at the card's edge.
        p.setClipRect(card, Qt::IntersectClip);
        TextFx fx;
        fx.maxWidth = 820 * s;
        text(ctx, "Message.Text", X + 40 * s, T + 120 * s, style(30, 500, "#222222"), s, fx);
    };
}

DrawFn stripeWipe(const Pair& colours)
{
    return [=](DrawCtx& ctx) {
        Frame frame(ctx);
        const double p = ctx.progress;
        // With an easing that runs from 0 to 1, b rises to 1 over the first half and falls back
        // over the second.
        const double b = p < 0.5 ? easeInOut(2 * p) : 1 - easeInOut(2 * (p - 0.5));
        // Each stripe lags the one above by 0.05 of the width, and the factor 1.4 makes up for it:
        // at b = 1 the last has 1.4 - 0.25 = 1.15, clamped to 1, so the picture is fully covered.
        const double d = 1.4 * b, hb = ctx.height / 6;
        for (int c = 0; c < 6; ++c) {
            const double L = std::min(d - 0.05 * c, 1.0) * ctx.width;
            const double x = p < 0.5 ? 0 : ctx.width - L;
            // A lagging stripe has a negative length near both ends of the wipe, hence the lower
            // bound of 0. The extra unit of height overlaps the next stripe and hides seams at
            // fractional heights.
            ctx.painter->fillRect(QRectF(x, c * hb, std::max(L, 0.0), hb + 1), c % 2 == 0 ? colours.second : colours.first);
        }
        const std::string logo = field(ctx, "Logo.Text");
        // Without defaults the logo waits until the stripes cover the centre: at b = 0.8 even the
        // last one spans 0.87 of the width. With defaults it is drawn at any progress, even when
        // empty.
        if (ctx.defaults || (b > 0.8 && !logo.empty())) {
            ctx.hAlign = 1;
            ctx.vAlign = 1;
            ctx.drawText("Logo.Text", logo, ctx.width / 2, ctx.height / 2, style(135, 700), ctx.width / 1920, {});
        }
    };
}

DrawFn twoWindowFrame()
{
    return [](DrawCtx& ctx) {
        Frame frame(ctx);
        QPainter& p = *ctx.painter;
        const double W = ctx.width, H = ctx.height, s = W / 1920;
        QLinearGradient g(0, 0, W, H);
        g.setColorAt(0, QColor("#0B2C6B"));
        g.setColorAt(1, QColor("#081A40"));
        p.fillRect(QRectF(0, 0, W, H), g);
        // The inner save confines the Clear mode to the two windows; were it still set, the texts
        // below would erase instead of paint.
        p.save();
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillRect(QRectF(0.06 * W, 0.2 * H, 0.42 * W, 0.5 * H), Qt::transparent);
        p.fillRect(QRectF(0.52 * W, 0.2 * H, 0.42 * W, 0.5 * H), Qt::transparent);
        p.restore();
        ctx.hAlign = 0;
        ctx.vAlign = 1;
        text(ctx, "Title", 0.06 * W, 0.1 * H, style(60, 700), s);
        text(ctx, "Description 1", 0.06 * W, 0.76 * H, style(38, 500), s);
        text(ctx, "Description 2", 0.52 * W, 0.76 * H, style(38, 500), s);
    };
}

// Runs inner in a centred 9:16 column by shifting the painter and narrowing ctx.width: at 1920 x
// 1280 the column is 720 wide and starts at 600. No clip is set, so shapes reaching past the
// column still show.
DrawFn verticalWrapper(DrawFn inner)
{
    return [inner = std::move(inner)](DrawCtx& ctx) {
        const double C = ctx.height * 9 / 16, width = ctx.width;
        ctx.painter->save();
        ctx.painter->translate((width - C) / 2, 0);
        ctx.width = C;
        // The caller goes on using ctx, so its width and the painter are put back before an
        // exception travels on.
        try {
            inner(ctx);
        } catch (...) {
            ctx.width = width;
            ctx.painter->restore();
            throw;
        }
        ctx.width = width;
        ctx.painter->restore();
    };
}

// With a state, the first field of type "Text" is drawn in the centre and later ones are ignored;
// a state without one draws nothing. Without a state the plain template draws "Message.Text".
DrawFn fallbackDrawer()
{
    return [plain = textTpl(true, true, "none")](DrawCtx& ctx) {
        if (!ctx.state) {
            plain(ctx);
            return;
        }
        for (const TitleField& f : ctx.state->fields) {
            if (f.type != "Text")
                continue;
            Frame frame(ctx);
            ctx.hAlign = 1;
            ctx.vAlign = 1;
            text(ctx, f.name, ctx.width / 2, ctx.height / 2, style(90, 700), ctx.width / 1920);
            return;
        }
    };
}

}  // namespace kvn::titles
