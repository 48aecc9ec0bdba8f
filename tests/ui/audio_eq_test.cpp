// The equaliser page: the graph's arithmetic and band edits as plain
// functions, the graph's mouse, wheel and menu, its painting, and the
// editor's band panel over a getter and setter of the test's own.
#include "audio/equaliser.h"
#include "audio/strip_meters.h"
#include "ui/audiomixer/eq_bands.h"
#include "ui/audiomixer/eq_editor.h"
#include "ui/audiomixer/eq_graph.h"
#include "ui/audiomixer/eq_paths.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace kvn {
namespace {

// Drives the equaliser from its plain functions up to the whole editor, with the graph at one
// fixed size so that plot coordinates are known. Graph wraps an EqGraph and records what its
// changed and selectionChanged signals carry; Editor wraps an EqEditor around a settings record
// and counts the writes to it. Mouse and wheel events are sent directly to the widgets, mostly at
// points obtained from the graph's own frequency and dB mapping. The tests then look at the
// resulting settings, the recorded signals, the pixels of a grabbed image or the state of the
// panel.
constexpr int kWidth = 1000;
constexpr int kHeight = 400;

EqBand band(const char* type, double freq, double gain = 0, double q = 0.71, int slope = 12)
{
    EqBand b;
    b.type = type;
    b.freq = freq;
    b.gain = gain;
    b.q = q;
    b.slope = slope;
    return b;
}

void send(QWidget& w, QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Qt keeps the button that caused an event apart from the buttons held during it. A press
    // states both, a release names its button with none held, and a move has no causing button but
    // carries the given one as held. A MouseMove sent with the default argument is therefore a
    // left drag.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton : button;
    QMouseEvent event(type, at, w.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button,
                      type == QEvent::MouseMove && button != Qt::NoButton ? button : held, modifiers);
    QApplication::sendEvent(&w, &event);
}

bool wheel(QWidget& w, QPointF at, int delta)
{
    QWheelEvent event(at, w.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // A new event counts as accepted. It is ignored first so that the return value tells whether
    // the widget took it; false means that it would pass on to a parent.
    event.ignore();
    QApplication::sendEvent(&w, &event);
    return event.isAccepted();
}

QAction* action(QMenu* menu, const QString& text)
{
    // Searches depth first through submenus and returns the first match, so the title of a
    // submenu, such as Slope, is found as well as its entries. The text must match exactly; null
    // means no such entry.
    for (QAction* a : menu->actions()) {
        if (a->text() == text)
            return a;
        if (a->menu())
            if (QAction* inner = action(a->menu(), text))
                return inner;
    }
    return nullptr;
}

struct Graph {
    Graph()
    {
        graph.resize(kWidth, kHeight);
        QObject::connect(&graph, &EqGraph::changed, [this](const EqSettings& s) { changes.push_back(s); });
        QObject::connect(&graph, &EqGraph::selectionChanged, [this](int i) { selections.push_back(i); });
    }
    // Uses the mapping as it is at the call, so a point taken before setRange no longer stands for
    // the same dB value afterwards.
    QPointF at(double hz, double db) const { return {graph.freqToX(hz), graph.dbToY(db)}; }
    void doubleClick(QPointF p) { send(graph, QEvent::MouseButtonDblClick, p); }

    EqGraph graph;
    std::vector<EqSettings> changes;
    std::vector<int> selections;
};

TEST(EqBands, TypesColoursAndInformationTexts)
{
    EXPECT_TRUE(eqTypeHasGain("TiltShelf"));
    EXPECT_FALSE(eqTypeHasGain("Notch"));
    EXPECT_FALSE(eqTypeHasGain("Wobble"));
    EXPECT_EQ(eqTypeShownName("BandPass"), "Band Pass");
    EXPECT_EQ(eqTypeShownName("Wobble"), "Bell");
    EXPECT_EQ(eqBandColour(2).name(), "#f5e447");
    EXPECT_EQ(eqBandColour(10), eqBandColour(2));

    struct Case {
        EqBand band;
        QString text;
    };
    const Case cases[] = {
        {band("Bell", 1000, 3, 1.0), "Bell  1.00k Hz  +3.0 dB  Q 1.00"},
        {band("Bell", 1000, -6, 1.0), "Bell  1.00k Hz  -6.0 dB  Q 1.00"},
        {band("LowCut", 25, 0, 0.71, 48), "Low Cut  25 Hz  48 dB/oct"},
        {band("Notch", 440.4, 5, 2), "Notch  440 Hz  Q 2.00"},
        {band("Wobble", 12500, 2, 0.5), "Bell  12.50k Hz  Q 0.50"},  // unknown types have no gain
    };
    for (const Case& c : cases)
        EXPECT_EQ(eqBandInfoText(c.band), c.text);
}

TEST(EqBands, GeometryMapsThreeDecadesAndTheRange)
{
    const EqGeometry g(kWidth, kHeight, 24);
    // The margins are 36 left, 8 top, 30 right and 20 bottom, which leaves a plot of 1000 - 66 =
    // 934 px by 400 - 28 = 372 px.
    EXPECT_EQ(g.plot, QRectF(36, 8, kWidth - 66, kHeight - 28));
    EXPECT_DOUBLE_EQ(g.freqToX(20), g.plot.left());
    EXPECT_DOUBLE_EQ(g.freqToX(20000), g.plot.right());
    EXPECT_DOUBLE_EQ(g.freqToX(5), g.plot.left());
    EXPECT_NEAR(g.xToFreq(g.freqToX(1000)), 1000, 1e-9);
    EXPECT_DOUBLE_EQ(g.xToFreq(0), 20);
    EXPECT_DOUBLE_EQ(g.yToDb(g.dbToY(-6)), -6);
    // yToDb limits its result to the range, whereas dbToY lets values outside it fall beyond the
    // plot, as the ±12 dB checks below show. A curve can thus leave the plot while a pointer
    // position still reads as a value inside the range.
    EXPECT_DOUBLE_EQ(g.yToDb(0), 24) << "limited to the range";
    EXPECT_DOUBLE_EQ(g.spectrumY(0), g.plot.top());
    EXPECT_DOUBLE_EQ(g.spectrumY(-200), g.plot.bottom());

    // ±6: the ±6 dB lines on the plot's edges, ±12 outside it.
    const EqGeometry narrow(kWidth, kHeight, 6);
    EXPECT_DOUBLE_EQ(narrow.dbToY(6), narrow.plot.top());
    EXPECT_DOUBLE_EQ(narrow.dbToY(-6), narrow.plot.bottom());
    EXPECT_LT(narrow.dbToY(12), narrow.plot.top());
    EXPECT_GT(narrow.dbToY(-12), narrow.plot.bottom());

    // Handles: a Tilt Shelf at half its gain, types without gain on 0 dB;
    // overlapping handles pick the later band.
    EqSettings s;
    // The three bands share a frequency. The Tilt Shelf's 12 dB is halved to 6 dB, so its handle
    // lies exactly under that of the Bell at 6 dB, and the hit has to go to index 2 rather than 0.
    s.bands = {band("TiltShelf", 1000, 12), band("Notch", 1000, 9), band("Bell", 1000, 6)};
    EXPECT_DOUBLE_EQ(g.handlePos(s.bands[0]).y(), g.dbToY(6));
    EXPECT_DOUBLE_EQ(g.handlePos(s.bands[1]).y(), g.dbToY(0));
    EXPECT_EQ(g.hitTest(s, g.handlePos(s.bands[2])), 2);
    EXPECT_EQ(g.hitTest(s, g.handlePos(s.bands[1]) + QPointF(0, 9)), 1) << "9 px still hit";
    EXPECT_EQ(g.hitTest(s, g.handlePos(s.bands[1]) + QPointF(0, 9.5)), -1);
}

TEST(EqBands, EditsOfTheMouse)
{
    const EqGeometry g(kWidth, kHeight, 24);
    struct Add {
        QPointF at;
        const char* type;
        double freq, gain, q;
    };
    // The frequency picks the type: a cut near either end of the scale, a Bell in between. A cut
    // takes no gain from the pointer, so a height of 10 dB turns into 0. At x 2 the frequency is
    // limited to 20 Hz, which makes a Low Cut.
    const Add adds[] = {
        {{g.freqToX(25), g.dbToY(10)}, "LowCut", 25, 0, 0.71},
        {{g.freqToX(18000), g.dbToY(10)}, "HighCut", 18000, 0, 0.71},
        {{g.freqToX(1000), g.dbToY(18)}, "Bell", 1000, 18, 1.0},
        {{2, g.dbToY(0)}, "LowCut", 20, 0, 0.71},  // left of the plot
    };
    for (const Add& a : adds) {
        EqSettings s;
        ASSERT_EQ(addBandAt(s, g, a.at), 0);
        EXPECT_TRUE(s.enabled) << "a first band switches the equaliser on";
        const EqBand& b = s.bands[0];
        EXPECT_EQ(b.type, a.type);
        EXPECT_NEAR(b.freq, a.freq, 0.5);
        EXPECT_DOUBLE_EQ(b.gain, a.gain);
        EXPECT_DOUBLE_EQ(b.q, a.q);
        EXPECT_EQ(b.slope, 12);
    }
    EqSettings full;
    full.bands.assign(kMaxEqBands, band("Bell", 500));
    EXPECT_EQ(addBandAt(full, g, g.handlePos(band("Bell", 2000))), -1);
    EXPECT_EQ(full.bands.size(), std::size_t(kMaxEqBands));

    EqBand tilt = band("TiltShelf", 300, 0);
    // The handle is drawn at half the gain, so the drag doubles the pointer's 6 dB to 12;
    // otherwise the handle would not stay under the pointer.
    dragBandTo(tilt, g, {g.freqToX(300), g.dbToY(6)});
    EXPECT_DOUBLE_EQ(tilt.gain, 12.0);
    EqBand notch = band("Notch", 300, 0);
    dragBandTo(notch, g, {g.freqToX(440), g.dbToY(6)});
    EXPECT_NEAR(notch.freq, 440, 0.05);
    EXPECT_EQ(notch.gain, 0) << "a type without gain moves in frequency only";

    struct Wheel {
        EqBand band;
        int delta;
        int slope;
        double q;
    };
    // A notch of 120 multiplies q by 1.12: 0.71 becomes 0.7952. Two notches would take 39 to 48.9,
    // which is held at 40, and four down would take 0.03 to 0.019, held at 0.025. Cut types step
    // through a list of slopes instead and leave q alone. A slope outside the list counts as lying
    // just past its end, so both directions land on 48.
    const Wheel wheels[] = {
        {band("Bell", 1000, 0, 0.71), 120, 12, 0.7952},
        {band("Bell", 1000, 0, 39), 240, 12, 40},
        {band("Bell", 1000, 0, 0.03), -480, 12, 0.025},
        {band("LowCut", 30, 0, 0.71, 12), 120, 18, 0.71},
        {band("LowCut", 30, 0, 0.71, 12), -120, 6, 0.71},
        {band("HighCut", 30, 0, 0.71, 48), 120, 48, 0.71},
        {band("HighCut", 30, 0, 0.71, 7), -120, 48, 0.71},  // one past the end, stepped down
        {band("HighCut", 30, 0, 0.71, 7), 120, 48, 0.71},
    };
    for (const Wheel& w : wheels) {
        EqBand b = w.band;
        wheelBand(b, w.delta);
        EXPECT_EQ(b.slope, w.slope) << w.band.type << " " << w.band.slope;
        EXPECT_NEAR(b.q, w.q, 1e-9) << w.band.type << " " << w.band.q;
    }
    EqBand bell = band("Bell", 1000, 4);
    setBandType(bell, "LowCut");
    EXPECT_EQ(bell.gain, 0);
    EqBand shelf = band("LowShelf", 1000, 4);
    setBandType(shelf, "HighShelf");
    EXPECT_EQ(shelf.gain, 4);
}

TEST(EqGraph, MouseAddsSelectsDragsAndSwitchesBands)
{
    Graph g;
    EqSettings off;
    g.graph.setSettings(off);
    // A bare double-click event, without the press and release that come first with a real mouse.
    // It adds the band, switches the equaliser on, selects the band and starts a drag, with a
    // single changed signal.
    g.doubleClick(g.at(1000, -6));
    ASSERT_EQ(g.graph.settings().bands.size(), 1u);
    EXPECT_TRUE(g.graph.settings().enabled);
    EXPECT_EQ(g.graph.selected(), 0);
    EXPECT_EQ(g.graph.dragged(), 0) << "the new band follows the held button";
    EXPECT_EQ(g.selections, std::vector<int>{0});
    ASSERT_EQ(g.changes.size(), 1u);
    EXPECT_DOUBLE_EQ(g.changes[0].bands[0].gain, -6);

    // Dragging on with the button held, fine with Shift.
    send(g.graph, QEvent::MouseMove, g.at(2000, 3));
    EXPECT_NEAR(g.graph.settings().bands[0].freq, 2000, 0.1);
    EXPECT_DOUBLE_EQ(g.graph.settings().bands[0].gain, 3);
    const QPointF handle = g.graph.handlePos(g.graph.settings().bands[0]);
    // With Shift the handle covers 0.15 of the pointer's way, so 100 px up moves it 15 px. Its old
    // position is taken beforehand because the band changes with the move.
    send(g.graph, QEvent::MouseMove, g.at(2000, 3) + QPointF(0, -100), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_NEAR(g.graph.dbToY(g.graph.settings().bands[0].gain), handle.y() - 15, 0.3);
    send(g.graph, QEvent::MouseButtonRelease, g.at(2000, 3));
    EXPECT_EQ(g.graph.dragged(), -1);

    // A double-click on a handle switches the band and adds none.
    const std::size_t changes = g.changes.size();
    g.doubleClick(g.graph.handlePos(g.graph.settings().bands[0]));
    EXPECT_EQ(g.graph.settings().bands.size(), 1u);
    EXPECT_FALSE(g.graph.settings().bands[0].enabled);
    EXPECT_EQ(g.changes.size(), changes + 1);

    // A press away from handles clears the selection.
    send(g.graph, QEvent::MouseButtonPress, g.at(100, -20));
    EXPECT_EQ(g.graph.selected(), -1);
    EXPECT_EQ(g.selections.back(), -1);

    // The wheel: over a band, else the selected one; else it passes on.
    EXPECT_FALSE(wheel(g.graph, g.at(100, -20), 120)) << "nothing selected: the view scrolls";
    EqSettings bell;
    bell.bands = {band("Bell", 1000, 0, 0.71)};
    g.graph.setSettings(bell);
    EXPECT_TRUE(wheel(g.graph, g.at(1000, 0), 120));
    EXPECT_NEAR(g.graph.settings().bands[0].q, 0.7952, 1e-9);
}

TEST(EqGraph, MenusOfEmptySpaceAndOfABand)
{
    Graph g;
    EqSettings s;
    s.bands = {band("Bell", 1000, 6), band("LowCut", 40)};
    g.graph.setSettings(s);

    std::unique_ptr<QMenu> empty(buildEqMenu(g.graph, -1, g.at(3000, 6)));
    EXPECT_EQ(action(empty.get(), "Slope"), nullptr);
    ASSERT_TRUE(action(empty.get(), "±24 dB"));
    EXPECT_TRUE(action(empty.get(), "±24 dB")->isChecked());
    action(empty.get(), "±6 dB")->trigger();
    EXPECT_EQ(g.graph.range(), 6);
    action(empty.get(), "Show Pre-EQ Spectrum")->trigger();
    EXPECT_FALSE(g.graph.showPre);
    action(empty.get(), "Add Band Here")->trigger();
    ASSERT_EQ(g.graph.settings().bands.size(), 3u);
    // Unlike the double-click, a menu choice leaves no button held whose release could end a drag,
    // so the band is just selected.
    EXPECT_EQ(g.graph.dragged(), -1) << "the menu's band is not dragged";
    EXPECT_EQ(g.graph.selected(), 2);

    std::unique_ptr<QMenu> bellMenu(buildEqMenu(g.graph, 0, {}));
    EXPECT_EQ(action(bellMenu.get(), "Slope"), nullptr) << "Slope only for the cut types";
    EXPECT_TRUE(action(bellMenu.get(), "Bell")->isChecked());
    action(bellMenu.get(), "Notch")->trigger();
    EXPECT_EQ(g.graph.settings().bands[0].type, "Notch");
    EXPECT_EQ(g.graph.settings().bands[0].gain, 0);
    EXPECT_EQ(g.selections.back(), 0);

    std::unique_ptr<QMenu> cutMenu(buildEqMenu(g.graph, 1, {}));
    ASSERT_TRUE(action(cutMenu.get(), "Slope"));
    EXPECT_TRUE(action(cutMenu.get(), "12 dB/oct")->isChecked());
    action(cutMenu.get(), "36 dB/oct")->trigger();
    EXPECT_EQ(g.graph.settings().bands[1].slope, 36);
    // Band 1 is selected first so that the deletion has a selection to clear.
    g.graph.selectBand(1);
    action(cutMenu.get(), "Delete Band")->trigger();
    EXPECT_EQ(g.graph.settings().bands.size(), 2u);
    EXPECT_EQ(g.graph.selected(), -1);
    EXPECT_EQ(g.selections.back(), -1);
    // The menu of a band deleted meanwhile changes nothing.
    std::unique_ptr<QMenu> stale(buildEqMenu(g.graph, 1, {}));
    // The stale menu was built for index 1 of two bands. This leaves one band, so both entries
    // triggered below refer to an index past the end and must do nothing.
    g.graph.deleteBand(1);
    action(stale.get(), "Delete Band")->trigger();
    action(stale.get(), "Enabled")->trigger();
    EXPECT_EQ(g.graph.settings().bands.size(), 1u);
}

TEST(EqGraph, PaintsCurvesSpectraAndTheHint)
{
    Graph g;
    g.graph.setSettings(EqSettings{});
    QImage hint = g.graph.grab().toImage();
    const EqGeometry geo = g.graph.geometry();
    int hintPixels = 0;
    for (int x = int(geo.plot.center().x()) - 60; x < geo.plot.center().x() + 60; ++x)
        for (int y = int(geo.plot.center().y()) - 6; y < geo.plot.center().y() + 6; ++y)
            hintPixels += hint.pixelColor(x, y).red() > 100;
    EXPECT_GT(hintPixels, 20) << "\"Double-click to add a band\"";

    // A +12 dB bell at ±6: the total curve stops at the plot's top edge.
    EqSettings s;
    s.enabled = true;
    s.bands = {band("Bell", 1000, 12, 1.0)};
    g.graph.setSettings(s);
    g.graph.setRange(6);
    const QImage clipped = g.graph.grab().toImage();
    const int x = int(g.graph.freqToX(1000));
    const QColor yellow("#FFE16B");
    auto near = [](QColor a, QColor b, int t) {
        return std::abs(a.red() - b.red()) <= t && std::abs(a.green() - b.green()) <= t &&
               std::abs(a.blue() - b.blue()) <= t;
    };
    const auto yellowRows = [&](int column) {
        int rows = 0;
        for (int y = 0; y < kHeight; ++y)
            rows += near(clipped.pixelColor(column, y), yellow, 40);
        return rows;
    };
    // A curve held at the edge instead of cut off would leave yellow pixels in this column. The
    // column at 200 Hz, checked next, shows that the curve is drawn in this yellow; without that,
    // zero rows would prove nothing.
    EXPECT_EQ(yellowRows(x), 0) << "the curve is cut off at the plot's top edge";
    const int x200 = int(g.graph.freqToX(200));
    // x200 is cut to a whole pixel, so the frequency is taken back from that pixel before the
    // response is computed. This keeps the expected row in step with the column.
    EXPECT_TRUE(near(clipped.pixelColor(x200, int(std::lround(g.graph.dbToY(eqResponseDb(s, g.graph.xToFreq(x200)))))),
                     yellow, 40));

    // The post-EQ spectrum: a peak at 1 kHz fills that column highest.
    std::vector<float> spectrum(SpectrumScope::kBins, -120.0f);
    // Bins are 48000 / 4096 = 11.72 Hz apart, so 1000 Hz falls at 85.33 and is rounded to bin 85,
    // at 996.1 Hz. The x expected below is that of the bin, not of 1 kHz.
    const int bin = int(std::lround(1000.0 / (48000.0 / 4096)));
    spectrum[std::size_t(bin)] = -6.0f;
    const std::vector<QPointF> points = eqSpectrumPoints(geo, spectrum);
    const auto top = std::min_element(points.begin(), points.end(),
                                      [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
    EXPECT_NEAR(top->x(), geo.freqToX(bin * 48000.0 / 4096), 0.01);
    // Neighbouring points keep at least 1.5 px between them, so bins that lie closer do not each
    // get a point. The last point is exempt and may come nearer to the one before it.
    for (std::size_t i = 1; i < points.size(); ++i)
        ASSERT_GE(points[i].x() - points[i - 1].x(), i + 1 == points.size() ? 0.0 : 1.5);
    // One point per pixel of width with both edges included: 934 + 1.
    EXPECT_EQ(eqResponsePoints(geo, [](double) { return 0.0; }).size(), std::size_t(kWidth - 66 + 1));

    // No meters: a tick changes nothing; with meters it asks for the scopes.
    g.graph.show();
    g.graph.tick();
    auto meters = std::make_shared<StripMeters>();
    g.graph.setMeters(meters);
    g.graph.tick();
    EXPECT_TRUE(meters->scopesEnabled.load());
}

// An editor over a record of the test's own.
struct Editor {
    explicit Editor(EqSettings s) : stored(std::move(s))
    {
        // The getter hands out a copy, and the setter replaces the record and counts the write.
        // Both hold this, so an Editor must stay where it was built.
        editor = std::make_unique<EqEditor>([this] { return stored; },
                                            [this](const EqSettings& s) {
                                                stored = s;
                                                ++writes;
                                            },
                                            nullptr);
        editor->resize(900, 420);
    }
    template <class T>
    T* named(const char* name) const { return editor->findChild<T*>(name); }
    QCheckBox* enable() const { return named<QCheckBox>("eqEnable"); }
    QCheckBox* on() const { return named<QCheckBox>("eqBandOn"); }
    QComboBox* shape() const { return named<QComboBox>("eqShape"); }
    QComboBox* slope() const { return named<QComboBox>("eqSlope"); }
    QDoubleSpinBox* freq() const { return named<QDoubleSpinBox>("eqFrequency"); }
    QDoubleSpinBox* gain() const { return named<QDoubleSpinBox>("eqGain"); }
    QDoubleSpinBox* output() const { return named<QDoubleSpinBox>("eqOutput"); }
    QLabel* label() const
    {
        // The text is either "No band selected" or of the form "Band 3", hence both spellings. The
        // first matching label wins, and null means there is none.
        for (QLabel* l : editor->findChildren<QLabel*>())
            if (l->text().contains("Band") || l->text().contains("band"))
                return l;
        return nullptr;
    }
    QPushButton* button(const QString& text) const
    {
        for (QPushButton* b : editor->findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    void select(int i) { editor->graph()->selectBand(i); }

    // Declared before editor and so destroyed after it, because the editor's callbacks reach into
    // this record.
    EqSettings stored;
    int writes = 0;
    std::unique_ptr<EqEditor> editor;
};

TEST(EqEditor, LoadsWithoutWritingAndShowsTheSelectedBand)
{
    EqSettings s;
    s.enabled = true;
    s.outputGain = -3;
    s.bands = {band("Bell", 100, 2), band("Wobble", 300, 3, 2, 7), band("Bell", 440, 4, 1.5)};
    Editor e(s);
    EXPECT_EQ(e.writes, 0) << "loading writes nothing";
    EXPECT_TRUE(e.enable()->isChecked());
    EXPECT_EQ(e.output()->value(), -3);
    EXPECT_EQ(e.label()->text(), "No band selected");
    EXPECT_FALSE(e.shape()->isEnabled());
    EXPECT_FALSE(e.freq()->isEnabled());
    EXPECT_FALSE(e.button("Delete")->isEnabled());

    e.select(2);
    // The label counts from 1 while the graph's index counts from 0; the dot has the colour of
    // eqBandColour(2).
    EXPECT_EQ(e.label()->text(), "<span style='color:#f5e447'>●</span> Band 3");
    EXPECT_EQ(e.freq()->value(), 440);
    EXPECT_EQ(e.gain()->value(), 4);
    EXPECT_TRUE(e.gain()->isEnabled());
    EXPECT_FALSE(e.slope()->isEnabled());
    // Selecting a band fills the boxes from code, which must not come back as an edit.
    EXPECT_EQ(e.writes, 0);

    // An unknown type and slope show as Bell and 6 dB/oct and are kept.
    e.select(1);
    EXPECT_EQ(e.shape()->currentText(), "Bell");
    EXPECT_EQ(e.slope()->currentText(), "6 dB/oct");
    EXPECT_EQ(e.writes, 0);
    // An edit of one box has to change that field alone. Writing the whole panel back would turn
    // Wobble into Bell and its slope of 7 into the 6 dB/oct shown.
    e.freq()->setValue(350);
    EXPECT_EQ(e.stored.bands[1].type, "Wobble");
    EXPECT_EQ(e.stored.bands[1].slope, 7);
    EXPECT_EQ(e.stored.bands[1].freq, 350);
}

TEST(EqEditor, PanelEditsResetAndDelete)
{
    EqSettings s;
    s.bands = {band("Bell", 1000, 4), band("Bell", 2000, 2)};
    Editor e(s);
    e.select(0);
    // Low Cut for a +4 dB bell: gain 0, the gain box off, the slope list on.
    e.shape()->activated(3);
    EXPECT_EQ(e.stored.bands[0].type, "LowCut");
    EXPECT_EQ(e.stored.bands[0].gain, 0);
    EXPECT_EQ(e.gain()->value(), 0);
    EXPECT_FALSE(e.gain()->isEnabled());
    EXPECT_TRUE(e.slope()->isEnabled());
    e.slope()->activated(5);
    EXPECT_EQ(e.stored.bands[0].slope, 48);
    e.freq()->setValue(440);
    EXPECT_EQ(e.editor->graph()->settings().bands[0].freq, 440) << "the handle moves at once";
    e.on()->click();
    EXPECT_FALSE(e.stored.bands[0].enabled);

    e.button("Delete")->click();
    ASSERT_EQ(e.stored.bands.size(), 1u);
    EXPECT_EQ(e.stored.bands[0].freq, 2000) << "only the selected band goes";
    EXPECT_EQ(e.label()->text(), "No band selected");
    const int writes = e.writes;
    // Setting a value from code works on a disabled box too, so it is up to the editor to drop the
    // edit when no band is selected.
    e.freq()->setValue(300);
    EXPECT_EQ(e.writes, writes) << "no band selected: no edit";

    e.output()->setValue(5);
    EXPECT_EQ(e.stored.outputGain, 5);
    e.select(0);
    e.button("Reset")->click();
    EXPECT_TRUE(e.stored.bands.empty());
    EXPECT_EQ(e.stored.outputGain, 0);
    EXPECT_FALSE(e.stored.enabled) << "Reset keeps the switch";
    EXPECT_EQ(e.output()->text(), "0.00 dB");
    EXPECT_EQ(e.label()->text(), "No band selected");

    // A double-click on the empty graph with the equaliser off ticks Enable EQ.
    EXPECT_FALSE(e.enable()->isChecked());
    EqGraph* graph = e.editor->graph();
    // The event runs through the whole chain: the graph adds a band and turns the equaliser on,
    // the editor writes that to the record, and the check box follows.
    send(*graph, QEvent::MouseButtonDblClick, {graph->freqToX(1000), graph->dbToY(-6)});
    EXPECT_TRUE(e.enable()->isChecked());
    EXPECT_TRUE(e.stored.enabled);
    ASSERT_EQ(e.stored.bands.size(), 1u);
    EXPECT_EQ(e.label()->text(), "<span style='color:#ff5a5a'>●</span> Band 1");
}

TEST(EqSettingsReading, BadBandsAreReadSafely)
{
    // The older form: ten graphic-EQ gains; 25 stored bands are all kept and
    // the mouse adds none; unknown types respond as a pass-through.
    EqSettings older;
    // Plain numbers stand where band objects are expected; each still becomes a band, so ten are
    // read.
    older.read(nlohmann::json::parse(R"({"enabled":true,"bands":[1,2,3,4,5,6,7,8,9,10]})"));
    EXPECT_EQ(older.bands.size(), 10u);
    nlohmann::json many = {{"bands", nlohmann::json::array()}};
    for (int i = 0; i < 25; ++i)
        many["bands"].push_back({{"type", "Bell"}, {"freq", 100 + i}, {"gain", 1}});
    EqSettings stored;
    stored.read(many);
    ASSERT_EQ(stored.bands.size(), 25u);
    const EqGeometry g(kWidth, kHeight, 24);
    // The limit of kMaxEqBands holds for adding, not for reading: 25 stored bands stay, but a
    // further one is refused.
    EXPECT_EQ(addBandAt(stored, g, {g.freqToX(5000), g.dbToY(0)}), -1);
    Graph graph;
    graph.graph.setSettings(stored);
    EXPECT_FALSE(graph.graph.grab().isNull());
    // Even at its own centre frequency with 6 dB set, the unknown type gives 0 dB.
    EXPECT_EQ(eqBandResponseDb(band("Wobble", 1000, 6), 1000), 0);
}

}  // namespace
}  // namespace kvn
