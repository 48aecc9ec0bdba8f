// The Zoom Manager and the input's Zoom tab poll the meeting service and
// redraw only when the service's revision or the store's change serial has
// moved: a tick with neither moved leaves every widget as it is (here a row
// and a combo item marked by the test survive it); the chat box only grows.
#include "meetings/zoom/windows/input_page.h"
#include "meetings/zoom/windows/manager_window.h"
#include "meetings/zoom/zoom_service.h"
#include "model/store.h"
#include "zoom_test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace kvn::zoom {
namespace {

QWidget* managerWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QStringLiteral("Zoom Manager"))
            return w;
    return nullptr;
}

// One tick of the window's own poll timer, now.
void tick(QObject* owner)
{
    QTimer* timer = owner->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(timer);
    ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection));
}

class ZoomWindowRefresh : public testing::Test {
protected:
    void SetUp() override
    {
        test::clearZoomInputs();
        test::addZoomInput("z1");
        createService();
        users({"Anna", "Ben"});
    }
    void TearDown() override
    {
        if (QWidget* w = managerWindow())
            delete w;
        destroyService();
        test::clearZoomInputs();
    }
    static void users(const std::vector<std::string>& names)
    {
        Json list = Json::array({Json{{"id", 1}, {"name", "Kavren"}, {"me", true}}});
        for (std::size_t i = 0; i < names.size(); ++i)
            list.push_back(Json{{"id", int(i) + 2}, {"name", names[i]}});
        service()->onMessage(Json{{"t", "users"}, {"list", list}});
    }
    static void chat(const std::string& from, const std::string& text)
    {
        service()->onMessage(Json{{"t", "chat"}, {"from", from}, {"text", text}, {"ms", 0}});
    }
};

TEST_F(ZoomWindowRefresh, ManagerRedrawsOnlyWhenTheServiceOrTheStoreMoved)
{
    chat("Anna", "hi");
    openManager();
    QWidget* window = managerWindow();
    ASSERT_TRUE(window);
    auto* tree = window->findChild<QTreeWidget*>();
    auto* box = window->findChild<QListWidget*>();
    ASSERT_TRUE(tree && box);
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    ASSERT_EQ(box->count(), 1);

    tree->topLevelItem(1)->setText(0, QStringLiteral("marked"));
    box->item(0)->setText(QStringLiteral("marked"));
    tick(window);
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("marked")) << "nothing moved: nothing redrawn";

    chat("Ben", "hello");  // the service's revision moves
    tick(window);
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("Anna")) << "the tree is rebuilt";
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->item(0)->text(), QStringLiteral("marked")) << "the chat box only grows";
    EXPECT_TRUE(box->item(1)->text().endsWith(QStringLiteral("  Ben: hello"))) << box->item(1)->text().toStdString();

    tree->topLevelItem(1)->setText(0, QStringLiteral("marked"));
    Store::instance().touch();  // the store's change serial moves
    tick(window);
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("Anna")) << "a store change redraws";
}

TEST_F(ZoomWindowRefresh, InputTabRebuildsOnlyWhenTheServiceOrTheStoreMoved)
{
    std::unique_ptr<QWidget> page(inputPage("z1"));
    QComboBox* participant = page->findChild<QComboBox*>();
    ASSERT_TRUE(participant);
    ASSERT_EQ(participant->count(), 3) << "First Participant, Anna, Ben";

    participant->setItemText(1, QStringLiteral("marked"));
    tick(page.get());
    EXPECT_EQ(participant->itemText(1), QStringLiteral("marked")) << "nothing moved: nothing rebuilt";

    users({"Anna", "Ben", "Cara"});
    tick(page.get());
    ASSERT_EQ(participant->count(), 4) << "a new participant: rebuilt";
    EXPECT_EQ(participant->itemText(1), QStringLiteral("Anna"));

    participant->setItemText(1, QStringLiteral("marked"));
    Store::instance().touch();
    tick(page.get());
    EXPECT_EQ(participant->itemText(1), QStringLiteral("Anna")) << "a store change rebuilds";
}

// The input goes while its tab lives on (until the window's deferred
// delete): the tab shows the defaults and a choice made then patches nothing.
TEST_F(ZoomWindowRefresh, InputTabOfARemovedInputShowsDefaultsAndStoresNothing)
{
    Store::instance().state.inputs.front().source.params =
        JsonValue(Json{{"participant", "Ben"}, {"data", "Share"}, {"audio", "Mixed"}});
    std::unique_ptr<QWidget> page(inputPage("z1"));
    const QList<QComboBox*> combos = page->findChildren<QComboBox*>();
    ASSERT_EQ(combos.size(), 5);
    ASSERT_EQ(combos[0]->currentText(), QStringLiteral("Ben"));
    ASSERT_EQ(combos[1]->currentText(), QStringLiteral("Share"));

    test::clearZoomInputs();
    test::addZoomInput("other");
    Store::instance().touch();
    tick(page.get());
    EXPECT_EQ(combos[0]->currentText(), QStringLiteral("First Participant"));
    EXPECT_EQ(combos[1]->currentText(), QStringLiteral("Video"));
    EXPECT_EQ(combos[3]->currentText(), QStringLiteral("Isolated"));

    const std::uint64_t revision = Store::instance().revision();
    Q_EMIT combos[1]->activated(2);  // "Auto"
    Q_EMIT combos[0]->activated(1);  // a participant
    test::spinFor(50);
    EXPECT_EQ(Store::instance().revision(), revision) << "no input patched";
    EXPECT_FALSE(Store::instance().state.inputs.front().source.params) << "the other input untouched";
}

}  // namespace
}  // namespace kvn::zoom
