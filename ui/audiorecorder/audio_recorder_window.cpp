/*
 * Builds the recorder window and keeps it in step with both the store and the recorder. One shared
 * RecorderWindowState holds the edited tracks and the widgets; the handlers connected to the
 * window keep it alive. An edit changes that state, is written to the store by saveState, and
 * where the layout depends on it the track rows are built anew. The record button saves first and
 * then calls a named function on the host, and a half-second timer picks up takes that begin or
 * end elsewhere.
 */
#include "ui/audiorecorder/audio_recorder_window.h"

#include "app/engine_host.h"
#include "audio/recorder_tracks.h"
#include "audio/track_recorder.h"
#include "engine/engine.h"
#include "model/audio_bus_id.h"
#include "model/function_call.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "ui/kit/new_features.h"
#include "ui/windows/window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kvn {

// Owned jointly by the signal handlers of the window and its rows, so it goes when their
// connections go. The widget pointers are plain observers: Qt's parent-child tree owns the
// widgets.
struct RecorderWindowState {
    EngineHost* host = nullptr;
    std::vector<Track> tracks;
    std::vector<QWidget*> rows;
    // Holds only a weak reference to this same state; a shared one would make the state own itself
    // and never be freed.
    std::function<void()> rebuild;
    Window* window = nullptr;
    QVBoxLayout* rowsBox = nullptr;
    QPushButton* addTrack = nullptr;
    QLineEdit* folder = nullptr;
    QPushButton* chooseFolder = nullptr;
    QPushButton* record = nullptr;
    QLabel* status = nullptr;
};

namespace {

// The QPointer turns null by itself once the window is deleted, so no close path has to reset it.
QPointer<Window>& recorderWindow()
{
    static QPointer<Window> window;
    return window;
}

// The recording flag the timer last acted on. It is static and outlives a window, so a window
// opened after the flag has changed gets one extra rebuild on its first tick, which does no harm.
bool& lastSeenRecording()
{
    static bool seen = false;
    return seen;
}

// Writes all tracks and the folder together, so each handler can call it after changing just one
// of them. The folder is taken from the text field, blanks trimmed, because the state keeps no
// copy of its own.
void saveState(const RecorderWindowState& state)
{
    save(state.host->store(), state.tracks, state.folder->text().trimmed().toStdString());
}

// Puts the rebuild off to the next pass of the event loop, so that the combo box or button whose
// signal asked for it finishes its handler before its row is replaced. With the window as context
// the call is dropped if the window is deleted first.
void rebuildSoon(const std::shared_ptr<RecorderWindowState>& state)
{
    QTimer::singleShot(0, state->window, [weak = std::weak_ptr(state)] {
        if (auto s = weak.lock())
            s->rebuild();
    });
}

// Shows the show's inputs as a menu of ticks below the button and saves on each toggle. Keys of
// inputs that no longer exist get no entry here and stay in the track's list untouched.
void chooseInputs(const std::shared_ptr<RecorderWindowState>& state, std::size_t i, QPushButton* button)
{
    QMenu menu(button);
    const auto& inputs = state->host->store().state.inputs;
    for (const InputState& input : inputs) {
        QAction* entry = menu.addAction(QStringLiteral("%1 %2").arg(input.number).arg(QString::fromStdString(input.title)));
        entry->setCheckable(true);
        const auto& keys = state->tracks[i].inputs;
        // The tick is set before the handler is connected, so filling the menu saves nothing.
        entry->setChecked(std::find(keys.begin(), keys.end(), input.key) != keys.end());
        QObject::connect(entry, &QAction::toggled, &menu, [state, i, key = input.key](bool on) {
            // The menu runs its own event loop, during which the track list can shrink, so the
            // index is tested again at each toggle.
            if (i >= state->tracks.size())
                return;
            auto& keys = state->tracks[i].inputs;
            // Erasing first keeps a key from being listed twice. A newly ticked input goes to the
            // end, so the list is in the order of ticking, and the label shows it in that order.
            std::erase(keys, key);
            if (on)
                keys.push_back(key);
            saveState(*state);
        });
    }
    if (inputs.empty())
        menu.addAction(QStringLiteral("No inputs"))->setEnabled(false);
    menu.exec(button->mapToGlobal(QPoint(0, button->height())));
    // The rebuild brings the button's label up to date. The button belongs to a row being
    // replaced, but deleteLater keeps it alive until its click handler has returned.
    state->rebuild();
}

// Builds the widgets for track `i` and connects them after their first values are set, so building
// a row writes nothing to the store. The handlers keep the index, not the track, so once a track
// is removed the rows must be built anew. The caller gives the returned row its parent by adding
// it to a layout.
QWidget* buildRow(const std::shared_ptr<RecorderWindowState>& state, std::size_t i, bool recording)
{
    const Track& track = state->tracks[i];
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(6);

    auto* enabled = new QCheckBox;
    enabled->setChecked(track.enabled);
    enabled->setToolTip(QStringLiteral("Record this track"));
    auto* name = new QLineEdit(QString::fromStdString(track.name));
    name->setFixedWidth(150);
    name->setPlaceholderText(QStringLiteral("Track %1").arg(i + 1));
    auto* source = new QComboBox;
    source->addItems({QStringLiteral("Inputs"), QStringLiteral("Master")});
    for (const AudioBusId bus : kAudioBuses)
        source->addItem(QString::fromStdString(bus.displayName()));
    // A track stores its source as the text shown in this list. findText gives -1 for a text not
    // in the list, which max turns into 0, the "Inputs" entry; the track itself is not changed by
    // that.
    source->setCurrentIndex(std::max(0, source->findText(QString::fromStdString(track.source))));
    source->setFixedWidth(90);
    auto* inputs = new QPushButton;
    inputs->setFixedWidth(220);
    const QString label = trackInputsLabel(state->host->store(), track);
    // The button is 220 pixels wide and the text is cut at 200 to leave room for its edges; the
    // tooltip carries the whole label.
    inputs->setText(inputs->fontMetrics().elidedText(label, Qt::ElideRight, 200));
    inputs->setToolTip(label);
    auto* remove = new QPushButton(QStringLiteral("✕"));
    remove->setFixedWidth(26);
    remove->setToolTip(QStringLiteral("Remove the track"));
    for (QWidget* w : {static_cast<QWidget*>(enabled), static_cast<QWidget*>(name), static_cast<QWidget*>(source),
                       static_cast<QWidget*>(inputs), static_cast<QWidget*>(remove)})
        box->addWidget(w);
    box->addStretch(1);

    enabled->setEnabled(!recording);
    name->setEnabled(!recording);
    source->setEnabled(!recording);
    remove->setEnabled(!recording);
    inputs->setEnabled(!recording && track.source == "Inputs");

    QObject::connect(enabled, &QCheckBox::toggled, row, [state, i](bool on) {
        state->tracks[i].enabled = on;
        saveState(*state);
    });
    QObject::connect(name, &QLineEdit::editingFinished, row, [state, i, name] {
        state->tracks[i].name = name->text().trimmed().toStdString();
        saveState(*state);
    });
    // `activated` comes only from a choice by the user, not from setCurrentIndex. The rebuild is
    // needed because the inputs button's label and enabled state depend on the source.
    QObject::connect(source, &QComboBox::activated, row, [state, i, source] {
        state->tracks[i].source = source->currentText().toStdString();
        saveState(*state);
        rebuildSoon(state);
    });
    QObject::connect(inputs, &QPushButton::clicked, row, [state, i, inputs] { chooseInputs(state, i, inputs); });
    QObject::connect(remove, &QPushButton::clicked, row, [state, i] {
        state->tracks.erase(state->tracks.begin() + std::ptrdiff_t(i));
        saveState(*state);
        rebuildSoon(state);
    });
    return row;
}

void clickRecord(const std::shared_ptr<RecorderWindowState>& state)
{
    // The start function reads tracks and folder from the store, so what the window shows has to
    // be there before the call.
    saveState(*state);
    // Read before the call, which changes the flag; it decides both which function to call and
    // whether a success means "Saved".
    const bool wasRecording = trackRecorder().recording();
    std::string error;
    const FunctionCall call = makeFunctionCall(wasRecording ? "StopAudioRecording" : "StartAudioRecording");
    if (!state->host->tryExecute(call, &error))
        state->status->setText(QStringLiteral("Error: ") + QString::fromStdString(error));
    else if (wasRecording)
        state->status->setText(QStringLiteral("Saved in ")
                               + QString::fromStdString(recordingFolder(state->host->store().settings)));
    // Run after failures as well, so the enabled states follow what the recorder really does. A
    // successful start writes no status above, since refreshRecordButton fills in the file names.
    state->rebuild();
    refreshRecordButton(*state);
}

void chooseFolder(RecorderWindowState& state)
{
    const QString folder = QFileDialog::getExistingDirectory(state.window, QStringLiteral("Audio Recorder folder"),
                                                             state.folder->text(), QFileDialog::ShowDirsOnly);
    // A cancelled dialog gives an empty string, and the folder stays as it was.
    if (folder.isEmpty())
        return;
    state.folder->setText(folder);
    // setText does not emit editingFinished, so the new folder has to be saved here.
    saveState(state);
}

// Builds the window and fills it once; the caller shows it. The local `state` lives on after the
// return through the copies captured by the handlers.
Window* buildWindow(EngineHost& host)
{
    auto* window = new Window(QStringLiteral("Audio Recorder"), 640, 0, nullptr, true);
    auto state = std::make_shared<RecorderWindowState>();
    state->host = &host;
    state->window = window;
    const Store& store = host.store();

    auto* intro = new QLabel(QStringLiteral(
        "Sound only, without video and without using a bus: each track is the Master, a bus, or the sum of the "
        "inputs ticked for it (after their faders). One 48 kHz 24-bit WAV per track."));
    intro->setWordWrap(true);
    intro->setStyleSheet(QStringLiteral("color:#AEB4BA;"));
    window->bodyLayout->addWidget(intro);
    state->rowsBox = new QVBoxLayout;
    state->rowsBox->setSpacing(4);
    window->bodyLayout->addLayout(state->rowsBox);
    auto* addRow = new QHBoxLayout;
    state->addTrack = new QPushButton(QStringLiteral("Add Track"));
    addRow->addWidget(state->addTrack);
    addRow->addStretch(1);
    window->bodyLayout->addLayout(addRow);
    auto* folderRow = new QHBoxLayout;
    auto* folderLabel = new QLabel(QStringLiteral("Folder"));
    folderLabel->setFixedWidth(60);
    state->folder = new QLineEdit(QString::fromStdString(recordingFolder(store.settings)));
    state->chooseFolder = new QPushButton(QStringLiteral("…"));
    state->chooseFolder->setFixedWidth(30);
    folderRow->addWidget(folderLabel);
    folderRow->addWidget(state->folder, 1);
    folderRow->addWidget(state->chooseFolder);
    window->bodyLayout->addLayout(folderRow);
    state->record = new QPushButton;
    state->record->setMinimumHeight(30);
    window->bodyLayout->addWidget(state->record);
    state->status = new QLabel;
    state->status->setStyleSheet(QStringLiteral("color:#AEB4BA;"));
    state->status->setWordWrap(true);
    window->bodyLayout->addWidget(state->status);

    state->tracks = loadTracks(store.settings);
    // Must be set before the first rebuild below and before any handler can run, as they all call
    // it without a test for an empty function.
    state->rebuild = [weak = std::weak_ptr(state)] {
        if (auto s = weak.lock())
            rebuildTrackRows(s);
    };

    QObject::connect(state->addTrack, &QPushButton::clicked, window, [state] {
        state->tracks.push_back(
            {.name = "Track " + std::to_string(state->tracks.size() + 1), .source = "Inputs", .inputs = {}, .enabled = true});
        saveState(*state);
        // The Add Track button stands outside the rows, so the rows can be replaced at once here,
        // without rebuildSoon.
        state->rebuild();
    });
    QObject::connect(state->folder, &QLineEdit::editingFinished, window, [state] { saveState(*state); });
    QObject::connect(state->chooseFolder, &QPushButton::clicked, window, [state] { chooseFolder(*state); });
    QObject::connect(state->record, &QPushButton::clicked, window, [state] { clickRecord(state); });

    auto* timer = new QTimer(window);
    timer->setInterval(500);
    // The rows are rebuilt only when the recording flag has changed, because a rebuild replaces
    // the line edits and would discard a name being typed. The button is refreshed on each tick to
    // keep the elapsed time moving.
    QObject::connect(timer, &QTimer::timeout, window, [state] {
        const bool recording = trackRecorder().recording();
        if (recording != lastSeenRecording()) {
            lastSeenRecording() = recording;
            state->rebuild();
        }
        refreshRecordButton(*state);
    });
    timer->start();

    state->rebuild();
    refreshRecordButton(*state);

    window->addButton(QStringLiteral("Close"), true, false);
    // The button is found again by its text, so this text and the one passed to addButton must
    // stay the same.
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Close"))
            QObject::connect(button, &QPushButton::clicked, window, &QDialog::accept);
    // Deletes the window after it closes; that also ends its timer and connections and clears the
    // QPointer in recorderWindow.
    QObject::connect(window, &QDialog::finished, window, &QObject::deleteLater);
    return window;
}

}  // namespace

void openAudioRecorder(EngineHost& host)
{
    QPointer<Window>& open = recorderWindow();
    // A closed window waiting for its deletion counts as gone.
    if (open && open->isVisible()) {
        // Closing ends in `finished`, which schedules the deletion, so the window is hidden now
        // and deleted later.
        open->close();
        return;
    }
    markFeatureSeen("audioRecorder");
    // The reference points at the static QPointer, so this assignment is what makes the new window
    // the known one, even if an older one still awaits deletion.
    open = buildWindow(host);
    open->show();
    open->raise();
    open->activateWindow();
}

QWidget* audioRecorderWindow()
{
    Window* open = recorderWindow().data();
    // Uses the same visibility test as openAudioRecorder, so a closed window not yet deleted is
    // reported as null.
    return open && open->isVisible() ? open : nullptr;
}

void rebuildTrackRows(const std::shared_ptr<RecorderWindowState>& state)
{
    for (QWidget* row : state->rows) {
        row->hide();  // gone at once, also while a nested event loop delays the deletion
        row->deleteLater();
    }
    state->rows.clear();
    // Read once, so all rows and the controls below agree on one answer.
    const bool recording = trackRecorder().recording();
    for (std::size_t i = 0; i < state->tracks.size(); ++i) {
        QWidget* row = buildRow(state, i, recording);
        state->rowsBox->addWidget(row);
        state->rows.push_back(row);
    }
    // The limit of 16 applies to adding only: a longer list loaded from the settings is still
    // shown in full.
    state->addTrack->setEnabled(!recording && state->tracks.size() < 16);
    state->folder->setEnabled(!recording);
    state->chooseFolder->setEnabled(!recording);
}

// Two digits are a minimum width, so long takes simply grow wider. For example 3725 seconds give
// 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5, shown as 01:02:05.
QString stopButtonText(long long seconds)
{
    return QStringLiteral("■  Stop  %1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void refreshRecordButton(RecorderWindowState& state)
{
    const TrackRecorder& recorder = trackRecorder();
    if (recorder.recording()) {
        // Both times are milliseconds of the wall clock. If that clock is set back during a take
        // the difference can be negative, and the button then shows zero.
        const auto seconds =
            static_cast<long long>((double(QDateTime::currentMSecsSinceEpoch()) - recorder.startTime()) / 1000.0);
        state.record->setText(stopButtonText(std::max(0LL, seconds)));
        state.record->setStyleSheet(QStringLiteral("QPushButton{background:#B00000;color:#fff;font-weight:700;}"));
        QStringList names;
        for (const std::string& path : recorder.filePaths())
            names << QFileInfo(QString::fromStdString(path)).fileName();
        state.status->setText(QStringLiteral("Recording: ") + names.join(QStringLiteral(" · ")));
        return;
    }
    state.record->setText(QStringLiteral("●  Record"));
    state.record->setStyleSheet(QStringLiteral("QPushButton{font-weight:700;}"));
    const QString status = state.status->text();
    // This runs twice a second, so without the test the result of a take would vanish within half
    // a second. Messages from clickRecord survive because they begin with "Saved" or "Error"; the
    // leftover "Recording: " line is cleared.
    if (!status.startsWith(QStringLiteral("Saved")) && !status.startsWith(QStringLiteral("Error")))
        state.status->clear();
}

QString trackInputsLabel(const Store& store, const Track& track)
{
    if (track.source != "Inputs")
        return QStringLiteral("—");
    QStringList names;
    // Keys without an input in the show are passed over, so a track whose inputs are all gone
    // reads like one with none chosen.
    for (const std::string& key : track.inputs)
        if (const InputState* input = store.inputByKey(key))
            names << QStringLiteral("%1 %2").arg(input->number).arg(QString::fromStdString(input->title));
    return names.isEmpty() ? QStringLiteral("Choose inputs…") : names.join(QStringLiteral(", "));
}

}  // namespace kvn
