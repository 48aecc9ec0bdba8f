// The Display, Outputs and External Output pages and the two output dialogs
// over a store of the test's own: screen choice and placement over
// rectangles, the Size presets, levels kept as a valid pair and put back
// without OK, the Customise Layout rows, the slot descriptions and SRT
// toggle, the overlay menu, and the dialogs editing the open window's copy.
#include "app/external_renderers.h"
#include "model/input_state.h"
#include "model/store.h"
#include "render/multiview_layouts.h"
#include "tests/ui/modal_helpers.h"
#include "ui/settings/layout_positions.h"
#include "ui/settings/levels_ui.h"
#include "ui/settings/output_dialogs.h"
#include "ui/settings/output_widgets.h"
#include "ui/settings/screen_choice.h"
#include "ui/settings/settings_window.h"
#include "ui/settings/window_sections.h"

#include <QComboBox>
#include <QSpinBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <gtest/gtest.h>

namespace kvn {
namespace {

using Items = std::vector<std::pair<QString, QString>>;

// The 0 after the screens makes the first one the main display. Settings name displays from 1, as
// text, so this screen is "1".
ScreenList oneScreen() { return {{{"Xvfb-0", QRect(0, 0, 1920, 1080)}}, 0}; }
// Two displays side by side: the second begins at x 1920, so a move between them shows up as a
// shift of 1920.
ScreenList twoScreens()
{
    return {{{"Left", QRect(0, 0, 1920, 1080)}, {"Right", QRect(1920, 0, 1920, 1080)}}, 0};
}

// Keeps the stored half of each item, without the text shown for it.
QStringList values(const Items& items)
{
    QStringList out;
    for (const auto& item : items)
        out << item.first;
    return out;
}

// Looks a layout up by name, so the tests don't depend on its place in the table. An unknown name
// records a failure and gives 0, so the caller can run on.
int layoutNamed(const std::string& name)
{
    const std::vector<MultiviewLayout>& table = multiviewLayouts();
    for (int i = 0; i < int(table.size()); ++i)
        if (table[std::size_t(i)].name == name)
            return i;
    ADD_FAILURE() << "no layout " << name;
    return 0;
}

// The key is "k" and the number, so a virtual copy of input 2 can point at "k2".
InputState input(int number, const std::string& type, const std::string& title)
{
    InputState in;
    in.number = number;
    in.key = "k" + std::to_string(number);
    in.type = type;
    in.title = title;
    return in;
}

TEST(ScreenChoice, TheMainDisplayIsOfferedOnlyWhenItIsStoredOnSeveralScreens)
{
    // With nothing stored, the main display is left out of a choice between two screens. Once "1"
    // is stored it is listed again with a note, so the combo can still show the setting.
    EXPECT_EQ(values(displayItems(twoScreens(), "None")), (QStringList{"None", "2"}));
    const Items stored = displayItems(twoScreens(), "1");
    EXPECT_EQ(values(stored), (QStringList{"None", "1", "2"}));
    EXPECT_EQ(stored[1].second, "1 (main display: not used)");
    EXPECT_EQ(displayInfo("1", twoScreens()), "Left (1920x1080, main display: Fullscreen opens on another one)");
    EXPECT_EQ(displayInfo("2", twoScreens()), "Right (1920x1080)");

    EXPECT_EQ(values(displayItems(oneScreen(), "1")), (QStringList{"None", "1"}));
    EXPECT_EQ(displayInfo("1", oneScreen()), "Xvfb-0 (1920x1080, Primary)");
    // None of these names a present screen: 7 is past the end, 0 is below the first, and "2x" is
    // not wholly a number. The info is then empty.
    for (const char* absent : {"7", "None", "2x", "", "0"})
        EXPECT_EQ(displayInfo(absent, oneScreen()), "") << absent;
}

TEST(ScreenChoice, APositionedWindowKeepsItsPlaceOnAnotherDisplay)
{
    FullscreenSettings entry;
    entry.positionEnabled = true;
    entry.display = "1";
    entry.x = 100;
    entry.y = 50;
    // The distance from the display's corner is kept: 100 from the left edge at 0 becomes 1920 +
    // 100 = 2020. Both screens have their top at 0, so y stays 50.
    moveToDisplay(entry, "1", "2", twoScreens());
    EXPECT_EQ(std::pair(entry.x, entry.y), std::pair(2020, 50));
    moveToDisplay(entry, "2", "None", twoScreens());
    EXPECT_EQ(std::pair(entry.x, entry.y), std::pair(2020, 50)) << "no display: no move";
    // Without the old display there is no distance to carry over, so the window goes to the corner
    // of the new one.
    moveToDisplay(entry, "7", "1", twoScreens());
    EXPECT_EQ(std::pair(entry.x, entry.y), std::pair(0, 0)) << "from a display not present: the new top-left";
    // A window that isn't positioned keeps its numbers; a move would have made 1925 of this 5.
    entry.positionEnabled = false;
    entry.x = 5;
    moveToDisplay(entry, "1", "2", twoScreens());
    EXPECT_EQ(entry.x, 5);
}

TEST(ScreenChoice, SizePresets)
{
    // Places in the list of sizes, which applySizePreset takes and sizePresetIndex gives back.
    const int whole = 0, fullHd = 3, hd = 4, custom = 7;
    FullscreenSettings entry;
    entry.display = "2";
    // The entry had no position of its own, so the preset switches positioning on and puts the
    // window at the corner of the second display.
    applySizePreset(entry, fullHd, twoScreens());
    EXPECT_TRUE(entry.positionEnabled);
    EXPECT_EQ(QRect(entry.x, entry.y, entry.w, entry.h), QRect(1920, 0, 1920, 1080)) << "at the display's corner";
    EXPECT_EQ(sizePresetIndex(entry), fullHd);
    entry.x = 100;
    applySizePreset(entry, fullHd, twoScreens());
    EXPECT_EQ(entry.x, 100) << "a positioned window stays";

    entry = FullscreenSettings();
    entry.display = "7";
    entry.x = 30;
    entry.y = 40;
    // Custom keeps the place at 30, 40 and fills an empty size with 1920 x 1080. The index is
    // worked out from the size, so the entry then reads as that preset and not as Custom.
    applySizePreset(entry, custom, twoScreens());
    EXPECT_EQ(QRect(entry.x, entry.y, entry.w, entry.h), QRect(30, 40, 1920, 1080)) << "Custom at 0 x 0";
    EXPECT_EQ(sizePresetIndex(entry), fullHd);
    // Without a position the preset looks for the display's corner again. Display 7 isn't there,
    // so the window goes to 0, 0.
    entry.positionEnabled = false;
    applySizePreset(entry, hd, twoScreens());
    EXPECT_EQ(std::pair(entry.x, entry.y), std::pair(0, 0)) << "a display not present: 0, 0";
    // One pixel off 720 is enough to match no preset, which makes the size Custom.
    entry.h = 721;
    EXPECT_EQ(sizePresetIndex(entry), custom);
    applySizePreset(entry, whole, twoScreens());
    EXPECT_FALSE(entry.positionEnabled);
    EXPECT_EQ(sizePresetIndex(entry), whole);
}

TEST(OutputLevels, BlackStaysBelowWhite)
{
    struct Case {
        bool black;  // which one moves
        double to;
        int other;
        std::pair<int, int> pair;
    };
    // The moved level stops one short of the other: black sent to 230 beside white 200 stays at
    // 199, and white sent to 210 beside black 240 at 241. Values are rounded, 16.5 to 17, and held
    // to the range, 300 to 255. In {true, 0, 0} the resting white has to give way and becomes 1,
    // since black can't go below 0.
    const Case cases[] = {
        {true, 230, 200, {199, 200}}, {false, 0, 0, {0, 1}},     {true, 16.5, 235, {17, 235}},
        {true, 0, 0, {0, 1}},         {false, 210, 240, {240, 241}}, {false, 300, 0, {0, 255}},
        {true, 255, 255, {254, 255}},
    };
    for (const Case& c : cases) {
        // Whichever level moves, the pair comes back as black, then white.
        const std::pair<int, int> got = c.black ? blackMovedTo(c.to, c.other) : whiteMovedTo(c.to, c.other);
        EXPECT_EQ(got, c.pair) << (c.black ? "black to " : "white to ") << c.to << " beside " << c.other;
    }
}

class SettingsPages : public ::testing::Test {
protected:
    SettingsPages()
    {
        store.setSettingsSaveDelay(60000);
        store.patchSettings([](AppSettings& s) { normaliseSettings(s, "/tmp"); });
    }
    // The registry of renderers is shared by the process, so cards added by one test would show up
    // in the next.
    ~SettingsPages() override { ExternalRendererRegistry::providers().clear(); }

    // A page of a fresh window, built as its tab shows it.
    QWidget* open(const QString& title)
    {
        // Kept in the member, which TearDown deletes. A second call in one test would lose the
        // first window.
        window = new SettingsWindow(store);
        // Tests go on using the window after ok() and reject(), and TearDown deletes it, so
        // closing must not free it.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        window->showTab(title);
        return window->findChild<QWidget*>(QString(), Qt::FindChildrenRecursively);
    }
    template <class W>
    W* named(const QString& name)
    {
        // Records a failure instead of ending the test, as a function that returns a value can't
        // use ASSERT. The caller then gets null.
        W* widget = window->findChild<W*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    // Hidden buttons are passed over, so a test presses one that is really shown.
    QPushButton* button(const QString& text)
    {
        for (QPushButton* b : window->findChildren<QPushButton*>())
            if (b->text() == text && b->isVisible())
                return b;
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }
    QStringList labelTexts()
    {
        QStringList texts;
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->isVisible())
                texts << label->text();
        return texts;
    }
    // Runs before the fixture's members go, so the window is deleted while its store is alive. The
    // events still pending are settled after that.
    void TearDown() override
    {
        delete window;
        test::settle();
    }

    Store store;
    SettingsWindow* window = nullptr;
};

TEST_F(SettingsPages, LevelsActAtOnceAndGoBackWithoutOk)
{
    open("Display");
    // Levels are an exception to waiting for OK: the button changes the store as well as the copy,
    // so the effect is visible while the window is open.
    button("16-235")->click();
    EXPECT_EQ(store.settings.display.fullscreen[0].blackLevel, 16) << "the stored display at once";
    EXPECT_EQ(window->edited().display.fullscreen[0].whiteLevel, 235);
    // As the store has already changed, dropping the copy isn't enough. Cancel has to write 0 and
    // 255 back.
    window->reject();
    EXPECT_EQ(store.settings.display.fullscreen[0].blackLevel, 0) << "Cancel puts the pair of the opening back";
    EXPECT_EQ(store.settings.display.fullscreen[0].whiteLevel, 255);
}

TEST_F(SettingsPages, FullscreenTabsShowTheirOwnEntry)
{
    store.patchSettings([](AppSettings& s) {
        s.display.fullscreen[1].name = "Stage";
        s.display.fullscreen[1].positionEnabled = true;
        s.display.fullscreen[1].w = 1280;
        s.display.fullscreen[1].h = 720;
        s.display.fullscreen[1].blackLevel = 20;
    });
    open("Display");
    // The same combo serves all four tabs, so this pointer stays good after the switch and then
    // shows the second entry.
    auto* size = named<QComboBox>("fullscreenSize");
    EXPECT_EQ(size->currentText(), "Whole display");
    EXPECT_FALSE(named<QWidget>("fullscreenX")->isEnabled());
    // The bar is recognised by its four tabs and the caption of the second, which tells it from
    // other tab bars in the window.
    for (QTabBar* bar : window->findChildren<QTabBar*>())
        if (bar->count() == 4 && bar->tabText(1) == "Fullscreen 2")
            bar->setCurrentIndex(1);
    EXPECT_EQ(named<QLineEdit>("fullscreenName")->text(), "Stage");
    EXPECT_EQ(size->currentText(), "1280 x 720");
    EXPECT_TRUE(named<QWidget>("fullscreenX")->isEnabled());
    EXPECT_EQ(window->findChild<SliderBox*>("blackLevel")->value(), 20);
}

TEST_F(SettingsPages, OutputsPageDescriptionsSourcesAndSrt)
{
    store.patchSettings([](AppSettings& s) {
        // Only srtSettings.enabled is set here, and the slot's srt stays false in the store. The
        // toggle still reads "On", so it goes by the former.
        s.outputs.slots[1].srtSettings.enabled = true;
        s.outputs.slots[2].source = "Input99";
    });
    // Set before the page is opened, so the source combos are built with these inputs.
    store.state.inputs = {input(1, "Camera", "Cam"), input(2, "Mix", "Studio")};
    open("Outputs / NDI / OMT / SRT");
    const QStringList texts = labelTexts();
    for (const char* text : {"Record / Stream / External", "External 2", "External 3", "External 4", "Display 4"})
        EXPECT_TRUE(texts.contains(text)) << text;
    EXPECT_FALSE(texts.contains("External 5"));
    // A source whose input is gone stays in the combo with a note, so opening the page doesn't
    // quietly change the setting.
    EXPECT_EQ(named<QComboBox>("outputSource3")->currentText(), "Input99 (no such input)");
    const int mixItem = named<QComboBox>("outputSource1")->findText("Mix 2 - Studio");
    EXPECT_GE(mixItem, 0);

    auto* srt = named<QPushButton>("outputSrt2");
    EXPECT_EQ(srt->text(), "On");
    // The toggle keeps two fields in step: one click clears both, the next sets both.
    srt->click();
    EXPECT_FALSE(window->edited().outputs.slots[1].srt);
    EXPECT_FALSE(window->edited().outputs.slots[1].srtSettings.enabled);
    srt->click();
    EXPECT_TRUE(window->edited().outputs.slots[1].srt && window->edited().outputs.slots[1].srtSettings.enabled);
    EXPECT_FALSE(store.settings.outputs.slots[1].srt) << "nothing stored before OK";
}

TEST_F(SettingsPages, TheAlphaRowFollowsTheDeviceAndItsKeying)
{
    ExternalRendererProvider provider;
    provider.list = [] {
        // The last value of a device is what the alpha row follows: true for the first card, which
        // shows the row, and false for the second, which hides it.
        return std::vector<ExternalRendererDevice>{{"card:1", "Card One", {"Default", "SDI 1"}, true},
                                                   {"card:2", "Card Two", {"Default"}, false}};
    };
    // Registered before the page opens, so its device list includes both cards.
    ExternalRendererRegistry::add(provider);
    // A device that isn't in the list is kept as an item with a note, its port reads "Default",
    // and the alpha row is hidden.
    store.patchSettings([](AppSettings& s) { s.external.outputs[0].device = "gone"; });
    open("External Output");
    auto* alphaRow = named<QWidget>("externalAlphaRow");
    EXPECT_FALSE(alphaRow->isVisible()) << "a device that vanished";
    EXPECT_EQ(named<QComboBox>("externalDevice")->currentText(), "gone (not connected)");
    EXPECT_EQ(named<QComboBox>("externalPort")->currentText(), "Default");
    // Only the copy changes, and refreshAll() brings the ports and the alpha row after it: two
    // ports for the first card.
    window->edited().external.outputs[0].device = "card:1";
    window->refreshAll();
    EXPECT_TRUE(alphaRow->isVisible());
    EXPECT_EQ(named<QComboBox>("externalPort")->count(), 2);
    window->edited().external.outputs[0].device = "card:2";
    window->refreshAll();
    EXPECT_FALSE(alphaRow->isVisible());
    EXPECT_EQ(named<QComboBox>("externalAudio")->itemText(0), "As Output 1 (Master)");
}

TEST_F(SettingsPages, ExternalGroupsShowTheSharedOrTheirOwnFormat)
{
    store.patchSettings([](AppSettings& s) {
        // Each possible source gets a value that can be told apart: 1280x720 for the display,
        // 854x480 for the streaming profile, NTSC 30p for the output itself. A combo's text then
        // shows where it was taken from.
        s.display.frameRate = "PAL 25p";
        s.display.outputSize = "1280x720";
        s.streaming.profiles.resize(1);
        s.streaming.profiles[0].quality.width = 854;
        s.streaming.profiles[0].quality.height = 480;
        s.streaming.selectedProfile = 0;
        s.external.outputs[0] = ExternalOutput();
        s.external.outputs[0].videoStreaming = true;
        s.external.outputs[0].frameRate = "NTSC 30p";
    });
    open("External Output");
    // The four group combos in page order: streaming rate and size, renderer rate and size.
    std::vector<QComboBox*> groups;
    // The combos have no names to go by, so they are picked by being visible and 150 wide. The
    // assertion on four guards against a page where this picks others.
    for (QComboBox* box : window->findChildren<QComboBox*>())
        if (box->isVisible() && box->width() == 150)
            groups.push_back(box);
    ASSERT_EQ(groups.size(), 4u);
    // Marks a disabled combo with "(off)", so one comparison covers both the text and whether it
    // can be changed.
    const auto shown = [&] {
        QStringList texts;
        for (QComboBox* box : groups)
            texts << box->currentText() + (box->isEnabled() ? "" : " (off)");
        return texts;
    };
    // The shared formats are shown but can't be edited. The streaming group takes its size from
    // the profile and its rate from the display settings.
    EXPECT_EQ(shown(), (QStringList{"PAL 25p (off)", "854x480 (off)", "PAL 25p (off)", "1280x720 (off)"}));
    // The streaming group now has its own format, with NTSC 30p and both combos enabled. The
    // renderer group stays on the shared one.
    window->edited().external.outputs[0].useStreaming = false;
    window->refreshAll();
    EXPECT_EQ(shown(), (QStringList{"NTSC 30p", "1280x720", "PAL 25p (off)", "1280x720 (off)"}));
    window->ok();
    EXPECT_EQ(store.settings.external.outputs[0].size, "1280x720") << "its own size kept";
}

TEST_F(SettingsPages, ALayoutBeyondTheTableMarksNoButton)
{
    // 99 is past the end of the layout table. The name shown is that of the last layout, yet none
    // of the layout buttons may carry the colour of the chosen one.
    store.patchSettings([](AppSettings& s) { s.outputs.multiView[0].preset = 99; });
    open("Outputs / NDI / OMT / SRT");
    const QString last = QString::fromStdString(multiviewLayouts().back().name);
    EXPECT_EQ(named<QLabel>("multiViewLayoutName")->text(), last);
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->styleSheet().contains("border:2px"))
            EXPECT_FALSE(b->styleSheet().contains("#0B9A0B")) << b->toolTip().toStdString();
}

TEST(OutputWidgets, SourceItemsAndOverlayTexts)
{
    InputState copy = input(3, "Mix", "Copy");
    // Marks input 3 as a copy of input 2. Although its type is Mix, it gets no "Mix" item and is
    // listed as a plain input.
    copy.virtualOf = "k2";
    const Items items = outputSourceItems({input(1, "Camera", "Cam"), input(2, "Mix", "Studio"), copy});
    const Items expected = {{"Output", "Output"},       {"Preview", "Preview"},     {"MultiView", "MultiView"},
                            {"MultiView2", "MultiView 2"}, {"Replay", "Replay"},   {"Mix2", "Mix 2 - Studio"},
                            {"Input1", "1 Cam"},        {"Input2", "2 Studio"},     {"Input3", "3 Copy"}};
    EXPECT_EQ(items, expected);

    std::vector<bool> flags(16, true);
    EXPECT_EQ(overlaysButtonText(flags), "All On  \u25BE");
    // One flag off among sixteen is enough for "Custom"; the other two texts need all flags to
    // agree.
    flags[15] = false;
    EXPECT_EQ(overlaysButtonText(flags), "Custom  \u25BE");
    EXPECT_EQ(overlaysButtonText(std::vector<bool>(16, false)), "All Off  \u25BE");
}

TEST(OutputWidgets, TheOverlayMenuFlipsOneFlagAndOpensAgain)
{
    std::vector<bool> flags(16, true);
    int changes = 0;
    std::vector<std::function<void()>> refreshers;
    // The button gets three functions: one to reach the flags, one to report a change, and one to
    // hand over its refresher. The test keeps the refresher and calls it by hand, as no settings
    // window is there to do it.
    QPushButton* button = overlaysButton([&flags]() -> std::vector<bool>& { return flags; }, [&changes] { ++changes; },
                                         [&refreshers](std::function<void()> r) { refreshers.push_back(r); });
    button->show();
    refreshers.front()();
    EXPECT_EQ(button->text(), "All On  \u25BE");
    QStringList seen;
    int menus = 0;
    // First menu: its entries read, "Stinger 8" chosen; the menu that opens
    // again: "Turn All Off".
    std::function<void()> act = [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            QTimer::singleShot(10, act);
            return;
        }
        ++menus;
        for (QAction* a : menu->actions())
            if (menus == 1 && !a->isSeparator())
                seen << a->text();
        const QString wanted = menus == 1 ? "Stinger 8" : "Turn All Off";
        for (QAction* a : menu->actions())
            if (a->text() == wanted) {
                // Triggering an action from code doesn't close its menu, so the test closes it as
                // a real choice would.
                a->trigger();
                menu->close();
            }
        // Started again once, for the menu that should open after the first choice.
        if (menus == 1)
            QTimer::singleShot(10, act);
    };
    QTimer::singleShot(10, act);
    button->click();
    // Waits for the second menu, at most 50 times 20 ms, and stops as soon as it has been counted.
    for (int i = 0; i < 50 && menus < 2; ++i) {
        QTest::qWait(20);
    }
    test::settle();
    // Sixteen flags and two entries that turn all of them, with separators left out. "Stinger 1"
    // at index 8 shows that eight overlays come before it.
    EXPECT_EQ(seen.size(), 18);
    EXPECT_EQ(seen.first(), "Overlay 1");
    EXPECT_EQ(seen[8], "Stinger 1");
    EXPECT_EQ(seen.last(), "Turn All Off");
    EXPECT_EQ(menus, 2) << "the menu opened again after a flip";
    // Turning everything off counts as one change, not one for each flag.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(flags, std::vector<bool>(16, false));
    EXPECT_EQ(button->text(), "All Off  \u25BE");
    delete button;
}

TEST(LayoutPositions, RowsFollowTheLayout)
{
    EXPECT_EQ(layoutPositions(layoutNamed("Preview / Output + 4 Inputs")), 4);
    EXPECT_EQ(layoutPositions(layoutNamed("3 x 3")), 9);
    // The expected number is worked out from the last layout: its own positions, and two more if
    // it shows preview and output, since for an unknown preset those become ordinary positions.
    EXPECT_EQ(layoutPositions(99), layoutPositions(int(multiviewLayouts().size()) - 1) +
                                       (layoutShowsProgram(int(multiviewLayouts().size()) - 1) ? 2 : 0))
        << "a preset beyond the table: the last layout, no preview and output";

    MultiViewConfig config;
    config.slots = {{"Input", "1"}, {"Camera", "7"}, {"Input", "3"}};
    // Existing slots stay as they are, Camera 7 included. Each new one shows the input of its own
    // position, so index 3 gets input 4 and index 7 gets input 8.
    growPositions(config, 8);
    ASSERT_EQ(config.slots.size(), 8u);
    EXPECT_EQ(config.slots[3], (MultiViewSlot{"Input", "4"}));
    EXPECT_EQ(config.slots[7], (MultiViewSlot{"Input", "8"}));
    EXPECT_EQ(config.slots[1].type, "Camera");
    // Going back to a larger layout then finds the earlier choices again.
    growPositions(config, 4);
    EXPECT_EQ(config.slots.size(), 8u) << "slots beyond a smaller layout are kept";

    std::vector<InputState> inputs;
    for (int n = 1; n <= 5; ++n)
        inputs.push_back(input(n, n == 2 ? "Image" : n == 4 ? "Photos" : "Colour", "In" + std::to_string(n)));
    const Items any = positionSources("Input", inputs, 4);
    // "None", the five inputs, and the spare numbers 6 to 16, which can be chosen before such
    // inputs exist. With four positions the numbers still run to 16.
    ASSERT_EQ(any.size(), 1u + 5u + 11u);
    EXPECT_EQ(any[0], (std::pair<QString, QString>{"None", ""}));
    EXPECT_EQ(any[1], (std::pair<QString, QString>{"1 In1", "1"}));
    EXPECT_EQ(any[6], (std::pair<QString, QString>{"6", "6"}));
    EXPECT_EQ(any.back().second, "16");
    // Asking for "Image" also finds "Photos". A single type gets no spare numbers.
    EXPECT_EQ(values(positionSources("Image", inputs, 4)), (QStringList{"None", "2 In2", "4 In4"}));
    // Twenty positions push the numbers past 16: "None" and 1 to 20 make 21 items.
    EXPECT_EQ(positionSources("Input", {}, 20).size(), 21u) << "spare numbers up to the positions";
}

TEST_F(SettingsPages, CustomiseLayoutShowsThePositionsAndEditsTheOpenCopy)
{
    open("Outputs / NDI / OMT / SRT");
    // These start with values opposite to the expected ones, so the checks fail if the dialog
    // never opens.
    int rows4 = -1, rows9 = -1;
    bool note4 = false, note9 = true;
    const auto countRows = [](QWidget* dialog) {
        int combos = 0;
        // isVisibleTo asks whether the combo would show inside the dialog, so rows that are hidden
        // for a smaller layout are not counted.
        for (QComboBox* box : dialog->findChild<QWidget*>("positions")->findChildren<QComboBox*>())
            combos += box->isVisibleTo(dialog) ? 1 : 0;
        return combos / 2;  // a type and a source a row
    };
    // Set up before openCustomiseLayout, because the dialog is worked and closed during that call.
    test::whenModal([&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Customise Layout - MultiView 2");
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->toolTip() == "Preview / Output + 4 Inputs")
                b->click();
        // Lets the rows be rearranged before they are counted.
        test::settle();
        rows4 = countRows(dialog);
        note4 = dialog->findChild<QLabel*>("programNote")->isVisible();
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->toolTip() == "3 x 3")
                b->click();
        test::settle();
        rows9 = countRows(dialog);
        note9 = dialog->findChild<QLabel*>("programNote")->isVisible();
        test::press(dialog, "OK");
    });
    openCustomiseLayout(store, 7);  // clamped to MultiView 2
    EXPECT_EQ(rows4, 4);
    EXPECT_TRUE(note4);
    EXPECT_EQ(rows9, 9);
    EXPECT_FALSE(note9);
    // OK writes to the copy of the open window, so the dialog's changes share the fate of the
    // window's other edits.
    EXPECT_EQ(window->edited().outputs.multiView[1].preset, layoutNamed("3 x 3"));
    EXPECT_EQ(window->edited().outputs.multiView[1].slots.size(), 9u);
    EXPECT_EQ(store.settings.outputs.multiView[1].preset, 0) << "the store waits for the window's OK";
}

TEST_F(SettingsPages, OutputSettingsOkEditsTheCopyAndCancelPutsLevelsBack)
{
    open("Outputs / NDI / OMT / SRT");
    test::whenModal([](QWidget* dialog) {
        auto* quality = dialog->findChild<QComboBox*>("srtQuality");
        const int preset = quality->findText("HEVC 800kbps AAC 64kbps");
        // The index alone doesn't count as a choice by the user, so activated is emitted by hand.
        quality->setCurrentIndex(preset);
        Q_EMIT quality->activated(preset);
        for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
            if (box->text() == "Enable SRT")
                box->click();
        test::press(dialog, "OK");
    });
    openOutputSettings(store, 2);
    const OutputSlot& edited = window->edited().outputs.slots[2];
    // The chosen name sets three fields: the codec HEVC, 800 for the picture and 64 for the sound.
    EXPECT_EQ(edited.srtSettings.codec, "HEVC");
    EXPECT_EQ(edited.srtSettings.bitrate, 800);
    EXPECT_EQ(edited.srtSettings.audioBitrate, 64);
    EXPECT_TRUE(edited.srt) << "srt follows Enable SRT on OK";
    EXPECT_FALSE(store.settings.outputs.slots[2].srtSettings.enabled);

    // Opens the dialog again for the level buttons, which act on the store at once. Cancel must
    // therefore restore the stored level as well as leave the copy at 0.
    test::whenModal([](QWidget* dialog) {
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == "16-235")
                b->click();
        test::press(dialog, "Cancel");
    });
    openOutputSettings(store, 2);
    EXPECT_EQ(store.settings.outputs.slots[2].blackLevel, 0) << "Cancel puts the live level back";
    EXPECT_EQ(window->edited().outputs.slots[2].blackLevel, 0);
}

TEST(OutputDialogs, WithoutTheWindowOkStoresTheSlotAndItsNamedQuality)
{
    // No settings window is open over this store, so OK in the dialog writes to the store itself
    // instead of to a copy.
    Store store;
    store.setSettingsSaveDelay(60000);
    store.patchSettings([](AppSettings& s) { normaliseSettings(s, "/tmp"); });
    QString lastQuality;
    test::whenModal([&lastQuality](QWidget* dialog) {
        // Nested, because the quality dialog opens from the gear while the output dialog is still
        // open. It has to be set up before the gear is clicked.
        test::whenModal([](QWidget* quality) {
            EXPECT_EQ(quality->windowTitle(), "SRT Quality");
            // Tried on every combo of the dialog: one that can't be edited and has no "HEVC" item
            // ignores the text.
            for (QComboBox* codec : quality->findChildren<QComboBox*>())
                codec->setCurrentText("HEVC");
            quality->findChild<QSpinBox*>("srtBitrate")->setValue(1500);
            quality->findChild<QSpinBox*>("srtAudioBitrate")->setValue(96);
            test::press(quality, "Save");
        });
        for (QPushButton* gear : dialog->findChildren<QPushButton*>())
            if (gear->toolTip() == "Quality Settings") {
                gear->setEnabled(true);  // the test skips ticking "Enable SRT"
                gear->click();
            }
        // A quality that matches no listed name is added at the end and selected, so the last item
        // and the current text should be the same.
        auto* box = dialog->findChild<QComboBox*>("srtQuality");
        lastQuality = box->itemText(box->count() - 1) + "|" + box->currentText();
        test::press(dialog, "OK");
    });
    openOutputSettings(store, 0);
    EXPECT_EQ(lastQuality, "HEVC 1.5mbps AAC 96kbps|HEVC 1.5mbps AAC 96kbps") << "a made name is a last extra item";
    const SrtOutputSettings& srt = store.settings.outputs.slots[0].srtSettings;
    EXPECT_EQ(srt.quality, "HEVC 1.5mbps AAC 96kbps");
    EXPECT_EQ(std::tuple(srt.codec, srt.bitrate, srt.audioBitrate), std::tuple(std::string("HEVC"), 1500, 96));

    // Taken before the call, so an index past the end can be shown to leave the list at its size.
    const std::size_t slots = store.settings.outputs.slots.size();
    openOutputSettings(store, 9);  // no such output: nothing opens, nothing is added
    EXPECT_EQ(store.settings.outputs.slots.size(), slots);
    test::settle();
}

TEST(OutputDialogs, SrtQualityNames)
{
    // From 2000 and 1500 the rate is written in mbps without trailing zeros: 2, 1.5 and, for 1250,
    // 1.25. 800 stays in kbps, and the sound is given in kbps throughout.
    EXPECT_EQ(srtQualityName("H264", 2000, 128), "H264 2mbps AAC 128kbps");
    EXPECT_EQ(srtQualityName("HEVC", 1500, 96), "HEVC 1.5mbps AAC 96kbps");
    EXPECT_EQ(srtQualityName("H264", 1250, 64), "H264 1.25mbps AAC 64kbps");
    EXPECT_EQ(srtQualityName("H264", 800, 64), "H264 800kbps AAC 64kbps");
}

}  // namespace
}  // namespace kvn
