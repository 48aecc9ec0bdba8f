/*
 * Turns the engine's, sources' and outputs' counters into the text tables of the statistics
 * window. refreshStatistics takes the title of the current tab, buildStatisticsTab picks the
 * builder for it, and the returned headers, rows and footer are put into the view's widgets. Most
 * sources of numbers report running totals, so counters() keeps what is needed to turn them into
 * counts since a reset, rates and findings over several refreshes. resetStatistics moves those
 * baselines and refreshes at once. counters() has no lock, so these calls belong on one thread. A
 * negative number generally stands for "not known" and is shown as "-".
 */
#include "ui/tools/statistics.h"

#include "app/output_probes.h"
#include "engine/audio_mix.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "engine/running_sources.h"
#include "model/input_kinds.h"
#include "model/store.h"
#include "model/text.h"
#include "model/video_formats.h"
#include "render/compositor.h"
#include "sources/ffmpeg_capabilities.h"
#include "sources/frame_feed.h"
#include "sources/source.h"
#include "ui/tools/output_stats.h"
#include "ui/tools/tool_helpers.h"
#include "outputs/windows/window_text.h"

#include <QColor>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QTabBar>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <mutex>

namespace kvn {

namespace {

// How far back the samples behind the lost-to-timing finding reach.
constexpr std::int64_t kHistoryMs = 5500;
// How long that finding stays on show after its condition was last met, so that the text does not
// flicker between refreshes.
constexpr std::int64_t kLostMarkMs = 15000;

// The compositor's running totals for one input at one moment; only the difference between two
// samples is used.
struct TimingSample {
    std::int64_t time = 0;
    std::int64_t lost = 0;
    std::int64_t dropped = 0;
};

struct TimingHistory {
    std::deque<TimingSample> samples;
    // When the finding was last made; 0 means there is none to show.
    std::int64_t lostMark = 0;
};

// The byte total and time of the previous reading, from which the next one gets its rate. A time
// of 0 means there was no previous reading.
struct RateMemory {
    std::int64_t bytes = 0;
    std::int64_t time = 0;
};

// What outlives the window: the counting baselines and the histories.
struct StatisticsCounters {
    // The engine's dropped frames at the last reset, subtracted from the running total when shown.
    std::int64_t outputBaseline = 0;
    // The same for each source's own renderer drops, by input key.
    std::map<std::string, std::int64_t> inputBaselines;
    std::map<std::string, TimingHistory> histories;
    std::map<std::string, RateMemory> omtRates;
};

StatisticsCounters& counters()
{
    static StatisticsCounters c;
    return c;
}

QString fixed(double value, int decimals) { return QString::number(value, 'f', decimals); }

// This title and kFillKey are also compared with the current tab's text, so tab and test must
// share the constant.
const QString kOverview = QStringLiteral("Overview");
const QString kFillKey = QStringLiteral("Fill + Key");

// overviewTab fills %1 to %6. The other percent signs are followed by a space, so arg() leaves
// them as they are.
const QString kOverviewFooter = QStringLiteral(
    "Render Time: %1 ms    FPS: %2    CPU Kavren: %3 %    Total: %4 %    GPU Memory: %5 MB    Format: %6\n"
    "Frame Rate / Jitter: pictures per second as they arrive from the source and how unevenly (Output: how "
    "unevenly frames are rendered against the frame interval). Renderer Dropped: pictures that arrived but were "
    "never shown \u2014 two inside one output frame, or a file running ahead of a slow output; Output: frames the "
    "engine did not render in time. Source Dropped: lost by the source itself (OMT receiver).\n"
    "Queue: Input Settings \u25B8 Frame Queue (Off: each output frame shows the newest picture). \u201CLost to "
    "timing\u201D: the input's pictures arrive right on the output's frame times and uneven frames lose them \u2014 "
    "turn on Frame Queue for that input (up to one frame more latency).");

const QString kLostTip = QStringLiteral(
    "This input's pictures arrive right on the output's frame times, so uneven output frames lose some (one "
    "picture shown twice, the next skipped).\nTurn on Input Settings \u25B8 General \u25B8 Frame Queue for it: every "
    "output frame then shows the next picture (up to one frame more latency).");

std::int64_t baselineOf(const std::string& key)
{
    return counters().inputBaselines[key];  // made as 0 when missing
}

// The queue is shared with other code through the feed's mutex, so even its size is read under the
// lock. A source without a feed counts as 0 waiting.
std::size_t waitingPictures(Source& source)
{
    if (!source.feed)
        return 0;
    std::lock_guard lock(source.feed->mutex);
    return source.feed->queue.size();
}

// Step 3 of an input's Overview row: the frame queue and lost-to-timing finding.
QString queueText(Compositor* compositor, const InputState& input, Source& source, std::int64_t now)
{
    // A sample is taken on every call, also while the queue is on, so the history has no gap when
    // it is turned off.
    TimingHistory& history = counters().histories[input.key];
    history.samples.push_back({now, compositor ? compositor->timingDrops(input.key) : 0,
                               compositor ? compositor->droppedFrames(input.key) : 0});
    // Drops samples older than 5500 ms but leaves at least one, so front() and back() below are
    // valid. With one sample a second and now at 6000, the sample of 0 goes and that of 1000
    // stays.
    while (history.samples.size() > 1 && now - history.samples.front().time > kHistoryMs)
        history.samples.pop_front();
    // Clearing the mark keeps an old finding from coming back if the queue is turned off again
    // within 15 seconds.
    if (source.queued.load()) {
        history.lostMark = 0;
        return QStringLiteral("On (%1 waiting)").arg(waitingPictures(source));
    }
    const std::int64_t lost = history.samples.back().lost - history.samples.front().lost;
    const std::int64_t dropped = history.samples.back().dropped - history.samples.front().dropped;
    // Asks for at least 4 timing losses in the window that make up at least half of all drops. 6
    // lost of 10 dropped counts, as 12 >= 10; 6 of 13 does not, as 12 < 13. With a single sample
    // both differences are 0 and nothing is marked.
    if (lost >= 4 && 2 * lost >= dropped)
        history.lostMark = now;
    if (history.lostMark != 0 && now - history.lostMark < kLostMarkMs)
        return QStringLiteral("Off \u2013 lost to timing");
    return QStringLiteral("Off");
}

QString audioText(Engine& engine, const InputState& input)
{
    if (!input.hasAudio)
        return QStringLiteral("-");
    if (input.audio.muted)
        return QStringLiteral("Muted");
    const StereoLevel level = engine.audioMix().inputLevel(input.key);
    const double peak = std::max(level.left, level.right);
    // The level is linear: 1.0 gives 0.0 dB and 0.5 gives -6.0 dB. The floor equals -100 dB and
    // keeps a zero peak away from log10.
    if (peak > 0.00001)
        return QStringLiteral("%1 dB").arg(20.0 * std::log10(peak), 0, 'f', 1);
    return QStringLiteral("-inf dB");
}

// A live source adds the compositor's drops to its own since the reset: 3 from the compositor and
// 12 against a baseline of 10 give 5. Other sources show only their own.
QString rendererDroppedText(Compositor* compositor, const InputState& input, Source* source)
{
    if (!source)
        return QStringLiteral("-");
    const std::int64_t own = source->rendererDropped();
    // Held at 0, so neither an unknown count of -1 nor a total below the baseline gives a negative
    // number.
    const std::int64_t sinceReset = std::max<std::int64_t>(0, own - baselineOf(input.key));
    if (source->isLive())
        return QString::number((compositor ? compositor->droppedFrames(input.key) : 0) + sinceReset);
    // Tested only after the live case, because a live source without a count of its own still has
    // the compositor's drops to show.
    if (own < 0)
        return QStringLiteral("-");
    return QString::number(sinceReset);
}

StatisticsTab overviewTab(Engine& engine, std::int64_t now)
{
    StatisticsTab tab;
    tab.headers = {QStringLiteral("Input"),          QStringLiteral("Video"),
                   QStringLiteral("Frame Rate"),     QStringLiteral("Jitter (ms)"),
                   QStringLiteral("Source Dropped"), QStringLiteral("Renderer Dropped"),
                   QStringLiteral("Queue"),          QStringLiteral("Audio")};
    Compositor* compositor = engine.devices().compositor();
    const ProductionState& state = engine.store().state;
    for (const InputState& input : state.inputs) {
        const bool isVirtual = !input.virtualOf.empty();
        // A virtual input gets no source here, so its rate reads "(virtual)" and its source
        // figures become "-"; its size and audio are still shown.
        Source* source = isVirtual ? nullptr : engine.sources().sourceFor(input.key);
        const double rate = source ? source->measuredRate() : 0;
        const std::int64_t sourceDropped = source ? source->sourceDropped() : -1;
        QString queue = QStringLiteral("-");
        // Only live capture kinds get a queue text; calling queueText is also what feeds their
        // timing history.
        if (source && inputKind(input.type).liveCapture)
            queue = queueText(compositor, input, *source, now);
        QString rateText = QStringLiteral("-");
        if (isVirtual)
            rateText = QStringLiteral("(virtual)");
        else if (rate > 0)
            rateText = QStringLiteral("%1 fps").arg(rate, 0, 'f', 2);
        // A rate above 0 implies a source, so the pointer needs no test of its own. The rate is
        // read a second time and may have fallen to 0 by then, in which case the jitter shows as
        // 0.0.
        const QString jitter = rate > 0 ? fixed(source->measuredRate() > 0 ? source->jitterMs.load() : 0.0, 1)
                                        : QStringLiteral("-");
        tab.rows.push_back({inputLabel(&input),
                            input.hasVideo ? QStringLiteral("%1x%2").arg(input.width).arg(input.height)
                                           : QStringLiteral("-"),
                            rateText, jitter,
                            sourceDropped < 0 ? QStringLiteral("-") : QString::number(sourceDropped),
                            rendererDroppedText(compositor, input, source), queue, audioText(engine, input)});
    }
    // The last row is the engine's own output, taken from the production state and not from any
    // source.
    tab.rows.push_back({QStringLiteral("Output"), QStringLiteral("-"), QStringLiteral("%1 fps").arg(state.fps, 0, 'f', 2),
                        fixed(state.jitterMs, 1), QStringLiteral("-"),
                        QString::number(std::max<std::int64_t>(0, state.droppedFrames - counters().outputBaseline)),
                        QStringLiteral("-"), QStringLiteral("48000 Hz")});
    const AppSettings& settings = engine.store().settings;
    // All six texts go into one arg() call, which replaces them in a single pass, so a percent
    // sign inside a value is not taken for a placeholder.
    tab.footer = kOverviewFooter.arg(fixed(state.renderMs, 1), fixed(state.fps, 2), fixed(state.cpuProcess, 0),
                                     fixed(state.cpuTotal, 0), fixed(state.gpuMemoryMb, 0),
                                     qtext(videoModeLabel(settings.display.outputSize, settings.display.frameRate)));
    return tab;
}

// Fills `timing` from the input's source; false when it has no link statistics.
bool linkOf(Engine& engine, const InputState& input, SourceTiming& timing)
{
    // Cleared first, so nothing from an earlier input remains when the source has no statistics or
    // fills in only part of them.
    timing = SourceTiming{};
    timing.durationMs = 0;
    timing.bytes = 0;
    Source* source = engine.sources().sourceFor(input.key);
    return source && source->timingInfo(timing);
}

// Outputs come first, then the stream inputs. An input without a link keeps its row and reads "not
// connected".
StatisticsTab srtTab(Engine& engine)
{
    StatisticsTab tab;
    tab.headers = {QStringLiteral("Connection"),      QStringLiteral("Duration"),   QStringLiteral("Bandwidth (mbps)"),
                   QStringLiteral("Packet Loss (%)"), QStringLiteral("Total Data"), QStringLiteral("RTT (ms)")};
    for (const OutputStat& stat : fetchOutputStats()) {
        if (stat.kind != QLatin1String("srt"))
            continue;
        // Loss and RTT are shown only when the output has a sink and the value is not negative.
        // The bandwidth arrives in kbps: 2500 shows as 2.50.
        tab.rows.push_back({stat.name + QLatin1Char(' ') + (stat.hasSink ? stat.sinkTarget : stat.target),
                            formatElapsed(stat.durationMs), fixed(stat.kbps / 1000.0, 2),
                            !stat.hasSink || stat.lossPct < 0 ? QStringLiteral("-") : fixed(stat.lossPct, 2),
                            formatMegabytes(stat.bytes),
                            !stat.hasSink || stat.rttMs < 0 ? QStringLiteral("-") : fixed(stat.rttMs, 0)});
    }
    for (const InputState& input : engine.store().state.inputs) {
        // The stream type is matched as a lower-case substring, so capitals or words around "srt"
        // do not matter; an input with no stream type is skipped.
        if (inputKind(input.type).sourcePanel != SourcePanel::Stream || !input.source.streamType
            || lower(*input.source.streamType).find("srt") == std::string::npos)
            continue;
        SourceTiming link;
        const bool connected = linkOf(engine, input, link);
        const QString dash = QStringLiteral("-");
        tab.rows.push_back({QStringLiteral("Input ") + inputLabel(&input),
                            connected ? formatElapsed(link.durationMs) : QStringLiteral("not connected"),
                            connected ? formatOrDash(link.mbps, 2) : dash,
                            connected ? formatOrDash(link.lossPct, 2) : dash,
                            connected && link.bytes >= 0 ? formatMegabytes(double(link.bytes)) : dash,
                            connected ? formatOrDash(link.rttMs, 0) : dash});
    }
    tab.footer = tab.rows.empty() ? QStringLiteral("No SRT connections")
                                  : QStringLiteral("Packet Loss and RTT come from libsrt (\"-\" where FFmpeg's own SRT "
                                                   "is used); Bandwidth = data actually received / sent");
    return tab;
}

const QString& ffmpegVersionText()
{
    // Looked up on the first call and kept for later refreshes.
    static const QString version = qtext(ffmpegCapabilities().version);
    return version;
}

StatisticsTab encodersTab()
{
    StatisticsTab tab;
    tab.headers = {QStringLiteral("Name"),  QStringLiteral("Source"), QStringLiteral("Audio"),
                   QStringLiteral("Resolution"), QStringLiteral("Codec"), QStringLiteral("FPS"),
                   QStringLiteral("Dropped Frames")};
    // Takes every output statistic, whatever its kind, so an SRT output is listed here as well as
    // in srtTab.
    for (const OutputStat& stat : fetchOutputStats())
        tab.rows.push_back({stat.name, stat.source, stat.audio, stat.resolution,
                            QStringLiteral("%1 (%2) \u00B7 %3 kbps")
                                .arg(stat.codec, stat.encoder)
                                .arg(qint64(std::round(stat.kbps))),
                            fixed(stat.fps, 1), QString::number(stat.dropped)});
    tab.footer = QStringLiteral("FFmpeg libraries %1%2")
                     .arg(ffmpegVersionText(),
                          tab.rows.empty() ? QStringLiteral(" \u00B7 No active encoders") : QString());
    return tab;
}

// Zero is a real count and is shown; only a negative value becomes "-".
QString countOrDash(std::int64_t value) { return value < 0 ? QStringLiteral("-") : QString::number(value); }

// The NDI senders, then the OMT senders (each as its module's hook lists
// them), then the OMT inputs.
StatisticsTab networkTab(Engine& engine, std::int64_t now)
{
    StatisticsTab tab;
    tab.headers = {QStringLiteral("Name"), QStringLiteral("Bandwidth (mbps)"), QStringLiteral("FPS"),
                   QStringLiteral("Dropped Frames"), QStringLiteral("Receivers / Data")};
    // Sender rows show the engine's output rate, as no rate is taken from the sender itself.
    const QString outputFps = fixed(engine.store().state.fps, 2);
    // The hook may be unset, in which case these rows are left out.
    if (const auto& ndi = outputProbes().get(kNdiSenderStats))
        for (const NetSenderStats& sender : ndi())
            tab.rows.push_back({QStringLiteral("NDI ") + qtext(sender.name), QStringLiteral("-"), outputFps,
                                countOrDash(sender.dropped), countOrDash(sender.connections)});
    if (const auto& omt = outputProbes().get(kOmtSenderStats))
        for (const NetSenderStats& sender : omt())
            tab.rows.push_back({qtext(sender.name), formatOrDash(sender.kbps, 2), outputFps,
                                countOrDash(sender.dropped), countOrDash(sender.connections)});
    for (const InputState& input : engine.store().state.inputs) {
        if (inputKind(input.type).sourcePicker != SourcePicker::Omt || !input.virtualOf.empty())
            continue;
        const QString name = QStringLiteral("Input ") + inputLabel(&input);
        SourceTiming link;
        if (!linkOf(engine, input, link)) {
            tab.rows.push_back({name, QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"),
                                QStringLiteral("not connected")});
            continue;
        }
        // A reference into the map, made with time 0 on the first sight of an input.
        RateMemory& memory = counters().omtRates[input.key];
        double mbps = -1;
        // Needs an earlier reading, time that has moved on and a byte total that has not shrunk,
        // as it would if counting started again; otherwise the rate stays -1 and shows "-".
        // 2,500,000 bytes in 1000 ms are 20,000,000 bits / 1,000,000 = 20.00 mbps.
        if (memory.time != 0 && memory.time < now && link.bytes >= memory.bytes)
            mbps = double(link.bytes - memory.bytes) * 8.0 / (double(now - memory.time) * 1000.0);
        // Stored only after the rate is worked out, since it overwrites the previous reading. This
        // tab alone updates it, so the first rate after a stay on another tab is the average over
        // that whole time.
        memory = {link.bytes, now};
        Source* source = engine.sources().sourceFor(input.key);
        const double rate = source ? source->measuredRate() : 0;
        const std::int64_t dropped = source ? source->sourceDropped() : -1;
        tab.rows.push_back({name, formatOrDash(mbps, 2), rate > 0 ? fixed(rate, 2) : QStringLiteral("-"),
                            dropped < 0 ? QStringLiteral("-") : QString::number(dropped),
                            formatMegabytes(double(link.bytes))});
    }
    tab.footer = tab.rows.empty() ? QStringLiteral("No NDI / OMT outputs enabled (Settings \u25B8 Outputs / NDI / OMT / "
                                                   "SRT) and no OMT inputs")
                                  : QString();
    return tab;
}

StatisticsTab fillKeyTab(Engine& engine)
{
    StatisticsTab tab;
    tab.headers = {QStringLiteral("Input"),        QStringLiteral("Key from"),    QStringLiteral("State"),
                   QStringLiteral("Pairs"),        QStringLiteral("Fill Dropped"), QStringLiteral("Key Dropped"),
                   QStringLiteral("Without Key"), QStringLiteral("Skew ms (mean / max)")};
    for (const InputState& input : engine.store().state.inputs) {
        if (!input.virtualOf.empty())
            continue;
        Source* source = engine.sources().sourceFor(input.key);
        SourceStatus status;
        // statusDetail decides which inputs belong here: a source that returns false gets no row.
        if (!source || !source->statusDetail(status))
            continue;
        tab.rows.push_back({inputLabel(&input), qtext(status.keyFrom), qtext(status.state), QString::number(status.pairs),
                            QString::number(status.fillDropped), QString::number(status.keyDropped),
                            QString::number(status.withoutKey),
                            status.pairs != 0 ? QStringLiteral("%1 / %2").arg(fixed(status.skewMeanMs, 2),
                                                                              fixed(status.skewMaxMs, 2))
                                              : QStringLiteral("-")});
    }
    tab.footer = tab.rows.empty()
                     ? QStringLiteral("No DeckLink inputs with Key from (Add Input \u25B8 Camera \u25B8 Key from)")
                     : QStringLiteral(
                           "Pairs: fill frames shown with the key captured at the same moment. Fill Dropped: fills "
                           "whose key never came (the picture repeats instead of a fill with another frame's key). "
                           "Key Dropped: keys without their fill. Without Key: fills shown transparent while the key "
                           "had no signal. Skew: capture time between fill and key (hardware timestamps).");
    return tab;
}

void setHeaders(QTableWidget* table, const QString& title, const QStringList& headers)
{
    const QTableWidgetItem* first = table->horizontalHeaderItem(0);
    if (table->columnCount() == int(headers.size()) && (!first || first->text() == headers.value(0)))
        return;
    // clear() removes the items and header labels but keeps the table's dimensions, so the
    // columns, labels and row count are all set again after it.
    table->clear();
    table->setColumnCount(int(headers.size()));
    table->setHorizontalHeaderLabels(headers);
    table->setRowCount(0);
    // Stops before the last column, which gets no width here. Fill + Key has narrow number columns
    // from the fourth on.
    for (int c = 0; c + 1 < int(headers.size()); ++c)
        table->setColumnWidth(c, title == kFillKey && c >= 3 ? 86 : 130);
}

void markLostToTiming(QTableWidget* table)
{
    if (table->columnCount() < 7)
        return;
    for (int r = 0; r < table->rowCount(); ++r) {
        // Column 6 is Queue in overviewTab's headers; moving that column means changing this index
        // and the check above.
        QTableWidgetItem* item = table->item(r, 6);
        if (!item)
            continue;
        // Must match the wording that queueText returns.
        const bool lost = item->text().contains(QStringLiteral("lost to timing"));
        // Both branches set colour and tooltip, so a cell that is reused loses its orange once the
        // finding has passed.
        item->setForeground(lost ? QBrush(QColor(QStringLiteral("#E08A00"))) : QBrush());
        item->setToolTip(lost ? kLostTip : item->text());
    }
}

}  // namespace

// The order is tied to the case numbers in buildStatisticsTab: a tab added or moved here must be
// changed there too.
const QStringList& statisticsTabTitles()
{
    static const QStringList titles{kOverview, QStringLiteral("SRT"), QStringLiteral("Encoders"),
                                    QStringLiteral("NDI / OMT"), kFillKey};
    return titles;
}

// Negative means not known: -1 gives "-", while 0 with two decimals gives "0.00".
QString formatOrDash(double value, int decimals)
{
    return value < 0 ? QStringLiteral("-") : fixed(value, decimals);
}

QString formatMegabytes(double bytes)
{
    // A megabyte is 1024 x 1024 bytes here, so 1572864 bytes show as "1.5 MB".
    return bytes < 0 ? QStringLiteral("-") : QStringLiteral("%1 MB").arg(bytes / 1048576.0, 0, 'f', 1);
}

StatisticsTab buildStatisticsTab(Engine& engine, const QString& title, std::int64_t nowMs)
{
    const QStringList& titles = statisticsTabTitles();
    switch (titles.indexOf(title)) {
    case 1:
        return srtTab(engine);
    case 2:
        return encodersTab();
    case 3:
        return networkTab(engine, nowMs);
    case 4:
        return fillKeyTab(engine);
    // Overview has index 0 and an unknown title gives -1; both end here.
    default:
        return overviewTab(engine, nowMs);
    }
}

void refreshStatistics(Engine& engine, StatisticsView& view)
{
    const QString title = view.tabs->tabText(view.tabs->currentIndex());
    // The same time goes to the whole build, so every row's history and rate is measured against
    // one moment.
    const StatisticsTab tab = buildStatisticsTab(engine, title, QDateTime::currentMSecsSinceEpoch());
    setHeaders(view.table, title, tab.headers);
    fillTable(view.table, tab.rows, QString());
    // Comes after fillTable, because it colours the cells that call has filled.
    if (title == kOverview)
        markLostToTiming(view.table);
    view.footer->setText(tab.footer);
}

void resetStatistics(Engine& engine, StatisticsView& view)
{
    StatisticsCounters& c = counters();
    const ProductionState& state = engine.store().state;
    // The engine's total runs on; only the point it is counted from moves.
    c.outputBaseline = state.droppedFrames;
    if (Compositor* compositor = engine.devices().compositor())
        compositor->resetInputStats();
    // The old samples hold compositor totals from before its reset, and a difference taken across
    // it would mean nothing. The OMT rates are kept, as they compare two readings and do not count
    // from a reset.
    c.histories.clear();
    for (const InputState& input : state.inputs) {
        Source* source = engine.sources().sourceFor(input.key);
        if (!source)
            continue;
        // An unknown count of -1 is stored as 0; kept as -1, it would make a later count of 0 show
        // as 1 drop.
        c.inputBaselines[input.key] = std::max<std::int64_t>(0, source->rendererDropped());
        source->resetStats();
    }
    // Shows the new counts at once, without waiting for the next refresh.
    refreshStatistics(engine, view);
}

}  // namespace kvn
