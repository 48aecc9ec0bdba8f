// The List panel on the program's store and engine (not started): which
// List input it follows, what its rows show, what its buttons write, that
// unchanged shows leave its rows alone, and that a long list costs only the
// rows on screen.
#include "engine/engine.h"
#include "model/input_records.h"
#include "model/store.h"
#include "ui/kit/buttons.h"
#include "ui/main/list_items_model.h"
#include "ui/main/list_panel.h"
#include "modal_helpers.h"

#include <QComboBox>
#include <QListView>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <set>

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

QModelIndex row(const ListPanelState& s, int i) { return s.itemsModel->index(i, 0); }

QStringList rows(const ListPanelState& s)
{
    QStringList out;
    for (int i = 0; i < s.itemsModel->rowCount(); ++i)
        out << row(s, i).data().toString();
    return out;
}

int currentRow(const ListPanelState& s)
{
    return s.itemsView->currentIndex().isValid() ? s.itemsView->currentIndex().row() : -1;
}

void setCurrentRow(ListPanelState& s, int i) { s.itemsView->setCurrentIndex(row(s, i)); }

void check(ListPanelState& s, int i, Qt::CheckState state)
{
    s.itemsModel->setData(row(s, i), state, Qt::CheckStateRole);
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
    EXPECT_EQ(row(*s, 0).data(Qt::ToolTipRole).toString(), "/m/one.mp4");
    EXPECT_EQ(row(*s, 2).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(row(*s, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(row(*s, 0).flags() & Qt::ItemIsUserCheckable);
    EXPECT_EQ(row(*s, 1).data(Qt::ForegroundRole).value<QColor>(), QColor("#5CFF5C"));
    EXPECT_TRUE(row(*s, 1).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(row(*s, 0).data(Qt::FontRole).isValid());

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
    EXPECT_EQ(s->itemsModel->rowCount(), 0);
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
    setCurrentRow(*s, 0);
    button("Move up")->click();
    test::settle();
    EXPECT_EQ(items("a")[0].path, "/m/one.mp4");
    EXPECT_EQ(currentRow(*s), -1);

    setCurrentRow(*s, 0);
    button("Move down")->click();
    test::settle();
    EXPECT_EQ(items("a")[0].path, "/m/two.mp4");
    EXPECT_EQ(items("a")[1].title, std::nullopt);  // items move whole
    EXPECT_EQ(currentRow(*s), 1);
    EXPECT_EQ(rows(*s)[1], "\u25A0  one.mp4");  // the mark stays with the selected index

    // Unchecking one row writes that item only, and the row stays current.
    check(*s, 2, Qt::Checked);
    test::settle();
    EXPECT_TRUE(items("a")[2].enabled);
    EXPECT_TRUE(items("a")[0].enabled);
    check(*s, 0, Qt::Unchecked);
    test::settle();
    EXPECT_FALSE(items("a")[0].enabled);
    EXPECT_TRUE(items("a")[1].enabled);
    EXPECT_EQ(row(*s, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(currentRow(*s), 1);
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

// The rows are laid out again only when the input or its number of items
// changes; anything else is read from the store as the rows are drawn, and
// the row the operator is on stays current across both.
TEST_F(ListPanelTest, RowsFollowTheStoreAndAreLaidOutOnlyWhenTheirNumberChanges)
{
    QSignalSpy resets(s->itemsModel, &QAbstractItemModel::modelReset);
    setCurrentRow(*s, 2);
    store.patch([](ProductionState& show) { show.inputs[0].list->items[1].title = "Renamed"; }, false);
    store.patch([](ProductionState& show) { show.inputs[0].title = "Intro"; }, false);
    store.patch([](ProductionState& show) { show.inputs[0].loop = true; }, false);
    test::settle();
    EXPECT_EQ(rows(*s)[1], "\u25A0  Renamed");
    EXPECT_EQ(s->chooser->itemText(0), "3 Intro");
    EXPECT_TRUE(s->loopButton->on);
    EXPECT_EQ(resets.count(), 0);

    store.patch([](ProductionState& show) { show.inputs[0].list->items.push_back({"/m/four.mp4", true, {}}); }, true);
    test::settle();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(rows(*s).size(), 4);
    EXPECT_EQ(currentRow(*s), 2);

    // Rows the store no longer has, asked for before the panel hears of it,
    // read as nothing.
    store.patch([](ProductionState& show) { show.inputs[0].list->items.clear(); }, true);
    EXPECT_FALSE(row(*s, 3).data().isValid());
    EXPECT_FALSE(s->itemsModel->setData(row(*s, 3), Qt::Unchecked, Qt::CheckStateRole));
    test::settle();
    EXPECT_EQ(s->itemsModel->rowCount(), 0);
}

// 200,000 items: the panel asks the store for the rows on screen only.
TEST_F(ListPanelTest, ALongListCostsTheRowsOnScreen)
{
    struct CountingModel : ListItemsModel {
        using ListItemsModel::ListItemsModel;
        QVariant data(const QModelIndex& index, int role) const override
        {
            if (role == Qt::DisplayRole)
                asked.insert(index.row());
            return ListItemsModel::data(index, role);
        }
        mutable std::set<int> asked;
    };
    store.patch([](ProductionState& show) {
        std::vector<ListItem>& items = show.inputs[0].list->items;
        for (int i = 0; i < 200000; ++i)
            items.push_back({"/m/clip " + std::to_string(i) + ".mp4", true, {}});
    }, true);
    auto* counting = new CountingModel(store, panel.get());
    s->itemsModel = counting;
    s->itemsView->setModel(counting);
    s->itemsSignature.clear();
    panel->resize(600, 300);
    panel->show();
    test::settle();
    s->refresh();
    s->itemsView->repaint();
    EXPECT_EQ(counting->rowCount(), 200003);
    EXPECT_FALSE(counting->asked.empty());
    EXPECT_LT(counting->asked.size(), 100u);
    s->itemsView->scrollToBottom();
    s->itemsView->repaint();
    EXPECT_TRUE(counting->asked.count(200002));
    EXPECT_LT(counting->asked.size(), 200u);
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
