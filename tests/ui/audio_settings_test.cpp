// The Audio Settings window's parts on an engine of their own (not
// started): strip keys and edits, the meter block's rows and readouts, the
// slider rows, the device and test signal combos, the Bus Mixer's calls, the
// knobs' arithmetic and input, and the compressor and gate editors.
#include "audio/compressor.h"
#include "audio/strip_meters.h"
#include "engine/engine.h"
#include "engine/engine_hooks.h"
#include "engine/input_list.h"
#include "engine/simulated_frame_clock.h"
#include "model/app_settings.h"
#include "model/function_call.h"
#include "model/input_source.h"
#include "model/production_state.h"
#include "model/store.h"
#include "ui/audiomixer/audio_settings_window.h"
#include "ui/audiomixer/bus_mixer_page.h"
#include "ui/audiomixer/compressor_graph.h"
#include "ui/audiomixer/compressor_editor.h"
#include "ui/audiomixer/gate_editor.h"
#include "ui/audiomixer/general_page.h"
#include "ui/audiomixer/knob_scale.h"
#include "ui/audiomixer/meter_block.h"
#include "ui/audiomixer/output_block.h"
#include "ui/audiomixer/param_knob.h"
#include "ui/audiomixer/strip_keys.h"
#include "ui/kit/audio_controls.h"
#include "ui/windows/window.h"
#include "tests/ui/audio_window_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kvn {
namespace {

// Exercises the strip windows, their controls and the arithmetic behind them, mostly by changing a
// widget or a stored value and reading the other side. Tests on this fixture share a store, an
// engine, one input's key and the list of sent calls, all from the base class. The knob, curve and
// editor tests need no engine and work on plain values or on records held by StoredRecords. Across
// them runs one rule: loading or refreshing a control writes nothing, and a change made through it
// starts from what is stored.
class AudioSettingsTest : public test::AudioWindowTest {
protected:
    // Looks the input up on every call, so no reference outlives a change to the list. The input
    // must still exist, as the result is dereferenced unchecked.
    InputState& inputState() { return *store.inputByKey(key); }
};

TEST_F(AudioSettingsTest, StripKeysNameInputsTheMasterAndBusesOnly)
{
    store.state.audio.buses.C.name = "Band";
    struct Case {
        std::string key;
        bool input, bus;
        char letter;
        std::string meters;
        QString title;
    };
    // The prefix is matched by case and needs a known letter. "bus:Z" is therefore neither input
    // nor bus, while "BUS:A" counts as an input key even though no input has it, which is why its
    // title is empty. The meter name loses its colon just for real buses: "bus:A" becomes "busA",
    // "bus:Z" stays as it is.
    const Case cases[] = {
        {key, true, false, '\0', key, "Tone"},
        {"master", false, false, '\0', "master", "Master"},
        {"bus:A", false, true, 'A', "busA", "Bus A"},
        {"bus:C", false, true, 'C', "busC", "Bus C (Band)"},
        {"bus:", false, false, '\0', "bus:", ""},
        {"bus:Z", false, false, '\0', "bus:Z", ""},
        {"BUS:A", true, false, '\0', "BUS:A", ""},
        {"", true, false, '\0', "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(isInputStrip(c.key), c.input);
        EXPECT_EQ(isBusStrip(c.key), c.bus);
        EXPECT_EQ(busLetter(c.key), c.letter);
        EXPECT_EQ(stripMeterName(c.key), c.meters);
        EXPECT_EQ(stripTitle(store, c.key), c.title);
    }
}

TEST_F(AudioSettingsTest, EditsResolveTheStripAndChangeNothingForAGoneOne)
{
    // An input keeps its processing in its own record, while a bus keeps it in the fx map, where
    // the first edit creates the entry.
    edit(store, key, [](Processing& p) { p.gainDb = 3; });
    EXPECT_EQ(inputState().audio.gainDb, 3);
    edit(store, "bus:B", [](Processing& p) { p.agc = true; });
    ASSERT_TRUE(store.state.audio.fx.contains("bus:B"));
    EXPECT_TRUE(store.state.audio.fx.at("bus:B").agc);

    // Reading a chain without an entry, or a key that names nothing, adds no entry.
    store.state.audio.fx.erase("bus:E");
    // The reader falls back to default settings. A lookup with the map's operator[] would pass
    // this line but fail the next, because it inserts the missing entry.
    EXPECT_EQ(stripCompressor(store, "bus:E").ratio, CompressorSettings{}.ratio);
    EXPECT_FALSE(store.state.audio.fx.contains("bus:E"));
    const auto fx = store.state.audio.fx;
    // Comparing the revision as well as the map shows that a bad key causes no store change at
    // all, not merely one that leaves equal data.
    const auto revision = store.revision();
    for (const std::string bad : {"", "bus:", "bus:Z", "BUS:A", "nope"}) {
        edit(store, bad, [](Processing& p) { p.gainDb = 9; });
        patchInputAudio(store, bad, [](InputAudio& a) { a.delayMs = 9; });
        patchBusRecord(store, bad, [](AudioBus& b) { b.delayMs = 9; });
    }
    EXPECT_EQ(store.revision(), revision);
    EXPECT_EQ(store.state.audio.fx, fx);

    // The input removed under its window.
    store.patch([](ProductionState& show) { show.inputs.clear(); }, true);
    // The key has the form of an input key but no longer finds one. The edit must drop out here
    // and not fall through to the fx map, where it would leave an entry for a strip that is gone.
    edit(store, key, [](Processing& p) { p.gainDb = 7; });
    EXPECT_FALSE(store.state.audio.fx.contains(key));
}

TEST_F(AudioSettingsTest, OneWindowPerStripAndNoneForKeysThatNameNothing)
{
    const auto fx = store.state.audio.fx;
    openAudioSettings(*engine, key);
    TabbedWindow* first = audioSettingsWindow(key);
    ASSERT_NE(first, nullptr);
    // A second request for the same strip must find the open window, so the pointer stays the
    // same.
    openAudioSettings(*engine, key);
    EXPECT_EQ(audioSettingsWindow(key), first);
    EXPECT_EQ(first->windowTitle(), "Audio Settings - Tone");
    openAudioSettings(*engine, "bus:A");
    openAudioSettings(*engine, "bus:B");
    EXPECT_NE(audioSettingsWindow("bus:A"), audioSettingsWindow("bus:B"));
    // "nope" and "BUS:A" look like input keys by their form, so refusing them takes a lookup in
    // the store, not just a check of the prefix.
    for (const std::string bad : {"nope", "", "bus:", "bus:Z", "BUS:A"}) {
        openAudioSettings(*engine, bad);
        EXPECT_EQ(audioSettingsWindow(bad), nullptr) << bad;
    }
    EXPECT_EQ(audioSettingsPages(key).join(","),
              "General,Plugins,EQ,Compressor,Noise Gate,Channel Mixer,Channel Matrix,Bus Mixer");
    EXPECT_EQ(audioSettingsPages("master").join(","), "General,Plugins,EQ,Compressor,Noise Gate");
    EXPECT_EQ(store.state.audio.fx, fx) << "opening writes nothing";
}

TEST_F(AudioSettingsTest, MeterReadoutsAndRows)
{
    struct Case {
        float left, right;
        QString text;
        QColor colour;
    };
    // Levels are linear and the louder side decides: 0.2 and 2.0 give 20 × log10(2) = 6.02, shown
    // as 6.0. Red starts at full scale, so -1 dB is still white. NaN reads as silence.
    const Case cases[] = {
        {0, 0, "-Inf", Qt::white},
        {1.0f, 0.5f, "0.0", QColor("#FF4040")},
        {0.2f, 2.0f, "6.0", QColor("#FF4040")},
        {float(std::pow(10.0, -1.0 / 20)), 0, "-1.0", Qt::white},
        {std::numeric_limits<float>::quiet_NaN(), 0, "-Inf", Qt::white},
    };
    for (const Case& c : cases) {
        const MeterReadout readout = meterReadout(c.left, c.right);
        EXPECT_EQ(readout.text, c.text);
        EXPECT_EQ(readout.colour, c.colour) << c.text.toStdString();
    }

    auto meters = std::make_shared<StripMeters>();
    meters->outputPeak[0] = 1.0f;
    // The sides differ, left at full scale and right at -12 dB, so a mix-up of the two bars would
    // show in the pixels below.
    meters->outputPeak[1] = float(std::pow(10.0, -12.0 / 20));
    bool muted = false;
    // The mute state is asked for through a callback on a local, so flipping the variable later is
    // enough to change the next paint.
    MeterBlock block(meters, [&] { return muted; }, nullptr);
    block.resize(MeterBlock::kWidth, 544);
    EXPECT_EQ(block.width(), 138);
    EXPECT_EQ(block.rowOf(1.0), 22);
    EXPECT_EQ(block.rowOf(0.0), 522);
    // The bar has 500 rows of travel, from 522 for silence up to 22 for full scale, and height
    // follows the fourth root of the amplitude. At -20 dB that is 10^(-0.25) = 0.562, so 281 rows,
    // giving row 241.
    EXPECT_EQ(block.rowOf(std::pow(10.0, -20.0 / 20)), 522 - int(500 * std::pow(10.0, -20.0 / 80)));
    // Grabs the widget afresh on each call, so every check sees the current mute state.
    const auto pixel = [&](int x, double db) {
        return block.grab().toImage().pixelColor(x, block.rowOf(std::pow(10.0, db / 20)));
    };
    EXPECT_EQ(pixel(57, -3), QColor("#FFFF00")) << "the full-scale left Post bar";
    EXPECT_EQ(pixel(57, -0.5), QColor("#FF0000"));
    // The bar is lit up to -12 dB: -15 lies below that and is green, -10 lies above it and is
    // black.
    EXPECT_EQ(pixel(75, -15), QColor("#00FF00")) << "the right Post bar at -12";
    EXPECT_EQ(pixel(75, -10), QColor(Qt::black));
    EXPECT_EQ(pixel(13, -30), QColor(Qt::black)) << "silent Pre bars";
    muted = true;
    EXPECT_EQ(pixel(75, -15), QColor("#00FFFF")) << "muted: the alternate colours";
    // With neither meters nor a mute callback the block must still paint, with dark bars.
    MeterBlock empty(nullptr, {}, nullptr);
    empty.resize(MeterBlock::kWidth, 300);
    EXPECT_EQ(empty.grab().toImage().pixelColor(57, 200), QColor(Qt::black));
}

TEST_F(AudioSettingsTest, SliderRowsFollowTheirTableAndLimitStoredValues)
{
    std::vector<double> changes;
    const auto record = [&](double v) { changes.push_back(v); };
    const SliderRow gain = makeSliderRow(sliderRowSetup(SliderRowKind::Gain), 0, record);
    EXPECT_TRUE(changes.empty()) << "building writes nothing";
    EXPECT_EQ(gain.slider->maximum(), 48);
    EXPECT_EQ(gain.slider->tickInterval(), 2);
    gain.spin->setValue(12.3);
    // The slider moves in half-dB steps, so 12.3 × 2 = 24.6 rounds to 25.
    EXPECT_EQ(gain.slider->value(), 25);
    // One change, with the exact value. If the slider's move were echoed back, a second entry of
    // 12.5 would follow and the typed figure would be lost.
    EXPECT_EQ(changes, std::vector<double>{12.3});
    gain.slider->setValue(30);
    EXPECT_DOUBLE_EQ(gain.spin->value(), 15);
    gain.reset->click();
    EXPECT_EQ(changes.back(), 0);

    // A stored value far out of range is limited to the row's maximum before it reaches the
    // integer slider. No change callback is given, so building has to work without one.
    const SliderRow delay = makeSliderRow(sliderRowSetup(SliderRowKind::BusDelay), 1e300, {});
    EXPECT_EQ(delay.spin->value(), 2000);
    EXPECT_EQ(delay.slider->value(), 2000);
    EXPECT_EQ(delay.slider->tickInterval(), 50);
    EXPECT_EQ(delay.spin->objectName(), "busDelay");
    // NaN passes ordinary comparisons with a minimum and maximum, so it needs its own handling;
    // the row shows 0.
    const SliderRow nan = makeSliderRow(sliderRowSetup(SliderRowKind::Gain), std::nan(""), {});
    EXPECT_EQ(nan.spin->value(), 0);
    EXPECT_EQ(makeSliderRow(sliderRowSetup(SliderRowKind::Dereverb), 5, {}).slider->tickInterval(), 1);
}

TEST_F(AudioSettingsTest, DeviceComboAddsOneEntryForAStoredMissingDevice)
{
    store.settings.audioOutputs.master.device = "Desk Speakers";
    const std::vector<AudioDeviceInfo> devices = {{"Null Output", 2, true}};
    QComboBox* combo = makeDeviceCombo(
        store, devices, [](AppSettings& s) -> AudioOut& { return s.audioOutputs.master; }, "masterDevice");
    // Each pass is a real settings change that has nothing to do with the device. The combo
    // refreshes on it and must not add the missing device again, so the count stays at five.
    for (int i = 0; i < 3; ++i)
        store.patchSettings([](AppSettings& s) { s.audio.soloPfl = !s.audio.soloPfl; });
    ASSERT_EQ(combo->count(), 5);
    EXPECT_EQ(combo->itemText(4), "Desk Speakers (not connected)");
    EXPECT_EQ(combo->currentIndex(), 4);
    // activated stands for a pick by the user. Emitting it by hand does not move the combo, so the
    // index checked below comes from the store's new value.
    Q_EMIT combo->activated(3);
    EXPECT_EQ(store.settings.audioOutputs.master.device, "Null Output");
    EXPECT_EQ(combo->currentIndex(), 3);
    store.patchSettings([](AppSettings& s) { s.audioOutputs.master.device = ""; });
    EXPECT_EQ(combo->currentText(), " (not connected)");
    // The test owns this combo and deletes it itself.
    delete combo;
}

TEST_F(AudioSettingsTest, BusMixerColumnsAndTheirCalls)
{
    AppSettings settings;
    // "None" switches a bus off, while "default", "Enabled" and a device name switch it on. The
    // master column, M, stays enabled whatever bus C holds.
    const std::pair<std::string, bool> devices[] = {
        {"", false}, {"None", false}, {"default", true}, {"Enabled", true}, {"Null Output", true}};
    for (const auto& [device, enabled] : devices) {
        settings.audioOutputs.buses.C.device = device;
        EXPECT_EQ(busMixerEnabled(settings, 'C'), enabled) << device;
        EXPECT_TRUE(busMixerEnabled(settings, 'M'));
    }
    store.settings.audioOutputs.buses.A.device = "Enabled";
    std::unique_ptr<QWidget> page(buildBusMixerPage(*engine, key));
    // The faders are taken in the order found: index 1 is bus A, the one given a device above, and
    // index 2 is bus B.
    const auto faders = page->findChildren<VFader*>();
    ASSERT_EQ(faders.size(), 8);
    EXPECT_TRUE(faders[1]->isEnabled());
    EXPECT_FALSE(faders[2]->isEnabled()) << "bus B has no device";
    // One move has two effects to check: the named call, with the level written to one decimal,
    // and the send level stored on the input.
    Q_EMIT faders[1]->valueChanged(75);
    EXPECT_EQ(sent.back(), "SetVolumeBusMixer A,75.0");
    EXPECT_EQ(inputState().audio.busVolume.at("A"), 75);

    // The choice goes out by name, 3 as "Pink", but is stored as its number.
    sendTestSignal(*engine, 'H', 3);
    EXPECT_EQ(sent.back(), "AudioTestTone H,Pink");
    EXPECT_EQ(store.state.audio.headphonesTone, 3);
    sendTestSignal(*engine, 'M', 9);
    EXPECT_EQ(sent.back(), "AudioTestTone M,Beep");
    // Starts from the stored 3, so the warning colours are there at once. Refreshing to 0 must
    // clear the style as well as change the text.
    std::unique_ptr<QComboBox> combo(makeTestSignalCombo(*engine, 'H', "headphonesTone"));
    EXPECT_EQ(combo->currentText(), "Pink noise");
    EXPECT_EQ(combo->styleSheet(), "QComboBox{background:#8B6D00;color:#fff;}");
    refreshTestSignalCombo(combo.get(), 0);
    EXPECT_EQ(combo->currentText(), "Test signal: Off");
    EXPECT_TRUE(combo->styleSheet().isEmpty());
}

TEST_F(AudioSettingsTest, ColourMenuAndDialog)
{
    store.state.categoryNames = {"All", "News"};  // shorter than the colours
    QPushButton button("Colour");
    QStringList labels;
    // The menu runs its own event loop and showColourMenu returns after it closes, so the steps
    // inside it are queued first. Without them the call would wait for a user.
    QTimer::singleShot(50, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(popup, nullptr);
        for (const QAction* action : popup->actions())
            labels << action->text();
        popup->actions()[1]->trigger();
        // Triggering an action from code does not dismiss the menu, so it is closed explicitly.
        popup->close();
    });
    showColourMenu(store, "bus:C", &button);
    // Names are matched to colours by position. The second entry is labelled "News" and stores
    // #8B0000; the five colours after it have no name and show their codes.
    EXPECT_EQ(labels.join(","), "Default (green),News,#006400,#FF8C00,#800080,#0087FF,#191970,Other…");
    EXPECT_EQ(store.state.audio.buses.C.colour, "#8B0000");

    store.state.audio.buses.C.colour = "reddish";
    QColor offered;
    // The dialog blocks in the same way, so its steps are queued before it opens.
    QTimer::singleShot(50, [&] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Strip Colour");
        offered = dialog->currentColor();
        dialog->setCurrentColor(QColor("#12ab34"));
        dialog->accept();
    });
    pickStripColour(store, "bus:C", &button);
    EXPECT_EQ(offered, QColor("#006400")) << "an unreadable colour starts from the default";
    // The chosen colour is stored in upper case, although it was given in lower case.
    EXPECT_EQ(store.state.audio.buses.C.colour, "#12AB34");
    setStripColour(store, "master", "");
    EXPECT_TRUE(store.state.audio.master.colour.empty());
}

TEST(KnobScale, MapsTravelAndInput)
{
    const KnobScale attack{0.05, 250, 2, true};
    // On a logarithmic scale the middle of the travel is the geometric mean: √(0.05 × 250) =
    // 3.536, rounded to two decimals.
    EXPECT_DOUBLE_EQ(knobRounded(attack, knobValueAt(attack, 0.5)), 3.54);
    const KnobScale release{5, 2500, 0, true};
    // One wheel step is 2% of the travel. Over a range of 500 to 1 that is a factor of 500^0.02 =
    // 1.132, so 100 becomes 113.
    EXPECT_EQ(knobWheelValue(release, 100, 1), 113);
    const KnobScale threshold{-60, 0, 1, false};
    // The full travel takes 160 pixels, or 800 in fine mode. From the bottom, 160 fine pixels
    // cover a fifth of 60 dB, which gives -48. Results stop at the ends, as with -400 pixels from
    // the middle.
    EXPECT_EQ(knobDragValue(threshold, 0, 160, false), 0);
    EXPECT_EQ(knobDragValue(threshold, 0, 160, true), -48);
    EXPECT_EQ(knobDragValue(threshold, 0, 800, true), 0);
    EXPECT_EQ(knobDragValue(threshold, 0.5, -400, false), -60);
    // NaN falls back to the minimum.
    EXPECT_EQ(knobRounded(threshold, std::nan("")), -60);
    EXPECT_EQ(knobText(4, 1, ""), "4.0");
    EXPECT_EQ(knobText(10, 2, "ms"), "10.00 ms");

    // Ratios below 10 keep one decimal, 12 is shown whole, and 99.5 already reads as infinite.
    EXPECT_EQ(compressorRatioText(9.9), "9.9:1");
    EXPECT_EQ(compressorRatioText(4), "4.0:1");
    EXPECT_EQ(compressorRatioText(12), "12:1");
    EXPECT_EQ(compressorRatioText(99.5), "∞:1");
}

void sendMouse(QWidget* widget, QEvent::Type type, int y, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // In a Qt move event the button that changed is none, while the held buttons still include the
    // left one.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(33, y), widget->mapToGlobal(QPointF(33, y)), button, Qt::LeftButton, modifiers);
    QApplication::sendEvent(widget, &event);
}

TEST(ParamKnob, DragsWheelsAndResets)
{
    ParamKnob knob("Threshold", -60, 0, -10, "dB", 1, false);
    std::vector<double> values;
    QObject::connect(&knob, &ParamKnob::valueChanged, [&](double v) { values.push_back(v); });
    // Values set from code are limited to the range and stay silent, so loading a record cannot be
    // mistaken for an edit.
    knob.setValue(-75);
    EXPECT_EQ(knob.value(), -60);
    EXPECT_TRUE(values.empty()) << "setValue emits nothing";
    sendMouse(&knob, QEvent::MouseButtonPress, 200);
    sendMouse(&knob, QEvent::MouseMove, 120);
    // 80 pixels up is half of the 160-pixel travel, so -60 rises to -30.
    EXPECT_EQ(knob.value(), -30);
    sendMouse(&knob, QEvent::MouseMove, 0);
    EXPECT_EQ(knob.value(), 0) << "stops at the maximum";
    // The drag is measured from the press at 200, not from the last move: 160 pixels up in fine
    // mode is a fifth of the travel, giving -48, even though the knob had just reached 0.
    sendMouse(&knob, QEvent::MouseMove, 40, Qt::ShiftModifier);
    EXPECT_EQ(knob.value(), -60 + 60 * (160.0 / 800));
    QWheelEvent wheel(QPointF(33, 30), QPointF(33, 30), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&knob, &wheel);
    // One notch down takes 2% of 60 dB, or 1.2, off -48.
    EXPECT_NEAR(knob.value(), -49.2, 1e-9);
    values.clear();
    sendMouse(&knob, QEvent::MouseButtonDblClick, 30);
    EXPECT_EQ(values, std::vector<double>{-10});
    EXPECT_EQ(knob.valueText(), "-10.0 dB");
    EXPECT_EQ(knob.toolTip(), "Threshold (drag, mouse wheel, double-click resets)");
}

TEST(CompressorCurve, AutoGainAndRange)
{
    CompressorSettings s;
    s.threshold = -20;
    s.ratio = 4;
    s.autoMakeup = true;
    // Automatic makeup is half the reduction a full-scale signal would get: 20 × (1 - 1/4) / 2 =
    // 7.5.
    EXPECT_DOUBLE_EQ(compressorMakeupDb(s), 7.5);
    // -60 lies below the threshold, so makeup is the whole difference.
    EXPECT_DOUBLE_EQ(compressorCurve(s, -60), -60 + 7.5);
    s = {};
    s.threshold = -40;
    s.ratio = 100;
    s.range = 10;
    // Without the range limit a ratio of 100 would take 39.6 dB off a signal at 0. With it, no
    // input loses more than 10; the small tolerance covers rounding.
    for (double x = -60; x <= 0; x += 0.5)
        EXPECT_GE(compressorCurve(s, x), x - 10 - 1e-9) << x;
    EXPECT_NEAR(compressorCurve(s, 0), -10, 1e-9);
}

// The editors over a stored record: what the setter receives, and when.
struct StoredRecords {
    CompressorSettings compressor;
    GateSettings gate;
    int compressorWrites = 0;
    int gateWrites = 0;
    int gateReads = 0;

    // The callbacks capture this object, so it must outlive the editor; the tests declare it first
    // for that reason. The caller owns the returned editor.
    CompressorEditor* compressorEditor(std::shared_ptr<StripMeters> meters = {})
    {
        return new CompressorEditor([this] { return compressor; },
                                    [this](const CompressorSettings& s) {
                                        compressor = s;
                                        ++compressorWrites;
                                    },
                                    std::move(meters));
    }
    GateEditor* gateEditor(std::shared_ptr<StripMeters> meters = {})
    {
        return new GateEditor(
            [this] {
                ++gateReads;
                return gate;
            },
            [this](const GateSettings& s) {
                gate = s;
                ++gateWrites;
            },
            std::move(meters));
    }
};

TEST(CompressorEditor, LoadsWithoutWritingAndEditsFromTheStoredRecord)
{
    StoredRecords stored;
    stored.compressor.enabled = true;
    stored.compressor.autoMakeup = true;
    stored.compressor.style = "Opto";
    // Beyond the knob's 250 ms maximum. The knob can show just its limit, yet the stored 500 must
    // survive both loading and later edits to other fields.
    stored.compressor.attack = 500;
    std::unique_ptr<CompressorEditor> editor(stored.compressorEditor());
    EXPECT_EQ(stored.compressorWrites, 0) << "loading writes nothing";
    EXPECT_EQ(editor->knob("Attack")->valueText(), "250.00 ms");
    EXPECT_EQ(stored.compressor.attack, 500) << "the stored attack stays";
    // Automatic makeup sets the gain, so the manual knob is locked.
    EXPECT_FALSE(editor->knob("Gain")->isEnabled());
    EXPECT_EQ(editor->knob("Ratio")->valueText(), "1.0:1");

    stored.compressor.knee = 3;  // changed elsewhere while the editor is open
    editor->findChildren<QCheckBox*>()[0]->click();  // Enable Compressor off
    EXPECT_FALSE(stored.compressor.enabled);
    // A ratio of 1 would leave the signal unchanged, so switching on raises it to 4 in the record,
    // the knob and the graph alike.
    editor->findChildren<QCheckBox*>()[0]->click();  // on again, ratio 1
    EXPECT_EQ(stored.compressor.ratio, 4);
    EXPECT_EQ(editor->knob("Ratio")->valueText(), "4.0:1");
    EXPECT_EQ(editor->graph()->settings().ratio, 4);
    EXPECT_EQ(stored.compressor.knee, 3) << "each change starts from the stored record";
    EXPECT_EQ(stored.compressor.attack, 500);

    // Also changed behind the editor's back, so the toggles below have to read 2 from the record
    // and not reuse the 4 they last wrote.
    stored.compressor.ratio = 2;
    editor->findChildren<QCheckBox*>()[0]->click();
    editor->findChildren<QCheckBox*>()[0]->click();
    EXPECT_EQ(stored.compressor.ratio, 2) << "a ratio above 1 is kept";
    editor->findChildren<QComboBox*>()[0]->setCurrentText("Punch");
    EXPECT_EQ(stored.compressor.style, "Punch");
}

TEST(CompressorGraph, PaintsWithAndWithoutMeters)
{
    auto meters = std::make_shared<StripMeters>();
    // Filled evenly, so the result does not depend on where in the history the graph starts to
    // read.
    for (auto& v : meters->compressor.reductionHistory)
        v = 12.0f;
    meters->compressor.reductionDb = 12.0f;
    CompressorGraph graph;
    graph.resize(900, 300);
    CompressorSettings s;
    s.threshold = std::nan("");  // from a hostile file: no crash
    graph.setSettings(s);
    EXPECT_FALSE(graph.grab().isNull());
    // Meters can be attached after the graph has already painted without them.
    graph.setMeters(meters);
    graph.setSettings(CompressorSettings{});
    const QImage image = graph.grab().toImage();
    // The reduction bar at the right edge, 12 of 30 dB lit from the top.
    EXPECT_EQ(image.pixelColor(900 - 8, 12), QColor("#E53C3C"));
    // 90% of the way down the 276-pixel bar, well past the 40% that 12 of 30 dB lights, so this
    // pixel must show the background.
    EXPECT_EQ(image.pixelColor(900 - 8, 8 + int(276 * 0.9)), QColor("#0A0C0F"));
}

TEST(GateEditor, IndicatorFollowsTheGateAndReadsWithoutWriting)
{
    // A gate that is switched off shows grey whatever its gain.
    EXPECT_EQ(GateEditor::indicatorColour({}, 0.0f), "#3A4048");
    GateSettings on;
    on.enabled = true;
    // The gain is linear: 0.9 counts as open and green, 0.5 as closed and red.
    EXPECT_EQ(GateEditor::indicatorColour(on, 0.9f), "#2ECC40");
    EXPECT_EQ(GateEditor::indicatorColour(on, 0.5f), "#C0392B");

    StoredRecords stored;
    stored.gate.enabled = true;
    auto meters = std::make_shared<StripMeters>();
    meters->gateGain = 0.1f;
    std::unique_ptr<GateEditor> editor(stored.gateEditor(meters));
    EXPECT_EQ(stored.gateWrites, 0);
    // Called twice to show that repeated refreshes, as a timer would make, leave the record alone.
    editor->refreshIndicator();
    editor->refreshIndicator();
    EXPECT_EQ(stored.gateWrites, 0) << "the indicator only reads";
    EXPECT_TRUE(editor->indicator()->styleSheet().contains("#C0392B"));
    // Emitting the signal stands in for a drag. One change must lead to exactly one write.
    Q_EMIT editor->knob("Threshold")->valueChanged(-20);
    EXPECT_EQ(stored.gate.threshold, -20);
    EXPECT_EQ(stored.gateWrites, 1);

    StoredRecords bare;
    std::unique_ptr<GateEditor> withoutMeters(bare.gateEditor());
    const QString initial = withoutMeters->indicator()->styleSheet();
    // With no meters there is no gain to judge, so a refresh keeps the initial look.
    withoutMeters->refreshIndicator();
    EXPECT_EQ(withoutMeters->indicator()->styleSheet(), initial);
}

}  // namespace
}  // namespace kvn
