// Input cards and the input list on an engine of their own (not started):
// the card rules (click actions, card width, tally), which store changes
// rebuild which cards, collapsing, drops and the Mix panel.
#include "app/main_window_hooks.h"
#include "app/module_context.h"
#include "engine/engine.h"
#include "engine/input_list.h"
#include "engine/simulated_frame_clock.h"
#include "model/input_source.h"
#include "model/function_call.h"
#include "model/input_types.h"
#include "model/production_state.h"
#include "model/store.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/sliced_build.h"
#include "ui/main/card_rules.h"
#include "ui/main/input_card.h"
#include "ui/main/input_list_widget.h"

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace kvn {
namespace {

// Overlay numbers count from 1 in the text and from 0 in the index, so "Overlay3" gives 2. Outside
// 1 to 16, or without a number, an overlay becomes Nothing with index 0. A transition is clamped
// instead: "Transition7" would be 6 and is held at 3, "Transition0" would be -1 and is held at 0.
TEST(CardRules, ClickActionsReadTheirNumbersWithBounds)
{
    using Kind = ClickAction::Kind;
    struct Case {
        const char* text;
        Kind kind;
        int index;
    };
    const Case cases[] = {
        {"Preview", Kind::Preview, 0},
        {"Cut", Kind::Cut, 0},
        {"QuickPlay", Kind::QuickPlay, 0},
        {"Overlay3", Kind::Overlay, 2},
        {"Overlay16", Kind::Overlay, 15},
        {"Overlay0", Kind::Nothing, 0},
        {"Overlay17", Kind::Nothing, 0},
        {"Overlay", Kind::Nothing, 0},
        {"Overlay-2", Kind::Nothing, 0},
        {"Overlay99999999999", Kind::Nothing, 0},
        {"Overlay4294967299", Kind::Nothing, 0},  // would wrap to 3 in 32 bits
        {"Transition7", Kind::Transition, 3},
        {"Transition2", Kind::Transition, 1},
        {"Transition0", Kind::Transition, 0},
        {"Transition", Kind::Transition, 0},
        {"Transition99999999999", Kind::Transition, 3},
        {"Nothing", Kind::Nothing, 0},
        {"", Kind::Nothing, 0},
    };
    // EXPECT rather than ASSERT, so a wrong row is reported with its text and the rows after it
    // still run.
    for (const Case& c : cases) {
        const ClickAction action = parseClickAction(c.text);
        EXPECT_EQ(action.kind, c.kind) << c.text;
        EXPECT_EQ(action.index, c.index) << c.text;
    }
}

// The width is the number the text begins with. A leading blank and a missing height do no harm ("
// 300" gives 300). Zero, a negative number, no number at all or one above 4096 gives 208: 4097
// falls back to the default and is not cut down to 4096.
TEST(CardRules, CardWidthFromInputSize)
{
    const std::pair<const char*, int> cases[] = {
        {"208x156", 208}, {"160x120", 160}, {"abc", 208},  {"-5x3", 208},   {"99999999999x1", 208},
        {"0x1", 208},     {"4096x1", 4096}, {"4097x1", 208}, {"", 208},     {" 300", 300},
    };
    for (const auto& [text, width] : cases)
        EXPECT_EQ(cardWidthFor(text), width) << text;
}

// The second argument of tallyRole is a set of further keys that count as output: "x" is neither
// active nor in preview here, yet being in it is enough. An input in none of the three places has
// the empty role, and that role still has a header colour of its own.
TEST(CardRules, TallyRoleAndPlayableKinds)
{
    ProductionState show;
    show.active = "a";
    show.preview = "p";
    EXPECT_EQ(tallyRole(show, {}, "a"), "output");
    EXPECT_EQ(tallyRole(show, {"x"}, "x"), "output");
    EXPECT_EQ(tallyRole(show, {}, "p"), "preview");
    EXPECT_EQ(tallyRole(show, {}, "q"), "");
    EXPECT_EQ(cardHeaderColour("").name(), "#1a3c75");
    EXPECT_TRUE(isPlaybackType("Photos"));
    EXPECT_FALSE(isPlaybackType("Colour"));
}

class InputListTest : public ::testing::Test {
protected:
    // The store is emptied before the engine is made over it, so the numbers and positions the
    // tests expect start from an empty show, whatever a new Store holds.
    InputListTest()
    {
        store.state.inputs.clear();
        store.state.active.reset();
        store.state.preview.reset();
        engine = std::make_unique<Engine>(store, std::make_unique<test::SimulatedFrameClock>());
    }
    // Returns the new input's key, by which the tests name it from then on. The callback reads
    // `category` by reference, so it has to run before this function returns.
    std::string add(const std::string& title, int category = 0, const std::string& type = "Colour")
    {
        return engine->inputList()
            .addInput(type, InputSource{}, title, [&](InputState& input) { input.category = category; })
            .key;
    }
    // One store change announced, the list's handler run and every card
    // it builds a slice at a time built.
    void settle()
    {
        // Runs the event loop first: asking building() straight after a store change could find a
        // list that has not heard of it yet and so looks finished.
        QTest::qWait(5);
        // The lists are held by QPointer because the event loop runs during the waits and may
        // delete one. A list that is gone counts as done.
        std::vector<QPointer<InputListWidget>> lists;
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* list = qobject_cast<InputListWidget*>(widget))
                lists.emplace_back(list);
        // A list still building when qWaitFor gives up, after five seconds by default, fails here.
        // ASSERT leaves settle() alone, so the calling test goes on with its own checks.
        for (const QPointer<InputListWidget>& list : lists)
            ASSERT_TRUE(QTest::qWaitFor([&] { return !list || !list->building(); }));
    }
    // Reads the list's own vector of cards, not its layout. Tests that care about the layout look
    // at `flow` as well.
    std::vector<std::string> shownKeys(const InputListWidget& list)
    {
        std::vector<std::string> keys;
        for (const InputCard* card : list.cards)
            keys.push_back(card->key);
        return keys;
    }

    // Declared before the engine that works on it: members are destroyed in reverse order, so the
    // engine goes first.
    Store store;
    std::unique_ptr<Engine> engine;
};

// The steps build on each other: the order after the move, c, a, b, is the one the collapse and
// the full rebuilds start from. Which cards survived is judged by address as long as none was
// deleted, and by a mark from then on.
TEST_F(InputListTest, RebuildsOnlyWhatTheSignatureAsksFor)
{
    const std::string a = add("Camera 1"), b = add("Webcam"), c = add("Slides", 3);
    InputListWidget list(nullptr, *engine, programContext());
    // No settle() is needed here, since the constructor builds its first cards itself.
    ASSERT_EQ(list.cards.size(), 3u);
    const std::vector<InputCard*> first = list.cards;

    // A title change rebuilds nothing; the refresh shows the new title.
    engine->patchInput(b, [](InputState& input) { input.title = "Desk"; });
    settle();
    EXPECT_EQ(list.cards, first);
    EXPECT_EQ(list.cards[1]->titleLabel->text(), "Desk");

    // A move reuses every card, in the new order.
    engine->inputList().moveInput(c, 1);
    // Places count from 1, like input numbers: moving c to 1 turns a, b, c into c, a, b.
    settle();
    EXPECT_EQ(shownKeys(list), (std::vector<std::string>{c, a, b}));
    EXPECT_EQ(list.cards, (std::vector<InputCard*>{first[2], first[0], first[1]}));

    // A collapse replaces that card alone. A card made anew may sit where a
    // deleted one was: the old ones are marked rather than compared by address.
    const auto markAll = [&] {
        // The mark is a dynamic property and lives on the object itself. A card made later has
        // none, property() then returns an invalid QVariant, and its toBool() is false.
        for (InputCard* card : list.cards)
            card->setProperty("testOldCard", true);
    };
    const auto isOld = [](InputCard* card) { return card->property("testOldCard").toBool(); };
    markAll();
    engine->patchInput(a, [](InputState& input) { input.collapsed = true; });
    settle();
    // After the move a is at index 1, between c at 0 and b at 2. Its neighbours have to be the
    // same objects as at the start, still carrying the mark.
    EXPECT_EQ(list.cards[0], first[2]);
    EXPECT_TRUE(isOld(list.cards[0]));
    EXPECT_FALSE(isOld(list.cards[1]));
    EXPECT_TRUE(list.cards[1]->collapsedForm);
    EXPECT_EQ(list.cards[2], first[1]);
    EXPECT_TRUE(isOld(list.cards[2]));
    // The token is what a card was built from: the key, with "c" added for the collapsed form. A
    // changed token is what tells the list to replace that card and keep the others.
    EXPECT_EQ(list.cardTokens[1], a + "c");

    // The card width or basic mode rebuilds them all.
    for (const auto& change : std::vector<std::function<void()>>{
             [&] { store.patchSettings([](AppSettings& s) { s.display.inputSize = "160x120"; }); },
             [&] { store.patch([](ProductionState& show) { show.ui.basic = true; }, false); }}) {
        // Marked anew in each pass, so that the second change is judged by its own rebuild and not
        // by the new cards the first one left.
        markAll();
        change();
        settle();
        ASSERT_EQ(list.cards.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_FALSE(isOld(list.cards[i]));
    }
    // Both changes are still in force after the loop, so the width from "160x120" has to hold in
    // basic mode too.
    EXPECT_EQ(list.cards[0]->size, 160);
}

// A filter changes which inputs get a card, not the show. "CAM" finds both "Camera 1" and
// "Webcam", so case is ignored and a match inside a word counts.
TEST_F(InputListTest, SearchAndCategoryFilter)
{
    const std::string a = add("Camera 1"), b = add("Webcam"), c = add("Slides", 3);
    add("Titles", 2);
    InputListWidget list(nullptr, *engine, programContext());
    store.patch([](ProductionState& show) { show.ui.search = "CAM"; }, false);
    settle();
    EXPECT_EQ(shownKeys(list), (std::vector<std::string>{a, b}));
    // The search is cleared in the same patch that sets the category. With "CAM" left in place,
    // "Slides" could not appear and the category would not be tested on its own.
    store.patch([](ProductionState& show) {
        show.ui.search.clear();
        show.ui.categoryFilter = 3;
    }, false);
    settle();
    EXPECT_EQ(shownKeys(list), (std::vector<std::string>{c}));
    // A filter no input has shows nothing.
    store.patch([](ProductionState& show) { show.ui.categoryFilter = 9; }, false);
    settle();
    EXPECT_TRUE(list.cards.empty());
    // The layout is checked besides the vector, because a card dropped from `cards` alone would
    // leave its item behind and still take up room.
    EXPECT_EQ(list.flow->count(), 0);
}

// A companion is a widget the hook may supply for a card. `companions` runs parallel to `cards`,
// with null for a card without one, while the layout holds a companion directly after its card.
TEST_F(InputListTest, CompanionsFollowTheirCard)
{
    const std::string a = add("One"), b = add("Replay");
    MainWindowHooks hooks;
    ModuleContext context = programContext();
    context.mainWindowHooks = &hooks;
    // The hook is asked by key and answers null for a card that gets no companion. The label is
    // given the parent it was handed, so Qt deletes it along with that parent.
    hooks.install(kCardCompanion, [b](const std::string& key, QWidget* parent) -> QWidget* {
        return key == b ? new QLabel(QStringLiteral("mini"), parent) : nullptr;
    });
    InputListWidget list(nullptr, *engine, context);
    // Taken away once the list is built, so the companion found after the move must be the one
    // already made and not a second one from the hook.
    hooks.install(kCardCompanion, nullptr);
    // Two cards and one label: One, Replay, label. After the move the order is Replay, label, One,
    // which puts the label at 1 in the layout and at 0 in `companions`.
    ASSERT_EQ(list.flow->count(), 3);
    EXPECT_EQ(list.companions[0], nullptr);
    EXPECT_NE(list.companions[1], nullptr);
    EXPECT_EQ(list.flow->itemAt(2)->widget(), list.companions[1]);
    engine->inputList().moveInput(b, 1);
    settle();
    EXPECT_EQ(list.flow->itemAt(1)->widget(), list.companions[0]);
}

// A card picks its form when it is built. A press only changes the flag in the store, which is why
// a new card is made after a change to see the other form.
TEST_F(InputListTest, CollapsedCardsAndTheirPresses)
{
    const std::string a = add("First");
    {
        InputCard card(a, 208, nullptr, *engine, programContext());
        EXPECT_FALSE(card.collapsedForm);
        // A right press on the header collapses the input.
        QMouseEvent right(QEvent::MouseButtonPress, QPointF(60, 5), QPointF(60, 5), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(card.titleLabel, &right);
        EXPECT_TRUE(store.inputByKey(a)->collapsed);
    }
    InputCard collapsed(a, 208, nullptr, *engine, programContext());
    EXPECT_TRUE(collapsed.collapsedForm);
    // The 208 handed in is the width of the full form. A collapsed card keeps to 18, but its
    // height still depends on basic mode: 182 without it and 160 with it.
    EXPECT_EQ(collapsed.width(), 18);
    EXPECT_EQ(collapsed.height(), 117 + 65);
    store.patch([](ProductionState& show) { show.ui.basic = true; }, false);
    // Made after the patch on purpose: `collapsed` was built before basic mode was on and is not
    // asked for its height again.
    EXPECT_EQ(InputCard(a, 208, nullptr, *engine, programContext()).height(), 117 + 43);

    // The point has to lie within the 18 pixels of the collapsed card, hence 5. A left press puts
    // the input in preview and a right press expands it, the reverse of the right press on the
    // full card's header.
    QMouseEvent left(QEvent::MouseButtonPress, QPointF(5, 50), QPointF(5, 50), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&collapsed, &left);
    EXPECT_EQ(store.state.preview, a);
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(5, 50), QPointF(5, 50), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&collapsed, &right);
    EXPECT_FALSE(store.inputByKey(a)->collapsed);
}

// A card can outlive its input, so each lookup by key may find nothing. Such a card takes the full
// form with an empty number and no Mix panel.
TEST_F(InputListTest, ACardOfARemovedKeyIsFullAndInert)
{
    InputCard card("no-such-key", 208, nullptr, *engine, programContext());
    EXPECT_FALSE(card.collapsedForm);
    EXPECT_EQ(card.mixPanel, nullptr);
    EXPECT_EQ(card.numberLabel->text(), "");
    // Neither call has a check of its own: they have to come back without touching an input that
    // is not there, and the click must leave the preview unset.
    card.refresh();
    card.clickAction();
    EXPECT_FALSE(store.state.preview.has_value());
}

// Inputs are numbered from 1 and `keys` from 0, so keys[1] is number 2, the input of the card that
// takes the drops.
TEST_F(InputListTest, DropsMoveOtherInputsOnly)
{
    std::vector<std::string> keys;
    for (int i = 1; i <= 5; ++i)
        keys.push_back(add("In " + std::to_string(i)));
    InputCard second(keys[1], 208, nullptr, *engine, programContext());
    // Sends the enter and then the drop even when the enter was refused, which a real drag would
    // not do. The drop handler therefore has to turn away a wrong payload by itself. The answer
    // tells whether the enter was accepted.
    auto dropOn = [&](const QByteArray& payload, const char* format) {
        QMimeData data;
        data.setData(QString::fromLatin1(format), payload);
        QDragEnterEvent enter(QPoint(10, 10), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&second, &enter);
        const bool accepted = enter.isAccepted();
        QDropEvent drop(QPointF(10, 10), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&second, &drop);
        // Lets a change put off to the event loop happen before the caller looks at the store.
        QTest::qWait(5);
        return accepted;
    };
    EXPECT_FALSE(dropOn(QByteArray::fromStdString(keys[1]), "application/x-kavren-input"));
    EXPECT_EQ(store.inputByKey(keys[1])->number, 2);
    EXPECT_FALSE(dropOn("file:///tmp/a.png", "text/uri-list"));
    // The answer is left unread: whether the enter is taken doesn't matter here, as long as the
    // drop leaves the inputs and their order as they were.
    dropOn("unknown-key", "application/x-kavren-input");
    EXPECT_EQ(store.state.inputs.size(), 5u);
    EXPECT_EQ(store.inputByKey(keys[1])->number, 2);

    // Number 5 dropped on the card of number 2 takes that number, and the inputs from there on
    // move down by one, so the card's own input becomes 3.
    EXPECT_TRUE(dropOn(QByteArray::fromStdString(keys[4]), "application/x-kavren-input"));
    EXPECT_EQ(store.inputByKey(keys[4])->number, 2);
    EXPECT_EQ(store.inputByKey(keys[1])->number, 3);
    EXPECT_FALSE(second.dropHighlight);
}

// The panel's list leaves out the Mix input itself. That leaves two lines, "None" and the one
// other input as its number and title, with the key kept as item data so that equal titles can't
// be confused.
TEST_F(InputListTest, MixPanelListsTheOtherInputsAndTitlesArePlainText)
{
    const std::string a = add("<b>bold</b>");
    const std::string mix = add("Mix 2", 0, "Mix");
    InputCard card(mix, 208, nullptr, *engine, programContext());
    ASSERT_NE(card.mixPanel, nullptr);
    auto* preview = card.findChild<QComboBox*>(QStringLiteral("mixPreview"));
    ASSERT_NE(preview, nullptr);
    ASSERT_EQ(preview->count(), 2);
    EXPECT_EQ(preview->itemText(0), "None");
    EXPECT_EQ(preview->itemText(1), "1 <b>bold</b>");
    EXPECT_EQ(preview->itemData(1).toString().toStdString(), a);
    InputCard plain(a, 208, nullptr, *engine, programContext());
    // A QLabel left at its default text format guesses whether a text is rich and would show this
    // title in bold without its tags.
    EXPECT_EQ(plain.titleLabel->textFormat(), Qt::PlainText);
    EXPECT_EQ(plain.titleLabel->text(), "<b>bold</b>");
    // A Mix input with `virtualOf` set gets no panel. The value names no input of this show, so
    // having one is enough.
    engine->patchInput(mix, [](InputState& input) { input.virtualOf = "x"; });
    EXPECT_EQ(InputCard(mix, 208, nullptr, *engine, programContext()).mixPanel, nullptr);
}


// The show as `keys` say, each input made again from `made` (an input's
// state by key) or, for a new key, a Colour input of that title.
void showOf(Store& store, const std::map<std::string, InputState>& made, const std::vector<std::string>& keys)
{
    // The whole list is replaced within one patch, so the change is handed over as one show and
    // not as one per input.
    store.patch(
        [&](ProductionState& show) {
            show.inputs.clear();
            for (const std::string& key : keys) {
                InputState input;
                if (const auto found = made.find(key); found != made.end())
                    input = found->second;
                input.key = key;
                if (input.title.empty())
                    input.title = "New " + key;
                input.type = "Colour";
                // Read before push_back, so the first input gets 1 and the numbers follow the
                // order of `keys`, whatever number the state in `made` had.
                input.number = int(show.inputs.size()) + 1;
                show.inputs.push_back(std::move(input));
            }
        },
        true);
}

TEST_F(InputListTest, AShowChangeKeepsTheCardsOfInputsThatStayAndBuildsTheRestASliceATurn)
{
    std::vector<std::string> first;
    for (int i = 1; i <= 6; ++i)
        first.push_back(add("In " + std::to_string(i)));
    std::map<std::string, InputState> made;
    // Copied out of the store, because showOf() clears the inputs it would otherwise have to read
    // from.
    for (const InputState& input : store.state.inputs)
        made[input.key] = input;
    const std::string &a = first[0], &b = first[1], &c = first[2], &d = first[3], &e = first[4], &f = first[5];
    struct Case {
        const char* what;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"the same show again", first},
        {"inputs added", {a, b, "x1", c, d, e, f, "x2", "x3"}},
        {"inputs removed", {b, d, f}},
        {"inputs reordered", {f, d, b, a, c, e}},
        {"another show", {"x1", "x2", "x3", "x4", "x5", "x6", "x7"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Puts the six inputs back before each case, so that none starts from the show the case
        // before it left.
        showOf(store, made, first);
        InputListWidget list(nullptr, *engine, programContext());
        ASSERT_EQ(list.cards.size(), 6u) << "the first build is whole";
        // QPointers, so that at the end a deleted card reads as null and a surviving one doesn't.
        std::map<std::string, QPointer<InputCard>> before;
        for (InputCard* card : list.cards)
            before[card->key] = card;
        // One card a slice with a second to spare: the count ends a slice and not the clock, so
        // the outcome doesn't depend on how fast the machine is.
        list.setSliceLimits({.budgetMs = 1000, .most = 1});

        showOf(store, made, k.keys);
        // Called directly and not through settle(), to see what is there before the event loop has
        // had a turn.
        list.rebuild();
        // At once: the kept cards in the show's order; a few new ones are
        // built at once too, more wait for the next turns.
        std::vector<std::string> kept;
        for (const std::string& key : k.keys)
            if (before.contains(key))
                kept.push_back(key);
        // `kept` is part of k.keys, so the unsigned subtraction can't wrap. "inputs added" has 9 -
        // 6 = 3 new cards and "another show" has 7 - 0 = 7.
        const bool many = k.keys.size() - kept.size() > SlicedBuild::kAtOnce;
        EXPECT_EQ(shownKeys(list), many ? kept : k.keys);
        // Old cards to clear away count as building too: "inputs removed" keeps 3 of 6 and makes
        // none, yet the list is not finished at once.
        EXPECT_EQ(list.building(), many || kept.size() < first.size());

        settle();
        EXPECT_EQ(shownKeys(list), k.keys);
        ASSERT_EQ(list.flow->count(), int(k.keys.size()));
        for (std::size_t i = 0; i < k.keys.size(); ++i) {
            InputCard* card = list.cards[i];
            EXPECT_EQ(list.flow->itemAt(int(i))->widget(), card);
            // isVisibleTo asks whether the card would show if the list did. The list is never
            // shown here, so isVisible() would be false for each card.
            EXPECT_TRUE(card->isVisibleTo(&list));
            EXPECT_EQ(card->titleLabel->text().toStdString(), store.inputByKey(k.keys[i])->title);
            EXPECT_EQ(card->numberLabel->text(), QString::number(i + 1));
            if (before.contains(k.keys[i]))
                EXPECT_EQ(card, before[k.keys[i]].data()) << "the card of " << k.keys[i] << " stays";
        }
        // A card released with deleteLater() stays alive until its DeferredDelete event is
        // handled. Sending those now lets the QPointers show what was let go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const auto& [key, card] : before)
            EXPECT_EQ(card.isNull(), std::find(k.keys.begin(), k.keys.end(), key) == k.keys.end()) << key;
    }
}

TEST_F(InputListTest, FunctionsActOnTheNewShowWhileItsCardsAreBuilt)
{
    for (int i = 1; i <= 4; ++i)
        add("Old " + std::to_string(i));
    InputListWidget list(nullptr, *engine, programContext());
    list.setSliceLimits({.budgetMs = 1000, .most = 1});
    std::vector<std::string> keys;
    for (int i = 1; i <= 12; ++i)
        keys.push_back("n" + std::to_string(i));
    showOf(store, {}, keys);
    list.rebuild();
    // None of the old cards can be kept and twelve new ones are more than are built at once, so
    // the list starts out with no card at all.
    ASSERT_TRUE(list.cards.empty());
    QCoreApplication::processEvents();
    ASSERT_LT(list.cards.size(), 12u);

    // On inputs whose cards are not built yet: they act on the show, and
    // the cards show it once built; a removal drops a place still empty.
    EXPECT_EQ(engine->execute(makeFunctionCall("PreviewInput", "n9")), "");
    EXPECT_EQ(engine->execute(makeFunctionCall("CutDirect", "n10")), "");
    EXPECT_EQ(engine->execute(makeFunctionCall("SetInputName", "n11", "Renamed")), "");
    EXPECT_EQ(engine->execute(makeFunctionCall("RemoveInput", "n12")), "");
    EXPECT_EQ(store.state.active, "n10");
    QCoreApplication::processEvents();  // a slice, then the store's change
    // Eleven and not twelve: n12 has been removed from the show, so a finished list would have
    // eleven cards.
    EXPECT_LT(list.cards.size(), 11u) << "still building";
    settle();

    keys.pop_back();
    EXPECT_EQ(shownKeys(list), keys);
    // n10 is at index 9 and n9 at index 8. Their cards were built after the functions ran, or were
    // refreshed since, and must show the tally the store has now.
    EXPECT_EQ(list.cards[9]->tallyText, "output");
    EXPECT_EQ(list.cards[8]->tallyText, "preview");
    EXPECT_EQ(list.cards[10]->titleLabel->text(), "Renamed");
}

}  // namespace
}  // namespace kvn
