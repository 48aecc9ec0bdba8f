// The Source panel's sections of capture devices and network streams: what
// the input was set up with, a reconnect button and, for live capture, the
// Frame Queue.
#include "engine/engine.h"
#include "engine/running_sources.h"
#include "model/function_call.h"
#include "model/input_kinds.h"
#include "model/input_state.h"
#include "ui/inputsettings/input_settings_window.h"
#include "ui/inputsettings/quiet_setters.h"
#include "ui/inputsettings/source_texts.h"
#include "ui/kit/settings_widgets.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvn {

namespace {

// Builds the widgets of two sections and ties them to the input in both directions. Clicks go to
// the engine and the toggle goes through edit, while the functions handed to onRefresh carry an
// InputState back into the labels and the check box. The group box must already have a QVBoxLayout
// when a builder runs, because the helpers cast its layout without checking it.
const char* const kFrameQueueTip =
    "Pictures wait in a short queue and every output frame shows the next one, so none is lost when they arrive "
    "right on the\noutput's frame times (uneven rendering then shows one twice and skips the next). Turn it on "
    "when Statistics ▸ Overview ▸ Queue\nsays \"Lost to timing\" for this input. The input that clocks the output "
    "(Genlock, Low Latency Capture) always shows its newest picture.";

QLabel* sectionLabel(QGroupBox* box)
{
    auto* label = new QLabel(box);
    label->setWordWrap(true);
    static_cast<QVBoxLayout*>(box->layout())->addWidget(label);
    return label;
}

QPushButton* sectionButtonRow(QGroupBox* box, const QString& text)
{
    auto* button = new QPushButton(text, box);
    auto* row = hbox();
    row->addWidget(button);
    row->addStretch(1);
    static_cast<QVBoxLayout*>(box->layout())->addLayout(row);
    return button;
}

}  // namespace

void InputSettingsWindow::buildCaptureSection(QGroupBox* box)
{
    QLabel* summary = sectionLabel(box);
    // The lambda holds the window, not a copy of the key, so the call is made with the inputKey of
    // the moment of the click.
    connect(sectionButtonRow(box, QStringLiteral("Reset (reconnect)")), &QPushButton::clicked, this,
            [this] { engine_.tryExecute(makeFunctionCall("ResetInput", inputKey)); });
    onRefresh([summary](const InputState& in) { showText(summary, captureSummary(in)); });

    // The kind is looked up once, while the section is built. With no input, or a kind without
    // liveCapture, the section ends here with just its summary and button.
    const InputState* current = input();
    if (!current || !inputKind(current->type).liveCapture)
        return;
    auto* queue = new QCheckBox(QStringLiteral("Frame Queue (a picture per output frame, up to 1 frame more latency)"),
                                box);
    queue->setObjectName(QStringLiteral("frameQueue"));
    queue->setToolTip(QString::fromUtf8(kFrameQueueTip));
    auto* row = hbox();
    row->addWidget(queue);
    row->addStretch(1);
    static_cast<QVBoxLayout*>(box->layout())->addLayout(row);
    // QCheckBox emits toggled for changes made in code too, so a refresh that let the signal
    // through would come back here as an edit.
    connect(queue, &QCheckBox::toggled, this, [this](bool on) { edit([on](InputState& in) { in.source.frameQueue = on; }); });
    // frameQueue is optional: an input that never had it set shows as off, and the first toggle
    // stores an explicit true or false.
    onRefresh([queue](const InputState& in) { showChecked(queue, in.source.frameQueue.value_or(false)); });
}

void InputSettingsWindow::buildStreamSection(QGroupBox* box)
{
    QLabel* description = sectionLabel(box);
    connect(sectionButtonRow(box, QStringLiteral("Reconnect")), &QPushButton::clicked, this,
            [this] { engine_.sources().reloadSource(inputKey); });
    onRefresh([description](const InputState& in) { showText(description, streamDescription(in)); });
}

}  // namespace kvn
