// The Audio Settings window's painted parts: one paint of the compressor
// graph at 900 x 300 with a full 400-block history (target 2 ms) and one of
// the meter block, each beside a floor that draws the same shapes (lines,
// polylines, polygons, rectangles and texts) from points made beforehand, so
// the ratio is what the widgets add to the painting itself. Needs an X
// display for the widgets:
// xvfb-run -a env QT_QPA_PLATFORM=xcb build-bench/bench/bench_audio_ui
#include "audio/compressor.h"
#include "audio/strip_meters.h"
#include "ui/audiomixer/compressor_graph.h"
#include "ui/audiomixer/meter_block.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kHistory = kvn::CompressorMeter::kHistory;

// Meters as a compressing strip leaves them: every history slot written.
std::shared_ptr<kvn::StripMeters> busyMeters()
{
    auto meters = std::make_shared<kvn::StripMeters>();
    for (int i = 0; i < kHistory; ++i) {
        // A slow wave between -50 and -10 dB. The output lies 4 dB below it and the reduction
        // steps from 4 to 10 dB, so the three histories give three different shapes. graphShapes
        // repeats these formulas and has to change with them.
        const float in = -30.0f + 20.0f * float(std::sin(i * 0.05));
        meters->compressor.inputHistory[std::size_t(i)] = in;
        meters->compressor.outputHistory[std::size_t(i)] = in - 4.0f;
        meters->compressor.reductionHistory[std::size_t(i)] = 4.0f + float(i % 7);
    }
    // An index away from the start of the history, so a painter that unrolls the history from here
    // has to wrap round.
    meters->compressor.historyIndex = 123;
    meters->compressor.inputDb = -14.0f;
    meters->compressor.reductionDb = 6.0f;
    // Linear peaks, not decibels: 0.3 is about -10.5 dBFS and 0.9 about -0.9 dBFS, the two values
    // the meter floor below writes as texts.
    meters->inputPeak[0] = 0.3f;
    meters->inputPeak[1] = 0.25f;
    meters->outputPeak[0] = 0.9f;
    meters->outputPeak[1] = 0.5f;
    return meters;
}

// Used by the widget and by the floor's curve, so both draw the same response.
kvn::CompressorSettings compressing()
{
    kvn::CompressorSettings s;
    s.enabled = true;
    s.threshold = -24;
    s.ratio = 4;
    return s;
}

void BM_CompressorGraphPaint900x300(benchmark::State& state)
{
    kvn::CompressorGraph graph;
    // The widget is never shown: it gets a size, and paintGraph then draws straight into the
    // image. The floor uses the same size and pixel format, so the two times can be compared.
    graph.resize(900, 300);
    graph.setSettings(compressing());
    graph.setMeters(busyMeters());
    QImage image(graph.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        graph.paintGraph(painter);
    }
}
BENCHMARK(BM_CompressorGraphPaint900x300)->Unit(benchmark::kMillisecond);

// The graph's shapes, made once: 22 grid lines, 12 labels, the unity and
// threshold lines, the 121-point curve, the frames, the panel's 11 lines and
// 6 labels, two 402-point areas, the 400-point output line and the bar.
struct GraphShapes {
    std::vector<QLineF> grid, panelGrid;
    std::vector<std::pair<QRectF, QString>> labels;
    // The input and reduction areas are closed by two extra corner points each; the curve and the
    // output stay open lines.
    std::vector<QPointF> curve, input, output, reduction;
    QRectF plot, panel;
};

GraphShapes graphShapes()
{
    GraphShapes g;
    // The side of the square plot: the height of 300 less 8 above and 16 below for the labels.
    const double s = 276;
    g.plot = QRectF(30, 8, s, s);
    // The plot ends at x = 306, so the panel starts at 328 and is 900 - 306 - 62 = 532 wide. It
    // ends at 860, which leaves 40 pixels for its labels and the reduction bar.
    g.panel = QRectF(g.plot.right() + 22, 8, 900 - g.plot.right() - 62, s);
    // Three scales over the same 60 dB. On x, -60 is the left edge and 0 the right one, so -30
    // lands on 30 + 138 = 168. On y and yh louder is higher up; y is measured from the plot's
    // bottom and yh from the panel's top.
    const auto x = [&](double v) { return g.plot.left() + s * (v + 60) / 60; };
    const auto y = [&](double v) { return g.plot.bottom() - s * (v + 60) / 60; };
    const auto yh = [&](double v) { return g.panel.top() + s * -v / 60; };
    // Eleven levels, 6 dB apart: two lines each in the plot and one in the panel.
    for (int v = -60; v <= 0; v += 6) {
        g.grid.emplace_back(x(v), g.plot.top(), x(v), g.plot.bottom());
        g.grid.emplace_back(g.plot.left(), y(v), g.plot.right(), y(v));
        g.panelGrid.emplace_back(g.panel.left(), yh(v), g.panel.right(), yh(v));
    }
    for (int v = -60; v <= 0; v += 12) {
        g.labels.emplace_back(QRectF(0, y(v) - 7, 26, 14), QString::number(v));
        g.labels.emplace_back(QRectF(x(v) - 14, g.plot.bottom() + 2, 28, 12), QString::number(v));
        g.labels.emplace_back(QRectF(g.panel.right() + 2, yh(v) - 7, 36, 14), QString::number(v));
    }
    const kvn::CompressorSettings settings = compressing();
    // Points half a decibel apart from -60 to 0. Index 72 is -60 + 36 = -24 dB, which the floor
    // uses to find the threshold.
    for (int i = 0; i < 121; ++i)
        g.curve.emplace_back(x(-60 + 0.5 * i), y(kvn::compressorCurve(settings, -60 + 0.5 * i)));
    // First corners of the two areas: the input stands on the panel's bottom edge, the reduction
    // hangs from its top. The matching right corners must follow after the loop, or the polygons
    // would close across the panel.
    g.input.emplace_back(g.panel.bottomLeft());
    g.reduction.emplace_back(g.panel.topLeft());
    for (int i = 0; i < kHistory; ++i) {
        // Dividing by one less than the count puts the last point exactly on the panel's right
        // edge.
        const double px = g.panel.left() + g.panel.width() * i / (kHistory - 1);
        const double in = -30 + 20 * std::sin(i * 0.05);
        g.input.emplace_back(px, yh(in));
        g.output.emplace_back(px, yh(in - 4));
        // Reduction has its own scale, on which 30 dB fill half the panel's height: 4 dB are 276 *
        // 0.5 * 4 / 30 = 18.4 pixels.
        g.reduction.emplace_back(px, g.panel.top() + s * 0.5 * (4 + i % 7) / 30);
    }
    g.input.emplace_back(g.panel.bottomRight());
    g.reduction.emplace_back(g.panel.topRight());
    return g;
}

void BM_FloorGraphShapes900x300(benchmark::State& state)
{
    // Points, texts and the gradient are ready before the loop, so the timed part holds drawing
    // calls and the painter's own set-up.
    const GraphShapes g = graphShapes();
    QImage image(900, 300, QImage::Format_ARGB32_Premultiplied);
    QLinearGradient background(0, 0, 0, 300);
    background.setColorAt(0, QColor("#1B2027"));
    background.setColorAt(1, QColor("#0E1115"));
    for (auto _ : state) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // The opaque background covers the previous pass, so every iteration paints the same
        // picture.
        p.fillRect(image.rect(), background);
        p.setPen(QColor(255, 255, 255, 18));
        p.drawLines(g.grid.data(), int(g.grid.size()));
        p.setPen(QColor("#7D8791"));
        for (const auto& [rect, text] : g.labels)
            p.drawText(rect, Qt::AlignCenter, text);
        p.setPen(QPen(QColor(255, 255, 255, 40), 1, Qt::DashLine));
        p.drawLine(g.plot.bottomLeft(), g.plot.topRight());
        p.setPen(QPen(QColor("#F0B63A"), 1, Qt::DotLine));
        // The vertical line at the threshold: point 72 lies at -24 dB, the value set in
        // compressing(). A new threshold there needs a new index here.
        p.drawLine(QPointF(g.curve[72].x(), g.plot.top()), QPointF(g.curve[72].x(), g.plot.bottom()));
        p.setPen(QPen(QColor("#FFE16B"), 2));
        p.drawPolyline(g.curve.data(), int(g.curve.size()));
        p.setPen(QColor(255, 255, 255, 50));
        p.drawRect(g.plot);
        p.fillRect(g.panel, QColor(0, 0, 0, 60));
        p.setPen(QColor(255, 255, 255, 16));
        p.drawLines(g.panelGrid.data(), int(g.panelGrid.size()));
        p.setRenderHint(QPainter::Antialiasing, false);  // as the graph fills its areas
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(130, 140, 150, 70));
        p.drawPolygon(g.input.data(), int(g.input.size()));
        p.setBrush(QColor(230, 60, 60, 150));
        p.drawPolygon(g.reduction.data(), int(g.reduction.size()));
        p.setBrush(Qt::NoBrush);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor("#4DA6FF"), 1.3));
        p.drawPolyline(g.output.data(), int(g.output.size()));
        p.fillRect(QRectF(888, 8, 8, 276), QColor("#0A0C0F"));
        p.fillRect(QRectF(888, 8, 8, 55), QColor("#E53C3C"));
        p.setPen(QColor(255, 255, 255, 50));
        p.drawRect(g.panel);
    }
}
BENCHMARK(BM_FloorGraphShapes900x300)->Unit(benchmark::kMillisecond);

void BM_MeterBlockPaint(benchmark::State& state)
{
    // render takes the widget through its normal paint event without a window on screen, so that
    // path is part of the time; the graph benchmarks hand a painter over directly instead.
    kvn::MeterBlock block(busyMeters(), [] { return false; }, nullptr);
    block.resize(kvn::MeterBlock::kWidth, 500);
    QImage image(block.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        block.render(&image);
}
BENCHMARK(BM_MeterBlockPaint)->Unit(benchmark::kMicrosecond);

// The block's shapes, made once: background, two headers, four black bars
// with their lit bands, nine scale ticks and the texts.
void BM_FloorMeterBlockShapes(benchmark::State& state)
{
    QImage image(kvn::MeterBlock::kWidth, 500, QImage::Format_ARGB32_Premultiplied);
    // Painted in this order, later ones on top: the background has to come first, and each black
    // bar ahead of its lit bands.
    std::vector<std::pair<QRect, QColor>> fills = {{QRect(0, 0, 138, 500), QColor("#0A0F14")},
                                                   {QRect(2, 2, 40, 16), QColor("#00008B")},
                                                   {QRect(46, 2, 40, 16), QColor("#00008B")}};
    const QColor bands[] = {QColor("#008000"), QColor("#00C000"), QColor("#00FF00"), QColor("#FFFF00")};
    for (const int x0 : {6, 24, 50, 68}) {
        // Each bar runs from y = 22 to 478. Its bands are stacked upwards from the bottom, 100
        // pixels each: the first covers 378 to 478, the fourth 78 to 178, and the top 56 pixels
        // stay black.
        fills.emplace_back(QRect(x0, 22, 14, 456), Qt::black);
        for (int b = 0; b < 4; ++b)
            fills.emplace_back(QRect(x0, 478 - 100 * (b + 1), 14, 100), bands[b]);
    }
    std::vector<QLine> ticks;
    std::vector<std::pair<QRect, QString>> texts = {{QRect(2, 2, 40, 16), "Pre"},   {QRect(46, 2, 40, 16), "Post"},
                                                    {QRect(2, 481, 40, 14), "-10.5"}, {QRect(46, 481, 40, 14), "-0.9"},
                                                    {QRect(92, 481, 44, 14), "dBFS"}};
    for (const int mark : {1, 3, 6, 9, 12, 18, 24, 36, 90}) {
        // The height goes with the fourth root of the amplitude, which gives quiet levels more
        // room than a linear scale. 0 dB would be the bar's top at y = 22; the mark 6 gives 456 *
        // 0.841 = 383 pixels, so y = 95, and the mark 90 still stands 34 pixels above the bottom.
        const int y = 478 - int(456 * std::pow(10.0, -mark / 80.0));
        ticks.emplace_back(92, y, 96, y);
        texts.emplace_back(QRect(98, y - 7, 24, 14), QString::number(mark));
    }
    for (auto _ : state) {
        QPainter p(&image);
        // Each pass creates a new painter, which starts with the default font, so the size is set
        // again every time.
        QFont font = p.font();
        font.setPixelSize(10);
        p.setFont(font);
        for (const auto& [rect, colour] : fills)
            p.fillRect(rect, colour);
        p.setPen(QColor("#D8DADD"));
        p.drawLines(ticks.data(), int(ticks.size()));
        for (const auto& [rect, text] : texts)
            p.drawText(rect, Qt::AlignCenter, text);
    }
}
BENCHMARK(BM_FloorMeterBlockShapes)->Unit(benchmark::kMicrosecond);

}  // namespace

// The equaliser graph at 1280 x 400 with 24 bands (six of them cuts at 48 dB
// per octave) and both spectra (aim: under 8 ms a paint), beside a floor that
// draws the same shapes from points made beforehand: what the graph adds is
// its evaluation of every response at each paint.
#include "audio/equaliser.h"
#include "audio/frequency_scope.h"
#include "ui/audiomixer/eq_graph.h"
#include "ui/audiomixer/eq_paths.h"

namespace {

constexpr int kEqWidth = 1280;
constexpr int kEqHeight = 400;

kvn::EqSettings busyEq()
{
    kvn::EqSettings s;
    s.enabled = true;
    s.outputGain = -1.5;
    const char* types[] = {"Bell", "LowShelf", "HighShelf", "Notch", "BandPass", "TiltShelf"};
    // With 24 bands the frequencies rise by a factor of 1.3 from 25 Hz to about 10.4 kHz, so the
    // curves spread over most of the axis. Gains cycle from -2 to +2 dB and Q from 0.5 to 1.1.
    for (int i = 0; i < kvn::kMaxEqBands; ++i) {
        kvn::EqBand b;
        b.freq = 25 * std::pow(1.3, i);
        b.gain = (i % 5) - 2.0;
        b.q = 0.5 + 0.1 * (i % 7);
        // Every fourth band is a cut: 0, 8 and 16 are low cuts, 4, 12 and 20 high cuts. The
        // remaining indices still reach all six entries of the table, so each type occurs.
        if (i % 4 == 0) {
            b.type = i % 8 == 0 ? "LowCut" : "HighCut";
            b.slope = 48;
        } else {
            b.type = types[i % 6];
        }
        s.bands.push_back(b);
    }
    return s;
}

// A falling spectrum with a ripple of 6 dB either way. The tilt is the loss per doubling of the
// bin number plus one: with 4, bin 0 lies at -30 dB and bin 255 at -30 - 4 * 8 = -62 dB, before
// the ripple.
std::vector<float> busySpectrum(double tilt)
{
    std::vector<float> levels(kvn::SpectrumScope::kBins);
    for (std::size_t i = 0; i < levels.size(); ++i)
        levels[i] = float(-30 - tilt * std::log2(1.0 + double(i)) + 6 * std::sin(double(i) * 0.07));
    return levels;
}

void BM_EqGraphPaint1280x400(benchmark::State& state)
{
    kvn::EqGraph graph;
    graph.resize(kEqWidth, kEqHeight);
    graph.setSettings(busyEq());
    // The floor uses the same pair: tilt 4 for the line before the equaliser, tilt 3 for the
    // filled area after it.
    graph.setSpectra(busySpectrum(4), busySpectrum(3));
    // Index 5, which is also the band the floor draws brighter and gives the text box.
    graph.setSelected(5);
    QImage image(graph.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        graph.paintGraph(painter);
    }
}
BENCHMARK(BM_EqGraphPaint1280x400)->Unit(benchmark::kMillisecond);

// The graph's shapes, made once: 22 + 9 grid lines and 22 labels, the two
// spectra, 24 band curves (one filled), the total, 24 handles and the box.
struct EqShapes {
    std::vector<QLineF> grid;
    std::vector<std::pair<QRectF, QString>> labels;
    QPainterPath postFill;
    std::vector<QPointF> pre;
    std::vector<std::vector<QPointF>> bands;
    QPainterPath selectedArea;
    std::vector<QPointF> total;
    std::vector<QPointF> handles;
    kvn::EqGeometry geometry{kEqWidth, kEqHeight, 24};
};

EqShapes eqShapes()
{
    EqShapes e;
    const kvn::EqGeometry& g = e.geometry;
    const kvn::EqSettings s = busyEq();
    for (const int hz : {20, 30, 40, 50, 60, 80, 100, 200, 300, 400, 500, 600, 800, 1000, 2000, 3000, 4000, 5000,
                         6000, 8000, 10000, 20000})
        e.grid.emplace_back(g.freqToX(hz), g.plot.top(), g.freqToX(hz), g.plot.bottom());
    // Nine levels from -24 to 24 dB, each with a line and a label on the left.
    for (int db = -24; db <= 24; db += 6) {
        e.grid.emplace_back(g.plot.left(), g.dbToY(db), g.plot.right(), g.dbToY(db));
        e.labels.emplace_back(QRectF(0, g.dbToY(db) - 7, 32, 14), QString::number(db));
    }
    for (const int hz : {50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000})
        e.labels.emplace_back(QRectF(g.freqToX(hz) - 16, g.plot.bottom() + 3, 32, 14), QString::number(hz));
    // The spectra have their own scale, labelled at the right edge, so these heights come from
    // spectrumY and not from dbToY.
    for (const int level : {0, -30, -60, -90})
        e.labels.emplace_back(QRectF(g.plot.right() + 2, g.spectrumY(level) - 7, 28, 14), QString::number(level));
    e.postFill = kvn::eqSpectrumFill(g, kvn::eqSpectrumPoints(g, busySpectrum(3)));
    e.pre = kvn::eqSpectrumPoints(g, busySpectrum(4));
    for (const kvn::EqBand& band : s.bands) {
        // Every response is evaluated here, once and ahead of the timing, while the graph does it
        // in each paint; this is the main difference between the two benchmarks.
        e.bands.push_back(kvn::eqResponsePoints(g, [&band](double hz) { return kvn::eqBandResponseDb(band, hz); }));
        e.handles.push_back(g.handlePos(band));
    }
    for (const QPointF& p : e.bands[5])
        e.selectedArea.isEmpty() ? e.selectedArea.moveTo(p) : e.selectedArea.lineTo(p);
    e.selectedArea.lineTo(g.plot.right(), g.dbToY(0));
    e.selectedArea.lineTo(g.plot.left(), g.dbToY(0));
    e.total = kvn::eqResponsePoints(g, [&s](double hz) { return kvn::eqResponseDb(s, hz); });
    return e;
}

void BM_FloorEqShapes1280x400(benchmark::State& state)
{
    const EqShapes e = eqShapes();
    const QRectF plot = e.geometry.plot;
    QImage image(kEqWidth, kEqHeight, QImage::Format_ARGB32_Premultiplied);
    QLinearGradient background(0, 0, 0, kEqHeight);
    background.setColorAt(0, QColor("#1B2027"));
    background.setColorAt(1, QColor("#0E1115"));
    QLinearGradient fill(0, plot.top(), 0, plot.bottom());
    fill.setColorAt(0, QColor(80, 160, 255, 110));
    fill.setColorAt(1, QColor(40, 90, 160, 30));
    for (auto _ : state) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(image.rect(), background);
        QFont font = p.font();
        font.setPixelSize(10);
        p.setFont(font);
        p.setPen(QColor(255, 255, 255, 16));
        p.drawLines(e.grid.data(), int(e.grid.size()));
        p.setPen(QColor("#7D8791"));
        for (const auto& [rect, text] : e.labels)
            p.drawText(rect, Qt::AlignCenter, text);
        // The clip keeps spectra and curves inside the plot. It is lifted again before the
        // handles, whose circles may reach past the plot's edge.
        p.save();
        p.setClipRect(plot);
        p.fillPath(e.postFill, fill);
        p.setPen(QPen(QColor(200, 210, 220, 70), 1));
        p.drawPolyline(e.pre.data(), int(e.pre.size()));
        p.fillPath(e.selectedArea, QColor(61, 214, 198, 70));
        for (std::size_t i = 0; i < e.bands.size(); ++i) {
            p.setPen(QPen(QColor(77, 166, 255, i == 5 ? 220 : 120), 1.2));
            p.drawPolyline(e.bands[i].data(), int(e.bands[i].size()));
        }
        p.setPen(QPen(QColor("#FFE16B"), 2.2));
        p.drawPolyline(e.total.data(), int(e.total.size()));
        p.restore();
        for (std::size_t i = 0; i < e.handles.size(); ++i) {
            p.setPen(QPen(QColor("#7F2D2D"), 1));
            p.setBrush(QColor("#FF5A5A"));
            p.drawEllipse(e.handles[i], 7, 7);
            p.setPen(QColor("#101317"));
            // The text box is 14 pixels square, the same as the circle of radius 7, so the number
            // sits in the middle; numbers shown start at 1.
            p.drawText(QRectF(e.handles[i].x() - 7, e.handles[i].y() - 7, 14, 14), Qt::AlignCenter,
                       QString::number(i + 1));
        }
        // Centred on the selected handle and 30 pixels above it, but never higher than the top of
        // the plot.
        const QRectF box(e.handles[5].x() - 90, std::max(e.handles[5].y() - 30, plot.top()), 180, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(10, 12, 15, 210));
        p.drawRoundedRect(box, 3, 3);
        p.setPen(QColor("#3DD6C6"));
        p.drawText(box, Qt::AlignCenter, QStringLiteral("Tilt Shelf  1.92k Hz  +1.0 dB  Q 0.50"));
    }
}
BENCHMARK(BM_FloorEqShapes1280x400)->Unit(benchmark::kMillisecond);

}  // namespace

// --- The Audio Mixer panel and the Audio Bus Manager ---------------------
// On an engine that is not started, with the engine's own reaction to the
// store taken off so that only the panel's work is timed: with 64 input
// strips the refresh after one fader move (target 0.5 ms) beside a full
// rebuild of every strip; the 71 meters of 64 inputs, the Master and six
// buses repainted as one frame does (target 2 ms); the Bus Manager's
// refresh of 200 unchanged inputs beside its rebuild.
#include "engine/engine.h"
#include "engine/input_list.h"
#include "model/app_settings.h"
#include "model/input_source.h"
#include "model/production_state.h"
#include "model/store.h"
#include "ui/audiomixer/audio_bus_manager.h"
#include "ui/audiomixer/audio_mixer.h"
#include "ui/audiomixer/mixer_prefs.h"
#include "ui/audiomixer/mixer_strip.h"
#include "ui/kit/audio_controls.h"
#include "ui/windows/window.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>

namespace {

// A store and an unstarted engine on top of it. The store is declared first because the engine
// holds a reference to it: it is built before the engine and destroyed after it.
struct MixerShow {
    explicit MixerShow(int inputs, int routedBuses)
    {
        store.state.inputs.clear();
        for (int i = 0; i < inputs; ++i) {
            kvn::InputState& input =
                engine.inputList().addInput("Colour", kvn::InputSource{}, "In " + std::to_string(i), {});
            // Set by hand, since no running engine is there to find audio. All inputs also share
            // one category, which lets BM_BusManagerRebuild200 switch between two filters that
            // show the same rows.
            input.hasAudio = true;
            input.category = 1;
        }
        // Gives the first buses a device, so they count as routed: 6 sets buses 0 to 5, and 0
        // leaves them all without one.
        for (int i = 0; i < routedBuses; ++i)
            store.settings.audioOutputs.buses.bus(i).device = "Null Output";
        // Cuts only the link from changed to the engine. Panels are created after this and connect
        // themselves, so they still get the signal.
        QObject::disconnect(&store, &kvn::Store::changed, &engine, nullptr);
    }
    kvn::Store store;
    kvn::Engine engine{store};
};

// Widgets released with deleteLater are destroyed when the event loop handles the request. No loop
// runs inside a benchmark, so without this call the old ones would pile up over the iterations.
void dropDeleted()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_MixerRefreshAfterFaderMove64(benchmark::State& state)
{
    MixerShow show(64, 0);
    kvn::AudioMixer mixer(show.engine, false, nullptr);
    const std::string key = show.store.state.inputs[10].key;
    double volume = 50;
    for (auto _ : state) {
        // Climbs in steps of 0.1 until it has passed 60, then starts again at 40. The value
        // differs in every iteration, so there is always one change for the refresh to find.
        volume = volume > 60 ? 40 : volume + 0.1;
        show.store.patch([&](kvn::ProductionState& s) { s.inputs[10].audio.volume = volume; }, true);
        Q_EMIT show.store.changed();
    }
    // Shows in the report that the mixer really held the expected strips.
    state.counters["strips"] = double(mixer.strips().size());
}
BENCHMARK(BM_MixerRefreshAfterFaderMove64)->Unit(benchmark::kMicrosecond);

void BM_MixerFullRebuild64(benchmark::State& state)
{
    MixerShow show(64, 0);
    kvn::AudioMixer mixer(show.engine, false, nullptr);
    bool large = false;
    for (auto _ : state) {
        // Alternates, because setting the size it already has would be no change and cause no
        // rebuild.
        large = !large;
        // A size change clears both keys: every strip is built anew.
        kvn::setMixerStripSize(show.store, large ? QStringLiteral("Large") : QStringLiteral("Compact"));
        // Destroying the old strips is kept out of the time, which then covers building the new
        // ones.
        state.PauseTiming();
        dropDeleted();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MixerFullRebuild64)->Unit(benchmark::kMicrosecond);

void BM_MixerMeters71(benchmark::State& state)
{
    MixerShow show(64, 6);
    kvn::AudioMixer mixer(show.engine, true, nullptr);
    mixer.resize(1900, 1000);
    // The window has to be visible: update does nothing on a hidden widget. The pending events are
    // handled first, so the initial layout and paint do not fall into the first iteration.
    mixer.show();
    QCoreApplication::processEvents();
    std::vector<kvn::Meter*> meters;
    // Strips without a meter are passed over; 64 inputs, the Master and six buses make the 71 in
    // the name.
    for (kvn::Strip* strip : mixer.strips())
        if (strip->meter)
            meters.push_back(strip->meter);
    // As a frame does: every meter marked, then one paint pass of the window.
    for (auto _ : state) {
        for (kvn::Meter* meter : meters)
            meter->update();
        // The update calls only mark areas and are gathered into one request to the window.
        // Sending that request here paints them at once, without waiting for an event loop.
        QCoreApplication::sendPostedEvents(&mixer, QEvent::UpdateRequest);
    }
    state.counters["meters"] = double(meters.size());
}
BENCHMARK(BM_MixerMeters71)->Unit(benchmark::kMicrosecond);

void BM_BusManagerRefresh200Unchanged(benchmark::State& state)
{
    MixerShow show(200, 2);
    kvn::openAudioBusManager(show.engine);
    // Nothing is patched before the signal, so this measures how long the window takes to see that
    // its rows are still right.
    for (auto _ : state)
        Q_EMIT show.store.changed();
    // The window works on the engine of the local show, so it has to go before that does; the next
    // run opens a new one.
    delete kvn::audioBusManagerWindow();
}
BENCHMARK(BM_BusManagerRefresh200Unchanged)->Unit(benchmark::kMicrosecond);

void BM_BusManagerRebuild200(benchmark::State& state)
{
    MixerShow show(200, 2);
    kvn::openAudioBusManager(show.engine);
    // Takes the first combo box found in the window as the filter, so another one placed ahead of
    // it would break this benchmark.
    auto* filter = kvn::audioBusManagerWindow()->findChild<QComboBox*>();
    const int red = filter->findText(QStringLiteral("Red"));
    // Switches between index 0 and "Red" so that each pass is a real change: a combo box sends no
    // signal when its index stays the same.
    for (auto _ : state) {
        // "All" and "Red" show the same 200 rows; the filter's text is part of the signature.
        filter->setCurrentIndex(filter->currentIndex() == 0 ? red : 0);
        state.PauseTiming();
        dropDeleted();
        state.ResumeTiming();
    }
    delete kvn::audioBusManagerWindow();
}
BENCHMARK(BM_BusManagerRebuild200)->Unit(benchmark::kMillisecond);

}  // namespace
