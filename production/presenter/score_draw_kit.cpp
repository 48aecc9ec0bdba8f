// The scoreboard drawing kit: look, colours, fonts, shadow, title tab,
// score box, extras, serve ball and possession arrow.
#include "production/presenter/score_draw.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>

namespace kvn::presenter {

namespace {

int nearest(double v) { return int(std::lround(v)); }

// The installed families, read once; the font database is not cheap to ask per text.
bool installed(const QString& family)
{
    // Several render threads may get here first together. call_once lets one fill the set while
    // the others wait, and nothing writes to it afterwards, so the lookup below needs no lock. A
    // family installed later is not seen until the program restarts.
    static std::once_flag once;
    static std::set<QString> families;
    std::call_once(once, [] {
        for (const QString& name : QFontDatabase::families())
            families.insert(name.toLower());
    });
    return families.count(family.toLower()) > 0;
}

// The font named in the parameters wins if it is installed, then the first installed name of the
// list. An empty result tells scoreFont to leave Qt's default family in place.
QString familyOf(const ScoreParams& params)
{
    static const char* const kFamilies[] = {"Helvetica Neue", "Bahnschrift", "Arial Narrow", "Arial"};
    if (!params.font.empty() && installed(QString::fromStdString(params.font)))
        return QString::fromStdString(params.font);
    for (const char* family : kFamilies)
        if (installed(QString::fromLatin1(family)))
            return QString::fromLatin1(family);
    return {};
}

}  // namespace

QColor colorOr(const std::string& text, const QColor& fallback)
{
    if (text.empty())
        return fallback;
    // An unreadable colour text gives an invalid QColor rather than an exception, so a typing
    // error ends in the fallback as an empty text does.
    const QColor colour = QColor::fromString(QString::fromStdString(text));
    return colour.isValid() ? colour : fallback;
}

// HSL lightness is the mean of the largest and smallest channel, not perceived brightness. The
// default accent F5B400 gives (245 + 0) / 2 / 255 = 0.48 and so counts as dark, which puts white
// text on it.
bool isLight(const QColor& colour) { return colour.lightnessF() > 0.62; }

// Look keeps references to the parameters and the animation readings, so both must outlive it.
Look::Look(const ScoreParams& p, const ScoreAnim& a) : params(p), anim(a), preset(sportPreset(p))
{
    accent = colorOr(p.accent, QColor(0xF5, 0xB4, 0x00));
    onAccent = isLight(accent) ? QColor(0x10, 0x14, 0x18) : QColor(0xFF, 0xFF, 0xFF);
    const double o = std::clamp(p.opacity, 0.0, 100.0) / 100;
    panel = QColor(16, 20, 25, nearest(o * 255));
    // The second panel tone never drops below 60 % opacity. At an opacity of 20 the panel gets
    // alpha 51 while this one gets 153; at 0 the panel vanishes and this one still shows.
    panel2 = QColor(44, 52, 61, nearest(std::max(0.6, o) * 255));
}

QColor Look::teamColour(bool home) const
{
    return colorOr(team(home).colour, home ? QColor(0xC6, 0x28, 0x28) : QColor(0x15, 0x65, 0xC0));
}

QColor Look::teamTextColour(bool home) const
{
    // The automatic choice follows the colour really drawn, team fallback included: the default
    // home red has a lightness of about 0.47 and gets white. A valid text colour set on the team
    // overrides it.
    const QColor fallback = isLight(teamColour(home)) ? QColor(0x10, 0x14, 0x18) : QColor(0xFF, 0xFF, 0xFF);
    return colorOr(team(home).textColour, fallback);
}

QFont scoreFont(const Look& look, double pixelSize, int weight, bool condensed)
{
    QFont font;
    const QString family = familyOf(look.params);
    if (!family.isEmpty())
        font.setFamily(family);
    // QFont takes whole pixel sizes above zero only, hence the rounding and the floor of 4.
    font.setPixelSize(std::max(4, nearest(pixelSize)));
    font.setWeight(QFont::Weight(weight));
    // A stretch of 75 asks for glyphs at three quarters of their normal width. It has to be set
    // before measuring, because advance and fitFont work on the finished font.
    if (condensed)
        font.setStretch(75);
    return font;
}

double advance(const QFont& font, const QString& text) { return QFontMetricsF(font).horizontalAdvance(text); }

QFont fitFont(const QFont& font, const QString& text, double width)
{
    const double a = advance(font, text);
    // Past this test the advance is larger than a positive width, so the division below cannot be
    // by zero.
    if (width <= 0 || a <= width)
        return font;
    QFont fitted = font;
    // One proportional step, rounded down, without measuring again: 48 px text that is 600 wide
    // goes into 470 at 37 px. The font must have been set by pixel size, since pixelSize() is -1
    // for one set in points. At the 4 px floor the text may still be wider than asked.
    fitted.setPixelSize(std::max(4, int(std::floor(font.pixelSize() * width / a))));
    return fitted;
}

void drawText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& pen,
              int alignment)
{
    painter.setFont(font);
    painter.setPen(pen);
    // TextSingleLine turns line breaks in operator text into spaces. The font and pen stay set on
    // the painter afterwards.
    painter.drawText(rect, alignment | Qt::TextSingleLine, text);
}

QString teamName(const Team& team, bool shortFirst)
{
    const std::string& first = shortFirst ? team.shortName : team.name;
    const std::string& second = shortFirst ? team.name : team.shortName;
    // The choice falls through only on an empty string; with both names empty the result is empty
    // too.
    return QString::fromStdString(first.empty() ? second : first).toUpper();
}

void fillVertical(QPainter& painter, const QRectF& rect, const QColor& colour, int lighter, int darker)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    // Both factors are percentages in QColor's sense: 130 makes the top 1.3 times as bright, and
    // 125 divides the brightness at the bottom by 1.25.
    gradient.setColorAt(0, colour.lighter(lighter));
    gradient.setColorAt(1, colour.darker(darker));
    painter.fillRect(rect, gradient);
}

void drawShadow(QPainter& painter, const QRectF& rect, double radius)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 26));
    // Three faint layers, largest first, imitate a blur: where all overlap, the black adds up to
    // about 28 %. For s = 3 the rectangle grows 3 to each side, its top moves down 3.5 and its
    // bottom 7.5, so the shadow falls downwards. The corner radius grows with s to keep the curves
    // parallel.
    for (int s = 3; s >= 1; --s) {
        const int i = -s;
        const QRectF r = rect.translated(0, 1.5 * s).adjusted(i, i + 2, s, s);
        painter.drawRoundedRect(r, s + radius, s + radius);
    }
}

void drawTitleTab(QPainter& painter, const Look& look, double x, double y, double maximumWidth, bool centred)
{
    if (!look.params.showTitle || look.params.title.empty())
        return;
    const QString text = QString::fromStdString(look.params.title).toUpper();
    const QFont font = scoreFont(look, 18, 700, true);
    // The 30 units of padding exceed the 16 held back when the text is fitted, so the title
    // shrinks only when maximumWidth has cut the tab short.
    const double w = std::min(advance(font, text) + 30, maximumWidth);
    if (centred)
        x -= w / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.accent);
    // The tab reaches from y - 30 to y + 6, which puts its rounded lower corners below y. The text
    // is centred in the upper 30 units only.
    painter.drawRoundedRect(QRectF(x, y - 30, w, 36), 5, 5);
    drawText(painter, QRectF(x, y - 30, w, 30), text, fitFont(font, text, w - 16), look.onAccent, Qt::AlignCenter);
}

void drawScoreBox(QPainter& painter, const Look& look, const QRectF& rect, const QString& text,
                  const ScoreAnim::Side& side, const QColor& box, const QColor& textColour, double pixelSize,
                  double radius)
{
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(rect, radius, radius);
    // Intersecting keeps a clip the caller has already set, such as the board outline in drawFull.
    painter.setClipPath(clip, Qt::IntersectClip);
    if (box.alpha() > 0)
        painter.fillRect(rect, box);
    const double e = side.sinceChangeMs;
    // Every animation setting but "None" gets the one-second flash; "Flip" adds the turning text.
    // The default sinceChangeMs of 1e9 means no change yet and stays still.
    const bool animating = look.params.anim != "None" && e < 1000;
    // A transparent box counts as not light, because the colour behind it is unknown here; it
    // takes the white flash.
    const bool light = box.alpha() > 0 && isLight(box);
    if (animating) {
        if (light) {
            QColor flash = look.accent;
            // The accent fades from 90 % to nothing: 500 ms after the change it is at 45 % of its
            // own alpha.
            flash.setAlphaF(float(flash.alphaF() * std::clamp((1 - e / 1000) * 0.9, 0.0, 1.0)));
            painter.fillRect(rect, flash);
        } else {
            painter.fillRect(rect, QColor(255, 255, 255, int((1 - e / 1000) * 150)));
        }
    }
    QString shown = text;
    double c = 1;
    // The old text closes to nothing in the first 180 ms and the new one opens in the next 180. At
    // 90 ms the old score stands at half height, at 270 ms the new one does.
    if (animating && look.params.anim == "Flip" && e < 360) {
        if (e < 180) {
            shown = side.previousText;
            c = 1 - e / 180;
        } else {
            c = (e - 180) / 180;
        }
    }
    // Fitted to the text shown at this moment, so a change from 9 to 10 may use two sizes. A
    // quarter of the pixel size is kept free: 220 px in a box 400 wide leaves 345.
    const QFont font = fitFont(scoreFont(look, pixelSize, 700, true), shown, rect.width() - 0.25 * pixelSize);
    if (c < 0.999) {
        const QPointF centre = rect.center();
        // Moving to the centre and back makes the text fold about the middle of the box. The
        // background is already painted and keeps its height.
        painter.translate(centre);
        // At the turning point c is 0, which would make the transform singular; 0.02 keeps it
        // invertible.
        painter.scale(1, std::max(c, 0.02));
        painter.translate(-centre);
        painter.fillRect(QRectF(rect.x(), centre.y() - 1, rect.width(), 2), QColor(0, 0, 0, 50));
    }
    // While the accent flash is still strong on a light box, the text takes the colour chosen to
    // read on the accent.
    const QColor pen = animating && light && e < 500 ? look.onAccent : textColour;
    drawText(painter, rect, shown, font, pen, Qt::AlignCenter);
    painter.restore();
}

std::vector<ExtraItem> extrasFor(const Look& look, bool home, bool withSets)
{
    // The order of the pushes is the order on screen, left to right.
    const Team& team = look.team(home);
    const Team& other = look.team(!home);
    const SportPreset& preset = look.preset;
    const std::string& sport = look.params.sport;
    std::vector<ExtraItem> items;
    if (preset.fouls)
        items.push_back({QStringLiteral("FOULS"), QString::number(team.fouls)});
    if (preset.penalties)
        items.push_back({sport == "Handball" ? QStringLiteral("2 MIN") : QStringLiteral("PEN"),
                         QString::number(team.penalties)});
    // A negative count marks an item as text, so the team's figure is held at 0 or more to keep it
    // drawn as dots.
    if (preset.timeouts && look.params.timeouts > 0)
        items.push_back({QStringLiteral("T.O."), QString(), std::max(0, team.timeouts), look.params.timeouts});
    if (withSets && preset.sets)
        items.push_back({sport == "Esports" ? QStringLiteral("MAPS") : QStringLiteral("SETS"),
                         QString::number(team.sets)});
    // The bonus belongs to the side whose opponent has reached five fouls, hence the other team's
    // count.
    if (sport == "Basketball" && other.fouls >= 5)
        items.push_back({QStringLiteral("BONUS"), QString(), -1, 0, true});
    return items;
}

namespace {

// At least one dot and at most kMaxDots, for measuring and drawing alike.
int dotsOf(const ExtraItem& item) { return std::clamp(item.maximum, 1, kMaxDots); }

}  // namespace

// These widths must mirror the fonts and gaps of drawExtras, which places each cell by them. With
// unit 24 a dot takes 17.28, so four dots add 69.12 to the label and its gap.
double extraWidth(const Look& look, const ExtraItem& item, double unit)
{
    if (item.badge)
        return advance(scoreFont(look, 0.85 * unit, 700, true), item.label) + unit;
    const double label = advance(scoreFont(look, 0.78 * unit, 600, true), item.label) + 0.35 * unit;
    if (item.count < 0)
        return label + advance(scoreFont(look, unit, 700, true), item.value);
    return label + dotsOf(item) * 0.72 * unit;
}

double extrasWidth(const Look& look, const std::vector<ExtraItem>& items, double unit)
{
    double width = 0;
    for (const ExtraItem& item : items)
        width += extraWidth(look, item, unit);
    // Gaps lie between items only: three items at unit 24 add 2 * 26.4 = 52.8.
    if (items.size() > 1)
        width += 1.1 * unit * double(items.size() - 1);
    return width;
}

void drawExtras(QPainter& painter, const Look& look, const QRectF& rect, const std::vector<ExtraItem>& items,
                double unit, bool rightAligned)
{
    // Items wider than the rectangle run out past its left edge when right aligned, and past its
    // right edge otherwise.
    double x = rightAligned ? rect.right() - extrasWidth(look, items, unit) : rect.left();
    for (const ExtraItem& item : items) {
        const double w = extraWidth(look, item, unit);
        const QRectF cell(x, rect.top(), w, rect.height());
        if (item.badge) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(look.accent);
            const double inset = 0.16 * rect.height();
            painter.drawRoundedRect(cell.adjusted(0, inset, 0, -inset), 3, 3);
            drawText(painter, cell, item.label, scoreFont(look, 0.85 * unit, 700, true), look.onAccent,
                     Qt::AlignCenter);
        } else {
            const QFont labelFont = scoreFont(look, 0.78 * unit, 600, true);
            const double labelWidth = advance(labelFont, item.label);
            drawText(painter, QRectF(x, rect.top(), labelWidth, rect.height()), item.label, labelFont, look.textDim,
                     Qt::AlignLeft | Qt::AlignVCenter);
            const double vx = x + labelWidth + 0.35 * unit;
            if (item.count < 0) {
                drawText(painter, QRectF(vx, rect.top(), cell.right() - vx, rect.height()), item.value,
                         scoreFont(look, unit, 700, true), look.textMain, Qt::AlignLeft | Qt::AlignVCenter);
            } else {
                for (int i = 0; i < dotsOf(item); ++i) {
                    // A count above the maximum simply fills every dot.
                    const bool filled = i < item.count;
                    painter.setPen(QPen(filled ? look.accent : look.textDim, std::max(1.0, 0.09 * unit)));
                    painter.setBrush(filled ? look.accent : QColor(0, 0, 0));
                    painter.drawEllipse(QPointF(vx + i * 0.72 * unit + 0.25 * unit, rect.center().y()), 0.25 * unit,
                                        0.25 * unit);
                }
            }
        }
        x += w + 1.1 * unit;
    }
}

void drawServeBall(QPainter& painter, const QPointF& centre, double radius)
{
    // The highlight sits up and to the left of the centre, which makes the disc look round.
    QRadialGradient gradient(centre - QPointF(0.3 * radius, 0.3 * radius), 1.3 * radius);
    gradient.setColorAt(0, QColor(0xFF, 0xF5, 0x9D));
    gradient.setColorAt(1, QColor(0xF9, 0xA8, 0x25));
    painter.setPen(QPen(QColor(0, 0, 0, 90), std::max(1.0, 0.12 * radius)));
    painter.setBrush(gradient);
    painter.drawEllipse(centre, radius, radius);
}

void drawPossessionArrow(QPainter& painter, const QPointF& centre, double size, bool pointingLeft,
                         const QColor& colour)
{
    // The sign mirrors the triangle. With size 52 the tip lies 28.6 from the centre on the
    // pointing side and the base 23.4 behind it.
    const double d = pointingLeft ? 1 : -1;
    const QPointF points[] = {
        {centre.x() - d * 0.55 * size, centre.y()},
        {centre.x() + d * 0.45 * size, centre.y() - 0.6 * size},
        {centre.x() + d * 0.45 * size, centre.y() + 0.6 * size},
    };
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPolygon(points, 3);
}

QColor shotColour(double shotMs)
{
    if (shotMs <= 0)
        return QColor(0xFF, 0x3B, 0x30);
    // The bounds are exact: 5000 ms is still yellow, 4999 is orange, and 0 or less is red.
    return shotMs < 5000 ? QColor(0xFF, 0x6F, 0x3C) : QColor(0xFF, 0xC4, 0x00);
}

QColor clockColour(const Look& look, double clockMs)
{
    // Only a sport whose clock counts down turns red at zero; one counting up starts there and
    // keeps the main colour.
    return look.preset.countDown && look.preset.clock && clockMs <= 0 ? QColor(0xFF, 0x3B, 0x30) : look.textMain;
}

}  // namespace kvn::presenter
