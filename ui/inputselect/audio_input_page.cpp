// The Audio Input page: one capture device of the audio engine, the
// channels of it the input takes, and whether the headphones leave it out.
#include "audio/audio_devices.h"
#include "model/input_select_rules.h"
#include "model/input_state.h"
#include "ui/inputselect/input_select_dialog.h"
#include "ui/inputselect/input_select_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace kvn {

namespace {

// The last device of that name counts; "None" names none and keeps stereo.
int channelsOf(const std::vector<AudioDeviceInfo>& devices, const QString& name)
{
    // Stereo is the answer when no device matches, as with the empty name that "None" carries.
    int channels = 2;
    for (const AudioDeviceInfo& device : devices)
        if (QString::fromStdString(device.name) == name)
            channels = device.channels;
    return channels;
}

// Offers the channel choices that fit the named device. Adding to an emptied box selects its first
// item, so an earlier channel choice is dropped with each change of device.
void fillChannels(QComboBox* box, const std::vector<AudioDeviceInfo>& devices, const QString& name)
{
    box->clear();
    for (const std::string& choice : audioInputChannelChoices(channelsOf(devices, name)))
        box->addItem(QString::fromStdString(choice));
}

}  // namespace

QWidget* audioInputPage(InputSelect& dialog)
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = makePage(layout);
    // Read once as the page is built, so a device connected later is not in the list. Shared
    // because the device handler needs it after this function returns.
    auto devices = std::make_shared<const std::vector<AudioDeviceInfo>>(captureDeviceList());

    auto* grid = new QGridLayout;
    grid->setColumnStretch(2, 1);
    auto* device = new QComboBox;
    // "None" is told apart by its empty data, not by its text; the collector tests that data.
    device->addItem(QStringLiteral("None"), QString());
    for (const AudioDeviceInfo& info : *devices)
        device->addItem(QString::fromStdString(info.name), QString::fromStdString(info.name));
    auto* channels = new QComboBox;
    // Shown for information only: the field is disabled and the collector does not read it.
    auto* format = new QLineEdit(QStringLiteral("48000 Hz 32 Bit Float 2 Channels"));
    format->setEnabled(false);
    auto* mute = new QCheckBox(QStringLiteral("Mute in Headphones"));
    grid->addWidget(new QLabel(QStringLiteral("Audio Device")), 0, 0);
    grid->addWidget(device, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Audio Channels")), 1, 0);
    grid->addWidget(channels, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Audio Format")), 2, 0);
    grid->addWidget(format, 2, 1);
    grid->addWidget(mute, 3, 1);
    layout->addLayout(grid);
    layout->addStretch();

    // Item 0 is "None", so the first real device is item 1. With no devices the box stays on
    // "None", and the collector then asks for a device.
    if (!devices->empty())
        device->setCurrentIndex(1);
    // The handler is connected only after this, so the first fill has to be made by hand.
    fillChannels(channels, *devices, device->currentData().toString());
    QObject::connect(device, &QComboBox::currentIndexChanged, channels, [device, channels, devices] {
        fillChannels(channels, *devices, device->currentData().toString());
    });

    // The collector is kept by the dialog and may outlive the page's widgets. QPointers turn null
    // when a widget is destroyed, which a plain pointer would not show.
    dialog.collectors[QStringLiteral("Audio Input")] = [device = QPointer<QComboBox>(device),
                                                        channels = QPointer<QComboBox>(channels),
                                                        mute = QPointer<QCheckBox>(mute)](QString& error) {
        // With the widgets gone it yields no input and leaves `error` untouched, unlike a missing
        // choice, which sets a message.
        if (!device || !channels || !mute)
            return std::vector<InputSpec>();
        const QString name = device->currentData().toString();
        if (name.isEmpty()) {
            error = QStringLiteral("Please select an Audio Device.");
            return std::vector<InputSpec>();
        }
        InputSpec wanted;
        wanted.type = "AudioInput";
        wanted.title = device->currentText().toStdString();
        wanted.source.audioDeviceLabel = name.toStdString();
        wanted.source.audioChannels = channels->currentText().toStdString();
        // Muting is written twice: as a flag in the source, and through `customise`, which turns
        // the headphones off in an InputState it is given. Unchecked, neither is touched and the
        // defaults stand.
        if (mute->isChecked()) {
            wanted.source.muteInHeadphones = true;
            wanted.customise = [](InputState& input) { input.audio.headphones = false; };
        }
        return std::vector<InputSpec>{wanted};
    };
    return page;
}

}  // namespace kvn
