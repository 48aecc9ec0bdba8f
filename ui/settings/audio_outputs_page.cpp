// The Audio Outputs page: which playback device (and channels, and virtual
// cable) the master, the headphones and buses A to G play into, the bus of
// new inputs and whether the Audio Mixer shows every bus button. The device
// list is read when the page is built and again on "Refresh Devices"; a
// stored device that has gone stays stored and reads "(not connected)".
#include "audio/audio_engine.h"
#include "ui/kit/settings_widgets.h"
#include "ui/settings/audio_output_items.h"
#include "ui/settings/fresh_combo.h"
#include "ui/settings/settings_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvn {

namespace {

// Must stay the same as the sink_name and description in the command below: the note tells the
// user to run the command and then choose this name.
constexpr const char* kCableName = "KavrenCable";
constexpr const char* kCableCommand =
    "pactl load-module module-null-sink sink_name=KavrenCable sink_properties=device.description=KavrenCable";

// Which output a row edits: master, headphones or bus 0 ("A") to 6 ("G").
constexpr int kMaster = -2;
// The negative values keep these two apart from the bus indexes, so "which >= 0" is the test for a
// bus.
constexpr int kHeadphones = -1;

// A template so that one function serves the combos, which write through a plain AppSettings&, and
// the enable rule, which gets a const one; auto& passes the constness on. All three returns have
// to be of one type, or the deduction fails. Any value other than the two constants goes to bus()
// unchecked.
template <class Settings>
auto& outputAt(Settings& s, int which)
{
    if (which == kMaster)
        return s.audioOutputs.master;
    if (which == kHeadphones)
        return s.audioOutputs.headphones;
    return s.audioOutputs.buses.bus(which);
}

// Returns the line with the label as its last item, so that the caller can still reach the label
// and add the stretch itself.
QHBoxLayout* noteLine(QVBoxLayout* layout, const QString& text)
{
    auto* line = new QHBoxLayout;
    line->addSpacing(118);
    QLabel* note = greyNote(text);
    note->setMaximumWidth(560);
    line->addWidget(note);
    layout->addLayout(line);
    return line;
}

}  // namespace

QWidget* SettingsWindow::buildAudioOutputs()
{
    const auto [page, layout] = pageFrame();
    // One list shared by the item functions of every combo and by the Refresh Devices handler, all
    // of which outlive this function. The handler replaces the contents, never the pointer, so
    // every combo sees the new devices.
    auto devices = std::make_shared<std::vector<AudioDeviceInfo>>(AudioEngine::outputDevices());
    const QStringList channels = outputChannelTexts();
    const QString missing = QStringLiteral(" (not connected)");

    // One output: its device, its channels (unused without a device) and,
    // for master and buses, a virtual cable.
    const auto outputRow = [&](const QString& label, const QString& name, int which, bool cable) {
        const bool bus = which >= 0;
        QHBoxLayout* row = settingsRow(layout, label, 110);
        // The items are passed as a function, not as a finished list, so that they can be built
        // again from the current devices. The inner lambdas capture which by value because they
        // are called long after this row has been built.
        FreshCombo* device = cmbData([devices, bus] { return outputDeviceItems(*devices, bus); },
                                     [which](AppSettings& s) -> std::string& { return outputAt(s, which).device; }, 270, {},
                                     missing);
        // The object names join the output and the field, such as "master.device" or
        // "busA.channels".
        device->setObjectName(name + QStringLiteral(".device"));
        row->addWidget(device);
        QComboBox* channel = cmb(channels, [which](AppSettings& s) -> std::string& { return outputAt(s, which).channels; }, 80);
        channel->setObjectName(name + QStringLiteral(".channels"));
        enable(channel, [which](const AppSettings& s) {
            // These are the two stored values that stand for no device. "default" and a real
            // device name leave the channel box usable, even if that device is not connected at
            // the moment.
            const std::string& chosen = outputAt(s, which).device;
            return chosen != "None" && chosen != "Enabled";
        });
        row->addWidget(channel);
        // False only for the headphones row.
        if (cable) {
            FreshCombo* virtualCable =
                cmbData([devices] { return virtualCableItems(*devices); },
                        [which](AppSettings& s) -> std::string& { return outputAt(s, which).virtualCable; }, 190, {}, missing);
            virtualCable->setObjectName(name + QStringLiteral(".virtualCable"));
            virtualCable->setToolTip(QStringLiteral("Also play this output into a virtual audio cable; Zoom, Teams, "
                                                    "OBS \u2026 choose the cable's other end as their microphone"));
            row->addWidget(virtualCable);
        }
        row->addStretch(1);
    };

    addSection(layout, QString());
    outputRow(QStringLiteral("Master Output"), QStringLiteral("master"), kMaster, true);
    outputRow(QStringLiteral("Headphones"), QStringLiteral("headphones"), kHeadphones, false);
    addSection(layout, QString());
    for (int bus = 0; bus < 7; ++bus) {
        // Bus 0 becomes "A" and bus 6 "G". The letter appears in the label and object names, while
        // the settings are reached by the index.
        const QChar letter = QLatin1Char(char('A' + bus));
        outputRow(QStringLiteral("Bus %1").arg(letter), QStringLiteral("bus%1").arg(letter), bus, true);
    }
    noteLine(layout,
             QStringLiteral("A bus is active when it has a device, is set to Enabled or an input is routed to it. "
                            "Enabled buses have no audio device: use them for internal routing (recording / streaming "
                            "/ NDI / SRT audio channels, Video Call return audio, mix-minus)."))
        ->addStretch(1);
    // This platform's cable is a sound server's null sink, which the device
    // list shows like any playback device; the command can be copied.
    QHBoxLayout* cableLine = noteLine(
        layout, QStringLiteral("Virtual cable: Kavren also plays Master or a bus into a virtual audio cable, whose other "
                               "end Zoom, Teams, OBS \u2026 choose as a microphone. On Linux a PulseAudio or PipeWire "
                               "null sink is that cable: run\n%1\nthen Refresh Devices, choose %2 here and "
                               "\u201CMonitor of %2\u201D as the microphone there.")
                    .arg(QLatin1String(kCableCommand), QLatin1String(kCableName)));
    // The label is found as the last item of the line, which holds only until the stretch is added
    // below; keep this order.
    if (auto* note = qobject_cast<QLabel*>(cableLine->itemAt(cableLine->count() - 1)->widget())) {
        note->setObjectName(QStringLiteral("cableNote"));
        note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    cableLine->addStretch(1);

    addSection(layout, QString());
    QHBoxLayout* defaultBus = settingsRow(layout, QStringLiteral("Default Bus for New Inputs"), 170);
    // The items have no separate values, so the text shown is also the text stored; renaming an
    // entry here would no longer fit settings already saved.
    QComboBox* busBox = cmb({QStringLiteral("Master"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                             QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("G")},
                            [](AppSettings& s) -> std::string& { return s.audioOutputs.defaultBus; }, 110);
    busBox->setObjectName(QStringLiteral("audioOutputs.defaultBus"));
    defaultBus->addWidget(busBox);
    defaultBus->addStretch(1);
    QCheckBox* allButtons = chk(QStringLiteral("Always show all Bus buttons in Audio Mixer"),
                                [](AppSettings& s) -> bool& { return s.audioOutputs.showAllBusButtons; });
    allButtons->setObjectName(QStringLiteral("audioOutputs.showAllBusButtons"));
    layout->addWidget(allButtons);
    auto* refreshLine = new QHBoxLayout;
    auto* refresh = new QPushButton(QStringLiteral("Refresh Devices"));
    refresh->setObjectName(QStringLiteral("refreshDevices"));
    // The list has to be replaced before refreshAll, since the combos rebuild their items from it.
    // The stored choices are not touched.
    connect(refresh, &QPushButton::clicked, refresh, [this, devices] {
        *devices = AudioEngine::outputDevices();
        refreshAll();
    });
    refreshLine->addWidget(refresh);
    refreshLine->addStretch(1);
    layout->addLayout(refreshLine);
    if (devices->empty())
        layout->addWidget(greyNote(QStringLiteral("No additional playback devices were detected.")));
    layout->addStretch(1);
    return page;
}

}  // namespace kvn
