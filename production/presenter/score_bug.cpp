// The "Bug" layouts, top left: the compact bug (one row of cells 54 units
// high) and, for tennis and volleyball, the set-table bug (two rows).
#include "production/presenter/score_draw.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kvn::presenter {

namespace {

constexpr double kBugRow = 54;

// What the compact bug contains. The same values decide the total width and which cells are
// painted, so the two cannot disagree. A null logo image means that side has no logo cell.
struct BugCells {
    QImage homeLogo;
    QImage awayLogo;
    bool clock = false;
    bool period = false;
    bool shot = false;
};

// One side of the compact bug from x; the x after it.
double bugSide(QPainter& painter, const Look& look, bool home, double x, const QImage& logo)
{
    const QColor colour = look.teamColour(home);
    const bool possession = look.possession(home);
    // The three cell painters share `x` by reference, and each moves it past what it painted. A
    // missing logo returns before the move, so the cell closes up on that side alone.
    const auto logoCell = [&] {
        if (logo.isNull())
            return;
        const QRectF cell(x, 0, 54, kBugRow);
        painter.fillRect(cell, QColor(0xF4, 0xF5, 0xF6));
        drawLogo(painter, cell.adjusted(6, 6, -6, -6), logo);
        x += 54;
    };
    const auto nameCell = [&] {
        const QRectF n(x, 0, 112, kBugRow);
        fillVertical(painter, n, colour, 115, 115);
        // Possession widens the outer margin to make room for the mark. The home text then runs
        // from x + 16 to x + 106 instead of from x + 6, and the font is fitted to 90 units instead
        // of 100.
        const double outer = possession ? 16 : 6;
        const QRectF textRect = home ? n.adjusted(outer, 0, -6, 0) : n.adjusted(6, 0, -outer, 0);
        const QString name = teamName(look.team(home), true);
        drawText(painter, textRect, name, fitFont(scoreFont(look, 31, 700, true), name, textRect.width()),
                 look.teamTextColour(home), Qt::AlignCenter);
        if (possession) {
            painter.fillRect(QRectF(n.x(), 49, 112, 5), look.accent);
            if (look.preset.volley || look.preset.tennis)
                drawServeBall(painter, QPointF(home ? n.left() + 10 : n.right() - 10, 25), 6);
            else
                drawPossessionArrow(painter, QPointF(home ? n.left() + 9 : n.right() - 9, 25), 12, home, look.accent);
        }
        x += 112;
    };
    const auto scoreCell = [&] {
        drawScoreBox(painter, look, QRectF(x, 0, 68, kBugRow), pointsText(look.params, home),
                     home ? look.anim.home : look.anim.away, look.scoreBg, look.scoreText, 40, 0);
        x += 68;
    };
    // The away side runs in reverse order, which puts the two score boxes next to each other in
    // the middle.
    if (home) {
        logoCell();
        nameCell();
        scoreCell();
    } else {
        scoreCell();
        nameCell();
        logoCell();
    }
    return x;
}

}  // namespace

// Paints from left to right with the origin at the row's top left corner. The row itself is
// clipped to its rounded outline; the added time and the extras strip hang below it and therefore
// come after the clip is restored.
void drawBug(QPainter& painter, const Look& look)
{
    const ScoreParams& p = look.params;
    BugCells cells;
    if (p.showLogos) {
        cells.homeLogo = loadLogo(p.home.logo);
        cells.awayLogo = loadLogo(p.away.logo);
    }
    cells.clock = look.preset.clock && p.showClock;
    cells.period = p.showPeriod;
    cells.shot = look.preset.shot && p.shotClock && cells.clock;
    // Must equal the sum of the cells painted below, since the shadow, clip and background are
    // sized from it before any cell is drawn. With both logos, clock and period it is 468 + 128 +
    // 66 = 662.
    const double w = (cells.homeLogo.isNull() ? 0 : 54) + 112 + 68 + 68 + 112 + (cells.awayLogo.isNull() ? 0 : 54) +
                     (cells.clock ? 128 : 0) + (cells.period ? 66 : 0) + (cells.shot ? 58 : 0);

    drawTitleTab(painter, look, 0, 0, w, false);
    drawShadow(painter, QRectF(0, 0, w, kBugRow), 6);
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, w, kBugRow), 6, 6);
    painter.setClipPath(clip);
    painter.fillRect(QRectF(0, 0, w, kBugRow), look.panel);
    // The away side starts with its score, so the x where the home side ends is also the left edge
    // of the away score. The divider between the scores and the extras width below both rely on
    // that.
    const double awayScoreX = bugSide(painter, look, true, 0, cells.homeLogo);
    double x = bugSide(painter, look, false, awayScoreX, cells.awayLogo);
    painter.fillRect(QRectF(awayScoreX - 1, 12, 2, 30), QColor(0, 0, 0, 45));
    // Kept because `x` moves on past the clock, while the added time badge still has to line up
    // with the clock cell's right end.
    const double clockX = x;
    if (cells.clock) {
        const QString text = clockText(look.anim.clockMs, p.countDown, look.preset.tenths);
        drawText(painter, QRectF(x, 0, 128, kBugRow), text, fitFont(scoreFont(look, 34, 600, false), text, 114),
                 clockColour(look, look.anim.clockMs), Qt::AlignCenter);
        x += 128;
    }
    if (cells.period) {
        const QRectF cell(x, 0, 66, kBugRow);
        painter.fillRect(cell, look.accent);
        const QString text = periodText(p, false);
        drawText(painter, cell, text, fitFont(scoreFont(look, 25, 700, true), text, 56), look.onAccent,
                 Qt::AlignCenter);
        x += 66;
    }
    if (cells.shot) {
        const QRectF cell(x, 0, 58, kBugRow);
        painter.fillRect(cell, QColor(0x07, 0x09, 0x0B));
        drawText(painter, cell, shotClockText(look.anim.shotMs), scoreFont(look, 31, 700, false),
                 shotColour(look.anim.shotMs), Qt::AlignCenter);
    }
    painter.restore();

    // The badge starts at y = 50 and overlaps the 54 high row by 4 units. Its text is pushed down
    // by the same 4 so that it is centred in the part below the row. It hangs from the clock cell,
    // so it needs that cell to be shown.
    if (look.preset.added && p.addedTime > 0 && cells.clock) {
        const QRectF a(clockX + 128 - 52, 50, 52, 30);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xD3, 0x2F, 0x2F));
        painter.drawRoundedRect(a, 4, 4);
        drawText(painter, a.adjusted(0, 4, 0, 0), QStringLiteral("+%1").arg(p.addedTime),
                 scoreFont(look, 20, 700, true), Qt::white, Qt::AlignCenter);
    }
    if (!p.showExtras)
        return;
    const std::vector<ExtraItem> home = extrasFor(look, true, true);
    const std::vector<ExtraItem> away = extrasFor(look, false, true);
    if (home.empty() && away.empty())
        return;
    // The width of the two team sides without clock, period or shot cells, 468 with both logos.
    // The extras strip is never narrower than this.
    const double m = awayScoreX + 68 + 112 + (cells.awayLogo.isNull() ? 0 : 54);
    // The 48 holds a margin of 10 at each end and a gap of 28 between the two groups. Groups 300
    // and 200 wide give 548, which wins over 468.
    const QRectF e(0, 57, std::max(extrasWidth(look, away, 16) + extrasWidth(look, home, 16) + 48, m), 28);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.panel);
    painter.drawRoundedRect(e, 5, 5);
    drawExtras(painter, look, e.adjusted(10, 0, -10, 0), home, 16, false);
    drawExtras(painter, look, e.adjusted(10, 0, -10, 0), away, 16, true);
}

void drawSetsBug(QPainter& painter, const Look& look)
{
    const ScoreParams& p = look.params;
    const bool tennis = look.preset.tennis;
    // Switching the extras off drops the finished sets, and the table closes up by 40 units for
    // each.
    const int n = p.showExtras ? int(p.history.size()) : 0;
    // The set columns, then 251 for serve mark, colour strip and name, the sets or games cell, a
    // second cell for tennis, and the score. Tennis with three sets gives 120 + 251 + 46 + 46 + 64
    // = 527.
    const double w = 40.0 * n + 251 + 46 + (tennis ? 46 : 0) + 64;

    QString header = periodText(p, false);
    if (tennis && p.tiebreak)
        header += QStringLiteral("  \u00b7  TIE-BREAK");
    if (p.showTitle && !p.title.empty())
        header = QString::fromStdString(p.title).toUpper() + QStringLiteral("   ") + header;
    const QFont headerFont = scoreFont(look, 17, 700, true);
    // The tab is as wide as its text plus 28, but never wider than the table; a longer header is
    // shrunk to fit instead.
    const double c = std::min(advance(headerFont, header) + 28, w);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.accent);
    // The tab is 36 high but only 28 of it stand above the table. The rest lies under the table
    // drawn next, which covers the rounded lower corners, so the text is centred in the upper 28
    // alone.
    painter.drawRoundedRect(QRectF(0, -28, c, 36), 5, 5);
    drawText(painter, QRectF(0, -28, c, 28), header, fitFont(headerFont, header, c - 14), look.onAccent,
             Qt::AlignCenter);

    drawShadow(painter, QRectF(0, 0, w, 88), 6);
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, w, 88), 6, 6);
    painter.setClipPath(clip);
    painter.fillRect(QRectF(0, 0, w, 88), look.panel);
    for (const bool home : {true, false}) {
        const double y = home ? 0 : 44;
        const Team& team = look.team(home);
        if (look.possession(home))
            drawServeBall(painter, QPointF(12, y + 22), 6.5);
        painter.fillRect(QRectF(24, y, 7, 44), look.teamColour(home));
        const QString name = teamName(team, false);
        drawText(painter, QRectF(41, y, 204, 44), name, fitFont(scoreFont(look, 26, 700, true), name, 202),
                 look.textMain, Qt::AlignLeft | Qt::AlignVCenter);
        // Only the cells inside the picture: a long history costs no more than a screenful.
        for (int j = 0; j < n; ++j) {
            const double x = 251 + 40.0 * j;
            if (x > look.visible.right())
                break;
            const SetScore& set = p.history[std::size_t(j)];
            const int own = home ? set.home : set.away;
            const int other = home ? set.away : set.home;
            // Only the strictly greater number is bright and bold, so a level set such as 6-6 is
            // dim in both rows.
            drawText(painter, QRectF(x, y, 40, 44), QString::number(own),
                     scoreFont(look, 24, own > other ? 700 : 400, false), own > other ? look.textMain : look.textDim,
                     Qt::AlignCenter);
        }
        // Counted from n and not from where the loop stopped, so the remaining cells keep their
        // place when the loop ends early.
        double o = 251 + 40.0 * n;
        painter.fillRect(QRectF(o, y, 46, 44), look.panel2);
        if (tennis) {
            drawText(painter, QRectF(o, y, 46, 44), QString::number(team.games), scoreFont(look, 26, 700, false),
                     look.textMain, Qt::AlignCenter);
            // Tennis puts games first and then a fainter cell for sets. Moving `o` here lets the
            // score box below use o + 46 in both cases; with three sets it ends at 417 + 46 + 64 =
            // 527, the table's width.
            o += 46;
            QColor dim = look.panel2;
            dim.setAlphaF(dim.alphaF() * 0.55f);
            painter.fillRect(QRectF(o, y, 46, 44), dim);
            drawText(painter, QRectF(o, y, 46, 44), QString::number(team.sets), scoreFont(look, 22, 600, false),
                     look.textDim, Qt::AlignCenter);
        } else {
            drawText(painter, QRectF(o, y, 46, 44), QString::number(team.sets), scoreFont(look, 26, 700, false),
                     look.textMain, Qt::AlignCenter);
        }
        drawScoreBox(painter, look, QRectF(o + 46, y + 1, 64, 42), pointsText(p, home),
                     home ? look.anim.home : look.anim.away, look.scoreBg, look.scoreText, 30, 0);
    }
    // Drawn after both rows because it straddles their border at y = 44.
    painter.fillRect(QRectF(0, 43, w, 2), QColor(0, 0, 0, 120));
    painter.restore();
}

}  // namespace kvn::presenter
