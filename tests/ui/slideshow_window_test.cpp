// The SlideShow Settings window on a Photos input of the program's store and
// engine: thumbnails from the folder, the functions its controls send, the
// sync from the input's settings and the starting values it stores.
#include "engine/engine.h"
#include "engine/engine_hooks.h"
#include "engine/input_list.h"
#include "model/app_settings.h"
#include "model/function_call.h"
#include "model/input_source.h"
#include "model/store.h"
#include "ui/slideshow/slideshow_window.h"
#include "ui/slideshow/thumbnail_runs.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QPdfWriter>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace kvn {
namespace {

// Calls taken down by the observer that SetUpTestSuite registers, in the order they arrive. The
// static list lives as long as the process, so the fixture's constructor empties it; otherwise
// calls from an earlier test would show up in the next one's comparisons.
std::vector<FunctionCall>& sentCalls()
{
    static std::vector<FunctionCall> calls;
    return calls;
}

// Each test gets its own folder and one Photos input on the shared engine. Tests act on the window
// or run functions on the input, then read the window, the store or the recorded calls.
class SlideShowWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Nothing here takes the observer off the engine again, so it may be added only once per
        // process, even when the suite is set up again by a repeated run. A second one would
        // record each call twice, and SelectIndex would give {"3", "3"} instead of {"3"}.
        static const bool once = [] {
            Engine::instance().hooks().functionObservers.push_back(
                [](const FunctionCall& call) { sentCalls().push_back(call); });
            return true;
        }();
        (void)once;
    }
    // The order matters: the pictures are written before addInput gets the folder's path, and the
    // record is cleared last so that nothing from the setup counts as sent by the window.
    SlideShowWindowTest()
    {
        Engine::instance().store().patch([](ProductionState& show) { show.inputs.clear(); }, false);
        // Five pictures, one of them unreadable, named so the order is by name.
        const char* colours[] = {"#FF0000", "#00FF00", nullptr, "#0000FF", "#FFFFFF"};
        for (int i = 0; i < 5; ++i) {
            // The last file gets an upper-case suffix, p4.PNG, so the list reaches five only if
            // the suffix is matched in any case.
            const QString name = dir.filePath(QStringLiteral("p%1.%2").arg(i).arg(i == 4 ? "PNG" : "png"));
            if (colours[i]) {
                QImage picture(320, 180, QImage::Format_RGB32);
                picture.fill(QColor(colours[i]));
                picture.save(name, "PNG");
            } else {
                // p2.png has a picture's name but holds plain text: it is listed like the others
                // and fails only when it is decoded. The QFile closes at the end of the block,
                // which puts the text on disk.
                QFile broken(name);
                broken.open(QIODevice::WriteOnly);
                broken.write("not a picture");
            }
        }
        // A sixth file that must stay out of the list, as the tests count five rows.
        QFile(dir.filePath("notes.txt")).open(QIODevice::WriteOnly);
        InputSource source;
        source.path = dir.path().toStdString();
        key = Engine::instance().inputList().addInput("Photos", source, "Pictures").key;
        sentCalls().clear();
    }
    // The window goes first, then the pool work still reading the folder is waited for, because
    // the members, and with them the temporary folder, are destroyed only after this body.
    // Deferred deletes are sent by hand, since processEvents() outside a running event loop does
    // not deliver them.
    ~SlideShowWindowTest() override
    {
        if (QWidget* window = slideShowWindow(key))
            window->close();
        drainThumbnailRuns();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Opens the window and returns it with its thumbnails in place. Each round waits for the pool
    // and then delivers what it posted to this thread; the second round is needed because the
    // thumbnails can only be read once the names are known.
    QWidget* open()
    {
        openSlideShowSettings(Engine::instance(), key);
        QWidget* window = slideShowWindow(key);
        // A fatal ASSERT cannot be used in a function that returns a value.
        EXPECT_NE(window, nullptr);
        // The folder is listed on the pool, then its thumbnails are read there.
        for (int step = 0; step < 2; ++step) {
            drainThumbnailRuns();
            QCoreApplication::processEvents();
        }
        return window;
    }
    // Values of the recorded calls to one function, oldest first. Comparing the whole vector also
    // shows that a control sent its function exactly once.
    std::vector<std::string> sent(const char* function) const
    {
        std::vector<std::string> values;
        for (const FunctionCall& call : sentCalls())
            if (call.function() == function)
                values.push_back(call.value());
        return values;
    }
    void runFunction(const char* function, const std::string& value)
    {
        ASSERT_TRUE(Engine::instance().tryExecute(makeFunctionCall(function, key, value)));
        QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    std::string key;
};

TEST_F(SlideShowWindowTest, FivePicturesGiveFiveThumbnailsAndAnUnreadableOneIsBlack)
{
    QWidget* window = open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("SlideShow Settings - Pictures"));
    auto* list = window->findChild<QListWidget*>();
    ASSERT_EQ(list->count(), 5);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("p0.png"));
    EXPECT_EQ(list->item(4)->text(), QStringLiteral("p4.PNG"));
    const QRgb expected[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
    for (int i = 0; i < 5; ++i) {
        // 144 by 81 has the 16:9 shape of the 320 by 180 pictures, scaled by 0.45. The middle is
        // worked out from the size the icon really returns, which need not be the one asked for.
        const QImage icon = list->item(i)->icon().pixmap(QSize(144, 81)).toImage();
        EXPECT_EQ(icon.pixel(icon.width() / 2, icon.height() / 2), expected[i]) << "thumbnail " << i;
    }
}

TEST_F(SlideShowWindowTest, ControlsSendTheirFunctionsAndStoreTheStartingValues)
{
    QWidget* window = open();
    auto* list = window->findChild<QListWidget*>();
    // Rows count from 0 and SelectIndex from 1, so row 2 sends "3"; the sync test goes the other
    // way, from "4" to row 3.
    list->setCurrentRow(2);
    EXPECT_EQ(sent("SelectIndex"), std::vector<std::string>{"3"});

    auto* duration = window->findChild<QSpinBox*>();
    duration->setValue(300);
    EXPECT_EQ(sent("SetPictureEffectDuration"), std::vector<std::string>{"300"});
    // The window has more than one combo box, so the effect's is recognised by an entry it holds.
    QComboBox* effect = nullptr;
    for (QComboBox* combo : window->findChildren<QComboBox*>())
        if (combo->findText(QStringLiteral("BarnDoor")) >= 0)
            effect = combo;
    ASSERT_NE(effect, nullptr);
    effect->setCurrentText(QStringLiteral("Wipe"));
    EXPECT_EQ(sent("SetPictureEffect"), std::vector<std::string>{"Wipe"});
    // Read after both changes, so it also shows that storing the effect keeps the duration stored
    // before it.
    const SlideDefaults stored = Engine::instance().store().settings.options.photosSlides;
    EXPECT_EQ(stored.effect, "Wipe");
    EXPECT_EQ(stored.effectMs, 300.0);
}

TEST_F(SlideShowWindowTest, SyncFollowsTheInputWithoutSendingAnything)
{
    QWidget* window = open();
    runFunction("SetPictureTransition", "12");
    runFunction("SelectIndex", "4");
    QCoreApplication::processEvents();
    // Drops what the two functions above recorded themselves. The wait then gives the window time
    // to answer the change, and a control that sent its function back on being synced would leave
    // a call here.
    sentCalls().clear();
    QTest::qWait(50);
    QComboBox* interval = window->findChildren<QComboBox*>().first();
    EXPECT_EQ(interval->currentText(), QStringLiteral("12 seconds"));
    EXPECT_EQ(interval->currentData().toInt(), 12);
    EXPECT_EQ(interval->count(), 19);
    EXPECT_EQ(window->findChild<QListWidget*>()->currentRow(), 3);
    EXPECT_TRUE(sentCalls().empty());
}

TEST_F(SlideShowWindowTest, ReopeningRaisesTheOpenWindowAndRemovingTheInputClosesIt)
{
    QWidget* first = open();
    openSlideShowSettings(Engine::instance(), key);
    EXPECT_EQ(slideShowWindow(key), first);
    openSlideShowSettings(Engine::instance(), "no such input");
    EXPECT_EQ(slideShowWindow("no such input"), nullptr);

    // The input is taken out of the store directly, with no word to the window, which has to
    // notice it while the event loop runs during the wait.
    Engine::instance().store().patch([](ProductionState& show) { show.inputs.clear(); }, false);
    QTest::qWait(50);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(slideShowWindow(key), nullptr);
}

TEST_F(SlideShowWindowTest, AWindowClosedDuringItsThumbnailRunDropsTheLateResults)
{
    openSlideShowSettings(Engine::instance(), key);
    // No events are processed between opening and closing, so the results of the pool work cannot
    // have reached the list before it is destroyed; they arrive only in the last step.
    slideShowWindow(key)->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    drainThumbnailRuns();
    QCoreApplication::processEvents();  // results for the destroyed list land nowhere
    EXPECT_EQ(slideShowWindow(key), nullptr);
}

// A presentation's slides from a PDF document: each page on white, fitted
// on black; a page the document does not have stays black.
TEST(ThumbnailRuns, PdfPagesAreDrawnAndMissingPagesStayBlack)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("deck.pdf");
    {
        // The block ends the painter before the writer, in reverse order of declaration, and so
        // completes the PDF before the run below reads it.
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QSizeF(160, 90), QPageSize::Millimeter));
        QPainter painter(&writer);
        painter.fillRect(QRect(QPoint(0, 0), QSize(writer.width(), writer.height() / 2)), Qt::blue);
        writer.newPage();  // an empty (white) second page
    }
    QListWidget list;
    for (int i = 0; i < 3; ++i)
        list.addItem(QStringLiteral("Slide %1").arg(i + 1));
    // Three slides are asked of a two-page document, so the third has no page to draw.
    startThumbnailRun(&list, {}, pdf, 3);
    drainThumbnailRuns();
    QCoreApplication::processEvents();
    // Colour in the middle column at y per cent of the height: in an icon 81 high, 20 reads row 16
    // and 80 reads row 64, either side of the blue half's edge. An item without an icon gives an
    // invalid colour, which equals none of those expected.
    auto pixel = [&](int item, int y) {
        const QImage icon = list.item(item)->icon().pixmap(QSize(kThumbWidth, kThumbHeight)).toImage();
        return icon.isNull() ? QColor() : QColor(icon.pixel(icon.width() / 2, y * icon.height() / 100));
    };
    EXPECT_EQ(pixel(0, 20), QColor(Qt::blue));
    EXPECT_EQ(pixel(0, 80), QColor(Qt::white));
    EXPECT_EQ(pixel(1, 50), QColor(Qt::white));
    EXPECT_EQ(pixel(2, 50), QColor(Qt::black));
    EXPECT_EQ(list.property("kvnFill").toInt(), 1);
}

}  // namespace
}  // namespace kvn
