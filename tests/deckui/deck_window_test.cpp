// The Button Deck window and button editor over a deck of the test's own:
// the page and button edits, the tooltip, the grid's clicks and drags, and
// the editor's reading, Test and Apply.
#include "model/function_call.h"
#include "model/input_state.h"
#include "model/store.h"
#include "remote/deck/deck.h"
#include "ui/deck/deck_button_editor.h"
#include "ui/deck/deck_edits.h"
#include "ui/deck/deck_grid.h"
#include "ui/deck/deck_painter.h"
#include "ui/deck/deck_ui.h"
#include "support/camera_inputs.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace kvn {
namespace {

// Runs the event loop in slices of at most 10 ms until done() holds or ms have passed. A timeout
// is not reported, so the caller has to check its condition again afterwards. A condition that
// already holds processes no events at all.
void spinUntil(const std::function<bool()>& done, int ms = 3000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A toast is recognised as a visible top-level widget whose window title equals the text exactly.
// No events are processed here, so the toast must already be up when this is called.
bool toastShown(const QString& text)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowTitle() == text)
            return true;
    return false;
}

// The text must equal the button's whole label. The result is nullptr when nothing matches, and
// the tests click the result directly, so they may only ask for labels the window has.
QPushButton* buttonIn(QWidget* window, const QString& text)
{
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

class DeckWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store.setSettingsSaveDelay(600000);
        // The input combo test counts on these three inputs: it expects four entries, with "3 -
        // Camera 3" at index 3.
        test::setCameraInputs(store, 3);
        deck.init({.store = &store,
                   .resolveInput = [this](const std::string& reference) -> const InputState* {
                       return store.findInput(reference);
                   },
                   .onProgram = [](const std::string&) { return false; },
                   .onPreview = [](const std::string&) { return false; },
                   .execute =
                       [this](const FunctionCall& call, std::string* error) {
                           // A call is recorded before it is judged, so failing calls are in the
                           // list too. Only function and input are kept: a Cut without input
                           // becomes "Cut()", and its value and delay are not seen.
                           calls.push_back(call.function() + "(" + call.input() + ")");
                           // A test chooses a failing action by its name alone: Fail1 and Fail2
                           // both end with the error "broken".
                           if (call.function().starts_with("Fail")) {
                               *error = "broken";
                               return false;
                           }
                           return true;
                       },
                   .toast = {}});
    }

    void TearDown() override
    {
        // Both windows work on the fixture's deck, so they go here, while the deck and the store
        // still exist: members are destroyed only after TearDown.
        if (QWidget* editor = deckButtonEditor())
            delete editor;
        if (QWidget* window = deckWindow())
            delete window;
        for (QWidget* widget : QApplication::topLevelWidgets())
            widget->deleteLater();
        QApplication::processEvents();
        // The clipboard lives outside the fixture and would carry over into the next test. The
        // paste test needs it empty at first, since its first paste must fail.
        deckClipboard() = {};
    }

    // One 3 × 6 page whose buttons are labelled by their 1-based numbers.
    void numberedPage()
    {
        DeckPage page;
        page.name = "Numbers";
        for (int i = 1; i <= 18; ++i)
            page.buttons.push_back(makeDeckButton(std::to_string(i), "Cut", "", "#1A3C75", ""));
        // Replaces the whole page list, so that exactly one page is left whatever the deck started
        // with. The index is set along with it to stay within the list.
        deck.config.pages = {page};
        deck.config.page = 0;
        deck.commit();
    }

    // Gives the labels in stored order, which runs row by row: on the 3 × 6 page index 6 is the
    // first button of the second row, "7".
    std::vector<std::string> labels(int page = 0)
    {
        std::vector<std::string> out;
        for (const DeckButton& button : deck.config.pages[std::size_t(page)].buttons)
            out.push_back(button.label);
        return out;
    }

    DeckGrid* openGrid()
    {
        openDeckWindow(deck);
        QWidget* window = deckWindow();
        EXPECT_NE(window, nullptr);
        auto* grid = window->findChild<DeckGrid*>();
        // The size is set and the events are processed before the grid is returned, so that the
        // tests take cellRect() from a laid-out window.
        window->resize(820, 470);
        QApplication::processEvents();
        return grid;
    }

    static void mouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons held)
    {
        // The position is in the widget's own coordinates and the global one is derived from it.
        // sendEvent delivers at once, so the effect can be checked right after the call.
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }

    // A press at the middle of button `from`, a move by (dx, dy) and a release there.
    static void dragBy(DeckGrid* grid, int from, QPointF by)
    {
        const QPointF start = grid->cellRect(from).center();
        mouse(grid, QEvent::MouseButtonPress, start, Qt::LeftButton);
        // The way is covered in two moves, half and then whole. With a distance of (0, 0) neither
        // move leaves the start, which makes the same sequence a plain click.
        mouse(grid, QEvent::MouseMove, start + by / 2, Qt::LeftButton);
        mouse(grid, QEvent::MouseMove, start + by, Qt::LeftButton);
        mouse(grid, QEvent::MouseButtonRelease, start + by, Qt::NoButton);
    }

    // The deck is given a pointer to the store, so the store is declared first and destroyed after
    // it.
    Store store;
    Deck deck;
    std::vector<std::string> calls;
};

TEST_F(DeckWindowTest, ColumnsAndRowsKeepEachButtonsRowAndColumn)
{
    numberedPage();
    // Narrowing from six columns to two keeps the first two buttons of each row, not the first six
    // of the list.
    setDeckColumns(deck, 0, 2);
    EXPECT_EQ(labels(), (std::vector<std::string>{"1", "2", "7", "8", "13", "14"}));
    // Widening does not bring the cut buttons back: columns 3 to 6 of each row are filled with
    // empty ones.
    setDeckColumns(deck, 0, 6);
    EXPECT_EQ(labels(), (std::vector<std::string>{"1", "2", "", "", "", "", "7", "8", "", "", "", "", "13", "14", "",
                                                  "", "", ""}));
    setDeckRows(deck, 0, 1);
    EXPECT_EQ(deck.config.pages[0].buttons.size(), 6u);
    EXPECT_EQ(labels()[1], "2");
}

TEST_F(DeckWindowTest, PageOperationsMoveTheCurrentPage)
{
    numberedPage();
    // The new page goes to the end, is named by its number and becomes the current one.
    addDeckPage(deck);
    EXPECT_EQ(deck.config.pages[1].name, "Page 2");
    EXPECT_EQ(deck.config.pages[1].buttons.size(), 18u);
    EXPECT_EQ(deck.config.page, 1);
    // The copy is placed right after its source and becomes current, which pushes "Page 2" on to
    // index 2.
    duplicateDeckPage(deck, 0);
    EXPECT_EQ(deck.config.pages[1].name, "Numbers Copy");
    EXPECT_EQ(deck.config.page, 1);
    // A name of blanks only is refused. Any other is trimmed before it is stored.
    EXPECT_FALSE(renameDeckPage(deck, 2, "   "));
    EXPECT_TRUE(renameDeckPage(deck, 2, "  Third "));
    EXPECT_EQ(deck.config.pages[2].name, "Third");
    EXPECT_FALSE(moveDeckPage(deck, 2, 1));
    // "Numbers Copy" was current at index 1. After the move index 1 holds "Third" and is still
    // current, so the moved page is the one selected.
    EXPECT_TRUE(moveDeckPage(deck, 2, -1));
    EXPECT_EQ(deck.config.pages[1].name, "Third");
    EXPECT_EQ(deck.config.page, 1);

    // Deleting page 3 makes page 2 current; the first, the new first.
    ASSERT_TRUE(deleteDeckPage(deck, 2));
    EXPECT_EQ(deck.config.page, 1);
    ASSERT_TRUE(deleteDeckPage(deck, 0));
    EXPECT_EQ(deck.config.page, 0);
    EXPECT_EQ(deck.config.pages[0].name, "Third");
    // The last page cannot be deleted, so the deck keeps at least one.
    EXPECT_FALSE(deleteDeckPage(deck, 0));
    EXPECT_EQ(deck.config.pages.size(), 1u);
}

TEST_F(DeckWindowTest, ButtonEditsDuplicatePasteClearAndSwap)
{
    numberedPage();
    DeckPage& page = deck.config.pages[0];
    page.buttons[0] = {};
    deck.commit();
    // The only empty button is the first: Duplicate of the last wraps round to it.
    ASSERT_TRUE(duplicateDeckButton(deck, 0, 17));
    EXPECT_EQ(labels()[0], "18");
    // Filling the first button left the page full, so there is no place for another copy.
    EXPECT_FALSE(duplicateDeckButton(deck, 0, 3));

    EXPECT_FALSE(pasteDeckButton(deck, 0, 4));  // nothing copied yet
    // The full flag is what tells a copied button from the cleared clipboard that was refused
    // above.
    deckClipboard() = {.button = *deck.button(0, 2), .full = true};
    ASSERT_TRUE(pasteDeckButton(deck, 0, 4));
    EXPECT_EQ(labels()[4], "3");

    clearDeckButton(deck, 0, 5);
    EXPECT_TRUE(deck.button(0, 5)->empty());
    // Clearing resets the background as well: the button had #1A3C75 before.
    EXPECT_EQ(deck.button(0, 5)->bg, "#293038");
    swapDeckButtons(deck, 0, 1, 5);  // onto an empty button: a move
    EXPECT_TRUE(deck.button(0, 1)->empty());
    EXPECT_EQ(labels()[5], "2");
}

TEST_F(DeckWindowTest, TooltipListsActionsTallyAndState)
{
    DeckButton button = makeDeckButton("x", "Cut", "", "#000000", "InputProgram");
    button.actions.push_back({.function = "Fade", .input = "2", .value = "", .delay = 500});
    // A delay stands in front of its action, and an empty input or value is left out of the line.
    EXPECT_EQ(deckButtonTip(button).toStdString(), "Cut\n(+500 ms) Fade Input=2\nLights with: InputProgram");
    button.tally = "3";
    button.stateInput = "1";
    // Cutting the list to one action drops the Fade, so only the Cut is left to show its value.
    button.actions.resize(1);
    button.actions[0].value = "v";
    EXPECT_EQ(deckButtonTip(button).toStdString(), "Cut Value=v\nTally: input 3\nLights with: InputProgram 1");
}

TEST_F(DeckWindowTest, GridClicksPressAndEditModeDragsSwap)
{
    numberedPage();
    // The last button is emptied to serve as the drop target of the later move onto an empty cell.
    deck.config.pages[0].buttons[17] = {};
    deck.commit();
    DeckGrid* grid = openGrid();
    ASSERT_NE(grid, nullptr);

    // Outside edit mode a click presses and flashes for a moment.
    dragBy(grid, 2, {0, 0});
    EXPECT_EQ(calls, (std::vector<std::string>{"Cut()"}));
    EXPECT_EQ(grid->flashButton(), 2);
    // The flash ends by itself after a while, so the events have to run until the index is back at
    // -1. The check below catches a timeout.
    spinUntil([&] { return grid->flashButton() == -1; });
    EXPECT_EQ(grid->flashButton(), -1);
    // A drag outside edit mode moves nothing.
    dragBy(grid, 0, grid->cellRect(1).center() - grid->cellRect(0).center());
    EXPECT_EQ(labels()[0], "1");

    grid->setEditMode(true);
    // The revision is kept to show that opening the editor by a click does not change the deck.
    const std::int64_t rev = deck.rev;
    dragBy(grid, 0, {5, 0});  // not a drag: the editor opens
    EXPECT_EQ(deck.rev, rev);
    ASSERT_NE(deckButtonEditor(), nullptr);
    // Titles count from 1, so page 0 and button 0 read as Page 1, Button 1.
    EXPECT_EQ(deckButtonEditor()->windowTitle(), QStringLiteral("Deck Button — Page 1, Button 1"));

    dragBy(grid, 0, {7, 0});  // a drag, dropped on its own cell: nothing
    EXPECT_EQ(labels()[0], "1");
    dragBy(grid, 0, grid->cellRect(1).center() - grid->cellRect(0).center());
    EXPECT_EQ(labels()[0], "2");
    EXPECT_EQ(labels()[1], "1");
    dragBy(grid, 2, grid->cellRect(17).center() - grid->cellRect(2).center());  // onto the empty one
    EXPECT_TRUE(deck.button(0, 2)->empty());
    EXPECT_EQ(labels()[17], "3");
    dragBy(grid, 3, QPointF(grid->width() + 50, 0));  // outside the cells
    EXPECT_EQ(labels()[3], "4");
    // Still only the very first click has run an action: neither the drags nor the click in edit
    // mode pressed a button.
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(DeckWindowTest, PressesFromElsewhereFlashTheShownPageOnly)
{
    numberedPage();
    addDeckPage(deck);
    // Adding a page made it current, so the first page has to be selected again before the grid
    // shows it.
    deck.setPage(0);
    DeckGrid* grid = openGrid();
    ASSERT_NE(grid, nullptr);
    // The signal is sent by hand for page 1 while page 0 is shown, so the grid must ignore it.
    Q_EMIT deck.pressed(1, 4);
    EXPECT_EQ(grid->flashButton(), -1);
    deck.press(0, 4);
    EXPECT_EQ(grid->flashButton(), 4);
}

TEST_F(DeckWindowTest, InputCombosStoreNumbersOrTrimmedText)
{
    const std::unique_ptr<QComboBox> combo(makeInputCombo(&store, "3", nullptr));
    ASSERT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->itemText(3), QStringLiteral("3 - Camera 3"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("3 - Camera 3"));
    const std::unique_ptr<QComboBox> titled(makeInputCombo(&store, "Camera 2", nullptr));
    // A reference by title stays as it was written and is not turned into "2 - Camera 2".
    EXPECT_EQ(titled->currentText(), QStringLiteral("Camera 2"));
    // Only a number followed by " - " is cut down to the number. "12 -x" lacks the second space
    // and is kept whole, and other text is just trimmed.
    const struct {
        const char* text;
        const char* reference;
    } cases[] = {{"3 - Camera 3", "3"}, {"  Camera 2  ", "Camera 2"}, {"12 -x", "12 -x"}, {"", ""}, {"7", "7"}};
    for (const auto& each : cases)
        EXPECT_EQ(inputFromCombo(QString::fromUtf8(each.text)), each.reference) << each.text;
}

TEST_F(DeckWindowTest, EditorReadsTestsAndAppliesOnlyToItsButton)
{
    numberedPage();
    DeckButton& target = deck.config.pages[0].buttons[1];
    target.state = "NotAState";
    target.actions.push_back({.function = "Fail1", .input = "2"});
    target.actions.push_back({.function = "Fail2", .input = ""});
    deck.commit();
    openDeckButtonEditor(deck, 0, 1);
    QWidget* editor = deckButtonEditor();
    ASSERT_NE(editor, nullptr);

    // Test runs the rows as read; two failures show the first and a count.
    calls.clear();
    buttonIn(editor, "Test")->click();
    // A failure does not end the run: Fail2 is still called after Fail1 has failed.
    EXPECT_EQ(calls, (std::vector<std::string>{"Cut()", "Fail1(2)", "Fail2()"}));
    EXPECT_TRUE(toastShown("Fail1: broken (+1 more)"));

    // A blank row is dropped, a label of lines is kept as typed.
    auto* label = editor->findChild<QPlainTextEdit*>();
    label->setPlainText(QStringLiteral(" two\nlines "));
    buttonIn(editor, "Add Action")->click();
    auto* table = editor->findChild<QTableWidget*>();
    ASSERT_EQ(table->rowCount(), 4);
    // Column 0 of a row holds the combo with the function's name. Blanks alone count as no
    // function, so four rows give three actions.
    static_cast<QComboBox*>(table->cellWidget(3, 0))->setEditText(QStringLiteral("   "));
    buttonIn(editor, "Apply")->click();
    const DeckButton* applied = deck.button(0, 1);
    EXPECT_EQ(applied->label, " two\nlines ");
    EXPECT_EQ(applied->actions.size(), 3u);
    EXPECT_EQ(applied->state, "");  // an unknown state reads as None
    EXPECT_EQ(deck.button(0, 0)->label, "1");

    // After a swap another button stands at the position: Apply refuses.
    swapDeckButtons(deck, 0, 1, 2);
    label->setPlainText(QStringLiteral("changed"));
    buttonIn(editor, "Apply")->click();
    EXPECT_TRUE(toastShown("This button no longer exists"));
    EXPECT_EQ(deck.button(0, 1)->label, "3");
    EXPECT_EQ(deck.button(0, 2)->label, " two\nlines ");
}

TEST_F(DeckWindowTest, EditorOfADeletedPageAppliesNothing)
{
    numberedPage();
    addDeckPage(deck);
    openDeckButtonEditor(deck, 1, 5);
    // A QPointer turns null when its widget is destroyed, so the check below proves that the first
    // editor is deleted and not merely hidden.
    QPointer<QWidget> first = deckButtonEditor();
    ASSERT_NE(first, nullptr);
    openDeckButtonEditor(deck, 1, 6);  // a second editor closes the first
    EXPECT_TRUE(first.isNull());
    QWidget* editor = deckButtonEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(deleteDeckPage(deck, 1));
    editor->findChild<QPlainTextEdit*>()->setPlainText(QStringLiteral("late"));
    buttonIn(editor, "OK")->click();
    EXPECT_TRUE(toastShown("This button no longer exists"));
    EXPECT_EQ(deck.config.pages.size(), 1u);
    EXPECT_NE(deckButtonEditor(), nullptr);  // stays open with its contents

    openDeckButtonEditor(deck, 0, 40);  // no such button: no editor
    // The editor that was still open is closed too, although no new one takes its place.
    EXPECT_EQ(deckButtonEditor(), nullptr);
}

}  // namespace
}  // namespace kvn
