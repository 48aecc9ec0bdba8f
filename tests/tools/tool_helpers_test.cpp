// The tool windows' shared helpers: one window per slot, the table filler
// that leaves unchanged cells alone, the input label and the elapsed time.
#include "model/input_state.h"
#include "ui/tools/tool_helpers.h"
#include "ui/kit/settings_widgets.h"
#include "ui/windows/window.h"

#include <QCoreApplication>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <memory>

namespace kvn {
namespace {

TEST(ToolHelpers, RaiseOrCreateKeepsOneWindowUntilItCloses)
{
    QPointer<Window> slot;
    int built = 0;
    const auto make = [&] {
        ++built;
        return new Window(QStringLiteral("Tool"), 300, 200, nullptr, true);
    };
    Window* first = raiseOrCreate(slot, make);
    ASSERT_NE(first, nullptr);
    first->show();
    EXPECT_EQ(raiseOrCreate(slot, make), nullptr);  // raised only
    EXPECT_EQ(built, 1);
    EXPECT_EQ(slot.data(), first);

    first->close();  // a modeless window deletes itself, after a turn of the event loop
    Window* fresh = raiseOrCreate(slot, make);  // the closing one counts as none
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, first);
    EXPECT_EQ(built, 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(slot.data(), fresh);
    fresh->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(slot.isNull());
}

TEST(ToolHelpers, FormatElapsed)
{
    const std::pair<double, const char*> cases[] = {
        {-5, "00:00:00"}, {0, "00:00:00"}, {999, "00:00:00"}, {3723999, "01:02:03"}, {360000000, "100:00:00"}};
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(formatElapsed(ms), QString::fromLatin1(text)) << ms;
}

TEST(ToolHelpers, InputLabel)
{
    InputState input;
    input.number = 3;
    input.title = "Camera 1";
    EXPECT_EQ(inputLabel(&input), QStringLiteral("3 Camera 1"));
    EXPECT_EQ(inputLabel(nullptr), QString());
}

TEST(ToolHelpers, FillTableRewritesOnlyChangedCells)
{
    std::unique_ptr<QTableWidget> table(makeTable({QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(table->columnCount(), 2);
    EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    fillTable(table.get(), {}, QStringLiteral("nothing"));
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_EQ(table->toolTip(), QStringLiteral("nothing"));

    const std::vector<QStringList> rows{{QStringLiteral("a1"), QStringLiteral("b1")}, {QStringLiteral("a2")}};
    fillTable(table.get(), rows, QStringLiteral("nothing"));
    EXPECT_EQ(table->toolTip(), QString());
    ASSERT_EQ(table->rowCount(), 2);
    QTableWidgetItem* kept = table->item(0, 0);
    kept->setData(Qt::UserRole, 7);  // a marker a rewrite of the item would not clear, a new item would lack
    table->item(0, 1)->setToolTip(QStringLiteral("mine"));
    fillTable(table.get(), rows, QString());
    EXPECT_EQ(table->item(0, 0), kept);
    EXPECT_EQ(table->item(0, 1)->toolTip(), QStringLiteral("mine"));  // unchanged text: untouched
    EXPECT_EQ(table->item(1, 1), nullptr);                             // a short row keeps its missing cell

    fillTable(table.get(), {{QStringLiteral("a1"), QStringLiteral("b9")}, {}}, QString());
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("b9"));
    EXPECT_EQ(table->item(0, 1)->toolTip(), QStringLiteral("b9"));
    EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("a2"));  // an empty row keeps its cells
}

}  // namespace
}  // namespace kvn
