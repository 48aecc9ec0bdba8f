// The status line: the video format, the engine's statistics, the modules'
// status tiles and the red REC and STREAM clocks; and the main window's one
// refresh pass, which sets every bar from the store in a fixed order.
#include "app/module_context.h"
#include "app/status_widgets.h"
#include "model/app_settings.h"
#include "model/production_state.h"
#include "model/store.h"
#include "ui/kit/labels.h"
#include "ui/kit/new_features.h"
#include "ui/main/dark_bar.h"
#include "ui/main/main_window.h"
#include "ui/main/status_texts.h"
#include "ui/main/window_glue.h"
#include "ui/rendergraph/render_graph_window.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

namespace kvn {

namespace {

const QString kClockSheet = QStringLiteral("color:%1;font-weight:700;background:transparent;");
const char* const kClockRed = "#FF6060";
const char* const kClockDown = "#FFC000";
const char* const kDownProperty = "down";

void setLabelText(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}

// The clock in amber while its output is in trouble, red otherwise.
void setClockAmber(QLabel* clock, bool amber)
{
    if (clock->property(kDownProperty).toBool() == amber && !clock->styleSheet().isEmpty())
        return;
    clock->setProperty(kDownProperty, amber);
    clock->setStyleSheet(kClockSheet.arg(QLatin1String(amber ? kClockDown : kClockRed)));
}

// "  22626 OF 31853 FRAMES DROPPED (71 %)" after a clock.
QString droppedClockText(std::int64_t dropped, std::int64_t frames)
{
    return QStringLiteral("  ") + QString::fromStdString(droppedFramesText(dropped, frames)).toUpper();
}

// "REC STOPPED: NO SPACE LEFT ON DEVICE; …" for an output that ended by
// itself; empty without an error.
QString stoppedText(const QString& output, const std::optional<std::string>& error)
{
    if (!error || error->empty())
        return {};
    return output + QStringLiteral(" STOPPED: ") + QString::fromStdString(errorReason(*error)).toUpper();
}

}  // namespace

QWidget* MainWindow::buildStatusLine()
{
    QWidget* line = darkBar(20, this);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(14);

    formatLabel = new QLabel(line);
    formatLabel->setStyleSheet(kClockSheet.arg(QColor(QStringLiteral("#039311")).name()));
    // Texts of any length elide: none widens the window past its screen.
    statsLabel = new ElidedLabel(line);
    statsLabel->setTextFormat(Qt::RichText);
    statsLabel->setObjectName(QStringLiteral("statusStats"));
    statsLabel->setStyleSheet(QStringLiteral("color:#D8DADD;background:transparent;"));
    installClickTile(statsLabel, {});
    markNewFeature(statsLabel, "renderGraph");
    formatLabel->setObjectName(QStringLiteral("statusFormat"));
    recLabel = new ElidedLabel(line);
    recLabel->setObjectName(QStringLiteral("statusRec"));
    streamLabel = new ElidedLabel(line);
    streamLabel->setObjectName(QStringLiteral("statusStream"));
    // The clocks and what stopped their outputs before the other tiles.
    for (ElidedLabel* clock : {recLabel, streamLabel}) {
        clock->setStyleSheet(kClockSheet.arg(QLatin1String(kClockRed)));
        clock->keepInSight(40);
    }

    layout->addWidget(formatLabel);
    layout->addWidget(statsLabel);
    layout->addStretch();
    if (context_.statusWidgets)
        for (const StatusWidgetEntry& entry : *context_.statusWidgets)
            if (QWidget* tile = entry.make ? entry.make(line) : nullptr)
                layout->addWidget(tile);
    layout->addWidget(recLabel);
    layout->addWidget(streamLabel);
    return line;
}

void MainWindow::refreshStatusLine()
{
    const ProductionState& show = store_.state;
    const OutputsStatus& status = show.outputsStatus;
    const DisplaySettings& display = store_.settings.display;
    setLabelText(formatLabel, videoFormatLabel(display.outputSize, display.frameRate));
    setLabelText(statsLabel, QStringLiteral("<b>FPS:</b> %1&nbsp;&nbsp;<b>Render Time:</b> %2 ms&nbsp;&nbsp;"
                                       "<b>CPU Kavren:</b> %3 %&nbsp;&nbsp;<b>Total:</b> %4 %")
                            .arg(QString::number(show.fps, 'f', 0), QString::number(show.renderMs, 'f', 1),
                                 QString::number(show.cpuProcess, 'f', 0), QString::number(show.cpuTotal, 'f', 0)));
    if (statsLabel->isVisibleTo(statusLine) == show.ui.basic)
        statsLabel->setVisible(!show.ui.basic);

    // A take that drops frames says how many beside its clock, in amber, as
    // it says which of its recordings ended by itself and why; one that
    // ended by itself says why until the next start.
    const bool recordingDrops = status.recording && status.recordingDropped > 0;
    const QString recStopped = status.recording ? QString() : stoppedText(QStringLiteral("REC"), status.recordingError);
    const QString partStopped =
        status.recording && !status.recordingStopped.empty()
            ? QStringLiteral("  ") + stoppedText(QString::fromStdString(status.recordingStopped).toUpper(), status.recordingError)
            : QString();
    setLabelText(recLabel, status.recording ? QStringLiteral("REC ") + elapsedText(status.recordingStart) + partStopped +
                                                  (recordingDrops ? droppedClockText(status.recordingDropped,
                                                                                     status.recordingFrames)
                                                                  : QString())
                                            : recStopped);
    setClockAmber(recLabel, recordingDrops || !recStopped.isEmpty() || !partStopped.isEmpty());

    // The clock runs while a stream is on air; one that runs without its
    // connection says so, beside the clock or, with none on air, alone.
    const bool onAir = std::find(status.streaming.begin(), status.streaming.end(), true) != status.streaming.end();
    QString down;  // what the first stream without its connection says
    for (std::size_t i = 0; i < status.streamingDown.size() && down.isEmpty(); ++i)
        if (status.streamingDown[i])
            down = i < status.streamingReason.size() && !status.streamingReason[i].empty()
                       ? QString::fromStdString(status.streamingReason[i]).toUpper()
                       : QStringLiteral("CONNECTING");  // its first connection: not on air yet
    const bool runs = onAir || !down.isEmpty();
    const bool streamDrops = onAir && status.streamingDropped > 0;
    const QString streamStopped = runs ? QString() : stoppedText(QStringLiteral("STREAM"), status.streamingError);
    QString text = onAir ? QStringLiteral("STREAM ") + elapsedText(status.streamingStart) : QStringLiteral("STREAM");
    if (!down.isEmpty())
        text += (onAir ? QStringLiteral("  ") : QStringLiteral(" ")) + down;
    if (streamDrops)
        text += droppedClockText(status.streamingDropped, status.streamingFrames);
    setLabelText(streamLabel, runs ? text : streamStopped);
    // Any channel without connection colours the clock.
    const bool anyDown = !down.isEmpty();
    setClockAmber(streamLabel, anyDown || streamDrops || !streamStopped.isEmpty());
}

}  // namespace kvn
