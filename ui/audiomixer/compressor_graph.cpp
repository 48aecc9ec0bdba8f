/*
 * Paints the compressor display in one pass from a private copy of the settings and, when present,
 * the strip's live meters. paintEvent() calls paintGraph(), which works out the geometry from the
 * current size and then layers plot, live point, history panel and traces, so later steps cover
 * earlier ones. setSettings() replaces non-finite numbers before they are drawn. Neither setter
 * asks for a repaint; the caller or the timer does that. The helpers share one painter, so a pen,
 * brush or render hint left behind by one reaches the next.
 */
#include "ui/audiomixer/compressor_graph.h"

#include "audio/compressor.h"
#include "audio/strip_meters.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>

namespace kvn {

namespace {

constexpr int kCurvePoints = 121;  // -60 to 0 dB in half decibels
constexpr int kHistory = CompressorMeter::kHistory;

// The plot square and the history panel of one paint.
struct GraphGeometry {
    // Input level runs left to right and output level bottom to top, both from -60 to 0 dB.
    QRectF plot;
    // Time runs left to right with the newest sample at the right edge; 0 dB is at the top and -60
    // dB at the bottom.
    QRectF panel;

    // Unlike y() and historyY(), this does not limit v: -30 gives the middle of the plot, and a
    // value above 0 lands to its right.
    double x(double v) const { return plot.left() + plot.width() * (v + 60) / 60; }
    // Limited to the plot, so a curve lifted above 0 dB by makeup gain runs flat along the top
    // edge.
    double y(double v) const { return plot.bottom() - plot.height() * (std::clamp(v, -60.0, 0.0) + 60) / 60; }
    // Grows downwards: -15 dB lies a quarter of the way down.
    double historyY(double v) const { return panel.top() + panel.height() * std::clamp(-v, 0.0, 60.0) / 60; }
};

GraphGeometry graphGeometry(int width, int height)
{
    // The 24 pixels are 8 above the plot and 16 below for the labels. At the minimum size of 460
    // by 220 the side is min(165.6, 196) = 165.6, so the plot ends at 195.6 and the panel runs
    // from 217.6 to 420. The 40 pixels left over hold the dB labels and the reduction bar. The
    // lower limits of 0 keep a tiny widget from giving negative sizes.
    const double side = std::max(0.0, std::min(0.36 * width, height - 24.0));
    GraphGeometry g;
    g.plot = QRectF(30, 8, side, side);
    g.panel = QRectF(g.plot.right() + 22, 8, std::max(0.0, width - g.plot.right() - 62), side);
    return g;
}

QColor whiteAlpha(int alpha)
{
    return QColor(255, 255, 255, alpha);
}

void paintPlot(QPainter& p, const GraphGeometry& g, const CompressorSettings& s)
{
    p.setPen(QPen(whiteAlpha(18), 1));
    for (int v = -60; v <= 0; v += 6) {
        p.drawLine(QPointF(g.x(v), g.plot.top()), QPointF(g.x(v), g.plot.bottom()));
        p.drawLine(QPointF(g.plot.left(), g.y(v)), QPointF(g.plot.right(), g.y(v)));
    }
    p.setPen(QColor("#7D8791"));
    for (int v = -60; v <= 0; v += 12) {
        p.drawText(QRectF(0, g.y(v) - 7, 26, 14), Qt::AlignRight | Qt::AlignVCenter, QString::number(v));
        p.drawText(QRectF(g.x(v) - 14, g.plot.bottom() + 2, 28, 12), Qt::AlignCenter, QString::number(v));
    }
    QPen unity(whiteAlpha(40), 1);
    unity.setStyle(Qt::DashLine);
    p.setPen(unity);
    p.drawLine(QPointF(g.x(-60), g.y(-60)), QPointF(g.x(0), g.y(0)));
    // The knee is centred on the threshold: -10 dB with a 6 dB knee shades -13 to -7. A hard knee
    // has no band.
    if (s.knee > 0) {
        const double left = g.x(s.threshold - s.knee / 2);
        const double right = g.x(s.threshold + s.knee / 2);
        p.fillRect(QRectF(left, g.plot.top(), right - left, g.plot.height()), QColor(240, 182, 58, 25));
    }
    QPen threshold(QColor("#F0B63A"), 1);
    threshold.setStyle(Qt::DotLine);
    p.setPen(threshold);
    p.drawLine(QPointF(g.x(s.threshold), g.plot.top()), QPointF(g.x(s.threshold), g.plot.bottom()));

    std::array<QPointF, kCurvePoints> curve;
    // The last point, i = 120, is exactly 0 dB, so the curve reaches the right edge.
    for (int i = 0; i < kCurvePoints; ++i) {
        const double input = -60 + 0.5 * i;
        curve[std::size_t(i)] = QPointF(g.x(input), g.y(compressorCurve(s, input)));
    }
    p.setPen(QPen(QColor(s.enabled ? "#FFE16B" : "#8A8F96"), 2));
    p.drawPolyline(curve.data(), kCurvePoints);
}

// The point's height comes from the same curve function as the line, not from the measured output,
// so it stays on the curve and does not show attack or release. Inputs below -60 dB sit at the
// left edge.
void paintLive(QPainter& p, const GraphGeometry& g, const CompressorSettings& s, const CompressorMeter& meter)
{
    const double input = std::max(double(meter.inputDb.load(std::memory_order_relaxed)), -60.0);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(g.x(input), g.y(compressorCurve(s, input))), 4, 4);
    // paintGraph() draws the plot's frame next; with the white brush still set, that rectangle
    // would be filled and hide the plot.
    p.setBrush(Qt::NoBrush);
}

void paintPanel(QPainter& p, const GraphGeometry& g, const CompressorSettings& s)
{
    const QRectF& panel = g.panel;
    p.fillRect(panel, QColor(0, 0, 0, 60));
    p.setPen(QPen(whiteAlpha(16), 1));
    for (int v = 0; v >= -60; v -= 6)
        p.drawLine(QPointF(panel.left(), g.historyY(v)), QPointF(panel.right(), g.historyY(v)));
    p.setPen(QColor("#7D8791"));
    for (int v = 0; v >= -60; v -= 12)
        p.drawText(QRectF(panel.right() + 2, g.historyY(v) - 7, 36, 14), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::number(v));
    QPen threshold(QColor("#F0B63A"), 1);
    threshold.setStyle(Qt::DotLine);
    p.setPen(threshold);
    p.drawLine(QPointF(panel.left(), g.historyY(s.threshold)), QPointF(panel.right(), g.historyY(s.threshold)));
}

void paintHistory(QPainter& p, const GraphGeometry& g, const CompressorMeter& meter, int width)
{
    const QRectF& panel = g.panel;
    // The acquire load makes history values written before a release store of this index visible
    // to the relaxed reads below.
    const int newest = meter.historyIndex.load(std::memory_order_acquire);
    std::array<QPointF, kHistory + 2> input;
    std::array<QPointF, kHistory> output;
    std::array<QPointF, kHistory + 2> reduction;
    for (int i = 0; i < kHistory; ++i) {
        // The slot after the newest is the oldest, so i = 0 starts there and the last i lands on
        // the newest. With 400 slots and newest = 399, i = 0 reads slot 0 and i = 399 reads slot
        // 399. The second modulo keeps the slot in range even for a negative index.
        const auto slot = std::size_t(((newest + 1 + i) % kHistory + kHistory) % kHistory);
        const double x = panel.left() + panel.width() * i / (kHistory - 1);
        // Shifted by one because the first and last points of the polygon are corners, set after
        // the loop.
        input[std::size_t(i) + 1] = QPointF(x, g.historyY(meter.inputHistory[slot].load(std::memory_order_relaxed)));
        output[std::size_t(i)] = QPointF(x, g.historyY(meter.outputHistory[slot].load(std::memory_order_relaxed)));
        // Reduction is a positive number of dB and hangs down from the top. 30 dB fills half the
        // panel, which is the same scale as the 6 dB grid: 12 dB reaches the -12 line.
        const double gr = std::clamp(double(meter.reductionHistory[slot].load(std::memory_order_relaxed)), 0.0, 30.0);
        reduction[std::size_t(i) + 1] = QPointF(x, panel.top() + panel.height() * 0.5 * gr / 30);
    }
    // The level area closes along the bottom of the panel and the reduction area along the top.
    input.front() = QPointF(panel.left(), panel.bottom());
    input.back() = QPointF(panel.right(), panel.bottom());
    reduction.front() = QPointF(panel.left(), panel.top());
    reduction.back() = QPointF(panel.right(), panel.top());

    // The areas are 400 columns side by side: without antialiasing they look
    // the same and fill several times faster.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(130, 140, 150, 70));
    p.drawPolygon(input.data(), int(input.size()));
    p.setBrush(QColor(230, 60, 60, 150));
    p.drawPolygon(reduction.data(), int(reduction.size()));
    // Cleared for the panel's frame, which is drawn after this function returns.
    p.setBrush(Qt::NoBrush);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor("#4DA6FF"), 1.3));
    p.drawPolyline(output.data(), int(output.size()));

    // The bar has its own scale, with 30 dB as full height, so 12 dB fills 40% of it. The printed
    // number has the same limit and never goes below -30.0.
    const double g30 = std::clamp(double(meter.reductionDb.load(std::memory_order_relaxed)), 0.0, 30.0);
    const QRectF bar(width - 12, panel.top(), 8, panel.height());
    p.fillRect(bar, QColor("#0A0C0F"));
    p.fillRect(QRectF(bar.left(), bar.top(), bar.width(), panel.height() * g30 / 30), QColor("#E53C3C"));
    p.setPen(QColor("#E58C8C"));
    p.drawText(QRectF(panel.left(), panel.bottom() + 2, panel.width(), 12), Qt::AlignRight,
               QStringLiteral("GR %1 dB").arg(-g30, 0, 'f', 1));
}

}  // namespace

CompressorGraph::CompressorGraph(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(460, 220);
    // The timer is a child of the widget and ends with it. Ticks on a hidden page cost no
    // painting.
    auto* timer = new QTimer(this);
    timer->setInterval(33);
    connect(timer, &QTimer::timeout, this, [this] {
        if (isVisible())
            update();
    });
    timer->start();
}

CompressorGraph::~CompressorGraph() = default;

void CompressorGraph::setSettings(const CompressorSettings& settings)
{
    // Numbers from a file may be anything: drawn as the defaults instead.
    const CompressorSettings defaults;
    settings_ = settings;
    // Infinity is replaced as well as NaN. Since settings_ holds the replaced numbers, settings()
    // can differ from the stored record.
    for (double CompressorSettings::*field : {&CompressorSettings::threshold, &CompressorSettings::ratio,
                                              &CompressorSettings::knee, &CompressorSettings::makeup,
                                              &CompressorSettings::range})
        if (!std::isfinite(settings_.*field))
            settings_.*field = defaults.*field;
}

void CompressorGraph::setMeters(std::shared_ptr<StripMeters> meters)
{
    // Sharing ownership keeps the meters alive for painting even if their other holders let go.
    meters_ = std::move(meters);
}

void CompressorGraph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintGraph(painter);
}

void CompressorGraph::paintGraph(QPainter& p) const
{
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setPixelSize(10);
    p.setFont(font);
    QLinearGradient background(0, 0, 0, height());
    background.setColorAt(0, QColor("#1B2027"));
    background.setColorAt(1, QColor("#0E1115"));
    p.fillRect(rect(), background);

    // Computed anew for each paint, so a resize needs no handling of its own.
    const GraphGeometry g = graphGeometry(width(), height());
    paintPlot(p, g, settings_);
    if (meters_)
        paintLive(p, g, settings_, meters_->compressor);
    p.setPen(QPen(whiteAlpha(50), 1));
    p.drawRect(g.plot);
    paintPanel(p, g, settings_);
    if (meters_)
        paintHistory(p, g, meters_->compressor, width());
    p.setPen(QPen(whiteAlpha(50), 1));
    p.drawRect(g.panel);
}

}  // namespace kvn
