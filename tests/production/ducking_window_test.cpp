// The Audio Ducking window on a ducker of its own (a store, a driven clock,
// injected trigger levels, a recording audio seam): the rule list and its
// selection rules, the pickers, the edits that save at once and the live
// strips.
#include "automation_fakes.h"

#include "model/input_state.h"
#include "model/preset_ext.h"
#include "model/store.h"
#include "production/automation/automation.h"
#include "production/automation/automation_widgets.h"
#include "production/automation/ducking.h"
#include "production/automation/ducking_window.h"
#include "ui/windows/window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>

namespace kvn::automation {

namespace {

// Each test calls open once, which stores a document, loads the ducker and builds the window over
// it, then works the real widgets by their object names. An edit goes from widget to rule to
// stored document, and the tests check all three; changes made in the store travel the other way
// and need the event loop to run before the widgets show them. The ducker is shared by window and
// test and has to outlive the window.
struct DuckWindowTest : ::testing::Test, test::FakeAudio {
    Store store;
    double clock = 1000.0;
    std::unique_ptr<Ducker> ducker;
    Window* window = nullptr;
    DuckWindow* controls = nullptr;

    void SetUp() override
    {
        setNowMsSource([this] { return clock; });
        test::useInputs(store, {"mic", "music", "camera"});
        // "camera" is left without audio, which the pickers mark in its row.
        store.state.inputs[0].hasAudio = true;
        store.state.inputs[1].hasAudio = true;
        ducker = std::make_unique<Ducker>(store, duckProbe());
    }
    void TearDown() override
    {
        // Goes before the ducker, which the controls refer to. A test that closes the window
        // itself sets the pointer to null, and deleting null does nothing.
        delete window;
        setNowMsSource({});
    }
    void open(const char* ducking)
    {
        setPresetExt(store, "ducking", Json::parse(ducking), true);
        // Loaded before the window is built, so its first fill already shows these rules.
        ducker->load();
        window = new Window(QStringLiteral("Audio Ducking"), 1000, 580, nullptr, true);
        controls = new DuckWindow(window, *ducker);
    }
    template <typename T>
    T* named(const char* name) const
    {
        // Null when no child has both this type and this object name, so the names used here must
        // match those the window sets.
        return window->findChild<T*>(QString::fromUtf8(name));
    }
    void click(const char* name) { named<QAbstractButton>(name)->click(); }
    QGroupBox* box() const { return window->findChild<QGroupBox*>(); }
    // The label is recognised by its exact style sheet, so a change of that style has to be
    // repeated here. Otherwise the fallback text appears in the failed comparison.
    QString headline() const
    {
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->styleSheet() == QStringLiteral("font-size:13px;font-weight:600;color:#fff;"))
                return label->text();
        return QStringLiteral("(no headline)");
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const DuckRule& rule : ducker->rules)
            out.push_back(rule.name);
        return out;
    }
    // Looks the selection up by id in the ducker, so a selected id that no longer has a rule also
    // reads as "(none)".
    std::string selectedName() const
    {
        const DuckRule* rule = ducker->find(controls->selectedId());
        return rule ? rule->name : "(none)";
    }
    // Puts check mark and label into one string, so a single comparison covers the order, the
    // state and the text of the rows.
    QStringList rows(const char* picker) const
    {
        QStringList out;
        auto* list = named<QListWidget>(picker);
        for (int i = 0; i < list->count(); ++i)
            out << (list->item(i)->checkState() == Qt::Checked ? "[x] " : "[ ] ") + list->item(i)->text();
        return out;
    }
    // The cast is unchecked: the row must exist and its widget must be a RuleStrip.
    RuleStrip* strip(int row) const
    {
        auto* list = named<QListWidget>("duck.rules");
        return static_cast<RuleStrip*>(list->itemWidget(list->item(row)));
    }
};

const char* kThreeRules = R"({"active":true,"rules":[{"id":"a","name":"A"},{"id":"b","name":"B"},{"id":"c","name":"C"}]})";

TEST_F(DuckWindowTest, AnEmptyListDisablesTheBoxAndAddNamesByCount)
{
    open(R"({"active":true,"rules":[]})");
    EXPECT_FALSE(box()->isEnabled());
    EXPECT_EQ(box()->title(), QStringLiteral("Selected Rule (add a rule to start)"));
    EXPECT_EQ(named<QLineEdit>("duck.name")->text(), QString());
    EXPECT_EQ(headline(), QStringLiteral("0 rules  \u00B7  idle"));
    // Ducking that is on keeps ticking even with no rules.
    EXPECT_TRUE(ducker->timerRunning());

    click("duck.add");
    click("duck.add");
    // Makes the names collide on purpose: with two rules present the next one is "Rule 3",
    // whatever the others are called.
    ducker->rules[0].name = "Rule 3";
    click("duck.add");
    EXPECT_EQ(names(), (std::vector<std::string>{"Rule 3", "Rule 2", "Rule 3"})) << "named by the count, not by the names";
    EXPECT_EQ(selectedName(), "Rule 3");
    // Two rules now share the name, so only the id can tell which one is selected.
    EXPECT_EQ(controls->selectedId(), ducker->rules[2].id) << "the added rule is selected";
    EXPECT_TRUE(box()->isEnabled());
    EXPECT_EQ(presetExt(store, "ducking")["rules"].size(), 3u);
    EXPECT_NE(ducker->rules[1].id, ducker->rules[2].id);

    click("duck.duplicate");
    EXPECT_EQ(names().back(), "Rule 3 (copy)");
    EXPECT_EQ(selectedName(), "Rule 3 (copy)");
}

TEST_F(DuckWindowTest, RemovingSelectsTheFollowingRuleElseTheLast)
{
    open(kThreeRules);
    named<QListWidget>("duck.rules")->setCurrentRow(1);
    EXPECT_EQ(selectedName(), "B");
    click("duck.remove");
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "C"}));
    // C moved up into row 1, the row of the removed B. On the next removal nothing follows C, so
    // the selection falls back to A.
    EXPECT_EQ(selectedName(), "C") << "the rule that followed the removed one";
    click("duck.remove");
    EXPECT_EQ(selectedName(), "A") << "the new last rule";
    click("duck.remove");
    EXPECT_EQ(selectedName(), "(none)");
    click("duck.remove");  // no selection: nothing
    click("duck.duplicate");
    EXPECT_TRUE(ducker->rules.empty());
    // The last removal is stored as an empty array, not as a missing member.
    EXPECT_EQ(presetExt(store, "ducking")["rules"], Json::array());
}

TEST_F(DuckWindowTest, PickersListEveryInputAndKeepMissingKeys)
{
    open(R"({"rules":[{"id":"r","triggers":["mic","gone"],"targets":["music"]}]})");
    // "gone" matches no input but keeps a checked row at the end, so the user can see it and drop
    // it; the rule would otherwise hold a key nobody could remove here.
    EXPECT_EQ(rows("duck.triggers"),
              QStringList({"[x] 1 mic", "[ ] 2 music", "[ ] 3 camera  (no audio)", "[x] (missing input)"}));
    EXPECT_EQ(rows("duck.targets"), QStringList({"[ ] 1 mic", "[x] 2 music", "[ ] 3 camera  (no audio)"}));
    auto* triggers = named<QListWidget>("duck.triggers");
    triggers->item(3)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(ducker->rules[0].triggers, std::vector<std::string>{"mic"}) << "unchecking drops the missing key";
    triggers->item(2)->setCheckState(Qt::Checked);
    // An input without audio can still be chosen.
    EXPECT_EQ(ducker->rules[0].triggers, (std::vector<std::string>{"mic", "camera"}));
    EXPECT_EQ(presetExt(store, "ducking")["rules"][0]["triggers"], Json::parse(R"(["mic","camera"])"));

    store.patch([](ProductionState& state) { state.inputs[2].title = "Cam"; }, true);
    // The pickers are refilled on the store's notification, which arrives with the events. The key
    // is unchanged, so the row stays checked under its new title.
    QApplication::processEvents();
    EXPECT_EQ(rows("duck.triggers").at(2), QStringLiteral("[x] 3 Cam  (no audio)")) << "a retitled input";
}

TEST_F(DuckWindowTest, EditsSaveAtOnceAndTheStripsFollowTheRuntime)
{
    open(R"({"active":true,"rules":[{"id":"r","name":"Voice","triggers":["mic"],"targets":["music"],"attack":1}]})");
    named<QDoubleSpinBox>("duck.depth")->setValue(-12);
    EXPECT_EQ(presetExt(store, "ducking")["rules"][0]["depth"], -12.0);
    // QLineEdit emits textChanged for setText but textEdited only for typing, so a name saved on
    // textChanged would become "ignored" here. The spin box above does report a value set by code.
    named<QLineEdit>("duck.name")->setText(QStringLiteral("ignored"));  // not an edit by the user
    EXPECT_EQ(ducker->rules[0].name, "Voice");

    levels["mic"] = 0.5;
    // With an attack of 1 ms the first tick already reaches -12 dB; the others show that it stays
    // there.
    for (int i = 0; i < 5; ++i) {
        clock += 20;
        ducker->tick();
    }
    // Called directly, so the strips show the current runtime without waiting for a timer.
    controls->refresh();
    EXPECT_NEAR(20 * std::log10(gains.at("music")), -12.0, 0.01);
    EXPECT_EQ(strip(0)->value->text(), QStringLiteral("-12.0 dB"));
    EXPECT_EQ(strip(0)->summary->text(), QStringLiteral("mic  \u2192  music"));
    EXPECT_EQ(strip(0)->lamp->colour, QColor("#F07818"));
    EXPECT_TRUE(strip(0)->trigger->active);
    EXPECT_EQ(headline(), QStringLiteral("1 rule  \u00B7  1 ducking now"));

    // Finds the first check box in the window, so another one placed before it would be found
    // instead. The test calls no tick afterwards: the edit itself releases the gain.
    window->findChild<QCheckBox*>()->setChecked(false);  // "Enabled"
    EXPECT_TRUE(gains.empty()) << "disabling lets go of the target in the same tick";
    controls->refresh();
    EXPECT_EQ(strip(0)->name->text(), QStringLiteral("Voice  (disabled)"));
    EXPECT_EQ(strip(0)->lamp->colour, QColor("#3A424C"));
    EXPECT_EQ(presetExt(store, "ducking")["rules"][0]["enabled"], false);

    click("duck.toggle");
    EXPECT_FALSE(ducker->active);
    controls->refresh();
    EXPECT_EQ(headline(), QStringLiteral("Off"));
    delete window;
    window = nullptr;
    // Ducking was already off before the window closed, so an open window is the other reason for
    // the timer to run.
    EXPECT_FALSE(ducker->timerRunning()) << "closing the window with ducking off stops the ticks";
}

TEST_F(DuckWindowTest, AnOutsideReloadRebuildsAndKeepsTheSelection)
{
    open(kThreeRules);
    named<QListWidget>("duck.rules")->setCurrentRow(2);
    Json edited = presetExt(store, "ducking");
    // Removes A, which moves C from row 2 to row 1; the selection must follow the id and not the
    // row.
    edited["rules"].erase(0);
    setPresetExt(store, "ducking", edited, true);
    QApplication::processEvents();
    EXPECT_EQ(named<QListWidget>("duck.rules")->count(), 2);
    EXPECT_EQ(selectedName(), "C");
    // The local copy is now B and C, so index 1 takes away the selected rule.
    edited["rules"].erase(1);
    setPresetExt(store, "ducking", edited, true);
    QApplication::processEvents();
    EXPECT_EQ(selectedName(), "B") << "the first rule once the selected one is gone";
}

}  // namespace

}  // namespace kvn::automation
