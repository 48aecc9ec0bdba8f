// Buttons, labels and icons of the widget kit.
#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"
#include "ui/kit/labels.h"
#include "ui/kit/settings_widgets.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTableWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace kvn {
namespace {

// Counts the re-polishing a widget's style is asked for.
struct PolishCounter : QProxyStyle {
    int polished = 0;
    using QProxyStyle::polish;
    // Counts first and then forwards to the base style, so the widget is still polished as usual
    // and the count covers calls made through the style pointer.
    void polish(QWidget* widget) override
    {
        ++polished;
        QProxyStyle::polish(widget);
    }
};

TEST(Btn, FlagsRepolishOnlyWhenTheyChangeWhileCentreAlwaysDoes)
{
    // Declared before the button, so it is destroyed after it and the button never points at a
    // style that is gone.
    PolishCounter counter;  // a widget does not own the style it is given
    Btn button("Cut", "");
    button.setStyle(&counter);
    button.ensurePolished();
    counter.polished = 0;
    // Each entry pairs a setter with the dynamic property it must write. The loop starts with
    // false, so it relies on a new button having all four flags off.
    const std::vector<std::pair<const char*, void (Btn::*)(bool)>> setters{
        {"on", &Btn::setOn}, {"live", &Btn::setLive}, {"preview", &Btn::setPreview}, {"warn", &Btn::setWarn}};
    for (const auto& [property, set] : setters) {
        const int before = counter.polished;
        (button.*set)(false);
        EXPECT_EQ(counter.polished, before) << property << " unchanged";
        (button.*set)(true);
        EXPECT_EQ(counter.polished, before + 1) << property << " set";
        EXPECT_TRUE(button.property(property).toBool()) << property;
        (button.*set)(true);
        EXPECT_EQ(counter.polished, before + 1) << property << " set again";
    }
    const int before = counter.polished;
    // The second call repeats the value of the first and must still polish, which makes two
    // polishes for two calls, unlike the flags above.
    setCentre(&button, false);
    setCentre(&button, false);
    EXPECT_EQ(counter.polished, before + 2);
}

TEST(Btn, ARightPressOnlyReportsItself)
{
    Btn button("Record", "");
    QSignalSpy clicked(&button, &QPushButton::clicked);
    QSignalSpy right(&button, &Btn::rightClicked);
    // Press and release are sent apart so that the state in between can be checked: a right press
    // must not push the button down.
    QTest::mousePress(&button, Qt::RightButton);
    EXPECT_FALSE(button.isDown());
    QTest::mouseRelease(&button, Qt::RightButton);
    EXPECT_EQ(right.count(), 1);
    EXPECT_EQ(clicked.count(), 0);
    // A left click on the same button still works, which shows that the zero above comes from the
    // right button and not from a dead signal.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(button.toolTip().isEmpty());
    EXPECT_EQ(Btn("a", "tip").toolTip(), "tip");
}

TEST(SplitBtn, TheArrowAsksBelowItselfAndARightClickAtTheCursor)
{
    SplitBtn split("Fade", "Fade to the preview");
    split.resize(120, 24);
    // Shown so that the layout has placed the arrow before its position and width are read.
    split.show();
    QSignalSpy menu(&split, &SplitBtn::menuRequested);
    QSignalSpy clicked(&split, &SplitBtn::clicked);
    split.arrowButton()->click();
    ASSERT_EQ(menu.count(), 1);
    // The expected point is the arrow's bottom left corner in global coordinates, where a menu
    // would drop down.
    EXPECT_EQ(menu[0][0].toPoint(), split.arrowButton()->mapToGlobal(QPoint(0, split.arrowButton()->height())));
    EXPECT_EQ(split.arrowButton()->width(), 14);
    // Emitting the signal by hand tests how the split button passes it on. No mouse event is
    // involved, so the position has to come from the cursor.
    Q_EMIT split.mainButton()->rightClicked();
    ASSERT_EQ(menu.count(), 2);
    EXPECT_EQ(menu[1][0].toPoint(), QCursor::pos());
    split.mainButton()->click();
    // One click in total: neither the arrow nor the right click above may count as a click of the
    // main part.
    EXPECT_EQ(clicked.count(), 1);
}

TEST(VTab, AnyPressClicks)
{
    VTab tab("AUDIO");
    QSignalSpy clicked(&tab, &VTab::clicked);
    // No release is sent after either press, so both clicks must come from the press itself.
    QTest::mousePress(&tab, Qt::RightButton);
    QTest::mousePress(&tab, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_EQ(tab.width(), 20);
}

TEST(ArrowLabel, WithoutAnArrowItLooksLikeAPlainLabel)
{
    QLabel plain("Volume");
    ArrowLabel arrow("Volume");
    // Images of different sizes compare unequal, so both labels get the same size before they are
    // grabbed.
    for (QLabel* label : {&plain, static_cast<QLabel*>(&arrow)})
        label->resize(120, 20);
    EXPECT_EQ(plain.grab().toImage(), arrow.grab().toImage());
    // A plain field with no setter; grab() paints the widget anew, so the change shows without an
    // explicit update.
    arrow.arrow = 4;
    EXPECT_NE(plain.grab().toImage(), arrow.grab().toImage());
}

// Renders at device pixel ratio 2, so size 16 gives an image 32 pixels wide. Pixel positions in
// the tests below count these doubled pixels.
QImage pixmapOf(const QIcon& icon, int size)
{
    return icon.pixmap(QSize(size, size), 2.0).toImage();
}

// Looks at alpha alone and stops at the first pixel that is not fully transparent. A null image
// has no pixels and therefore counts as blank too.
bool blank(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

// A table too narrow for its columns' contents narrows its widest columns
// (their cells' whole texts in tool tips) until every column shows; wide
// enough, every column takes its contents' width again.
TEST(FitColumns, EveryColumnShowsWithoutScrolling)
{
    std::unique_ptr<QTableWidget> table(makeTable({"A", "B", "Card", "Reference"}));
    // A stretched last column would fill the viewport by itself and hide whether the fitting used
    // the room.
    table->horizontalHeader()->setStretchLastSection(false);
    table->setRowCount(1);
    const QStringList cells{"x", "yy", "DeckLink Mini Recorder, card 1 of a long name", "locked 1080p25 and more"};
    for (int c = 0; c < 4; ++c)
        table->setItem(0, c, new QTableWidgetItem(cells[c]));
    const auto width = [&](int c) { return table->horizontalHeader()->sectionSize(c); };
    const auto total = [&] { return width(0) + width(1) + width(2) + width(3); };

    table->resize(260, 120);
    table->show();
    fitColumns(table.get());
    QApplication::processEvents();
    const int room = table->viewport()->width();
    EXPECT_LE(total(), room);
    // Allows a few pixels for whole-number widths: the columns may fall up to 4 px short of the
    // viewport but may not exceed it.
    EXPECT_GE(total(), room - 4) << "the room is used";
    EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0) << "nothing to scroll to";
    EXPECT_EQ(width(2), width(3)) << "the two wide ones narrowed alike";
    EXPECT_EQ(table->item(0, 2)->toolTip(), cells[2]);
    EXPECT_EQ(table->item(0, 0)->toolTip(), "") << "a column that fits keeps its width and no tip";

    // fitColumns is not called again here, so the earlier call must have left something that
    // reacts to the table's resize.
    table->resize(1200, 120);  // refitted on the resize
    QApplication::processEvents();
    EXPECT_GT(width(2), width(3)) << "each as wide as its contents";
    EXPECT_LT(total(), table->viewport()->width());
    EXPECT_EQ(table->item(0, 2)->toolTip(), "");
}

TEST(Icons, AreDrawnAtTwiceTheirSizeAndUnknownNamesStayBlank)
{
    const QIcon gear = makeIcon("gear", Qt::white, 16);
    const QPixmap pixmap = gear.pixmap(QSize(16, 16), 2.0);
    EXPECT_EQ(pixmap.size(), QSize(32, 32));
    EXPECT_EQ(pixmap.devicePixelRatio(), 2.0);
    EXPECT_FALSE(blank(pixmap.toImage()));
    EXPECT_TRUE(blank(pixmapOf(makeIcon("nope", Qt::white, 16), 16)));
    EXPECT_TRUE(blank(pixmapOf(makeIcon("Gear", Qt::white, 16), 16))) << "names are case-sensitive";
    // Size 0 gives a null icon, a stricter result than the merely blank pictures above.
    EXPECT_TRUE(makeIcon("gear", Qt::white, 0).isNull());
    for (const char* name :
         {"gear",  "speaker", "mute",   "headphones", "pin",     "expand", "shrink", "tbar",   "monitor", "close",
          "loop",  "play",    "pause",  "bars",       "safe",    "search", "menu",   "stats",  "grid",    "camera",
          "lock",  "lockopen", "info",  "auto",       "restore", "plus",   "minus",  "up",     "down",    "record",
          "prev",  "next",    "swap",   "folder",     "music",   "edit",   "telegram", "trash"})
        EXPECT_FALSE(blank(pixmapOf(makeIcon(name, Qt::white, 16), 16))) << name;
}

TEST(Icons, FixedColoursStayAndTheSquareIsCentred)
{
    const QImage bars = pixmapOf(makeIcon("bars", Qt::white, 16), 16);
    // White was asked for, so red here shows that this part of the icon ignores the colour passed
    // in.
    EXPECT_EQ(QColor(bars.pixel(6, 16)).name(), "#ff4040");
    const QImage lock = pixmapOf(makeIcon("lock", Qt::white, 16), 16);
    EXPECT_EQ(QColor(lock.pixel(16, 24)).name(), "#e0b030");
    const QImage open = pixmapOf(makeIcon("lockopen", Qt::white, 16), 16);
    // The same pixel as in the closed lock, but here it takes the requested white.
    EXPECT_EQ(QColor(open.pixel(16, 24)).name(), "#ffffff");

    QImage wide(100, 50, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without the fill the alpha checks below would mean
    // nothing.
    wide.fill(Qt::transparent);
    QPainter painter(&wide);
    drawIcon(painter, "grid", QRectF(0, 0, 100, 50), Qt::white);
    painter.end();
    // In a 100 by 50 rectangle the centred square is 50 wide and spans x 25 to 75, so x 10 lies
    // outside it and x 34 lies 9 px inside.
    EXPECT_EQ(qAlpha(wide.pixel(10, 25)), 0) << "left of the centred square";
    EXPECT_EQ(qAlpha(wide.pixel(34, 12)), 255) << "inside the grid's first square";
}

}  // namespace
}  // namespace kvn
