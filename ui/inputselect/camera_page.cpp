// The Camera page: the devices of the camera device providers, then the
// system's cameras that no provider claims, with the capture choices that
// fit the chosen device. The system's cameras are read once, as the page is
// built, or when the media back end has made its first list if the page
// opens before that; the providers' devices again whenever a provider says
// its list changed (a driver that answers later than the page opens).
#include "app/camera_device_providers.h"
#include "audio/audio_devices.h"
#include "engine/engine.h"
#include "model/input_select_rules.h"
#include "model/json.h"
#include <nlohmann/json.hpp>
#include "model/option_tables.h"
#include "model/store.h"
#include "model/video_formats.h"
#include "sources/capture/camera_devices.h"
#include "sources/capture/system_cameras.h"
#include "ui/inputselect/input_select_dialog.h"
#include "ui/inputselect/input_select_pages.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace kvn {

namespace {

const QString kNoCameras = QStringLiteral(
    "No cameras found. Connect a camera or capture card (and allow camera access in System Settings ▸ Privacy).");
const QString kLookingForCameras = QStringLiteral("Looking for cameras\u2026");
const QString kProviderInfo =
    QStringLiteral("The input follows the format of the signal it receives; the mix keeps the master frame rate.");
const QString kKeyTip = QStringLiteral(
    "Fill + Key as one input: the luma of this connector becomes the picture's alpha, captured frame by frame "
    "together with the fill (instead of two inputs joined by Colour Key ▸ Key Fill Input)");

// A string_view need not end in a null character, so its length is passed along.
QString text(std::string_view row)
{
    return QString::fromUtf8(row.data(), qsizetype(row.size()));
}

QStringList deviceTexts(const std::vector<std::string>& rows)
{
    QStringList out;
    for (const std::string& row : rows)
        out << QString::fromStdString(row);
    return out;
}

// `provider` is an index into CameraDeviceRegistry::providers(). collectCamera uses it to find the
// provider that makes the input, so it holds only while the registry keeps its order.
struct HardwareEntry {
    std::size_t provider;
    CameraDeviceRegistry::Device device;
};

// What the page's handlers and its collector share.
struct CameraPage {
    // The device box lists these first and `cameras` after them, in the same order.
    // currentHardware and currentCamera count on that, so box and vectors must be refilled
    // together.
    std::vector<HardwareEntry> hardware;
    std::vector<CaptureDeviceInfo> systemCameras;  // as read when the page was built
    bool camerasListed = false;                    // the system's cameras were read
    std::vector<CaptureDeviceInfo> cameras;        // those no provider claims
    QPointer<QComboBox> device, input, resolution, frameRate, videoFormat, keySource, audioDevice, audioInput;
    QPointer<QLabel> keyLabel, audioDeviceLabel, audioInputLabel, info;
    QPointer<QCheckBox> audioEnabled;
    // The frame rate of the display settings, preselected for system cameras when the list has it.
    std::string displayFrameRate;

    // The provider device the current item names ("hw:<n>"); null for a system device or none.
    const HardwareEntry* currentHardware() const
    {
        const QString value = device->currentData().toString();
        if (!value.startsWith(QLatin1String("hw:")))
            return nullptr;
        // "hw:2" gives n = 2, the third entry of `hardware`. Text that is no number, or an index
        // past the end, yields null.
        bool ok = false;
        const int n = value.mid(3).toInt(&ok);
        return ok && n >= 0 && std::size_t(n) < hardware.size() ? &hardware[std::size_t(n)] : nullptr;
    }
    const CaptureDeviceInfo* currentCamera() const
    {
        // System cameras follow the provider devices: with 2 of those, box item 3 is camera 1,
        // while item 1 gives -1 and so null. An empty box has index -1 and also gives null.
        const int index = device->currentIndex() - int(hardware.size());
        return index >= 0 && std::size_t(index) < cameras.size() ? &cameras[std::size_t(index)] : nullptr;
    }
};

// Providers' devices in registry order; then the system's cameras, those a
// provider claims left out while any provider lists a device.
void readDevices(CameraPage& page)
{
    // Rebuilds both vectors from the providers and from the stored `systemCameras`. It does not
    // touch the device box, so the caller has to refill that if the lists changed.
    page.hardware.clear();
    page.cameras.clear();
    const auto& providers = CameraDeviceRegistry::providers();
    for (std::size_t i = 0; i < providers.size(); ++i) {
        if (!providers[i].list)
            continue;
        // The try stands inside the loop, so after one provider throws the next ones are still
        // asked.
        try {
            for (CameraDeviceRegistry::Device& device : providers[i].list())
                page.hardware.push_back({i, std::move(device)});
        } catch (const std::exception& error) {  // a driver's failure leaves its devices out
            qWarning("Camera: a device provider failed to list its devices: %s", error.what());
        }
    }
    for (const CaptureDeviceInfo& camera : page.systemCameras) {
        bool claimed = false;
        // Without any provider device the claims are not asked, so a camera whose provider lists
        // nothing can still be used through the system.
        if (!page.hardware.empty())
            for (const auto& provider : providers)
                claimed = claimed || (provider.claims && provider.claims(camera.name));
        if (!claimed)
            page.cameras.push_back(camera);
    }
}

// Appends to the device box without clearing it, so the box must be empty on entry.
void fillDeviceBox(const CameraPage& page)
{
    // The item's data is the position in `hardware`, which currentHardware reads back.
    for (std::size_t i = 0; i < page.hardware.size(); ++i) {
        const auto& device = page.hardware[i].device;
        const std::string shown = device.label.empty() ? device.name : device.name + "  —  " + device.label;
        page.device->addItem(QString::fromStdString(shown), QStringLiteral("hw:%1").arg(i));
    }
    // Widens the drop-down list for the long provider names. Only provider rows are in the box at
    // this point, so the system cameras' names do not count towards the width.
    if (!page.hardware.empty())
        page.device->view()->setMinimumWidth(page.device->view()->sizeHintForColumn(0) + 30);
    std::vector<std::string> descriptions;
    for (const CaptureDeviceInfo& camera : page.cameras)
        descriptions.push_back(camera.name);
    // Names are matched to cameras by position, so the result must not be longer than the list
    // passed in. The item shows the numbered name but carries the camera's id.
    const std::vector<std::string> names = numberedCameraNames(descriptions);
    for (std::size_t i = 0; i < names.size(); ++i)
        page.device->addItem(QString::fromStdString(names[i]), QString::fromStdString(page.cameras[i].id));
}

// Offers the rates listed for the resolution now selected; a resolution without an entry leaves
// the box empty.
void fillFrameRates(const CameraPage& page, const CameraDeviceRegistry::Device& device)
{
    page.frameRate->clear();
    const auto rates = device.frameRates.find(page.resolution->currentText().toStdString());
    if (rates != device.frameRates.end())
        page.frameRate->addItems(deviceTexts(rates->second));
}

// Fills the boxes with what the provider's device offers. It only appends, so refreshDevice must
// have cleared them first.
void showProviderDevice(const CameraPage& page, const CameraDeviceRegistry::Device& device)
{
    page.input->addItems(deviceTexts(device.inputs));
    page.resolution->addItems(deviceTexts(device.resolutions));
    page.videoFormat->addItems(deviceTexts(device.pixelFormats));
    page.audioInput->addItems(deviceTexts(device.audioInputs));
    // The empty data means no key and is what the collector passes on for "None".
    page.keySource->addItem(QStringLiteral("None"), QString());
    for (const auto& [value, shown] : device.keySources)
        page.keySource->addItem(QString::fromStdString(shown), QString::fromStdString(value));
    // Must follow the filling of the resolution box, whose first item is selected by then and
    // decides which rates apply.
    fillFrameRates(page, device);
    page.info->setText(kProviderInfo);
    page.input->setEnabled(true);
    const bool keys = !device.keySources.empty();
    page.keyLabel->setVisible(keys);
    page.keySource->setVisible(keys);
    for (QWidget* shown : {static_cast<QWidget*>(page.audioEnabled), static_cast<QWidget*>(page.audioInput),
                           static_cast<QWidget*>(page.audioInputLabel)})
        shown->setVisible(true);
    // Provider devices take their sound from the Audio Input row; the separate audio device
    // belongs to system cameras.
    page.audioDevice->setVisible(false);
    page.audioDeviceLabel->setVisible(false);
}

// The providers' notes on their drivers, a missing driver left unsaid.
QString providerNotes(QString label)
{
    for (const auto& provider : CameraDeviceRegistry::providers()) {
        const QString status = provider.status ? QString::fromStdString(provider.status()) : QString();
        // A status is recognised as a missing driver by the words "not installed", so the
        // providers' wording matters here.
        if (status.isEmpty() || status.contains(QLatin1String("not installed")))
            continue;
        // Notes are parted by a blank line: "A" and then "B" give "A", an empty line and "B",
        // while a first note stands without a gap above it.
        label += (label.isEmpty() ? QString() : QStringLiteral("\n\n")) + status;
    }
    return label;
}

// Under a system camera: its formats; with none chosen, the providers' notes.
void showSystemInfo(const CameraPage& page)
{
    if (const CaptureDeviceInfo* camera = page.currentCamera()) {
        // At most the first 12 formats are shown: 20 are cut to 12, 5 stay 5.
        const std::vector<std::string> first(camera->formats.begin(),
                                             camera->formats.begin() + std::min<std::size_t>(camera->formats.size(), 12));
        page.info->setText(QStringLiteral("Supported: ") + deviceTexts(first).join(QStringLiteral(", ")));
    } else {
        const bool none = page.hardware.empty() && page.cameras.empty();
        // An empty list means something different before and after the system's cameras were read:
        // still looking, or none found.
        const QString empty = page.camerasListed ? kNoCameras : kLookingForCameras;
        // The notes appear only while no provider lists a device; the "looking" or "none" line
        // goes before them only if there are no system cameras either.
        page.info->setText(page.hardware.empty() ? providerNotes(none ? empty : QString()) : QString());
    }
}

// Offers the fixed choices of the option tables, not what the camera reports; its own formats
// appear only in the info line. Like showProviderDevice it needs emptied boxes.
void showSystemDevice(const CameraPage& page)
{
    page.input->addItem(QStringLiteral("Default"));
    for (std::string_view row : captureResolutions)
        page.resolution->addItem(text(row));
    page.resolution->setCurrentText(QStringLiteral("1920x1080"));
    for (std::string_view row : videoFormats)
        page.frameRate->addItem(text(row));
    // findText gives -1 when the display's rate is not in the list, and the first item is taken
    // then.
    const int rate = page.frameRate->findText(QString::fromStdString(page.displayFrameRate));
    page.frameRate->setCurrentIndex(rate >= 0 ? rate : 0);
    for (std::string_view row : capturePixelFormats)
        page.videoFormat->addItem(text(row));
    showSystemInfo(page);
    page.input->setEnabled(false);
    for (QWidget* hidden : {static_cast<QWidget*>(page.keyLabel), static_cast<QWidget*>(page.keySource),
                            static_cast<QWidget*>(page.audioEnabled), static_cast<QWidget*>(page.audioInput),
                            static_cast<QWidget*>(page.audioInputLabel)})
        hidden->setVisible(false);
    page.audioDevice->setVisible(true);
    page.audioDeviceLabel->setVisible(true);
}

// Refills everything that depends on the chosen device. The boxes are cleared first because both
// show functions append. The audio device box is left out: its list is the same for every system
// camera, so its choice survives a change of camera.
void refreshDevice(const CameraPage& page)
{
    for (QComboBox* box : {page.input, page.resolution, page.frameRate, page.videoFormat, page.audioInput,
                           page.keySource})
        box->clear();
    if (const HardwareEntry* entry = page.currentHardware())
        showProviderDevice(page, entry->device);
    else
        showSystemDevice(page);
    // The box follows the check mark whichever device is shown.
    page.audioInput->setEnabled(page.audioEnabled->isChecked());
}

// What the device box names now: "hw:" and the provider's device id, or the camera's id.
QString chosenDevice(const CameraPage& page)
{
    // Uses the device's id rather than its position, which can shift on a reload: a device going
    // from "hw:1" to "hw:0" is still recognised. `hardware` must match the box when this is
    // called.
    if (const HardwareEntry* entry = page.currentHardware())
        return QStringLiteral("hw:") + QString::fromStdString(entry->device.id);
    return page.device->currentData().toString();
}

// Compares what the page shows of a device, so a new list of inputs or rates counts as a change
// even under the same id.
bool sameDevice(const CameraDeviceRegistry::Device& a, const CameraDeviceRegistry::Device& b)
{
    return a.id == b.id && a.name == b.name && a.label == b.label && a.inputs == b.inputs &&
           a.resolutions == b.resolutions && a.pixelFormats == b.pixelFormats && a.audioInputs == b.audioInputs &&
           a.frameRates == b.frameRates && a.keySources == b.keySources;
}

// Tells whether a reload left the lists as they were. Provider devices are compared one by one and
// in order, the system's cameras by their number only.
bool sameLists(const CameraPage& page, const std::vector<HardwareEntry>& hardware, std::size_t cameras)
{
    if (page.hardware.size() != hardware.size() || page.cameras.size() != cameras)
        return false;
    for (std::size_t i = 0; i < hardware.size(); ++i)
        if (page.hardware[i].provider != hardware[i].provider || !sameDevice(page.hardware[i].device, hardware[i].device))
            return false;
    return true;
}

// A provider's list or status changed: the devices again, the chosen one
// kept where it still is. The operator's choices stand while the lists
// stay as they were; only the providers' notes are read again.
void reloadDevices(CameraPage& page)
{
    // Must be read before readDevices: the box still holds old positions, which would point at the
    // wrong entries of a new `hardware`.
    const QString chosen = chosenDevice(page);
    const std::vector<HardwareEntry> before = page.hardware;
    const std::size_t camerasBefore = page.cameras.size();
    readDevices(page);
    if (sameLists(page, before, camerasBefore)) {
        // The boxes stay as they are, but the text may be out of date. When the first system list
        // turns out empty, for instance, "Looking for cameras" has to become "No cameras found".
        if (!page.currentHardware())
            showSystemInfo(page);
        return;
    }
    {
        // Each clear, add and select below would otherwise run refreshDevice through
        // currentIndexChanged, with the box half filled. The block ends before the single refresh
        // at the end.
        const QSignalBlocker quiet(page.device);
        page.device->clear();
        fillDeviceBox(page);
        // chosenDevice looks at the current item, so each item is selected in turn until one
        // matches the earlier choice.
        for (int i = 0; i < page.device->count(); ++i) {
            page.device->setCurrentIndex(i);
            if (chosenDevice(page) == chosen)
                break;
        }
        // The earlier device is gone: the first item is taken, or no item when the box is empty.
        if (chosenDevice(page) != chosen)
            page.device->setCurrentIndex(page.device->count() > 0 ? 0 : -1);
    }
    // The lists differ, so resolution, rate and the other refilled boxes return to their defaults,
    // even if the same device is still chosen.
    refreshDevice(page);
}

std::vector<InputSpec> collectCamera(const CameraPage& page, QString& error)
{
    // The index is negative only while the box holds no device at all.
    if (page.device->currentIndex() < 0) {
        error = QStringLiteral("Please select a Camera.");
        return {};
    }
    // A provider's device is turned into an input by the provider itself, from the texts chosen
    // here. A provider without `make` yields nothing and sets no error.
    if (const HardwareEntry* entry = page.currentHardware()) {
        const auto& provider = CameraDeviceRegistry::providers()[entry->provider];
        if (!provider.make)
            return {};
        CameraDeviceRegistry::Choices choices;
        choices.input = page.input->currentText().toStdString();
        choices.resolution = page.resolution->currentText().toStdString();
        choices.frameRate = page.frameRate->currentText().toStdString();
        choices.videoFormat = page.videoFormat->currentText().toStdString();
        choices.audioInput = page.audioInput->currentText().toStdString();
        choices.audioEnabled = page.audioEnabled->isChecked();
        // isHidden tells whether the row itself was hidden by showSystemDevice or
        // showProviderDevice. isVisible would also be false whenever the whole page is not on
        // screen, and a chosen key would be lost.
        if (!page.keySource->isHidden())
            choices.keySource = page.keySource->currentData().toString().toStdString();
        NewInput made = provider.make(entry->device, choices);
        return {{std::move(made.type), std::move(made.source), std::move(made.title), {}, false}};
    }
    InputSpec wanted;
    wanted.type = "Camera";
    wanted.title = page.device->currentText().toStdString();
    InputSource& source = wanted.source;
    source.deviceId = page.device->currentData().toString().toStdString();
    // The label takes the camera's own name, found by id, while the title above keeps the numbered
    // name from the box. Two cameras of one name thus share a label but differ in id.
    for (const CaptureDeviceInfo& camera : page.cameras)
        if (camera.id == *source.deviceId) {
            source.deviceLabel = camera.name;
            break;
        }
    const QString audio = page.audioDevice->currentData().toString();
    // In this box "None" carries the text "None" as its data; choosing it leaves the audio device
    // unset.
    if (audio != QLatin1String("None"))
        source.audioDeviceLabel = audio.toStdString();
    source.resolution = page.resolution->currentText().toStdString();
    const std::string rateName = page.frameRate->currentText().toStdString();
    // The rate is stored as a number of up to six significant digits, so 59.94005994 becomes
    // "59.9401" and 25 stays "25". The name picked in the box is kept beside it in `params`.
    source.frameRate = QString::number(videoFormatRate(rateName), 'g', 6).toStdString();
    source.videoFormat = page.videoFormat->currentText().toStdString();
    source.params = JsonValue(Json{{"frameRateLabel", rateName}});
    return {wanted};
}

QComboBox* combo()
{
    auto* box = new QComboBox;
    box->setEditable(false);
    return box;
}

}  // namespace

QWidget* cameraPage(InputSelect& dialog)
{
    QVBoxLayout* layout = nullptr;
    QWidget* widget = makePage(layout);
    // Shared by the handlers and the collector, so the state lives as long as any of them. It
    // holds the widgets by QPointer and does not own them.
    auto page = std::make_shared<CameraPage>();
    page->displayFrameRate = dialog.engine.store().settings.display.frameRate;

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(2, 1);
    page->device = combo();
    page->device->setMinimumWidth(360);
    page->input = combo();
    page->resolution = combo();
    page->frameRate = combo();
    page->videoFormat = combo();
    page->keySource = combo();
    page->keySource->setToolTip(kKeyTip);
    page->audioEnabled = new QCheckBox(QStringLiteral("Audio Enabled"));
    page->audioEnabled->setChecked(true);
    page->audioDevice = combo();
    // The data is the word itself, which collectCamera compares with; an empty string would not
    // count as "None" there.
    page->audioDevice->addItem(QStringLiteral("None"), QStringLiteral("None"));
    for (const AudioDeviceInfo& device : captureDeviceList())
        page->audioDevice->addItem(QString::fromStdString(device.name), QString::fromStdString(device.name));
    page->audioInput = combo();
    page->keyLabel = new QLabel(QStringLiteral("Key from:"));
    page->audioDeviceLabel = new QLabel(QStringLiteral("Audio Device:"));
    page->audioInputLabel = new QLabel(QStringLiteral("Audio Input:"));
    // The order here is the order of the grid rows. The check box has no label, and its row leaves
    // column 0 empty.
    const std::pair<QLabel*, QWidget*> rows[] = {
        {new QLabel(QStringLiteral("Camera:")), page->device},
        {new QLabel(QStringLiteral("Input:")), page->input},
        {new QLabel(QStringLiteral("Resolution:")), page->resolution},
        {new QLabel(QStringLiteral("Frame Rate:")), page->frameRate},
        {new QLabel(QStringLiteral("Video Format:")), page->videoFormat},
        {page->keyLabel, page->keySource},
        {nullptr, page->audioEnabled},
        {page->audioDeviceLabel, page->audioDevice},
        {page->audioInputLabel, page->audioInput},
    };
    for (int row = 0; row < int(std::size(rows)); ++row) {
        if (rows[row].first)
            grid->addWidget(rows[row].first, row, 0);
        grid->addWidget(rows[row].second, row, 1);
    }
    layout->addLayout(grid);
    page->info = new QLabel;
    page->info->setStyleSheet(QStringLiteral("color:#555;"));
    page->info->setWordWrap(true);
    layout->addWidget(page->info);
    layout->addStretch();

    if (systemCamerasReady()) {
        page->systemCameras = listCaptureFormats();
        page->camerasListed = true;
    } else {
        // The list is not there yet, so the page opens without system cameras and reloads once
        // they can be read. The handler checks the box because the shared state can outlast the
        // widgets.
        whenSystemCamerasReady(widget, [page] {
            page->systemCameras = listCaptureFormats();
            page->camerasListed = true;
            if (page->device)
                reloadDevices(*page);
        });
    }
    // Read first, then fill: the box is built from the vectors. The index handler is connected
    // only later, so filling does not trigger a refresh for the first item.
    readDevices(*page);
    fillDeviceBox(*page);
    CameraDeviceRegistry::onDevicesChanged(widget, [page] {
        if (page->device)
            reloadDevices(*page);
    });
    QObject::connect(page->device, &QComboBox::currentIndexChanged, widget, [page] { refreshDevice(*page); });
    // `activated` fires on the user's choice only, not while the boxes are refilled in code.
    // System cameras need nothing here, as their rates do not depend on the resolution.
    QObject::connect(page->resolution, &QComboBox::activated, widget, [page] {
        if (const HardwareEntry* entry = page->currentHardware())
            fillFrameRates(*page, entry->device);
    });
    QObject::connect(page->audioEnabled, &QCheckBox::toggled, widget,
                     [page](bool on) { page->audioInput->setEnabled(on); });
    // The first refresh, made by hand. It comes after the widgets were laid out, since it shows
    // some of them, and a widget without a parent would appear as a separate window.
    refreshDevice(*page);
    dialog.collectors[QStringLiteral("Camera")] = [page](QString& error) {
        // Once the page's widgets are destroyed there is nothing to collect: the result is empty
        // and `error` stays as it was.
        if (!page->device)
            return std::vector<InputSpec>();
        return collectCamera(*page, error);
    };
    return widget;
}

}  // namespace kvn
