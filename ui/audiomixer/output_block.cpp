/*
 * Builds the controls that choose where a strip's sound goes and keeps them in step with the
 * store. Device choices are patched into the settings, test signals run through the engine as
 * function calls, and colours are patched into the strip's bus record. The device and signal
 * combos listen to the store's change signals and select their item again from the model, so a
 * change made elsewhere shows up too. User choices arrive through activated, which selecting an
 * item from code does not emit, so a refresh is not written back.
 */
#include "ui/audiomixer/output_block.h"

#include "audio/test_signal_generator.h"
#include "engine/engine.h"
#include "model/app_settings.h"
#include "model/function_call.h"
#include "model/option_tables.h"
#include "model/production_audio.h"
#include "model/production_state.h"
#include "model/store.h"
#include "ui/audiomixer/strip_keys.h"
#include "ui/kit/buttons.h"

#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace kvn {

namespace {

// The function's signal names by combo index.
constexpr const char* kTestSignalValues[] = {"Off", "Tone", "LeftRight", "Pink", "Beep"};
// Must match the length of the table above: it bounds the combo's items, the index shown and the
// index sent.
constexpr int kTestSignals = 5;

// label, device data
constexpr const char* kFixedDevices[][2] = {
    {"Default Playback Device", "default"}, {"None", "None"}, {"Enabled (no device)", "Enabled"}};

QIcon swatchIcon(const QColor& colour)
{
    QPixmap swatch(14, 14);
    swatch.fill(colour);
    return QIcon(swatch);
}

}  // namespace

// The combo has no parent until a layout takes it in. `bound` picks the record out of whichever
// settings it is handed, so the same code serves a bus, the master and the headphones.
QComboBox* makeDeviceCombo(Store& store, const std::vector<AudioDeviceInfo>& devices, BoundOutput bound,
                           const QString& objectName)
{
    auto* combo = new QComboBox;
    combo->setObjectName(objectName);
    combo->setFixedWidth(210);
    for (const auto& [text, data] : kFixedDevices)
        combo->addItem(QString::fromLatin1(text), QString::fromLatin1(data));
    for (const AudioDeviceInfo& device : devices) {
        const QString name = QString::fromStdString(device.name);
        combo->addItem(name, name);
    }
    const auto refresh = [&store, combo, bound] { refreshDeviceCombo(combo, bound(store.settings).device); };
    refresh();
    // The combo is the receiver, so the connection ends with it and the captured pointer is not
    // used after that.
    QObject::connect(&store, &Store::settingsChanged, combo, refresh);
    QObject::connect(combo, &QComboBox::activated, combo, [&store, combo, bound](int index) {
        // The item's data is stored, not its text: choosing "USB (not connected)" stores "USB".
        const std::string device = combo->itemData(index).toString().toStdString();
        store.patchSettings([&](AppSettings& settings) { bound(settings).device = device; });
    });
    return combo;
}

// A stored device missing from the list stays visible and selected. With "USB" stored and no such
// item, "USB (not connected)" is appended with the data "USB", so the next refresh finds it
// through findData and adds no second one.
void refreshDeviceCombo(QComboBox* combo, const std::string& device)
{
    const QString text = QString::fromStdString(device);
    int index = combo->findData(text);
    const QSignalBlocker blocker(combo);
    if (index < 0) {
        combo->addItem(text + QStringLiteral(" (not connected)"), text);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}

// The headphones keep their signal in a field of their own, so 'H' is answered before the bus
// lookup. A letter that names no bus gives 0, which is Off.
int currentTestSignal(const ProductionState& show, char target)
{
    if (target == 'H')
        return show.audio.headphonesTone;
    const auto bus = AudioBusId::fromLetter(target);
    return bus ? show.audio.bus(*bus).testTone : 0;
}

QComboBox* makeTestSignalCombo(Engine& engine, char target, const QString& objectName)
{
    auto* combo = new QComboBox;
    combo->setObjectName(objectName);
    combo->setFixedWidth(150);
    combo->setToolTip(QStringLiteral("A test signal at -18 dBFS instead of the mix, whatever the fader: check where "
                                     "this output goes. Turn it off before going on air."));
    combo->addItem(QStringLiteral("Test signal: Off"));
    for (int signal = 1; signal < kTestSignals; ++signal)
        combo->addItem(QString::fromStdString(testSignalName(signal)));
    Store& store = engine.store();
    const auto refresh = [&store, combo, target] {
        refreshTestSignalCombo(combo, currentTestSignal(store.state, target));
    };
    refresh();
    QObject::connect(&store, &Store::changed, combo, refresh);
    QObject::connect(combo, &QComboBox::activated, combo,
                     [&engine, target](int index) { sendTestSignal(engine, target, index); });
    return combo;
}

void refreshTestSignalCombo(QComboBox* combo, int signal)
{
    // An index outside 0 to 4 shows as Off: 7 selects item 0 and clears the warning look.
    const int index = signal >= 0 && signal < kTestSignals ? signal : 0;
    {
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(index);
    }
    const QString sheet = index != 0 ? QStringLiteral("QComboBox{background:#8B6D00;color:#fff;}") : QString();
    // This runs on each store change, so the sheet is set only when it differs; setting one makes
    // Qt restyle the widget.
    if (combo->styleSheet() != sheet)
        combo->setStyleSheet(sheet);
}

void sendTestSignal(Engine& engine, char target, int index)
{
    // Item indexes and signal names share their order: 'H' with index 2 sends "H,LeftRight". An
    // index of 9 is limited to 4, "Beep".
    const int i = std::clamp(index, 0, kTestSignals - 1);
    engine.tryExecute(makeFunctionCall("AudioTestTone", {}, std::string(1, target) + "," + kTestSignalValues[i]));
}

void setStripColour(Store& store, const std::string& stripKey, const std::string& colour)
{
    patchBusRecord(store, stripKey, [&](AudioBus& bus) { bus.colour = colour; });
}

void pickStripColour(Store& store, const std::string& stripKey, QWidget* button)
{
    const AudioBus* bus = stripBusRecord(store.state, stripKey);
    if (!bus)
        return;
    // Copied before the dialog opens, because `bus` points into the show, which may change while
    // the dialog's event loop runs.
    const QColor stored(QString::fromStdString(bus->colour));
    QColorDialog dialog(stored.isValid() ? stored : QColor("#006400"), button);
    dialog.setWindowTitle(QStringLiteral("Strip Colour"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QColor chosen = dialog.selectedColor();
    // QColor::name() gives lower-case digits, so "#8b6d00" is stored as "#8B6D00".
    if (chosen.isValid())
        setStripColour(store, stripKey, chosen.name().toUpper().toStdString());
}

void showColourMenu(Store& store, const std::string& stripKey, QWidget* button)
{
    QMenu menu(button);
    menu.addAction(QStringLiteral("Default (green)"), [&store, stripKey] { setStripColour(store, stripKey, {}); });
    const std::vector<std::string>& names = store.state.categoryNames;
    // Starts at 1, leaving out the first category colour. With three names in the show, entries 1
    // and 2 carry theirs and entries from 3 on show the colour's own code.
    for (std::size_t i = 1; i < categoryColours.size(); ++i) {
        const std::string colour(categoryColours[i]);
        const QString label = QString::fromStdString(i < names.size() ? names[i] : colour);
        menu.addAction(swatchIcon(QColor(QString::fromStdString(colour))), label,
                       [&store, stripKey, colour] { setStripColour(store, stripKey, colour); });
    }
    menu.addAction(QStringLiteral("Other…"),
                   [&store, stripKey, button] { pickStripColour(store, stripKey, button); });
    menu.exec(button->mapToGlobal(QPoint(0, button->height())));
}

QWidget* buildOutputBlock(Engine& engine, const std::string& stripKey, const std::vector<AudioDeviceInfo>& devices)
{
    Store& store = engine.store();
    const auto bus = stripBus(stripKey);
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("busOutputs"));
    block->setStyleSheet(QStringLiteral("#busOutputs{background:#0A0F14;} QLabel{color:#D8DADD;}"));
    auto* grid = new QGridLayout(block);
    grid->setContentsMargins(10, 6, 10, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(4, 1);
    // A key that names no bus gets the styled but empty block, not null.
    if (!bus)
        return block;

    const AudioBusId id = *bus;
    const bool master = id.isMaster();
    grid->addWidget(new QLabel(master ? QStringLiteral("Master output") : QStringLiteral("Output")), 0, 0);
    // The return type is spelled out because deduction would drop the reference and return a copy
    // of the record.
    const BoundOutput output = [id](AppSettings& settings) -> AudioOut& { return settings.audioOutputs.output(id); };
    grid->addWidget(
        makeDeviceCombo(store, devices, output, master ? QStringLiteral("masterDevice") : QStringLiteral("busDevice")),
        0, 1);
    grid->addWidget(makeTestSignalCombo(engine, id.letter(), QStringLiteral("testTone")), 0, 2);
    auto* colour = new Btn(QStringLiteral("Colour"), QStringLiteral("Colour of this strip's title in the Audio Mixer"));
    colour->setObjectName(QStringLiteral("busColour"));
    QObject::connect(colour, &QPushButton::clicked, colour,
                     [&store, stripKey, colour] { showColourMenu(store, stripKey, colour); });
    grid->addWidget(colour, 0, 3);
    if (master) {
        grid->addWidget(new QLabel(QStringLiteral("Headphones")), 1, 0);
        grid->addWidget(makeDeviceCombo(store, devices,
                                        [](AppSettings& settings) -> AudioOut& {
                                            return settings.audioOutputs.headphones;
                                        },
                                        QStringLiteral("headphonesDevice")),
                        1, 1);
        grid->addWidget(makeTestSignalCombo(engine, 'H', QStringLiteral("headphonesTone")), 1, 2);
    }
    return block;
}

}  // namespace kvn
