/*
 * Turns an existing input into another source in place. openReplaceDialog shows a ReplaceDialog,
 * which remembers the input by its key. On OK the dialog builds a Replacement, through
 * cameraReplacement for devices and textReplacement for the other kinds, and applyReplacement
 * hands it to the engine's input list. When no replacement results, the dialog stays open for
 * another try. Cameras come from hardware providers and from the system, and both can answer late,
 * so the camera list may be refilled while the dialog is open.
 */
#include "ui/workspace/replace_source.h"

#include "app/camera_device_providers.h"
#include "engine/engine.h"
#include "engine/input_list.h"
#include "model/input_state.h"
#include "model/store.h"
#include "sources/capture/camera_devices.h"
#include "sources/capture/system_cameras.h"
#include "sources/network_source_lists.h"
#include "ui/main/main_window.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>

#include <memory>
#include <vector>

namespace kvn {

namespace {

const QString kTitle = QStringLiteral("Kavren");
// Lower case, because textReplacement lowers the suffix before looking here. An ending that is not
// listed counts as video.
const QStringList kImageEndings = {"png", "jpg", "jpeg", "bmp", "gif", "webp", "tif", "tiff", "tga"};

// One hardware camera choice: a provider's device, one of its sub-items.
struct Hw {
    // Index into CameraDeviceRegistry::providers(), kept so that cameraReplacement can call `make`
    // of the provider that listed the device.
    std::size_t provider = 0;
    CameraDeviceRegistry::Device device;
    std::string item;
};

// The default for settings the dialog has no field for: the first entry, or an empty string when
// the device lists none.
std::string firstOf(const std::vector<std::string>& list) { return list.empty() ? std::string() : list.front(); }

class ReplaceDialog : public Window {
public:
    ReplaceDialog(Engine& engine, const NetworkSourceLists* networkLists, const InputState& input);

private:
    void fillCameras();
    void kindChanged();
    void accept();
    std::optional<Replacement> cameraReplacement();

    Engine& engine_;
    // The key and not a pointer to the input, which may be removed while the dialog is open;
    // applyReplacement looks it up again.
    std::string key_;
    // Camera entries refer to this list by index, as "hw:0" or "hw:1", so the list and the combo
    // box must be refilled together.
    std::vector<Hw> hardware_;
    // Kept between refills, since fillCameras also runs when only the providers' devices have
    // changed.
    std::vector<CaptureDeviceInfo> systemCameras_;
    QComboBox* kind_ = nullptr;
    QComboBox* camera_ = nullptr;
    QLineEdit* file_ = nullptr;
    QPushButton* browse_ = nullptr;
    QComboBox* ndi_ = nullptr;
    QLineEdit* url_ = nullptr;
    QCheckBox* keepName_ = nullptr;
};

ReplaceDialog::ReplaceDialog(Engine& engine, const NetworkSourceLists* networkLists, const InputState& input)
    : Window(QStringLiteral("Replace Source: ") + QString::fromStdString(input.title), 520, 0, MainWindow::instance(),
             true),
      engine_(engine), key_(input.key)
{
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(1, 1);
    kind_ = new QComboBox(body);
    kind_->setObjectName(QStringLiteral("replaceKind"));
    // The order must match ReplaceKind: kindChanged and accept cast the index straight to the
    // enum.
    kind_->addItems({QStringLiteral("Camera"), QStringLiteral("Video / Image File"), QStringLiteral("NDI Source"),
                     QStringLiteral("Web Browser"), QStringLiteral("Colour")});
    camera_ = new QComboBox(body);
    camera_->setObjectName(QStringLiteral("replaceCamera"));
    file_ = new QLineEdit(body);
    file_->setObjectName(QStringLiteral("replaceFile"));
    browse_ = new QPushButton(QStringLiteral("Browse\u2026"), body);
    ndi_ = new QComboBox(body);
    ndi_->setObjectName(QStringLiteral("replaceNdi"));
    // Editable, so that a name missing from the list can be typed; the list is filled once, when
    // the dialog opens.
    ndi_->setEditable(true);
    url_ = new QLineEdit(body);
    url_->setObjectName(QStringLiteral("replaceUrl"));
    url_->setPlaceholderText(QStringLiteral("https://"));
    keepName_ = new QCheckBox(QStringLiteral("Keep the input name"), body);
    keepName_->setChecked(true);
    grid->addWidget(new QLabel(QStringLiteral("Replace with"), body), 0, 0);
    grid->addWidget(kind_, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Camera"), body), 1, 0);
    grid->addWidget(camera_, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("File"), body), 2, 0);
    grid->addWidget(file_, 2, 1);
    grid->addWidget(browse_, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("NDI Source"), body), 3, 0);
    grid->addWidget(ndi_, 3, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("URL"), body), 4, 0);
    grid->addWidget(url_, 4, 1, 1, 2);
    grid->addWidget(keepName_, 5, 1, 1, 2);
    bodyLayout->addLayout(grid);
    auto* note = new QLabel(QStringLiteral("The input keeps its number, layers, overlays and shortcuts \u2014 every "
                                           "layout that shows it now shows the new source."),
                            body);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color:#AEB4BA;"));
    bodyLayout->addWidget(note);

    // Before the media back end's first list the system's cameras join the
    // list when it is done.
    if (systemCamerasReady())
        systemCameras_ = listCaptureFormats();
    else
        whenSystemCamerasReady(this, [this] {
            systemCameras_ = listCaptureFormats();
            fillCameras();
        });
    // Does not wait for the system's cameras, so the providers' devices can be chosen meanwhile.
    fillCameras();
    // A driver that answers after the window opened adds its devices then.
    CameraDeviceRegistry::onDevicesChanged(this, [this] { fillCameras(); });
    for (const std::string& name : networkSources(networkLists, "NDI"))
        ndi_->addItem(QString::fromStdString(name));

    // The index was set before the signal is connected, so the fields get their first enabled
    // state from a direct call.
    kindChanged();
    connect(kind_, &QComboBox::currentIndexChanged, this, [this] { kindChanged(); });
    connect(browse_, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("Open"));
        if (!chosen.isEmpty())
            file_->setText(chosen);
    });
    QPushButton* ok = addButton(QStringLiteral("OK"), true, false);
    QPushButton* cancel = addButton(QStringLiteral("Cancel"), false, false);
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel, &QPushButton::clicked, this, [this] { close(); });
}

// The providers' devices, then the system's cameras no provider claims;
// the chosen entry kept where it is still listed.
void ReplaceDialog::fillCameras()
{
    // Remembered by its text, because positions shift: "hw:1" becomes "hw:2" when a new device is
    // listed ahead of it.
    const QString chosen = camera_->currentIndex() >= 0 ? camera_->currentText() : QString();
    const QSignalBlocker quiet(camera_);
    camera_->clear();
    hardware_.clear();
    const std::vector<CameraDeviceRegistry::Provider>& providers = CameraDeviceRegistry::providers();
    for (std::size_t p = 0; p < providers.size(); ++p) {
        if (!providers[p].list)
            continue;
        for (const CameraDeviceRegistry::Device& device : providers[p].list()) {
            if (device.inputs.empty())
                hardware_.push_back({p, device, {}});
            for (const std::string& item : device.inputs)
                hardware_.push_back({p, device, item});
        }
    }
    for (std::size_t i = 0; i < hardware_.size(); ++i) {
        const Hw& hw = hardware_[i];
        const QString name = QString::fromStdString(hw.device.name);
        camera_->addItem(hw.device.inputs.size() < 2 ? name : name + QStringLiteral(" \u2014 ") + QString::fromStdString(hw.item),
                         QStringLiteral("hw:%1").arg(i));
    }
    for (const CaptureDeviceInfo& camera : systemCameras_) {
        bool claimed = false;
        // Claims count only once a provider has listed a device. With hardware_ empty a claimed
        // camera still appears under its system entry and can be chosen; otherwise cameras that a
        // provider claims are left out.
        if (!hardware_.empty())
            for (const CameraDeviceRegistry::Provider& provider : providers)
                claimed = claimed || (provider.claims && provider.claims(camera.name));
        if (!claimed)
            camera_->addItem(QString::fromStdString(camera.name), QString::fromStdString(camera.id));
    }
    // findText gives -1 for an entry that has gone, and the first entry is chosen instead; an
    // empty list stays at -1.
    const int again = camera_->findText(chosen);
    camera_->setCurrentIndex(again >= 0 ? again : (camera_->count() > 0 ? 0 : -1));
}

void ReplaceDialog::kindChanged()
{
    const auto kind = ReplaceKind(kind_->currentIndex());
    // Colour enables none of the fields, because accept asks for the colour when OK is pressed.
    camera_->setEnabled(kind == ReplaceKind::Camera);
    file_->setEnabled(kind == ReplaceKind::File);
    browse_->setEnabled(kind == ReplaceKind::File);
    ndi_->setEnabled(kind == ReplaceKind::Ndi);
    url_->setEnabled(kind == ReplaceKind::WebBrowser);
}

std::optional<Replacement> ReplaceDialog::cameraReplacement()
{
    if (camera_->count() == 0) {
        showWarning(QStringLiteral("No camera found."), kTitle);
        return std::nullopt;
    }
    // The item data tells the two origins apart: "hw:" and an index into hardware_ for a
    // provider's device, otherwise the system camera's own id.
    const QString data = camera_->currentData().toString();
    if (!data.startsWith(QLatin1String("hw:"))) {
        InputSource source;
        source.deviceId = data.toStdString();
        source.deviceLabel = camera_->currentText().toStdString();
        return Replacement{"Camera", source, camera_->currentText().toStdString()};
    }
    bool number = false;
    // "hw:2" loses its first three characters and gives index 2. Text that is no number, or an
    // index past the list, yields no replacement.
    const qulonglong index = data.mid(3).toULongLong(&number);
    if (!number || index >= hardware_.size())
        return std::nullopt;
    const Hw& hw = hardware_[index];
    const CameraDeviceRegistry::Provider& provider = CameraDeviceRegistry::providers()[hw.provider];
    if (!provider.make)
        return std::nullopt;
    // Each setting takes the first value the device lists. The resolution has to be set before the
    // frame rate, since the rates are looked up by resolution; if it has no entry there, frameRate
    // keeps its initial value.
    CameraDeviceRegistry::Choices choices;
    choices.input = hw.item;
    choices.resolution = firstOf(hw.device.resolutions);
    if (const auto rates = hw.device.frameRates.find(choices.resolution); rates != hw.device.frameRates.end())
        choices.frameRate = firstOf(rates->second);
    choices.videoFormat = firstOf(hw.device.pixelFormats);
    choices.audioInput = firstOf(hw.device.audioInputs);
    choices.audioEnabled = true;
    const NewInput made = provider.make(hw.device, choices);
    return Replacement{made.type, made.source, made.title};
}

void ReplaceDialog::accept()
{
    const auto kind = ReplaceKind(kind_->currentIndex());
    std::optional<Replacement> replacement;
    QString error;
    switch (kind) {
    case ReplaceKind::Camera:
        replacement = cameraReplacement();
        break;
    case ReplaceKind::File:
        replacement = textReplacement(kind, file_->text(), error);
        break;
    case ReplaceKind::Ndi:
        replacement = textReplacement(kind, ndi_->currentText(), error);
        break;
    case ReplaceKind::WebBrowser:
        replacement = textReplacement(kind, url_->text(), error);
        break;
    case ReplaceKind::Colour: {
        // Cancelling gives an invalid colour. Neither a replacement nor an error is set then, so
        // the dialog stays open without a warning.
        const QColor colour = QColorDialog::getColor(Qt::black, this, QStringLiteral("Colour"));
        if (colour.isValid())
            replacement = textReplacement(kind, colour.name().toUpper(), error);
        break;
    }
    }
    if (!error.isEmpty())
        showWarning(error, kTitle);
    if (!replacement)
        return;
    // False means that the input was removed while the dialog was open. The dialog closes either
    // way, as it has no input left to work on.
    if (!applyReplacement(engine_, key_, *replacement, keepName_->isChecked()))
        showWarning(QStringLiteral("Input not found"), kTitle);
    close();
}

}  // namespace

// `error` is written only when a text is refused and is not cleared otherwise, so the caller
// passes in an empty one. Camera gives neither a result nor an error, as cameraReplacement builds
// that kind.
std::optional<Replacement> textReplacement(ReplaceKind kind, const QString& given, QString& error)
{
    const QString text = given.trimmed();
    switch (kind) {
    case ReplaceKind::Camera:
        return std::nullopt;
    case ReplaceKind::File: {
        if (text.isEmpty()) {
            error = QStringLiteral("Choose a file.");
            return std::nullopt;
        }
        // Only the name is taken apart here; whether the file exists is not checked. "Logo.PNG"
        // becomes an Image titled "Logo.PNG" and "clip.mov" a Video, while the path keeps the
        // whole trimmed text.
        const QFileInfo file(text);
        const bool image = kImageEndings.contains(file.suffix().toLower());
        InputSource source;
        source.path = text.toStdString();
        return Replacement{image ? "Image" : "Video", source, file.fileName().toStdString()};
    }
    case ReplaceKind::Ndi: {
        if (given.isEmpty()) {
            error = QStringLiteral("Choose an NDI source.");
            return std::nullopt;
        }
        InputSource source;
        source.deviceLabel = given.toStdString();
        return Replacement{"NDI", source, given.toStdString()};
    }
    case ReplaceKind::WebBrowser: {
        if (text.isEmpty()) {
            error = QStringLiteral("Enter a URL.");
            return std::nullopt;
        }
        // An address that names its own scheme, such as http or file, is left as it is.
        const QString address = text.contains(QLatin1String("://")) ? text : QStringLiteral("https://") + text;
        InputSource source;
        source.path = address.toStdString();  // where this program's Browser input reads its address
        source.browser = BrowserSettings{};
        return Replacement{"Browser", source, address.toStdString()};
    }
    case ReplaceKind::Colour: {
        InputSource source;
        source.colour = text.toStdString();
        source.colourMode = "Colour";
        return Replacement{"Colour", source, "Colour " + text.toStdString()};
    }
    }
    return std::nullopt;
}

// An empty replacement title never wipes the name. With keepName off, "Cam 1" becomes "clip.mov"
// when that is the new title, but stays "Cam 1" when the new title is empty.
std::string replacedTitle(bool keepName, const std::string& current, const std::string& replacement)
{
    return keepName || replacement.empty() ? current : replacement;
}

bool applyReplacement(Engine& engine, const std::string& key, const Replacement& replacement, bool keepName)
{
    const InputState* input = engine.store().inputByKey(key);
    if (!input)
        return false;
    // The title is copied out before replaceInput runs, since that call changes the input the
    // pointer refers to.
    const std::string title = replacedTitle(keepName, input->title, replacement.title);
    engine.inputList().replaceInput(key, replacement.type, replacement.source, title, {}, true);
    return true;
}

void openReplaceDialog(Engine& engine, const NetworkSourceLists* networkLists, const std::string& key)
{
    const InputState* input = engine.store().inputByKey(key);
    if (!input)
        return;
    // The input is read only while the dialog is being constructed; from then on the dialog works
    // with the key.
    auto* dialog = new ReplaceDialog(engine, networkLists, *input);
    dialog->show();
}

}  // namespace kvn
