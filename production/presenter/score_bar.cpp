// The "Bar" layout: a wide bar along the bottom, home left and away right,
// the clock and period in a dark centre block and an optional extras row.
// The origin is the middle of the bar's bottom edge.
#include "production/presenter/score_draw.h"

#include <QPainter>
#include <QPainterPath>


namespace kvn::presenter {

namespace {

constexpr double kBarLogo = 82;
constexpr double kBarName = 330;
constexpr double kBarColumn = 70;
constexpr double kBarScore = 112;
constexpr double kBarRow = 82;
constexpr double kBarCentre = 220;
constexpr double kBarExtras = 34;

}  // namespace

// One list serves both sides: each column carries a function that picks its number from whichever
// team it is handed. The two tests are independent, so a preset with both sets and tennis gets two
// columns, sets first.
std::vector<BarColumn> barColumns(const Look& look)
{
    std::vector<BarColumn> columns;
    if (look.preset.sets)
        columns.push_back({look.params.sport == "Esports" ? QStringLiteral("MAPS") : QStringLiteral("SETS"),
                           [](const Team& team) { return QString::number(team.sets); }});
    if (look.preset.tennis)
        columns.push_back({QStringLiteral("GAMES"), [](const Team& team) { return QString::number(team.games); }});
    return columns;
}

namespace {

// Lays one side's cells from the outer edge inwards: logo, name, columns, score. The sum of their
// widths has to equal `half` in drawBar, or the score box would leave a gap beside the centre
// block or run under it.
void barSide(QPainter& painter, const Look& look, bool home, double left, double width, double top, double logoWidth,
             const QImage& logo, const std::vector<BarColumn>& columns)
{
    // The running outer edge, moved inwards by each cell. With logos and no columns the bar spans
    // -634 to 634: the home cells are -634 to -552, -552 to -222 and -222 to -110, and the away
    // cells mirror them from 634 down to 110.
    double edge = home ? left : left + width;
    const auto cell = [&](double w) {
        const QRectF r = home ? QRectF(edge, top, w, kBarRow) : QRectF(edge - w, top, w, kBarRow);
        edge += home ? w : -w;
        return r;
    };
    const QColor colour = look.teamColour(home);
    // The width is decided for both sides together, so a side without a logo of its own still gets
    // the pale cell and the bar stays symmetrical.
    if (logoWidth > 0) {
        const QRectF r = cell(logoWidth);
        painter.fillRect(r, QColor(0xF4, 0xF5, 0xF6));
        drawLogo(painter, r.adjusted(8, 8, -8, -8), logo);
    }
    const QRectF n = cell(kBarName);
    fillVertical(painter, n, colour, 115, 118);
    const bool possession = look.possession(home);
    const QString name = teamName(look.team(home), false);
    // The wider margin of 22 is on the outer side, where the possession mark is centred 10 or 11
    // units from the edge. It is kept without possession too, so the name does not shift when
    // possession changes.
    const QRectF textRect = home ? n.adjusted(22, 0, -16, 0) : n.adjusted(16, 0, -22, 0);
    drawText(painter, textRect, name, fitFont(scoreFont(look, 36, 700, true), name, textRect.width()),
             look.teamTextColour(home), (home ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    if (possession) {
        painter.fillRect(QRectF(n.left(), top + 76, kBarName, 6), look.accent);
        if (look.preset.volley || look.preset.tennis)
            drawServeBall(painter, QPointF(home ? n.left() + 11 : n.right() - 11, top + 41), 7);
        else
            drawPossessionArrow(painter, QPointF(home ? n.left() + 10 : n.right() - 10, top + 41), 13, home,
                                look.accent);
    }
    for (const BarColumn& column : columns) {
        const QRectF r = cell(kBarColumn);
        painter.fillRect(r, look.panel2);
        drawText(painter, QRectF(r.left(), top + 6, kBarColumn, 18), column.label, scoreFont(look, 13, 600, true),
                 look.textDim, Qt::AlignCenter);
        drawText(painter, QRectF(r.left(), top + 22, kBarColumn, 56), column.value(look.team(home)),
                 scoreFont(look, 34, 700, false), look.textMain, Qt::AlignCenter);
    }
    // Last, so that this cell ends against the centre block. Taking a cell moves `edge`, so the
    // calls must stay in drawing order.
    drawScoreBox(painter, look, cell(kBarScore), pointsText(look.params, home), home ? look.anim.home : look.anim.away,
                 look.scoreBg, look.scoreText, 58, 0);
}

}  // namespace

void drawBar(QPainter& painter, const Look& look)
{
    const ScoreParams& p = look.params;
    QImage homeLogo;
    QImage awayLogo;
    if (p.showLogos) {
        homeLogo = loadLogo(p.home.logo);
        awayLogo = loadLogo(p.away.logo);
    }
    // One logo is enough to reserve the space on both sides.
    const double logoWidth = homeLogo.isNull() && awayLogo.isNull() ? 0 : kBarLogo;
    const std::vector<BarColumn> columns = barColumns(look);
    const double half = logoWidth + kBarName + kBarColumn * double(columns.size()) + kBarScore;
    const double width = 2 * half + kBarCentre;
    const double left = -width / 2;
    const bool clock = look.preset.clock && p.showClock;
    // `clock` already includes the operator's switch, so hiding the game clock hides the shot
    // clock too. Added time below does not depend on it and can show without a clock.
    const bool shot = look.preset.shot && p.shotClock && clock;
    const bool added = look.preset.added && p.addedTime > 0;
    std::vector<ExtraItem> homeItems;
    std::vector<ExtraItem> awayItems;
    if (p.showExtras) {
        homeItems = extrasFor(look, true, false);
        awayItems = extrasFor(look, false, false);
    }
    const bool extrasRow = !homeItems.empty() || !awayItems.empty() || shot || added;
    const double d = extrasRow ? kBarExtras : 0;
    // The bottom edge stays at y = 0 and the bar grows upwards: the top is -82 without the extras
    // row and -116 with it.
    const double top = -kBarRow - d;

    // The title tab and the shadow reach outside the bar's rounded outline, so both are drawn
    // before the clip is set.
    drawTitleTab(painter, look, 0, top, 380, true);
    const QRectF whole(left, top, width, kBarRow + d);
    drawShadow(painter, whole, 8);
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(whole, 8, 8);
    painter.setClipPath(clip);
    painter.fillRect(QRectF(left, top, width, kBarRow), look.panel);
    barSide(painter, look, true, left, width, top, logoWidth, homeLogo, columns);
    barSide(painter, look, false, left, width, top, logoWidth, awayLogo, columns);
    painter.fillRect(QRectF(-kBarCentre / 2, top, kBarCentre, kBarRow), QColor(0x07, 0x09, 0x0B));
    if (clock) {
        const QString text = clockText(look.anim.clockMs, p.countDown, look.preset.tenths);
        drawText(painter, QRectF(-110, top + 4, 220, 50), text, fitFont(scoreFont(look, 44, 600, false), text, 200),
                 clockColour(look, look.anim.clockMs), Qt::AlignCenter);
        if (p.showPeriod) {
            const QString period = periodText(p, true);
            drawText(painter, QRectF(-110, top + 52, 220, 26), period,
                     fitFont(scoreFont(look, 17, 700, true), period, 204), look.accent, Qt::AlignCenter);
        }
    } else if (p.showPeriod) {
        // Without a clock the period has the whole height of the centre block and a larger font.
        const QString period = periodText(p, true);
        drawText(painter, QRectF(-110, top, 220, kBarRow), period, fitFont(scoreFont(look, 30, 700, true), period, 200),
                 look.accent, Qt::AlignCenter);
    }
    if (extrasRow) {
        const double ry = top + kBarRow;
        QColor row = look.panel;
        // Scales the panel's own alpha instead of replacing it, so a half transparent panel gives
        // a row at 0.46.
        row.setAlphaF(row.alphaF() * 0.92f);
        painter.fillRect(QRectF(left, ry, width, kBarExtras), row);
        painter.fillRect(QRectF(left, ry, width, 1), QColor(255, 255, 255, 25));
        // The two boxes mirror each other, 18 units in from the bar's end and 12 short of the
        // centre block. With `half` at 524 they are -616 to -122 and 122 to 616, which leaves the
        // middle free for the badges below.
        drawExtras(painter, look, QRectF(left + 18, ry + 2, half - 30, 30), homeItems, 17, false);
        drawExtras(painter, look, QRectF(left + width - half + 12, ry + 2, half - 30, 30), awayItems, 17, true);
        if (shot) {
            const QRectF s(-62, ry + 3, 124, 28);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0));
            painter.drawRoundedRect(s, 4, 4);
            // Label and number boxes overlap by 6 units; the label is aligned left and the number
            // right, so they grow from opposite ends of the badge.
            drawText(painter, QRectF(s.left() + 8, s.top(), 50, 28), QStringLiteral("SHOT"),
                     scoreFont(look, 14, 600, true), look.textDim, Qt::AlignLeft | Qt::AlignVCenter);
            drawText(painter, QRectF(s.left() + 52, s.top(), 64, 28), shotClockText(look.anim.shotMs),
                     scoreFont(look, 24, 700, false), shotColour(look.anim.shotMs), Qt::AlignRight | Qt::AlignVCenter);
        }
        if (added) {
            const QRectF a(-44, ry + 3, 88, 28);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0xD3, 0x2F, 0x2F));
            painter.drawRoundedRect(a, 4, 4);
            drawText(painter, a, QStringLiteral("+%1").arg(p.addedTime), scoreFont(look, 22, 700, true), Qt::white,
                     Qt::AlignCenter);
        }
    }
    painter.restore();
}

}  // namespace kvn::presenter
