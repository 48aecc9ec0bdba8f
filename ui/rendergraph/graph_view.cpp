/*
 * Plots the render times of the last ten seconds as stacked bars over lanes that mark special
 * events, with a box of details for the frame under the pointer. setFrames takes a snapshot, and
 * layoutPlot derives from it the plot, the lanes and the top of the axis. The mappings between
 * frames and pixels read those values, so the layout must be up to date before they are used.
 * Painting puts a cached background down first, then the bars and lines, then the hover box. The
 * hover text and the paint times are published as dynamic properties.
 */
#include "ui/rendergraph/graph_view.h"

#include "render/render_graph.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace kvn {

namespace {

constexpr double kSpanNs = 10e9;  // the plot spans the 10 seconds before the snapshot
// Distance from the top of one lane to the next; the lane itself is laneHeight_ high.
constexpr int kLaneStep = 14;

// Colours of the plot.
const QColor kBackground(0x0E, 0x12, 0x16);
const QColor kGrid(0x23, 0x2A, 0x31);
const QColor kAxisText(0x8E, 0x96, 0x9E);
const QColor kLaneBackground(0x15, 0x1B, 0x21);
const QColor kRender(0x3D, 0x9B, 0xE9);
const QColor kFlywheel(0xF0, 0xA0, 0x30);
const QColor kHooks(0xA0, 0x70, 0xE0);
const QColor kOther(0x7C, 0x85, 0x8F);
const QColor kLate(0xE5, 0x48, 0x4D);
const QColor kDropped(0xE0, 0x40, 0xC0);
const QColor kNoPicture(0xE8, 0xD4, 0x4D);
const QColor kInterval(0xE8, 0xD4, 0x4D, 190);
const QColor kBudget(0xFF, 0x9C, 0x40);
const QColor kBudgetBox(14, 18, 22, 220);
const QColor kLegendText(0xD8, 0xDA, 0xDD);
const QColor kPausedNote(0xFF, 0xC0, 0x00);
const QColor kHoverLine(255, 255, 255, 170);
const QColor kHoverBorder(0x5A, 0x64, 0x6E);
const QColor kHoverFill(20, 26, 32, 240);

// Bar kinds, in the order they are filled.
enum Kind { Render, FlywheelRender, Hooks, Other, FlywheelLane, LateLane, DroppedLane, NoPictureLane, Kinds };
// Indexed by Kind, so the entries must keep the enum's order. The flywheel colour stands twice,
// for the bar and for its lane.
const QColor* const kKindColours[Kinds] = {&kRender, &kFlywheel, &kHooks, &kOther,
                                           &kFlywheel, &kLate, &kDropped, &kNoPicture};

// Needs i >= 1, since it looks at the frame before; callers start at the second frame.
double intervalMs(const std::vector<FrameSample>& frames, std::size_t i)
{
    return double(frames[i].t - frames[i - 1].t) / 1e6;
}

std::int64_t nsOfMs(double ms) { return std::int64_t(ms * 1e6); }

QString fixed(double value, int decimals) { return QString::number(value, 'f', decimals); }

QString plural(int count) { return count == 1 ? QString() : QStringLiteral("s"); }

}  // namespace

// Rounds x up to 1, 2, 2.5, 5 or 10 times a power of ten. For 8.33 the power is 1 and the result
// 10; for 0.3 it is 0.1, the ratio 3 and the result 0.5. The lower limit of 0.001 keeps zero and
// negative values out of the logarithm.
double niceStep(double x)
{
    const double p = std::pow(10.0, std::floor(std::log10(std::max(x, 0.001))));
    const double r = x / p;
    return p * (r <= 1 ? 1 : r <= 2 ? 2 : r <= 2.5 ? 2.5 : r <= 5 ? 5 : 10);
}

GraphView::GraphView(QWidget* parent) : QWidget(parent)
{
    // Dynamic properties can be read by name without knowing this class. paintEvent adds to the
    // last three of them, so they start at zero.
    setProperty("hoverText", QString());
    setProperty("refreshMs", 0.0);
    setProperty("paintMs", 0.0);
    setProperty("maxPaintMs", 0.0);
    setProperty("paints", 0);
    setProperty("paintTotalMs", 0.0);
}

GraphView::~GraphView() = default;

// The frames must be in ascending order of time, as frameAt and budget rely on it. snapshotNs is
// on the same clock as the frames' t, and wallMs is the wall clock at that same moment.
void GraphView::setFrames(std::vector<FrameSample> frames, std::int64_t snapshotNs, std::int64_t wallMs)
{
    frames_ = std::move(frames);
    snapshotNs_ = snapshotNs;
    wallMs_ = wallMs;
    // Must come before frameAt, which turns the pointer's x into a time with the plot's area.
    layoutPlot();
    // The frames move on under a resting pointer, so the frame below it is looked up again; -1
    // means the pointer isn't over the plot.
    if (hover_ != -1)
        setHover(frameAt(mouse_.x()));
    update();
}

void GraphView::setScale(int budgets)
{
    // 0 stands for the automatic axis, and negative values are taken as 0.
    scale_ = std::max(budgets, 0);
    layoutPlot();
    update();
}

void GraphView::setShowInterval(bool on)
{
    showInterval_ = on;
    // The automatic axis also makes room for the intervals while they are shown, so its top may
    // change here.
    layoutPlot();
    update();
}

void GraphView::setPaused(bool on)
{
    paused_ = on;
    update();
}

// True as soon as one frame of the snapshot has the flag. It adds the fourth lane, which makes the
// plot 14 px lower.
bool GraphView::genlock() const
{
    return std::any_of(frames_.begin(), frames_.end(),
                       [](const FrameSample& f) { return f.flags & FrameGenlockActive; });
}

double GraphView::budget() const
{
    // The newest frame's budget speaks for the whole plot. Without frames it comes from the
    // fallback rate, where 50 gives 20 ms; the limit of 1 avoids a division by zero.
    return frames_.empty() ? 1000.0 / std::max(fallbackFrameRate_, 1.0) : double(frames_.back().budget);
}

// The plot and lane areas for the widget's size and the axis for the snapshot.
void GraphView::layoutPlot()
{
    // The 78 px on the left hold the axis and lane labels, the 22 px above the legend. At a height
    // of 400 with three lanes the plot is 400 - 42 - 46 = 312 px high and ends at 334, the lanes
    // run from 340 to 382, and 18 px remain for the time labels.
    const int laneBlock = genlock() ? 4 * kLaneStep : 3 * kLaneStep;
    plot_ = QRect(78, 22, width() - 88, height() - laneBlock - 46);
    lanes_ = QRect(78, plot_.y() + plot_.height() + 6, plot_.width(), laneBlock);
    const double b = budget();
    // A fixed scale shows that many budgets and lets longer frames run out at the top. The
    // automatic one starts at 2.5 budgets and grows until the longest frame fits with 8 % to
    // spare.
    double extent = scale_ > 0 ? scale_ * b : 2.5 * b;
    if (scale_ == 0) {
        for (std::size_t i = 0; i < frames_.size(); ++i) {
            extent = std::max(extent, 1.08 * frameTimeMs(frames_[i]));
            if (showInterval_ && i > 0)
                extent = std::max(extent, 1.08 * intervalMs(frames_, i));
        }
    }
    // Rounds the top up to a whole number of steps. A budget of 20 ms gives 50 / 6 = 8.33, step 10
    // and top 50. A frame of 100 ms raises the extent to 108, the step to 20 and the top to 120.
    // It is at least one step, since yOf divides by it.
    const double step = niceStep(extent / 6);
    axisTop_ = std::max(std::ceil(extent / step) * step, step);
}

// The snapshot lies on the right edge and the time 10 s before it on the left. In a plot 1000 px
// wide a frame 2.5 s old lands at 78 + 750 = 828. Older frames come out left of the plot and
// aren't limited here.
double GraphView::xOf(std::int64_t t) const
{
    return plot_.x() + (1.0 - double(snapshotNs_ - t) / kSpanNs) * plot_.width();
}

// 0 ms is the bottom edge. Values above axisTop_ land above the plot, so callers clip or limit
// them.
double GraphView::yOf(double ms) const
{
    return plot_.y() + plot_.height() - ms / axisTop_ * plot_.height();
}

// Lane 0 is flywheel, 1 late, 2 dropped and 3 no picture; background() labels them in the same
// order.
QRect GraphView::laneRect(int i) const
{
    return QRect(lanes_.x(), lanes_.y() + i * kLaneStep, lanes_.width(), laneHeight_);
}

// The reverse of xOf, with 2 px of tolerance at both sides; -1 when x is outside or there are no
// frames.
int GraphView::frameAt(int x) const
{
    if (frames_.empty() || plot_.width() <= 0 || x < plot_.x() - 2 || x > plot_.x() + plot_.width() + 2)
        return -1;
    const double t = double(snapshotNs_) - (1.0 - double(x - plot_.x()) / plot_.width()) * kSpanNs;
    const auto after = std::find_if(frames_.begin(), frames_.end(), [t](const FrameSample& f) { return f.t > t; });
    // Left of the first frame that frame is taken, which also keeps the index i - 1 below valid.
    if (after == frames_.begin())
        return 0;
    if (after == frames_.end())
        return int(frames_.size()) - 1;
    const int i = int(after - frames_.begin());
    // Picks the nearer neighbour: between frames at 100 and 120 ms, a pointer at 111 is 9 from the
    // later and 11 from the earlier, so the later wins. On a tie the earlier is taken.
    return double(after->t) - t < t - double(frames_[i - 1].t) ? i : i - 1;
}

QStringList GraphView::hoverLines(int index) const
{
    // An index out of range gives no lines, so setHover(-1) empties the hover text.
    if (index < 0 || index >= int(frames_.size()))
        return {};
    const FrameSample& f = frames_[std::size_t(index)];
    // A frame has no wall time of its own. Its age against the snapshot is taken off the
    // snapshot's wall time, so a frame 2.5 s old shows a time 2500 ms before wallMs_.
    const double ago = double(snapshotNs_ - f.t);
    const QString wall = QDateTime::fromMSecsSinceEpoch(wallMs_ - std::int64_t(ago / 1e6)).toString(QStringLiteral("hh:mm:ss.zzz"));
    const double frame = frameTimeMs(f);
    QStringList lines;
    lines << QStringLiteral("Frame %1  ·  %2  (%3 s ago)").arg(f.n).arg(wall, fixed(ago / 1e9, 2));
    lines << QStringLiteral("Took %1 ms of %2: render %3, outputs %4, other %5")
                 .arg(fixed(frame, 2), fixed(f.budget, 1), fixed(f.render, 2), fixed(f.hooks, 2), fixed(f.other, 2));
    // The first frame has no predecessor in the snapshot, so neither an interval nor missing
    // frames can be told for it.
    if (index > 0) {
        const double interval = intervalMs(frames_, std::size_t(index));
        const int missing = missingFrames(interval, f.budget);
        lines << QStringLiteral("Interval %1 ms after frame %2%3")
                     .arg(fixed(interval, 2))
                     .arg(frames_[std::size_t(index) - 1].n)
                     .arg(missing ? QStringLiteral(" — LATE: %1 frame%2 missing").arg(missing).arg(plural(missing))
                                  : QString());
    }
    // A repeated plan shows its age in the flywheel line; for other frames a negative age means
    // there is none to show.
    if (f.flags & FrameFlywheel)
        lines << QStringLiteral("Flywheel: the last plan again, %1 ms old (the GUI thread did not plan this frame in time)")
                     .arg(fixed(f.planAge, 0));
    else if (f.planAge >= 0)
        lines << QStringLiteral("Planned by the GUI thread %1 ms before").arg(fixed(f.planAge, 1));
    if (f.flags & FrameGenlockPicture)
        lines << QStringLiteral("Genlock: rendered on the clock input's picture, %1 ms after it came")
                     .arg(fixed(f.pictureWait, 1));
    if (f.flags & FrameGenlockNoPicture)
        lines << QStringLiteral("Genlock: no picture from the clock input in time — rendered at the frame rate");
    if (f.flags & FrameInline)
        lines << QStringLiteral("Rendered on the GUI thread (no render thread)");
    if (f.dropped != 0)
        lines << QStringLiteral("%1 input picture%2 dropped (arrived, never shown)").arg(f.dropped).arg(plural(f.dropped));
    if (frame > f.budget)
        lines << QStringLiteral("Over the frame budget");
    return lines;
}

// Doesn't repaint by itself; callers follow it with update().
void GraphView::setHover(int index)
{
    hover_ = index;
    setProperty("hoverText", hoverLines(index).join(QLatin1Char('\n')));
}

void GraphView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && onClick)
        onClick();
}

void GraphView::mouseMoveEvent(QMouseEvent* event)
{
    // Kept beyond the event: setFrames looks the frame up again with it, and paintHover places the
    // box by it.
    mouse_ = event->position().toPoint();
    setHover(frameAt(mouse_.x()));
    update();
}

void GraphView::leaveEvent(QEvent*)
{
    setHover(-1);
    update();
}

void GraphView::paintEvent(QPaintEvent*)
{
    QElapsedTimer timer;
    timer.start();
    // Repeated at each paint, so a changed widget size is taken in before anything is mapped to
    // pixels.
    layoutPlot();
    {
        // The painter lives in its own block, so it has finished before the time is taken and its
        // closing work is counted.
        QPainter p(this);
        p.drawPixmap(0, 0, background());
        QFont font = p.font();
        font.setPixelSize(11);
        p.setFont(font);
        // Cuts bars that begin left of the plot or rise above it, and keeps the gap between plot
        // and lanes free. The extra pixel lets the lines on the right and bottom edges through.
        p.setClipRegion(QRegion(plot_.adjusted(0, 0, 1, 1)).united(lanes_));
        p.setRenderHint(QPainter::Antialiasing, false);
        paintBars(p);
        // The notice and the hover box may reach beyond plot and lanes.
        p.setClipping(false);
        if (frames_.empty()) {
            p.setPen(kAxisText);
            p.drawText(plot_, Qt::AlignCenter, QStringLiteral("No frames rendered in the last 10 seconds"));
        }
        if (hover_ >= 0 && hover_ < int(frames_.size()))
            paintHover(p);
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    // paintTotalMs divided by paints gives the mean paint time.
    setProperty("paintMs", ms);
    setProperty("maxPaintMs", std::max(property("maxPaintMs").toDouble(), ms));
    setProperty("paints", property("paints").toInt() + 1);
    setProperty("paintTotalMs", property("paintTotalMs").toDouble() + ms);
}

// The grid with its labels, the lanes and the legend: drawn again only when
// the size, axis, lanes, legend, pause note or pixel ratio change.
const QPixmap& GraphView::background()
{
    const bool withGenlock = genlock();
    const qreal ratio = devicePixelRatioF();
    // Whatever the drawing below depends on must be part of this key, or an outdated picture stays
    // on screen. The positions of plot and lanes follow from the size and the genlock lane.
    const QString key = QStringLiteral("%1x%2|%3|%4|%5|%6|%7")
                            .arg(width())
                            .arg(height())
                            .arg(axisTop_)
                            .arg(int(withGenlock))
                            .arg(int(showInterval_))
                            .arg(int(paused_))
                            .arg(ratio);
    if (key == backgroundKey_ && !background_.isNull())
        return background_;
    backgroundKey_ = key;
    // Sized in device pixels: a width of 800 at a ratio of 1.5 makes 1200. With the ratio set on
    // the pixmap, the drawing below still uses the widget's coordinates.
    background_ = QPixmap(QSize(int(std::lround(width() * ratio)), int(std::lround(height() * ratio))));
    background_.setDevicePixelRatio(ratio);
    background_.fill(kBackground);
    QPainter p(&background_);
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    const int plotRight = plot_.x() + plot_.width();
    const int laneBottom = lanes_.y() + lanes_.height();

    const double step = niceStep(axisTop_ / 6);
    // The steps are added up in floating point, so the small allowance keeps the topmost line when
    // the sum ends slightly above axisTop_.
    for (double v = 0; v <= axisTop_ + 0.000001; v += step) {
        const int y = int(std::lround(yOf(v)));
        p.setPen(kGrid);
        p.drawLine(plot_.x(), y, plotRight, y);
        p.setPen(kAxisText);
        p.drawText(QRect(0, y - 8, plot_.x() - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
                   fixed(v, step < 1 ? 1 : 0));
    }
    p.save();
    p.translate(12, plot_.y() + plot_.height() / 2.0);
    p.rotate(-90);
    p.drawText(QRect(-60, -10, 120, 16), Qt::AlignCenter, QStringLiteral("ms per frame"));
    p.restore();

    // One line per second from "now" on the right to 10 s back on the left; only every second one
    // gets a label, to leave room for the text.
    for (int i = 0; i <= 10; ++i) {
        const int x = plot_.x() + int(std::lround(plot_.width() * (1 - i / 10.0)));
        p.setPen(kGrid);
        p.drawLine(x, plot_.y(), x, plot_.y() + plot_.height());
        if (i % 2 == 0) {
            p.setPen(kAxisText);
            p.drawText(QRect(x - 30, laneBottom + 2, 60, 14), Qt::AlignCenter,
                       i == 0 ? QStringLiteral("now") : QStringLiteral("−%1 s").arg(i));
        }
    }

    const std::pair<QString, QColor> lanes[] = {{QStringLiteral("Flywheel"), kFlywheel},
                                                {QStringLiteral("Late"), kLate},
                                                {QStringLiteral("Dropped"), kDropped},
                                                {QStringLiteral("No picture"), kNoPicture}};
    for (int i = 0; i < (withGenlock ? 4 : 3); ++i) {
        const QRect lane = laneRect(i);
        p.fillRect(lane, kLaneBackground);
        p.setPen(lanes[i].second);
        p.drawText(QRect(0, lane.y() - 1, plot_.x() - 6, laneHeight_ + 2), Qt::AlignRight | Qt::AlignVCenter,
                   lanes[i].first);
    }

    // x is a cursor along the legend. legendText moves it past the swatch, the text and a gap: a
    // text 40 px wide moves it on by 15 + 40 + 14 = 69.
    int x = plot_.x();
    const auto legendText = [&](const QString& text) {
        p.setPen(kLegendText);
        p.drawText(QRect(x + 15, 0, p.fontMetrics().horizontalAdvance(text) + 2, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   text);
        x += 15 + p.fontMetrics().horizontalAdvance(text) + 14;
    };
    const std::pair<QString, QColor> swatches[] = {{QStringLiteral("Render"), kRender},
                                                   {QStringLiteral("Outputs"), kHooks},
                                                   {QStringLiteral("Other work"), kOther},
                                                   {QStringLiteral("Flywheel frame"), kFlywheel}};
    for (const auto& [text, colour] : swatches) {
        p.fillRect(QRect(x, 4, 10, 10), colour);
        legendText(text);
    }
    std::vector<std::pair<QString, QColor>> lines;
    // The line itself is slightly transparent; rgb() drops the alpha so the legend shows the full
    // colour.
    if (showInterval_)
        lines.push_back({QStringLiteral("Interval between frames"), QColor(kInterval.rgb())});
    lines.push_back({QStringLiteral("Frame budget"), kBudget});
    for (const auto& [text, colour] : lines) {
        p.setPen(QPen(colour, 2));
        p.drawLine(x, 9, x + 12, 9);
        legendText(text);
    }
    if (paused_) {
        p.setPen(kPausedNote);
        p.drawText(QRect(plotRight - 200, 0, 200, 18), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("PAUSED — click to go on"));
    }
    return background_;
}

// The bars, the lanes' marks, the interval line and the budget line.
void GraphView::paintBars(QPainter& p)
{
    // Rectangles are collected per kind and drawn in one call each, so the brush changes once per
    // kind and not once per bar.
    std::vector<QRect> bars[Kinds];
    QPainterPath overflow;
    const bool withGenlock = genlock();
    const int left = plot_.x();
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        const FrameSample& f = frames_[i];
        const double frame = frameTimeMs(f);
        const int x = int(std::floor(xOf(f.t)));
        // The newest frame has no successor, so its budget stands in for the time to the next one.
        const std::int64_t next = i + 1 < frames_.size() ? frames_[i + 1].t : f.t + nsOfMs(f.budget);
        // A bar is as wide as the frame's time or its budget, whichever is longer, but ends where
        // the next frame starts, so bars don't cover each other.
        const std::int64_t end = f.t + nsOfMs(std::max(frame, double(f.budget)));
        int w = int(std::lround(std::min(xOf(end), xOf(next)) - x));
        // A gap of one pixel separates the bars only when frames are more than 4 px apart;
        // narrower bars would lose too much of their width.
        if (xOf(next) - x > 4)
            --w;
        // Several frames can share one pixel column, and each still has to leave a mark.
        w = std::max(w, 1);
        if (x + w < left)
            continue;
        double base = 0;
        const std::pair<Kind, double> segments[] = {
            {f.flags & FrameFlywheel ? FlywheelRender : Render, f.render}, {Hooks, f.hooks}, {Other, f.other}};
        for (const auto& [kind, value] : segments) {
            // Written this way round so that NaN is skipped along with zero and negative values.
            if (!(value > 0))
                continue;
            const int y0 = int(std::lround(yOf(base)));
            const int y1 = int(std::lround(yOf(base + value)));
            bars[kind].push_back(y0 - y1 >= 1 ? QRect(x, y1, w, y0 - y1) : QRect(x, y0 - 1, w, 1));
            base += value;
        }
        // The bar is cut off at the top of the plot, so a small triangle there points up to show
        // that the frame took longer than the axis reaches.
        if (frame > axisTop_) {
            const double cx = x + w / 2;
            overflow.addPolygon(QPolygonF({QPointF(cx, plot_.y()), QPointF(cx - 4, plot_.y() + 7),
                                           QPointF(cx + 4, plot_.y() + 7)}));
            overflow.closeSubpath();
        }
        if (f.flags & FrameFlywheel) {
            const QRect lane = laneRect(0);
            bars[FlywheelLane].push_back(QRect(x, lane.y() + 1, w, lane.height() - 2));
        }
        // The mark runs from when this frame was due to when it came. With the previous frame at 0
        // ms, a budget of 20 and this one at 60, it covers 20 to 60 ms. It is at least 2 px wide
        // to stay visible.
        if (i > 0 && missingFrames(intervalMs(frames_, i), f.budget)) {
            const FrameSample& before = frames_[i - 1];
            const int due = int(std::floor(xOf(before.t + nsOfMs(before.budget))));
            const QRect lane = laneRect(1);
            bars[LateLane].push_back(QRect(due, lane.y(), x - due < 3 ? 2 : x - due, lane.height()));
        }
        if (f.dropped != 0) {
            const QRect lane = laneRect(2);
            bars[DroppedLane].push_back(QRect(x, lane.y(), w < 3 ? 2 : w, lane.height()));
        }
        if (withGenlock && (f.flags & FrameGenlockNoPicture)) {
            const QRect lane = laneRect(3);
            bars[NoPictureLane].push_back(QRect(x, lane.y(), w, lane.height()));
        }
    }
    // With a pen, drawRects would add an outline and make each bar a pixel larger.
    p.setPen(Qt::NoPen);
    for (int kind = 0; kind < Kinds; ++kind) {
        if (bars[kind].empty())
            continue;
        p.setBrush(*kKindColours[kind]);
        p.drawRects(bars[kind].data(), int(bars[kind].size()));
    }
    if (!overflow.isEmpty())
        p.fillPath(overflow, kLate);

    // Each point belongs to a frame and the one before it, so n frames give n - 1 points. y grows
    // downwards, so max() holds intervals beyond the axis at the top edge of the plot.
    if (showInterval_ && frames_.size() >= 2) {
        QPolygonF line;
        line.reserve(qsizetype(frames_.size()) - 1);
        for (std::size_t i = 1; i < frames_.size(); ++i)
            line << QPointF(xOf(frames_[i].t), std::max(yOf(intervalMs(frames_, i)), double(plot_.y())));
        QPen pen(kInterval, 1);
        pen.setCosmetic(true);
        p.setPen(pen);
        p.drawPolyline(line);
    }

    // Drawn after the bars so that line and label stay readable on top of them. A budget of 20 ms
    // is labelled with 50.00 fps.
    const double b = budget();
    const int y = int(std::lround(yOf(b)));
    QPen dashed(kBudget, 1, Qt::DashLine);
    p.setPen(dashed);
    p.drawLine(plot_.x(), y, plot_.x() + plot_.width(), y);
    const QString label = QStringLiteral("budget %1 ms (%2 fps)").arg(fixed(b, 1), fixed(1000.0 / b, 2));
    const int tw = p.fontMetrics().horizontalAdvance(label);
    const QRect box(plot_.x() + plot_.width() - tw - 10, y - 17, tw + 8, 15);
    p.fillRect(box, kBudgetBox);
    p.setPen(kBudget);
    p.drawText(box, Qt::AlignCenter, label);
}

// The line through the frame under the pointer and the box with its numbers,
// kept inside the widget.
void GraphView::paintHover(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    const double x = xOf(frames_[std::size_t(hover_)].t);
    p.setPen(QPen(kHoverLine, 1));
    p.drawLine(QPointF(x, plot_.y()), QPointF(x, lanes_.y() + lanes_.height()));

    const QStringList lines = hoverLines(hover_);
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, p.fontMetrics().horizontalAdvance(line));
    // 8 px of margin on both sides of the longest line; in height, three lines give 3 * 15 + 10 =
    // 55.
    const int w = widest + 16;
    const int h = int(lines.size()) * 15 + 10;
    int left = mouse_.x() + 14;
    int top = mouse_.y() + 10;
    // The box normally stands to the lower right of the pointer. Without room on the right it
    // changes to the left side, and without room below it slides up.
    if (left + w > width() - 4)
        left = mouse_.x() - w - 14;
    if (top + h > height() - 4)
        top = height() - h - 4;
    // A box wider or taller than the room beside the pointer still stays in.
    left = std::max(left, std::min(4, width() - w));
    // In a widget 120 px high, a box of 150 was moved to -34 above; min(4, -30) now brings it to
    // -30, so its lower edge meets the widget's.
    top = std::max(top, std::min(4, height() - h));
    p.setPen(kHoverBorder);
    p.setBrush(kHoverFill);
    p.drawRoundedRect(QRectF(left, top, w, h), 4, 4);
    for (int k = 0; k < lines.size(); ++k) {
        p.setPen(k == 0 ? QColor(Qt::white) : kLegendText);
        p.drawText(left + 8, top + 15 * k + 17, lines[k]);
    }
    hoverBox_ = QRect(left, top, w, h);
}

}  // namespace kvn
