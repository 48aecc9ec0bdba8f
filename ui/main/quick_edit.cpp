/*
 * Builds editable rows inside an input's context menu and turns each edit or click into a named
 * function call. The init function at the end registers two menu items, whose builders scoreRows
 * and titleRows run when a menu is filled. Each builder makes a widget without a parent, fills its
 * grid with line edits, labels and step buttons, and then hands it to the menu, which owns it from
 * there. Edits go out through the engine; new values come back by reading the store or the
 * scoreboard hook again, on Store::changed and, for the scoreboard, also on a timer.
 */
#include "ui/main/quick_edit.h"

#include "app/main_window_hooks.h"
#include "app/module_context.h"
#include "engine/engine.h"
#include "model/function_call.h"
#include "model/input_kinds.h"
#include "model/input_state.h"
#include "model/store.h"
#include "sources/input_menu_registry.h"
#include "ui/kit/buttons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTimer>
#include <QWidgetAction>

#include <cmath>
#include <memory>
#include <vector>

namespace kvn {

namespace {

// Counts only the rows shown: an eleventh Text field of a title gets no editor here, while fields
// of other types don't use up the limit.
constexpr int kMaxTitleRows = 10;
constexpr double kMaxClockSeconds = 2147483647.0;
const QString kMinus = QStringLiteral("−");  // shown; the functions get "-1"
const QString kRoundButton = QStringLiteral("QPushButton{padding:0px;font-weight:700;}");

// The scoreboard's values now; empty ones once nobody reads them.
ScoreboardReading readScoreboard(const MainWindowHooks* hooks, const std::string& key)
{
    // The hook is looked up at every call, so a reading installed or removed later takes effect at
    // once. Without one the result has empty names and points, period 1 of 4 and a stopped clock
    // at 0.
    const auto& read = hookOf(hooks, kScoreboardReading);
    return read ? read(key) : ScoreboardReading{};
}

// The widget has no parent, so the caller must delete it or pass it to addQuickEditAction. `grid`
// is an output: it is set to the layout, which the widget owns.
QWidget* rowsWidget(int horizontalSpacing, int verticalSpacing, QGridLayout*& grid)
{
    auto* widget = new QWidget;
    grid = new QGridLayout(widget);
    grid->setContentsMargins(10, 6, 10, 6);
    grid->setHorizontalSpacing(horizontalSpacing);
    grid->setVerticalSpacing(verticalSpacing);
    return widget;
}

// `function` is captured as a bare pointer, so pass a string literal or something that outlives
// the button; key and value are copied. An empty value means the call carries no Value.
Btn* stepButton(Engine& engine, const QString& text, const QString& toolTip, QWidget* parent, const char* function,
                const std::string& key, const std::string& value)
{
    auto* button = new Btn(text, toolTip, parent);
    button->setFixedSize(28, 24);
    button->setStyleSheet(kRoundButton);
    QObject::connect(button, &QPushButton::clicked, button,
                     [&engine, function, key, value] { runQuickFunction(engine, function, key, value); });
    return button;
}

QLabel* valueLabel(QWidget* parent, const QString& sheet, const QString& name)
{
    auto* label = new QLabel(parent);
    // The fixed width keeps the plus button in place when a score grows from one digit to two.
    label->setFixedWidth(54);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(sheet);
    label->setObjectName(name);
    return label;
}

// Reads "m:s" parts and plain seconds: a decimal number, else 0.
double decimalOrZero(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : 0.0;
}

// A team's row: name field, minus, score, plus.
QLabel* teamRow(QGridLayout* grid, QWidget* widget, int row, bool home, const std::string& key, Engine& engine,
                const MainWindowHooks* hooks)
{
    // The columns are shared with the period row: the name spans 0 and 1, then minus in 2, the
    // value in 3 and plus in 4. Only the score label is returned, because the caller's refresh has
    // to set it; the name field follows the store by itself through quickEditField.
    const QString side = home ? QStringLiteral("Home") : QStringLiteral("Away");
    const char* add = home ? "ScoreboardHomeAdd" : "ScoreboardAwayAdd";
    const char* setName = home ? "ScoreboardSetHomeName" : "ScoreboardSetAwayName";
    QLineEdit* name = quickEditField(
        widget, engine.store(),
        [hooks, key, home] {
            const ScoreboardReading r = readScoreboard(hooks, key);
            return home ? r.homeName : r.awayName;
        },
        [&engine, key, setName](const QString& text) {
            QString plain = text;
            plain.replace(QLatin1Char(','), QLatin1Char(' '));  // commas separate values in the functions
            runQuickFunction(engine, setName, key, plain.toStdString());
        },
        170);
    name->setObjectName(home ? QStringLiteral("homeName") : QStringLiteral("awayName"));
    grid->addWidget(name, row, 0, 1, 2);
    grid->addWidget(stepButton(engine, kMinus, side + QStringLiteral(" −1"), widget, add, key, "-1"), row, 2);
    QLabel* score = valueLabel(widget, QStringLiteral("font-size:18px;font-weight:700;"),
                               home ? QStringLiteral("homeScore") : QStringLiteral("awayScore"));
    grid->addWidget(score, row, 3);
    grid->addWidget(stepButton(engine, QStringLiteral("+"), side + QStringLiteral(" +1"), widget, add, key, "1"), row,
                    4);
    return score;
}

}  // namespace

QLineEdit* quickEditField(QWidget* parent, const Store& store, std::function<QString()> getter,
                          std::function<void(const QString&)> setter, int width)
{
    auto* field = new QLineEdit(getter(), parent);
    field->setFixedWidth(width);
    // The text last sent or last taken from the store. Both handlers below share it, and the
    // shared pointer keeps it alive as long as either connection exists.
    auto last = std::make_shared<QString>(field->text());
    const auto commit = [field, last, setter] {
        // Return raises both returnPressed and editingFinished, so this runs twice for one key
        // press. The first run stores the new text before calling the setter, and the second finds
        // no difference and sends nothing.
        if (field->text() == *last)
            return;
        *last = field->text();
        setter(*last);
    };
    QObject::connect(field, &QLineEdit::editingFinished, field, commit);
    QObject::connect(field, &QLineEdit::returnPressed, field, commit);
    QObject::connect(&store, &Store::changed, field, [field, last, getter] {
        if (field->hasFocus())
            return;  // the operator is typing
        // The value goes into both the field and `last`, so that a store change isn't mistaken for
        // an edit. If the store turns "Reds" into "Blues", leaving the field afterwards compares
        // "Blues" with "Blues" and sends nothing.
        const QString value = getter();
        if (field->text() != value) {
            field->setText(value);
            *last = value;
        }
    });
    return field;
}

void addQuickEditAction(QMenu* menu, QWidget* widget)
{
    // The name lets the sheet below make only this container transparent and leave its children's
    // backgrounds alone. It replaces any object name the caller gave the widget.
    widget->setObjectName(QStringLiteral("quickEdit"));
    const bool dark = menu->property("dark").toBool();
    widget->setStyleSheet(QStringLiteral("QWidget#quickEdit{background:transparent;} QLabel{color:%1;}")
                              .arg(dark ? QStringLiteral("#E6E6E6") : QStringLiteral("#1A1A1A")));
    auto* action = new QWidgetAction(menu);
    // The action takes ownership of the widget and is itself a child of the menu. Deleting the
    // menu therefore also ends the widget's timer and every connection that uses the widget or its
    // children as context.
    action->setDefaultWidget(widget);
    menu->addAction(action);
}

void runQuickFunction(Engine& engine, const std::string& name, const std::string& key, const std::string& value)
{
    engine.tryExecute(makeFunctionCall(name, key, value));
}

QString clockText(double milliseconds)
{
    // Rounds to the nearest second rather than cutting off: 59,600 ms shows as "01:00".
    double seconds = std::round(milliseconds / 1000.0);
    if (!(seconds > 0))
        seconds = 0;  // negative, and NaN
    // The limit must come before the cast, since converting infinity or a huge double to long long
    // is undefined.
    seconds = std::min(seconds, kMaxClockSeconds);
    const long long whole = (long long)seconds;
    // Minutes aren't split into hours: 3,725,000 ms is 3725 s and gives "62:05".
    return QStringLiteral("%1:%2").arg(whole / 60, 2, 10, QLatin1Char('0')).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

void setScoreboardClock(Engine& engine, const std::string& key, const QString& text)
{
    const QString trimmed = text.trimmed();
    const QStringList parts = trimmed.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // "12:30" is 12 * 60 + 30 = 750 s and "90" is 90 s, sent as "12:30" and "01:30". A part that
    // isn't a number counts as 0, so "x:30" sends "00:30". Passing the result through clockText
    // also brings negative and oversized entries into its range.
    const double seconds =
        parts.size() == 2 ? decimalOrZero(parts[0]) * 60 + decimalOrZero(parts[1]) : decimalOrZero(trimmed);
    runQuickFunction(engine, "ScoreboardClockSet", key, clockText(seconds * 1000).toStdString());
}

void setQuickTitleText(Engine& engine, const std::string& key, const std::string& field, const QString& text)
{
    FunctionCall call = makeFunctionCall("SetText", key, text.toStdString());
    // The field travels as its own parameter under its full name, including any ".Text" ending
    // that the menu's label leaves out.
    call.params["SelectedName"] = field;
    engine.tryExecute(call);
}

void scoreRows(QMenu* menu, const std::string& key, Engine& engine, const MainWindowHooks* hooks)
{
    if (!engine.store().inputByKey(key) || !hookOf(hooks, kScoreboardReading))
        return;
    QGridLayout* grid = nullptr;
    // Nothing owns this widget until addQuickEditAction at the end, so an early return added in
    // between would leak it.
    QWidget* widget = rowsWidget(6, 5, grid);
    QLabel* homeScore = teamRow(grid, widget, 0, true, key, engine, hooks);
    QLabel* awayScore = teamRow(grid, widget, 1, false, key, engine, hooks);

    auto* period = new QLabel(QStringLiteral("Period"), widget);
    grid->addWidget(period, 2, 0, 1, 2);
    grid->addWidget(
        stepButton(engine, kMinus, QStringLiteral("Previous period"), widget, "ScoreboardPeriodPrevious", key, {}), 2,
        2);
    QLabel* periodValue = valueLabel(widget, QStringLiteral("font-weight:700;"), QStringLiteral("period"));
    grid->addWidget(periodValue, 2, 3);
    grid->addWidget(
        stepButton(engine, QStringLiteral("+"), QStringLiteral("Next period"), widget, "ScoreboardPeriodNext", key, {}),
        2, 4);

    auto* clockRow = new QHBoxLayout;
    clockRow->setSpacing(6);
    clockRow->addWidget(new QLabel(QStringLiteral("Clock"), widget));
    QLineEdit* clock = quickEditField(
        widget, engine.store(), [hooks, key] { return clockText(readScoreboard(hooks, key).clockMs); },
        [&engine, key](const QString& text) { setScoreboardClock(engine, key, text); }, 80);
    clock->setObjectName(QStringLiteral("clock"));
    clockRow->addWidget(clock);
    auto* start = new Btn(QStringLiteral("Start"), QStringLiteral("Start / stop the game clock"), widget);
    start->setFixedHeight(24);
    // One function both starts and stops the clock. The button's caption and lit state come from
    // the next reading, not from the click, so they show what the scoreboard really does.
    QObject::connect(start, &QPushButton::clicked, start,
                     [&engine, key] { runQuickFunction(engine, "ScoreboardClockStartStop", key, {}); });
    auto* reset = new Btn(QStringLiteral("Reset"), QStringLiteral("Reset the clock to the start of the period"), widget);
    reset->setFixedHeight(24);
    QObject::connect(reset, &QPushButton::clicked, reset,
                     [&engine, key] { runQuickFunction(engine, "ScoreboardClockReset", key, {}); });
    clockRow->addWidget(start);
    clockRow->addWidget(reset);
    clockRow->addStretch();
    grid->addLayout(clockRow, 3, 0, 1, 5);

    // Each refresh reads the scoreboard anew, so the clock ticks while the menu is open.
    const auto refresh = [hooks, key, homeScore, awayScore, periodValue, clock, start] {
        // If the reading is withdrawn while the menu is open, the rows keep their last values
        // instead of falling back to the defaults of an empty reading.
        if (!hookOf(hooks, kScoreboardReading))
            return;
        const ScoreboardReading r = readScoreboard(hooks, key);
        homeScore->setText(r.homePoints);
        awayScore->setText(r.awayPoints);
        periodValue->setText(QStringLiteral("%1 / %2").arg(r.period).arg(r.periods));
        start->setText(r.clockRunning ? QStringLiteral("Stop") : QStringLiteral("Start"));
        start->setOn(r.clockRunning);
        // With a refresh four times a second, writing into the focused field would wipe out what
        // the operator is typing.
        if (!clock->hasFocus())
            clock->setText(clockText(r.clockMs));
    };
    // Fills the labels before the menu is shown; they are created without text.
    refresh();
    QObject::connect(&engine.store(), &Store::changed, widget, refresh);
    auto* timer = new QTimer(widget);
    QObject::connect(timer, &QTimer::timeout, widget, refresh);
    timer->start(250);

    addQuickEditAction(menu, widget);
    menu->addSeparator();
}

void titleRows(QMenu* menu, const std::string& key, Engine& engine)
{
    const Store& store = engine.store();
    const InputState* input = store.inputByKey(key);
    if (!input || !input->gt)
        return;
    QGridLayout* grid = nullptr;
    // Held by a unique_ptr because whether there is any row to show is known only after the loop,
    // and a title without Text fields must free the widget.
    std::unique_ptr<QWidget> widget(rowsWidget(8, 4, grid));
    static const QRegularExpression textSuffix(QStringLiteral("\\.Text$"));
    int row = 0;
    for (const TitleField& field : input->gt->fields) {
        if (field.type != "Text")
            continue;
        if (row == kMaxTitleRows)
            break;
        const QString name = QString::fromStdString(field.name);
        // Only the label is shortened, "Headline.Text" to "Headline"; the lambdas below capture
        // the full name.
        grid->addWidget(new QLabel(QString(name).remove(textSuffix), widget.get()), row, 0);
        QLineEdit* text = quickEditField(
            widget.get(), store,
            [&store, key, name = field.name] {
                // Looks the input up by key each time instead of keeping `input` or `field`, as
                // the title can change or disappear while the menu is open. In that case the
                // editor shows an empty text. Where two fields have the same name, the first one's
                // value is shown.
                const InputState* now = store.inputByKey(key);
                if (!now || !now->gt)
                    return QString();
                for (const TitleField& f : now->gt->fields)
                    if (f.name == name)
                        return QString::fromStdString(f.value);
                return QString();
            },
            [&engine, key, name = field.name](const QString& value) { setQuickTitleText(engine, key, name, value); },
            260);
        text->setObjectName(QStringLiteral("quickText"));
        grid->addWidget(text, row, 1);
        ++row;
    }
    if (row == 0)
        return;  // the widget goes, the menu stays as it was
    // release() ends the unique_ptr's ownership just as the widget action takes over; using get()
    // here would delete the widget twice.
    addQuickEditAction(menu, widget.release());
    menu->addSeparator();
}

void kvn_module_init_quickedit(const ModuleContext& context)
{
    if (!context.inputMenus || !context.engine)
        return;
    // The registered callbacks keep this reference and the hooks pointer, so both objects must
    // outlive the menu entries.
    Engine& engine = *context.engine;
    const MainWindowHooks* hooks = context.mainWindowHooks;
    // The item is offered for a title with fields of whatever type; if none of them is Text,
    // titleRows adds nothing to the menu.
    context.inputMenus->add({.title = QStringLiteral("Title fields"),
                             .appliesTo = [](const InputState& input) { return input.gt && !input.gt->fields.empty(); },
                             .action = {},
                             .buildMenu = [&engine](QMenu* menu, const std::string& key) { titleRows(menu, key, engine); },
                             .inCardMenu = true});
    // The hook is tested when a menu asks, not here, so the module that installs the reading may
    // be initialised after this one.
    context.inputMenus->add(
        {.title = QStringLiteral("Scoreboard"),
         .appliesTo = [hooks](const InputState& input) {
             return inputKind(input.type).role == InputRole::Scoreboard && bool(hookOf(hooks, kScoreboardReading));
         },
         .action = {},
         .buildMenu = [&engine, hooks](QMenu* menu, const std::string& key) { scoreRows(menu, key, engine, hooks); },
         .inCardMenu = true});
}

}  // namespace kvn
