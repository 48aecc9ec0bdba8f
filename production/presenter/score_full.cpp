// The "Full" layout: a large board in the middle of the picture with a
// heading, both teams with logo or monogram, name and score card, a centre
// column with sets, games, clocks and possession, and for set sports a
// table of the sets. The origin is the middle of the picture.
#include "production/presenter/score_draw.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace kvn::presenter {

namespace {

// Set-table columns drawn at most, however long the history.
constexpr int kMaxSetColumns = 12;

// Draws one team's half around x = -500 or 500. The blocks are stacked at fixed heights: emblem
// from -284 to -120, name to -52, score card from -42 to 228, extras from 244 to 284. Moving one
// means checking its neighbours and the set table, which starts at 296.
void fullSide(QPainter& painter, const Look& look, bool home)
{
    const ScoreParams& p = look.params;
    const double cx = home ? -500 : 500;
    const QColor colour = look.teamColour(home);
    const QColor textColour = look.teamTextColour(home);
    // Logos switched off, an empty path and an unreadable file all end in a null image, and so in
    // the monogram disc.
    const QImage logo = p.showLogos ? loadLogo(look.team(home).logo) : QImage();
    const QRectF c(cx - 82, -284, 164, 164);
    if (logo.isNull()) {
        QRadialGradient gradient(c.center() - QPointF(30, 30), 140);
        gradient.setColorAt(0, colour.lighter(130));
        gradient.setColorAt(1, colour.darker(125));
        painter.setPen(QPen(QColor(255, 255, 255, 60), 4));
        painter.setBrush(gradient);
        painter.drawEllipse(c);
        // The short name comes first here, fitted to 138 so that it stays inside the disc 164
        // wide; the line below the emblem prefers the full name.
        const QString monogram = teamName(look.team(home), true);
        drawText(painter, c, monogram, fitFont(scoreFont(look, 54, 700, true), monogram, 138), textColour,
                 Qt::AlignCenter);
    } else {
        drawLogo(painter, c, logo);
    }
    const QString name = teamName(look.team(home), false);
    drawText(painter, QRectF(cx - 240, -112, 480, 60), name, fitFont(scoreFont(look, 48, 700, true), name, 470),
             look.textMain, Qt::AlignCenter);
    const QRectF d(cx - 200, -42, 400, 270);
    QLinearGradient card(d.topLeft(), d.bottomLeft());
    card.setColorAt(0, colour.lighter(112));
    card.setColorAt(1, colour.darker(130));
    painter.setPen(Qt::NoPen);
    painter.setBrush(card);
    painter.drawRoundedRect(d, 18, 18);
    // The outline is a second pass without a brush, so the gradient under it is not painted over.
    painter.setPen(QPen(QColor(255, 255, 255, 50), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(d, 18, 18);
    // The transparent box lets the card's gradient show through and selects the white flash of
    // drawScoreBox. The radius of 18 matches the card, so the flash stops at its rounded corners.
    drawScoreBox(painter, look, d, pointsText(p, home), home ? look.anim.home : look.anim.away, Qt::transparent,
                 textColour, 220, 18);
    // The ball sits on the inner side of the card, at x = -264 for home and 264 for away. Only
    // volley and tennis presets get it; the other sports show possession as arrows in
    // centreColumn.
    if (look.possession(home) && (look.preset.volley || look.preset.tennis))
        drawServeBall(painter, QPointF(home ? d.right() + 36 : d.left() - 36, d.center().y()), 16);
    if (p.showExtras) {
        // Sets are left out because the centre column already shows them in large figures.
        const std::vector<ExtraItem> items = extrasFor(look, home, false);
        const double w = extrasWidth(look, items, 24);
        // The width is measured first so that the row can be centred under the card. Without items
        // it is 0 and nothing is drawn.
        drawExtras(painter, look, QRectF(cx - w / 2, 244, w + 2, 40), items, 24, false);
    }
}

void roundedBox(QPainter& painter, const QRectF& rect, const QPen& pen, const QColor& brush, double radius)
{
    painter.setPen(pen);
    painter.setBrush(brush);
    painter.drawRoundedRect(rect, radius, radius);
}

// Stacks the middle blocks from top to bottom. Blocks that are switched off leave no hole, because
// each one drawn moves f, the top of the next.
void centreColumn(QPainter& painter, const Look& look)
{
    const ScoreParams& p = look.params;
    // The first free height: -284 without sets, -114 below the sets, 6 below the games of tennis.
    double f = -284;
    if (look.preset.sets) {
        drawText(painter, QRectF(-230, -284, 460, 30),
                 p.sport == "Esports" ? QStringLiteral("MAPS") : QStringLiteral("SETS"),
                 scoreFont(look, 22, 600, true), look.textDim, Qt::AlignCenter);
        drawText(painter, QRectF(-230, -258, 460, 130), QStringLiteral("%1 \u2013 %2").arg(p.home.sets).arg(p.away.sets),
                 scoreFont(look, 118, 700, false), look.textMain, Qt::AlignCenter);
        f = -114;
        if (look.preset.tennis) {
            drawText(painter, QRectF(-230, -114, 460, 28), QStringLiteral("GAMES"), scoreFont(look, 22, 600, true),
                     look.textDim, Qt::AlignCenter);
            drawText(painter, QRectF(-230, -88, 460, 84),
                     QStringLiteral("%1 \u2013 %2").arg(p.home.games).arg(p.away.games),
                     scoreFont(look, 74, 700, false), look.textMain, Qt::AlignCenter);
            f = 6;
        }
    }
    // Added time and the shot clock are nested in here, so hiding the game clock hides them as
    // well.
    if (look.preset.clock && p.showClock) {
        const QRectF k(-210, f, 420, 132);
        roundedBox(painter, k, QPen(look.accent, 3), QColor(0x05, 0x08, 0x0B), 14);
        // Fitted to 390 within the box of 420, so a longer reading, for example one with tenths,
        // shrinks instead of touching the frame.
        const QString text = clockText(look.anim.clockMs, p.countDown, look.preset.tenths);
        drawText(painter, k, text, fitFont(scoreFont(look, 104, 600, false), text, 390),
                 clockColour(look, look.anim.clockMs), Qt::AlignCenter);
        // The clock box of 132 plus a gap of 14; the added-time step of 72 is likewise 58 plus 14.
        f += 146;
        if (look.preset.added && p.addedTime > 0) {
            const QRectF a(-70, f, 140, 58);
            roundedBox(painter, a, Qt::NoPen, QColor(0xD3, 0x2F, 0x2F), 8);
            drawText(painter, a, QStringLiteral("+%1").arg(p.addedTime), scoreFont(look, 44, 700, true), Qt::white,
                     Qt::AlignCenter);
            f += 72;
        }
        if (look.preset.shot && p.shotClock) {
            const QRectF s(-95, f, 190, 112);
            roundedBox(painter, s, QPen(QColor(0x3A, 0x2A, 0x00), 3), QColor(0, 0, 0), 12);
            drawText(painter, s, shotClockText(look.anim.shotMs), scoreFont(look, 86, 700, false),
                     shotColour(look.anim.shotMs), Qt::AlignCenter);
            drawText(painter, QRectF(-150, f + 114, 300, 26), QStringLiteral("SHOT CLOCK"),
                     scoreFont(look, 18, 600, true), look.textDim, Qt::AlignCenter);
            // The box of 112, then 2, the caption of 26 and a gap of 10. Without sets or added
            // time the clock starts at -284, the shot clock at -138, and f ends at 12.
            f += 150;
        }
    }
    // Volley and tennis are left out because fullSide marks their server with a ball.
    if (p.possession != "None" && !look.preset.volley && !look.preset.tennis) {
        // The arrows keep to one height of 150 while the column is short and move down only when
        // it is long: f = 12 gives 150, f = 182 gives 202.
        const double py = std::max(150.0, f + 20);
        QColor dim = look.textDim;
        // Both arrows are always drawn, and the side without possession is dimmed to 35 % of its
        // alpha, so the row does not jump when possession changes.
        dim.setAlphaF(dim.alphaF() * 0.35f);
        drawPossessionArrow(painter, QPointF(-60, py), 52, true, p.possession == "Home" ? look.accent : dim);
        drawPossessionArrow(painter, QPointF(60, py), 52, false, p.possession == "Away" ? look.accent : dim);
        drawText(painter, QRectF(-150, py + 32, 300, 26), QStringLiteral("POSSESSION"), scoreFont(look, 18, 600, true),
                 look.textDim, Qt::AlignCenter);
    }
}

void setTable(QPainter& painter, const Look& look)
{
    const ScoreParams& p = look.params;
    // The history holds finished sets only, so this number is also the zero-based index of the set
    // being played.
    const int finished = int(p.history.size());
    const int cap = p.bestOf <= 5 ? p.bestOf : 5;
    // Room for the finished sets and the running one, and at least the match length up to 5. Best
    // of 3 with one set finished gives 3 columns. With 14 finished the limit of 12 applies, first
    // becomes 3, and the headings run from 4 to 15.
    const int count = std::clamp(std::max(finished + 1, cap), 1, kMaxSetColumns);
    // With more sets than columns, the newest ones stay in view.
    const int first = std::max(0, finished + 1 - count);
    // Each set takes 92 and the team names 210. Three columns make 486, and the largest table, 12
    // columns with its border, is 1338 wide and still fits the board of 1540.
    const double j = 92.0 * count + 210;
    const double k = -j / 2;
    roundedBox(painter, QRectF(k - 12, 296, j + 24, 106), Qt::NoPen, QColor(0, 0, 0, 89), 10);
    const QString word = p.sport == "Esports" ? QStringLiteral("MAP ") : QStringLiteral("SET ");
    for (int i = 0; i < count; ++i) {
        const int set = first + i;
        drawText(painter, QRectF(k + 210 + 92 * i, 300, 92, 26), word + QString::number(set + 1),
                 scoreFont(look, 16, 600, true), set == finished ? look.accent : look.textDim, Qt::AlignCenter);
    }
    for (const bool home : {true, false}) {
        const double y0 = home ? 328 : 364;
        const Team& team = look.team(home);
        painter.fillRect(QRectF(k, y0 + 6, 6, 24), look.teamColour(home));
        drawText(painter, QRectF(k + 14, y0, 190, 36), teamName(team, true), scoreFont(look, 24, 700, true),
                 look.textMain, Qt::AlignLeft | Qt::AlignVCenter);
        for (int i = 0; i < count; ++i) {
            const int set = first + i;
            const QRectF cell(k + 210 + 92 * i, y0, 92, 36);
            // Three kinds of column: finished sets come from the history, the running one from the
            // live team figures, and later ones keep only their heading.
            if (set < finished) {
                const SetScore& entry = p.history[std::size_t(set)];
                const int own = home ? entry.home : entry.away;
                const int other = home ? entry.away : entry.home;
                // The winner of a set is bold and bright. On equal figures neither side passes the
                // test, so both stay dim.
                drawText(painter, cell, QString::number(own), scoreFont(look, 26, own > other ? 700 : 400, false),
                         own > other ? look.textMain : look.textDim, Qt::AlignCenter);
            } else if (set == finished) {
                // In tennis a set is counted in games, while team.score holds the points of the
                // current game; elsewhere the score itself is the set's running figure.
                drawText(painter, cell, QString::number(look.preset.tennis ? team.games : team.score),
                         scoreFont(look, 26, 700, false), look.accent, Qt::AlignCenter);
            }
        }
    }
}

}  // namespace

void drawFull(QPainter& painter, const Look& look)
{
    const ScoreParams& p = look.params;
    const bool sets = look.preset.sets;
    // Without the set table the board is 740 high and would run from -420 to 320, so 50 brings it
    // back to the middle. The shift comes before the save below and therefore stays on the painter
    // after the return.
    if (!sets)
        painter.translate(0, 50);
    const QRectF b(-770, -420, 1540, sets ? 840 : 740);
    // Must come before the clip is set, because the shadow lies partly outside the board.
    drawShadow(painter, b, 24);
    QLinearGradient gradient(b.topLeft(), b.bottomLeft());
    gradient.setColorAt(0, look.panel2);
    // The lighter tone fades out within the top quarter; from there down the panel colour is even.
    gradient.setColorAt(0.25, look.panel);
    gradient.setColorAt(1, look.panel);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(b, 24, 24);
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(b, 24, 24);
    // The clip trims the accent strip, which is drawn as a plain rectangle, to the board's rounded
    // upper corners.
    painter.setClipPath(clip, Qt::IntersectClip);
    painter.fillRect(QRectF(-770, -420, 1540, 6), look.accent);
    // A hidden or empty title is replaced by the sport's label, so the heading row is not left
    // blank.
    const QString heading =
        (p.showTitle && !p.title.empty() ? QString::fromStdString(p.title) : QString::fromStdString(look.preset.label))
            .toUpper();
    drawText(painter, QRectF(-700, -404, 1400, 58), heading, fitFont(scoreFont(look, 46, 700, true), heading, 1380),
             look.textMain, Qt::AlignCenter);
    if (p.showPeriod) {
        // The tie-break note is added to the period text, so hiding the period hides the note too.
        QString period = periodText(p, true);
        if (look.preset.tennis && p.tiebreak)
            period += QStringLiteral("  \u00b7  TIE-BREAK");
        drawText(painter, QRectF(-700, -348, 1400, 40), period, scoreFont(look, 30, 700, true), look.accent,
                 Qt::AlignCenter);
    }
    painter.fillRect(QRectF(-700, -302, 1400, 2), QColor(255, 255, 255, 28));
    fullSide(painter, look, true);
    fullSide(painter, look, false);
    centreColumn(painter, look);
    // Tennis and volley show the table from the first point. Other sports with sets get it once a
    // set is finished, as the running score is already on the cards.
    if (sets && (!p.history.empty() || look.preset.tennis || look.preset.volley))
        setTable(painter, look);
    painter.restore();
}

}  // namespace kvn::presenter
