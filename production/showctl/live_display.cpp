// The live display, the table's cell painter and the shared drawing pieces.
#include "production/showctl/live_display.h"

#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "production/showctl/rundown.h"
#include "production/showctl/time_texts.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace kvn::showctl {

namespace {

QString displayText(const std::string& text) { return QString::fromStdString(text); }
QString dur(double ms) { return displayText(durationText(ms)); }

// Cuts text that is too wide and ends it in an ellipsis, so it stays within `rect`. It leaves its
// font and pen set on the painter, so callers set their own pen before drawing shapes.
void drawText(QPainter& p, const QRect& rect, const QString& text, const QFont& font, const QColor& colour,
              int flags = Qt::AlignLeft | Qt::AlignVCenter)
{
    p.setFont(font);
    p.setPen(colour);
    p.drawText(rect, flags, QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width()));
}

// The figures a paint reads once.
struct Live {
    int index = -1;  // the segment on air; -1 when none or ended
    int count = 0;
    // True when the segment on air has no planned length; the display then counts up instead of
    // down.
    bool open = false;
    double planned = 0;
};

// An ended show is treated as having no segment on air, whatever liveIndex says. `planned` and
// `open` keep their defaults in that case, so the painters test the index first.
Live liveOf(const Rundown& r)
{
    Live live;
    live.count = int(r.data().segments.size());
    live.index = r.ended() ? -1 : r.liveIndex();
    if (live.index >= 0) {
        live.planned = r.plannedDuration(live.index);
        live.open = live.planned <= 0;
    }
    return live;
}

struct PillLook {
    const char* text;
    const char* fill;
};

// The order decides: ended is tested before started, so a finished show reads FINISHED and not
// STOPPED.
PillLook pillLook(const Rundown& r, int count)
{
    if (r.ended())
        return {"FINISHED", "#5D6D7E"};
    if (r.started())
        return r.running() ? PillLook{"ON AIR", "#D01818"} : PillLook{"STOPPED", "#B7791F"};
    return {count == 0 ? "NO RUNDOWN" : "READY", "#404B56"};
}

void paintLeft(QPainter& p, const QRect& L, const Rundown& r, const Live& live)
{
    const PillLook look = pillLook(r, live.count);
    const QFont pillFont = displayFont(11, true);
    // As wide as its text plus 8 pixels on each side; the info text beside it starts from its
    // right edge.
    const QRect pill(L.x(), L.y(), QFontMetrics(pillFont).horizontalAdvance(QLatin1String(look.text)) + 16, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(look.fill));
    p.drawRoundedRect(pill, 3, 3);
    drawText(p, pill, QLatin1String(look.text), pillFont, Qt::white, Qt::AlignCenter);

    // Gives "1 segment" or "8 segments" while none is on air, and "Segment 3 of 8" for index 2.
    QString info = live.index < 0 ? QStringLiteral("%1 segment%2").arg(live.count).arg(live.count == 1 ? "" : "s")
                                  : QStringLiteral("Segment %1 of %2").arg(live.index + 1).arg(live.count);
    if (!r.data().title.empty())
        info = displayText(r.data().title) + QStringLiteral("  ·  ") + info;
    const int infoX = pill.right() + 10;
    drawText(p, QRect(infoX, L.y(), L.right() - pill.right() - 10, 18), info, displayFont(11, false),
             QColor("#AEB4BA"));

    QString name;
    QColor nameColour("#AEB4BA");
    int nameX = L.x();
    if (live.index < 0) {
        name = r.ended() ? QStringLiteral("Show finished")
               : live.count == 0 ? QStringLiteral("Add segments to plan the show")
                                 : QStringLiteral("Press Start Show or GO");
    } else {
        const Segment& segment = r.data().segments[std::size_t(live.index)];
        name = displayText(segment.name);
        nameColour = Qt::white;
        if (!segment.colour.empty()) {
            // Drawn for any non-empty text: a colour that does not parse shows black.
            p.fillRect(QRect(L.x(), L.y() + 27, 5, 26), QColor(displayText(segment.colour)));
            // Moves the name clear of the 5-pixel colour strip; without a cue colour it starts at
            // the column's edge.
            nameX = L.x() + 12;
        }
    }
    // QRect::right() is the last column inside the rectangle, so the + 1 makes the text reach the
    // full width.
    drawText(p, QRect(nameX, L.y() + 24, L.right() - nameX + 1, 32), name, displayFont(24, true), nameColour);

    const int next = r.nextIndex();
    // With no next segment the line still appears during a show and says "End of show". Before the
    // start it appears only if there is a next segment.
    if (next >= 0 || (r.started() && !r.ended())) {
        drawText(p, QRect(L.x(), L.y() + 64, 50, 18), QStringLiteral("NEXT"), displayFont(12, true),
                 QColor("#3CDC5A"));
        const QString text = next < 0 ? QStringLiteral("End of show")
                                      : QStringLiteral("%1. %2   %3")
                                            .arg(next + 1)
                                            .arg(displayText(r.data().segments[std::size_t(next)].name))
                                            .arg(dur(r.plannedDuration(next)));
        drawText(p, QRect(L.x() + 46, L.y() + 64, L.width() - 46, 18), text, displayFont(12, false),
                 QColor("#D8DADD"));
    }
    // Placed from the bottom edge upwards, so it stays on the last line of the column at other
    // heights.
    if (!r.error().empty())
        drawText(p, QRect(L.x(), L.bottom() - 16, L.width(), 16), QStringLiteral("⚠ ") + displayText(r.error()),
                 displayFont(11, false), QColor("#FF6B5B"));
}

void paintMiddle(QPainter& p, const QRect& M, const Rundown& r, const Live& live)
{
    const double elapsed = r.segmentElapsed();
    const double remaining = r.segmentRemaining();
    QString count = QStringLiteral("00:00");
    QColor colour("#4A535C");
    if (live.index >= 0) {
        // An open segment shows the time it has run, a planned one the time it has left. Without a
        // segment on air the grey 00:00 from above stays.
        count = live.open ? dur(elapsed) : displayText(durationTextCeil(remaining));
        colour = QColor(remainingColour(remaining, live.open));
        // While the rundown isn't running the figure is dimmed. The progress bar is filled with
        // the same colour and dims along with it.
        if (!r.running())
            colour = colour.darker(130);
    }
    // The 50 pixels are kept for the bar and the caption. At the preferred height of 122 the
    // column is 106 high, which leaves 56, so the 52-pixel limit applies; in a lower widget the
    // figure shrinks first.
    const int s = std::min(M.height() - 50, 52);
    drawText(p, QRect(M.x(), M.y(), M.width(), s + 8), count, displayFont(s, true), colour, Qt::AlignCenter);

    const QRect track(M.x() + 6, M.y() + s + 14, M.width() - 12, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#1E2328"));
    p.drawRoundedRect(track, 3, 3);
    if (live.index >= 0 && live.planned > 0) {
        // Reached only with a planned length above 0, so the division holds. An overrun keeps the
        // bar full: 90 s of a planned 60 s is 1.5, clamped to 1.
        const double share = std::clamp(elapsed / live.planned, 0.0, 1.0);
        // Not narrower than 6 pixels, the width that the two rounded ends of radius 3 take up.
        const int width = std::max(int(track.width() * share), 6);
        p.setBrush(colour);
        p.drawRoundedRect(QRect(track.x(), track.y(), width, track.height()), 3, 3);
    }

    QString caption = QStringLiteral("Segment countdown");
    if (live.index >= 0 && live.open) {
        caption = QStringLiteral("Open ended  ·  elapsed");
    } else if (live.index >= 0) {
        caption = QStringLiteral("Elapsed %1  ·  Planned %2").arg(dur(elapsed), dur(live.planned));
        // The segment stores seconds while the rundown reports milliseconds, hence the factor
        // 1000. A plan that differs from the segment's own length by a second or more is marked:
        // 60 s stored and 75 s planned adds the signed difference of 15 s in brackets.
        const double own = r.data().segments[std::size_t(live.index)].duration * 1000;
        if (std::abs(live.planned - own) >= 1000)
            caption += QStringLiteral(" (%1)").arg(displayText(durationText(live.planned - own, true)));
    }
    drawText(p, QRect(M.x(), track.bottom() + 6, M.width(), 16), caption, displayFont(11, false), QColor("#AEB4BA"),
             Qt::AlignCenter);
}

struct Figure {
    QString caption;
    QString value;
    QColor colour;
};

void paintRight(QPainter& p, const QRect& R, const Rundown& r, const Live& live)
{
    const QString none = QStringLiteral("—");
    QString overText = none;
    QColor overColour("#D8DADD");
    // Before the start there is nothing to compare, so the figure stays a dash.
    if (r.started()) {
        const double over = r.overUnder();
        // A drift of less than one second either way counts as on time. Beyond that a positive
        // value is over, in red, and a negative one under, in green.
        if (std::abs(over) < 1000) {
            overText = QStringLiteral("On time");
        } else {
            overText = displayText(durationText(over, true)) + (over > 0 ? QStringLiteral(" over") : QStringLiteral(" under"));
            overColour = QColor(over > 0 ? "#FF6B5B" : "#3CDC5A");
        }
    }
    const Figure figures[4] = {
        {QStringLiteral("SHOW ELAPSED"), dur(r.showElapsed()), QColor(r.started() ? "#FFFFFF" : "#5C6670")},
        {QStringLiteral("PLANNED TOTAL"), dur(r.plannedTotal()), QColor("#D8DADD")},
        {r.ended() ? QStringLiteral("ENDED AT") : QStringLiteral("PROJECTED END"),
         live.count == 0 ? none : r.projectedEnd().toString(QStringLiteral("HH:mm:ss")), QColor("#D8DADD")},
        {QStringLiteral("OVER / UNDER"), overText, overColour},
    };
    const int h2 = R.height() / 2;
    const QFont captionFont = displayFont(10, false);
    // Half the height less 22 pixels until it reaches 20. At a widget height of 122 a half is 51
    // and the font 20 pixels; at 90 a half is 35 and the font 13. Very low widgets give zero or
    // less here, which displayFont raises to 1.
    const QFont valueFont = displayFont(h2 < 42 ? h2 - 22 : 20, true);
    for (int i = 0; i < 4; ++i) {
        // Fills a two by two grid row by row: `i % 2` is the column and `i / 2` the row, so figure
        // 2 stands at the lower left.
        const int x = i % 2 == 0 ? R.x() : R.x() + R.width() / 2;
        const int y = R.y() + h2 * (i / 2);
        const int w = R.width() / 2 - 8;
        drawText(p, QRect(x, y + 2, w, 14), figures[i].caption, captionFont, QColor("#7F8890"));
        drawText(p, QRect(x, y + 16, w, h2 - 18), figures[i].value, valueFont, figures[i].colour);
    }
}

}  // namespace

// Only a reference to the rundown is kept, so the rundown must outlive the widget. Nothing here
// asks for a repaint when it changes; whoever changes it has to call update().
LiveDisplay::LiveDisplay(const Rundown& rundown, QWidget* parent) : QWidget(parent), rundown_(rundown)
{
    // The same 122 as in sizeHint, which the fixed vertical policy takes as the widget's height.
    setMinimumHeight(122);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize LiveDisplay::sizeHint() const { return {900, 122}; }

void LiveDisplay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintLiveDisplay(p, size(), rundown_);
}

void paintLiveDisplay(QPainter& p, const QSize& size, const Rundown& rundown)
{
    p.setRenderHint(QPainter::Antialiasing);
    const int W = size.width();
    const int H = size.height();
    p.fillRect(QRect(QPoint(0, 0), size), QColor("#0A0F14"));
    // The columns take 40, 28 and 32 per cent of the width, less their margins. At 900 pixels they
    // start at 14, 370 and 624, and the dividing lines drawn last fall on the column borders at
    // 360 and 612.
    const QRect L(14, 10, int(0.40 * W) - 14, H - 20);
    const QRect M(10 + int(0.40 * W), 8, int(0.28 * W) - 20, H - 16);
    const QRect R(12 + int(0.68 * W), 10, int(0.32 * W) - 26, H - 20);
    // Taken once and handed to all three painters, so the columns agree on which segment is on
    // air.
    const Live live = liveOf(rundown);
    paintLeft(p, L, rundown, live);
    paintMiddle(p, M, rundown, live);
    paintRight(p, R, rundown, live);
    p.setPen(QColor("#1E2328"));
    p.drawLine(M.x() - 10, 12, M.x() - 10, H - 12);
    p.drawLine(R.x() - 12, 12, R.x() - 12, H - 12);
}

namespace {

struct RowLook {
    QColor background;
    QColor text;
    bool bold = false;
};

// `status` is a kStatusRole value. Rows on air, next or done have one fixed look; only the others
// alternate between two backgrounds by row number.
RowLook rowLook(int status, int row)
{
    switch (status) {
    case 2:
        return {QColor("#8B0000"), QColor("#FFFFFF"), true};
    case 3:
        return {QColor("#0B5D1E"), QColor("#FFFFFF")};
    case 1:
        return {QColor("#15191D"), QColor("#6C757D")};
    default:
        return {QColor(row % 2 == 1 ? "#1B2025" : "#20262C"), QColor("#D8DADD")};
    }
}

}  // namespace

// The base class isn't called, so whatever a cell should show has to be drawn here, background
// included.
void RowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const int status = index.data(kStatusRole).toInt();
    const bool live = status == 2 || status == 3;
    RowLook look = rowLook(status, index.row());
    const QRect cell = opt.rect;
    if (opt.state & QStyle::State_Selected) {
        // A selected row that is on air or next keeps its status colour, only lighter, so that
        // selecting it doesn't hide its status.
        painter->fillRect(cell, live ? look.background.lighter(135) : QColor("#25476B"));
        const QColor line("#3D8EF0");
        // Each cell draws its own piece of the top and bottom line; side by side they read as one
        // frame along the row.
        painter->fillRect(QRect(cell.left(), cell.top(), cell.width(), 1), line);
        painter->fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1), line);
    } else {
        painter->fillRect(cell, look.background);
    }
    int inset = 6;
    if (index.column() == 0) {
        // Applies to the whole first column, with or without a cue strip, so its texts line up.
        inset = 11;
        const QColor cue(index.data(kCueColourRole).toString());
        // Text that isn't a colour, the empty text of "None" included, gives an invalid QColor and
        // no strip.
        if (cue.isValid())
            painter->fillRect(QRect(cell.left(), cell.top() + 1, 5, cell.height() - 2), cue);
    }
    const int mark = index.data(kOverUnderRole).toInt();
    // Rows on air or next keep their white text, since the red or green would sit on a red or
    // green background.
    if (mark != 0 && !live)
        look.text = QColor(mark < 0 ? "#3CDC5A" : "#FF6B5B");
    QFont font = opt.font;
    if (look.bold)
        font.setWeight(QFont::Weight(700));
    const QRect textRect = cell.adjusted(inset, 0, -6, 0);
    QString text = index.data(Qt::DisplayRole).toString();
    // A cell is drawn on one line, so line breaks in the text become a visible sign.
    text.replace(QLatin1Char('\n'), QStringLiteral("  ⏎ "));
    const QVariant align = index.data(Qt::TextAlignmentRole);
    const int flags = align.isValid() ? align.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter);
    // The view uses the same painter for the cells that follow, so the font and pen are put back
    // afterwards.
    painter->save();
    painter->setFont(font);
    painter->setPen(look.text);
    painter->drawText(textRect, flags, QFontMetrics(font).elidedText(text, Qt::ElideRight, textRect.width()));
    painter->restore();
}

QFont displayFont(int pixelSize, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("Helvetica Neue"), QStringLiteral("Segoe UI"), QStringLiteral("Arial")});
    // QFont accepts only pixel sizes above 0, and callers work theirs out from widget heights.
    font.setPixelSize(pixelSize < 2 ? 1 : pixelSize);
    font.setWeight(QFont::Weight(bold ? 700 : 400));
    // Tabular figures need QFont::setFeature (Qt 6.7); the fonts in use here
    // have equal digit advances already.
    return font;
}

// Meant for comparing with an earlier result. Other changes to an input, such as its position,
// leave the text the same.
std::string inputsSignature(const Store& store)
{
    std::string signature;
    for (const InputState& input : store.state.inputs) {
        signature += input.key;
        signature += '\x1F';
        signature += std::to_string(input.number);
        signature += input.title;
        signature += '\x1E';
    }
    return signature;
}

QIcon colourSwatch(const QString& colour)
{
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    if (colour.isEmpty()) {
        p.setPen(QColor("#7A828A"));
        // A one-pixel outline covers one pixel more than its rectangle's size, so 13 fills the
        // 14-pixel icon exactly.
        p.drawRect(0, 0, 13, 13);
        p.drawLine(0, 13, 13, 0);
    } else {
        p.fillRect(0, 0, 14, 14, QColor(colour));
        p.setPen(QColor(255, 255, 255, 90));
        p.drawRect(0, 0, 13, 13);
    }
    // Painting has to be finished before the pixmap is handed to the icon.
    p.end();
    return QIcon(pixmap);
}

}  // namespace kvn::showctl
