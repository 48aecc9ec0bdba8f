/*
 * Runs the operator's preset commands as chains of modal questions followed by one call into
 * Presets. Replacing the show passes confirmReplaceShow, which asks about what is on air and then
 * about unsaved work; quitting passes confirmQuit, which shares the same output check. Reads and
 * writes finish later through callbacks, so most commands return before the file is done; the save
 * inside a question waits in a nested loop instead. Two file-wide values tie calls together: the
 * count of opens under way mutes the notice toast, and the quit flag spares the operator a second
 * round of questions.
 */
#include "ui/main/preset_commands.h"

#include "app/log.h"
#include "model/app_settings.h"
#include "model/folders.h"
#include "model/input_kinds.h"
#include "model/preset_formats.h"
#include "model/presets.h"
#include "model/program_trust.h"
#include "model/store.h"
#include "ui/kit/save_dialog.h"
#include "ui/main/main_window.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QEventLoop>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>
#include <vector>

namespace kvn {

namespace {

// The position of a row is its index in newPresetFormat and the item data in the New Preset
// dialog. Size and rate are written into the display settings exactly as spelled here, so a
// changed spelling changes what is stored.
const NewPresetFormat kNewPresetFormats[] = {
    {"HD 1080p 29.97", "1920x1080", "NTSC 29.97p"},
    {"HD 1080p 25", "1920x1080", "PAL 25p"},
    {"HD 1080p 50", "1920x1080", "PAL 50p"},
    {"HD 1080p 59.94", "1920x1080", "NTSC 59.94p"},
    {"HD 1080p 30", "1920x1080", "NTSC 30p"},
    {"HD 1080p 60", "1920x1080", "NTSC 60p"},
    {"HD 1080i 50", "1920x1080", "PAL 50i"},
    {"HD 1080i 59.94", "1920x1080", "NTSC 59.94i"},
    {"HD 720p 50", "1280x720", "PAL 50p"},
    {"HD 720p 59.94", "1280x720", "NTSC 59.94p"},
    {"4K 2160p 25", "3840x2160", "PAL 25p"},
    {"4K 2160p 29.97", "3840x2160", "NTSC 29.97p"},
    {"4K 2160p 50", "3840x2160", "PAL 50p"},
    {"4K 2160p 59.94", "3840x2160", "NTSC 59.94p"},
    {"Vertical HD 25 (1080x1920 portion)", "3412x1920", "PAL 25p"},
    {"Vertical HD 29.97 (1080x1920 portion)", "3412x1920", "NTSC 29.97p"},
    {"Vertical HD 50 (1080x1920 portion)", "3412x1920", "PAL 50p"},
    {"Vertical HD 59.94 (1080x1920 portion)", "3412x1920", "NTSC 59.94p"},
};
// Stands in for an index outside the table, so newPresetFormat can return a reference in every
// case; callers test `name` for null.
const NewPresetFormat kNoFormat{nullptr, nullptr, nullptr};
// Has to match the size in the vertical rows above character for character, as presetNew compares
// the texts to decide whether to set the safe area.
const char* const kVerticalSize = "3412x1920";

const QString kTitle = QStringLiteral("Kavren");
const QString kNativeFilter = QStringLiteral("Kavren Preset (*.kavr)");

// Set once the operator agreed to quit; see confirmQuit.
bool quitConfirmed = false;

QWidget* parentWindow()
{
    return MainWindow::instance();
}

// Shared by the on-air question and the quit question, so both take the same outputs as running.
bool anyOutputRunning(const OutputsStatus& status)
{
    return status.recording || status.external || status.multiCorder || anyStreamRuns(status);
}

// The first input on air that plays through time: the Output's, its
// layers', then the overlays' that are not off.
const InputState* playingOnAir(const Store& store)
{
    const ProductionState& show = store.state;
    std::vector<const InputState*> onAir;
    // Collects an input and the inputs of its enabled layers, one level deep: layers of a layer's
    // input are not followed. A layer whose key finds no input adds a null, which the loop at the
    // end skips. An input used twice is listed twice, which does no harm as the first match
    // returns.
    const auto add = [&](const std::optional<std::string>& key) {
        const InputState* input = key ? store.inputByKey(*key) : nullptr;
        if (!input)
            return;
        onAir.push_back(input);
        for (const LayerState& layer : input->layers)
            if (layer.enabled && layer.input)
                onAir.push_back(store.inputByKey(*layer.input));
    };
    add(show.active);
    // Any phase but Off counts, so an overlay still on its way in or out is included.
    for (const OverlayState& channel : show.overlays)
        if (overlayPhase(channel) != OverlayPhase::Off)
            add(channel.input);
    // Only what runs through time (a clip, a list): a picture or a colour
    // on air shows the same in the show that takes its place.
    for (const InputState* input : onAir)
        if (input && inputKind(input->type).playback && playState(*input) == PlayState::Running)
            return input;
    return nullptr;
}

// Opens the operator asked for that are still being read: their notices
// become a question here instead of a toast.
int openingHere = 0;

// What an open the operator asked for left to know: programs held until they
// say so, secrets that did not open here.
void askAboutHeldPrograms(const PresetOpened& opened)
{
    // Programs stay held unless the operator says yes; a no, or closing the question, leaves them
    // held and tells how to start them later.
    if (const int held = opened.held.total(); held > 0) {
        // arg() fills the lowest-numbered marker still left, so the values go in as the held text,
        // then "it" or "them", then the reason, although the reason (%3) stands first in the
        // sentence.
        const QString question =
            QStringLiteral("%3 It holds %1, which run with your "
                           "rights (a Custom input's Python script, a plug-in's library, a page that reads your "
                           "files, the functions triggers, shortcuts and the Scheduler call).\n\nStart %2 now? Only do so "
                           "when you trust where the preset came from.")
                .arg(QString::fromStdString(opened.held.text()))
                .arg(held == 1 ? QStringLiteral("it") : QStringLiteral("them"))
                .arg(QString::fromStdString(heldBecauseSentence()));
        if (confirmQuestion(question, kTitle))
            Presets::instance().allowHeldPrograms();
        else
            showToast(QStringLiteral("Held: start them later with AllowPresetProcesses in the command palette"), 5000);
    }
    // A fresh PresetOpened carrying the lost secrets alone makes notice() speak of those only; the
    // held programs were dealt with above.
    if (!opened.lostSecrets.empty())
        showWarning(QString::fromStdString(PresetOpened{.lostSecrets = opened.lostSecrets}.notice()), kTitle);
}

// Opens a preset, read beside the GUI thread; the log records the outcome
// (start-up and crash recovery are judged by it), the operator sees
// failures in a warning box.
void openLogged(const QString& path, bool isLast, const QString& failurePrefix)
{
    // A count rather than a flag, since a second open can start before the first has reported.
    // While it is above zero, watchPresetNotices shows no toast, whichever open the notice belongs
    // to.
    ++openingHere;
    // The callback can run after this function has returned, so it holds its own copies of the
    // path and prefix. It lowers the count on failure as well as success; a path that missed this
    // would mute notices for the rest of the run.
    Presets::instance().openBeside(path, isLast, [path, failurePrefix](const std::string* error, const PresetOpened& opened) {
        --openingHere;
        if (error) {
            logWarning(QStringLiteral("Unable to open preset: %1").arg(QString::fromStdString(*error)));
            // The log line has its own fixed wording; the prefix shapes the box alone, and is
            // empty for the Last Preset, which then shows the bare error text.
            showWarning(failurePrefix + QString::fromStdString(*error), kTitle);
            return;
        }
        logInfo(QStringLiteral("Opened preset %1").arg(path));
        askAboutHeldPrograms(opened);
    });
}

QString documentsPath(const QString& fileName)
{
    return documentsFolder() + QLatin1Char('/') + fileName;
}

// The dot is part of the comparison, so a name that merely ends in the same letters does not
// count. Case is ignored.
bool endsWithRegisteredSuffix(const QString& path)
{
    for (const PresetFormat& format : presetFormats())
        if (path.endsWith(QLatin1Char('.') + format.suffix, Qt::CaseInsensitive))
            return true;
    return false;
}

// The show's preset file, or the one the operator chooses; empty when they cancel.
QString saveTarget(const Store& store, bool alwaysAsk)
{
    const QString presetPath = store.state.presetPath ? QString::fromStdString(*store.state.presetPath) : QString();
    // A known path is returned without a dialog, which is what makes a plain Save silent after the
    // first time.
    if (!alwaysAsk && !presetPath.isEmpty())
        return presetPath;
    const PresetSaveFilters filters = presetSaveFilters(presetPath);
    // Goes into the dialog as the filter to preselect and comes back as the one the operator
    // picked; presetSavePath needs that to choose the suffix.
    QString selected = filters.selected;
    const QString proposed =
        documentsPath(QString::fromStdString(store.state.presetName) + QLatin1Char('.') + filters.suffix);
    const QString chosen =
        askSaveFileName(parentWindow(), QStringLiteral("Save As"), proposed, filters.filters, &selected);
    return chosen.isEmpty() ? QString() : presetSavePath(chosen, selected);
}

// The file is written beside the GUI thread; its outcome is told when it comes.
void tellSaved(const std::string* error, const QString& done)
{
    if (error)
        showWarning(QString::fromStdString(*error), kTitle);
    else
        showToast(done, 2500);
}

// Save, for a question that goes on only once the show is in its file.
bool savePresetAndWait(Store& store)
{
    // Returns true only when the file was written. A cancelled file dialog, a failed write and a
    // wait that ended early all give false, so the caller does not go on to replace the show or
    // quit.
    const QString target = saveTarget(store, false);
    if (target.isEmpty())
        return false;
    // The frame clock goes on while the operator waits for the file here; the
    // outcome may come after the wait was given up (the program quits).
    struct Wait {
        QEventLoop loop;
        bool done = false;
        bool written = false;
    };
    // Shared between this function and the callback: if the wait ends early, the callback still
    // has a live object to write to after this function has returned.
    auto wait = std::make_shared<Wait>();
    Presets::instance().saveBeside(target, [wait](const std::string* error) {
        tellSaved(error, QStringLiteral("Preset saved"));
        wait->done = true;
        wait->written = !error;
        wait->loop.quit();
    });
    // The callback may already have run inside saveBeside. Its quit() would then have come before
    // the loop started and had no effect, and exec() would wait for an outcome that has already
    // passed.
    if (!wait->done)
        wait->loop.exec();
    return wait->written;
}

}  // namespace

void watchPresetNotices()
{
    // Keeps a second call from connecting again, which would show each notice twice.
    static bool watching = false;
    if (watching)
        return;
    watching = true;
    // Opens the operator did not ask for here (the APIs, macros, start-up).
    QObject::connect(&Presets::instance(), &Presets::openedWithNotice, &Presets::instance(),
                     [](const QString& notice) {
                         // Opens started through openLogged are left out here, because their
                         // callback asks or warns in a box instead.
                         if (openingHere == 0)
                             showToast(notice, 10000);
                     });
}

int newPresetFormatCount()
{
    return static_cast<int>(std::size(kNewPresetFormats));
}

const NewPresetFormat& newPresetFormat(int index)
{
    // The "Keep the current format" row carries -1 and so lands on kNoFormat, as does an index of
    // 18 with the 18 rows above.
    return index >= 0 && index < newPresetFormatCount() ? kNewPresetFormats[index] : kNoFormat;
}

// Closing the box by its frame or with Escape leaves the choice at None and has the same effect as
// Cancel: the show must not be replaced. Discard only answers the question; it does not clear the
// unsaved mark itself.
bool confirmSaveChanges(Store& store)
{
    if (!store.state.unsaved)
        return true;
    enum class Choice { None, Save, Discard };
    Choice choice = Choice::None;
    Window dialog(kTitle, 420, 0, parentWindow(), false);
    dialog.bodyLayout->addWidget(new QLabel(QStringLiteral("Do you wish to save changes to the current preset?\n") +
                                                QString::fromStdString(store.state.presetName),
                                            dialog.body));
    QPushButton* save = dialog.addButton(QStringLiteral("Save"), true, false);
    save->setStyleSheet(QStringLiteral("background:#006400;border-color:#189618;color:#fff;"));
    QPushButton* discard = dialog.addButton(QStringLiteral("Discard changes"), false, false);
    discard->setStyleSheet(QStringLiteral("background:#8B0000;border-color:#D01818;color:#fff;"));
    QPushButton* cancel = dialog.addButton(QStringLiteral("Cancel"), false, false);
    QObject::connect(save, &QPushButton::clicked, &dialog, [&] {
        choice = Choice::Save;
        dialog.accept();
    });
    QObject::connect(discard, &QPushButton::clicked, &dialog, [&] {
        choice = Choice::Discard;
        dialog.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    dialog.exec();
    switch (choice) {
    // Two conditions: the file was written, and the show no longer carries the mark. The mark is
    // read after the wait, during which events kept running and the show could have been edited.
    case Choice::Save:
        // A cancelled file dialog or a failed save keeps the mark: no go.
        return savePresetAndWait(store) && !store.state.unsaved;
    case Choice::Discard:
        return true;
    case Choice::None:
        break;
    }
    return false;
}

// Running outputs are named before a playing input, so with both only the outputs appear in the
// question. The empty text is what tells confirmReplaceShow to skip its question.
QString onAirNow(const Store& store)
{
    if (anyOutputRunning(store.state.outputsStatus))
        return QStringLiteral("Recording / streaming is in progress.");
    if (const InputState* playing = playingOnAir(store))
        return QStringLiteral("\u201C%1\u201D is playing on air.").arg(QString::fromStdString(playing->title));
    return QString();
}

// The on-air question comes first, so a No there ends the command before anything is saved or
// discarded. With nothing on air and nothing unsaved it returns true without a dialog.
bool confirmReplaceShow(Store& store)
{
    const QString onAir = onAirNow(store);
    if (!onAir.isEmpty() &&
        !confirmQuestion(QStringLiteral("Replace the show on air? %1 The show that takes its place goes out at once.")
                             .arg(onAir),
                         kTitle))
        return false;
    return confirmSaveChanges(store);
}

void presetNew(Store& store)
{
    if (!confirmReplaceShow(store))
        return;
    Window dialog(QStringLiteral("New Preset"), 420, 0, parentWindow(), false);
    auto* hint = new QLabel(QStringLiteral("Creates a new blank Preset and optionally changes the output video format."),
                            dialog.body);
    hint->setWordWrap(true);
    dialog.bodyLayout->addWidget(hint);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new QLabel(QStringLiteral("Format"), dialog.body));
    auto* formats = new QComboBox(dialog.body);
    // Shows the current size and rate and carries -1, which newPresetFormat turns into the entry
    // with null texts.
    formats->addItem(QStringLiteral("Keep the current format (%1 %2)")
                         .arg(QString::fromStdString(store.settings.display.outputSize),
                              QString::fromStdString(store.settings.display.frameRate)),
                     -1);
    for (int i = 0; i < newPresetFormatCount(); ++i)
        formats->addItem(QString::fromLatin1(kNewPresetFormats[i].name), i);
    formats->setCurrentIndex(0);
    row->addWidget(formats, 1);
    dialog.bodyLayout->addLayout(row);
    QPushButton* ok = dialog.addButton(QStringLiteral("OK"), true, false);
    QPushButton* cancel = dialog.addButton(QStringLiteral("Cancel"), false, false);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // Cancelling here leaves show and settings as they are, though the unsaved work may already
    // have been saved by the question before.
    if (dialog.exec() != QDialog::Accepted)
        return;

    const NewPresetFormat& chosen = newPresetFormat(formats->currentData().toInt());
    if (chosen.name) {
        // The format goes into the settings before newPreset(), so the blank show starts with the
        // chosen size and rate already in place. A null name, the Keep row, leaves the settings
        // untouched.
        store.patchSettings([&](AppSettings& settings) {
            settings.display.outputSize = chosen.outputSize;
            settings.display.frameRate = chosen.frameRate;
        });
    }
    Presets::instance().newPreset();
    // Follows newPreset() because it writes into the new show's state; set earlier, it would land
    // in the show being replaced. Keeping the current format never sets this guide, even when that
    // format is the vertical size.
    if (chosen.name && qstrcmp(chosen.outputSize, kVerticalSize) == 0)
        store.patch([](ProductionState& show) { show.ui.safeArea = "Vertical 9:16"; }, false);
}

// Qt separates filters with ";;" and preselects the first, so the combined "Presets" entry leads
// and matches every format at once. A format with suffix "abc" adds " *.abc" to that entry and its
// own label as a separate one, which means a label has to be a complete filter text with its
// pattern in brackets.
QString presetOpenFilter(const QString& filter)
{
    if (!filter.isEmpty())
        return filter + QStringLiteral(";;All files (*)");
    QString patterns = QStringLiteral("*.kavr *.kavrz");
    QString labels = QStringLiteral("Kavren Preset (*.kavr *.kavrz)");
    for (const PresetFormat& format : presetFormats()) {
        patterns += QStringLiteral(" *.") + format.suffix;
        labels += QStringLiteral(";;") + format.label;
    }
    return QStringLiteral("Presets (") + patterns + QStringLiteral(");;") + labels + QStringLiteral(";;All files (*)");
}

// The questions come before the file dialog, so an operator who then cancels the file dialog keeps
// the show, saved or not as they answered. A cancelled dialog returns an empty path.
void openPresetDialog(Store& store, const QString& filter)
{
    if (!confirmReplaceShow(store))
        return;
    const QString path =
        QFileDialog::getOpenFileName(parentWindow(), QStringLiteral("Open"), documentsFolder(), presetOpenFilter(filter));
    if (!path.isEmpty())
        openPresetFile(path);
}

// Asks nothing, so callers that could cut a running show go through openPresetFileConfirmed. It
// returns while the file is still being read.
void openPresetFile(const QString& path)
{
    openLogged(path, false, QStringLiteral("Unable to open preset: "));
}

void openPresetFileConfirmed(Store& store, const QString& path)
{
    if (confirmReplaceShow(store))
        openPresetFile(path);
}

void openLastPreset()
{
    const QString path = Presets::lastPath();
    // A missing file is an ordinary case, as before the first autosave, and gets a short toast
    // rather than a warning box.
    if (!QFile::exists(path)) {
        showToast(QStringLiteral("No last preset yet"), 2500);
        return;
    }
    openLogged(path, true, QString());
}

void openLastPresetConfirmed(Store& store)
{
    // Checked ahead of the questions, so the operator is not asked to give up a show when there is
    // nothing to put in its place.
    if (!QFile::exists(Presets::lastPath())) {
        openLastPreset();  // says there is none
        return;
    }
    if (confirmReplaceShow(store))
        openLastPreset();
}

// The native format comes first and stays selected unless the show's file belongs to a registered
// one. `selected` has to be the exact text of one entry in `filters` for the dialog to find it.
PresetSaveFilters presetSaveFilters(const QString& presetPath)
{
    PresetSaveFilters out{kNativeFilter, kNativeFilter, QStringLiteral("kavr")};
    // A show opened from another format's file is offered in that format again.
    const PresetFormat* own = presetPath.isEmpty() ? nullptr : findPresetFormat(presetPath);
    for (const PresetFormat& format : presetFormats()) {
        out.filters += QStringLiteral(";;") + format.label;
        // Compares addresses, so this relies on findPresetFormat pointing at the entry in the list
        // walked here and not at a copy.
        if (own == &format) {
            out.selected = format.label;
            out.suffix = format.suffix;
        }
    }
    return out;
}

// With a format of suffix "abc" selected, "show" becomes "show.abc" and "show.kavr" becomes
// "show.abc", while "show.ABC" stays as typed. The native filter matches no registered label, so
// its path comes back unchanged.
QString presetSavePath(const QString& path, const QString& selectedFilter)
{
    QString result = path;
    for (const PresetFormat& format : presetFormats()) {
        if (format.label != selectedFilter || endsWithRegisteredSuffix(result))
            continue;
        // Drops the five characters of ".kavr", which the operator may have left from a native
        // name; otherwise the result would be "show.kavr.abc".
        if (result.endsWith(QStringLiteral(".kavr"), Qt::CaseInsensitive))
            result.chop(5);
        result += QLatin1Char('.') + format.suffix;
    }
    return result;
}

// Returns once the write is under way, and tellSaved reports the outcome later. Code that depends
// on the file being there uses savePresetAndWait instead.
void savePresetAs(Store& store, bool alwaysAsk)
{
    const QString target = saveTarget(store, alwaysAsk);
    if (!target.isEmpty())
        Presets::instance().saveBeside(target, [](const std::string* error) { tellSaved(error, QStringLiteral("Preset saved")); });
}

// Asks for a name each time and uses the answer as given, without the suffix handling of
// presetSavePath.
void saveBundleAs(const Store& store)
{
    const QString proposed = documentsPath(QString::fromStdString(store.state.presetName) +
                                           QStringLiteral(".kavrz"));
    const QString path = askSaveFileName(parentWindow(), QStringLiteral("Save As Bundle"), proposed,
                                         QStringLiteral("Kavren Preset Bundle (*.kavrz)"));
    if (path.isEmpty())
        return;
    Presets::instance().writeBundleBeside(path, [](const std::string* error) { tellSaved(error, QStringLiteral("Bundle saved")); });
}

// Closing the box without a button counts as No.
bool confirmExit()
{
    Window dialog(kTitle, 360, 0, parentWindow(), false);
    dialog.bodyLayout->addWidget(new QLabel(QStringLiteral("Are you sure you wish to close Kavren?"), dialog.body));
    QPushButton* yes = dialog.addButton(QStringLiteral("Yes"), true, false);
    QPushButton* no = dialog.addButton(QStringLiteral("No"), false, false);
    QObject::connect(yes, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(no, &QPushButton::clicked, &dialog, &QDialog::reject);
    return dialog.exec() == QDialog::Accepted;
}

// The empty text doubles as the answer "nothing runs", which confirmQuit uses to decide whether
// the plain exit question is still due.
QString quitRunningQuestion(bool outputsRunning, bool replayRecording)
{
    if (outputsRunning && replayRecording)
        return QStringLiteral("Recording / streaming is in progress and Instant Replay is recording its cameras. "
                              "Quit Kavren?");
    if (outputsRunning)
        return QStringLiteral("Recording / streaming is in progress. Quit Kavren?");
    if (replayRecording)
        return QStringLiteral("Instant Replay is recording its cameras. Quit Kavren?");
    return QString();
}

bool confirmQuit(Store& store, bool replayRecording)
{
    // Closing the window and the quit that follows can both ask within one turn of the event loop;
    // the second request passes straight through.
    if (quitConfirmed)
        return true;
    const QString question = quitRunningQuestion(anyOutputRunning(store.state.outputsStatus), replayRecording);
    const bool running = !question.isEmpty();
    if (running && !confirmQuestion(question, kTitle))
        return false;
    // The plain exit question is asked only when no other question was: a show with unsaved work
    // gets the save question, and one with something running has already been confirmed. Running
    // and unsaved together give two questions.
    if (store.state.unsaved) {
        if (!confirmSaveChanges(store))
            return false;
    } else if (!running && store.settings.options.confirmExit && !confirmExit()) {
        return false;
    }
    // Reached only once the operator has agreed to everything, so a refused quit does not touch
    // the Last Preset.
    Presets::instance().saveLastIfChanged();
    // Covers only the close or quit request of this turn of the loop.
    quitConfirmed = true;
    // A zero timer fires when control is back in the event loop. If the program is still running
    // by then, the next close request asks again.
    QTimer::singleShot(0, qApp, [] { quitConfirmed = false; });
    return true;
}

void saveAndQuit()
{
    Presets::instance().saveLastIfChanged();
    // Set before quit() so that a confirmQuit reached while closing asks nothing. No timer clears
    // it here, as the program is on its way out.
    quitConfirmed = true;
    QCoreApplication::quit();
}

}  // namespace kvn
