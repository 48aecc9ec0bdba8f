// The Fly-throughs page: edits the settings window's working copy of the
// fly-through settings. Presets live in the table and camera movements in
// their combos until Apply reads them back; a calibration saved through
// Calibrate... goes into the copy at once.
#include "replay/ui/fly_page.h"

#include "app/python_hooks.h"
#include "model/replay_source.h"
#include "model/store.h"
#include "replay/fly_worker.h"
#include "replay/replay_engine.h"
#include "replay/replay_events.h"
#include "replay/ui/calibration_window.h"
#include "replay/ui/settings_rows.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace kvn {

namespace {

// The column order of the preset table. The header labels, the column count of 7 and the width
// loop in buildFlyPage depend on it.
enum PresetColumn { kName, kCameras, kFlight, kBefore, kAfter, kEngine, kProvider };

// Finds the record by camera number, not by position; null when there is none, and the first one
// wins if a number occurs twice. The pointer leads into the vector, so adding a camera may
// invalidate it.
FlyCalibration* firstOf(ReplayFly& fly, int camera)
{
    const auto found = std::find_if(fly.cameras.begin(), fly.cameras.end(),
                                    [camera](const FlyCalibration& c) { return c.camera == camera; });
    return found == fly.cameras.end() ? nullptr : &*found;
}

FlyCalibration freshCamera(int camera, const std::string& mode)
{
    FlyCalibration record;
    record.camera = camera;
    record.mode = mode;
    record.error = -1;
    return record;
}

// The spin box holds one decimal and stays within 0 and the maximum, and Apply stores what it
// holds. A stored 75 in a box that ends at 60 is therefore written back as 60.
QDoubleSpinBox* secondsBox(double maximum, double value)
{
    auto* box = new QDoubleSpinBox;
    box->setDecimals(1);
    box->setSingleStep(0.5);
    box->setRange(0, maximum);
    box->setValue(std::clamp(value, 0.0, maximum));
    return box;
}

// Serves both the stored presets and the Add button. Apply casts the cell widgets to the types
// placed here without checking, so a change of widget has to be made in both functions.
void addPresetRow(QTableWidget* table, const FlyPreset& preset)
{
    const int row = table->rowCount();
    table->insertRow(row);
    table->setItem(row, kName, new QTableWidgetItem(QString::fromStdString(preset.name)));
    QStringList cameras;
    for (const int camera : preset.cameras)
        cameras << QString::number(camera);
    // Written in the form parseFlyCameras reads back: 1, 2, 3 and 5 become "1-2-3-5".
    table->setItem(row, kCameras, new QTableWidgetItem(cameras.join(QLatin1Char('-'))));
    table->setCellWidget(row, kFlight, secondsBox(20, preset.flySeconds));
    table->setCellWidget(row, kBefore, secondsBox(60, preset.before));
    table->setCellWidget(row, kAfter, secondsBox(60, preset.after));
    auto* engine = new QComboBox;
    engine->addItem(QStringLiteral("3D"), QStringLiteral("3D"));
    engine->addItem(QStringLiteral("AI"), QStringLiteral("AI"));
    // Any stored engine other than "AI" shows as 3D, and Apply then stores it as "3D".
    engine->setCurrentIndex(preset.engine == "AI" ? 1 : 0);
    engine->setToolTip(QStringLiteral("3D: calibrated cameras + court geometry, in seconds on this computer. AI: a "
                                      "video model makes each leg from its first and last frame"));
    table->setCellWidget(row, kEngine, engine);
    auto* provider = new QComboBox;
    provider->addItem(QStringLiteral("Dummy"));
    // findText gives -1 for a provider that isn't offered, and the maximum turns that into the
    // first entry.
    provider->setCurrentIndex(std::max(0, provider->findText(QString::fromStdString(preset.provider))));
    provider->setToolTip(QStringLiteral("Dummy: leaves the start / end frames of each leg in its own folder and "
                                        "fills the leg with a dissolve (for testing)"));
    table->setCellWidget(row, kProvider, provider);
}

QTableWidgetItem* fixedItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    // Enabled without the editable or selectable flag, so the cell looks normal but can't be
    // changed by the operator.
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

// The stored mode is the item's data, "PanZoom", while the operator reads "Pan / zoom". A camera
// without a record starts as Fixed.
QComboBox* movesCombo(const FlyCalibration* record)
{
    auto* combo = new QComboBox;
    combo->addItem(QStringLiteral("Fixed"), QStringLiteral("Fixed"));
    combo->addItem(QStringLiteral("Pan / zoom"), QStringLiteral("PanZoom"));
    combo->setCurrentIndex(record && record->mode == "PanZoom" ? 1 : 0);
    return combo;
}

// What Apply reads: the two tables and the cameras they list.
struct FlyPageState {
    // The working copy, borrowed from the caller; it has to outlive the page and the apply
    // function.
    ReplayFly* fly = nullptr;
    // Both table pointers turn null when their widget is destroyed, which lets apply see that the
    // page is gone.
    QPointer<QTableWidget> presets;
    QPointer<QTableWidget> cameras;
    // Entry i belongs to table row i. It is empty when the table shows only its placeholder row,
    // so apply never looks for a combo there.
    std::vector<int> listed;  // camera numbers, one per calibration row
};

// Rebuilds the presets from the table and then updates the camera modes. The new presets are
// collected aside because the old ones are still needed for their prompts; they are replaced only
// after the last row is read.
void apply(const FlyPageState& s)
{
    if (!s.presets || !s.cameras)
        return;
    std::vector<FlyPreset> presets;
    for (int row = 0; row < s.presets->rowCount(); ++row) {
        const QTableWidgetItem* nameItem = s.presets->item(row, kName);
        const QString name = nameItem ? nameItem->text().trimmed() : QString();
        // A row with a blank name is left out, so clearing the name and applying deletes the
        // preset.
        if (name.isEmpty())
            continue;
        FlyPreset preset;
        preset.name = name.toStdString();
        const QTableWidgetItem* camerasItem = s.presets->item(row, kCameras);
        preset.cameras = parseFlyCameras(camerasItem ? camerasItem->text() : QString());
        preset.flySeconds = static_cast<QDoubleSpinBox*>(s.presets->cellWidget(row, kFlight))->value();
        preset.before = static_cast<QDoubleSpinBox*>(s.presets->cellWidget(row, kBefore))->value();
        preset.after = static_cast<QDoubleSpinBox*>(s.presets->cellWidget(row, kAfter))->value();
        preset.engine = static_cast<QComboBox*>(s.presets->cellWidget(row, kEngine))->currentData().toString().toStdString();
        preset.provider = static_cast<QComboBox*>(s.presets->cellWidget(row, kProvider))->currentText().toStdString();
        // The prompt is not on the page: the last stored preset of that name keeps it.
        for (const FlyPreset& old : s.fly->presets)
            if (old.name == preset.name)
                preset.prompt = old.prompt;
        presets.push_back(std::move(preset));
    }
    s.fly->presets = std::move(presets);
    for (std::size_t row = 0; row < s.listed.size(); ++row) {
        const int camera = s.listed[row];
        const auto* combo = static_cast<QComboBox*>(s.cameras->cellWidget(int(row), 1));
        const std::string mode = combo ? combo->currentData().toString().toStdString() : "Fixed";
        // An existing record only changes its mode and keeps its calibration. A camera without one
        // gets a record only for a mode other than Fixed, which is what a missing record means
        // anyway. Records of cameras not listed in the table stay as they are.
        if (FlyCalibration* record = firstOf(*s.fly, camera))
            record->mode = mode;
        else if (mode != "Fixed")
            s.fly->cameras.push_back(freshCamera(camera, mode));
    }
}

QWidget* workerRow(QWidget* page)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new QLabel(QStringLiteral("Worker")));
    auto* status = new QLabel(FlyWorker::instance().statusText());
    status->setObjectName(QStringLiteral("flyWorkerStatus"));
    status->setWordWrap(true);
    layout->addWidget(status, 1);
    auto* start = new QPushButton(QStringLiteral("Start"));
    layout->addWidget(start);
    auto* install = new QPushButton(QStringLiteral("Install Python Packages..."));
    install->setToolTip(QStringLiteral("Installs ") + flyPackages().join(QStringLiteral(", ")) +
                        QStringLiteral(" into Kavren's Python environment (about 1 GB)"));
    layout->addWidget(install);
    // The connection ends with the label: the page may go before the worker.
    QObject::connect(&FlyWorker::instance(), &FlyWorker::stateChanged, status,
                     [status] { status->setText(FlyWorker::instance().statusText()); });
    // Stopping first makes the button work as a restart when the worker is already running.
    QObject::connect(start, &QPushButton::clicked, row, [] {
        FlyWorker::instance().stop();
        FlyWorker::instance().start();
    });
    // The page's window is asked for at the click, since the page has no parent yet while this row
    // is built. The worker is stopped before the setup opens and isn't started again here; Start
    // does that.
    QObject::connect(install, &QPushButton::clicked, row, [page] {
        FlyWorker::instance().stop();
        openCustomPythonSetup(page->window(), flyPackages().join(QLatin1Char(' ')));
    });
    return row;
}

}  // namespace

// Any run of non-digits separates the numbers. Order and repeats are kept because they describe
// the flight, while numbers outside 1 to 16 or too large for an int are dropped: "2, 17, 5-2"
// gives 2, 5, 2.
std::vector<int> parseFlyCameras(const QString& text)
{
    std::vector<int> cameras;
    static const QRegularExpression nonDigits(QStringLiteral("[^0-9]+"));
    for (const QString& part : text.split(nonDigits, Qt::SkipEmptyParts)) {
        bool ok = false;
        const int number = part.toInt(&ok, 10);
        if (ok && number >= 1 && number <= 16)
            cameras.push_back(number);
    }
    return cameras;
}

// The horizontal angle of a pinhole camera in degrees, from the picture width and the focal length
// in pixels at K[0]. With a width of 1920 and a K[0] of 1920 it is twice the arctangent of 0.5,
// about 53. It gives 0 when the width or the focal length is unusable.
double flyFieldOfView(const FlyCalibration& camera)
{
    if (camera.width < 1 || camera.K.empty() || camera.K[0] == 0)
        return 0;
    return 2 * std::atan(camera.width * 0.5 / camera.K[0]) * 180 / std::numbers::pi;
}

QString flyCalibrationText(const FlyCalibration& camera)
{
    // The size of K decides, not the error, so the -1 of a fresh record isn't shown as a result
    // while K is unfilled.
    if (camera.K.size() != 9)
        return QStringLiteral("Not calibrated");
    return QStringLiteral("%1 px · %2° wide").arg(camera.error, 0, 'f', 1).arg(flyFieldOfView(camera), 0, 'f', 0);
}

// 30 pixels a row plus 28, with room for at least one row because an empty list shows a
// placeholder. Three rows give 118; ten would give 328 and are held at 300, where the table
// scrolls.
int flyCameraTableHeight(int rows) { return std::min(30 * std::max(rows, 1) + 28, 300); }

// Builds the page without a parent and hands back, through applySlot, the function that writes the
// tables into the working copy. Until that function runs, edits to presets and modes exist only in
// the widgets.
QWidget* buildFlyPage(ReplayFly* fly, QWidget* parentWindow, std::function<void()>* applySlot)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(6);
    layout->addWidget(workerRow(page));
    auto* heading = new QLabel(QStringLiteral("Fly-throughs"));
    heading->setStyleSheet(QStringLiteral("font-weight:600;"));
    layout->addWidget(heading);

    auto* presets = new QTableWidget(0, 7);
    presets->setObjectName(QStringLiteral("flyPresets"));
    presets->setHorizontalHeaderLabels({"Name", "Cameras", "Flight s", "Before s", "After s", "Engine", "AI Provider"});
    presets->verticalHeader()->hide();
    presets->horizontalHeader()->setSectionResizeMode(kName, QHeaderView::Stretch);
    presets->setColumnWidth(kCameras, 120);
    for (int column = kFlight; column <= kEngine; ++column)
        presets->setColumnWidth(column, 70);
    presets->setColumnWidth(kProvider, 100);
    presets->setFixedHeight(170);
    for (const FlyPreset& preset : fly->presets)
        addPresetRow(presets, preset);
    layout->addWidget(presets);
    const AddRemoveRow buttons = addAddRemoveRow(layout);
    auto* help = new QLabel(QStringLiteral(
        "Cameras: replay camera numbers in flight order, e.g. 1-2-3-5. The event plays the first camera, freezes, "
        "flies through the cameras and plays the rest on the last one. Shortcut ReplayMarkFly with Value = the name "
        "freezes the moment it is pressed (Before / After = replay on the first camera before it and on the last one "
        "after it); ReplaySetSelectedEventFly / ...FlyPoint / ...FlySeconds change an event afterwards."));
    help->setWordWrap(true);
    help->setStyleSheet(QStringLiteral("color:#666;"));
    layout->addWidget(help);
    auto* camerasHeading = new QLabel(QStringLiteral("Cameras"));
    camerasHeading->setStyleSheet(QStringLiteral("font-weight:600;"));
    layout->addWidget(camerasHeading);

    // Shared with the function in applySlot, which keeps the state alive after this call returns
    // and possibly after the page is gone.
    auto state = std::make_shared<FlyPageState>();
    state->fly = fly;
    state->presets = presets;
    const Store* store = ReplayEngine::instance().store();
    const ReplaySource* config = store ? replayConfig(*store) : nullptr;
    // Unused slots are skipped, so a row isn't a camera number: with slots 0 and 2 filled the rows
    // stand for cameras 1 and 3. A filled list also implies a store, which the row loop below
    // relies on.
    if (config)
        for (std::size_t slot = 0; slot < std::min<std::size_t>(config->cameras.size(), 16); ++slot)
            if (config->cameras[slot] && !config->cameras[slot]->empty())
                state->listed.push_back(int(slot) + 1);
    auto* cameras = new QTableWidget(0, 4);
    cameras->setObjectName(QStringLiteral("flyCameras"));
    cameras->setHorizontalHeaderLabels({"Camera", "Moves", "Calibration", ""});
    cameras->verticalHeader()->hide();
    cameras->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    cameras->setColumnWidth(1, 150);
    cameras->setColumnWidth(2, 170);
    cameras->setColumnWidth(3, 110);
    cameras->setFixedHeight(flyCameraTableHeight(int(state->listed.size())));
    state->cameras = cameras;
    if (state->listed.empty()) {
        cameras->setRowCount(1);
        cameras->setItem(0, 0, fixedItem(QStringLiteral("No cameras yet (Session page)")));
    }
    for (const int number : state->listed) {
        const int row = cameras->rowCount();
        cameras->insertRow(row);
        const FlyCalibration* record = firstOf(*fly, number);
        // Names go by the index from 0, while the calibration records and this page count cameras
        // from 1.
        cameras->setItem(row, 0, fixedItem(QString::fromStdString(replayCameraName(*store, number - 1))));
        QComboBox* moves = movesCombo(record);
        cameras->setCellWidget(row, 1, moves);
        cameras->setItem(row, 2, fixedItem(record ? flyCalibrationText(*record) : QStringLiteral("Not calibrated")));
        auto* calibrate = new QPushButton(QStringLiteral("Calibrate..."));
        cameras->setCellWidget(row, 3, calibrate);
        // The row number is captured by value, which holds because this table gains and loses no
        // rows after the page is built.
        QObject::connect(calibrate, &QPushButton::clicked, page, [fly, number, moves, cameras, row, parentWindow] {
            const FlyCalibration* old = firstOf(*fly, number);
            // The dialog works on a copy, so closing it without Save leaves the working copy
            // untouched.
            FlyCalibration record = old ? *old : freshCamera(number, "Fixed");
            record.mode = moves->currentData().toString().toStdString();
            if (!openFlyCalibration(parentWindow, number, record))
                return;
            // Looked up again because the old pointer would dangle if the vector had grown while
            // the dialog was open.
            if (FlyCalibration* existing = firstOf(*fly, number))
                *existing = record;
            else
                fly->cameras.push_back(record);
            // Apply reads the mode from the combo, so the combo has to follow the saved record or
            // the next Apply could overwrite it.
            moves->setCurrentIndex(record.mode == "PanZoom" ? 1 : 0);
            cameras->item(row, 2)->setText(flyCalibrationText(record));
        });
    }
    layout->addWidget(cameras);
    auto* court = new QLabel(QStringLiteral(
        "Court: basketball, FIBA 28 × 15 m. Near / far and left / right as seen from the main camera's sideline."));
    court->setStyleSheet(QStringLiteral("color:#666;"));
    layout->addWidget(court);
    layout->addStretch(1);

    QObject::connect(buttons.add, &QPushButton::clicked, page, [presets] {
        FlyPreset preset;
        // The proposed name counts the rows, so a table with three presets offers "Fly 4". The
        // name cell opens for editing at once.
        preset.name = "Fly " + std::to_string(presets->rowCount() + 1);
        preset.cameras = {1, 2};
        addPresetRow(presets, preset);
        presets->editItem(presets->item(presets->rowCount() - 1, kName));
    });
    QObject::connect(buttons.remove, &QPushButton::clicked, page, [presets] {
        // The current row is -1 when no cell is current, and then nothing is removed.
        if (presets->currentRow() >= 0)
            presets->removeRow(presets->currentRow());
    });
    *applySlot = [state] { apply(*state); };
    return page;
}

}  // namespace kvn
