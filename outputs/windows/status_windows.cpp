/*
 * Turns the outputs' state and live sessions into text for two monitor windows. externalInfoText()
 * and streamStatusLines() build it from the store, a session list and a time passed in;
 * ExternalInfo and StreamingStatusWin call them from refresh(), once on construction and then on
 * each one-second tick. refresh() compares the result with shown_ and leaves the text widget alone
 * when nothing changed. The first window shows rich text, so stored names pass through richText();
 * the second shows plain text and uses qtext().
 */
#include "outputs/windows/status_windows.h"

#include "app/external_renderers.h"
#include "app/window_openers.h"
#include "engine/engine.h"
#include "model/function_call.h"
#include "model/store.h"
#include "outputs/encoder/encoder_params.h"
#include "outputs/outputs.h"
#include "outputs/take_losses.h"
#include "outputs/windows/window_text.h"
#include "platform/private_file.h"
#include "sources/ffmpeg_capabilities.h"
#include "ui/kit/buttons.h"
#include "ui/main/top_bar.h"
#include "ui/windows/message_boxes.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace kvn {

namespace {

// An upper limit: with two configured outputs two are looked at, with six the first four.
constexpr int kShownExternalSlots = 4;


QString hms(double ms) { return qtext(formatHms(ms)); }

// Running in green, as everything that works is: red would read as a fault.
QString stateSpan(bool on, const QString& onText, const QString& offText)
{
    // Neither this nor troubleSpan() escapes its text: callers pass fixed words or text that went
    // through richText().
    return QStringLiteral("<span style='color:") + (on ? QStringLiteral("#39C46A") : QStringLiteral("#8A939C"))
           + QStringLiteral("'>") + (on ? onText : offText) + QStringLiteral("</span>");
}

// A running output in trouble: amber now and then, red when it plays badly.
QString troubleSpan(RendererHealth health, const QString& text)
{
    return QStringLiteral("<span style='color:") + QLatin1String(rendererHealthColour(health, false))
           + QStringLiteral("'>") + text + QStringLiteral("</span>");
}

// What Output n (1-based) shows; empty for an output the settings lack.
std::string outputSource(const Store& store, int n)
{
    // The range is tested before n - 1 becomes a size_t, since n = 0 would wrap to a huge index.
    // With four slots, n = 4 reads slots[3] and n = 5 gives an empty string.
    const auto& slots = store.settings.outputs.slots;
    return n >= 1 && n <= int(slots.size()) ? slots[size_t(n - 1)].source : std::string();
}

// Read with QString::fromUtf8(), so the escapes in the literal have to be compiled as UTF-8.
const char* const kExternalHelp =
    "<p style='color:#8A939C'>External 1-4 with \"Kavren Video / Streaming\" (Settings \u25B8 External Output) show "
    "Output 1-4 as the webcams <b>Kavren Video 1-4</b> in Zoom, Teams, Meet, browsers \u2026 \"Also send MPEG-TS "
    "over UDP\" adds a stream for VLC, OBS or FFmpeg (<i>ffplay udp://127.0.0.1:5000</i>). NDI, OMT and SRT do "
    "not need External: they send as soon as they are switched on in Settings \u25B8 Outputs / NDI / OMT / "
    "SRT.</p>";

const QString& ffmpegVersion()
{
    // Asked on first use and kept for the rest of the run, so the refresh each second reuses a
    // ready string.
    static const QString version = qtext(ffmpegCapabilities().version);
    return version;
}

}  // namespace

// Appends the overall state, the renderer slots, the virtual cameras, the network sessions and the
// help paragraph, in this order. The result is never empty, as the first and the last part are
// always there. nowMs must come from the same clock as the sessions' startMs.
QString externalInfoText(const Store& store, const std::vector<OutputSessionInfo>& sessions, double nowMs)
{
    const OutputsStatus& status = store.state.outputsStatus;
    QString text = QStringLiteral("<p><b>Status:</b> ") + stateSpan(status.external, "Running", "Stopped")
                   + QStringLiteral("</p>");
    const auto& externals = store.settings.external.outputs;
    const int shown = std::min(int(externals.size()), kShownExternalSlots);
    for (int i = 0; i < shown; ++i) {
        const ExternalOutput& slot = externals[size_t(i)];
        // An empty device and the word None both mean that none is chosen. The slot then gets no
        // line, and the later slots keep their numbers.
        if (!slot.renderer || slot.device.empty() || slot.device == "None")
            continue;
        std::string state;
        RendererHealth health = RendererHealth::Good;
        // No provider for the device, or one without a status callback, leaves state empty, which
        // reads as stopped. Health is asked only for a non-empty state, so a stopped renderer
        // keeps Good and is drawn grey, not in a trouble colour.
        if (const ExternalRendererProvider* provider = ExternalRendererRegistry::find(slot.device)) {
            if (provider->status)
                state = provider->status(i);
            if (provider->health && !state.empty())
                health = provider->health(i);
        }
        const QString shownState = state.empty() ? QStringLiteral("stopped \u2014 ") + richText(slot.device) : richText(state);
        // Slot 0 is titled plain External, slot 1 External 2. Slot i takes Output i + 1, so the
        // same number picks the source. stateSpan() gets the same text twice, since here it
        // chooses just the colour.
        text += QStringLiteral("<p><b>External") + (i == 0 ? QString() : QStringLiteral(" ") + QString::number(i + 1))
                + QStringLiteral("</b> (External Renderer): ")
                + (health == RendererHealth::Good ? stateSpan(!state.empty(), shownState, shownState)
                                                  : troubleSpan(health, shownState))
                + QStringLiteral(" &nbsp; Source: Output ") + QString::number(i + 1) + QStringLiteral(" (")
                + richText(outputSource(store, i + 1)) + QStringLiteral(")</p>");
    }
    // A second pass, so that the renderer lines stand before the camera lines; one slot can appear
    // in both.
    for (int j = 0; j < shown; ++j) {
        if (!externals[size_t(j)].videoStreaming)
            continue;
        // The state list may be shorter than the settings' list; a camera past its end counts as
        // stopped.
        const bool on = j < int(status.virtualCameraOn.size()) && status.virtualCameraOn[size_t(j)];
        const QString n = QString::number(j + 1);
        text += QStringLiteral("<p><b>Kavren Video ") + n + QStringLiteral("</b> (virtual camera): ")
                + stateSpan(on, "running", "stopped") + QStringLiteral(" &nbsp; Source: Output ") + n
                + QStringLiteral(" (") + richText(outputSource(store, j + 1)) + QStringLiteral(")</p>");
    }
    for (const OutputSessionInfo& s : sessions) {
        if (s.kind != OutputKind::External)
            continue;
        const FrameTally tally = sessionTally(s.stats);
        // The duration is a difference of epoch milliseconds: start 1000000 and now 1065000 give
        // 65000 ms for hms(). The cast cuts off the fraction of the bit rate, so 4999.7 shows as
        // 4999.
        text += QStringLiteral("<p><b>") + richText(s.name) + QStringLiteral("</b><br>Target: ") + richText(s.target)
                + QStringLiteral(" (MPEG-TS over UDP)<br>Source: ") + richText(s.source) + QStringLiteral(" &nbsp; Audio: ")
                + richText(s.audio) + QStringLiteral("<br>Video: ") + richText(s.resolution) + QStringLiteral(", ")
                + richText(s.codec) + QStringLiteral(", encoder ")
                + (s.stats.encoder.empty() ? QStringLiteral("-") : richText(s.stats.encoder))
                + QStringLiteral("<br>Duration: ") + hms(nowMs - s.startMs) + QStringLiteral(" &nbsp; Frames: ")
                + QString::number(tally.frames) + QStringLiteral(" &nbsp; Dropped: ")
                + QString::number(tally.dropped) + QStringLiteral(" &nbsp; Bit rate: ")
                + QString::number(static_cast<long long>(s.stats.kbps)) + QStringLiteral(" kbps</p>");
    }
    return text + QString::fromUtf8(kExternalHelp);
}

QStringList streamStatusLines(const Store& store, const std::vector<OutputSessionInfo>& sessions, double nowMs)
{
    QStringList lines;
    const auto& destinations = store.state.streamingDestinations;
    for (int i = 0; i < int(destinations.size()); ++i) {
        const QString n = QString::number(i + 1);
        const std::string& name = destinations[size_t(i)].destination;
        if (name == "None") {
            lines << QStringLiteral("Stream ") + n + QStringLiteral(": Disabled");
            continue;
        }
        // The line starts as the stopped text and is replaced when a matching session turns up, so
        // a slot without one still gets its line.
        QString line = QStringLiteral("Stream ") + n + QStringLiteral(": Stopped (") + qtext(name) + QStringLiteral(")");
        // The last session or sink of the slot wins.
        for (const OutputSessionInfo& s : sessions) {
            // LiveLAN sessions are tied to a slot by their index, Stream sessions by the tag of
            // each sink, as one session can carry sinks for several slots.
            if (s.kind == OutputKind::LiveLan && s.index == i)
                line = QStringLiteral("Stream ") + n + QStringLiteral(": LiveLAN ") + qtext(s.target) + QStringLiteral(" (")
                       + hms(nowMs - s.startMs) + QStringLiteral(") ")
                       + QString::number(static_cast<long long>(s.stats.kbps)) + QStringLiteral(" kbps");
            if (s.kind != OutputKind::Stream)
                continue;
            for (const enc::SinkStats& sink : s.stats.sinks) {
                if (sink.tag != i)
                    continue;
                // A sink without a connection time counts from the session's start: with
                // connectedMs 0, startMs 10000 and now 25000 the line shows 15 seconds.
                const double since = sink.connectedMs > 0 ? sink.connectedMs : s.startMs;
                line = QStringLiteral("Stream ") + n + QStringLiteral(": ") + qtext(sink.status) + QStringLiteral(" ")
                       + qtext(name) + QStringLiteral(" ") + qtext(sink.target) + QStringLiteral(" (") + hms(nowMs - since)
                       + QStringLiteral(") ") + QString::number(static_cast<long long>(sink.kbps))
                       + QStringLiteral(" kbps, encoder ") + qtext(s.stats.encoder)
                       + (sink.reconnects != 0
                              ? QStringLiteral(", ") + QString::number(sink.reconnects) + QStringLiteral(" reconnects")
                              : QString())
                       + (sink.error.empty() ? QString() : QStringLiteral(" \u2014 ") + qtext(sink.error));
            }
        }
        lines << line;
    }
    return lines;
}

// --- External Output ---

ExternalInfo::ExternalInfo(Engine& engine, Outputs& outputs, const WindowOpeners* openers, QWidget* parent)
    : Window(QStringLiteral("External Output"), 560, 360, parent, true), engine_(engine), outputs_(outputs)
{
    label_ = new QLabel(body);
    label_->setObjectName(QStringLiteral("externalInfoText"));
    label_->setTextFormat(Qt::RichText);
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bodyLayout->addWidget(label_, 1);
    start_ = addButton(QStringLiteral("Start"), false, true);
    QPushButton* settings = addButton(QStringLiteral("External Output Settings"), false, true);
    QPushButton* close = addButton(QStringLiteral("Close"), true, false);
    connect(start_, &QPushButton::clicked, this, &ExternalInfo::toggleExternal);
    // The lambda keeps the pointer itself, so the openers object has to outlive this window.
    connect(settings, &QPushButton::clicked, this,
            [openers] { openSettingsPage(openers, QStringLiteral("External Output")); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &ExternalInfo::refresh);
    // The first tick comes a second later, hence the direct refresh(), which needs label_ and
    // start_ to exist already.
    timer_.start();
    refresh();
}

void ExternalInfo::toggleExternal()
{
    // Decides by the state at the moment of the click, not by the caption, which is as old as the
    // last tick. The caption follows with the next refresh().
    const bool running = engine_.store().state.outputsStatus.external;
    std::string error;
    if (!engine_.tryExecute(makeFunctionCall(running ? "StopExternal" : "StartExternal"), &error))
        showWarning(qtext(error), QStringLiteral("Kavren Error"));
}

void ExternalInfo::refresh()
{
    const bool running = engine_.store().state.outputsStatus.external;
    start_->setText(running ? QStringLiteral("Stop") : QStringLiteral("Start"));
    // setLive() is called through Btn, so a button of another class would get the caption change
    // alone.
    if (auto* button = qobject_cast<Btn*>(start_))
        button->setLive(running);
    const QString text = externalInfoText(engine_.store(), outputs_.sessions(), enc::epochMs());
    if (text == shown_)
        return;
    shown_ = text;
    label_->setText(text);
}

// --- Streaming Status ---

StreamingStatusWin::StreamingStatusWin(Engine& engine, Outputs& outputs, QWidget* parent)
    : Window(QStringLiteral("Streaming Status"), 680, 440, parent, true), engine_(engine), outputs_(outputs),
      srtEngine_(SrtOutputs::engineName())
{
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    view_ = new QPlainTextEdit(body);
    view_->setObjectName(QStringLiteral("streamingStatusText"));
    view_->setReadOnly(true);
    view_->setStyleSheet(QStringLiteral("QPlainTextEdit{background:#000;color:#D8DADD;border:none;"
                                        "font-family:Menlo,Consolas,monospace;font-size:11px;}"));
    bodyLayout->addWidget(view_, 1);
    QPushButton* save = addButton(QStringLiteral("View Log Files"), false, false);
    QPushButton* close = addButton(QStringLiteral("Close"), true, false);
    connect(save, &QPushButton::clicked, this, &StreamingStatusWin::saveLog);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &StreamingStatusWin::refresh);
    timer_.start();
    refresh();
}

void StreamingStatusWin::refresh()
{
    const std::string hardware = outputs_.encoderAvailability().first;
    QStringList lines;
    lines << QStringLiteral("FFmpeg: ") + ffmpegVersion() + QStringLiteral(" (in-process)  Hardware encoder: ")
                 + (hardware.empty() ? QStringLiteral("none") : qtext(hardware)) + QStringLiteral("  SRT: ")
                 + (srtEngine_.empty() ? QStringLiteral("not available") : qtext(srtEngine_));
    lines << streamStatusLines(engine_.store(), outputs_.sessions(), enc::epochMs());
    lines << QString();
    lines << outputs_.log().lines();
    const QString text = lines.join('\n');
    if (text == shown_)
        return;
    shown_ = text;
    // The position is taken before setPlainText() resets it. With a maximum of 500, position 465
    // follows and 400 stays; with a maximum of 40 or less each position follows, so the first fill
    // shows its end.
    QScrollBar* bar = view_->verticalScrollBar();
    // Follows the end only while the operator is near it; otherwise stays
    // where the operator scrolled to (setting the text goes to the top).
    const int at = bar->value();
    const bool follow = at >= bar->maximum() - 40;
    view_->setPlainText(text);
    if (follow) {
        // The new maximum is known only once the end is laid out.
        view_->moveCursor(QTextCursor::End);
        view_->ensureCursorVisible();
    } else {
        // The bar limits the value to its new range, so a text that became shorter ends at its
        // last position.
        bar->setValue(at);
    }
}

void StreamingStatusWin::saveLog()
{
    const QString folder = qtext(engine_.store().settings.recording.folder);
    const QString path = folder + QStringLiteral("/Kavren Streaming Log.txt");
    // A folder that could not be made shows up as a failed write just below, which warns and
    // returns before the folder is opened.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A report: this user's alone.
    if (!writePrivateFile(path, view_->toPlainText().toUtf8())) {
        showWarning(QStringLiteral("Unable to write ") + path, QStringLiteral("Kavren"));
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

}  // namespace kvn
