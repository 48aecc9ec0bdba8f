// The Auto Director window on a director of its own (a store, a driven
// clock, injected levels): the rows grid and its edits, the settings that
// save through the director, the live status while off, and the window's
// share in the director's timer.
#include "automation_fakes.h"

#include "model/input_state.h"
#include "model/preset_ext.h"
#include "model/store.h"
#include "production/automation/autodirector.h"
#include "production/automation/autodirector_window.h"
#include "production/automation/automation.h"
#include "production/automation/automation_widgets.h"
#include "ui/windows/window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>

namespace kvn::automation {

namespace {

// Runs the window on a director whose levels, time and cuts are fakes. Edits go through the
// controls and are then looked for in the director's config and in the stored preset, so a test
// can tell a changed field from a saved one.
struct AdWindowTest : ::testing::Test, test::FakeAudio {
    Store store;
    double clock = 1000.0;
    std::unique_ptr<AutoDirector> director;
    // Deleted in TearDown. A test that closes the window sooner sets this to null, which makes the
    // second delete do nothing; controls must not be used after that.
    Window* window = nullptr;
    AdWindow* controls = nullptr;

    void SetUp() override
    {
        setNowMsSource([this] { return clock; });
        test::useInputs(store, {"micA", "micB", "camA", "camB", "wide"});
        AdProbe probe;
        probe.inputLevel = [this](const std::string& key) { return level(key); };
        probe.cut = [this](const std::string& key) { store.state.active = key; };
        probe.transitionRunning = [] { return false; };
        director = std::make_unique<AutoDirector>(store, probe);
        // The rows come in through the preset and load(), as they do in a show. The second row
        // names no threshold and gets the default.
        setPresetExt(store, "autodirector",
                     Json::parse(R"({"rows":[{"mic":"micA","camera":"camA","threshold":-32},
                                             {"mic":"micB","camera":"camB"}],"wide":"wide"})"),
                     true);
        director->load();
    }
    void TearDown() override
    {
        // The window has to go while the director still exists, since closing it gives up its
        // share in the director's timer. The members are destroyed only after TearDown.
        delete window;
        setNowMsSource({});
    }
    // Not part of SetUp, so that a test can look at the director without a window or change its
    // config before the controls are built from it.
    void open()
    {
        window = new Window(QStringLiteral("Auto Director"), 1000, 560, nullptr, true);
        controls = new AdWindow(window, *director);
    }
    template <typename T>
    T* named(const char* name) const
    {
        return window->findChild<T*>(QString::fromUtf8(name));
    }
    // Looked up anew at each call, so cell() reads the present grid even after the rows have been
    // rebuilt.
    QGridLayout* rowsGrid() const { return named<QWidget>("adRows")->findChild<QGridLayout*>(); }
    // Grid row 0 is the header, so row n of the director is grid row n + 1. Gives null when the
    // place is empty or holds another type. dynamic_cast also works for widget classes without
    // Q_OBJECT.
    template <typename T>
    T* cell(int row, int column) const
    {
        // The cell's own widget, not the row's background spanning it.
        QGridLayout* grid = rowsGrid();
        for (int i = 0; i < grid->count(); ++i) {
            int r = 0, c = 0, rows = 0, columns = 0;
            grid->getItemPosition(i, &r, &c, &rows, &columns);
            if (r == row && c == column && columns == 1)
                return dynamic_cast<T*>(grid->itemAt(i)->widget());
        }
        return nullptr;
    }
    // The control in the settings group `title` at that grid place.
    template <typename T>
    T* setting(const char* title, int row, int column) const
    {
        // Finds a control by its group's title and its place, for controls reached without an
        // object name. The cast takes for granted that the group has a grid layout. An unknown
        // title or an empty place gives null.
        for (QGroupBox* group : window->findChildren<QGroupBox*>())
            if (group->title() == QString::fromUtf8(title))
                if (QLayoutItem* item = static_cast<QGridLayout*>(group->layout())->itemAtPosition(row, column))
                    return qobject_cast<T*>(item->widget());
        return nullptr;
    }
    QString label(int row) const { return cell<QLabel>(row + 1, 9)->text(); }
    Json stored() const { return presetExt(store, "autodirector"); }
    // Ticks by hand and then refreshes the display itself, since no event loop runs in between to
    // let the window's own refresh happen.
    void tick(double ms)
    {
        for (double t = 0; t < ms; t += 20) {
            clock += 20;
            director->tick();
        }
        controls->refreshStatus();
    }
};

TEST_F(AdWindowTest, KeepsTheDirectorListeningWhileOpenAndStopsWhenClosed)
{
    // The director is off in this test, so it is the open window alone that keeps the timer
    // running.
    EXPECT_FALSE(director->timerRunning());
    open();
    EXPECT_TRUE(director->timerRunning()) << "levels stay live while off";
    // 20 * log10(0.5) is about -6.02, shown as -6.0 dB. After 600 ms the smoothed level has nearly
    // reached it, so the bar is asked only to be above -7.
    levels["micA"] = 0.5;  // -6 dBFS
    tick(600);
    EXPECT_EQ(label(0), QStringLiteral("Speaking"));
    EXPECT_EQ(cell<QLabel>(1, 7)->text(), QStringLiteral("-6.0 dB"));
    EXPECT_GT(cell<LevelBar>(1, 6)->level, -7.0);
    // Joins the texts of all labels, so the checks do not depend on where in the window a line
    // stands.
    const QString texts = [&] {
        QStringList all;
        for (QLabel* l : window->findChildren<QLabel*>())
            all << l->text();
        return all.join(QLatin1Char('|'));
    }();
    EXPECT_TRUE(texts.contains(QStringLiteral("Off \u2014 levels are monitored, nothing is switched"))) << texts.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Speaker: 1 micA  \u2192  3 camA"))) << texts.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Output: (nothing)  \u00B7  0 switches"))) << texts.toStdString();

    // Set without a tick, so micA still counts as speaking. Being on air has to win over that in
    // the row's label.
    store.state.active = "camA";
    controls->refreshStatus();
    EXPECT_EQ(label(0), QStringLiteral("ON AIR"));
    EXPECT_EQ(label(1), QStringLiteral("Silent"));

    // With the window gone and the director off, nobody needs the levels: the timer stops, and the
    // smoothed value falls back to -120.
    delete window;
    window = nullptr;
    EXPECT_FALSE(director->timerRunning());
    EXPECT_EQ(director->rowStates[0].smoothed, -120.0) << "closing the last window clears the levels";
}

TEST_F(AdWindowTest, RowsAddCopyTheLastThresholdAndRemoveAfterTheClick)
{
    open();
    ASSERT_NE(named<QAbstractButton>("ad.removeRow1"), nullptr);
    // The button stands in the row that it removes, and rebuilding the grid would delete it during
    // its own click. The removal is therefore put off to the event loop, and the row is still
    // there until processEvents().
    named<QAbstractButton>("ad.removeRow0")->click();
    EXPECT_EQ(director->config.rows.size(), 2u) << "not inside the click";
    QApplication::processEvents();
    ASSERT_EQ(director->config.rows.size(), 1u);
    EXPECT_EQ(director->config.rows[0].mic, "micB");
    EXPECT_EQ(stored()["rows"].size(), 1u);

    // Set to a value other than the default, so that the new row's -32 can only be a copy of the
    // last row's threshold.
    director->config.rows[0].threshold = -32;
    named<QAbstractButton>("ad.addRow")->click();
    ASSERT_EQ(director->config.rows.size(), 2u);
    EXPECT_EQ(director->config.rows[1].threshold, -32.0);
    EXPECT_EQ(director->rowStates.size(), 2u);
    EXPECT_EQ(cell<QDoubleSpinBox>(2, 4)->value(), -32.0);
    EXPECT_EQ(cell<QComboBox>(2, 1)->currentText(), QStringLiteral("None"));

    // Unlike the button in a row, this one works inside the click, so no events are processed
    // between the clicks. The third finds no rows and must leave the empty list as it is.
    named<QAbstractButton>("ad.removeLastRow")->click();
    named<QAbstractButton>("ad.removeLastRow")->click();
    EXPECT_TRUE(director->config.rows.empty());
    named<QAbstractButton>("ad.removeLastRow")->click();  // nothing left: nothing happens
    // With no rows, a hint takes the place of the first one below the header.
    const QLayoutItem* empty = rowsGrid()->itemAtPosition(1, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(qobject_cast<QLabel*>(empty->widget())->text().startsWith(QStringLiteral("No rows yet.")));
    // Removing the last row stores an empty list; the key does not vanish from the preset.
    EXPECT_EQ(stored()["rows"], Json::array());
}

TEST_F(AdWindowTest, RowControlsEditTheirRowAndAnOutsideChangeRebuilds)
{
    open();
    // Changing the value saves it at once and also moves the threshold mark on the level bar of
    // the same row.
    cell<QDoubleSpinBox>(2, 4)->setValue(-25);
    EXPECT_EQ(stored()["rows"][1]["threshold"], -25.0);
    EXPECT_EQ(cell<LevelBar>(2, 6)->marker, -25.0);
    cell<QCheckBox>(1, 0)->setChecked(false);
    EXPECT_EQ(stored()["rows"][0]["enabled"], false);
    QComboBox* camera = cell<QComboBox>(2, 3);
    camera->setCurrentIndex(camera->findData(QStringLiteral("wide")));
    // Setting the index from code does not emit activated, which Qt keeps for a choice by the
    // user. The window listens to that signal, so the test sends it.
    Q_EMIT camera->activated(camera->currentIndex());
    EXPECT_EQ(director->config.rows[1].camera, "wide");
    const int revision = director->configRevision;
    // Gives notices of the saves above the chance to arrive. The director must know them as its
    // own and not load again.
    QApplication::processEvents();
    EXPECT_EQ(director->configRevision, revision) << "its own saves do not reload";

    Json edited = stored();
    // Written to the preset behind the director's back, so here a reload and a rebuilt grid are
    // wanted. The new row names a microphone that does not exist, which shows as a missing input
    // and leaves the row "Not set". The first row is still disabled from the edit above.
    edited["rows"].push_back({{"mic", "gone"}, {"camera", "camB"}});
    setPresetExt(store, "autodirector", edited, true);
    QApplication::processEvents();
    ASSERT_NE(cell<QComboBox>(3, 1), nullptr) << "the third row from the outside change";
    EXPECT_EQ(cell<QComboBox>(3, 1)->currentText(), QStringLiteral("(missing input)"));
    EXPECT_EQ(label(2), QStringLiteral("Not set"));
    EXPECT_EQ(label(0), QStringLiteral("Disabled"));
}

TEST_F(AdWindowTest, SettingsSaveThroughTheDirector)
{
    // Put into the config before the window opens. The box has no such entry and falls back to
    // showing Cut, but just opening the window must not overwrite the mode.
    director->config.mode = "Sparkle";
    open();
    auto* mode = named<QComboBox>("ad.mode");
    EXPECT_EQ(mode->currentText(), QStringLiteral("Cut")) << "an unlisted mode shows as Cut";
    EXPECT_EQ(director->config.mode, "Sparkle") << "without being stored";
    QStringList shown;
    for (int i = 0; i < mode->count(); ++i)
        shown << mode->itemText(i);
    EXPECT_EQ(shown, QStringList({"Cut", "Fade", "Merge", "Transition 1", "Transition 2", "Transition 3", "Transition 4"}));

    auto* duration = setting<QDoubleSpinBox>("Switching", 0, 3);
    // Stands for a choice by the user: the index alone would change the display but save nothing.
    const auto choose = [&](int index) {
        mode->setCurrentIndex(index);
        Q_EMIT mode->activated(index);
    };
    // Index 4 is "Transition 2", stored without the space. Such a slot has a duration of its own,
    // so the field is disabled; Merge at index 2 uses the field, which is enabled again.
    choose(4);
    EXPECT_EQ(stored()["mode"], "Transition2");
    EXPECT_FALSE(duration->isEnabled());
    choose(2);
    EXPECT_EQ(stored()["mode"], "Merge");
    EXPECT_TRUE(duration->isEnabled());
    duration->setValue(700);
    EXPECT_EQ(stored()["duration"], 700.0);

    auto* silence = setting<QCheckBox>("Wide Shot", 2, 0);
    auto* seconds = setting<QDoubleSpinBox>("Wide Shot", 2, 2);
    EXPECT_TRUE(silence->isChecked());
    // Off is stored as 0 seconds, with no flag beside it. The spin box keeps its own number
    // meanwhile: the 4.5 entered while off is not saved until the box is checked again.
    silence->setChecked(false);
    EXPECT_EQ(stored()["wideAfterSilence"], 0.0);
    EXPECT_FALSE(seconds->isEnabled());
    seconds->setValue(4.5);
    EXPECT_EQ(stored()["wideAfterSilence"], 0.0) << "the spin counts only while checked";
    silence->setChecked(true);
    EXPECT_EQ(stored()["wideAfterSilence"], 4.5);

    named<QDoubleSpinBox>("ad.minShot")->setValue(1.5);
    setting<QDoubleSpinBox>("Timing", 3, 1)->setValue(9);
    EXPECT_EQ(stored()["minShot"], 1.5);
    EXPECT_EQ(stored()["hysteresis"], 9.0);
    auto* wide = named<QComboBox>("ad.wide");
    EXPECT_EQ(wide->currentData().toString(), QStringLiteral("wide"));
    // The first entry stands for no input and stores an empty key.
    wide->setCurrentIndex(0);
    Q_EMIT wide->activated(0);
    EXPECT_EQ(stored()["wide"], "");

    // The button changes the running director and the preset together, so the state is kept with
    // the show.
    named<QAbstractButton>("ad.toggle")->click();
    EXPECT_TRUE(director->config.active);
    EXPECT_EQ(stored()["active"], true);
}

}  // namespace

}  // namespace kvn::automation
