/*
 * Builds a strip's general settings as rows that write to the store as soon as a control changes.
 * The key decides the rows: a name for a bus, channel mode and pad for an input, gain and
 * automatic gain for each strip, then an output delay or the input's three sliders. Controls are
 * filled once, from what the store holds at build time, and do not follow later changes made
 * elsewhere. Callbacks keep the key by copy and the store by reference, so the store must outlive
 * the page.
 */
#include "ui/audiomixer/general_page.h"

#include "model/input_audio.h"
#include "model/input_kinds.h"
#include "model/input_state.h"
#include "model/production_audio.h"
#include "model/store.h"
#include "ui/audiomixer/strip_keys.h"
#include "ui/kit/level_scale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace kvn {

namespace {

// label, minimum, maximum, step, suffix, tick count, spin box object name
constexpr SliderRowSetup kSliderRows[] = {
    {"Gain", 0, 24, 0.5, " dB", 24, ""},
    {"Delay", 0, 2000, 1, " milliseconds", 40, "busDelay"},
    {"Delay", 0, 2000, 1, " milliseconds", 40, ""},
    {"Noise Suppression", 0, 100, 1, " %", 0, "denoise"},
    {"Dereverb", 0, 100, 1, " %", 0, "dereverb"},
};

// These texts are both the items shown and the values stored in `channelMode`, so rewording one
// also changes what is saved and what is matched on load.
constexpr const char* kGeneralChannelModes[] = {"All", "SeparateMono", "Left", "Right"};
constexpr const char* kGeneralNoteStyle = "color:#8A939C;";

QLabel* generalNote(const QString& text)
{
    auto* label = new QLabel(text);
    label->setStyleSheet(QString::fromLatin1(kGeneralNoteStyle));
    label->setWordWrap(true);
    return label;
}

QHBoxLayout* generalRow(QVBoxLayout* page)
{
    auto* box = new QHBoxLayout;
    page->addLayout(box);
    return box;
}

bool takesPad(const InputState& input)
{
    const SourcePicker picker = inputKind(input.type).sourcePicker;
    return picker == SourcePicker::Ndi || picker == SourcePicker::Omt;
}

// The key must name a bus that has a record, since the result of the lookup is read directly.
// `retitle` may be empty; the name is then stored without touching the window title.
void addNameRow(QVBoxLayout* page, Store& store, const std::string& key, std::function<void(const QString&)> retitle)
{
    const QString letter(QChar::fromLatin1(busLetter(key)));
    auto* box = generalRow(page);
    box->addWidget(new QLabel(QStringLiteral("Name")));
    auto* name = new QLineEdit(QString::fromStdString(stripBusRecord(store.state, key)->name));
    name->setPlaceholderText(QStringLiteral("Bus %1").arg(letter));
    box->addWidget(name, 1);
    QObject::connect(name, &QLineEdit::editingFinished, name, [&store, key, name, retitle] {
        // Spaces around the name are dropped, so a name of blanks is stored as empty and the
        // placeholder, such as "Bus A", shows again.
        const std::string text = name->text().trimmed().toStdString();
        // The name is stored before the title is rebuilt, because stripTitle is given only the
        // store and the key.
        patchBusRecord(store, key, [&](AudioBus& bus) { bus.name = text; });
        if (retitle)
            retitle(QStringLiteral("Audio Settings - ") + stripTitle(store, key));
    });
}

void addChannelRow(QVBoxLayout* page, Store& store, const std::string& key, const InputState& input)
{
    auto* box = generalRow(page);
    box->addWidget(new QLabel(QStringLiteral("Channel")));
    auto* mode = new QComboBox;
    for (const char* text : kGeneralChannelModes)
        mode->addItem(QString::fromLatin1(text));
    // findText gives -1 for a mode that is not in the list, and the max turns that into the first
    // item, "All". This runs before the connection below, so merely showing the fallback does not
    // overwrite the stored mode.
    mode->setCurrentIndex(std::max(0, mode->findText(QString::fromStdString(input.audio.channelMode))));
    box->addWidget(mode);
    box->addStretch(1);
    auto* pad = new QCheckBox(QStringLiteral("-20 dB Pad"));
    pad->setChecked(input.audio.pad20);
    // For other kinds of source the box is greyed but still shows the stored flag, which stays as
    // it was.
    pad->setEnabled(takesPad(input));
    pad->setToolTip(QStringLiteral("NDI / OMT sources only"));
    box->addWidget(pad);
    QObject::connect(mode, &QComboBox::currentTextChanged, mode, [&store, key](const QString& text) {
        patchInputAudio(store, key, [&](InputAudio& audio) { audio.channelMode = text.toStdString(); });
    });
    QObject::connect(pad, &QCheckBox::toggled, pad, [&store, key](bool on) {
        patchInputAudio(store, key, [&](InputAudio& audio) { audio.pad20 = on; });
    });
}

// Serves both the buses and the Master: a key that is not a bus strip is worded as the Master and
// gets no mention of Send To Master. The key must have a bus record.
void addBusDelay(QVBoxLayout* page, Store& store, const std::string& key)
{
    const bool bus = isBusStrip(key);
    const QString who = bus ? QStringLiteral("Bus %1").arg(QChar::fromLatin1(busLetter(key)))
                            : QStringLiteral("the Master");
    const SliderRow delay = makeSliderRow(sliderRowSetup(SliderRowKind::BusDelay),
                                          stripBusRecord(store.state, key)->delayMs, [&store, key](double ms) {
                                              patchBusRecord(store, key, [&](AudioBus& record) {
                                                  // These limits repeat those of the BusDelay row in
                                                  // the table; a wider slider range would be cut off
                                                  // here unless both are changed.
                                                  record.delayMs = boundedValue(ms, 0, 2000);
                                              });
                                          });
    const QString tip =
        QStringLiteral("Delays everything %1 sends out: its audio output, recordings, streams and other outputs that "
                       "take it%2. Its meters, Solo and the headphones stay live, so a mute or a fader move reaches "
                       "the outputs with the same delay.")
            .arg(who, bus ? QStringLiteral(", and its Send To Master") : QString());
    delay.spin->setToolTip(tip);
    delay.slider->setToolTip(tip);
    page->addWidget(delay.row);
    const QString note = QStringLiteral("Delay compensates a picture that reaches the screen or the stream later than "
                                        "this %1's sound. The headphones, meters and Solo are not delayed; mix-minus "
                                        "returns of calls are not delayed.");
    page->addWidget(generalNote(note.arg(bus ? QStringLiteral("bus") : QStringLiteral("mix"))));
}

// An input's row over one number of its audio record.
void addInputRow(QVBoxLayout* page, Store& store, const std::string& key, SliderRowKind kind, double InputAudio::*field,
                 const QString& tip)
{
    // The pointer is used only while the row is built and must not be null, which buildGeneralPage
    // checks first. The callback looks the input up again by key, so it does not depend on this
    // record staying in place.
    const InputState* input = stripInput(store, key);
    const SliderRow slider = makeSliderRow(sliderRowSetup(kind), input->audio.*field, [&store, key, field](double v) {
        patchInputAudio(store, key, [&](InputAudio& audio) { audio.*field = v; });
    });
    if (!tip.isEmpty())
        slider.spin->setToolTip(tip);
    page->addWidget(slider.row);
}

void addInputRows(QVBoxLayout* page, Store& store, const std::string& key)
{
    addInputRow(page, store, key, SliderRowKind::InputDelay, &InputAudio::delayMs, {});
    addInputRow(page, store, key, SliderRowKind::NoiseSuppression, &InputAudio::denoise,
                QStringLiteral("Lowers steady background noise (fans, hum, traffic) under speech. 0 = off; on, it "
                               "delays the sound by about 21 ms."));
    addInputRow(page, store, key, SliderRowKind::Dereverb, &InputAudio::dereverb,
                QStringLiteral("Lowers the echo of the room that rings on after each word (a microphone far from the "
                               "speaker, a hall). It cannot remove the first reflections, and high values make the "
                               "voice thinner. 0 = off; on, it delays the sound by about 21 ms."));
    page->addWidget(generalNote(QStringLiteral("Gain is applied after the compressor. Delay compensates audio that "
                                               "arrives earlier than video. Noise Suppression and Dereverb work on the "
                                               "sound before the plugins and EQ.")));
}

}  // namespace

const SliderRowSetup& sliderRowSetup(SliderRowKind kind)
{
    // The kind is used as an index, so the table's order must match the enumerators; the two
    // "Delay" rows differ only in their object name.
    return kSliderRows[int(kind)];
}

// Builds a row in which the spin box holds the value and the slider shows it in whole steps. A
// slider move, a typed number and Reset all end in the spin box's valueChanged, the one place that
// calls `changed`.
SliderRow makeSliderRow(const SliderRowSetup& setup, double value, std::function<void(double)> changed)
{
    auto* widget = new QWidget;
    auto* box = new QHBoxLayout(widget);
    box->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QString::fromLatin1(setup.label));
    label->setFixedWidth(125);
    auto* slider = new QSlider(Qt::Horizontal);
    // QSlider holds integers, so its positions count steps: gain from 0 to 24 dB in steps of 0.5
    // becomes 0 to 48.
    slider->setRange(int(std::lround(setup.minimum / setup.step)), int(std::lround(setup.maximum / setup.step)));
    slider->setTickPosition(QSlider::TicksBelow);
    // The interval is in slider positions: gain gives 24 / 0.5 / 24 = 2, a delay 2000 / 1 / 40 =
    // 50. A tick count of 0 is handled apart to avoid dividing by it.
    const int interval = setup.tickCount == 0 ? 1 : int((setup.maximum - setup.minimum) / setup.step / setup.tickCount);
    slider->setTickInterval(interval < 2 ? 1 : interval);
    auto* spin = new QDoubleSpinBox;
    spin->setRange(setup.minimum, setup.maximum);
    spin->setSingleStep(setup.step);
    spin->setDecimals(setup.step < 1 ? 1 : 0);
    spin->setSuffix(QString::fromLatin1(setup.suffix));
    if (*setup.objectName)
        spin->setObjectName(QString::fromLatin1(setup.objectName));
    // Each row is measured against the same long text, so the boxes line up whatever their suffix.
    spin->setFixedWidth(std::max(100, spin->fontMetrics().horizontalAdvance(QStringLiteral("2000 milliseconds")) + 40));
    auto* reset = new QPushButton(QStringLiteral("Reset"));
    box->addWidget(label);
    box->addWidget(slider, 1);
    box->addWidget(spin);
    box->addWidget(reset);

    // Stored values may be anything a file held: limited before they reach an int.
    const double shown = boundedValue(value, setup.minimum, setup.maximum);
    // Both values are set before the connections exist, so opening the page does not call
    // `changed`, even when a stored value had to be limited.
    spin->setValue(shown);
    slider->setValue(int(std::lround(shown / setup.step)));

    // A copy for the callbacks, which outlive this call and must not rely on the `setup`
    // reference.
    const double step = setup.step;
    QObject::connect(slider, &QSlider::valueChanged, spin, [spin, step](int v) {
        // The spin box follows only when it is more than half a step away, so a finer typed value
        // survives. With 3.2 dB typed, position 6 (3.0) leaves it alone, while position 7 (3.5)
        // replaces it.
        if (std::fabs(spin->value() - v * step) > step / 2)
            spin->setValue(v * step);
    });
    QObject::connect(spin, &QDoubleSpinBox::valueChanged, slider, [slider, step, changed](double x) {
        const int target = int(std::lround(x / step));
        if (slider->value() != target) {
            // Blocking the slider's signals keeps its handler from running inside this one. Typing
            // 3.2 dB moves the slider to lround(6.4) = 6, yet 3.2 is what reaches `changed`.
            const QSignalBlocker blocker(slider);
            slider->setValue(target);
        }
        if (changed)
            changed(x);
    });
    // Zero lies within the range of each row in the table. Resetting a row already at 0 emits
    // nothing, so nothing is stored.
    QObject::connect(reset, &QPushButton::clicked, spin, [spin] { spin->setValue(0); });
    return {widget, slider, spin, reset};
}

QWidget* buildGeneralPage(Store& store, const std::string& key, std::function<void(const QString&)> retitle)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);

    auto* format = generalRow(layout);
    format->addWidget(new QLabel(QStringLiteral("Format")));
    auto* formatText = new QLabel(QStringLiteral("48000 Hz 32 Bit Float 2 Channels"));
    formatText->setStyleSheet(QString::fromLatin1(kGeneralNoteStyle));
    format->addWidget(formatText);
    format->addStretch(1);

    if (isBusStrip(key))
        addNameRow(layout, store, key, std::move(retitle));
    // An input's record is passed by reference for filling the controls only; later edits go
    // through the key.
    if (const InputState* input = stripInput(store, key))
        addChannelRow(layout, store, key, *input);

    const SliderRow gain = makeSliderRow(sliderRowSetup(SliderRowKind::Gain), stripGainDb(store, key),
                                         [&store, key](double db) {
                                             // Only the gain is replaced inside the strip's
                                             // processing record, so the equaliser, gate and other
                                             // settings there are kept.
                                             edit(store, key, [db](Processing& p) { p.gainDb = db; });
                                         });
    layout->addWidget(gain.row);
    auto* agc = new QCheckBox(QStringLiteral("Automatic Gain Control"));
    agc->setChecked(stripAgc(store, key));
    QObject::connect(agc, &QCheckBox::toggled, agc, [&store, key](bool on) {
        edit(store, key, [on](Processing& p) { p.agc = on; });
    });
    layout->addWidget(agc);

    // A key with a bus gets the output delay, an input its own three rows, and a key that is
    // neither ends after the gain controls.
    if (stripBus(key))
        addBusDelay(layout, store, key);
    else if (stripInput(store, key))
        addInputRows(layout, store, key);
    // The stretch takes up spare height, so the rows stay packed at the top.
    layout->addStretch(1);
    return page;
}

}  // namespace kvn
