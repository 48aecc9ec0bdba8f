// The External button's menu, the output start/stop toggle and the
// programme still saved where the operator says.
#include "ui/main/output_menus.h"

#include "app/window_openers.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "model/app_settings.h"
#include "model/beside_gui.h"
#include "model/date_time_format.h"
#include "model/function_call.h"
#include "model/production_state.h"
#include "model/store.h"
#include "render/compositor.h"
#include "render/picture_later.h"
#include "render/view_kind.h"
#include "ui/kit/save_dialog.h"
#include "ui/main/top_bar.h"
#include "ui/main/view_menu.h"
#include "ui/windows/message_boxes.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QStandardPaths>
#include <algorithm>

namespace kvn {

namespace {

// Caps the slots offered in the External menu; further slots in the settings get no entry.
constexpr std::size_t kMaxSlots = 8;
const QString kBoxTitle = QStringLiteral("Kavren");

// Reads a missing entry as false: with a list of two, cameras 3 and 4 appear unchecked.
bool bitAt(const std::vector<bool>& bits, std::size_t i)
{
    return i < bits.size() && bits[i];
}

// A failure is only logged by the engine.
void runQuietly(Engine& engine, const char* name, int value)
{
    engine.tryExecute(makeFunctionCall(name, {}, std::to_string(value)));
}

// A kind not named here counts as streaming, so a misspelt kind would report the state of the
// streams.
bool outputRunning(const QString& kind, const OutputsStatus& status)
{
    if (kind == QLatin1String("Recording"))
        return status.recording;
    if (kind == QLatin1String("External"))
        return status.external;
    if (kind == QLatin1String("MultiCorder"))
        return status.multiCorder;
    if (kind == QLatin1String("PlayList"))
        return status.playList;
    return anyStreamRuns(status);  // on air or still connecting
}

}  // namespace

// Labels, check marks and enabled states are taken from the store once, while filling, so a menu
// has to be filled anew for each showing. The actions keep the engine and openers pointers, which
// must outlive the menu.
void fillExternalMenu(Engine& engine, const WindowOpeners* openers, QMenu* menu)
{
    Store& store = engine.store();
    const std::vector<OutputSlot>& slots = store.settings.outputs.slots;
    const std::size_t count = std::min(slots.size(), kMaxSlots);
    // Starts at 1, so the first output gets no source submenu, while the SRT loop below does
    // include it. With eight slots this gives Output 2 to Output 8.
    for (std::size_t i = 1; i < count; ++i) {
        QMenu* sources = menu->addMenu(QStringLiteral("Output %1").arg(i + 1));
        fillViewMenu(sources, QString::fromStdString(slots[i].source),
                     [&store, i](const QString& value) {
                         // The choice is made later than the filling, so the index is checked
                         // against the settings as they are by then.
                         store.patchSettings([&](AppSettings& settings) {
                             if (i < settings.outputs.slots.size())
                                 settings.outputs.slots[i].source = value.toStdString();
                         });
                     },
                     true, store.state.inputs);
    }
    QMenu* srt = menu->addMenu(QStringLiteral("SRT"));
    for (std::size_t j = 0; j < count; ++j) {
        const bool enabled = slots[j].srtSettings.enabled;
        // Slots are counted from 0 here but from 1 in the function call: j = 2 is shown as 3 and
        // sent as 3.
        QAction* item = srt->addAction(
            QStringLiteral("%1 (%2)").arg(j + 1).arg(enabled ? QStringLiteral("Enabled") : QStringLiteral("Disabled")),
            [&engine, j] { runQuietly(engine, "StartStopSRTOutput", int(j) + 1); });
        item->setEnabled(enabled);
    }
    QMenu* cameras = menu->addMenu(QStringLiteral("Virtual Camera"));
    const std::vector<bool>& camerasOn = store.state.outputsStatus.virtualCameraOn;
    for (int n = 1; n <= 4; ++n) {
        QAction* item = cameras->addAction(QStringLiteral("Kavren Video %1 (Output %1)").arg(n),
                                           [&engine, n] { runQuietly(engine, "StartStopVirtualCamera", n); });
        item->setCheckable(true);
        // The mark comes from the reported status, not from the click, so it shows what was
        // running when the menu was filled.
        item->setChecked(bitAt(camerasOn, std::size_t(n - 1)));
    }
    menu->addAction(QStringLiteral("Outputs / NDI / OMT / SRT Settings"),
                    [openers] { openSettingsPage(openers, QStringLiteral("Outputs / NDI / OMT / SRT")); });
    menu->addAction(QStringLiteral("External Output Settings"),
                    [openers] { openSettingsPage(openers, QStringLiteral("External Output")); });
}

void showExternalMenu(Engine& engine, const WindowOpeners* openers, const QPoint& at)
{
    QMenu menu;
    fillExternalMenu(engine, openers, &menu);
    menu.exec(at);
}

// The direction comes from the reported status, not from the caller. Checks that can end the call
// come first, and the engine is asked only after them; unlike the menu actions, a failure here is
// shown to the operator.
void toggleOutput(Engine& engine, const WindowOpeners* openers, const QString& kind)
{
    // Kept for the life of the process, so an accepted recording setup is not asked for again. A
    // cancelled one leaves it false, and the next start asks once more.
    static bool setupAccepted = false;
    Store& store = engine.store();
    const bool isPlayList = kind == QLatin1String("PlayList");
    const bool on = outputRunning(kind, store.state.outputsStatus);
    // The play list is exempt: it can be stopped on a locked interface and without a question.
    if (on && !isPlayList) {
        // A locked interface can start outputs but not stop them.
        if (store.state.ui.locked)
            return;
        if (store.settings.options.confirmOutputs && !confirmQuestion(QStringLiteral("Stop ") + kind + QStringLiteral("?"), kBoxTitle))
            return;
    }
    const auto& recordingSetup = hookOf(openers, kRecordingSetup);
    // Without an installed setup hook, recording starts directly.
    if (kind == QLatin1String("Recording") && !on && !store.settings.recording.autoSetup && !setupAccepted
        && recordingSetup) {
        if (!recordingSetup())
            return;
        setupAccepted = true;
    }
    // Builds the function name from direction and kind: "External" while it runs gives
    // "StopExternal".
    const std::string name = isPlayList ? (on ? "StopPlayList" : "StartPlayList")
                                        : (on ? "Stop" : "Start") + kind.toStdString();
    std::string error;
    if (!engine.tryExecute(makeFunctionCall(name), &error))
        showWarning(QString::fromStdString(error), kBoxTitle);
}

void saveProgrammeImage(Engine& engine, const QString& path)
{
    Compositor* compositor = engine.devices().compositor();
    // The picture is read through the GPU, so its context has to be made current before the
    // request below.
    if (!compositor || !engine.devices().makeGpuCurrent()) {
        showWarning(QStringLiteral("Unable to save ") + path, kBoxTitle);
        return;
    }
    // The picture arrives in a callback after this function may have returned, so the path is
    // captured by value.
    readPictureLater(compositor, ViewKind{ViewKind::Output, {}, 0, 0, 255}, QSize(), QCoreApplication::instance(),
                     [path](const QImage& picture) {
                         // Encoding and writing can take long, so they are handed to besideGui.
                         // The returned step carries the warning; an empty one means the file was
                         // written. A null picture counts as a failure too.
                         besideGui([picture, path]() -> GuiStep {
                             // The writer follows the suffix; one that no writer knows fails the save.
                             if (!picture.isNull() && picture.convertToFormat(QImage::Format_RGB888).save(path))
                                 return {};
                             return [path] { showWarning(QStringLiteral("Unable to save ") + path, kBoxTitle); };
                         });
                     });
}

void saveSnapshotAs(Engine& engine)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Hyphens separate the time because some file systems do not accept colons in names.
    const QString proposed = QDir(folder).filePath(
        QStringLiteral("Kavren Capture ") + QString::fromStdString(formatDateTime("dd MMMM yyyy hh-mm-ss"))
        + QStringLiteral(".png"));
    const QString path = askSaveFileName(mainWindow(), QStringLiteral("Save As"), proposed,
                                         QStringLiteral("PNG (*.png);;JPEG (*.jpg);;BMP (*.bmp)"));
    // An empty path means the dialog was cancelled, so nothing is saved and no warning appears.
    if (path.isEmpty())
        return;
    saveProgrammeImage(engine, path);
}

}  // namespace kvn
