#pragma once
// The Audio Monitor input ("AudioMonitor"): the sound engineer's screen. An
// output or the preview (shown beneath the input by the engine) with a
// loudness panel over it: momentary and short-term loudness, true peak,
// peak meters, a loudness bar against the target band, a history graph,
// too-loud and too-quiet alerts, SILENCE, and a message from the director.
//
// Monitor measures (on the input's render worker), drawMonitor paints, the
// message store keeps one message per input in memory.
#include "audio/loudness_meter.h"
#include "sources/generated/params.h"

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QPainter;
class QVBoxLayout;
class QWidget;

namespace kvn {
class EngineHost;
class Store;
struct FunctionCall;
struct FunctionRegistration;
struct InputState;
struct ModuleContext;
}  // namespace kvn

namespace kvn::gen {

// ---- parameters ----------------------------------------------------------
const QStringList& monitorPictures();  // "Output 1" .. "Output 4", "Preview", "None"
const QStringList& monitorLayouts();   // "Auto", "Side Panel", "Full Screen"
const QStringList& monitorDisplays();  // "Short-term (3 s)", "Momentary (400 ms)"
const Schema& monitorSchema();
// The schema as the forms show it: the audio choices of `store`'s show.
Schema monitorForm(const Store& store);
bool showsMomentary(const Params& params);
bool hasPicture(const Params& params);

// ---- sources, names and views (GUI thread) --------------------------------
// The tap the parameters measure: "Master", "BusA".."BusG", "ch:<key>", or
// the source text unchanged; "Output" follows the picture's output slot.
std::string monitorTapName(const Store& store, const Params& params);
QString monitorSourceLabel(const Store& store, const std::string& tapName);
QString monitorCaption(const Store& store, const Params& params);
std::vector<std::pair<QString, std::string>> monitorSources(const Store& store);
std::string monitorInputTitle(const Store& store, const Json& values);
// The view name ("Output 1", "Preview") the engine shows beneath an Audio
// Monitor input; empty for none and for every other input.
std::string monitorViewFor(const InputState& input);
// The input's type is "AudioMonitor".
bool isAudioMonitor(const InputState& input);
// Re-reads the tap and caption of every running Audio Monitor.
void resyncMonitors(EngineHost& host);

// ---- measurement ---------------------------------------------------------
struct HistoryEntry {
    float momentary = -120;
    float shortTerm = -120;
    std::uint8_t flags = 0;  // 1 too loud, 2 too quiet, 4 silent
};

// The energy mean of loudness values, in LUFS; −∞ for none.
double energyMean(const std::vector<double>& values);

class Monitor {
public:
    static constexpr int kHistory = 3000;  // 300 s of 100 ms blocks

    Monitor();
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    // Interleaved stereo frames.
    void feed(const float* frames, std::size_t count);
    // One meter block: momentary and short-term loudness (may be −∞).
    void onBlock(double momentary, double shortTerm);
    // Once per frame after feeding: the ballistics of bars and holds.
    void update(double dt, double t);
    void reset();

    // The newest entry is `i` blocks back (i < filled).
    const HistoryEntry& entryBack(int i) const;

    JsonValue params;  // replaced by the owner before every pass
    loud::Meter meter{2, 48000};
    std::unique_ptr<HistoryEntry[]> history;
    int writeIndex = 0;
    int filled = 0;
    int blockCount = 0;
    double momentary;
    double shortTerm;
    double windowLoudness;
    double shownValue;
    double barValue = -120;
    bool loudAlert = false, quietAlert = false;
    double loudOnTime = 0, loudOffTime = 0, quietOnTime = 0, quietOffTime = 0;
    double silenceTime = 0;
    double now = 0;
    float peakLeft = 0, peakRight = 0;
    double peakDisplayLeft = -120, peakDisplayRight = -120;
    double holdLeft = -120, holdRight = -120;
    double holdTimeLeft = 0, holdTimeRight = 0;

private:
    void updateAlerts(double lower, double upper, double silence);
};

// ---- messages ------------------------------------------------------------
struct MonitorMessage {
    QString text;           // trimmed; empty: none
    std::int64_t since = 0; // ms since the epoch
};

// A blank text removes the input's message; any other is stored trimmed
// with the time now. Any thread.
void setMonitorMessage(const std::string& inputKey, const QString& text);
// The message to show: none when absent or older than `hideSeconds` (> 0).
MonitorMessage messageFor(const std::string& inputKey, double hideSeconds);
// "AudioMonitorMessage", "AudioMonitorClearMessage", acting through `host`.
std::vector<FunctionRegistration> monitorFunctions(EngineHost& host);
// The program's own controls: sets or clears through the engine; a failure
// in a warning box.
void sendMonitorMessage(EngineHost* host, const std::string& inputKey, const QString& text);
// The settings tab's panel: line edit, Send, Clear and the status line;
// `host` outlives it.
void messagePanel(EngineHost& host, const std::string& inputKey, QVBoxLayout* layout, QWidget* page);

// ---- drawing -------------------------------------------------------------
// Where the panels of one picture go, in design units (1080 high).
struct MonitorLayout {
    double width = 0;  // design width m
    double e = 1;      // scale
    bool fullScreen = false;
    QRectF panel, header, status, meters, bigValue, graph, picture, banner, message;
    QFont messageFont;
};
// `alert`: an alert is on; `message`: the text shown, empty for none.
MonitorLayout layoutMonitor(QSize size, const Params& params, bool hasPicture, bool alert, const QString& message);

// Paints one picture; `message` with an empty text shows none.
void drawMonitor(const Monitor& monitor, QPainter& painter, QSize size, const Params& params, double now,
                 bool hasPicture, const QString& caption, const MonitorMessage& message);

// The Add Input page's picture over a demo voice.
QImage monitorPreview(const Store& store, const Json& values, QSize size, double seconds);

void registerAudioMonitor(const ModuleContext& context);

}  // namespace kvn::gen
