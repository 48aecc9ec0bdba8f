// The Scoreboard tab of the Input Settings window. It keeps no copy of the
// parameters: every edit goes to the store at once (editScore for the
// rules and teams, patchParams for the look form) and the tab redraws from
// the store after every change, skipping the box the user is typing in.
#include "production/presenter/score_pages.h"

#include "engine/engine.h"
#include "model/function_call.h"
#include "model/input_state.h"
#include "model/store.h"
#include "production/presenter/score_clocks.h"
#include "production/presenter/score_model.h"
#include "production/presenter/score_team_editor.h"
#include "production/presenter/score_window.h"
#include "sources/generated/form_builder.h"
#include "sources/generated/gen_pages.h"
#include "ui/kit/settings_widgets.h"

#include <nlohmann/json.hpp>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace kvn::presenter {

namespace {

// What the refresh and the store subscription share.
struct TabState {
    std::string key;
    // Borrowed pointers: the widgets belong to the tab's widget tree, and the connections that use
    // them have the scroll area as context, so both end together.
    QComboBox* sport = nullptr;
    QSpinBox* periods = nullptr;
    QDoubleSpinBox* length = nullptr;    // minutes
    QDoubleSpinBox* overtime = nullptr;  // minutes
    QCheckBox* countDown = nullptr;
    QCheckBox* shotClock = nullptr;
    QSpinBox* shotLength = nullptr;  // seconds
    QSpinBox* shotShort = nullptr;   // seconds
    QSpinBox* timeouts = nullptr;
    QSpinBox* bestOf = nullptr;
    QSpinBox* setPoints = nullptr;
    QSpinBox* decidingSet = nullptr;
    // These three functions are empty until scoreboardSettingsTab fills them in. refreshTab calls
    // them unchecked, and calling an empty std::function throws, so they must be set before the
    // first refresh.
    std::function<void()> homeRefresh;
    std::function<void()> awayRefresh;
    std::function<void(const Json&)> lookValues;
};

QSpinBox* wholeBox(int minimum, int maximum, const QString& suffix = {})
{
    auto* box = new QSpinBox;
    box->setRange(minimum, maximum);
    box->setSuffix(suffix);
    box->setKeyboardTracking(false);  // a value when editing ends, not per keystroke
    return box;
}

QDoubleSpinBox* minutesBox(double maximum)
{
    auto* box = new QDoubleSpinBox;
    box->setRange(0, maximum);
    // One decimal makes 0.1 min, or 6 s, the finest length that can be entered.
    box->setDecimals(1);
    box->setSuffix(QStringLiteral(" min"));
    // With tracking on, typing 12.5 into the period length would store 1 and 12 on the way, and
    // the handler of that box puts the game clock back to the period's start for each value.
    box->setKeyboardTracking(false);
    return box;
}

// Shows a stored value without sending it back. A box with edit focus keeps its half-typed text
// even if the store holds something else, and catches up in a later refresh once the focus has
// left.
template <typename Box, typename Value>
void showValue(Box* box, Value value)
{
    if (hasEditFocus(box))
        return;
    // setValue emits valueChanged when the value differs, and that would run the box's edit
    // handler. For the period length it would reset the game clock though nobody touched the box.
    // The blocker also covers a value outside the box's range: the box shows the nearest limit and
    // the store keeps its own number.
    const QSignalBlocker quiet(box);
    box->setValue(value);
}

// Rounds to the nearest whole number where a plain cast would drop the fraction: 23.6 gives 24,
// not 23.
int whole(double value) { return static_cast<int>(std::lround(value)); }

// Copies the stored record into the widgets and enables those that the sport uses. The tab's own
// edits lead back here through Store::changed; because the signals are blocked while values are
// set, that round ends after one pass.
void refreshTab(Store& store, const TabState& tab)
{
    const InputState* input = store.inputByKey(tab.key);
    // The key may have no input, for instance once it was removed while the tab is still open. The
    // widgets then keep their last state.
    if (!input)
        return;
    const ScoreParams params = readScoreParams(*input);
    const SportPreset& preset = sportPreset(params);
    {
        const QSignalBlocker quiet(tab.sport);
        // findData gives -1 for an id that is not in the list. The first preset is shown then, and
        // the stored id is left as it is.
        const int row = tab.sport->findData(QString::fromStdString(params.sport));
        tab.sport->setCurrentIndex(row > 0 ? row : 0);
    }
    showValue(tab.periods, params.periods);
    showValue(tab.length, params.lengthMs / 60000);
    showValue(tab.overtime, params.otLengthMs / 60000);
    showValue(tab.shotLength, whole(params.shotLengthMs / 1000));
    showValue(tab.shotShort, whole(params.shotShortMs / 1000));
    showValue(tab.timeouts, params.timeouts);
    showValue(tab.bestOf, params.bestOf);
    showValue(tab.setPoints, params.setPoints);
    showValue(tab.decidingSet, params.decidingSetPoints);
    // setChecked emits toggled, the signal the edit handlers listen to. Without the blocker,
    // showing a changed count direction would stop a running clock and put it back to the period's
    // start.
    for (auto [box, on] : {std::pair{tab.countDown, params.countDown}, std::pair{tab.shotClock, params.shotClock}}) {
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    }
    // A preset with sets is kept out even if it has a clock, because there the number of periods
    // follows the "Best of" box.
    const bool periodic = preset.clock && !preset.sets;
    // The casts give the braced list one element type, since the boxes are of three classes. A
    // disabled box still shows its stored value.
    for (QWidget* w : {static_cast<QWidget*>(tab.periods), static_cast<QWidget*>(tab.length),
                       static_cast<QWidget*>(tab.overtime), static_cast<QWidget*>(tab.countDown)})
        w->setEnabled(periodic);
    // These follow the sport, not the shot clock's check mark, so both shot lengths can be set
    // while the shot clock is off.
    for (QWidget* w : {static_cast<QWidget*>(tab.shotClock), static_cast<QWidget*>(tab.shotLength),
                       static_cast<QWidget*>(tab.shotShort)})
        w->setEnabled(preset.shot);
    tab.timeouts->setEnabled(preset.timeouts);
    tab.bestOf->setEnabled(preset.sets);
    tab.setPoints->setEnabled(preset.volley);
    tab.decidingSet->setEnabled(preset.volley);
    tab.homeRefresh();
    tab.awayRefresh();
    tab.lookValues(scoreParamsJson(params));
}

}  // namespace

// Describes the look form. A field's key is the name under which its edit is patched into the
// parameters, so a key renamed here must also be renamed where the parameters are read. The schema
// is built on the first call and shared afterwards; the reference stays valid while the program
// runs.
const gen::Schema& scoreboardLookFields()
{
    using gen::field;
    static const gen::Schema schema = [] {
        const QString look = QStringLiteral("Look"), display = QStringLiteral("Display");
        QStringList layouts, animations;
        // The choices are the ids themselves, and paintScoreboard compares the layout with "Full"
        // and "Bar" literally.
        for (const std::string& id : layoutNames())
            layouts << QString::fromStdString(id);
        for (const std::string& id : animationNames())
            animations << QString::fromStdString(id);
        gen::Schema made;
        made.push_back(field("layout", QStringLiteral("Layout"), layouts, QStringLiteral("Bug"), look));
        made.push_back(field("anim", QStringLiteral("Score change"), animations, QStringLiteral("Flip"), look));
        made.push_back(field("accent", QStringLiteral("Accent"), QStringLiteral("#F5B400"), look));
        made.push_back(field("font", QStringLiteral("Font"), QString(), look,
                             QStringList{QString(), QStringLiteral("Helvetica Neue"), QStringLiteral("Arial"),
                                         QStringLiteral("Arial Narrow"), QStringLiteral("Bahnschrift"),
                                         QStringLiteral("DIN Condensed"), QStringLiteral("Impact"),
                                         QStringLiteral("Futura")},
                             QStringLiteral("Automatic")));
        // The form's range of 0.3 to 3 lies inside the 0.2 to 4 that paintScoreboard clamps to, so
        // a value entered here is drawn as entered.
        made.push_back(field("scale", QStringLiteral("Scale"), 1.0, 0.3, 3, 0.05, 2, look));
        // Offsets count in units of a picture 1080 high, not in output pixels: 10 here moves the
        // board by 20 pixels in a picture 2160 high.
        made.push_back(field("x", QStringLiteral("Offset X"), 0, -1920, 1920, 2, 0, QStringLiteral(" px"), look));
        made.push_back(field("y", QStringLiteral("Offset Y"), 0, -1080, 1080, 2, 0, QStringLiteral(" px"), look));
        made.push_back(field("opacity", QStringLiteral("Panel opacity"), 92, 0, 100, 1, 0, look));
        made.push_back(field("title", QStringLiteral("Title"), QString(), display, QStringList{},
                             QStringLiteral("Event / competition name")));
        made.push_back(field("showTitle", QStringLiteral("Show title"), true, display));
        made.push_back(field("showClock", QStringLiteral("Show game clock"), true, display));
        made.push_back(field("showPeriod", QStringLiteral("Show period"), true, display));
        made.push_back(field("showExtras", QStringLiteral("Show fouls / timeouts / sets"), true, display));
        made.push_back(field("showLogos", QStringLiteral("Show logos"), true, display));
        return made;
    }();
    return schema;
}

// Builds the widgets, connects their edits, then fills them from the store. The handlers hold the
// engine, the boards and the store by reference, so all three must outlive the returned widget.
QWidget* scoreboardSettingsTab(Engine& engine, Scoreboards& boards, const std::string& inputKey)
{
    Store& store = boards.store();
    // Shared because the handlers need the state after this function has returned. The connections
    // hold the copies, so it is freed when they go.
    auto tab = std::make_shared<TabState>();
    tab->key = inputKey;

    QScrollArea* area = gen::lightScrollArea();
    QWidget* content = nullptr;
    QVBoxLayout* layout = gen::lightContent(content);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    auto* open = new QPushButton(QStringLiteral("Open Scoreboard Controller"));
    top->addWidget(open);
    top->addSpacing(10);
    auto* remote = new QLabel(QStringLiteral("Remote scorekeeper page: http://&lt;this computer&gt;:%1/scoreboard")
                                  .arg(store.settings.web.port));
    // Rich text turns the escaped angle brackets into visible ones. The port is read once, when
    // the tab is built.
    remote->setTextFormat(Qt::RichText);
    remote->setStyleSheet(QStringLiteral("color:#555;"));
    top->addWidget(remote, 1);
    layout->addLayout(top);

    auto* rules = new QGroupBox(QStringLiteral("Sport and Rules"));
    auto* grid = new QGridLayout(rules);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(5);
    grid->setColumnStretch(4, 1);
    tab->sport = new QComboBox;
    tab->sport->setObjectName(QStringLiteral("scoreTabSport"));
    // The preset's id travels as item data: refreshTab finds the row by it and the sport handler
    // sends it, so a label can change without breaking either.
    for (const SportPreset& preset : sportPresets())
        tab->sport->addItem(QString::fromStdString(preset.label), QString::fromStdString(preset.id));
    // With a range of 1 to 9 a single keystroke is already a complete value.
    tab->periods = wholeBox(1, 9);
    tab->periods->setKeyboardTracking(true);  // every change counts
    tab->length = minutesBox(240);
    tab->overtime = minutesBox(60);
    tab->countDown = new QCheckBox(QStringLiteral("Clock counts down"));
    tab->shotClock = new QCheckBox(QStringLiteral("Shot clock"));
    tab->shotLength = wholeBox(1, 120, QStringLiteral(" s"));
    tab->shotShort = wholeBox(1, 120, QStringLiteral(" s"));
    tab->timeouts = wholeBox(0, 10);
    tab->bestOf = wholeBox(1, 9);
    // Steps of 2 keep an odd count odd: 3, 5, 7.
    tab->bestOf->setSingleStep(2);
    tab->setPoints = wholeBox(1, 99);
    tab->decidingSet = wholeBox(1, 99);
    const auto label = [](const char* text) { return new QLabel(QString::fromUtf8(text)); };
    grid->addWidget(label("Sport"), 0, 0);
    grid->addWidget(tab->sport, 0, 1);
    grid->addWidget(label("Choosing a sport resets the game"), 0, 2, 1, 2);
    grid->addWidget(label("Periods"), 1, 0);
    grid->addWidget(tab->periods, 1, 1);
    grid->addWidget(tab->countDown, 1, 2, 1, 2);
    grid->addWidget(label("Period length"), 2, 0);
    grid->addWidget(tab->length, 2, 1);
    grid->addWidget(label("Overtime / extra time"), 2, 2);
    grid->addWidget(tab->overtime, 2, 3);
    grid->addWidget(tab->shotClock, 3, 0);
    grid->addWidget(tab->shotLength, 3, 1);
    grid->addWidget(label("Short reset"), 3, 2);
    grid->addWidget(tab->shotShort, 3, 3);
    grid->addWidget(label("Timeouts per team"), 4, 0);
    grid->addWidget(tab->timeouts, 4, 1);
    grid->addWidget(label("Best of (sets / maps)"), 4, 2);
    grid->addWidget(tab->bestOf, 4, 3);
    grid->addWidget(label("Set points"), 5, 0);
    grid->addWidget(tab->setPoints, 5, 1);
    grid->addWidget(label("Deciding set"), 5, 2);
    grid->addWidget(tab->decidingSet, 5, 3);
    layout->addWidget(rules);

    auto* teams = new QHBoxLayout;
    teams->setSpacing(10);
    for (const bool home : {true, false}) {
        // The editor gets no copy of the team. It reads the record again whenever it needs a
        // value, and home is captured by value because the loop variable is gone when the editor
        // calls back.
        TeamEditor editor = teamEditor(
            home ? QStringLiteral("Home") : QStringLiteral("Away"),
            [&store, inputKey, home] {
                const ScoreParams params = scoreParamsFor(store, inputKey);
                return home ? params.home : params.away;
            },
            [&boards, inputKey, home](const TeamChange& change) {
                // Only the picked side is handed to the change, so one piece of editor code serves
                // both teams. The inner function borrows change by reference, which holds just for
                // the length of this call.
                boards.editScore(inputKey, [&change, home](ScoreParams& p) { change(home ? p.home : p.away); }, true);
            });
        (home ? tab->homeRefresh : tab->awayRefresh) = editor.refresh;
        teams->addWidget(editor.box, 1);
    }
    layout->addLayout(teams);

    const InputState* input = store.inputByKey(inputKey);
    gen::Form form = gen::buildForm(
        scoreboardLookFields(), input ? scoreParamsJson(readScoreParams(*input)) : Json(),
        [&store, inputKey](const std::string& key, const Json& value) {
            // Sends the edited key alone, not the whole form, so an edit does not carry along
            // older values of the other fields.
            gen::patchParams(store, inputKey, Json{{key, value}}, true);
        },
        nullptr);
    layout->addWidget(form.widget);
    layout->addStretch();
    tab->lookValues = form.setValues;
    area->setWidget(content);

    // The rule edits, each one editScore.
    const auto edit = [&boards, inputKey](std::function<void(ScoreParams&)> change) {
        boards.editScore(inputKey, change, true);
    };
    QObject::connect(open, &QPushButton::clicked, area,
                     [&engine, &boards, inputKey] { openScoreController(engine, boards, inputKey); });
    // activated fires for a choice made by the user, not for setCurrentIndex, so a refresh cannot
    // reset the game. It also fires when the row already shown is picked again.
    QObject::connect(tab->sport, QOverload<int>::of(&QComboBox::activated), area, [&engine, tab](int row) {
        engine.tryExecute(
            makeFunctionCall("ScoreboardSetSport", tab->key, tab->sport->itemData(row).toString().toStdString()));
    });
    QObject::connect(tab->periods, QOverload<int>::of(&QSpinBox::valueChanged), area,
                     [edit](int n) { edit([n](ScoreParams& p) { p.periods = n; }); });
    // The new length must be stored before periodStart, which works from the same record. 12.5 min
    // becomes 750000 ms, and the game clock goes back to the start of the current period.
    QObject::connect(tab->length, QOverload<double>::of(&QDoubleSpinBox::valueChanged), area, [edit](double m) {
        edit([m](ScoreParams& p) {
            p.lengthMs = m * 60000;
            p.clockMs = periodStart(p, p.period);
            ++p.clockRev;
        });
    });
    QObject::connect(tab->overtime, QOverload<double>::of(&QDoubleSpinBox::valueChanged), area,
                     [edit](double m) { edit([m](ScoreParams& p) { p.otLengthMs = m * 60000; }); });
    QObject::connect(tab->countDown, &QCheckBox::toggled, area, [&boards, edit, inputKey](bool on) {
        {
            // A running clock stops at the start of its period in the new direction.
            const std::shared_ptr<ScoreRt> rt = boards.scoreRtFor(inputKey);
            // The render worker takes the same mutex for each redraw check. The inner block frees
            // it before the edit below, so the worker waits for one assignment and not for the
            // whole edit.
            const std::lock_guard lock(rt->mutex);
            rt->running = false;
        }
        edit([on](ScoreParams& p) {
            // The direction comes first because periodStart gets this record and must see the new
            // one. The running flag and both start times are cleared to match the ScoreRt stopped
            // above.
            p.countDown = on;
            p.clockMs = periodStart(p, p.period);
            p.clockRunning = false;
            p.clockStartedAt = 0;
            p.shotStartedAt = 0;
            ++p.clockRev;
        });
    });
    QObject::connect(tab->shotClock, &QCheckBox::toggled, area,
                     [edit](bool on) { edit([on](ScoreParams& p) { p.shotClock = on; }); });
    QObject::connect(tab->shotLength, QOverload<int>::of(&QSpinBox::valueChanged), area,
                     [edit](int s) { edit([s](ScoreParams& p) { p.shotLengthMs = s * 1000.0; }); });
    QObject::connect(tab->shotShort, QOverload<int>::of(&QSpinBox::valueChanged), area,
                     [edit](int s) { edit([s](ScoreParams& p) { p.shotShortMs = s * 1000.0; }); });
    QObject::connect(tab->timeouts, QOverload<int>::of(&QSpinBox::valueChanged), area,
                     [edit](int n) { edit([n](ScoreParams& p) { p.timeouts = n; }); });
    QObject::connect(tab->bestOf, QOverload<int>::of(&QSpinBox::valueChanged), area, [edit](int n) {
        edit([n](ScoreParams& p) {
            p.bestOf = n;
            // In a sport with sets the periods box is disabled, so the count is carried over here:
            // best of 5 also gives 5 periods. Other sports keep their own number.
            if (sportPreset(p).sets)
                p.periods = n;
        });
    });
    QObject::connect(tab->setPoints, QOverload<int>::of(&QSpinBox::valueChanged), area,
                     [edit](int n) { edit([n](ScoreParams& p) { p.setPoints = n; }); });
    QObject::connect(tab->decidingSet, QOverload<int>::of(&QSpinBox::valueChanged), area,
                     [edit](int n) { edit([n](ScoreParams& p) { p.decidingSetPoints = n; }); });

    // The first fill comes after the refresh functions and lookValues are set, since refreshTab
    // calls them. The handlers are connected by now, but the blocked signals keep this from
    // writing to the store.
    refreshTab(store, *tab);
    // The area as context ends the subscription with the tab, so no refresh reaches deleted
    // widgets.
    QObject::connect(&store, &Store::changed, area, [&store, tab] { refreshTab(store, *tab); });
    return area;
}

}  // namespace kvn::presenter
