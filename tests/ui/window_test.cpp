// The window kit, the boxes and the toasts.
#include "ui/windows/message_boxes.h"
#include "ui/kit/settings_widgets.h"
#include "ui/windows/window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace kvn {
namespace {

TEST(Window, SizesFollowTheWidthAndHeightGiven)
{
    // A width or height of 0 means none was given: no minimum width here, and for the next window
    // a height taken from its size hint.
    Window free("Free", 0, 0, nullptr, false);
    EXPECT_EQ(free.minimumWidth(), 0);
    Window hinted("Hinted", 600, 0, nullptr, false);
    EXPECT_EQ(hinted.width(), 600);
    EXPECT_EQ(hinted.height(), hinted.sizeHint().height());
    // The minimum width is the given width but at most 320: 600 gives 320, and 250 below stays
    // 250.
    EXPECT_EQ(hinted.minimumWidth(), 320);
    Window narrow("Narrow", 250, 100, nullptr, false);
    EXPECT_EQ(narrow.minimumWidth(), 250);
    EXPECT_TRUE(narrow.isModal());
    Window modeless("Modeless", 250, 100, nullptr, true);
    EXPECT_FALSE(modeless.isModal());
    EXPECT_TRUE(modeless.testAttribute(Qt::WA_DeleteOnClose));
    // The window lives on the stack, so Qt must not delete it on closing.
    modeless.setAttribute(Qt::WA_DeleteOnClose, false);
}

TEST(Window, FooterButtonsKeepTheirOrderEitherSideOfTheStretch)
{
    Window window("Footer", 600, 200, nullptr, false);
    // The second argument makes the button the default one, the third puts it left of the stretch.
    // Left and right buttons are added by turns, to show that each side keeps its own order.
    QPushButton* ok = window.addButton("OK", true, false);
    QPushButton* help = window.addButton("Help", false, true);
    QPushButton* cancel = window.addButton("Cancel", false, false);
    QPushButton* reset = window.addButton("Reset", false, true);
    const QStringList expected{"Help", "Reset", "", "OK", "Cancel"};
    QStringList order;
    for (int i = 0; i < window.footerLayout->count(); ++i) {
        // The stretch is a layout item without a widget. The cast then gives null, and the empty
        // string recorded for it matches the "" between "Reset" and "OK".
        auto* button = qobject_cast<QPushButton*>(window.footerLayout->itemAt(i)->widget());
        order.append(button ? button->text() : QString());
    }
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_FALSE(cancel->isDefault());
    EXPECT_EQ(help->minimumWidth(), 80);
    EXPECT_EQ(reset->minimumHeight(), 24);
    EXPECT_EQ(window.footer->objectName(), "dlgFooter");
}

TEST(TabbedWindow, TheFirstTabShowsAtOnceAndLazyPagesAreBuiltOnce)
{
    TabbedWindow window("Settings", 940, 640, nullptr, false, true);
    QStringList changes;
    window.onTabChanged = [&changes](const QString& title) { changes.append(title); };
    // Given no page, addPage makes one and returns it. As the first tab it is shown at once,
    // without a call to showTab.
    auto* general = window.addPage("General", nullptr, "gear");
    EXPECT_EQ(window.pages->currentIndex(), 0);
    EXPECT_TRUE(window.tabs[0].button->isChecked());
    EXPECT_TRUE(general->property("light").toBool());

    int builds = 0;
    // Set by the last callback, and true only if the page then exists and already has a parent,
    // that is, if the window took it in before reporting it built.
    bool builtBeforeOnBuilt = false;
    QWidget* built = nullptr;
    window.addLazyPage(
        "Audio",
        [&]() -> QWidget* {
            ++builds;
            return built = new QLabel("audio page");
        },
        "", [&] { builtBeforeOnBuilt = built && built->parentWidget(); });
    // A builder may return no page; the tab must still have something to show.
    window.addLazyPage("Empty", [] { return nullptr; }, "");
    EXPECT_EQ(window.pages->currentIndex(), 0) << "adding tabs does not change the page";
    EXPECT_EQ(builds, 0);

    window.showTab("Audio");
    // The second call finds the page already there, so the count stays at 1.
    window.showTab("Audio");
    EXPECT_EQ(builds, 1);
    EXPECT_TRUE(builtBeforeOnBuilt);
    EXPECT_EQ(window.pages->currentIndex(), 1);
    window.showTab("Empty");
    // Pages sit inside scroll areas, so what is checked is the area's content, not the area
    // itself.
    EXPECT_NE(static_cast<QScrollArea*>(window.pages->widget(2))->widget(), nullptr) << "an empty page stands in";

    // A title that no tab has unchecks all the buttons and leaves the page alone, yet onTabChanged
    // is still called with that title.
    window.showTab("Nope");
    for (const auto& tab : window.tabs)
        EXPECT_FALSE(tab.button->isChecked()) << tab.title.toStdString();
    EXPECT_EQ(window.pages->currentIndex(), 2) << "the page stays";
    EXPECT_EQ(changes.last(), "Nope");
}

TEST(TabbedWindow, PagesTakeTheDarkOrLightLook)
{
    struct Case {
        bool white;
        bool dark;
        // Compared with the page's object name, by which a style sheet can pick it out, and not
        // with its own sheet.
        const char* pageSheet;
        const char* areaSheet;
    };
    // Dark wins over white: the first two cases look the same whatever the window's flag says. A
    // page is light only in a white window and when not dark itself.
    const Case cases[] = {
        {true, true, "darkPage", "QScrollArea{background:#1E2328;}"},
        {false, true, "darkPage", "QScrollArea{background:#1E2328;}"},
        {false, false, "", ""},
        {true, false, "", "QScrollArea{background:#FFFFFF;}"},
    };
    for (const Case& c : cases) {
        TabbedWindow window("Look", 400, 300, nullptr, false, c.white);
        auto* page = new QWidget;
        // Set before addPage, which chooses the look from it.
        page->setProperty("dark", c.dark);
        window.addPage("Page", page, "");
        auto* area = static_cast<QScrollArea*>(window.pages->widget(0));
        EXPECT_EQ(page->objectName(), c.pageSheet) << c.white << c.dark;
        EXPECT_EQ(area->styleSheet(), c.areaSheet) << c.white << c.dark;
        EXPECT_EQ(page->property("light").toBool(), c.white && !c.dark);
    }
}

// Shown on a screen lower and narrower than they are, the kit's windows
// come within it with the room a window manager's frame takes (here none:
// room for a title bar and borders is kept all the same); one that fits
// keeps its size and place, one that cannot shrink keeps its minimum.
TEST(Window, ShowingKeepsItOnTheScreen)
{
    const QRect area = QApplication::primaryScreen()->availableGeometry();
    // The window with the room kept for a frame, 5 at the sides and below and 40 on top, counted
    // from its position: a 400 by 300 window takes 410 by 345.
    const auto outer = [](const QWidget& w) { return QRect(w.pos(), w.size().grownBy(QMargins(5, 40, 5, 5))); };

    Window tall("Tall", area.width() + 400, area.height() + 400, nullptr, false);
    tall.show();
    EXPECT_TRUE(area.contains(outer(tall))) << "frame " << outer(tall).height() << " high on " << area.height();
    // The frame takes 45 of the height, so a limit of 60 leaves 15 pixels to spare while still
    // catching a window shrunk too far.
    EXPECT_GT(tall.height(), area.height() - 60) << "as large as the screen lets it";

    Window small("Small", 400, 300, nullptr, false);
    small.move(area.x() + 100, area.y() + 100);
    small.show();
    EXPECT_EQ(small.geometry().size(), QSize(400, 300));
    EXPECT_EQ(small.pos(), area.topLeft() + QPoint(100, 100));

    Window placed("Placed", 400, 300, nullptr, false);
    // Placed to reach about 300 pixels past the right and bottom edges. It would fit elsewhere, so
    // it is moved and not made smaller.
    placed.move(area.right() - 100, area.bottom() - 100);
    placed.show();
    EXPECT_TRUE(area.contains(outer(placed))) << "moved inside";
    EXPECT_EQ(placed.size(), QSize(400, 300));

    Window stiff("Stiff", 400, 300, nullptr, false);
    // A minimum higher than the screen cannot be met by shrinking, and the minimum wins over
    // fitting.
    stiff.setMinimumHeight(area.height() + 50);
    stiff.show();
    EXPECT_EQ(stiff.height(), area.height() + 50) << "never below its minimum";
}

TEST(Window, WindowsLeaveWhatTheMainWindowKeepsInSightAlongTheBottom)
{
    const QRect screen(0, 0, 1366, 768);
    const struct {
        QRect kept;
        // QRect::bottom() is the last row inside: a screen 768 high ends at 767, and a band
        // starting at 748 leaves 747.
        int bottom;  // of the area left
    } cases[] = {
        {QRect(0, 748, 1366, 20), 747},   // a status line along the bottom
        {QRect(0, 742, 1366, 20), 741},   // a few pixels short of it
        {QRect(0, 500, 1366, 20), 767},   // a main window ending halfway: the whole area
        {QRect(2000, 748, 300, 20), 767}, // on another screen
        {QRect(), 767},                   // nothing kept
    };
    // A band counts only when it lies on this screen and ends at or near its bottom. One ending at
    // 762 of 768 still does; one ending at 520 does not, as using it would give up a large part of
    // the screen.
    for (const auto& c : cases) {
        const QRect area = windowArea(screen, c.kept);
        EXPECT_EQ(area.bottom(), c.bottom) << c.kept.y() << "," << c.kept.x();
        EXPECT_EQ(area.top(), 0);
    }

    // Shown, a window too tall for the screen, and one Qt would centre over
    // a parent that reaches the bottom, both end above the band.
    const QRect available = QApplication::primaryScreen()->availableGeometry();
    // The lowest 20 rows of the available area: if its bottom is 767, the band covers 748 to 767.
    const QRect band(available.x(), available.bottom() - 19, available.width(), 20);
    // The callback applies to every window shown from here on, so it is taken out again at the end
    // of the test. It holds its own copy of the band.
    setKeptInSight([band] { return band; });
    // The last row the window takes with its frame allowance of 40 above and 5 below; the 1 comes
    // off because rows are counted inclusively.
    const auto outerBottom = [](const QWidget& w) { return w.pos().y() + w.height() + 40 + 5 - 1; };
    Window tall("Tall", 600, available.height() + 400, nullptr, false);
    tall.show();
    EXPECT_LT(outerBottom(tall), band.top()) << "frame to " << outerBottom(tall);
    QWidget parent;
    parent.setGeometry(available);
    parent.show();
    // On an area 768 high this window is 688 high, and centring puts it at about 40. With the
    // frame it would end at about 772, well into a band starting at 748.
    Window centred("Centred", 600, available.height() - 80, &parent, false);
    centred.show();
    EXPECT_LT(outerBottom(centred), band.top()) << "frame to " << outerBottom(centred);
    setKeptInSight({});
}

TEST(Toast, SitsNinetyPixelsAboveTheMainWindowsBottomCentred)
{
    QMainWindow main;
    main.setGeometry(100, 120, 800, 600);
    main.show();
    showToast("Preset saved", 2500);
    QLabel* toast = nullptr;
    // showToast hands nothing back, so the label is looked up among the top-level widgets by its
    // text.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* label = qobject_cast<QLabel*>(widget); label && label->text() == "Preset saved")
            toast = label;
    ASSERT_NE(toast, nullptr);
    // The window covers rows 120 to 719, which puts the toast at 629.
    EXPECT_EQ(toast->y(), main.geometry().bottom() - 90);
    EXPECT_EQ(toast->x(), main.geometry().center().x() - toast->width() / 2);
    // Deleted without waiting out its time, so that it is not still on the screen when a later
    // test places its toasts.
    delete toast;
}

TEST(Toast, WithoutAMainWindowUsesTheScreenAndGoesAfterItsTime)
{
    showToast("<b>Cam <1></b>", 0);
    // Turns null when the label is destroyed, so the loop below can watch for that without
    // touching a deleted object.
    QPointer<QLabel> toast;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* label = qobject_cast<QLabel*>(widget); label && label->text().startsWith("<b>Cam"))
            toast = label;
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->textFormat(), Qt::PlainText) << "a name with '<' shows as written";
    const QRect area = QApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(toast->y(), area.bottom() - 90);
    // At most five turns, ending as soon as the label is gone. Deferred deletes are sent by hand
    // because processEvents() alone does not deliver them here.
    for (int i = 0; i < 5 && toast; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_FALSE(toast) << "duration 0: gone on the next turn of the loop";
}

// A long text wraps inside the window it belongs to: no note past it.
TEST(Toast, ALongTextWrapsWithinItsWindow)
{
    QMainWindow main;
    main.setGeometry(100, 120, 600, 400);
    main.show();
    QString text = "Recording error: a take with a long name: No space left on device";
    // Lengthened to at least 400 characters, far more than fit on one line in a window 600 wide.
    while (text.size() < 400)
        text += "; free some space or choose another folder";
    showToast(text, 60000);
    QLabel* toast = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* label = qobject_cast<QLabel*>(widget); label && label->text() == text)
            toast = label;
    ASSERT_NE(toast, nullptr);
    EXPECT_LE(toast->width(), main.width());
    EXPECT_GE(toast->x(), main.x());
    EXPECT_GT(toast->height(), 2 * toast->fontMetrics().height()) << "wrapped onto lines";
    delete toast;
}

TEST(Toast, ToastsShownTogetherStackUpwardsWithoutCovering)
{
    QMainWindow main;
    main.setGeometry(100, 120, 900, 600);
    main.show();
    const QStringList texts = {"Recording: no hardware encoder, libx264 on the CPU",
                               "Recording: H.264 encoding falls behind: 28 of 50 frames repeated", "Preset saved"};
    for (const QString& text : texts)
        showToast(text, 60000);
    std::vector<QLabel*> toasts;
    // The outer loop runs over the texts because topLevelWidgets() has no set order; toasts[i] is
    // then the i-th one shown, as the comparisons below require.
    for (const QString& text : texts)
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* label = qobject_cast<QLabel*>(widget); label && label->text() == text && label->isVisible())
                toasts.push_back(label);
    ASSERT_EQ(toasts.size(), 3u);
    EXPECT_EQ(toasts[0]->y(), main.geometry().bottom() - 90) << "the first in the usual place";
    for (std::size_t i = 1; i < toasts.size(); ++i) {
        // Each toast ends above the top of the one shown before it, so no two of them overlap.
        EXPECT_LT(toasts[i]->geometry().bottom(), toasts[i - 1]->y()) << "above the one before: " << i;
        EXPECT_EQ(toasts[i]->x(), main.geometry().center().x() - toasts[i]->width() / 2) << "centred: " << i;
    }
    // One goes: the next takes the lowest free place that fits, the others stay.
    const QRect top = toasts[2]->geometry();
    // Frees the lowest place, which the next toast can take again.
    delete toasts[0];
    // The same text as the third toast, which is still showing, hence the search below that leaves
    // out toasts[2].
    showToast("Preset saved", 60000);
    QLabel* again = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* label = qobject_cast<QLabel*>(widget); label && label != toasts[2] && label->text() == "Preset saved")
            again = label;
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->y(), main.geometry().bottom() - 90);
    EXPECT_EQ(toasts[2]->geometry(), top);
    for (QLabel* toast : {toasts[1], toasts[2], again})
        delete toast;

    // The place itself: up past each note in the way, a gap between.
    const QRect reference(0, 0, 800, 600);
    // The reference ends at row 599, and 90 above that is 509. Its centre column is 399, less half
    // the width of 200, which gives 299.
    EXPECT_EQ(toastPlace(reference, {200, 30}, {}), QRect(299, 509, 200, 30));
    // The note covers columns 350 to 449 in the same rows, so the toast moves up by its own height
    // of 30 and a gap of 6, from 509 to 473.
    EXPECT_EQ(toastPlace(reference, {200, 30}, {QRect(350, 509, 100, 30)}), QRect(299, 473, 200, 30));
    EXPECT_EQ(toastPlace(reference, {200, 30}, {QRect(0, 509, 100, 30)}), QRect(299, 509, 200, 30))
        << "a note beside it is not in the way";
}

// Answers the next box with `button` (or closes it) and records its text format.
void answerBox(QMessageBox::StandardButton button, Qt::TextFormat* format)
{
    QTimer::singleShot(50, [button, format] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        *format = box->textFormat();
        // NoButton stands for closing the box without an answer. Any other button has to be one
        // the box really has, since button() gives null for the rest.
        if (button == QMessageBox::NoButton)
            box->reject();
        else
            box->button(button)->click();
    });
}

TEST(Boxes, QuestionsAreTrueOnlyForYesAndShowPlainText)
{
    // Starts as a value the check does not accept, so PlainText can only have come from the box.
    Qt::TextFormat format = Qt::AutoText;
    answerBox(QMessageBox::Yes, &format);
    EXPECT_TRUE(confirmQuestion("Remove <b>Cam</b>?", "Kavren"));
    EXPECT_EQ(format, Qt::PlainText);
    answerBox(QMessageBox::No, &format);
    EXPECT_FALSE(confirmQuestion("Remove?", "Kavren"));
    // Dismissing the question counts as a no.
    answerBox(QMessageBox::NoButton, &format);
    EXPECT_FALSE(confirmQuestion("Remove?", "Kavren")) << "closing the box";
    // Reset because the questions above left PlainText here, which would let the check pass even
    // if nothing were recorded for the warning.
    format = Qt::AutoText;
    answerBox(QMessageBox::Ok, &format);
    showWarning("Cannot open <x>", "Kavren");
    EXPECT_EQ(format, Qt::PlainText);
}

}  // namespace
}  // namespace kvn
