// The module's registrations over registries of the test's own, the
// windows they open (once each), the table model's filter and search, and
// the screen-time chart's size and bars.
#include "asrun_fixture.h"

#include "production/insight/asrun_model.h"
#include "production/insight/insight.h"
#include "production/insight/screen_time_chart.h"
#include "support/own_registries.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace kvn::test {

namespace {

// Counts by the start of the title, because the As-Run Log title carries its number of events.
// Top-level widgets include hidden ones, so visibility is checked too.
int visibleWindows(const QString& titleStart)
{
    int count = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        count += window->isVisible() && window->windowTitle().startsWith(titleStart);
    return count;
}

// A window that deletes itself on closing only posts its deletion. Sending the deferred deletes
// here destroys it at once, so no window is left to reach into objects of a finished test.
void closeAll()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        window->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(AsRunModule, RegistersItsDialogsEntriesAndRoute)
{
    // The module registers through this context, so the lookups below see its entries and no
    // others.
    OwnRegistries own;
    insight::initAsRun(own.context);
    for (const char* dialog : {"asRunLog", "asrun", "screenTime", "youtubeChapters"})
        EXPECT_NE(own.dialogs.find(dialog), nullptr) << dialog;
    std::vector<std::string> titles;
    for (const WindowEntry& entry : own.windows.entries()) {
        titles.push_back(entry.title.toStdString());
        EXPECT_EQ(entry.group, QStringLiteral("Insight"));
    }
    // The comparison is of whole vectors, so the order of the entries counts as well as their
    // titles.
    EXPECT_EQ(titles, (std::vector<std::string>{"As-Run Log", "Screen Time Report", "YouTube Chapters", "Add Marker"}));
    EXPECT_TRUE(own.routes.find("asrun").has_value());

    // The second open() must find the first window again instead of building another.
    for (const char* title : {"As-Run Log", "Screen Time Report"}) {
        own.windows.find(title)->open();
        own.windows.find(title)->open();
    }
    EXPECT_EQ(visibleWindows(QStringLiteral("As-Run Log (")), 1);
    own.windows.find("YouTube Chapters")->open();
    // The window entry and the dialog of the same name lead to one window, so opening through both
    // still counts as one.
    own.dialogs.find("youtubeChapters")->open();
    EXPECT_EQ(visibleWindows(QStringLiteral("YouTube Chapters")), 1);
    closeAll();
    EXPECT_EQ(visibleWindows(QStringLiteral("As-Run Log (")), 0);
}

TEST_F(AsRunTest, TheTableFiltersByKindAndSearchesTextsAndNumbers)
{
    addInput("One");
    addInput("Two");
    // Inputs are numbered as they are added, so this one is number 3, which the search for "3"
    // relies on.
    const std::string three = addInput("Three");
    log.start();
    log.addMarker("Intro");
    log.addMarker("outro");
    onAir(three);
    // The change of program enters the log only when a frame is captured. Together with the
    // session entry and three markers that makes the five rows.
    frame();
    log.addMarker("in three");
    insight::AsRunModel model(log, nullptr);
    EXPECT_TRUE(model.reload(true));
    EXPECT_EQ(model.rowCount(), 5);
    // Without force, reload() reports that nothing has changed. The filter and the search are
    // plain fields, so setting them has no effect until a forced reload.
    EXPECT_FALSE(model.reload(false));
    model.kindFilter = int(asrun::EventKind::Marker);
    // The search ignores case, so "intro" finds "Intro"; "outro" does not contain it, and "in
    // three" does not either.
    model.search = "intro";
    model.reload(true);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.data(model.index(0, 4), Qt::DisplayRole).toString(), "Intro");
    model.kindFilter = -1;
    model.search = "3";
    model.reload(true);
    EXPECT_EQ(model.rowCount(), 2);  // the program event and the marker while input 3 was on air
    EXPECT_EQ(model.data(model.index(0, 3), Qt::DisplayRole).toString(), "3 Three");
    // The dot marks a duration that is still running, here that of the program on air. Rows stand
    // oldest first, so the program event comes before the marker.
    EXPECT_EQ(model.data(model.index(0, 5), Qt::DisplayRole).toString().endsWith(" ●"), true);
    // Row 9 is past the end, so index() gives an invalid index, and data() must answer that with
    // an empty value.
    EXPECT_FALSE(model.data(model.index(9, 0), Qt::DisplayRole).isValid());
    EXPECT_EQ(model.headerData(5, Qt::Horizontal, Qt::DisplayRole).toString(), "Duration");
}

TEST(AsRunChart, BarsScaleToTheLargestShareAndBlackIsGrey)
{
    insight::ScreenTimeChart chart;
    chart.setRows({});
    EXPECT_EQ(chart.minimumHeight(), 60);
    std::vector<asrun::ScreenTimeRow> rows(10);
    chart.setRows(rows);
    // Ten rows of 26 pixels and a margin of 12 make 272. With no rows the height is 60, not the
    // bare margin.
    EXPECT_EQ(chart.minimumHeight(), 272);
    rows.resize(2);
    rows[0] = {"", "Black", 0, 2000, 2000, 1, 66.6};
    rows[1] = {"k", "Camera", 1, 1000, 1000, 1, 33.3};
    chart.setRows(rows);
    chart.resize(1000, 80);
    const QImage image = chart.grab().toImage();
    // The bars start at x = 202 and have 1000 - 434 = 566 pixels. The largest share, 66.6, fills
    // them, and 33.3 takes 283, so the second bar ends at x = 485. The samples lie 3 pixels to
    // either side of that edge, one row height of 26 further down.
    const int track = 1000 - 434;
    EXPECT_EQ(image.pixelColor(202 + track - 2, 18), QColor("#4A5058"));           // the black row fills the track
    EXPECT_EQ(image.pixelColor(202 + track / 2 - 3, 26 + 18), QColor("#1F6FB0"));  // half the share, half the track
    EXPECT_EQ(image.pixelColor(202 + track / 2 + 3, 26 + 18), QColor("#161C22"));
    // Hours are not wrapped at a day: 25 hours and 61 seconds read 25:01:01.
    EXPECT_EQ(insight::durationText(25 * 3600e3 + 61e3), "25:01:01");
}

}  // namespace

}  // namespace kvn::test

namespace kvn::test {

namespace {

// Opens the button's menu, notes its entries and triggers `entry`.
QStringList pickFromMenu(QWidget* window, const QString& button, const QString& entry)
{
    QStringList texts;
    // The timer has to be set before the click, because the click stays in the menu's own event
    // loop until the menu closes. The callback runs inside that loop, which is also why it may use
    // the locals by reference.
    QTimer::singleShot(100, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions())
            texts << action->text();
        for (QAction* action : menu->actions())
            if (action->text() == entry)
                action->trigger();
        // Closing the menu ends its event loop and lets the click below return.
        menu->close();
    });
    for (QPushButton* candidate : window->findChildren<QPushButton*>())
        if (candidate->text() == button)
            candidate->click();
    return texts;
}

// Takes the place of the desktop for opened links. The handler is called by the slot's name, so
// the class needs Q_OBJECT and the slot has to be called open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened << url; }
};

TEST_F(AsRunTest, TheOptionsMenuTogglesOptionsAndOpensTheDailyFolder)
{
    log.start();
    insight::openAsRunLog(log, QStringLiteral("Log"));
    QWidget* window = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowTitle().startsWith(QStringLiteral("As-Run Log (")))
            window = top;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("As-Run Log (1 event)"));

    // The entry is triggered as a user would, and the result is read back from the store. With no
    // export folder set, the menu names the recording folder and has no entry for going back to
    // it.
    const QStringList entries = pickFromMenu(window, QStringLiteral("Options ▾"), QStringLiteral("Log API / Shortcut Functions"));
    EXPECT_TRUE(entries.contains(QStringLiteral("Export Folder: Recording Folder...")));
    EXPECT_FALSE(entries.contains(QStringLiteral("Use Recording Folder")));
    EXPECT_TRUE(asrun::readOptions(store).logFunctions);

    UrlCatcher catcher;
    // While this handler is set, opening a file link calls the catcher and starts no file manager.
    // It is taken away again before the catcher goes out of scope.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    pickFromMenu(window, QStringLiteral("Options ▾"), QStringLiteral("Open Daily Log Folder"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened[0].toLocalFile(), folder + QStringLiteral("/asrun"));
    EXPECT_TRUE(QDir(folder + QStringLiteral("/asrun")).exists());
    // The window shows the fixture's log, so it is closed while that log still exists.
    closeAll();
}

}  // namespace

}  // namespace kvn::test

#include "asrun_window_test.moc"
