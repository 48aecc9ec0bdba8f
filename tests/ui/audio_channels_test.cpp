// The Channel Mixer, Channel Matrix and Plugins pages of an input's Audio
// Settings window on an engine of their own: column counts and presets by
// channel count, matrix cells, the solo through the audio engine, the
// faders' calls, and the plug-in chain's edits with a scripted host.
#include "app/audio_plugin_hooks.h"
#include "audio/audio_engine.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "engine/engine_hooks.h"
#include "engine/input_list.h"
#include "engine/simulated_frame_clock.h"
#include "model/function_call.h"
#include "model/input_source.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "ui/audiomixer/audio_settings_window.h"
#include "ui/audiomixer/channel_pages.h"
#include "ui/audiomixer/plugin_page.h"
#include "ui/audiomixer/plugin_test_hook.h"
#include "ui/kit/audio_controls.h"
#include "ui/kit/buttons.h"
#include "ui/windows/window.h"
#include "tests/ui/audio_window_fixture.h"
#include "tests/ui/modal_helpers.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <utility>

namespace kvn {
namespace {

// Builds an input's audio pages over an inherited engine and store, and judges them by what they
// leave behind. A test prepares the input through the store, builds a page or opens the window,
// then clicks widgets, emits their signals or calls the page's functions. It reads back the store,
// the function calls recorded in sent, or the audio engine's solo. Store changes reach the matrix
// page through the event loop, so that test pumps it before looking at a button. The scan test
// replaces the shared plug-in hooks, which the destructor resets before it shuts the engine down.
class ChannelPagesTest : public test::AudioWindowTest {
protected:
    // Runs while the base fixture's engine still exists. The hooks are reset first because
    // ScriptedScan installs lambdas that point at a local of the test body. That local is already
    // gone here, so nothing may call those hooks between the end of the body and this reset.
    ~ChannelPagesTest() override
    {
        audioPluginHooks() = AudioPluginHooks{};
        engine->shutdown();
    }
    // Looks the input up on each call and dereferences the result unchecked, so the input has to
    // exist; the matrix test stops using this once it has cleared the inputs.
    InputAudio& audio() { return store.inputByKey(key)->audio; }
    void setChannels(int n)
    {
        store.patch([&](ProductionState&) { store.inputByKey(key)->audioSourceChannels = n; }, false);
    }
    template <class T>
    static std::vector<T*> visible(QWidget* page)
    {
        std::vector<T*> out;
        for (T* w : page->findChildren<T*>())
            out.push_back(w);
        return out;
    }
    static std::vector<Btn*> cells(QWidget* page)
    {
        std::vector<Btn*> out;
        for (Btn* b : page->findChildren<Btn*>())
            if (b->objectName().startsWith("matrixCell_"))
                out.push_back(b);
        return out;
    }
    static Btn* cell(QWidget* page, int row, int channel)
    {
        // The row counts from 0 and the channel from 1, so cell(page, 0, 3) shows the stored value
        // matrix[0][2]. The result is null when the page has no such cell, and callers use it
        // unchecked.
        return page->findChild<Btn*>(QStringLiteral("matrixCell_%1_%2").arg(row).arg(channel));
    }

};

TEST_F(ChannelPagesTest, ColumnsPresetsAndScrollingFollowTheChannelCount)
{
    struct Case {
        int reported;
        int columns;
        int presets;  // after the seven fixed ones
        int cellWidth;
        bool scrolls;
        const char* help;
    };
    // Columns are the reported count held between 2 and 64. With more than two channels the extra
    // presets are the pairs from 3 + 4 on, plus one per channel: 6 channels give 2 pairs and 6
    // singles, 3 give no pair and 3 singles, and 100 count as 64, which gives 31 + 64.
    const Case cases[] = {
        {1, 2, 0, 30, false, "channel 1 = left"},
        {2, 2, 0, 30, false, "channel 1 = left"},
        {3, 3, 3, 30, false, "this source has 3"},
        {6, 6, 2 + 6, 30, false, "this source has 6"},
        {100, 64, 31 + 64, 20, true, "this source has 64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reported);
        setChannels(c.reported);
        std::unique_ptr<QWidget> mixer(buildChannelMixerPage(*engine, key, nullptr));
        std::unique_ptr<QWidget> matrix(buildChannelMatrixPage(*engine, key));
        EXPECT_EQ(int(visible<VFader>(mixer.get()).size()), c.columns);
        EXPECT_EQ(int(visible<Meter>(mixer.get()).size()), c.columns);
        EXPECT_EQ(mixer->findChildren<QScrollArea*>().size() == 1, c.scrolls);
        EXPECT_EQ(matrix->findChildren<QScrollArea*>().size() == 1, c.scrolls);
        bool help = false;
        for (QLabel* label : mixer->findChildren<QLabel*>())
            help |= label->text().contains(c.help);
        EXPECT_TRUE(help);
        const QStringList presets = matrixPresetNames(pageChannelCount(store, key));
        EXPECT_EQ(presets.size(), 7 + c.presets);
        EXPECT_EQ(matrix->findChild<QComboBox*>()->count(), presets.size());
        EXPECT_EQ(int(cells(matrix.get()).size()), kMatrixRows * c.columns);
        EXPECT_EQ(cell(matrix.get(), 0, 1)->width(), c.cellWidth);
        EXPECT_EQ(cell(matrix.get(), 0, 1)->height(), 16);
    }
    EXPECT_EQ(matrixPresetNames(6).mid(7).join("|"),
              "3 + 4|5 + 6|Channel 1|Channel 2|Channel 3|Channel 4|Channel 5|Channel 6");
    EXPECT_EQ(matrixPresetNames(3).mid(7).join("|"), "Channel 1|Channel 2|Channel 3");
    EXPECT_EQ(matrixPresetNames(2).join("|"), "Current|Default|1 + 2|Mono|Left|Right|Swap");
    EXPECT_EQ(matrixPresetNames(5).mid(7, 1).join("|"), "3 + 4") << "no pair past the last channel";
}

TEST_F(ChannelPagesTest, MatrixCellsStoreTheDefaultsOnceAndFollowTheStore)
{
    setChannels(6);
    std::unique_ptr<QWidget> page(buildChannelMatrixPage(*engine, key));
    auto* presets = page->findChild<QComboBox*>();
    // Moves the box to Mono from code, which does not emit activated and so runs no preset. This
    // gives the later check for Current its meaning: the box has to be brought back by the store's
    // change.
    presets->setCurrentIndex(3);
    EXPECT_TRUE(cell(page.get(), 0, 1)->on) << "no matrix: channel 1 to the left rows";
    EXPECT_TRUE(cell(page.get(), 17, 2)->on) << "and channel 2 to the right rows";
    EXPECT_FALSE(cell(page.get(), 0, 3)->on);

    const auto click = [&](int row, int channel) {
        cell(page.get(), row, channel)->click();
        QApplication::processEvents();  // the store's change
    };
    click(0, 3);
    const auto& m = audio().matrix;
    ASSERT_EQ(m.size(), std::size_t(kMatrixRows));
    for (std::size_t r = 0; r < m.size(); ++r) {
        ASSERT_EQ(m[r].size(), std::size_t(kMatrixColumns));
        // Row r takes column r % 2 by default, so row 17 has its 1.0 in column 1, which is channel
        // 2. The click adds column 2 of row 0 on top. The whole default has to be written with it,
        // or the stored matrix would lose the routing that was shown before.
        for (std::size_t c = 0; c < m[r].size(); ++c)
            EXPECT_EQ(m[r][c], (c == r % 2 || (r == 0 && c == 2)) ? 1.0 : 0.0) << r << "," << c;
    }
    EXPECT_EQ(audio().matrixPreset, "Current");
    EXPECT_EQ(presets->currentText(), "Current");
    EXPECT_TRUE(cell(page.get(), 0, 3)->on) << "the buttons follow the store";
    click(0, 3);
    EXPECT_EQ(audio().matrix[0][2], 0.0);

    // Presets run the engine's function; "Current" runs nothing.
    presets->activated(0);
    EXPECT_TRUE(sent.empty());
    presets->activated(presets->findText("Swap"));
    EXPECT_EQ(sent, std::vector<std::string>{"AudioChannelMatrixApplyPreset Swap"});
    QApplication::processEvents();
    EXPECT_TRUE(cell(page.get(), 0, 2)->on);
    EXPECT_EQ(audio().matrixPreset, "Swap");

    // A ragged matrix: short rows show off and grow on a click; a 3-row one reads as the default.
    store.patch([&](ProductionState&) { audio().matrix.assign(kMatrixRows, std::vector<double>{1.0}); }, true);
    QApplication::processEvents();
    // A short row is read as it stands: channel 1 is on even for odd row 5, so the default is not
    // mixed in row by row. The click below widens row 5 alone and leaves row 4 with its single
    // value.
    EXPECT_TRUE(cell(page.get(), 5, 1)->on);
    EXPECT_FALSE(cell(page.get(), 5, 2)->on);
    click(5, 6);
    EXPECT_EQ(audio().matrix[5].size(), std::size_t(kMatrixColumns));
    EXPECT_EQ(audio().matrix[5][5], 1.0);
    EXPECT_EQ(audio().matrix[4].size(), 1u);
    store.patch([&](ProductionState&) { audio().matrix.assign(3, std::vector<double>(2, 0.0)); }, true);
    QApplication::processEvents();
    // The cell shows on although 0.0 is stored there, because a matrix with too few rows is taken
    // as the default. The click turns off what is shown, so the full default ends up stored with
    // [1][1] at 0.
    EXPECT_TRUE(cell(page.get(), 1, 2)->on);
    click(1, 2);
    EXPECT_EQ(audio().matrix.size(), std::size_t(kMatrixRows));
    EXPECT_EQ(audio().matrix[1][1], 0.0);

    // The input removed under the page: clicks change nothing.
    store.patch([](ProductionState& show) { show.inputs.clear(); }, true);
    const auto revision = store.revision();
    click(2, 1);
    EXPECT_EQ(store.revision(), revision);
}

TEST_F(ChannelPagesTest, FadersCallTheMixerFunctionAndSoloEndsWithTheWindow)
{
    setChannels(6);
    std::string error;
    ASSERT_TRUE(engine->start(error)) << error;
    AudioEngine& mixer = *engine->devices().audioEngine();
    openAudioSettings(*engine, key);
    TabbedWindow* window = audioSettingsWindow(key);
    ASSERT_TRUE(window);
    QApplication::processEvents();

    QWidget* fader3 = window->findChild<QWidget*>("channelFader3");
    ASSERT_TRUE(fader3);
    Q_EMIT static_cast<VFader*>(fader3)->valueChanged(50);
    EXPECT_EQ(sent.back(), "SetVolumeChannelMixer 3,50.0");
    // Channels before the changed one are filled in with 100 and the list stops there, so a change
    // of channel 3 out of 6 stores three values.
    EXPECT_EQ(audio().channelMixer, (std::vector<double>{100, 100, 50}));
    setChannelMixerVolume(*engine, key, 6, 12.345);
    EXPECT_EQ(sent.back(), "SetVolumeChannelMixer 6,12.3");

    auto* solo3 = window->findChild<Btn*>("channelSolo3");
    auto* solo4 = window->findChild<Btn*>("channelSolo4");
    solo3->click();
    // The solo is a pair of the strip's key and a channel counted from 0, so the button of channel
    // 3 gives 2. A channel of -1 stands for no solo.
    EXPECT_EQ(mixer.listen(), std::pair(key, 2));
    EXPECT_TRUE(solo3->warn);
    solo4->click();
    EXPECT_EQ(mixer.listen(), std::pair(key, 3)) << "the solo moves";
    EXPECT_FALSE(solo3->warn);
    solo4->click();
    EXPECT_EQ(mixer.listen().second, -1) << "clicked again: it ends";
    solo4->click();
    mixer.setListen("another", 0);  // a solo of another strip is left alone
    // This click starts the solo again. The audio engine listens to another strip by now, so
    // taking the click as the end of this button's earlier solo would have given -1 below.
    solo4->click();
    EXPECT_EQ(mixer.listen(), std::pair(key, 3));
    window->close();
    delete window;
    EXPECT_EQ(mixer.listen().second, -1) << "closing the window ends the solo";
}

TEST_F(ChannelPagesTest, PluginRowsActOnTheEntriesTheyWereFilledFrom)
{
    pluginTestHook(R"({"plugins":[{"name":"Kvn Test Gain","vendor":"Kavren","path":"/p/gain.vst3","uid":"U1"}]})");
    const auto slot = [](const char* id, const char* name, const char* path = "") {
        PluginSlot s;
        s.id = id;
        s.name = name;
        s.path = path;
        s.uid = std::string("uid-") + name;
        return s;
    };
    store.patch([&](ProductionState&) { audio().plugins = {slot("a", "A"), slot("b", ""), slot("c", "C")}; }, true);
    std::unique_ptr<QWidget> page(buildPluginsPage(store, key));
    auto* list = page->findChild<QListWidget*>();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(1)->text(), "") << "an empty name shows the path (here empty too)";
    // Spells the chain as ids in order, with a dash after a disabled entry: abc- means that c is
    // switched off. An entry without an id leaves just its dash, or nothing when it is enabled.
    const auto ids = [&] {
        std::string out;
        for (const PluginSlot& s : audio().plugins)
            out += s.id + (s.enabled ? "" : "-");
        return out;
    };

    list->item(2)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(ids(), "abc-");
    list->setCurrentRow(0);
    movePlugin(list, store, key, -1);
    EXPECT_EQ(ids(), "abc-") << "the first row cannot move up";
    movePlugin(list, store, key, +1);
    EXPECT_EQ(ids(), "bac-");
    EXPECT_EQ(list->currentRow(), 1);
    list->setCurrentRow(2);
    movePlugin(list, store, key, +1);
    EXPECT_EQ(ids(), "bac-") << "the last row cannot move down";

    // The chain changed elsewhere: the rows still name a, c; "b" is gone.
    store.patch([&](ProductionState&) { audio().plugins = {slot("c", "C"), slot("a", "A")}; }, true);
    list->setCurrentRow(0);  // the row filled from "b"
    // The rows still read b, a, c while the chain is c, a. Acting by row number would take out c
    // and leave a; the row's own entry is looked for instead, is not found, and the list refills
    // from the store.
    removePlugin(list, store, key);
    EXPECT_EQ(ids(), "ca") << "a row whose entry is gone changes nothing";
    EXPECT_EQ(list->count(), 2) << "and the list refills";
    list->setCurrentRow(1);
    removePlugin(list, store, key);
    EXPECT_EQ(ids(), "c");
    EXPECT_EQ(list->currentRow(), 0);

    // An entry saved without an id is found by its place, module and class.
    store.patch([&](ProductionState&) { audio().plugins = {slot("", "Old", "/old.vst3"), slot("c", "C")}; }, true);
    refreshPluginList(list, store, key);
    list->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(audio().plugins[0].enabled);

    // Chain elements that are not objects read as entries without an id.
    store.patch([&](ProductionState&) {
        from_json(nlohmann::json::parse(R"({"plugins":[5,"x",{"id":"c","name":"C","uid":"uid-C"}]})"), audio());
    }, true);
    refreshPluginList(list, store, key);
    ASSERT_EQ(list->count(), 3);
    list->item(1)->setCheckState(Qt::Unchecked);
    // The first two entries have no id, so ids() would give -c whichever of them was off. The two
    // checks below settle that it is the second, the one whose row was unticked.
    EXPECT_EQ(ids(), "-c");
    EXPECT_FALSE(audio().plugins[1].enabled);
    EXPECT_TRUE(audio().plugins[0].enabled);

    list->setCurrentRow(2);
    showPluginEditor(list, store, key);
    const auto editors = nlohmann::json::parse(pluginTestHook(""))["editors"];
    ASSERT_EQ(editors.size(), 1u);
    EXPECT_EQ(editors[0]["id"], "c");
    EXPECT_EQ(editors[0]["strip"], key);
}

// A scan the test runs: what it has found, and the dialogs waiting for its end.
struct ScriptedScan {
    bool running = true;
    std::vector<PluginInfo> found;
    // A dialog may be gone before the scan ends. QPointer turns null when its receiver is
    // destroyed, which lets end() skip that callback.
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> waiting;

    void install()
    {
        // The lambdas hold this, so the scan must stay at its address and outlive whatever asks
        // the hooks. They read the fields when called, so a test can change running or found
        // between two dialogs.
        AudioPluginHooks& hooks = audioPluginHooks();
        hooks.list = [this] { return found; };
        hooks.scanning = [this] { return running; };
        hooks.whenScanned = [this](QObject* receiver, std::function<void()> ended) {
            waiting.emplace_back(receiver, std::move(ended));
        };
    }
    void end(std::vector<PluginInfo> result)
    {
        // Both fields are set before the callbacks run, because a callback gets no arguments and
        // has to ask the hooks for the result.
        running = false;
        found = std::move(result);
        // The waiting list is emptied before the first callback, so a callback that registers
        // again goes into a fresh list and does not disturb this loop.
        for (auto& [receiver, ended] : std::exchange(waiting, {}))
            if (receiver)
                ended();
    }
};

TEST_F(ChannelPagesTest, AddPluginSaysItIsScanningAndFillsInWhenTheScanEnds)
{
    const PluginInfo comp{"ZamComp", "Damien Zammit", "/z/ZamComp.vst3", "C1", "Fx"};
    const PluginInfo eq{"ZamEQ2", "Damien Zammit", "/z/ZamEQ2.vst3", "E1", "Fx"};
    const PluginInfo delay{"ZamDelay", "Damien Zammit", "/z/ZamDelay.vst3", "D1", "Fx"};
    ScriptedScan scan;
    scan.install();
    std::unique_ptr<QWidget> page(buildPluginsPage(store, key));
    auto* list = page->findChild<QListWidget*>();
    const auto state = [](QWidget* modal) {
        auto* choice = modal->findChild<QComboBox*>("pluginChoice");
        QStringList items;
        for (int i = 0; i < choice->count(); ++i)
            items << choice->itemText(i);
        return items.join("|") + (modal->findChild<QPushButton*>("pluginOk")->isEnabled() ? " ok" : " no ok");
    };

    // The first scan: nothing found yet, then its result; the chosen one is added.
    QString during, after;
    // Registered before addPluginDialog, which returns once the dialog is closed. The steps inside
    // run while it is open, so their findings are kept in variables and checked afterwards.
    test::whenModal([&](QWidget* modal) {
        during = state(modal);
        scan.end({comp, eq});
        after = state(modal);
        modal->findChild<QComboBox*>("pluginChoice")->setCurrentIndex(1);
        test::press(modal, "OK");
    });
    addPluginDialog(list, store, key);
    EXPECT_EQ(during, "Scanning VST3 plugins… no ok");
    EXPECT_EQ(after, "ZamComp (Damien Zammit)|ZamEQ2 (Damien Zammit) ok");
    ASSERT_EQ(audio().plugins.size(), 1u);
    EXPECT_EQ(audio().plugins[0].uid, "E1");

    // A rescan: the last list stays usable, and the choice survives its end.
    scan.running = true;
    test::whenModal([&](QWidget* modal) {
        during = state(modal);
        // The new list puts ZamDelay first, so ZamComp moves from index 0 to index 1. A choice
        // kept by index would have turned into ZamDelay; it has to follow the plug-in.
        scan.end({delay, comp, eq});
        after = modal->findChild<QComboBox*>("pluginChoice")->currentText();
        test::press(modal, "OK");
    });
    addPluginDialog(list, store, key);
    EXPECT_EQ(during, "ZamComp (Damien Zammit)|ZamEQ2 (Damien Zammit) ok");
    EXPECT_EQ(after, "ZamComp (Damien Zammit)");
    ASSERT_EQ(audio().plugins.size(), 2u);
    EXPECT_EQ(audio().plugins[1].uid, "C1");

    // A scan that finds nothing says so.
    scan.running = true;
    // Emptied because found otherwise keeps the earlier result, and a rescan would go on offering
    // that.
    scan.found.clear();
    test::whenModal([&](QWidget* modal) {
        scan.end({});
        after = state(modal);
        test::press(modal, "Cancel");
    });
    addPluginDialog(list, store, key);
    EXPECT_EQ(after, "No VST3 plugins found no ok");
    EXPECT_EQ(audio().plugins.size(), 2u);
}

}  // namespace
}  // namespace kvn
