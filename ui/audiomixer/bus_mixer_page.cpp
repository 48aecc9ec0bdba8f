/*
 * Builds the controls that route an input's sound: a fader and a button per mix bus, and the
 * headphones row. Control and data run in a circle: a user's action becomes an engine function
 * call or a patch of the store, and the store's change signal makes the refresh code set the
 * controls from the stored state. Each step finds the input again by its key, so once the input is
 * gone a refresh leaves the controls as they are.
 */
#include "ui/audiomixer/bus_mixer_page.h"

#include "engine/engine.h"
#include "model/app_settings.h"
#include "model/function_call.h"
#include "model/input_audio.h"
#include "model/input_state.h"
#include "model/store.h"
#include "ui/audiomixer/strip_keys.h"
#include "ui/kit/audio_controls.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"
#include "ui/kit/level_scale.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <array>

namespace kvn {

namespace {

// One column of the page. The widgets belong to the page, and the copies of these pointers sit in
// a connection that ends with the page.
struct BusColumn {
    AudioBusId bus;
    VFader* fader;
    Btn* button;
};

void refreshBusMixer(const Store& store, const std::string& inputKey, const std::vector<BusColumn>& columns)
{
    const InputState* input = stripInput(store, inputKey);
    if (!input)
        return;
    for (const BusColumn& column : columns) {
        const auto volume = input->audio.busVolume.find(column.bus.letterText());
        // A bus without a stored volume counts as full level. With only "A" stored at 40, the
        // fader of A goes to 40 and the others to 100.
        column.fader->setValue(volume != input->audio.busVolume.end() ? boundedValue(volume->second, 0, 100) : 100.0);
        column.button->setOn(input->audio.buses.to(column.bus));
    }
}

// The common route for actions that are engine functions and not plain patches. The value is the
// function's argument, empty for the solo functions.
void runForInput(Engine& engine, const std::string& function, const std::string& inputKey, const std::string& value)
{
    engine.tryExecute(makeFunctionCall(function, inputKey, value));
}

}  // namespace

// A letter that names no bus gives false. The master is answered before the settings are read, so
// it needs no output device.
bool busMixerEnabled(const AppSettings& settings, char letter)
{
    const auto bus = AudioBusId::fromLetter(letter);
    if (!bus)
        return false;
    if (bus->isMaster())
        return true;
    const std::string& device = settings.audioOutputs.output(*bus).device;
    return !device.empty() && device != "None";
}

void setBusSendVolume(Engine& engine, const std::string& inputKey, char letter, double volume)
{
    // Letter and volume travel as one text: 'A' and 37.46 give "A,37.5". QString::number() writes
    // a decimal point whatever the user's locale, so the comma stays a clear separator.
    runForInput(engine, "SetVolumeBusMixer", inputKey,
                std::string(1, letter) + "," + QString::number(volume, 'f', 1).toStdString());
}

QWidget* buildBusMixerPage(Engine& engine, const std::string& inputKey)
{
    Store& store = engine.store();
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);
    auto* row = new QHBoxLayout;
    std::vector<BusColumn> columns;
    for (const AudioBusId bus : kMixBuses) {
        auto* column = new QVBoxLayout;
        auto* fader = new VFader;
        fader->setFixedHeight(220);
        auto* button = new Btn(QString::fromStdString(bus.letterText()), QString());
        button->setFixedSize(30, 24);
        const QString name = bus.isMaster() ? QStringLiteral("Master") : QStringLiteral("Bus %1").arg(bus.letter());
        column->addWidget(fader, 0, Qt::AlignHCenter);
        column->addWidget(button, 0, Qt::AlignHCenter);
        column->addWidget(new QLabel(name), 0, Qt::AlignHCenter);
        row->addLayout(column);
        // Decided once, when the page is built; refreshBusMixer() sets only the level and the lit
        // state. A bus given a device later is offered when the window is next opened.
        const bool enabled = busMixerEnabled(store.settings, bus.letter());
        fader->setEnabled(enabled);
        button->setEnabled(enabled);
        // The handlers outlive this loop, so they capture the letter, the key and the engine and
        // not the column being built.
        const char letter = bus.letter();
        QObject::connect(fader, &VFader::valueChanged, fader, [&engine, inputKey, letter](double v) {
            setBusSendVolume(engine, inputKey, letter, v);
        });
        // The click only sends the bus letter. Whether the button is lit is set by
        // refreshBusMixer() from the stored routing.
        QObject::connect(button, &QPushButton::clicked, button, [&engine, inputKey, letter] {
            runForInput(engine, "AudioBus", inputKey, std::string(1, letter));
        });
        columns.push_back({bus, fader, button});
    }
    row->addStretch(1);
    layout->addLayout(row);
    auto* help = new QLabel(QStringLiteral("Send level of this input to each bus, and the routing buttons for every "
                                           "bus (disabled buses are enabled in Settings ▸ Audio Outputs)."));
    help->setStyleSheet(QStringLiteral("color:#8A939C;"));
    help->setWordWrap(true);
    layout->addWidget(help);
    layout->addStretch(1);

    // The first fill is done by hand, since the signal connected below comes only with the next
    // change.
    refreshBusMixer(store, inputKey, columns);
    // The page is the context object, so the connection ends with it and the copied widget
    // pointers are not used afterwards.
    QObject::connect(&store, &Store::changed, page,
                     [&store, inputKey, columns] { refreshBusMixer(store, inputKey, columns); });
    return page;
}

QWidget* buildHeadphonesRow(Engine& engine, const std::string& inputKey)
{
    Store& store = engine.store();
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    auto* phones = new Btn(QString(), QStringLiteral("Headphones (click to mute / unmute, drag the knob for level)"));
    phones->setIcon(makeIcon(QStringLiteral("headphones"), QColor("#D8DADD"), 16));
    phones->setFixedSize(26, 22);
    auto* knob = new Knob;
    auto* visible = new QCheckBox(QStringLiteral("Visible in Mixer"));
    auto* solo = new QCheckBox(QStringLiteral("Solo PFL"));
    box->addWidget(phones);
    box->addWidget(knob);
    box->addSpacing(12);
    box->addWidget(visible);
    box->addWidget(solo);

    // Runs once at the start and again after each store change. It must not cause writes of its
    // own, or a refresh would change the store that triggered it.
    const auto refresh = [&store, inputKey, phones, knob, visible, solo] {
        const InputState* input = stripInput(store, inputKey);
        if (!input)
            return;
        phones->setOn(input->audio.headphones);
        const double volume = boundedValue(input->audio.headphonesVolume, 0, 100);
        // The knob's value is set as a field, which sends no valueChanged and so writes nothing
        // back. The repaint is asked for only when the level differs, as most store changes
        // concern something else.
        if (knob->value != volume) {
            knob->value = volume;
            knob->update();
        }
        // setChecked() emits toggled when the state changes, and the handlers below would answer
        // with a patch or a solo call in the middle of a refresh. The blockers hold the signals
        // back until the end of this scope.
        const QSignalBlocker blockVisible(visible);
        const QSignalBlocker blockSolo(solo);
        visible->setChecked(input->audio.visibleInMixer);
        solo->setChecked(input->audio.soloPfl);
    };
    refresh();
    QObject::connect(&store, &Store::changed, row, refresh);
    QObject::connect(phones, &QPushButton::clicked, phones, [&store, inputKey] {
        // Flips the stored flag, not the button's look, so the result is right even if the button
        // lags behind the store.
        patchInputAudio(store, inputKey, [](InputAudio& audio) { audio.headphones = !audio.headphones; });
    });
    QObject::connect(knob, &Knob::valueChanged, knob, [&store, inputKey](double v) {
        patchInputAudio(store, inputKey, [v](InputAudio& audio) { audio.headphonesVolume = v; });
    });
    QObject::connect(visible, &QCheckBox::toggled, visible, [&store, inputKey](bool on) {
        patchInputAudio(store, inputKey, [on](InputAudio& audio) { audio.visibleInMixer = on; });
    });
    // Unlike its neighbours, solo goes through the engine's functions. There is one function for
    // each state, so the call names the wanted state and does not toggle.
    QObject::connect(solo, &QCheckBox::toggled, solo, [&engine, inputKey](bool on) {
        runForInput(engine, on ? "SoloPFLOn" : "SoloPFLOff", inputKey, {});
    });
    return row;
}

}  // namespace kvn
