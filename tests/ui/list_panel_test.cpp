// The List panel on the program's store and engine (not started): which
// List input it follows, what its rows show, what its buttons write, and
// that unchanged shows leave its widgets alone.
#include "engine/engine.h"
#include "model/input_records.h"
#include "model/store.h"
#include "ui/kit/buttons.h"
#include "ui/main/list_panel.h"
#include "modal_helpers.h"

#include <QComboBox>
#include <QListWidget>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace kvn {
namespace {

InputState listInput(const char* key, int number, const char* title, std::vector<ListItem> items)
{
    InputState input;
    input.key = key;
    input.number = number;
    input.type = "List";
    input.title = title;
    input.list = ListState{std::move(items)};
    return input;
}

QStringList rows(const ListPanelState& s)
{
    QStringList out;
    for (int i = 0; i < s.itemsView->count(); ++i)
        out << s.itemsView->item(i)->text();
    return out;
}

class ListPanelTest : public ::testing::Test {
protected:
    ListPanelTest()
    {
        store.patch([](ProductionState& show) {
            show.inputs = {listInput("a", 3, "Walk-in", {{"/m/one.mp4", true, std::nullopt},
                                                          {"/m/two.mp4", true, "Second"},
                                                          {"/m/three.mov", false, std::nullopt}})};
            InputState colour;
            colour.key = "c";
            colour.type = "Colour";
            show.inputs.push_back(colour);
            show.inputs.push_back(listInput("b", 7, "Outro", {}));
            show.inputs[0].selectedIndex = 1;
            show.unsaved = false;
        }, false);
        test::settle();
        panel.reset(createListPanel(nullptr, Engine::instance()));
        s = listPanelState(panel.get());
    }
    ~ListPanelTest() override
    {
        panel.reset();
        store.patch([](ProductionState& show) { show.unsaved = false; }, false);
    }
    Btn* button(const QString& tip)
    {
        for (Btn* b : panel->findChildren<Btn*>())
            if (b->toolTip() == tip)
                return b;
        ADD_FAILURE() << tip.toStdString();
        return nullptr;
    }
    const std::vector<ListItem>& items(const char* key) { return store.inputByKey(key)->list->items; }

    Store& store = Store::instance();
    std::unique_ptr<QWidget> panel;
    std::shared_ptr<ListPanelState> s;
};

TEST_F(ListPanelTest, ShowsTheFirstListAndMarksTheSelectedItem)
{
    ASSERT_TRUE(s);
    EXPECT_EQ(s->chooser->count(), 2);
    EXPECT_EQ(s->chooser->itemText(0), "3 Walk-in");
    EXPECT_EQ(s->chooser->itemText(1), "7 Outro");
    EXPECT_EQ(s->chooser->currentText(), "3 Walk-in");
    EXPECT_EQ(rows(*s), (QStringList{"    one.mp4", "\u25A0  Second", "    three.mov"}));
    EXPECT_EQ(s->itemsView->item(0)->toolTip(), "/m/one.mp4");
    EXPECT_EQ(s->itemsView->item(2)->checkState(), Qt::Unchecked);
    EXPECT_EQ(s->itemsView->item(1)->foreground().color(), QColor("#5CFF5C"));
    EXPECT_TRUE(s->itemsView->item(1)->font().bold());
    EXPECT_FALSE(s->itemsView->item(0)->font().bold());

    store.patch([](ProductionState& show) { show.inputs[0].state = "Running"; }, false);
    test::settle();
    EXPECT_EQ(rows(*s)[1], "\u25B6  Second");
}

TEST_F(ListPanelTest, ChoosingRemovingAndRestoringInputs)
{
    s->chooser->setCurrentIndex(1);
    Q_EMIT s->chooser->activated(1);
    test::settle();
    EXPECT_EQ(s->chosenKey, "b");
    EXPECT_TRUE(rows(*s).isEmpty());
    // The followed input goes: back to the first; none left: disabled and empty.
    const InputState outro = store.state.inputs[2];
    store.patch([](ProductionState& show) { show.inputs.pop_back(); }, true);
    test::settle();
    EXPECT_EQ(s->chosenKey, "a");
    EXPECT_EQ(rows(*s).size(), 3);
    const InputState walkIn = store.state.inputs[0];
    store.patch([](ProductionState& show) { show.inputs.erase(show.inputs.begin()); }, true);
    test::settle();
    EXPECT_FALSE(panel->isEnabled());
    EXPECT_EQ(s->chooser->count(), 0);
    EXPECT_EQ(s->itemsView->count(), 0);
    // The stale key writes nothing.
    s->patchList([](ListState& list) { list.shuffle = true; });
    store.patch([&](ProductionState& show) { show.inputs.push_back(walkIn); }, true);
    test::settle();
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_EQ(rows(*s).size(), 3);
    EXPECT_FALSE(store.inputByKey("a")->list->shuffle);
}

TEST_F(ListPanelTest, EditsKeepTheRowAndStayInRange)
{
    // No current row: Remove and the moves change nothing.
    button("Remove the selected item")->click();
    test::settle();
    button("Move up")->click();
    test::settle();
    EXPECT_EQ(items("a").size(), 3u);
    EXPECT_FALSE(store.state.unsaved);

    // Moving the first item up changes nothing and leaves no row current.
    s->itemsView->setCurrentRow(0);
    button("Move up")->click();
    test::settle();
    EXPECT_EQ(items("a")[0].path, "/m/one.mp4");
    EXPECT_EQ(s->itemsView->currentRow(), -1);

    s->itemsView->setCurrentRow(0);
    button("Move down")->click();
    test::settle();
    EXPECT_EQ(items("a")[0].path, "/m/two.mp4");
    EXPECT_EQ(items("a")[1].title, std::nullopt);  // items move whole
    EXPECT_EQ(s->itemsView->currentRow(), 1);

    // Unchecking one row writes that item only, and the row stays current.
    s->itemsView->item(2)->setCheckState(Qt::Checked);
    test::settle();
    EXPECT_TRUE(items("a")[2].enabled);
    EXPECT_TRUE(items("a")[0].enabled);
    s->itemsView->item(0)->setCheckState(Qt::Unchecked);
    test::settle();
    EXPECT_FALSE(items("a")[0].enabled);
    EXPECT_TRUE(items("a")[1].enabled);
    EXPECT_EQ(s->itemsView->currentRow(), 1);
    EXPECT_TRUE(store.state.unsaved);

    button("Remove the selected item")->click();
    test::settle();

    test::settle();
    ASSERT_EQ(items("a").size(), 2u);
    EXPECT_EQ(items("a")[1].path, "/m/three.mov");

    // Shuffle creates the list record of an input that has none.
    store.patch([](ProductionState& show) { show.inputs[2].list.reset(); }, false);
    test::settle();
    s->chosenKey = "b";
    button("Play the items in random order")->click();
    test::settle();
    ASSERT_TRUE(store.inputByKey("b")->list);
    EXPECT_TRUE(store.inputByKey("b")->list->shuffle);
    EXPECT_TRUE(store.inputByKey("b")->list->autoPlayNext);
    EXPECT_TRUE(s->shuffleButton->on);
}

TEST_F(ListPanelTest, UnchangedItemsAreNotRebuilt)
{
    QListWidgetItem* first = s->itemsView->item(0);
    // A title change alone is outside the items' signature.
    store.patch([](ProductionState& show) { show.inputs[0].list->items[1].title = "Renamed"; }, false);
    test::settle();
    EXPECT_EQ(s->itemsView->item(0), first);
    EXPECT_EQ(rows(*s)[1], "\u25A0  Second");
    store.patch([](ProductionState& show) { show.inputs[0].title = "Intro"; }, false);
    test::settle();
    EXPECT_EQ(s->chooser->itemText(0), "3 Intro");
    EXPECT_EQ(s->itemsView->item(0), first);
    store.patch([](ProductionState& show) { show.inputs[0].loop = true; }, false);
    test::settle();
    EXPECT_TRUE(s->loopButton->on);
    EXPECT_EQ(s->itemsView->item(0), first);
}

TEST(ListFiles, AppendAndSwap)
{
    ListState list;
    appendListFiles({"/a.mp4", "/b.mp4"}, list);
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_TRUE(list.items[1].enabled);
    EXPECT_FALSE(list.items[1].title);
    list.items[0].title = "A";
    list.items[0].enabled = false;
    swapListItems(list.items[0], list.items[1]);
    EXPECT_EQ(list.items[1], (ListItem{"/a.mp4", false, "A"}));
    EXPECT_EQ(list.items[0].path, "/b.mp4");
}

}  // namespace
}  // namespace kvn
