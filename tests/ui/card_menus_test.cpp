// The input card's menus and PTZ pad on an engine of their own (not
// started): which entries each kind of input gets and in what order, what
// the entries send, and the pad's presses and releases.
#include "app/input_settings_tabs.h"
#include "app/module_context.h"
#include "engine/engine.h"
#include "engine/engine_hooks.h"
#include "engine/input_list.h"
#include "engine/simulated_frame_clock.h"
#include "model/input_source.h"
#include "model/store.h"
#include "sources/input_menu_registry.h"
#include "support/ptz_takers.h"
#include "support/test_functions.h"
#include "ui/kit/buttons.h"
#include "ui/main/card_menus.h"
#include "ui/main/input_card.h"
#include "ui/main/input_list_widget.h"
#include "ui/main/ptz_pad.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <QVBoxLayout>
#include <QApplication>
#include <gtest/gtest.h>

namespace kvn {
namespace {

using Texts = std::vector<std::string>;

// Each test adds inputs with add(), fills a menu from the input's key and then either compares its
// entries as text or triggers them. Calls that reach the engine's function observers end up in
// sent in call order, and changes to the state are read straight from store.
class CardMenuTest : public ::testing::Test {
protected:
    CardMenuTest()
    {
        // Emptied before the engine is built, so the counts and positions the tests check, such as
        // inputs[1] for the virtual copy, cover only what they add themselves.
        store.state.inputs.clear();
        engine = std::make_unique<Engine>(store, std::make_unique<test::SimulatedFrameClock>());
        engine->hooks().functionObservers.push_back([this](const FunctionCall& call) {
            // A call without a value is recorded as its bare name with no trailing blank:
            // "ListShuffle", but "SelectIndex 1".
            sent.push_back(call.function() + (call.value().empty() ? "" : " " + call.value()));
        });
    }
    // The type doubles as the title. prepare can shape the new input's state, for example fill or
    // remove its list record; the returned key is what the menus, the cards and store.inputByKey
    // take.
    std::string add(const std::string& type, const std::function<void(InputState&)>& prepare = {})
    {
        return engine->inputList().addInput(type, InputSource{}, type, prepare).key;
    }
    // The entries as shown: "-" for a separator, "[x]" before a checked one,
    // "(off)" after a disabled one, "/" after a submenu's title.
    static Texts texts(const QMenu& menu)
    {
        Texts out;
        for (const QAction* a : menu.actions()) {
            if (a->isSeparator()) {
                out.push_back("-");
                continue;
            }
            // The marks exist only in this text, not in the action: an entry listed as "[x]3.
            // Third" has the text "3. Third", and that is what find() must be given.
            std::string text = (a->isChecked() ? "[x]" : "") + a->text().toStdString();
            if (!a->isEnabled())
                text += " (off)";
            if (a->menu())
                text += "/";
            out.push_back(text);
        }
        return out;
    }
    // Looks through the whole level before it goes into any submenu, so an entry of the menu
    // itself wins over one with the same text further down. A submenu's title is found as well,
    // which is how the tests reach the submenu through menu(). The text must match exactly;
    // nullptr means no entry has it.
    static QAction* find(const QMenu& menu, const QString& text)
    {
        for (QAction* a : menu.actions())
            if (a->text() == text)
                return a;
        for (QAction* a : menu.actions())
            if (a->menu())
                if (QAction* inner = find(*a->menu(), text))
                    return inner;
        return nullptr;
    }
    // The menu is gone when this returns and only its texts are left. A test that triggers entries
    // fills a QMenu of its own instead.
    Texts menuOf(const std::string& key)
    {
        QMenu menu;
        EXPECT_TRUE(fillInputMenu(&menu, key, *engine, items, nullptr));
        return texts(menu);
    }

    // Declared before the engine, which works on this same store: members are destroyed in reverse
    // order, so the store is still there while the engine is torn down.
    Store store;
    std::unique_ptr<Engine> engine;
    // Empty unless a test adds to it, so by default a menu holds just the entries of the input's
    // kind.
    InputMenuRegistry items;
    Texts sent;
};

TEST_F(CardMenuTest, ListEntriesKeepTheirNumbersAndAnEmptyListSaysSo)
{
    const std::string list = add("List", [](InputState& input) {
        // The second item has its flag off and is not listed, yet the third keeps the number 3
        // instead of moving up to 2. The third also carries a title, which is shown in place of
        // its file name.
        input.list.emplace().items = {ListItem{"/media/a.mp4", true, std::nullopt},
                                      ListItem{"/media/b.mp4", false, std::nullopt},
                                      ListItem{"/media/c.mp4", true, "Third"}};
        // The state counts from 0, so 2 checks the entry numbered 3. The SelectIndex function
        // counts from 1: the first entry sends "SelectIndex 1".
        input.selectedIndex = 2;
    });
    EXPECT_EQ(menuOf(list), (Texts{"1. a.mp4", "[x]3. Third", "-", "Previous", "Next", "Shuffle", "Edit List…", "-",
                                   "Reset"}));
    QMenu menu;
    fillInputMenu(&menu, list, *engine, items, nullptr);
    find(menu, "1. a.mp4")->trigger();
    find(menu, "Shuffle")->trigger();
    EXPECT_EQ(sent, (Texts{"SelectIndex 1", "ListShuffle"}));
    // The recorded call was also carried out: the engine has already changed the list's state by
    // the time trigger() returns.
    EXPECT_TRUE(store.inputByKey(list)->list->shuffle);

    // A List input may lack its list record altogether. The menu then shows a disabled
    // placeholder, and the other entries stay as they are.
    const std::string bare = add("List", [](InputState& input) { input.list.reset(); });
    EXPECT_EQ(menuOf(bare), (Texts{"(empty list) (off)", "-", "Previous", "Next", "Shuffle", "Edit List…", "-", "Reset"}));
}

TEST_F(CardMenuTest, ModuleEntriesGoAroundTheKindsEntriesWithoutASeparatorAtTheTop)
{
    const auto titlesOnly = [](const InputState& in) { return in.type == "Title"; };
    const auto nothing = [](const std::string&) {};
    // The four items cover the forms of an entry. With the last flag true, the filler puts its
    // rows straight into the menu, above the kind's own entries; with false its rows go into a
    // submenu, "Source/". An item with a plain function becomes a single entry, "Tally". An empty
    // filter lets every input through, and "Lists only" must not show up for the Colour or the
    // Title input.
    items.add({"Inline", titlesOnly, {}, [](QMenu* m, const std::string&) { m->addAction("Top row"); }, true});
    items.add({"Source", {}, {}, [](QMenu* m, const std::string&) { m->addAction("Screen 1"); }, false});
    items.add({"Tally", {}, nothing, {}, false});
    items.add({"Lists only", [](const InputState& in) { return in.type == "List"; }, nothing, {}, false});

    // Nothing above the first module entry; every input ends with "Reset", but a title.
    EXPECT_EQ(menuOf(add("Colour")), (Texts{"Source/", "Tally", "-", "Reset"}));
    const std::string title = add("Title", [](InputState& input) {
        input.gt.emplace().presets = {"{}", "{}"};
        // Counted from 0, so 1 puts the check on "Preset 2".
        input.gt->selectedPreset = 1;
    });
    EXPECT_EQ(menuOf(title), (Texts{"Top row", "Title Editor", "Reload", "Title Presets/", "-", "Source/", "Tally"}));
    QMenu menu;
    fillInputMenu(&menu, title, *engine, items, nullptr);
    EXPECT_EQ(texts(*find(menu, "Title Presets")->menu()), (Texts{"Preset 1", "[x]Preset 2"}));
}

TEST_F(CardMenuTest, PlaybackSpeedsCheckTheRateWithinAThousandth)
{
    // 1.0005 is 0.0005 away from 1 and still checks "1x"; 1.002 is 0.002 away and leaves every
    // speed unchecked. An exact comparison would lose the check at the first of these rates.
    for (const auto& [rate, checked] : std::vector<std::pair<double, bool>>{{1.0005, true}, {1.002, false}}) {
        const std::string video = add("Video", [rate](InputState& input) { input.rate = rate; });
        QMenu menu;
        fillInputMenu(&menu, video, *engine, items, nullptr);
        EXPECT_EQ(texts(*find(menu, "PlayBack Speed")->menu()),
                  (Texts{"0.25x", "0.5x", "0.75x", checked ? "[x]1x" : "1x", "1.25x", "1.5x", "2x"}))
            << rate;
        EXPECT_EQ(texts(menu), (Texts{"PlayBack Speed/", "Restart", "-", "Reset"}));
    }
}

TEST_F(CardMenuTest, MixControlsNeedTheMixRecord)
{
    const std::string mix = add("Mix");
    // Adding a Mix makes its record without any help from prepare. The lines below dereference it,
    // so the test stops here if it is missing.
    ASSERT_TRUE(store.inputByKey(mix)->mix);
    QMenu menu;
    fillInputMenu(&menu, mix, *engine, items, nullptr);
    EXPECT_EQ(texts(menu), (Texts{"[x]Show Mix Controls", "-", "Reset"}));
    find(menu, "Show Mix Controls")->trigger();
    EXPECT_FALSE(store.inputByKey(mix)->mix->controls);

    // Takes the record away while the input stays a Mix, which shows that the entry depends on the
    // record and not on the type.
    engine->patchInput(mix, [](InputState& input) { input.mix.reset(); });
    EXPECT_EQ(menuOf(mix), (Texts{"Reset"}));
    // The card's Fade menu is not offered either, and nothing is made.
    InputCard card(mix, 208, nullptr, *engine, programContext());
    card.mixTransitionMenu(QPoint(10, 10));
    EXPECT_FALSE(store.inputByKey(mix)->mix);
}

TEST_F(CardMenuTest, EntriesOfARemovedInputDoNothingAndNoMenuIsMade)
{
    const std::string list = add("List");
    QMenu menu;
    fillInputMenu(&menu, list, *engine, items, nullptr);
    // The menu was filled before the removal and keeps its entries. Triggering them now must
    // neither reach the missing input nor send a call.
    engine->inputList().removeInput(list);
    find(menu, "Next")->trigger();
    find(menu, "Reset")->trigger();
    EXPECT_TRUE(sent.empty());
    QMenu none;
    EXPECT_FALSE(fillInputMenu(&none, list, *engine, items, nullptr));
    EXPECT_FALSE(fillGearMenu(&none, list, *engine));
    // A refused fill returns false and also leaves the menu without any entry, for the input menu
    // and the gear menu alike.
    EXPECT_TRUE(none.actions().isEmpty());
}

TEST_F(CardMenuTest, AnInputRemovedWhileItsMenuIsOpenTakesItsCardAfterTheMenu)
{
    const std::string first = add("Colour"), second = add("List");
    InputListWidget list(nullptr, *engine, programContext());
    ASSERT_EQ(list.cards.size(), 2u);
    // A QPointer becomes null when its card is deleted, so the test can ask afterwards whether the
    // card has gone without touching freed memory.
    QPointer<InputCard> card = list.cards[1];
    // Both timers are set before the menu opens because they have to fire while it is up: the
    // input goes after 50 ms, and the popup is closed 200 ms later.
    QTimer::singleShot(50, engine.get(), [&] { engine->inputList().removeInput(second); });
    QTimer::singleShot(250, [] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            // The entries are fetched before the popup closes, and the last one is triggered only
            // afterwards, when its input has been gone for a while.
            const QList<QAction*> entries = popup->actions();
            popup->close();
            entries.last()->trigger();  // "Reset", for an input that is gone
        }
    });
    card->thumbMenu(QPoint(20, 20));
    // Gives the event loop a turn, so that work put off until the menu was closed, the removal of
    // the card included, can run before the checks.
    QTest::qWait(50);
    EXPECT_TRUE(card.isNull());
    EXPECT_EQ(list.cards.size(), 1u);
    EXPECT_TRUE(sent.empty());
}

TEST_F(CardMenuTest, EditListAndPropertiesOpenTheInputsSettings)
{
    std::vector<std::pair<std::string, QString>> opened;
    setInputSettingsOpener([&](const std::string& key, const QString& tab) { opened.emplace_back(key, tab); });
    const std::string list = add("List");
    const std::string page = add("Browser");
    QMenu listMenu;
    QMenu pageMenu;
    fillInputMenu(&listMenu, list, *engine, items, nullptr);
    fillInputMenu(&pageMenu, page, *engine, items, nullptr);
    find(listMenu, QStringLiteral("Edit List…"))->trigger();
    find(pageMenu, QStringLiteral("Properties"))->trigger();
    // The opener is set for the whole program and its lambda refers to the local vector, so it
    // must be taken out before the test returns.
    setInputSettingsOpener({});
    EXPECT_EQ(opened, (std::vector<std::pair<std::string, QString>>{{list, QStringLiteral("General")},
                                                                     {page, QStringLiteral("General")}}));
}

TEST_F(CardMenuTest, GearMenuMakesAVirtualCopy)
{
    const std::string first = add("Colour");
    QMenu menu;
    ASSERT_TRUE(fillGearMenu(&menu, first, *engine));
    EXPECT_EQ(texts(menu), (Texts{"Create Virtual Input", "Create Snapshot"}));
    find(menu, "Create Virtual Input")->trigger();
    ASSERT_EQ(store.state.inputs.size(), 2u);
    // The copy is appended after its source and names it by key.
    EXPECT_EQ(store.state.inputs[1].virtualOf, first);
}

TEST_F(CardMenuTest, PtzPadSendsMovesWhileHeldAndHomeAlone)
{
    // The PTZ module is not in this program: the names only take the calls.
    const test::ScopedFunctions module(test::ptzTakers(), "PTZ");
    // The pad hangs on the ptz record and not on the input type, so a Colour input will do as a
    // camera. The speed 0.25 comes back as the value of the moves below.
    const std::string camera = add("Colour", [](InputState& input) {
        input.ptz.emplace().deviceType = "VISCA";
        input.ptz->speed = 0.25;
    });
    QWidget list;
    auto* flow = new QVBoxLayout(&list);
    // Made with new because the list is its parent and deletes it; the reference stays valid until
    // the end of the test.
    InputCard& card = *new InputCard(camera, 208, &list, *engine, programContext());
    flow->addWidget(&card);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    EXPECT_FALSE(card.ptzButton->isHidden());
    const int before = card.height();
    card.togglePtzPad();
    ASSERT_NE(card.ptzPad, nullptr);
    EXPECT_TRUE(card.ptzPad->isVisibleTo(&card));
    EXPECT_TRUE(card.ptzButton->on);
    // Polls in steps of 20 ms for at most 2 s, and stops as soon as the card is more than 50
    // pixels taller.
    for (int waited = 0; waited < 2000 && card.height() <= before + 50; waited += 20)
        QTest::qWait(20);  // the list lays out again from the loop
    EXPECT_GT(card.height(), before + 50);

    const auto button = [&](const char* text) {
        for (QPushButton* b : card.ptzPad->findChildren<QPushButton*>())
            if (b->text() == QString::fromUtf8(text))
                return b;
        return static_cast<QPushButton*>(nullptr);
    };
    // A held button sends two calls, the move with its speed on the press and the stop on the
    // release. Home sends one call for a whole click and carries no speed.
    QTest::mousePress(button("↗"), Qt::LeftButton);
    QTest::mouseRelease(button("↗"), Qt::LeftButton);
    QTest::mouseClick(button("•"), Qt::LeftButton);
    QTest::mousePress(button("+"), Qt::LeftButton);
    QTest::mouseRelease(button("+"), Qt::LeftButton);
    EXPECT_EQ(sent, (Texts{"PTZMoveUpRight 0.25", "PTZMoveStop", "PTZHome", "PTZZoomIn 0.25", "PTZZoomStop"}));

    // Without its record the input loses the button and the pad, and moves go at half speed.
    engine->patchInput(camera, [](InputState& input) { input.ptz.reset(); });
    card.refresh();
    EXPECT_TRUE(card.ptzButton->isHidden());
    // The pad is hidden and not deleted, so card.ptzPad can still be dereferenced here.
    EXPECT_FALSE(card.ptzPad->isVisibleTo(&card));
    sent.clear();
    QPushButton left;
    bindPtzButton(&left, "PTZMoveLeft", "PTZMoveStop", camera, *engine);
    // Just the press is emitted, so no stop follows in sent. With the record gone there is no
    // speed to read, and 0.5 is sent.
    Q_EMIT left.pressed();
    EXPECT_EQ(sent, (Texts{"PTZMoveLeft 0.5"}));
}

}  // namespace
}  // namespace kvn
