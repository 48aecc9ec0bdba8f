// How the Clock kind plugs in: its nine functions, Add Input page (title and
// preview), settings tab with the control panel, and five menu entries. The
// panel and the menu act only through the named functions, so they behave
// as shortcuts and remote control do.
#include "app/engine_host.h"
#include "app/input_pages.h"
#include "app/input_settings_tabs.h"
#include "app/module_context.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/input_state.h"
#include "model/store.h"
#include "sources/generated/clock.h"
#include "sources/generated/gen_pages.h"
#include "sources/generated/kind_registration.h"
#include "sources/input_menu_registry.h"
#include "sources/source_registry.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <set>

namespace kvn::gen {
namespace {

// The same text is compared with InputState::type in isClock and names the kind in registerClock,
// for the source factory and for the input page, so a change here moves them together.
const std::string kClockType = "Clock";
const QString kClockTab = QStringLiteral("Clock");

bool isClock(const InputState& input) { return input.type == kClockType; }

std::string clockModeText(const InputState& input) { return paramText(parseParams(clockSchema(), paramsOf(input)), "mode", "Time of Day"); }

// A Clock input whose mode is one of `modes`.
std::function<bool(const InputState&)> clockIn(std::set<std::string> modes)
{
    // The set is moved into the returned function, which therefore owns its modes after the
    // caller's set is gone. The mode is read again on each call, so the answer follows a clock
    // whose mode changes.
    return [modes = std::move(modes)](const InputState& input) { return isClock(input) && modes.count(clockModeText(input)) > 0; };
}

// `text` is a by-value copy because QString::remove edits the string in place; the list entries
// themselves stay as they are.
QString withoutBlanks(QString text) { return text.remove(QLatin1Char(' ')); }

// The list entry `value` names, ignoring case and spaces; throws the
// function's error when none.
std::string matchEntry(const std::string& value, const QStringList& list, const char* what)
{
    const QString wanted = QString::fromStdString(value).trimmed();
    for (const QString& entry : list) {
        // "timeofday" fails the first comparison with "Time of Day" but passes the second, where
        // both have lost their spaces. The list's own spelling is returned, so the parameter is
        // stored in the form that later exact comparisons of the mode expect.
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0 ||
            withoutBlanks(entry).compare(withoutBlanks(wanted), Qt::CaseInsensitive) == 0)
            return entry.toStdString();
    }
    throw ApiError(std::string("Unknown ") + what + ": " + value + " (" + list.join(QStringLiteral(", ")).toStdString() + ")");
}

// One function's effect on a clock; throws kvn::ApiError.
using ClockStep = void (*)(EngineHost& host, ClockSource& clock, const std::string& value);

void startClock(EngineHost&, ClockSource& clock, const std::string&) { clock.startClock(); }
void pauseClock(EngineHost&, ClockSource& clock, const std::string&) { clock.pauseClock(); }
void startPause(EngineHost&, ClockSource& clock, const std::string&)
{
    // In the modes that follow the wall clock isRunning is false, so the call goes on to
    // startClock, which throws its ApiError about the mode.
    if (clock.isRunning())
        clock.pauseClock();
    else
        clock.startClock();
}
void resetClock(EngineHost&, ClockSource& clock, const std::string&) { clock.reset(); }
// The number and the raw text both go along, because in Time Since mode ClockSource::set first
// tries the text as an ISO date and only then falls back on the number.
void setClock(EngineHost&, ClockSource& clock, const std::string& value) { clock.set(parseTime(value), value); }
void addClock(EngineHost&, ClockSource& clock, const std::string& value) { clock.add(parseTime(value)); }
void setMode(EngineHost& host, ClockSource& clock, const std::string& value)
{
    // matchEntry throws before patchParams is called, so an unknown mode leaves the parameters
    // alone. Only the parameter is written here; ClockSource::applyParams resets the run state
    // when it sees that the old and new modes differ.
    patchParams(host.store(), clock.id, Json{{"mode", matchEntry(value, clockModes(), "mode")}}, true);
}
void setStyle(EngineHost& host, ClockSource& clock, const std::string& value)
{
    patchParams(host.store(), clock.id, Json{{"style", matchEntry(value, clockStyles(), "style")}}, true);
}
void setLabel(EngineHost& host, ClockSource& clock, const std::string& value)
{
    patchParams(host.store(), clock.id, Json{{"label", value}}, true);
}

struct ClockFunction {
    const char* name;
    const char* help;
    ClockStep step;
    // Default for the functions that take a Value; those that act on the clock alone override it
    // with kOnTheClock.
    FunctionParams params = {FunctionParam::Input, FunctionParam::Value};
};

constexpr FunctionParams kOnTheClock{FunctionParam::Input};

// The panel and the menu call these functions by name through plain strings, so an entry renamed
// here must also be renamed in kClockButtons, kClockMenuFunctions and the "ClockSet" call of
// clockControlPanel. The compiler does not check this.
const ClockFunction kClockFunctions[] = {
    {"ClockStart", "Start a Clock input (Countdown / Stopwatch).", startClock, kOnTheClock},
    {"ClockPause", "Pause a Clock input.", pauseClock, kOnTheClock},
    {"ClockStartPause", "Start or pause a Clock input.", startPause, kOnTheClock},
    {"ClockReset", "Reset a Clock input (Countdown to its duration, Stopwatch to zero).", resetClock, kOnTheClock},
    {"ClockSet",
     "Set a Clock: Value = mm:ss, hh:mm:ss or seconds (Countdown duration / Stopwatch time / Countdown To target).",
     setClock},
    {"ClockAdd", "Add to a Clock: Value = seconds, negative to subtract.", addClock},
    {"ClockSetMode", "Clock mode: Value = Time of Day, Countdown To, Countdown, Stopwatch or Time Since.", setMode},
    {"ClockSetStyle", "Clock style: Value = Digital, Boxed, Lower Third, Analog, Minimal or Progress Ring.", setStyle},
    {"ClockSetLabel", "Clock label text: Value = text.", setLabel},
};

ClockSource& findClock(EngineHost& host, const FunctionCall& call)
{
    const InputState* input = host.resolveInput(call.param("Input"), true);
    if (!input)
        throw ApiError("Input not found");
    if (!isClock(*input))
        throw ApiError("Input is not a Clock");
    // The key is copied so that the second lookup does not depend on `input` still being valid
    // after syncSources.
    const std::string key = input->key;
    auto& registry = clockRegistry();
    auto found = registry.find(key);
    if (found == registry.end()) {
        // A ClockSource enters the registry in its constructor, so an input whose source has not
        // been built yet has no entry. Syncing the sources gives it a chance to appear before the
        // call fails.
        host.syncSources();
        found = registry.find(key);
    }
    if (found == registry.end())
        throw ApiError("Clock is not running");
    // The registry holds plain pointers and the entry goes away in the source's destructor, so use
    // the reference at once, as runClockFunction does, and do not store it.
    return *found->second;
}

// The panel's buttons: row, column, text, function, Value.
struct ClockPanelButton {
    int row;
    int column;
    const char* text;
    const char* function;
    const char* value;
};
// Columns start at 1 because the time and status labels fill column 0; row 2 is taken by the
// status, the Set field and its button. Values are texts in seconds: "-1 min" sends "-60" to
// ClockAdd.
const ClockPanelButton kClockButtons[] = {
    {0, 1, "Start", "ClockStart", ""},    {0, 2, "Pause", "ClockPause", ""},
    {0, 3, "Start / Pause", "ClockStartPause", ""}, {0, 4, "Reset", "ClockReset", ""},
    {1, 1, "-1 min", "ClockAdd", "-60"},  {1, 2, "-10 s", "ClockAdd", "-10"},
    {1, 3, "+10 s", "ClockAdd", "10"},    {1, 4, "+1 min", "ClockAdd", "60"},
};

struct ClockMenuFunction {
    const char* title;
    const char* function;
    const char* value;
    // Set for the entries that also make sense in Countdown To mode: ClockAdd moves the target
    // time there, while starting throws an error because that mode has no run state.
    bool withCountdownTo;
};
const ClockMenuFunction kClockMenuFunctions[] = {
    {"Clock: Start / Pause", "ClockStartPause", "", false},
    {"Clock: Reset", "ClockReset", "", false},
    {"Clock: +1 Minute", "ClockAdd", "60", true},
    {"Clock: -1 Minute", "ClockAdd", "-60", true},
};

void refreshClockPanel(EngineHost& host, const std::string& key, QLabel* time, QLabel* status,
                       const std::vector<QPushButton*>& buttons)
{
    const auto& registry = clockRegistry();
    const auto found = registry.find(key);
    const InputState* input = host.store().inputByKey(key);
    // The source is looked up by key on each tick, so one that was destroyed or replaced since the
    // last tick is never reached through an old pointer. Without it only the time text changes, to
    // dashes.
    if (found == registry.end() || !input) {
        time->setText(QStringLiteral("--"));
        return;
    }
    time->setText(found->second->panelText());
    const QString mode = QString::fromStdString(clockModeText(*input));
    // These two modes must stay the same as those in keepsRunState in clock_source.cpp. The Set
    // field and its button are not in `buttons`, so they remain usable in the other modes.
    const bool runs = mode == QLatin1String("Countdown") || mode == QLatin1String("Stopwatch");
    for (QPushButton* button : buttons)
        button->setEnabled(runs);
    status->setText(runs ? mode + (found->second->isRunning() ? QStringLiteral("  -  Running") : QStringLiteral("  -  Paused"))
                         : mode);
}

}  // namespace

namespace {
void runClockFunction(EngineHost& host, const ClockFunction& function, const FunctionCall& call)
{
    ClockSource& clock = findClock(host, call);
    // Value is read for all functions alike; steps with no use for it ignore the argument, which
    // lets them share one signature.
    function.step(host, clock, call.param("Value"));
}
}  // namespace

std::vector<FunctionRegistration> clockFunctions(EngineHost& host)
{
    return kindFunctions(host, kClockFunctions, &runClockFunction);
}

std::string clockInputTitle(const Json& values)
{
    const Params params = parseParams(clockSchema(), values);
    const std::string mode = paramText(params, "mode", "Time of Day");
    if (mode == "Countdown")
        return "Countdown " + clockTimeText(paramNumber(params, "duration", 300), false, true, false, true).toStdString();
    // The target is cut to hours and minutes: "20:00:00" gives "Countdown To 20:00".
    if (mode == "Countdown To")
        return "Countdown To " + QString::fromStdString(paramText(params, "target", "20:00:00")).left(5).toStdString();
    if (mode == "Stopwatch" || mode == "Time Since")
        return mode;
    const std::string label = paramText(params, "label", std::string());
    const std::string zone = paramText(params, "timezone", "Local");
    // The label counts only with a zone other than Local. Zone "Local" gives "Clock", zone "UTC"
    // without a label gives "Clock UTC", and zone "UTC" with the label "Studio" gives "Clock
    // Studio".
    if (label.empty() || zone == "Local")
        return zone == "Local" ? "Clock" : "Clock " + zone;
    return "Clock " + label;
}

QImage renderClockPreview(const Json& values, QSize size, double seconds)
{
    const Params params = parseParams(clockSchema(), values);
    const std::string mode = paramText(params, "mode", "Time of Day");
    const double duration = paramNumber(params, "duration", 300);
    // The preview has no ClockSource, so `seconds` stands in for the elapsed time. With a duration
    // of 300 and `seconds` at 310 the countdown shows -10 with 10 seconds since zero. The
    // remaining modes ignore `seconds` and show the real time.
    const ClockDisplay display =
        mode == "Countdown"   ? countdownDisplay(params, duration - seconds, duration, seconds - duration)
        : mode == "Stopwatch" ? stopwatchDisplay(params, seconds)
                              : wallClockDisplay(params, nullptr, QDateTime::currentMSecsSinceEpoch());
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage of a given size has undefined pixels, so it must be cleared before anything is
    // drawn on it.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    drawClock(painter, size.width(), size.height(), params, display);
    return picture;
}

QWidget* clockControlPanel(EngineHost& host, const std::string& key, QVBoxLayout* layout, QWidget* page)
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("clockCtl"));
    // The selector uses the object name so that the border and background apply to the panel alone
    // and not to the labels and buttons inside it.
    panel->setStyleSheet(QStringLiteral("#clockCtl{background:#F3F3F3;border:1px solid #C8C8C8;}"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    auto* time = new QLabel(QStringLiteral("--"));
    time->setMinimumWidth(220);
    time->setStyleSheet(QStringLiteral("font-family:Menlo,Consolas,monospace;font-size:26px;font-weight:700;color:#000;"
                                       "background:transparent;"));
    grid->addWidget(time, 0, 0, 2, 1);
    auto* status = new QLabel;
    status->setStyleSheet(QStringLiteral("color:#555;background:transparent;"));
    grid->addWidget(status, 2, 0);
    std::vector<QPushButton*> buttons;
    for (const ClockPanelButton& entry : kClockButtons) {
        auto* button = new QPushButton(QString::fromLatin1(entry.text));
        const std::string function = entry.function;
        const std::string value = entry.value;
        // With the button as context object the connection ends when the button is destroyed. The
        // host is captured by reference and must outlive the panel.
        QObject::connect(button, &QPushButton::clicked, button,
                         [&host, key, function, value] { runKindFunction(&host, function, key, value); });
        grid->addWidget(button, entry.row, entry.column);
        buttons.push_back(button);
    }
    auto* entry = new QLineEdit;
    entry->setPlaceholderText(QStringLiteral("mm:ss, hh:mm:ss or seconds"));
    grid->addWidget(entry, 2, 1, 1, 3);
    auto* setButton = new QPushButton(QStringLiteral("Set"));
    grid->addWidget(setButton, 2, 4);
    // Shared by the Set button and the Return key. An empty field sends nothing, and both
    // connections use the field as context, so the captured pointer is not used after the field is
    // gone.
    const auto setFromEntry = [&host, key, entry] {
        const QString text = entry->text().trimmed();
        if (!text.isEmpty())
            runKindFunction(&host, "ClockSet", key, text.toStdString());
    };
    QObject::connect(setButton, &QPushButton::clicked, entry, setFromEntry);
    QObject::connect(entry, &QLineEdit::returnPressed, entry, setFromEntry);
    // The empty column 5 takes up the spare width, which keeps the labels and buttons together on
    // the left.
    grid->setColumnStretch(5, 1);
    layout->addWidget(panel);
    auto* timer = new QTimer(page);
    // The page owns the timer, so polling ends with the page, and the label as context ends it
    // sooner if the panel goes first. Until the first tick after 100 ms the time shows dashes.
    QObject::connect(timer, &QTimer::timeout, time,
                     [&host, key, time, status, buttons] { refreshClockPanel(host, key, time, status, buttons); });
    timer->start(100);
    return panel;
}

void registerClock(const ModuleContext& context)
{
    EngineHost* host = context.engineHost;
    if (context.sources) {
        // The host pointer is captured by value and may be null; ClockSource then keeps its state
        // only in itself.
        context.sources->add(kClockType, [host](const InputState& input) -> std::unique_ptr<Source> {
            return std::make_unique<ClockSource>(input, host);
        });
    }
    context.inputPages.add(
        {.title = QStringLiteral("Clock"),
         .icon = QStringLiteral("restore"),
         .page = [](InputPageMaker& result) {
             return inputPage(QStringLiteral("Time of day, countdowns and stopwatches for overlays. Countdowns fire the "
                                             "input's OnCompletion triggers at zero."),
                              clockSchema(), renderClockPreview, true, kClockType, clockInputTitle, result, {});
         },
         .inAddMenu = true,
         .after = {}});
    // The tab's builder dereferences the host, so unlike the source factory it is registered only
    // when there is one.
    if (context.inputSettingsTabs && host) {
        context.inputSettingsTabs->add(
            {.title = kClockTab, .appliesTo = isClock, .build = [host](const std::string& key) {
                 return settingsTab(host->store(), key, clockSchema(), [host, key](QVBoxLayout* layout, QWidget* page) {
                     clockControlPanel(*host, key, layout, page);
                 });
             }});
    }
    for (const ClockMenuFunction& entry : kClockMenuFunctions) {
        // Built anew on each pass because clockIn takes the set over by move.
        std::set<std::string> modes{"Countdown", "Stopwatch"};
        if (entry.withCountdownTo)
            modes.insert("Countdown To");
        addFunctionMenuItem(context, QString::fromLatin1(entry.title), clockIn(std::move(modes)), entry.function,
                            entry.value);
    }
    addSettingsMenuItem(context, kClockTab, isClock);
    addGeneratorFunctions(context, &clockFunctions);
}

}  // namespace kvn::gen
