#pragma once
// The Clock input ("Clock"): time of day, a countdown of a duration or to a
// time of day, a stopwatch or the time since a moment, in six styles with an
// optional progress bar. Its run state (running, value, time base) lives in
// the source and is kept in the input's params under "run", so it survives
// presets, restarts and re-created sources. A countdown that reaches zero
// reports completion, which fires the input's OnCompletion triggers.
#include "sources/generated/gen_source.h"

#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

class QDate;
class QGridLayout;
class QPainter;
class QVBoxLayout;
class QWidget;

namespace kvn {
class EngineHost;
struct FunctionCall;
struct FunctionRegistration;
struct ModuleContext;
}  // namespace kvn

namespace kvn::gen {

// The option lists, in their fixed order.
const QStringList& clockModes();       // "Time of Day", "Countdown To", "Countdown", "Stopwatch", "Time Since"
const QStringList& clockStyles();      // "Digital", "Boxed", "Lower Third", "Analog", "Minimal", "Progress Ring"
const QStringList& clockEnds();        // "Stop at Zero", "Count Negative", "Blink", "Count Negative + Blink", "Hide"
const QStringList& clockDateFormats(); // "Long", "Short", "Numeric", "ISO", "US"
const QStringList& clockWeights();     // "Auto", "Light", "Regular", "Medium", "Bold", "Black"
const QStringList& clockBars();        // "None", "Left", "Right", "Up", "Down"
const QStringList& clockBarEdges();    // "Bottom / Right", "Top / Left"
// "Local", "UTC", then 37 fixed offsets "UTC-12:00" .. "UTC+14:00".
QStringList timeZoneChoices();
const Schema& clockSchema();

// What the clock shows at one moment.
struct ClockDisplay {
    QString timeText;       // without the overtime minus sign
    QString suffix;         // "AM" / "PM" on a 12-hour time of day
    QString dateText;
    double shownSeconds = 0;  // drives the analog hands
    double progress = -1;     // 0..1 for rings and bars; -1 none
    double progressSpan = 0;  // seconds a full bar stands for; 0 none
    bool overtime = false;
    bool warning = false;
    bool blinking = false;
    bool hidden = false;
    bool blinkOff = false;  // the face is in the dark half of a blink
};

// "01:02:05", "1d 01:01:01", "00:59.2".
QString clockTimeText(double seconds, bool alwaysHours, bool showSeconds, bool showTenths, bool roundUp);
QString clockDateText(const QDate& date, const QString& format);

ClockDisplay countdownDisplay(const Params& params, double remaining, double span, double sinceZero);
ClockDisplay stopwatchDisplay(const Params& params, double seconds);
// Time of Day, Countdown To and Time Since at the wall time `nowMs`
// (milliseconds since 1970 UTC); Countdown To's remaining seconds go to
// `remaining` when given.
ClockDisplay wallClockDisplay(const Params& params, double* remaining, std::int64_t nowMs);

// The picture's font for a size in canvas pixels and the style's weight.
QFont clockFont(const Params& params, double pixelSize, int defaultWeight);
// The whole picture, on the 1920 x 1080 canvas scaled to width x height.
void drawClock(QPainter& painter, int width, int height, const Params& params, const ClockDisplay& display);
// Measures the face (painter null) or draws it at the origin; canvas pixels.
QSizeF drawClockFace(QPainter* painter, const Params& params, const ClockDisplay& display, int column);
void drawClockBar(QPainter& painter, const Params& params, const ClockDisplay& display);
// Pictures change only when this text changes.
std::string clockRedrawKey(const Params& params, const ClockDisplay& display);

// Where the clock reads the time; tests inject their own.
struct ClockTime {
    std::function<double()> steadySeconds;  // monotonic, never follows the wall clock
    std::function<std::int64_t()> wallMs;   // milliseconds since 1970 UTC
    static ClockTime system();
};

class ClockSource : public GenSource {
public:
    ClockSource(const InputState& input, EngineHost* host, ClockTime time = ClockTime::system());
    ~ClockSource() override;

    void play() override;
    void pause() override;
    void restart() override;

    // GUI thread; startClock, set and add throw kvn::ApiError with the
    // user's text. (start and pause are the base's: the worker, Play.)
    void startClock();
    void pauseClock();
    void reset();
    void set(double seconds, const std::string& text);
    void add(double seconds);
    bool isRunning();
    // Writes the run state into the input's params and its state text.
    void persist();
    // The control panel's text: never fires completion.
    QString panelText();

    double currentValue();  // stateLock held
    // Live passes handle zero and may fire completion; others do not.
    ClockDisplay computeDisplay(const Params& params, bool live);
    Params currentParams();

    bool needsRedraw(const Params& params, double t, std::int64_t frameIndex, bool changed) override;
    bool render(QImage& picture, const Params& params, double t, std::int64_t frameIndex, bool changed) override;

protected:
    void applyParams(const Params& oldParams, const Params& newParams) override;

private:
    void queuePersist();

    ClockTime time_;
    std::mutex stateLock_;
    bool running_ = false;
    double baseValue_ = 0;
    double anchorTime_ = 0;
    bool completed_ = false;
    double zeroTime_ = 0;
    bool countsDown_ = false;
    double lastRemaining_;
    std::string lastRedrawKey_;
    ClockDisplay display_;
};

// Live clocks by input key. GUI thread.
std::map<std::string, ClockSource*>& clockRegistry();

// The nine Clock functions, acting through `host`.
std::vector<FunctionRegistration> clockFunctions(EngineHost& host);

// The Add Input page's title and preview, and the settings tab's panel.
std::string clockInputTitle(const Json& values);
QImage renderClockPreview(const Json& values, QSize size, double seconds);
QWidget* clockControlPanel(EngineHost& host, const std::string& inputKey, QVBoxLayout* layout, QWidget* page);

void registerClock(const ModuleContext& context);

}  // namespace kvn::gen
