// Reading windows and input simulation on small fixture windows.
#include "engine/engine.h"
#include "harness/test_api.h"
#include "script_fixture.h"
#include "ui/windows/window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

namespace kvn::test {
namespace {

// Records the mouse, wheel and key events a widget receives.
struct EventLog : QObject {
    // One text per event. Mouse events read as type, button, held buttons, position in the watched
    // widget and modifiers, with Qt's enums as numbers: "2 1 1 5,5 m0" is a press of the left
    // button, now held, at 5,5 without modifiers.
    QStringList events;
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            events << QStringLiteral("%1 %2 %3 %4,%5 m%6")
                          .arg(int(event->type()))
                          .arg(int(mouse->button()))
                          .arg(int(mouse->buttons()))
                          .arg(mouse->position().x())
                          .arg(mouse->position().y())
                          .arg(int(mouse->modifiers()));
            break;
        }
        case QEvent::Wheel:
            events << QStringLiteral("wheel m%1").arg(int(static_cast<QWheelEvent*>(event)->modifiers()));
            break;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            events << QStringLiteral("key %1 m%2").arg(key->key()).arg(int(key->modifiers()));
            break;
        }
        default:
            break;
        }
        // False lets the event go on to the widget, so the log only watches and the widget still
        // reacts as usual.
        return false;
    }
};

class WidgetMethods : public ::testing::Test {
protected:
    // The tests depend on the order and content built here: the name edit comes before the
    // read-only one, the filled list before the empty one, and both lists before the table. Adding
    // a widget or moving one can change the joined texts and counts they expect.
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->setWindowTitle("Fixture Window");
        auto* layout = new QVBoxLayout(window.get());
        // The %1 is there to show that a dump writes the text as it stands and does not take it
        // for a placeholder; the length is there to show the cut at 30 characters.
        label = new QLabel("%1 and more than thirty characters of text here");
        auto* empty = new QLabel("");
        edit = new QLineEdit;
        edit->setObjectName("name");
        auto* readOnly = new QLineEdit("fixed");
        readOnly->setReadOnly(true);
        auto* box = new QCheckBox("Loop");
        box->setChecked(true);
        auto* row = new QWidget;
        row->setObjectName("row");
        auto* rowLayout = new QHBoxLayout(row);
        tip = new QPushButton("Go");
        tip->setToolTip("Start it");
        rowLayout->addWidget(tip);
        direct = new QPushButton("Stop");
        direct->setToolTip("Stop it");
        // The button inside is never hidden itself, only its parent is. A dump that leaves it out
        // must therefore skip the whole tree below a hidden widget.
        auto* hidden = new QWidget;
        auto* hiddenChild = new QPushButton("Secret", hidden);
        hiddenChild->setObjectName("secret");
        list = new QListWidget;
        list->addItems({"one", "two"});
        list->setCurrentRow(1);
        auto* emptyList = new QListWidget;
        table = new QTableWidget(3, 2);
        // Four of the six cells get no item at all, so table readers also meet cells where
        // QTableWidget::item returns null.
        table->setItem(0, 0, new QTableWidgetItem("a"));
        table->setItem(2, 1, new QTableWidgetItem("z"));
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->selectRow(2);
        combo = new QComboBox;
        combo->addItems({"x", "y", "z"});
        for (QWidget* widget : std::initializer_list<QWidget*>{label, empty, edit, readOnly, box, row, direct, hidden,
                                                               list, emptyList, table, combo})
            layout->addWidget(widget);
        window->resize(400, 600);
        window->show();
        hidden->hide();
        // Lets the pending show and layout events run, so that positions are settled before the
        // tests map points and compare rectangles.
        QApplication::processEvents();
    }

    // Owns the whole fixture. The layout makes the added widgets children of the window, so the
    // plain pointers below are valid only as long as it is and must not be deleted.
    std::unique_ptr<QWidget> window;
    QLabel* label = nullptr;
    QLineEdit* edit = nullptr;
    QPushButton* tip = nullptr;
    QPushButton* direct = nullptr;
    QListWidget* list = nullptr;
    QTableWidget* table = nullptr;
    QComboBox* combo = nullptr;
    // Has no script engine: the tests call its methods directly from C++.
    TestApi api{nullptr, Engine::instance()};
};

// Part of a title is enough to find a window, but its case has to match. windowParent tells two
// cases apart: "(no window)" when nothing matches and an empty text when the window has no owner.
TEST_F(WidgetMethods, TitlesMatchCaseSensitively)
{
    EXPECT_TRUE(api.windows().contains("Fixture Window"));
    EXPECT_NE(api.widgetRect("Fixture", "QLineEdit"), "");
    EXPECT_EQ(api.widgetRect("fixture", "QLineEdit"), "");
    EXPECT_EQ(api.windowParent("fixture window"), "(no window)");
    EXPECT_EQ(api.windowParent("Fixture"), "") << "an unowned window";
    EXPECT_FALSE(api.snapshotWindow("Fixture", "/no/such/folder/a.png"));
}

TEST_F(WidgetMethods, DumpWidgetsWritesLabelsAsTheyStandAndSkipsHiddenTrees)
{
    const QString dump = api.dumpWidgets("Fixture Window", 6);
    EXPECT_TRUE(dump.startsWith("QWidget '' 0,0 400x600 min=")) << dump.toStdString();
    EXPECT_TRUE(dump.contains("\n  QLabel '%1 and more than thirty charac' ")) << "30 characters, %1 kept";
    EXPECT_TRUE(dump.contains("  QLineEdit 'name' ")) << "the object name for an empty text";
    EXPECT_FALSE(dump.contains("Secret"));
    EXPECT_TRUE(dump.contains("    QPushButton 'Go' "));
    // The second argument limits the depth. At 0 only the window's own line is left, and that line
    // still ends in a line break. Each level below is indented by two more spaces.
    EXPECT_EQ(api.dumpWidgets("Fixture Window", 0).count('\n'), 1);
}

TEST_F(WidgetMethods, TextsListsTablesAndButtonsByTip)
{
    const QString texts = api.widgetTexts("Fixture Window");
    // An empty line edit is listed, while an empty label is left out.
    EXPECT_TRUE(texts.contains("QLineEdit: \n"));
    EXPECT_TRUE(texts.contains("QCheckBox [x]: Loop"));
    EXPECT_FALSE(texts.contains("QLabel: \n"));
    // Items are joined by one bar and lists by two, and a star marks the current row. The empty
    // list adds nothing after its separator, which gives the two bars at the end.
    EXPECT_EQ(api.listItems("Fixture Window"), "one|*two||");
    // The table gives its first column only: "a" and two empty rows make "a||", and "z" in the
    // second column does not appear. The four bars in the middle are the two separators around the
    // empty list.
    EXPECT_EQ(api.viewRows("Fixture Window"), "one|two||||a||") << "each item view's rows: lists and the table";
    // Cells are joined by a broken bar with a space on each side, and a selected row starts with a
    // star. The last row is thus the star, an empty first cell, the separator and "z".
    EXPECT_EQ(api.tableRows("Fixture Window"), "a \u00A6 \n \u00A6 \n* \u00A6 z");
    // The answer ends in the object name of the button's parent. The window has no object name, so
    // the line for the second button ends in a bare space.
    EXPECT_TRUE(api.tipButtons("Fixture Window", "Start it").endsWith(" row"));
    EXPECT_TRUE(api.tipButtons("Fixture Window", "Stop it").endsWith(" ")) << "placed directly in the window";
    // Three rectangles have two separators. The checkbox is not among them although it is a
    // QAbstractButton, and neither is the button in the hidden tree.
    EXPECT_EQ(api.widgetRects("Fixture Window", "Button").count(';'), 2) << "two buttons and the table's corner button";
    EXPECT_EQ(api.widgetRect("Fixture Window", "name"), api.widgetRects("Fixture Window", "QLineEdit").section(';', 0, 0));
    EXPECT_EQ(api.widgetProperty("Fixture Window", "name", "readOnly"), "false");
}

// Case does not matter here, and empty or unknown parts between the plus signs are passed over
// without spoiling the rest.
TEST_F(WidgetMethods, ModifierTextsReadAsWritten)
{
    EXPECT_EQ(TestApi::parseModifiers("Ctrl+SHIFT"), Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(TestApi::parseModifiers("alt+"), Qt::AltModifier);
    EXPECT_EQ(TestApi::parseModifiers("hyper+meta"), Qt::MetaModifier);
    EXPECT_EQ(TestApi::parseModifiers(""), Qt::NoModifier);
}

TEST_F(WidgetMethods, MousePressMoveAndReleaseFollowTheHeldButton)
{
    EventLog log;
    list->viewport()->installEventFilter(&log);
    list->viewport()->setMouseTracking(true);  // moves without a button reach it
    // The calls take window coordinates while the log holds positions in the viewport, so the
    // point is mapped once and each event is expected back at 5,5.
    const QPoint at = list->viewport()->mapTo(window.get(), QPoint(5, 5));
    EXPECT_EQ(api.mouse("Fixture Window", at.x(), at.y(), "press"), "QWidget");
    // The press is remembered between calls: this move carries the left button as held, and the
    // same move after the release carries none.
    api.mouse("Fixture Window", at.x(), at.y(), "move");
    api.mouse("Fixture Window", at.x(), at.y(), "release");
    api.mouse("Fixture Window", at.x(), at.y(), "move", "ctrl+shift");
    api.mouse("Fixture Window", at.x(), at.y(), "right");
    api.mouse("Fixture Window", at.x(), at.y(), "dblclick");
    api.mouse("Fixture Window", at.x(), at.y(), "nope");
    // Nine events for seven calls: "right" gives a press and a release, "dblclick" a press, a
    // release and a double click without another release, and the unknown action gives none. The
    // modifier number is Qt's Shift, 33554432, plus Control, 67108864.
    const QStringList expected{"2 1 1 5,5 m0",  "5 0 1 5,5 m0", "3 1 0 5,5 m0", "5 0 0 5,5 m100663296",
                               "2 2 2 5,5 m0",  "3 2 0 5,5 m0", "2 1 1 5,5 m0", "3 1 0 5,5 m0",
                               "4 1 1 5,5 m0"};
    EXPECT_EQ(log.events, expected);
    EXPECT_EQ(api.mouse("Nope", 1, 1, "click"), "");
}

TEST_F(WidgetMethods, DragMovesInWholeSteps)
{
    EventLog log;
    list->viewport()->installEventFilter(&log);
    const QPoint at = list->viewport()->mapTo(window.get(), QPoint(0, 5));
    api.drag("Fixture Window", at.x(), at.y(), at.x() + 10, at.y(), 3);
    // Steps are whole pixels rounded down from the start, not added up: 10 pixels in 3 steps stop
    // at 10/3 = 3, 20/3 = 6 and 30/3 = 10, so the last one lands on the end. The press at index 0
    // is skipped.
    EXPECT_EQ(log.events.mid(1, 3), (QStringList{"5 0 1 3,5 m0", "5 0 1 6,5 m0", "5 0 1 10,5 m0"}));
    log.events.clear();
    // Zero steps still give one move, straight to the end point, between the press and the
    // release.
    api.drag("Fixture Window", at.x(), at.y(), at.x() + 10, at.y(), 0);
    EXPECT_EQ(log.events, (QStringList{"2 1 1 0,5 m0", "5 0 1 10,5 m0", "3 1 0 10,5 m0"}));
}

TEST_F(WidgetMethods, WheelModifiersAreCaseSensitive)
{
    EventLog log;
    list->viewport()->installEventFilter(&log);
    const QPoint at = list->viewport()->mapTo(window.get(), QPoint(5, 5));
    // "Shift" with a capital is not recognised, yet the wheel event is still sent, only without a
    // modifier. parseModifiers would accept the same text, so the two do not read alike.
    api.wheel("Fixture Window", at.x(), at.y(), 120, "Shift");
    api.wheel("Fixture Window", at.x(), at.y(), 120, "shift+ctrl");
    EXPECT_EQ(log.events, (QStringList{"wheel m0", "wheel m100663296"}));
    EXPECT_EQ(api.wheel("Nope", 0, 0, 120), "no window");
}

TEST_F(WidgetMethods, KeysCarryOnlyTheGivenModifiersAndNoText)
{
    edit->setFocus();
    EventLog log;
    edit->installEventFilter(&log);
    EXPECT_TRUE(api.key("Fixture Window", "Ctrl+S"));
    // Only the S of "Ctrl+S" reaches the edit; a modifier written into the key text is dropped.
    EXPECT_EQ(log.events, QStringList{QStringLiteral("key %1 m0").arg(int(Qt::Key_S))});
    EXPECT_EQ(edit->text(), "") << "the event carries no text";
    EXPECT_FALSE(api.key("Fixture Window", ""));
    EXPECT_FALSE(api.key("Nope", "A"));
}

// The edit is chosen by the text it holds now, so the calls build on each other: the empty text
// finds the name edit, and the next call finds it by the "Camera 1" just typed. Return is pressed
// unless the fourth argument is empty.
TEST_F(WidgetMethods, TypeIntoReplacesTheTextOfAnEditableLineEdit)
{
    QSignalSpy returned(edit, &QLineEdit::returnPressed);
    EXPECT_FALSE(api.typeInto("Fixture Window", "fixed", "x")) << "read-only edits are never chosen";
    EXPECT_FALSE(api.typeInto("Fixture Window", "unknown text", "x"));
    EXPECT_TRUE(api.typeInto("Fixture Window", "", "Camera 1"));
    EXPECT_EQ(edit->text(), "Camera 1");
    EXPECT_EQ(returned.count(), 1);
    EXPECT_TRUE(api.typeInto("Fixture Window", "Camera 1", "Camera 2", ""));
    EXPECT_EQ(edit->text(), "Camera 2");
    EXPECT_EQ(returned.count(), 1) << "focus moves on instead of Return";
    EXPECT_FALSE(edit->hasFocus());
}

TEST_F(WidgetMethods, ComboPicksEmitEvenForTheCurrentItem)
{
    QSignalSpy activated(combo, &QComboBox::activated);
    // Item 0 is current already, because a combo box selects the first item added to it. Setting
    // the index alone would emit no activated signal, so the count of 2 shows that a pick acts
    // like a user's choice.
    EXPECT_TRUE(api.pickCombo("Fixture Window", 0, 0));
    EXPECT_TRUE(api.pickCombo("Fixture Window", 0, 2));
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(activated.count(), 2);
    // Picks out of range are refused without a signal: one item past the end, a negative item, and
    // a second combo box where the window has one.
    EXPECT_FALSE(api.pickCombo("Fixture Window", 0, 3));
    EXPECT_FALSE(api.pickCombo("Fixture Window", 0, -1));
    EXPECT_FALSE(api.pickCombo("Fixture Window", 1, 0));
    EXPECT_EQ(activated.count(), 2);
}

TEST_F(WidgetMethods, ButtonsClipboardAndTheCloseButton)
{
    QSignalSpy went(tip, &QPushButton::clicked);
    EXPECT_TRUE(api.clickTip("Fixture Window", "Start it"));
    EXPECT_TRUE(api.click("Fixture Window", "Go"));
    direct->setEnabled(false);
    EXPECT_TRUE(api.clickButton("Fixture Window", "Stop")) << "a disabled button still counts";
    // The button's whole text has to match; a beginning is not enough.
    EXPECT_FALSE(api.clickButton("Fixture Window", "Sto"));
    EXPECT_EQ(went.count(), 2);
    // Rows count from 0, so 3 is the first one past the table's end.
    EXPECT_FALSE(api.clickTableRow("Fixture Window", 3));
    EXPECT_FALSE(api.holdCloseButton("Fixture Window", 100)) << "the window manager draws it";
    api.setClipboard("abc");
    EXPECT_TRUE(api.clipboard().endsWith("|abc"));
}

TEST_F(WidgetMethods, SelectTabFindsTabbedWindowsOnly)
{
    TabbedWindow tabbed("Tabbed Settings", 400, 300, nullptr, true, false);
    // The window lives on the stack, so Qt must not delete it when it closes.
    tabbed.setAttribute(Qt::WA_DeleteOnClose, false);
    tabbed.addPage("General", nullptr, "");
    tabbed.addPage("Audio", nullptr, "");
    tabbed.show();
    EXPECT_TRUE(api.selectTab("Tabbed", "Audio"));
    EXPECT_TRUE(tabbed.tabs[1].button->isChecked());
    // True says that a tabbed window was found, not that it has such a tab. A caller that needs
    // the tab has to check the result itself, as the line above does.
    EXPECT_TRUE(api.selectTab("Tabbed", "Nope"));
    EXPECT_FALSE(api.selectTab("Fixture Window", "Audio"));
}

}  // namespace
}  // namespace kvn::test
