// The Scoreboard Controller's construction, its controls and what each one
// sends. The live view and the keyboard map are in score_window_view.cpp.
#include "production/presenter/score_window.h"

#include "app/input_settings_tabs.h"
#include "engine/engine.h"
#include "engine/input_list.h"
#include "model/function_call.h"
#include "model/input_state.h"
#include "model/store.h"
#include "production/presenter/controller_slot.h"
#include "production/presenter/score_clocks.h"
#include "production/presenter/score_controller.h"
#include "production/presenter/score_keys.h"
#include "production/presenter/score_model.h"
#include "render/view_kind.h"
#include "ui/kit/buttons.h"
#include "ui/monitor/monitor_view.h"
#include "ui/windows/message_boxes.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace kvn::presenter {

namespace {

const char* const kCaptionStyle = "color:#8C949C;font-weight:700;letter-spacing:1px;";
const char* const kSmallCaptionStyle = "font-size:13px;color:#B8C0C8;";

// The one place that remembers the open controller. A QPointer becomes null by itself when the
// window is deleted, so the slot never holds a dangling pointer.
QPointer<ScoreController>& scoreWindowSlot()
{
    static QPointer<ScoreController> slot;
    return slot;
}

// Only the height is bounded, so the layout may stretch the button sideways. The button has no
// parent here; the layout it is added to gives it one.
Btn* bigButton(const QString& text, const QString& tip, int minimumHeight, int pixels)
{
    auto* button = new Btn(text, tip);
    button->setMinimumHeight(minimumHeight);
    button->setStyleSheet(QStringLiteral("QPushButton{font-size:%1px;font-weight:700;}").arg(pixels));
    return button;
}

Btn* smallButton(const QString& text, const QString& tip)
{
    auto* button = new Btn(text, tip);
    button->setFixedSize(34, 28);
    button->setStyleSheet(QStringLiteral("QPushButton{font-size:14px;font-weight:700;}"));
    return button;
}

// A null style leaves the label without a style sheet of its own, as buildSide does for the team
// name.
QLabel* centred(const QString& text, const char* style)
{
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    if (style)
        label->setStyleSheet(QString::fromLatin1(style));
    return label;
}

// The name serves both as object name and as the style sheet's selector, so the background and
// border apply to this frame and are not inherited by the labels and buttons in it.
QFrame* panel(const char* name)
{
    auto* frame = new QFrame;
    frame->setObjectName(QString::fromLatin1(name));
    frame->setStyleSheet(QStringLiteral("#%1{background:#151A1F;border:1px solid #2A323B;}").arg(name));
    return frame;
}

// The counter rows of a side: caption, function and the two tooltips.
struct CounterRow {
    const char* caption;
    const char* homeFunction;
    const char* awayFunction;
    const char* minusTip;
    const char* plusTip;
};
// The position of a row here is its index in Side::counters, so a reorder must be matched wherever
// those are used by number. The buttons send -1 or 1: for timeouts, minus means one was taken.
constexpr std::array<CounterRow, 4> kCounters{{
    {"Fouls", "ScoreboardHomeFoul", "ScoreboardAwayFoul", "Remove a foul", "Add a foul"},
    {"Timeouts left", "ScoreboardHomeTimeout", "ScoreboardAwayTimeout", "Timeout taken", "Give back a timeout"},
    {"Penalties", "ScoreboardHomePenalty", "ScoreboardAwayPenalty", "Remove a penalty", "Add a penalty"},
    {"Sets won", "ScoreboardHomeSet", "ScoreboardAwaySet", "Remove a won set", "Award the set"},
}};

// The score buttons: text, Value, and the keys of the home and away sides.
struct ScoreButton {
    const char* text;
    // The number sent to the function. It is kept apart from the text because the label of the
    // last button uses a typographic minus, while the value needs the plain "-" that the number
    // reader knows.
    const char* value;
    const char* homeKey;
    const char* awayKey;
};
// buildSide lays these out two to a row and colours index 3 differently, so the subtracting button
// has to stay last. The keys here only feed the tooltips.
constexpr std::array<ScoreButton, 4> kScoreButtons{{
    {"+1", "1", "1", "8"},
    {"+2", "2", "2", "9"},
    {"+3", "3", "3", "0"},
    {"−1", "-1", "Q", "P"},
}};

// Object name endings by button index, in step with kScoreButtons: the "+1" button of the home
// side is "scoreHomeFirst".
constexpr std::array<const char*, 4> kHomeButtonNames{"First", "Second", "Third", "Last"};

// Display text only. It repeats the keys given in kScoreButtons and in the tooltips, so a changed
// key has to be changed in those places too.
const QString kKeysHint = QStringLiteral(
    "Keys: 1 2 3 / Q = Home +1 +2 +3 / −1   ·   8 9 0 / P = Away +1 +2 +3 / −1   ·   Space clock   ·   R / T shot 24 "
    "/ 14   ·   [ ] period   ·   ← → ↓ possession   ·   S swap   ·   − = clock ∓1 s");

}  // namespace

// Runs one function call on the scoreboard with this key. A failure comes back as false and its
// message is shown as a toast, so a rejected value does not interrupt the operator with a dialog.
bool runScoreFunction(Engine& engine, const std::string& name, const std::string& key, const std::string& value)
{
    std::string error;
    if (engine.tryExecute(makeFunctionCall(name, key, value), &error))
        return true;
    showToast(QString::fromStdString(error), 2500);
    return false;
}

// Builds the header, the three panels and the footer, then connects them, and picks an input last.
// Both references are kept, so the engine and the scoreboards must outlive the window.
ScoreController::ScoreController(Engine& engine, Scoreboards& boards)
    : Window(QStringLiteral("Scoreboard Controller"), 1180, 700, mainWindow(), true), engine_(engine), boards_(boards)
{
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    // Lets the window itself hold the keyboard focus, which send hands back to it after each
    // button press.
    setFocusPolicy(Qt::StrongFocus);
    bodyLayout->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    inputChooser_ = new QComboBox;
    inputChooser_->setObjectName(QStringLiteral("scoreInput"));
    inputChooser_->setMinimumWidth(220);
    sportChooser_ = new QComboBox;
    sportChooser_->setObjectName(QStringLiteral("scoreSport"));
    // The label is what the user sees; the id travels as item data and is what the sport function
    // and addScoreboard receive.
    for (const SportPreset& preset : sportPresets())
        sportChooser_->addItem(QString::fromStdString(preset.label), QString::fromStdString(preset.id));
    layoutChooser_ = new QComboBox;
    layoutChooser_->setObjectName(QStringLiteral("scoreLayout"));
    for (const std::string& id : layoutNames())
        layoutChooser_->addItem(layoutName(id), QString::fromStdString(id));
    // A focused combo box would take the arrow keys and Space for itself, and these are shortcuts
    // of this window.
    for (QComboBox* chooser : {inputChooser_, sportChooser_, layoutChooser_})
        chooser->setFocusPolicy(Qt::NoFocus);
    auto* add = new Btn(QStringLiteral("Add Scoreboard"), QStringLiteral("Add a new Scoreboard input"));
    auto* settings = new Btn(QStringLiteral("Settings..."),
                             QStringLiteral("Input Settings ▸ Scoreboard: teams, colours, logos, rules and look"));
    info_ = new QLabel;
    info_->setObjectName(QStringLiteral("scoreInfo"));
    info_->setStyleSheet(QStringLiteral("color:#8C949C;"));
    grid->addWidget(new QLabel(QStringLiteral("Scoreboard")), 0, 0);
    grid->addWidget(inputChooser_, 0, 1);
    grid->addWidget(add, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Sport")), 1, 0);
    grid->addWidget(sportChooser_, 1, 1);
    grid->addWidget(settings, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Layout")), 2, 0);
    grid->addWidget(layoutChooser_, 2, 1);
    grid->addWidget(info_, 3, 0, 1, 3);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(4, 1);
    header->addLayout(grid, 1);
    // Starts with an empty view; setInput points it at the chosen scoreboard.
    preview_ = new MonitorView(ViewKind{}, 2, engine_);
    preview_->setObjectName(QStringLiteral("scorePreview"));
    preview_->setFixedSize(320, 180);
    header->addWidget(preview_);
    bodyLayout->addLayout(header);

    auto* panels = new QHBoxLayout;
    panels->setSpacing(10);
    // The three panels get equal stretch, so home, centre and away share the width evenly.
    // buildSide also fills home_ and away_ with the controls it creates.
    panels->addWidget(buildSide(home_, true), 1);
    panels->addWidget(buildCentre(), 1);
    panels->addWidget(buildSide(away_, false), 1);
    bodyLayout->addLayout(panels, 1);

    auto* keys = new QLabel(kKeysHint);
    keys->setStyleSheet(QStringLiteral("color:#8C949C;font-size:11px;"));
    footerLayout->insertWidget(0, keys);
    QPushButton* swap = addButton(QStringLiteral("Swap Sides"), false, false);
    QPushButton* reset = addButton(QStringLiteral("Reset Game"), false, false);
    QPushButton* close = addButton(QStringLiteral("Close"), true, false);
    // Without focus, Space cannot press one of these buttons by accident when the operator means
    // the clock.
    for (QPushButton* b : {swap, reset, close})
        b->setFocusPolicy(Qt::NoFocus);

    // The signal activated fires only for a choice made by the user. Setting the index from code
    // does not raise it, so updating the choosers sends nothing back.
    connect(inputChooser_, QOverload<int>::of(&QComboBox::activated), this,
            [this](int row) { setInput(inputChooser_->itemData(row).toString().toStdString()); });
    connect(sportChooser_, QOverload<int>::of(&QComboBox::activated), this,
            [this](int row) { send("ScoreboardSetSport", sportChooser_->itemData(row).toString().toStdString()); });
    connect(layoutChooser_, QOverload<int>::of(&QComboBox::activated), this,
            [this](int row) { send("ScoreboardSetLayout", layoutChooser_->itemData(row).toString().toStdString()); });
    // addScoreboard does not go through runScoreFunction and its toast, so its errors are handled
    // by warnOnFailure instead.
    connect(add, &QPushButton::clicked, this, [this] { warnOnFailure([this] { addScoreboard(); }); });
    // Does nothing while no scoreboard is selected, as there is no input whose settings could be
    // opened.
    connect(settings, &QPushButton::clicked, this, [this] {
        if (!inputKey_.empty())
            openInputSettings(inputKey_, QStringLiteral("Scoreboard"));
    });
    connect(swap, &QPushButton::clicked, this, [this] { send("ScoreboardSwap"); });
    connect(reset, &QPushButton::clicked, this, [this] { resetGame(); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Any store change reloads the window, whether it came from here or elsewhere. With `this` as
    // context object the connection ends with the window.
    connect(&store(), &Store::changed, this, [this] { reload(); });
    refreshTimer_ = new QTimer(this);
    // The status is refreshed ten times a second, often enough for the tenths that clockText and
    // shotClockText can show.
    refreshTimer_->setInterval(100);
    connect(refreshTimer_, &QTimer::timeout, this, [this] { refreshStatus(); });
    refreshTimer_->start();
    // Has to come after the controls exist, because setInput uses the preview and calls reload. An
    // empty key is accepted and leaves the window without a scoreboard.
    setInput(findInputByType(store(), kScoreboardType));
}

ScoreController::~ScoreController() = default;

Store& ScoreController::store() const { return boards_.store(); }

// Builds one team panel and stores its labels, buttons and counter rows in `side`, so that they
// can be updated later. Home and away share this code; the flag picks the words, object names and
// function names.
QWidget* ScoreController::buildSide(Side& side, bool home)
{
    const char* const word = home ? "Home" : "Away";
    side.frame = panel("sbSide");
    auto* layout = new QVBoxLayout(side.frame);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    side.name = centred(home ? QStringLiteral("HOME") : QStringLiteral("AWAY"), nullptr);
    side.name->setObjectName(home ? QStringLiteral("scoreHomeName") : QStringLiteral("scoreAwayName"));
    side.name->setMinimumHeight(40);
    // A long team name is cut, never widens the window.
    side.name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The "0" is a placeholder until a scoreboard's values are filled in.
    side.score = centred(QStringLiteral("0"), "font-size:86px;font-weight:800;color:#FFFFFF;background:#0A0F14;"
                                              "border:1px solid #2A323B;");
    side.score->setObjectName(home ? QStringLiteral("scoreHomeScore") : QStringLiteral("scoreAwayScore"));
    side.score->setMinimumHeight(120);
    side.subLine = centred(QString(), kSmallCaptionStyle);
    side.subLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(side.name);
    layout->addWidget(side.score);
    layout->addWidget(side.subLine);

    side.grid = new QGridLayout;
    side.grid->setSpacing(6);
    // Both sides send the same values; which team gets the points is decided by the function name
    // alone.
    const char* const function = home ? "ScoreboardHomeAdd" : "ScoreboardAwayAdd";
    for (std::size_t i = 0; i < kScoreButtons.size(); ++i) {
        const ScoreButton& b = kScoreButtons[i];
        const QString text = QString::fromUtf8(b.text);
        // Gives tooltips such as "Home +1 (key 1)" and "Away +1 (key 8)".
        Btn* button = bigButton(text, QStringLiteral("%1 %2 (key %3)").arg(word, text, home ? b.homeKey : b.awayKey),
                                58, 24);
        // Replaces the style sheet set by bigButton as a whole, which is why the font size and
        // weight are repeated along with the colour.
        if (i == 3)
            button->setStyleSheet(QStringLiteral("QPushButton{font-size:24px;font-weight:700;color:#FF8A80;}"));
        // The captured pointers refer to string literals, which live as long as the program, so
        // the lambda may keep them after this method returns.
        connect(button, &QPushButton::clicked, this, [this, function, value = b.value] { send(function, value); });
        if (home)  // the e2e script finds the home buttons by name
            button->setObjectName(QStringLiteral("scoreHome%1").arg(QLatin1String(kHomeButtonNames[i])));
        side.buttons[i] = button;
        // Two columns: indexes 0 and 1 fill the first row, 2 and 3 the second.
        side.grid->addWidget(button, static_cast<int>(i / 2), static_cast<int>(i % 2));
    }
    layout->addLayout(side.grid);

    for (std::size_t i = 0; i < kCounters.size(); ++i) {
        const CounterRow& row = kCounters[i];
        Counter& counter = side.counters[i];
        // Caption, value and both buttons sit in one widget, so a counter can be shown or hidden
        // as a unit.
        counter.row = new QWidget;
        auto* line = new QHBoxLayout(counter.row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        counter.caption = new QLabel(QString::fromLatin1(row.caption));
        counter.caption->setStyleSheet(QString::fromLatin1(kSmallCaptionStyle));
        Btn* minus = smallButton(QStringLiteral("−"), QString::fromLatin1(row.minusTip));
        counter.value = centred(QStringLiteral("0"), "font-size:18px;font-weight:700;color:#fff;");
        counter.value->setFixedWidth(46);
        Btn* plus = smallButton(QStringLiteral("+"), QString::fromLatin1(row.plusTip));
        line->addWidget(counter.caption, 1);
        line->addWidget(minus);
        line->addWidget(counter.value);
        line->addWidget(plus);
        // The table's function name is picked once per row and captured by both buttons, which
        // differ only in the sign they send.
        const char* const rowFunction = home ? row.homeFunction : row.awayFunction;
        connect(minus, &QPushButton::clicked, this, [this, rowFunction] { send(rowFunction, "-1"); });
        connect(plus, &QPushButton::clicked, this, [this, rowFunction] { send(rowFunction, "1"); });
        layout->addWidget(counter.row);
    }
    // Takes up the spare height below the counters, so the rows stay together at the top.
    layout->addStretch();
    return side.frame;
}

// Builds the middle panel from top to bottom: clock, period, shot clock, possession and added
// time, with the connections at the end. Texts such as "10:00" and "Q1" are placeholders.
QWidget* ScoreController::buildCentre()
{
    QFrame* frame = panel("sbCentre");
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);

    clockCaption_ = centred(QStringLiteral("GAME CLOCK"), kCaptionStyle);
    clock_ = centred(QStringLiteral("10:00"), "font-family:Menlo,Consolas,monospace;font-size:64px;font-weight:700;"
                                              "color:#FFFFFF;background:#000;border:1px solid #2A323B;");
    clock_->setObjectName(QStringLiteral("scoreClock"));
    clock_->setMinimumHeight(96);
    layout->addWidget(clockCaption_);
    layout->addWidget(clock_);

    // The start button and the time row share one widget, so they can be shown or hidden together;
    // the clock label above stays outside it.
    clockGroup_ = new QWidget;
    auto* clockLayout = new QVBoxLayout(clockGroup_);
    clockLayout->setContentsMargins(0, 0, 0, 0);
    clockLayout->setSpacing(6);
    startButton_ = bigButton(QStringLiteral("Start"), QStringLiteral("Start / stop the game clock (Space)"), 54, 22);
    startButton_->setObjectName(QStringLiteral("scoreStart"));
    clockLayout->addWidget(startButton_);
    auto* timeRow = new QHBoxLayout;
    timeRow->setSpacing(6);
    timeEntry_ = new QLineEdit;
    timeEntry_->setObjectName(QStringLiteral("scoreTime"));
    timeEntry_->setPlaceholderText(QStringLiteral("mm:ss"));
    timeEntry_->setFixedWidth(90);
    timeEntry_->setAlignment(Qt::AlignCenter);
    // Routes the entry's key presses through eventFilter, which handles Enter. Without this the
    // time could only be sent with the Set button.
    timeEntry_->installEventFilter(this);
    auto* set = new Btn(QStringLiteral("Set"), QStringLiteral("Set the game clock to mm:ss"));
    auto* reset = new Btn(QStringLiteral("Reset"), QStringLiteral("Reset the clock to the start of the period"));
    auto* minus = new Btn(QStringLiteral("−1s"), QStringLiteral("Clock −1 second (−)"));
    auto* plus = new Btn(QStringLiteral("+1s"), QStringLiteral("Clock +1 second (=)"));
    timeRow->addWidget(timeEntry_);
    for (Btn* b : {set, reset, minus, plus})
        b->setMinimumHeight(28);
    timeRow->addWidget(set);
    timeRow->addWidget(reset);
    timeRow->addStretch();
    timeRow->addWidget(minus);
    timeRow->addWidget(plus);
    clockLayout->addLayout(timeRow);
    layout->addWidget(clockGroup_);

    auto* periodRow = new QHBoxLayout;
    periodRow->setSpacing(6);
    Btn* previous = bigButton(QStringLiteral("◀"), QStringLiteral("Previous period ([)"), 44, 18);
    Btn* next = bigButton(QStringLiteral("▶"), QStringLiteral("Next period (])"), 44, 18);
    previous->setFixedWidth(56);
    next->setFixedWidth(56);
    period_ = centred(QStringLiteral("Q1"), "font-size:22px;font-weight:800;color:#F5B400;");
    period_->setObjectName(QStringLiteral("scorePeriod"));
    periodRow->addWidget(previous);
    periodRow->addWidget(period_, 1);
    periodRow->addWidget(next);
    layout->addLayout(periodRow);

    shotGroup_ = new QWidget;
    auto* shotLayout = new QHBoxLayout(shotGroup_);
    shotLayout->setContentsMargins(0, 0, 0, 0);
    shotLayout->setSpacing(6);
    auto* shotCaption = new QLabel(QStringLiteral("SHOT"));
    shotCaption->setStyleSheet(QStringLiteral("color:#8C949C;font-weight:700;"));
    shot_ = centred(QStringLiteral("24"), "font-family:Menlo,Consolas,monospace;font-size:34px;font-weight:700;"
                                          "color:#FFC400;background:#000;border:1px solid #2A323B;");
    shot_->setObjectName(QStringLiteral("scoreShot"));
    shot_->setFixedWidth(88);
    // This text and the "14" below are starting labels. The buttons name no length in their text's
    // stead: the full reset sends no value and the short one looks its length up.
    shotFull_ = bigButton(QStringLiteral("24"), QStringLiteral("Reset the shot clock to the full length (R)"), 44, 18);
    shotShort_ = bigButton(QStringLiteral("14"), QStringLiteral("Reset the shot clock to the short length (T)"), 44, 18);
    shotLayout->addWidget(shotCaption);
    shotLayout->addWidget(shot_);
    shotLayout->addWidget(shotFull_, 1);
    shotLayout->addWidget(shotShort_, 1);
    layout->addWidget(shotGroup_);

    possessionCaption_ = centred(QStringLiteral("POSSESSION"), kCaptionStyle);
    possessionCaption_->setObjectName(QStringLiteral("scorePossession"));
    layout->addWidget(possessionCaption_);
    auto* possessionRow = new QHBoxLayout;
    possessionRow->setSpacing(6);
    const std::array<std::pair<const char*, const char*>, 3> sides{{
        {"◀ Home", "Possession / serve: home (←)"},
        {"None", "No possession arrow (↓)"},
        {"Away ▶", "Possession / serve: away (→)"},
    }};
    // Matched by index with the captions in `sides`; the order of both arrays must stay the same,
    // or a button would give possession to the wrong team.
    const std::array<const char*, 3> values{"Home", "None", "Away"};
    for (std::size_t i = 0; i < sides.size(); ++i) {
        possession_[i] = bigButton(QString::fromUtf8(sides[i].first), QString::fromUtf8(sides[i].second), 40, 15);
        connect(possession_[i], &QPushButton::clicked, this,
                [this, value = values[i]] { send("ScoreboardPossession", value); });
        possessionRow->addWidget(possession_[i]);
    }
    layout->addLayout(possessionRow);

    addedGroup_ = new QWidget;
    auto* addedLayout = new QHBoxLayout(addedGroup_);
    addedLayout->setContentsMargins(0, 0, 0, 0);
    addedLayout->setSpacing(6);
    auto* addedCaption = new QLabel(QStringLiteral("Added time"));
    addedCaption->setStyleSheet(QString::fromLatin1(kSmallCaptionStyle));
    Btn* addedMinus = smallButton(QStringLiteral("−"), {});
    added_ = centred(QStringLiteral("+0"), "font-size:18px;font-weight:700;color:#FF8A80;");
    added_->setFixedWidth(46);
    Btn* addedPlus = smallButton(QStringLiteral("+"), {});
    addedLayout->addWidget(addedCaption, 1);
    addedLayout->addWidget(addedMinus);
    addedLayout->addWidget(added_);
    addedLayout->addWidget(addedPlus);
    layout->addWidget(addedGroup_);
    layout->addStretch();

    connect(startButton_, &QPushButton::clicked, this, [this] { send("ScoreboardClockStartStop"); });
    connect(set, &QPushButton::clicked, this, [this] { setTime(); });
    connect(reset, &QPushButton::clicked, this, [this] { send("ScoreboardClockReset"); });
    connect(minus, &QPushButton::clicked, this, [this] { send("ScoreboardClockAdjust", "-1"); });
    connect(plus, &QPushButton::clicked, this, [this] { send("ScoreboardClockAdjust", "1"); });
    connect(previous, &QPushButton::clicked, this, [this] { send("ScoreboardPeriodPrevious"); });
    connect(next, &QPushButton::clicked, this, [this] { send("ScoreboardPeriodNext"); });
    connect(shotFull_, &QPushButton::clicked, this, [this] { send("ScoreboardShotClockReset"); });
    // The short length is read when the button is clicked, not when it is built, so a length
    // changed in the settings applies to the next click.
    connect(shotShort_, &QPushButton::clicked, this, [this] {
        send("ScoreboardShotClockReset", shortShotValue(scoreParamsFor(store(), inputKey_).shotShortMs));
    });
    connect(addedMinus, &QPushButton::clicked, this, [this] { send("ScoreboardAddedTime", "-1"); });
    // Carries an explicit plus, unlike the other plus buttons. The sign matters to a reader like
    // relativeValue, which takes "+1" as one more and "1" as the value itself.
    connect(addedPlus, &QPushButton::clicked, this, [this] { send("ScoreboardAddedTime", "+1"); });
    return frame;
}

// The common way from a control to the engine. With no scoreboard selected nothing is sent, but
// the focus still returns to the window, so the next key press is a shortcut again and not input
// for the control just used.
void ScoreController::send(const std::string& function, const std::string& value)
{
    if (!inputKey_.empty()) {
        runScoreFunction(engine_, function, inputKey_, value);
        // Shows the result at once instead of at the next timer tick, and runs after a failed call
        // too.
        refreshStatus();
    }
    setFocus(Qt::OtherFocusReason);
}

// Selects the scoreboard that later calls act on. A key that is unknown or belongs to another type
// of input is ignored and the current selection stays; an empty key clears it.
void ScoreController::setInput(const std::string& key)
{
    if (!key.empty()) {
        const InputState* input = store().inputByKey(key);
        if (!input || input->type != kScoreboardType)
            return;
    }
    inputKey_ = key;
    // The key, the preview and the controls change together, with reload last because the new
    // inputKey_ must already be in place.
    preview_->setView(key.empty() ? ViewKind{} : ViewKind::ofInput(key));
    reload();
}

// Creates an input with the default rules of the sport shown in the chooser, names it after that
// sport, as in "Scoreboard - " and the preset's label, and selects it.
void ScoreController::addScoreboard()
{
    const ScoreParams params = defaultScoreParams(sportChooser_->currentData().toString().toStdString());
    InputSource source;
    source.params = JsonValue(scoreParamsJson(params));
    const InputState& input = engine_.inputList().addInput(std::string(kScoreboardType), source,
                                                           "Scoreboard - " + sportPreset(params).label);
    // Passes a copy of the key, so the selection does not depend on the returned reference staying
    // valid.
    setInput(std::string(input.key));
}

// Asks first, because a stray click would wipe the running game. Without a scoreboard there is no
// question either.
void ScoreController::resetGame()
{
    if (inputKey_.empty())
        return;
    if (confirmQuestion(QStringLiteral("Reset the game (scores, period, clock and extras)?"),
                        QStringLiteral("Scoreboard")))
        send("ScoreboardReset");
}

// Sends the typed text as it is, without checking it here; a refused time is reported by
// runScoreFunction. A blank entry leaves the clock alone.
void ScoreController::setTime()
{
    const QString text = timeEntry_->text().trimmed();
    if (text.isEmpty())
        return;
    send("ScoreboardClockSet", text.toStdString());
    // Emptied whether or not the time was accepted, so the placeholder shows again.
    timeEntry_->clear();
    setFocus(Qt::OtherFocusReason);
}

bool ScoreController::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the time entry sends the time and stops there, so that the
    // dialog's default button (Close) does not take it too.
    if (watched == timeEntry_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            setTime();
            // Returning true ends the event here. That holds for a blank entry too: setTime then
            // does nothing, but Enter still does not close the window.
            return true;
        }
    }
    return Window::eventFilter(watched, event);
}

void openScoreController(Engine& engine, Scoreboards& boards, const std::string& inputKey)
{
    // Hands over the slot, a way to build the window and the input to show. The lambda captures by
    // reference, so it is valid only during this call and must not be stored.
    openController(scoreWindowSlot(), [&] { return new ScoreController(engine, boards); }, inputKey);
}

}  // namespace kvn::presenter
