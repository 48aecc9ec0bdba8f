/*
 * Opens a window that polls the audio engine's status and shows it as text. refreshStatus reads
 * one status snapshot, writes the labels and refills the list with the lines from
 * audioEngineLines, first directly and then on a timer owned by the window. Nothing is kept
 * between two reads except the pointers to the widgets.
 */
#include "ui/audiomixer/audio_engine_status.h"

#include "audio/audio_engine.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "ui/main/main_window.h"
#include "ui/windows/window.h"

#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kvn {

namespace {

// The name is padded on the right to 14 characters and the blocks on the left to 12: "Mixer" gets
// nine spaces after it.
QString line(const QString& name, const QString& blocks, const QString& underruns)
{
    return QStringLiteral("%1 %2 %3").arg(name, -14).arg(blocks, 12).arg(underruns);
}

// Plain pointers to widgets the window owns. The timer's handler holds a copy, which is valid
// because its connection ends with the window.
struct StatusFields {
    QLabel* status;
    QLabel* errors;
    QListWidget* list;
};

void refreshStatus(Engine& engine, const StatusFields& fields)
{
    AudioEngine* audio = engine.devices().audioEngine();
    // Without an audio engine a default status fills the table and the label says "Stopped".
    const AudioEngine::Status status = audio ? audio->status() : AudioEngine::Status{};
    fields.errors->setText(QString::number(status.lateBlocks));
    fields.status->setText(audio && audio->running() ? QStringLiteral("Running") : QStringLiteral("Stopped"));
    fields.list->clear();
    fields.list->addItems(audioEngineLines(status.blocks, status.lateBlocks, status.deviceUnderruns));
}

}  // namespace

QStringList audioEngineLines(std::int64_t blocks, std::int64_t lateBlocks,
                             const std::map<std::string, std::int64_t>& deviceUnderruns)
{
    QStringList lines{line(QStringLiteral("Name"), QStringLiteral("Blocks"), QStringLiteral("Underruns"))};
    // Late blocks stand in the underruns column, the same number as "Mixing Errors".
    lines << line(QStringLiteral("Mixer"), QString::number(blocks), QString::number(lateBlocks));
    // The map yields the devices sorted by name, so rows keep their order between reads.
    for (const auto& [device, underruns] : deviceUnderruns)
        lines << line(QString::fromStdString(device), QString(), QString::number(underruns));
    return lines;
}

void openAudioEngineStatus(Engine& engine)
{
    auto* window = new Window(QStringLiteral("Audio Engine"), 520, 300, MainWindow::instance(), true);
    auto* form = new QFormLayout;
    auto* status = new QLabel(QStringLiteral("Running"), window->body);
    status->setObjectName(QStringLiteral("audioEngineStatus"));
    status->setStyleSheet(QStringLiteral("background:#006400;color:#fff;padding:3px 8px;"));
    auto* errors = new QLabel(QStringLiteral("0"), window->body);
    form->addRow(QStringLiteral("Status:"), status);
    form->addRow(QStringLiteral("Sample Rate:"), new QLabel(QStringLiteral("48000hz"), window->body));
    form->addRow(QStringLiteral("Bit Rate:"), new QLabel(QStringLiteral("32 Bit Float"), window->body));
    form->addRow(QStringLiteral("Mixing Errors:"), errors);
    window->bodyLayout->addLayout(form);
    auto* list = new QListWidget(window->body);
    // The columns are aligned with spaces, which needs a fixed-width font.
    list->setStyleSheet(QStringLiteral("font-family:Menlo,Consolas,monospace;"));
    window->bodyLayout->addWidget(list, 1);
    QPushButton* close = window->addButton(QStringLiteral("Close"), true, false);
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);

    const StatusFields fields{status, errors, list};
    // The timer first fires after a second, so the fields are filled here before the window shows.
    refreshStatus(engine, fields);
    auto* timer = new QTimer(window);
    QObject::connect(timer, &QTimer::timeout, window, [&engine, fields] { refreshStatus(engine, fields); });
    timer->start(1000);
    window->show();
}

}  // namespace kvn
