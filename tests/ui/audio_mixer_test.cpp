// The Audio Mixer panel, its strips, the Audio Engine window's lines and the
// Audio Bus Manager on an engine of their own (not started): layout and
// prefix keys, widths and rows, bus buttons and menus, collapse, solo and
// the calls the controls send.
#include "engine/engine.h"
#include "engine/engine_hooks.h"
#include "engine/input_list.h"
#include "engine/simulated_frame_clock.h"
#include "model/app_settings.h"
#include "model/function_call.h"
#include "model/input_source.h"
#include "model/json.h"
#include "model/production_state.h"
#include "model/store.h"
#include "ui/audiomixer/audio_bus_manager.h"
#include "ui/audiomixer/audio_engine_status.h"
#include "ui/audiomixer/audio_mixer.h"
#include "ui/audiomixer/mixer_prefs.h"
#include "ui/audiomixer/mixer_strip.h"
#include "ui/kit/audio_controls.h"
#include "ui/kit/buttons.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/labels.h"
#include "ui/kit/sliced_build.h"
#include "ui/windows/window.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include "model/input_kinds.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>

namespace kvn {
namespace {

// Fixture that gives each test a Store and an Engine of its own, driven by a simulated clock.
// Tests change the store through patches and then call changed(), so that mixers and windows catch
// up. A Strip made directly by a test has no mixer to update it, so the test calls build() once
// and refresh() after each change it wants to see.
class MixerTest : public ::testing::Test {
protected:
    MixerTest()
    {
        // Starts from an empty show, so that the counts, indexes and layout positions below depend
        // only on the inputs a test adds.
        store.state.inputs.clear();
        engine = std::make_unique<Engine>(store, std::make_unique<test::SimulatedFrameClock>());
        // Records each call the engine reports as function, input and value joined by single
        // spaces. A call without an input therefore keeps two spaces in a row, as in
        // "SetMasterVolume  100.0".
        engine->hooks().functionObservers.push_back([this](const FunctionCall& call) {
            sent.push_back(call.function() + " " + call.input() + " " + call.value());
        });
    }
    ~MixerTest() override
    {
        // Deleting one top-level window can take others in the list with it, so they are held as
        // QPointers that turn null. This body runs before the members are destroyed, so the
        // widgets go while the engine and store they use still exist.
        QList<QPointer<QWidget>> windows;
        for (QWidget* window : QApplication::topLevelWidgets())
            windows << window;
        for (const QPointer<QWidget>& window : windows)
            if (window && (window->windowTitle().startsWith("Audio") || window->inherits("QMenu")))
                delete window;
    }
    // Adds an input through the engine and then marks it as having audio, which the mixer requires
    // before it gives an input a strip. Returns the key, which is also the name of the input's
    // strip.
    std::string addSound(const std::string& title, int category = 0)
    {
        const std::string key = engine->inputList().addInput("Colour", InputSource{}, title, {}).key;
        store.patch(
            [&](ProductionState&) {
                InputState* input = store.inputByKey(key);
                input->hasAudio = true;
                input->category = category;
            },
            true);
        return key;
    }
    // Gives a bus an output device through a settings patch. The device "None" takes the output
    // away again, and a letter that is no bus falls back to bus A.
    void route(char letter, const std::string& device = "Null Output")
    {
        store.patchSettings(
            [&](AppSettings& s) { s.audioOutputs.output(AudioBusId::busFromLetterOrA(letter)).device = device; });
    }
    // The store's change handled, and every strip the mixers build a slice
    // at a time built.
    void changed()
    {
        // The second pass picks up work that handlers of the first one queued for a later turn.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // The mixers are gathered before any waiting, because qWaitFor runs events and a mixer may
        // be deleted meanwhile. A pointer that has turned null counts as finished. A failed ASSERT
        // here leaves only this helper, not the test that called it.
        std::vector<QPointer<AudioMixer>> mixers;
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* mixer = qobject_cast<AudioMixer*>(widget))
                mixers.emplace_back(mixer);
        for (const QPointer<AudioMixer>& mixer : mixers)
            ASSERT_TRUE(QTest::qWaitFor([&] { return !mixer || !mixer->building(); }));
    }
    // Names in the mixer's own strip order: the Master is "M", a bus strip has its letter and an
    // input strip its key.
    static std::vector<std::string> stripNames(const AudioMixer& mixer)
    {
        std::vector<std::string> names;
        for (const Strip* strip : mixer.strips())
            names.push_back(strip->name());
        return names;
    }
    // Everything in the flow layout from first to last, section headings included. Callers cast by
    // position, so the expected order must hold before an item is used as a VTab or a Strip.
    static std::vector<QWidget*> flowWidgets(const AudioMixer& mixer)
    {
        std::vector<QWidget*> widgets;
        for (int i = 0; i < mixer.flow()->count(); ++i)
            widgets.push_back(mixer.flow()->itemAt(i)->widget());
        return widgets;
    }
    // Returns null when there is no such strip. Tests compare the returned pointers to tell a
    // strip that was kept from one that was built again.
    Strip* stripOf(const AudioMixer& mixer, const std::string& name)
    {
        for (Strip* strip : mixer.strips())
            if (strip->name() == name)
                return strip;
        return nullptr;
    }
    // The entries of the popup menu `open` shows, then closes it.
    static QStringList menuEntries(const std::function<void()>& open)
    {
        // The menu blocks inside open() until it is closed, so the reader has to be queued first.
        // The timer fires in the menu's own event loop, copies the entries and closes it, which
        // lets open() return. Checked entries get a "*" and separators become "-". If no menu
        // appears the list stays empty.
        QStringList entries;
        QTimer::singleShot(0, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* action : menu->actions())
                    entries << (action->isSeparator() ? QStringLiteral("-")
                                                      : action->text() + (action->isChecked() ? "*" : ""));
                menu->close();
            }
        });
        open();
        return entries;
    }

    // Declared before the engine that is built on it, so it is constructed first and destroyed
    // last.
    Store store;
    std::unique_ptr<Engine> engine;
    std::vector<std::string> sent;
};

TEST_F(MixerTest, SectionsInOrderAndThePreferredWidths)
{
    route('A');
    const std::string a = addSound("Tone A"), b = addSound("Tone B"), c = addSound("Tone C");
    addSound("Silent");
    // "Silent" was added last, so back() is that input. Without audio it gets no strip, and
    // neither does "Hidden", which has audio but is switched out of the mixer. That leaves seven
    // widgets: two headings, the Master, bus A and three inputs.
    store.patch([&](ProductionState& show) { show.inputs.back().hasAudio = false; }, true);
    const std::string hidden = addSound("Hidden");
    store.patch([&](ProductionState&) { store.inputByKey(hidden)->audio.visibleInMixer = false; }, true);

    AudioMixer docked(*engine, false, nullptr);
    const std::vector<QWidget*> flow = flowWidgets(docked);
    ASSERT_EQ(flow.size(), 7u);
    EXPECT_EQ(static_cast<VTab*>(flow[0])->text, "OUTPUTS");
    EXPECT_EQ(static_cast<Strip*>(flow[1])->kind(), Strip::Kind::Master);
    EXPECT_EQ(static_cast<Strip*>(flow[2])->name(), "A");
    EXPECT_EQ(static_cast<VTab*>(flow[3])->text, "INPUTS");
    EXPECT_EQ(static_cast<Strip*>(flow[4])->name(), a);
    EXPECT_EQ(static_cast<Strip*>(flow[5])->name(), b);
    EXPECT_EQ(static_cast<Strip*>(flow[6])->name(), c);
    for (QWidget* strip : {flow[1], flow[4]})
        EXPECT_EQ(strip->size(), QSize(106, 168));
    EXPECT_EQ(flow[0]->size(), QSize(20, 168));

    const int bar = docked.scrollArea()->verticalScrollBar()->sizeHint().width();
    // Five strips of 106, two headings of 20 and the six gaps of 3 between seven widgets make 588.
    // The scroll bar's width and a fixed 30 come on top, so a bar of 17 gives 635. The bar depends
    // on the widget style, hence the condition on the exact figure.
    EXPECT_EQ(docked.preferredWidth(), 5 * 106 + 2 * 20 + 6 * 3 + bar + 30);
    if (bar == 17)
        EXPECT_EQ(docked.preferredWidth(), 635);
    AudioMixer detached(*engine, true, nullptr);
    EXPECT_EQ(detached.preferredWidth(), docked.preferredWidth() - 24);

    // The signal follows a change of the strips.
    int announced = 0;
    // Keeps the last announced width. Taking bus A's device away removes its strip and one gap, so
    // the sum has four strips and five gaps.
    QObject::connect(&docked, &AudioMixer::preferredWidthChanged, [&](int width) { announced = width; });
    route('A', "None");
    changed();
    EXPECT_EQ(announced, docked.preferredWidth());
    EXPECT_EQ(announced, 4 * 106 + 2 * 20 + 5 * 3 + bar + 30);
}

TEST_F(MixerTest, OutputsHiddenWrapsAt300)
{
    for (const char* title : {"1", "2", "3"})
        addSound(title);
    AudioMixer mixer(*engine, true, nullptr);
    // Hiding the outputs removes the Master's strip but leaves the section's heading, now
    // collapsed, as the way to bring it back. Two headings and three inputs make five widgets.
    mixer.toggleOutputs();
    changed();
    const std::vector<QWidget*> flow = flowWidgets(mixer);
    ASSERT_EQ(flow.size(), 5u);
    EXPECT_FALSE(static_cast<VTab*>(flow[0])->expanded);
    EXPECT_EQ(flow[0]->toolTip(), "Show the output strips");
    EXPECT_EQ(static_cast<VTab*>(flow[1])->text, "INPUTS");

    mixer.show();
    QWidget* viewport = mixer.scrollArea()->viewport();
    // The window is wider than its viewport by an amount that can change as the layout settles,
    // for instance when a scroll bar appears. Each pass corrects by the remaining difference, and
    // three tries bound the loop.
    for (int i = 0; i < 3 && viewport->width() != 300; ++i) {
        mixer.resize(mixer.width() + 300 - viewport->width(), 600);
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(viewport->width(), 300);
    std::vector<QPoint> at;
    for (QWidget* widget : flow)
        at.push_back(widget->pos());
    // Headings are 20 wide and strips 106, with gaps of 3, giving x at 0, 23, 46 and 155. The next
    // strip would start at 264 and end at 370, past 300, so it wraps to x 0 at y 168 + 3 = 171.
    EXPECT_EQ(at, (std::vector<QPoint>{{0, 0}, {23, 0}, {46, 0}, {155, 0}, {0, 171}}));
    EXPECT_EQ(mixer.container()->minimumHeight(), 2 * 168 + 3);
}

TEST_F(MixerTest, KeysRebuildOnlyWhatChanged)
{
    const std::string a = addSound("A"), b = addSound("B");
    AudioMixer mixer(*engine, false, nullptr);
    // These pointers stand for identity: as long as stripOf returns the same address, the strip
    // was updated in place and not built again.
    Strip* stripA = stripOf(mixer, a);
    Strip* stripB = stripOf(mixer, b);
    // The key covers what decides the set and shape of the strips. A volume change leaves it
    // equal, while another input makes it differ.
    const QString key = mixer.layoutKey();
    EXPECT_EQ(mixer.prefixKey(), "OI-Compact168-------");

    // A fader move is a comparison of two keys.
    store.patch([&](ProductionState&) { store.inputByKey(a)->audio.volume = 40; }, true);
    changed();
    EXPECT_EQ(mixer.layoutKey(), key);
    EXPECT_EQ(stripOf(mixer, a), stripA);
    EXPECT_EQ(stripA->fader->value(), 40);

    // A setting no strip shows (the recent presets, at every open) keeps
    // every strip, the Master's too; one the strips show reaches them.
    Strip* master = stripOf(mixer, "M");
    store.patchSettings([](AppSettings& s) { s.recentPresets = {"/shows/Other.kavr"}; });
    changed();
    EXPECT_EQ(stripOf(mixer, a), stripA);
    EXPECT_EQ(stripOf(mixer, "M"), master);
    // The wheel setting has to reach strips that already exist, so it is read from the old
    // pointers without looking the strips up again.
    store.patchSettings([](AppSettings& s) { s.audio.disableScroll = true; });
    changed();
    EXPECT_FALSE(stripA->fader->wheelEnabled);
    EXPECT_FALSE(master->fader->wheelEnabled);
    // Another input is one more strip; the others stay.
    const std::string c = addSound("C");
    changed();
    EXPECT_NE(mixer.layoutKey(), key);
    EXPECT_EQ(stripOf(mixer, a), stripA);
    EXPECT_EQ(stripOf(mixer, "M"), master);
    ASSERT_NE(stripOf(mixer, c), nullptr);
    // Drops the input just added, so the steps that follow work with the first two only.
    store.patch([&](ProductionState& s) { s.inputs.pop_back(); }, true);
    changed();
    // A bus routed to a device, or "Show all Bus Buttons", keeps every strip
    // (their bus buttons follow): only bus A's strip is new.
    route('A', "Enabled");
    store.patchSettings([](AppSettings& s) { s.audioOutputs.showAllBusButtons = true; });
    changed();
    EXPECT_EQ(stripOf(mixer, a), stripA);
    EXPECT_EQ(stripOf(mixer, "M"), master);
    ASSERT_NE(stripOf(mixer, "A"), nullptr);
    EXPECT_EQ(stripA->busButtons.size(), 2u);  // M and A
    route('A', "None");
    store.patchSettings([](AppSettings& s) { s.audioOutputs.showAllBusButtons = false; });
    changed();
    EXPECT_EQ(stripOf(mixer, a), stripA);
    EXPECT_EQ(stripOf(mixer, "A"), nullptr);

    // Collapsing B keeps A; collapsing the Master keeps A too.
    store.patch([&](ProductionState&) { store.inputByKey(b)->audio.stripCollapsed = true; }, true);
    changed();
    EXPECT_EQ(stripOf(mixer, a), stripA);
    ASSERT_NE(stripOf(mixer, b), nullptr);
    EXPECT_TRUE(stripOf(mixer, b)->collapsed());
    EXPECT_EQ(stripOf(mixer, b)->size(), QSize(16, 168));
    setMixerPref(store, "collapsed", Json{{"M", true}});
    changed();
    EXPECT_EQ(stripOf(mixer, a), stripA);
    EXPECT_TRUE(stripOf(mixer, "M")->collapsed());
    // With both collapsed, the key ends in the last input's key followed by "c" and then "Mc".
    EXPECT_TRUE(mixer.layoutKey().endsWith("|" + QString::fromStdString(b) + "cMc"));

    // A size change rebuilds every strip.
    setMixerStripSize(store, "Large");
    changed();
    EXPECT_NE(stripOf(mixer, a), stripA);
    // The Large figures equal the Compact ones times 1.35, rounded: 106 gives 143, 168 gives 227,
    // a collapsed 16 gives 22 and a heading's 20 gives 27.
    EXPECT_EQ(stripOf(mixer, a)->size(), QSize(143, 227));
    EXPECT_EQ(stripOf(mixer, b)->size(), QSize(22, 227));
    EXPECT_EQ(flowWidgets(mixer)[0]->size(), QSize(27, 227));
    EXPECT_EQ(stripOf(mixer, a)->tableButtons.front().second->size(), QSize(27, 27));

    // "Restore all collapsed strips" clears both kinds; an unknown size is Compact.
    setMixerPref(store, "collapsed", Json::object());
    store.patch([](ProductionState& show) { for (InputState& i : show.inputs) i.audio.stripCollapsed = false; }, true);
    setMixerStripSize(store, "Huge");
    changed();
    // The unknown name stays stored as it is. Only the size taken from it falls back, which the
    // Compact strip below shows.
    EXPECT_EQ(mixerStripSize(store.settings), "Huge");
    EXPECT_EQ(stripOf(mixer, b)->size(), QSize(106, 168));
    EXPECT_FALSE(stripOf(mixer, "M")->collapsed());
}

TEST_F(MixerTest, HostilePreferencesReadAsDefaults)
{
    struct Case {
        const char* ext;
        QString size;
        bool masterCollapsed;
    };
    // Each row spoils a different level: the whole value, the collapsed map, the flag inside it or
    // the size. A bad field falls back alone, so in the fourth row the size 7 reads as Compact
    // while the valid flag beside it still counts. The number 1 is not accepted as true.
    const Case cases[] = {
        {R"({"audioMixer":[1,2]})", "Compact", false},
        {R"({"audioMixer":{"collapsed":"M"}})", "Compact", false},
        {R"({"audioMixer":{"collapsed":{"M":1}}})", "Compact", false},
        {R"({"audioMixer":{"stripSize":7,"collapsed":{"M":true}}})", "Compact", true},
        {R"({"audioMixer":"Large"})", "Compact", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        // Written straight into the settings without a patch, since only the reading functions are
        // tested here and no widget has to follow.
        store.settings.ext = JsonValue(parseJson(c.ext));
        EXPECT_EQ(mixerStripSize(store.settings), c.size);
        EXPECT_EQ(stripCollapsedPref(store.settings, "M"), c.masterCollapsed);
        EXPECT_TRUE(mixerPrefs(store.settings).is_object());
    }
    // Writing a preference over an array makes an object again.
    store.settings.ext = JsonValue(parseJson(R"({"audioMixer":[1]})"));
    setMixerPref(store, "stripSize", Json("Large"));
    EXPECT_EQ(mixerStripSize(store.settings), "Large");

    for (const std::string device : {"", "None"}) {
        route('C', device);
        EXPECT_FALSE(busHasOutput(store.settings, 'C')) << device;
    }
    route('C', "Enabled");
    EXPECT_TRUE(busHasOutput(store.settings, 'C'));
    // X falls back to bus A, which this test never routes, so the answer is false.
    EXPECT_FALSE(busHasOutput(store.settings, 'X')) << "any other letter reads bus A";
}

TEST_F(MixerTest, BusButtonsRowsAndMenu)
{
    const std::string key = addSound("Tone");
    // Lists the button texts in order, with a "*" after each one that is on.
    const auto buttons = [&](Strip& strip) {
        QStringList letters;
        for (Btn* button : strip.busButtons)
            letters << button->text() + (button->on ? "*" : "");
        return letters.join(",");
    };
    Strip strip(nullptr, *engine, Strip::Kind::Input, key, 1.0);
    strip.build();
    strip.refresh();
    EXPECT_EQ(buttons(strip), "Master*");  // its name, not a letter read as Mute
    EXPECT_GT(strip.busButtons[0]->width(), 20);
    // A bus gets a button when it has an output, even if the input is not a member of it.
    // Membership alone is enough too: B is never routed here, yet it appears as soon as the input
    // joins it.
    route('A');
    strip.refresh();
    EXPECT_EQ(buttons(strip), "Master*,A");
    EXPECT_EQ(strip.busButtons[1]->toolTip(), "Bus A. Right-click for buses C-G");
    store.patch([&](ProductionState&) { store.inputByKey(key)->audio.buses.B = true; }, true);
    strip.refresh();
    EXPECT_EQ(buttons(strip), "Master*,A,B*");
    // The strip is never shown, so its layout has to be activated by hand before positions can be
    // read. Since right() is the last pixel inside a widget, the limit is the row's width minus
    // one.
    strip.busRow->layout()->activate();
    EXPECT_LE(strip.busButtons[2]->geometry().right(), strip.busRow->width() - 1) << "the three fit the strip's row";

    // The C-G menu: routed or member buses, with their names.
    route('D');
    store.state.audio.buses.D.name = "Stage";
    // F is listed for its membership, hence the "*", and D for its device. C, E and G have neither
    // yet, and A and B already have buttons of their own.
    store.patch([&](ProductionState&) { store.inputByKey(key)->audio.buses.F = true; }, true);
    EXPECT_EQ(menuEntries([&] { strip.busMenu(strip.busButtons[1]); }),
              (QStringList{"Bus D (Stage)", "Bus F*", "-", "Show all Bus Buttons"}));

    // Show all with four routed buses: two rows in a four-column grid.
    route('E');
    route('G');
    store.patchSettings([](AppSettings& s) { s.audioOutputs.showAllBusButtons = true; });
    // A, D, E and G now have outputs. The grid has cells of 20 by 14 with gaps of 2, so two rows
    // take 14 + 2 + 14 = 30. The Master spans two cells, 20 + 2 + 20 = 42, and with A and B it
    // fills the first row, leaving D, E, F and G for the second.
    EXPECT_TRUE(twoRowBusButtons(store.settings));
    Strip two(nullptr, *engine, Strip::Kind::Input, key, 1.0);
    two.build();
    two.refresh();
    EXPECT_EQ(two.busRow->height(), 30);
    EXPECT_EQ(buttons(two), "Master*,A,B*,D,E,F*,G");
    two.busRow->layout()->activate();
    EXPECT_EQ(two.busButtons[3]->pos().y(), two.busButtons[0]->pos().y() + 14 + 2) << "D starts the second row";
    EXPECT_EQ(two.busButtons[3]->pos().x(), two.busButtons[0]->pos().x());
    EXPECT_EQ(two.busButtons[1]->toolTip(), "Bus A");
    EXPECT_EQ(two.busButtons[0]->size(), QSize(42, 14)) << "the Master over two cells";
    EXPECT_EQ(two.busButtons[1]->size(), QSize(20, 14));

    // The buttons survive refreshes while their set is the same, and call AudioBus.
    Btn* first = two.busButtons[0];
    two.refresh();
    EXPECT_EQ(two.busButtons[0], first);
    two.busButtons[3]->click();
    EXPECT_EQ(sent.back(), "AudioBus " + key + " D");
    EXPECT_TRUE(store.inputByKey(key)->audio.buses.D);

    // All seven buses shown fill the grid: the Master keeps one cell, and its letter.
    route('C');
    Strip all(nullptr, *engine, Strip::Kind::Input, key, 1.0);
    all.build();
    all.refresh();
    EXPECT_EQ(buttons(all), "M*,A,B*,C,D*,E,F*,G");
    EXPECT_EQ(all.busButtons[0]->toolTip(), "Master");
}

TEST_F(MixerTest, ControlsSendTheirCallsAndSoloIsExclusive)
{
    const std::string a = addSound("A"), b = addSound("B"), c = addSound("C");
    Strip strip(nullptr, *engine, Strip::Kind::Input, a, 1.0);
    strip.build();
    strip.refresh();
    // The call carries one decimal, and the store ends up with the rounded 73.5 rather than 73.46.
    // Balance is sent with two decimals, so -0.256 becomes -0.26.
    Q_EMIT strip.fader->valueChanged(73.46);
    EXPECT_EQ(sent.back(), "SetVolume " + a + " 73.5");
    EXPECT_EQ(store.inputByKey(a)->audio.volume, 73.5);
    Q_EMIT strip.balance->valueChanged(-0.256);
    EXPECT_EQ(sent.back(), "SetBalance " + a + " -0.26");
    Strip master(nullptr, *engine, Strip::Kind::Master, "M", 1.0);
    master.build();
    Q_EMIT master.fader->valueChanged(100);
    EXPECT_EQ(sent.back(), "SetMasterVolume  100.0");
    // A bus strip puts its letter into the function's name and sends no input.
    Strip busC(nullptr, *engine, Strip::Kind::Bus, "C", 1.0);
    busC.build();
    Q_EMIT busC.fader->valueChanged(50);
    EXPECT_EQ(sent.back(), "SetBusCVolume  50.0");

    // Solo: right clicks add, a left click leaves only that input (or none).
    Btn* solo = strip.tableButtons[1].second;
    EXPECT_EQ(solo->text(), "S");
    Strip stripB(nullptr, *engine, Strip::Kind::Input, b, 1.0);
    stripB.build();
    Q_EMIT stripB.tableButtons[1].second->rightClicked();
    Strip stripC(nullptr, *engine, Strip::Kind::Input, c, 1.0);
    stripC.build();
    Q_EMIT stripC.tableButtons[1].second->rightClicked();
    // A soloed bus is set up as well, because a left click on an input's solo must clear bus solos
    // along with those of other inputs.
    store.state.audio.buses.B.solo = true;
    const auto soloed = [&] {
        std::string out;
        for (const InputState& input : store.state.inputs)
            out += input.audio.solo ? "1" : "0";
        return out;
    };
    // Digits follow the show's order. The right clicks gave "011"; a left click on the first input
    // turns that into "100", and a second one, with only that input soloed, into "000".
    EXPECT_EQ(soloed(), "011");
    solo->click();
    EXPECT_EQ(soloed(), "100");
    EXPECT_FALSE(store.state.audio.buses.B.solo);
    solo->click();
    EXPECT_EQ(soloed(), "000");

    // The speaker shows the mute, the solo tooltip the solo mode.
    store.patch([&](ProductionState&) { store.inputByKey(a)->audio.soloPfl = true; }, true);
    strip.refresh();
    EXPECT_TRUE(solo->toolTip().startsWith("Solo (PFL): listen"));
    Btn* speaker = strip.tableButtons[3].second;
    EXPECT_TRUE(speaker->on);
    speaker->click();
    EXPECT_EQ(sent.back(), "Audio " + a + " ");
    strip.refresh();
    EXPECT_FALSE(speaker->on);
}

TEST_F(MixerTest, HeadersCollapsedColoursAndAGoneInput)
{
    store.state.audio.buses.B.delayMs = 120;
    store.state.audio.buses.B.name = "Stage";
    Strip bus(nullptr, *engine, Strip::Kind::Bus, "B", 1.0);
    bus.build();
    bus.refresh();
    EXPECT_EQ(bus.nameLabel->toolTip(), "B Stage\nDelay 120 ms (Audio Settings ▸ General)\nRight-click to collapse");
    EXPECT_EQ(bus.colour(), "#006400");
    EXPECT_EQ(bus.collapsedTextColour(), QColor("#5FD35F"));
    // The collapsed text colour is worked out from the store on each request, so it changes at
    // once. The label's style sheet is set by refresh(), so it is checked only after one.
    store.state.audio.buses.B.colour = "#204080";
    EXPECT_EQ(bus.collapsedTextColour(), QColor("#204080").lighter(150));
    bus.refresh();
    EXPECT_TRUE(bus.nameLabel->styleSheet().startsWith("background:#204080;"));

    // A collapsed Master paints its name in the lightened green; a right
    // click on it writes the preference.
    setMixerPref(store, "collapsed", Json{{"M", true}});
    Strip master(nullptr, *engine, Strip::Kind::Master, "M", 1.0);
    master.build();
    EXPECT_EQ(master.size(), QSize(16, 168));
    const QImage image = master.grab().toImage();
    // Text pixels are the pen blended with black: #5FD35F at some strength.
    int green = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            // Measures how strongly the pen covers the pixel, from its green. At green 169 the
            // share is 169 / 211, about 0.80, so red and blue should both be near 0.80 * 95 = 76
            // and may differ by less than 8. Pixels with green up to 120 are left out as too
            // faint, which makes the count less dependent on font smoothing.
            const double t = p.green() / double(0xD3);
            green += p.green() > 120 && std::abs(p.red() - 0x5F * t) < 8 && std::abs(p.blue() - 0x5F * t) < 8;
        }
    EXPECT_GT(green, 10);
    // The event is sent directly to the strip, so no window has to be shown. Expanding stores
    // false under "M" instead of removing the entry, as the last check of this step confirms.
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(8, 100), QPointF(8, 100), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&master, &right);
    EXPECT_FALSE(stripCollapsedPref(store.settings, "M"));
    EXPECT_TRUE(mixerPrefs(store.settings).at("collapsed").at("M") == false);

    // A right click on an expanded strip's fader neither collapses it nor
    // reaches the panel's menu.
    const std::string kept = addSound("Kept");
    Strip expanded(nullptr, *engine, Strip::Kind::Input, kept, 1.0);
    expanded.build();
    expanded.refresh();
    const QPoint onFader = expanded.fader->geometry().center() + QPoint(0, 20);
    QMouseEvent faderRight(QEvent::MouseButtonPress, onFader, onFader, Qt::RightButton, Qt::RightButton,
                           Qt::NoModifier);
    QApplication::sendEvent(expanded.fader, &faderRight);
    // Qt passes an ignored context menu event on to the parent widget. An accepted event therefore
    // means it stopped before it could reach a panel around the strip.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, onFader);
    QApplication::sendEvent(expanded.fader, &menu);
    EXPECT_TRUE(menu.isAccepted()) << "the strip takes the menu event";
    EXPECT_FALSE(store.inputByKey(kept)->audio.stripCollapsed);

    // An input strip whose input is gone does nothing and reads silence.
    const std::string key = addSound("Gone");
    Strip strip(nullptr, *engine, Strip::Kind::Input, key, 1.0);
    strip.build();
    strip.refresh();
    store.patch([](ProductionState& show) { show.inputs.clear(); }, true);
    // The store's revision moves with a change, so an equal value at the end proves that none of
    // the actions below wrote anything.
    const auto revision = store.revision();
    strip.refresh();
    // Must return without opening a menu: nothing is queued to close one here, so a popup would
    // hang the test.
    strip.busMenu(strip.busButtons[0]);
    QMouseEvent header(QEvent::MouseButtonPress, QPointF(50, 8), QPointF(50, 8), Qt::RightButton, Qt::RightButton,
                       Qt::NoModifier);
    QApplication::sendEvent(&strip, &header);
    Q_EMIT strip.fader->valueChanged(20);
    strip.tableButtons[1].second->click();
    EXPECT_EQ(store.revision(), revision);
    EXPECT_EQ(strip.levels(), StereoLevel{});
    EXPECT_EQ(strip.displayName(), "");
}

TEST_F(MixerTest, AnUnknownSizeChecksNoSizeAndADraggedFaderOutlivesItsInput)
{
    const std::string key = addSound("Tone");
    setMixerStripSize(store, "Huge");
    AudioMixer mixer(*engine, true, nullptr);
    mixer.resize(600, 300);
    mixer.show();
    QStringList sizes;
    // The sizes are the submenu of the panel menu's first entry. The reader is queued before the
    // event is sent, because the menu blocks until closed. With "Huge" stored, neither size
    // carries a check mark.
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions().front()->menu()->actions())
                sizes << action->text() + (action->isChecked() ? "*" : "");
            menu->close();
        }
    });
    // Two headings, the Master and one input take about 261 by 168 pixels, so this point lies on
    // the panel's background and not on a strip.
    QContextMenuEvent background(QContextMenuEvent::Mouse, QPoint(590, 290), mixer.mapToGlobal(QPoint(590, 290)));
    QApplication::sendEvent(&mixer, &background);
    EXPECT_EQ(sizes, (QStringList{"Compact (vMix)", "Large"}));
    EXPECT_EQ(stripOf(mixer, key)->size(), QSize(106, 168));

    // The input goes while its fader is held: the strip is dropped, the
    // fader's last moves change nothing and nothing breaks.
    QPointer<VFader> fader = stripOf(mixer, key)->fader;
    QCoreApplication::processEvents();
    const QPoint handle(fader->width() / 2, 6);
    QMouseEvent press(QEvent::MouseButtonPress, handle, handle, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(fader, &press);
    // No changed() yet: the mixer has not handled the patch, so the strip and its held fader still
    // exist while their input is already gone. The move below falls into exactly that gap.
    store.patch([](ProductionState& show) { show.inputs.clear(); }, true);
    const auto revision = store.revision();
    const QPoint lower(fader->width() / 2, 40);
    QMouseEvent move(QEvent::MouseMove, lower, lower, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(fader, &move);
    EXPECT_LT(fader->value(), 100) << "the drag moved the fader";
    EXPECT_EQ(store.revision(), revision);
    changed();
    EXPECT_EQ(stripOf(mixer, key), nullptr);
    // Processing events by hand does not reliably run deleteLater(), so the deferred deletions are
    // delivered explicitly before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(fader) << "the dropped strip is deleted";
}

TEST_F(MixerTest, TwoHundredInputs)
{
    for (int i = 0; i < 200; ++i)
        addSound("In " + std::to_string(i));
    AudioMixer mixer(*engine, false, nullptr);
    // Checked right after construction without any event turn: the first build makes every strip
    // at once, here 200 inputs and the Master.
    EXPECT_EQ(mixer.strips().size(), 201u);
    store.patch([](ProductionState& show) { show.inputs.erase(show.inputs.begin() + 10); }, true);
    changed();
    EXPECT_EQ(mixer.strips().size(), 200u);
}

TEST_F(MixerTest, AShowChangeKeepsTheStripsOfInputsThatStayAndBuildsTheRestASliceATurn)
{
    std::vector<std::string> first;
    for (int i = 1; i <= 5; ++i)
        first.push_back(addSound("In " + std::to_string(i)));
    // Copies of the five inputs, so that a case can bring back an input after another show has
    // dropped it.
    std::map<std::string, InputState> made;
    for (const InputState& input : store.state.inputs)
        made[input.key] = input;
    // Replaces the whole input list in one patch, numbering from 1 in the order of the keys. A key
    // not among the first five gets a copy of the first input under the new key.
    const auto showOf = [&](const std::vector<std::string>& keys) {
        store.patch(
            [&](ProductionState& show) {
                show.inputs.clear();
                for (const std::string& key : keys) {
                    InputState input = made.contains(key) ? made[key] : made[first[0]];
                    input.key = key;
                    input.number = int(show.inputs.size()) + 1;
                    show.inputs.push_back(std::move(input));
                }
            },
            true);
    };
    const std::string &a = first[0], &b = first[1], &c = first[2], &d = first[3], &e = first[4];
    struct Case {
        const char* what;
        std::vector<std::string> keys;
    };
    // The cases need 0, 2, 0, 0 and 6 new strips in turn, so they cover reuse, removal, reordering
    // and building a whole new set.
    const Case cases[] = {
        {"the same show again", first},
        {"inputs added", {a, "x1", b, c, d, e, "x2"}},
        {"inputs removed", {a, c, e}},
        {"inputs reordered", {e, c, a, d, b}},
        {"another show", {"x1", "x2", "x3", "x4", "x5", "x6"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        showOf(first);
        AudioMixer mixer(*engine, false, nullptr);
        ASSERT_EQ(mixer.strips().size(), 6u) << "the first build is whole";
        std::map<std::string, QPointer<Strip>> before;
        for (Strip* strip : mixer.strips())
            before[strip->name()] = strip;
        // One strip a slice with a generous time budget, so the count alone ends a slice and the
        // half-built state does not depend on the machine's speed.
        mixer.setSliceLimits({.budgetMs = 1000, .most = 1});

        showOf(k.keys);
        // A volume set before the input's strip exists shows once it is built.
        store.patch([&](ProductionState&) { store.inputByKey(k.keys.back())->audio.volume = 37; }, true);
        // Called directly, before any event runs, so the checks that follow see the mixer before a
        // later slice has added anything.
        mixer.rebuild();
        // At once: the Master (made again) and the kept strips in the
        // show's order; a few new ones are built at once too, more wait.
        std::vector<std::string> kept{"M"};
        for (const std::string& key : k.keys)
            if (made.contains(key))
                kept.push_back(key);
        // The left side is the number of strips still to be made: for "inputs added" 7 + 1 - 6 =
        // 2, for "another show" 6 + 1 - 1 = 6. Above the limit only the kept strips may be there
        // yet; otherwise the set must be complete already.
        if (k.keys.size() + 1 - kept.size() > SlicedBuild::kAtOnce)
            EXPECT_EQ(stripNames(mixer), kept);
        else
            EXPECT_EQ(stripNames(mixer).size(), k.keys.size() + 1);

        changed();
        std::vector<std::string> names{"M"};
        names.insert(names.end(), k.keys.begin(), k.keys.end());
        EXPECT_EQ(stripNames(mixer), names);
        const std::vector<QWidget*> widgets = flowWidgets(mixer);
        // The three extra widgets are two headings and the Master. Input i therefore sits at i + 3
        // in the flow, but at i + 1 in strips(), which leaves the headings out.
        ASSERT_EQ(widgets.size(), k.keys.size() + 3);
        EXPECT_TRUE(qobject_cast<VTab*>(widgets[0]) && qobject_cast<VTab*>(widgets[2]));
        for (std::size_t i = 0; i < k.keys.size(); ++i) {
            EXPECT_EQ(widgets[i + 3], mixer.strips()[i + 1]);
            if (before.contains(k.keys[i]))
                EXPECT_EQ(mixer.strips()[i + 1], before[k.keys[i]].data()) << "the strip of " << k.keys[i] << " stays";
        }
        EXPECT_EQ(stripOf(mixer, k.keys.back())->fader->value(), 37);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A strip must be deleted exactly when its key is missing from the new show; for "inputs
        // removed" those are the second and fourth inputs. The Master is skipped because a rebuild
        // replaces it.
        for (const auto& [name, strip] : before)
            if (name != "M")
                EXPECT_EQ(strip.isNull(), std::find(k.keys.begin(), k.keys.end(), name) == k.keys.end()) << name;
    }
}

TEST(AudioEngineStatus, LinesArePaddedAndNeverCut)
{
    // A heading, the mixer's line and one line for each device; without devices two lines remain.
    // Byte order puts the capital "A" before "master". The long name overruns its column and
    // pushes its number to the right instead of being shortened.
    const QStringList lines = audioEngineLines(1234, 3, {{"master", 7}, {"A very long device name", 12}});
    ASSERT_EQ(lines.size(), 4);  // devices in byte order
    EXPECT_EQ(lines[0], "Name                 Blocks Underruns");
    EXPECT_EQ(lines[1], "Mixer                  1234 3");
    EXPECT_EQ(lines[2], "A very long device name              12");
    EXPECT_EQ(lines[3], "master                      7");
    EXPECT_EQ(audioEngineLines(0, 0, {}).size(), 2);
}

TEST_F(MixerTest, BusManagerFiltersAndRows)
{
    // The tail begins after 16 fixed entries. Names belong to categories by index, so "Cams" at
    // index 1 takes the place of "Red", while the unnamed categories keep their colours. Index 0
    // adds no entry here, and the total is 16 + 7 = 23.
    EXPECT_EQ(busManagerFilters({"All", "Cams"}).mid(16).join(","), "MTS Link,Cams,Green,Orange,Purple,Aqua,Blue");
    EXPECT_EQ(busManagerFilters({}).size(), 23);
    InputState input;
    input.hasAudio = true;
    struct Case {
        const char* type;
        int category;
        const char* filter;
        bool shown;
    };
    const std::vector<std::string> names{"All", "Cams", "Green"};
    // Types are not matched by prefix: an AudioInput is not shown under "Audio". Category 1
    // answers to its given name "Cams" and still to its colour "Red". A filter that matches
    // nothing known shows every input that has audio.
    const Case cases[] = {
        {"AudioFile", 0, "All", true},       {"AudioFile", 0, "Audio", true},
        {"AudioInput", 0, "Audio", false},   {"AudioInput", 0, "Audio Input", true},
        {"Stream", 0, "Stream / SRT", true}, {"MtsLink", 0, "MTS Link", true},
        {"Video", 1, "Cams", true},          {"Video", 1, "Red", true},
        {"Video", 2, "Red", false},          {"Video", 0, "Cams", false},
        {"Video", 0, "Something else", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.filter);
        input.type = c.type;
        input.category = c.category;
        EXPECT_EQ(busManagerShows(QString::fromUtf8(c.filter), input, names), c.shown);
    }
    input.hasAudio = false;
    EXPECT_FALSE(busManagerShows("All", input, names));
    route('B');
    route('C', "None");
    // The Master comes first without needing a route, followed by the buses that have an output.
    EXPECT_EQ(busManagerBuses(store.settings), "MB");
}

TEST(BusManagerFilters, ACallOrMeetingKindOfTheRegistryGetsItsEntry)
{
    // The registry is shared beyond this test, so the kind is removed again below. The filter list
    // and both answers are taken while it is still registered, and checked only afterwards.
    addInputKind({.name = "Parley", .hasAudio = true, .role = InputRole::Meeting, .label = "Parley Rooms"});
    const QStringList filters = busManagerFilters({});
    InputState input;
    input.hasAudio = true;
    input.type = "Parley";
    const bool shown = busManagerShows("Parley Rooms", input, {});
    const bool elsewhere = busManagerShows("MTS Link", input, {});
    removeInputKind("Parley");
    EXPECT_EQ(filters.mid(16, 2).join(","), "MTS Link,Parley Rooms") << "after the built-in meetings, by its label";
    EXPECT_TRUE(shown);
    EXPECT_FALSE(elsewhere);
}

TEST_F(MixerTest, BusManagerFollowsTheShow)
{
    const std::string a = addSound("Tone A");
    openAudioBusManager(*engine);
    Window* window = audioBusManagerWindow();
    ASSERT_NE(window, nullptr);
    // Opening the manager again must reuse the existing window, not make a second one.
    openAudioBusManager(*engine);
    EXPECT_EQ(audioBusManagerWindow(), window);
    // Finds the bus toggles by their "bus" property. isVisibleTo leaves out buttons that are
    // hidden within the window and works even when the window itself is not on screen.
    const auto cells = [&] {
        std::vector<Btn*> out;
        for (Btn* button : window->findChildren<Btn*>())
            if (button->property("bus").isValid() && button->isVisibleTo(window))
                out.push_back(button);
        return out;
    };
    // The count label is found by its text once and then kept, so the later checks also require
    // that the same label is updated.
    QLabel* label = nullptr;
    for (QLabel* each : window->findChildren<QLabel*>())
        if (each->text().contains("audio input"))
            label = each;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "1 audio input");
    ASSERT_EQ(cells().size(), 1u);
    Btn* cell = cells()[0];
    EXPECT_TRUE(cell->on);

    // A bus flag changes only the toggle; a rename rebuilds.
    cell->click();
    EXPECT_EQ(sent.back(), "AudioBus " + a + " M");
    changed();
    EXPECT_EQ(cells()[0], cell);
    EXPECT_FALSE(cell->on);
    // Category 2 is "Green", so that filter leaves only this input, while "Red", category 1,
    // matches neither of the two.
    const std::string b = addSound("Tone B", 2);
    changed();
    EXPECT_EQ(label->text(), "2 audio inputs");
    auto* filter = window->findChild<QComboBox*>();
    filter->setCurrentText("Green");
    changed();
    EXPECT_EQ(label->text(), "1 audio input");
    filter->setCurrentText("Red");
    changed();
    EXPECT_EQ(label->text(), "0 audio inputs");
    // Routing A adds a second column beside the Master's, so two rows of two toggles make four.
    route('A');
    filter->setCurrentText("All");
    changed();
    EXPECT_EQ(cells().size(), 4u) << "two inputs by M and A";
}

}  // namespace
}  // namespace kvn
