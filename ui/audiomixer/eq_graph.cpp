/*
 * Draws the equaliser and turns mouse and wheel input into changes of its own copy of the
 * settings. An edit alters that copy, asks for a repaint and emits changed with the whole
 * settings; setSettings replaces the copy without a signal or a repaint, so its caller does the
 * rest. Bands are known by their index, and deleting one shifts the later ones, so the selected,
 * hovered and dragged indices are checked before use. A timer fetches new spectra while the widget
 * is visible. Painting goes from back to front: grid, spectra, response curves, handles, then the
 * info box.
 */
#include "ui/audiomixer/eq_graph.h"

#include "audio/equaliser.h"
#include "audio/strip_meters.h"
#include "ui/audiomixer/eq_paths.h"

#include <QActionGroup>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>

namespace kvn {

namespace {

constexpr std::array<int, 22> kGridFrequencies = {20,   30,   40,   50,   60,   80,   100,  200,  300,  400,  500,
                                                   600,  800,  1000, 2000, 3000, 4000, 5000, 6000, 8000, 10000, 20000};
struct FrequencyLabel {
    int hz;
    const char* text;
};
// Each frequency here also has a line in kGridFrequencies; a label added without one would stand
// under an empty spot.
constexpr FrequencyLabel kFrequencyLabels[] = {{50, "50"},   {100, "100"}, {200, "200"}, {500, "500"}, {1000, "1k"},
                                               {2000, "2k"}, {5000, "5k"}, {10000, "10k"}, {20000, "20k"}};
// The menu ticks the entry that equals the current range exactly, which works because setRange
// stores the chosen value unchanged.
constexpr std::array<double, 4> kDisplayRanges = {6, 12, 24, 30};

QColor withAlpha(QColor colour, int alpha)
{
    colour.setAlpha(alpha);
    return colour;
}

QPainterPath polyline(const std::vector<QPointF>& points)
{
    QPainterPath path;
    if (points.empty())
        return path;
    path.moveTo(points.front());
    for (std::size_t i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    return path;
}

void paintGrid(QPainter& p, const EqGeometry& g)
{
    const QRectF& plot = g.plot;
    for (const int hz : kGridFrequencies) {
        const bool decade = hz == 100 || hz == 1000 || hz == 10000;
        p.setPen(QPen(QColor(255, 255, 255, decade ? 38 : 16), 1));
        const double x = g.freqToX(hz);
        p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
    p.setPen(QColor("#7D8791"));
    for (const FrequencyLabel& label : kFrequencyLabels) {
        const double x = g.freqToX(label.hz);
        p.drawText(QRectF(x - 16, plot.bottom() + 3, 32, 14), Qt::AlignCenter, QString::fromLatin1(label.text));
    }
    // These lines do not depend on the display range, and dbToY does not limit them. In a ±12 dB
    // view the 18 dB lines lie half of a half-height beyond the plot, at least 48 px at the
    // minimum widget size. The margins are 8 and 20 px, so those lines and their labels fall
    // outside the widget.
    for (int db = -24; db <= 24; db += 6) {
        const double y = g.dbToY(db);
        p.setPen(QPen(QColor(255, 255, 255, db == 0 ? 50 : 16), 1));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(QColor(db == 0 ? "#B8C0C8" : "#7D8791"));
        p.drawText(QRectF(0, y - 7, 32, 14), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("%1%2").arg(db > 0 ? "+" : "").arg(db));
    }
    // This second scale, on the right, belongs to the spectra and stays the same at every display
    // range.
    p.setPen(QColor("#5B646D"));
    for (const int level : {0, -30, -60, -90})
        p.drawText(QRectF(plot.right() + 2, g.spectrumY(level) - 7, 28, 14), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::number(level));
}

void paintSpectra(QPainter& p, const EqGeometry& g, const std::vector<float>* pre, const std::vector<float>* post)
{
    // A null pointer means the spectrum is switched off, an empty vector that there is no data
    // yet. The post spectrum is a filled area, so it goes first and the pre spectrum's thin line
    // stays visible on top.
    if (post && !post->empty()) {
        const std::vector<QPointF> points = eqSpectrumPoints(g, *post);
        if (!points.empty()) {
            QLinearGradient fill(0, g.plot.top(), 0, g.plot.bottom());
            fill.setColorAt(0, QColor(80, 160, 255, 110));
            fill.setColorAt(1, QColor(40, 90, 160, 30));
            p.fillPath(eqSpectrumFill(g, points), fill);
        }
    }
    if (pre && !pre->empty()) {
        p.setPen(QPen(QColor(200, 210, 220, 70), 1));
        const std::vector<QPointF> points = eqSpectrumPoints(g, *pre);
        p.drawPolyline(points.data(), int(points.size()));
    }
}

void paintResponses(QPainter& p, const EqGeometry& g, const EqSettings& s, int selected, int hovered)
{
    // The whole equaliser's response is its output gain plus the sum of the
    // enabled bands' responses (what eqResponseDb adds up), so each band's
    // response is evaluated once a paint and the total summed from them.
    const std::vector<double> frequencies = eqResponseFrequencies(g);
    // Decibels add up: with an output gain of +2 and two bands giving +3 and −1 at some frequency,
    // the total there is +4. A disabled band is skipped below and adds neither a curve nor a share
    // of the total.
    std::vector<double> total(frequencies.size(), s.outputGain);
    std::vector<double> db(frequencies.size());
    for (std::size_t i = 0; i < s.bands.size(); ++i) {
        const EqBand& band = s.bands[i];
        if (!band.enabled)
            continue;
        for (std::size_t l = 0; l < frequencies.size(); ++l) {
            db[l] = eqBandResponseDb(band, frequencies[l]);
            total[l] += db[l];
        }
        const std::vector<QPointF> points = eqResponsePoints(g, db);
        const QColor colour = eqBandColour(int(i));
        const bool isSelected = int(i) == selected;
        if (isSelected || int(i) == hovered) {
            QPainterPath area = polyline(points);
            // The outline is closed along the 0 dB line, so a boost is filled down to that line
            // and a cut up to it.
            area.lineTo(g.plot.right(), g.dbToY(0));
            area.lineTo(g.plot.left(), g.dbToY(0));
            area.closeSubpath();
            p.fillPath(area, withAlpha(colour, isSelected ? 70 : 40));
        }
        p.setPen(QPen(withAlpha(colour, isSelected ? 220 : 120), 1.2));
        p.drawPolyline(points.data(), int(points.size()));
    }
    // With no bands and no output gain the total is a flat line at 0 dB, which is left out. Bands
    // that exist but are all disabled still give a line.
    if (s.bands.empty() && s.outputGain == 0)
        return;
    // A disabled equaliser still shows its curve, in grey instead of yellow.
    p.setPen(QPen(QColor(s.enabled ? "#FFE16B" : "#8A8F96"), 2.2));
    const std::vector<QPointF> points = eqResponsePoints(g, total);
    p.drawPolyline(points.data(), int(points.size()));
}

void paintHandles(QPainter& p, const EqGeometry& g, const EqSettings& s, int selected, const QFont& base)
{
    QFont number = base;
    number.setPixelSize(9);
    number.setWeight(QFont::Bold);
    p.setFont(number);
    // Follows the list order, so later handles cover earlier ones; hitTest searches the other way
    // round to match. Disabled bands keep a grey handle, which leaves them something to click when
    // they are to be switched on again.
    for (std::size_t i = 0; i < s.bands.size(); ++i) {
        const EqBand& band = s.bands[i];
        const QPointF at = g.handlePos(band);
        const QColor fill = band.enabled ? eqBandColour(int(i)) : QColor("#5C636B");
        const bool isSelected = int(i) == selected;
        p.setPen(isSelected ? QPen(Qt::white, 2) : QPen(fill.darker(160), 1));
        p.setBrush(fill);
        p.drawEllipse(at, 7, 7);
        p.setPen(QColor("#101317"));
        // Counts from 1, like the band number in the editor's panel.
        p.drawText(QRectF(at.x() - 7, at.y() - 7, 14, 14), Qt::AlignCenter, QString::number(i + 1));
    }
}

void paintInfoBox(QPainter& p, const EqGeometry& g, const EqBand& band, int index, const QFont& font)
{
    p.setFont(font);
    const QString text = eqBandInfoText(band);
    // Has to measure with the same font that draws the text, or the box would not fit it.
    const double textWidth = QFontMetricsF(font).horizontalAdvance(text);
    const QPointF at = g.handlePos(band);
    // Centres the box over the handle with 6 px of padding on each side, then keeps it inside the
    // plot. For a 100 px text and a handle at x = 40 the centred edge would be −16, so the box
    // starts at the plot's left edge, 36.
    const double left = std::min(std::max(at.x() - textWidth / 2 - 6, g.plot.left()), g.plot.right() - textWidth - 12);
    // The box is 18 px high and starts 30 px above the handle's centre, which leaves 12 px between
    // them, enough to clear the 7 px circle. Near the top edge it stops at the plot and may cover
    // the handle.
    const double top = std::max(at.y() - 30, g.plot.top());
    const QRectF box(left, top, textWidth + 12, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(10, 12, 15, 210));
    p.drawRoundedRect(box, 3, 3);
    p.setPen(eqBandColour(index));
    p.drawText(box, Qt::AlignCenter, text);
}

}  // namespace

EqGraph::EqGraph(QWidget* parent) : QWidget(parent), timer_(new QTimer(this))
{
    setMinimumSize(420, 220);
    // Without tracking, move events arrive only while a button is held, and neither the hover
    // highlight nor the cursor would follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    connect(timer_, &QTimer::timeout, this, &EqGraph::tick);
    timer_->start(33);
}

EqGraph::~EqGraph() = default;

void EqGraph::setSettings(const EqSettings& settings)
{
    // The selected, hovered and dragged indices stay as they are, so with a shorter list they can
    // point past its end until they are changed.
    settings_ = settings;
}

void EqGraph::setMeters(std::shared_ptr<StripMeters> meters)
{
    meters_ = std::move(meters);
}

void EqGraph::setRange(double range)
{
    range_ = range;
    update();
}

void EqGraph::setSpectra(std::vector<float> pre, std::vector<float> post)
{
    // With meters set, the next tick replaces whichever of these spectra is being shown.
    preSpectrum_ = std::move(pre);
    postSpectrum_ = std::move(post);
}

EqGeometry EqGraph::geometry() const
{
    // Built afresh on each call, so a resize or a new range takes effect without any cached
    // mapping to renew.
    return EqGeometry(width(), height(), range_);
}

void EqGraph::tick()
{
    // The timer keeps running while the widget is hidden; this return is what saves the work then.
    if (!meters_ || !isVisible())
        return;
    // Set again on each visible tick and never cleared here. The relaxed store orders no other
    // memory access.
    meters_->scopesEnabled.store(true, std::memory_order_relaxed);
    // A spectrum that is switched off is not fetched. Its last data stays in the member, and
    // paintGraph passes a null pointer to keep it off the screen.
    if (showPre)
        preSpectrum_ = meters_->preScope.spectrumDb();
    if (showPost)
        postSpectrum_ = meters_->postScope.spectrumDb();
    update();
}

void EqGraph::emitChanged()
{
    Q_EMIT changed(settings_);
}

void EqGraph::selectBand(int index)
{
    selected_ = index;
    update();
    Q_EMIT selectionChanged(index);
}

void EqGraph::addBand(QPointF point)
{
    const int index = addBandAt(settings_, geometry(), point);
    if (index < 0)
        return;
    // Treats the new band as picked up, so keeping the button down after the double-click drags it
    // straight on. lastPointer_ is needed as the starting point if Shift is held.
    dragged_ = index;
    lastPointer_ = point;
    // The band is already in settings_ at this point, so whoever handles selectionChanged can read
    // it. Listeners hear of the selection first and of the changed settings second.
    selectBand(index);
    emitChanged();
}

// The common path for edits by index: an index without a band changes nothing, emits nothing and
// returns false, which lets the callers leave out their own signal too.
bool EqGraph::changeBand(int index, const std::function<void(EqBand&)>& apply)
{
    if (!validBand(index))
        return false;
    apply(settings_.bands[std::size_t(index)]);
    update();
    emitChanged();
    return true;
}

void EqGraph::setBandTypeAt(int index, const std::string& type)
{
    // The band panel shows the new shape's controls at once.
    if (changeBand(index, [&type](EqBand& band) { setBandType(band, type); }))
        Q_EMIT selectionChanged(index);
}

void EqGraph::setBandSlopeAt(int index, int slope)
{
    if (changeBand(index, [slope](EqBand& band) { band.slope = slope; }))
        Q_EMIT selectionChanged(index);
}

void EqGraph::setBandEnabledAt(int index, bool enabled)
{
    changeBand(index, [enabled](EqBand& band) { band.enabled = enabled; });
}

void EqGraph::deleteBand(int index)
{
    if (!validBand(index))
        return;
    settings_.bands.erase(settings_.bands.begin() + index);
    // Every index after the deleted one now means a different band, so a drag or hover left in
    // place could act on the wrong one.
    dragged_ = hovered_ = -1;
    selectBand(-1);
    emitChanged();
}

void EqGraph::paintGraph(QPainter& p) const
{
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 0, height());
    background.setColorAt(0, QColor("#1B2027"));
    background.setColorAt(1, QColor("#0E1115"));
    p.fillRect(rect(), background);
    QFont small = font();
    small.setPixelSize(10);
    p.setFont(small);
    const EqGeometry g = geometry();
    paintGrid(p, g);

    // Curves can run past the display range, since dbToY does not limit them, and are cut off at
    // the plot here. The restore comes before the handles so that a handle or box at the edge is
    // drawn whole.
    p.save();
    p.setClipRect(g.plot);
    paintSpectra(p, g, showPre ? &preSpectrum_ : nullptr, showPost ? &postSpectrum_ : nullptr);
    paintResponses(p, g, settings_, selected_, hovered_);
    p.restore();

    paintHandles(p, g, settings_, selected_, small);
    // A hovered band takes precedence over the selected one, so values can be read without
    // changing the selection.
    const int info = validBand(hovered_) ? hovered_ : selected_;
    if (validBand(info))
        paintInfoBox(p, g, settings_.bands[std::size_t(info)], info, font());
    if (settings_.bands.empty()) {
        p.setFont(small);
        p.setPen(QColor("#7D8791"));
        p.drawText(g.plot, Qt::AlignCenter, QStringLiteral("Double-click to add a band"));
    }
}

void EqGraph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintGraph(painter);
}

void EqGraph::mousePressEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    const int hit = hitTest(at);
    if (event->button() == Qt::RightButton) {
        // Selecting first highlights the band the menu is about. A right-click on empty space
        // leaves the selection alone.
        if (hit >= 0)
            selectBand(hit);
        QMenu* menu = buildEqMenu(*this, hit, at);
        // exec returns only once the menu is closed. The menu has no parent, so it is deleted
        // here.
        menu->exec(event->globalPosition().toPoint());
        delete menu;
        return;
    }
    // Any other button picks up the band under the pointer. On empty space hit is −1, which clears
    // the selection as well.
    dragged_ = hit;
    if (hit >= 0)
        lastPointer_ = at;
    selectBand(hit);
}

void EqGraph::mouseReleaseEvent(QMouseEvent*)
{
    dragged_ = -1;
}

void EqGraph::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    // The index is checked on every move because setSettings may have put in a shorter list during
    // the drag.
    if (validBand(dragged_)) {
        EqBand& band = settings_.bands[std::size_t(dragged_)];
        QPointF target = at;
        // Without Shift the handle goes to the pointer itself. With Shift it moves from where it
        // is by 15 % of the pointer's last movement: 20 px of mouse travel aim 3 px further.
        if (event->modifiers() & Qt::ShiftModifier)
            target = geometry().handlePos(band) + 0.15 * (at - lastPointer_);
        // Updated with or without Shift, so that pressing Shift in mid-drag measures only the
        // movement since the last event. It has to follow the calculation above, which needs the
        // old position.
        lastPointer_ = at;
        dragBandTo(band, geometry(), target);
        update();
        // Sent for every move, so listeners get the settings continuously and not just at the
        // release.
        emitChanged();
        return;
    }
    const int hit = hitTest(at);
    // Repaints only when the pointer enters or leaves a handle, as move events arrive far more
    // often than that.
    if (hit != hovered_) {
        hovered_ = hit;
        update();
    }
    setCursor(hit >= 0 ? Qt::SizeAllCursor : Qt::CrossCursor);
}

void EqGraph::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    const int hit = hitTest(at);
    if (hit >= 0) {
        EqBand& band = settings_.bands[std::size_t(hit)];
        band.enabled = !band.enabled;
        update();
        emitChanged();
        return;
    }
    addBand(at);
}

void EqGraph::wheelEvent(QWheelEvent* event)
{
    int target = hitTest(event->position());
    // Away from any handle the wheel acts on the selected band, wherever the pointer is in the
    // graph.
    if (target < 0)
        target = selected_;
    if (!validBand(target)) {
        // With no band to change, the event is passed on, so that a parent which scrolls can use
        // it.
        event->ignore();
        return;
    }
    wheelBand(settings_.bands[std::size_t(target)], event->angleDelta().y());
    update();
    emitChanged();
    event->accept();
}

// Builds the menu for a band, or the one for the background when the index matches no band. The
// caller owns the result. The actions hold the graph by reference, but naming it as the context
// object ends their connections when it is destroyed.
QMenu* buildEqMenu(EqGraph& graph, int band, QPointF at)
{
    auto* menu = new QMenu;
    const int count = int(graph.settings().bands.size());
    if (band < 0 || band >= count) {
        QObject::connect(menu->addAction(QStringLiteral("Add Band Here")), &QAction::triggered, &graph,
                         [&graph, at] {
                             graph.addBand(at);
                             // addBand starts a drag, but after a menu choice no button is held
                             // and no release follows. Left running, the drag would pull the new
                             // band along with the next mouse move.
                             graph.endDrag();
                         });
        menu->addSeparator();
        QAction* pre = menu->addAction(QStringLiteral("Show Pre-EQ Spectrum"));
        pre->setCheckable(true);
        pre->setChecked(graph.showPre);
        QObject::connect(pre, &QAction::triggered, &graph, [&graph] {
            graph.showPre = !graph.showPre;
            graph.update();
        });
        QAction* post = menu->addAction(QStringLiteral("Show Post-EQ Spectrum"));
        post->setCheckable(true);
        post->setChecked(graph.showPost);
        QObject::connect(post, &QAction::triggered, &graph, [&graph] {
            graph.showPost = !graph.showPost;
            graph.update();
        });
        QMenu* ranges = menu->addMenu(QStringLiteral("Display Range"));
        for (const double range : kDisplayRanges) {
            QAction* action = ranges->addAction(QStringLiteral("±%1 dB").arg(range));
            action->setCheckable(true);
            action->setChecked(graph.range() == range);
            QObject::connect(action, &QAction::triggered, &graph, [&graph, range] { graph.setRange(range); });
        }
        return menu;
    }
    // Used only while the menu is being built. The actions capture the band's index instead, as a
    // reference into the list could dangle once the bands change; the graph checks the index again
    // when an action runs.
    const EqBand& current = graph.settings().bands[std::size_t(band)];
    for (const EqTypeRow& row : kEqTypes) {
        QAction* action = menu->addAction(QString::fromLatin1(row.shown));
        action->setCheckable(true);
        action->setChecked(current.type == row.name);
        QObject::connect(action, &QAction::triggered, &graph,
                         [&graph, band, type = std::string(row.name)] { graph.setBandTypeAt(band, type); });
    }
    // Goes by the type at the time of opening, so a band just turned into a cut offers its slopes
    // the next time the menu opens.
    if (eqTypeIsCut(current.type)) {
        QMenu* slopes = menu->addMenu(QStringLiteral("Slope"));
        for (const int slope : kEqSlopes) {
            QAction* action = slopes->addAction(QStringLiteral("%1 dB/oct").arg(slope));
            action->setCheckable(true);
            action->setChecked(current.slope == slope);
            QObject::connect(action, &QAction::triggered, &graph,
                             [&graph, band, slope] { graph.setBandSlopeAt(band, slope); });
        }
    }
    menu->addSeparator();
    QAction* enabled = menu->addAction(QStringLiteral("Enabled"));
    enabled->setCheckable(true);
    enabled->setChecked(current.enabled);
    QObject::connect(enabled, &QAction::triggered, &graph,
                     [&graph, band](bool on) { graph.setBandEnabledAt(band, on); });
    QObject::connect(menu->addAction(QStringLiteral("Delete Band")), &QAction::triggered, &graph,
                     [&graph, band] { graph.deleteBand(band); });
    return menu;
}

}  // namespace kvn
