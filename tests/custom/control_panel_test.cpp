// The control panel and its drawn controls under synthetic mouse and wheel
// events, on an input of the process-wide store with controls of the
// user's own: what a drag sends, where the widgets go, and that showing a
// stored value never disturbs what the operator is doing.
#include "one_custom_input.h"
#include "model/store.h"
#include "sources/custom/control_widgets.h"
#include "sources/custom/custom_hub.h"
#include "sources/custom/custom_params.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn::custom {
namespace {

// Press and move both report the left button as held, even for a move sent after a release. A
// widget that ignores such a move must therefore go by its own record of the press. sendEvent
// delivers at once, so the effect can be checked on the next line.
void mouse(QWidget* w, QEvent::Type type, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, w->mapToGlobal(at), Qt::LeftButton, held, modifiers);
    QApplication::sendEvent(w, &event);
}

// A delta of 120 is one notch of an ordinary wheel.
void wheel(QWidget* w, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWheelEvent event(QPointF(10, 10), w->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

TEST(Knob, DragsWheelsAndResets)
{
    KnobW knob(nullptr);
    // Outside 0..1, so a drag that sends nothing can't pass for one that sent a proper value.
    double sent = -1;
    QObject::connect(&knob, &KnobW::moved, [&](double n) { sent = n; });
    struct Case {
        Qt::KeyboardModifiers modifiers;
        double dy;
        double want;
    };
    // Up is more, and 160 pixels cover the whole range: 0.25 + 80/160 = 0.75. With Shift it takes
    // 800: 0.25 + 80/800 = 0.35. The long drags would give -2.25 and 2.75 and are held at the
    // ends.
    for (const Case& c : {Case{Qt::NoModifier, -80, 0.75}, Case{Qt::ShiftModifier, -80, 0.35},
                          Case{Qt::NoModifier, 400, 0.0}, Case{Qt::NoModifier, -400, 1.0}}) {
        knob.norm = 0.25;
        mouse(&knob, QEvent::MouseButtonPress, {29, 29});
        // The pointer also goes 6 pixels to the right, which must not count.
        mouse(&knob, QEvent::MouseMove, {35, 29 + c.dy}, c.modifiers);
        EXPECT_NEAR(knob.norm, c.want, 1e-9) << c.dy;
        EXPECT_NEAR(sent, c.want, 1e-9);
        mouse(&knob, QEvent::MouseButtonRelease, {35, 29 + c.dy});
        EXPECT_FALSE(knob.dragging);
    }
    knob.norm = 0.5;
    // One notch is 0.02, or 0.005 with Shift: 0.5 to 0.52, then back to 0.515.
    wheel(&knob, 120);
    EXPECT_NEAR(knob.norm, 0.52, 1e-9);
    wheel(&knob, -120, Qt::ShiftModifier);
    EXPECT_NEAR(knob.norm, 0.515, 1e-9);
    knob.defaultNorm = 0.1;
    // A double click goes to defaultNorm and sends it, without starting a drag.
    mouse(&knob, QEvent::MouseButtonDblClick, {29, 29});
    EXPECT_EQ(sent, 0.1);
    mouse(&knob, QEvent::MouseMove, {29, 0});  // no button held since: no drag
    EXPECT_EQ(knob.norm, 0.1);
}

TEST(Pad, FollowsThePointerWithinItsArea)
{
    XYPad pad(nullptr);
    std::pair<double, double> sent{-1, -1};
    QObject::connect(&pad, &XYPad::moved, [&](double x, double y) { sent = {x, y}; });
    // The area is 114 pixels wide and high inside a border of 1. A quarter across and at the
    // bottom edge gives 0.25 and 1, so y grows downwards.
    mouse(&pad, QEvent::MouseButtonPress, {1 + 0.25 * 114, 1 + 114});
    EXPECT_EQ(sent, std::pair(0.25, 1.0));
    // Far outside to the left and below; each axis is held at its own end while the drag goes on.
    mouse(&pad, QEvent::MouseMove, {-50, 300});
    EXPECT_EQ(sent, std::pair(0.0, 1.0));
    mouse(&pad, QEvent::MouseButtonRelease, {-50, 300});
    // The middle of the pad would send about 0.5 for both, so the unchanged pair shows that the
    // release ended the drag.
    mouse(&pad, QEvent::MouseMove, {58, 58});
    EXPECT_EQ(sent, std::pair(0.0, 1.0));
}

class Panel : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::showOneCustomInput(key);
    }
    // The Hub is process-wide and keeps its record by key, apart from the store, so both have to
    // be cleared for the next test.
    void TearDown() override
    {
        test::emptyShow();
        Hub::instance().forget(key);
    }
    void controls(const char* json) { patch(key, Json{{"controls", Json::parse(json)}}, true); }
    Json stored(const char* name) { return customParams(key)["values"][name]; }
    // Where each dial sits: (row, column) in its grid, in the order built.
    static std::vector<std::pair<int, int>> dialCells(QWidget* panel)
    {
        std::vector<std::pair<int, int>> cells;
        for (QGridLayout* grid : panel->findChildren<QGridLayout*>())
            for (int i = 0; i < grid->count(); ++i) {
                QWidget* w = grid->itemAt(i)->widget();
                // Items without a widget are skipped, and so are cells that hold neither a knob
                // nor a pad.
                if (!w || (!w->findChild<KnobW*>() && !w->findChild<XYPad*>()))
                    continue;
                int row, column, rows, columns;
                // The call wants all four, but the spans are dropped; a pad's width shows only in
                // the column of the dial after it.
                grid->getItemPosition(i, &row, &column, &rows, &columns);
                cells.emplace_back(row, column);
            }
        return cells;
    }
    std::string key = "panel-input";
};

TEST_F(Panel, LaysOutDialsButtonsAndRowsByGroup)
{
    // Six dials fill a row, so the seventh starts the next one.
    controls(R"([{"name":"k1","type":"knob"},{"name":"k2","type":"knob"},{"name":"k3","type":"knob"},
                {"name":"k4","type":"knob"},{"name":"k5","type":"knob"},{"name":"k6","type":"knob"},
                {"name":"k7","type":"knob"}])");
    ControlPanel panel(key, nullptr);
    EXPECT_EQ(dialCells(&panel), (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {1, 0}}));

    // A pad takes two columns: it sits in 1 and 2, and the knob after it goes to 3.
    controls(R"([{"name":"a","type":"knob"},{"name":"p","type":"xy"},{"name":"b","type":"knob"}])");
    panel.refresh();
    // The old body is only marked for deletion by refresh. Without this call findChildren would
    // still return its dials next to the new ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the old body goes
    EXPECT_EQ(dialCells(&panel), (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {0, 3}}));

    // In a group the dials come first, then the buttons, then the rows,
    // whatever the list's order; the heading is the group in upper case.
    controls(R"([{"name":"s","type":"slider","group":"levels"},{"name":"go","type":"button","group":"levels"},
                {"name":"k","type":"knob","group":"levels"}])");
    panel.refresh();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<QLabel*> labels = panel.findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](QLabel* l) { return l->objectName() == "grp" && l->text() == "LEVELS"; }));
    // Positions mean something only once the layout has run, so the panel is shown at a fixed size
    // and its events are handled first.
    panel.resize(470, 400);
    panel.show();
    QApplication::processEvents();
    // The three widgets may have different parents, so their positions are compared in the panel's
    // own coordinates.
    const int knobY = panel.findChild<KnobW*>()->mapTo(&panel, QPoint()).y();
    const int buttonY = panel.findChild<QPushButton*>()->mapTo(&panel, QPoint()).y();
    const int sliderY = panel.findChild<QSlider*>()->mapTo(&panel, QPoint()).y();
    EXPECT_LT(knobY, buttonY);
    EXPECT_LT(buttonY, sliderY);

    controls("[]");
    panel.refresh();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(panel.findChild<QLabel*>("cap"), nullptr);
    EXPECT_TRUE(panel.findChild<QLabel*>("cap")->text().startsWith("This script has no controls."));
}

TEST_F(Panel, SendsWhatTheOperatorDoesAndShowsWhatIsStored)
{
    controls(R"([{"name":"gain","type":"knob","min":0,"max":10,"default":2.5},
                {"name":"note","type":"text"}])");
    ControlPanel panel(key, nullptr);
    KnobW* knob = panel.findChild<KnobW*>();
    ASSERT_NE(knob, nullptr);
    // The default 2.5 on the range 0..10.
    EXPECT_DOUBLE_EQ(knob->norm, 0.25);
    mouse(knob, QEvent::MouseButtonPress, {29, 29});
    // 80 pixels up adds 0.5 to the norm, giving 0.75, which is stored as 7.5 in the control's own
    // range.
    mouse(knob, QEvent::MouseMove, {29, 29 - 80});
    mouse(knob, QEvent::MouseButtonRelease, {29, 29 - 80});
    EXPECT_EQ(stored("gain"), 7.5);

    // A stored value moves the knob only while nobody holds it.
    patch(key, Json{{"values", {{"gain", 1.0}, {"note", "from script"}}}}, false);
    panel.refresh();
    EXPECT_DOUBLE_EQ(knob->norm, 0.1);
    // Set by hand to play an operator holding the knob. The stored 9.0 would move it to 0.9, but
    // it has to stay at 0.1 until it is let go.
    knob->dragging = true;
    patch(key, Json{{"values", {{"gain", 9.0}, {"note", "from script"}}}}, false);
    panel.refresh();
    EXPECT_DOUBLE_EQ(knob->norm, 0.1);
    knob->dragging = false;

    // Typing in the text box while the script changes the value keeps the typing.
    auto* edit = panel.findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "from script");
    panel.show();
    panel.activateWindow();
    edit->setFocus();
    // A window becomes active some time after it is asked to, so the test waits for the focus;
    // without it the refresh below would be free to replace the text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, 2000));
    QTest::keyClicks(edit, "typed");
    // The keys are added behind the text already there, and the result is stored without Return
    // being pressed or the box being left.
    EXPECT_EQ(stored("note"), "from scripttyped");
    patch(key, Json{{"values", {{"gain", 9.0}, {"note", "script again"}}}}, false);
    panel.refresh();
    EXPECT_EQ(edit->text(), "from scripttyped");
}

// A range of one value shows norm 0 and sends its min; a stored choice
// outside the options leaves the selection alone; a pad shows its pair.
TEST_F(Panel, ShowsOddValuesSafely)
{
    controls(R"([{"name":"flat","type":"knob","min":3,"max":3},
                {"name":"mode","type":"choice","options":["a","b"],"default":"b"},
                {"name":"pos","type":"xy","default":[0.25,1]}])");
    ControlPanel panel(key, nullptr);
    KnobW* knob = panel.findChild<KnobW*>();
    // With min equal to max the norm can't be found by dividing by the range, so it is fixed at 0.
    EXPECT_EQ(knob->norm, 0.0);
    mouse(knob, QEvent::MouseButtonPress, {29, 29});
    // The drag may move the norm, but on a range of no width each position means 3.
    mouse(knob, QEvent::MouseMove, {29, 0});
    EXPECT_EQ(stored("flat"), 3);
    auto* combo = panel.findChild<QComboBox*>();
    EXPECT_EQ(combo->currentText(), "b");
    patch(key, Json{{"values", {{"mode", "zzz"}}}}, false);  // as a hand-edited show might hold
    panel.refresh();
    // "zzz" is not among the options, so the box stays on the default it already showed.
    EXPECT_EQ(combo->currentText(), "b");
    const QList<QLabel*> values = panel.findChildren<QLabel*>("val");
    EXPECT_TRUE(std::any_of(values.begin(), values.end(), [](QLabel* l) { return l->text() == "0.25, 1.00"; }));
}

TEST_F(Panel, OneWindowPerInputClosedWhenTheInputGoes)
{
    // A key the store doesn't know opens nothing, so no window is left registered under it.
    openControlPanel("no such input");
    EXPECT_EQ(panelWindow("no such input"), nullptr);
    openControlPanel(key);
    QWidget* first = panelWindow(key);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->windowTitle().startsWith("Custom Controls — "));
    // Opening again has to reuse the window: the same pointer comes back, not a second panel for
    // the input.
    openControlPanel(key);
    EXPECT_EQ(panelWindow(key), first);
    test::emptyShow();
    // The window goes by way of the event loop, not inside emptyShow, so the test has to keep
    // events running while it waits.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panelWindow(key) == nullptr; }, 3000));
}

}  // namespace
}  // namespace kvn::custom
