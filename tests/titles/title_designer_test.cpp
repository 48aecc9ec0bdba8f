// The Title Designer window driven as a user would: its edit history, the
// keys (also under a Cyrillic layout), the canvas geometry and snapping,
// the properties rows per layer type, saving that fails, and closing.
#include "../ui/modal_helpers.h"
#include "engine/engine.h"
#include "engine/simulated_frame_clock.h"
#include "model/store.h"
#include "title_test_tools.h"
#include "titles/designer/design_canvas.h"
#include "titles/designer/open_title_designer.h"
#include "titles/designer/title_designer.h"
#include "titles/designer/title_document.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn {
namespace {

// Drives a real TitleDesigner window through key, mouse and direct calls, then checks the
// document, the undo history and the widgets against each other. A new window starts with three
// layers, Bar, Headline and Description at indexes 0 to 2, and most expected numbers build on
// them. Edits made through the window go into its history and set its modified mark, while writes
// through layer() change the JSON behind its back. The window may delete itself on closing, so it
// is held in a QPointer and the teardown deletes it only if it still exists.
class Designer : public ::testing::Test {
protected:
    Designer() : engine(store, std::make_unique<test::SimulatedFrameClock>())
    {
        window = new TitleDesigner(engine, {});
        window->show();
        QApplication::setActiveWindow(window);
    }
    ~Designer() override
    {
        if (window) {
            // Drops the unsaved mark first, since a modified window asks a question on closing and
            // no test is left to answer it.
            window->modified = false;
            delete window.data();
        }
        test::settleAndDelete();
    }

    // Gives a reference into the live document, with index 0 at the bottom of the stack. Fetch it
    // again after layers are added or removed, because the array may have moved.
    Json& layer(int i) { return window->layers()[i]; }

    // What the designer does with a key pressed on `target`.
    void key(QWidget* target, int qtKey, Qt::KeyboardModifiers mods, const QString& text = {}, quint32 scan = 0)
    {
        // The scan code stands for the physical key, which lets a test send a letter of another
        // layout from a known key position. sendEvent delivers at once, so the result can be
        // checked on the next line.
        QKeyEvent press(QEvent::KeyPress, qtKey, mods, scan, 0, 0, text);
        QApplication::sendEvent(target, &press);
    }

    QStringList rowCaptions()
    {
        QStringList captions;
        auto* grid = qobject_cast<QGridLayout*>(window->propsArea->widget()->layout());
        // A heading that spans both columns returns the same item for column 0 and column 1, so it
        // is skipped and only captions with an editor beside them are collected.
        for (int row = 0; row < grid->rowCount(); ++row)
            if (QLayoutItem* item = grid->itemAtPosition(row, 0); item && grid->itemAtPosition(row, 1) != item)
                captions << qobject_cast<QLabel*>(item->widget())->text();
        return captions;
    }

    // Members are destroyed in reverse order, so the engine goes before the store it was built on.
    Store store;
    Engine engine;
    QPointer<TitleDesigner> window;
};

TEST_F(Designer, DiscreteEditsAreOneRecordEachUpToThreeHundred)
{
    // One edit more than the history holds: the oldest record falls out, but no layer does. The
    // three starter layers plus 301 make 304, the last at index 303.
    for (int i = 0; i < 301; ++i)
        window->addLayer("rect");
    EXPECT_EQ(window->undoRecords().size(), 300u);
    EXPECT_EQ(window->layers().size(), 304u);
    EXPECT_EQ(layer(303)["name"], "Rectangle301");
}

TEST_F(Designer, ContinuousEditsMergeAndUndoRestoresSelectionAndMark)
{
    // Selecting is no edit; the property change after it undoes with B still selected.
    window->designCanvas()->onSelect(1);
    EXPECT_TRUE(window->undoRecords().empty());
    window->designCanvas()->setFocus();
    // Ten plain arrow presses move x by 1 each, from 180 to 190, and one press with Shift moves y
    // by 10, from 800 to 810. All eleven merge into a single record, even across the two axes.
    for (int i = 0; i < 10; ++i)
        key(window->designCanvas(), Qt::Key_Right, Qt::NoModifier);
    key(window->designCanvas(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(layer(1)["x"], 190);
    EXPECT_EQ(layer(1)["y"], 810);
    EXPECT_EQ(window->undoRecords().size(), 1u);
    EXPECT_TRUE(window->windowTitle().endsWith(" *"));
    // False means undo and true means redo. Returning to the starting state also clears the
    // modified mark, so the title loses its star.
    window->undoRedo(false);
    EXPECT_EQ(layer(1)["x"], 180);
    EXPECT_EQ(window->selected, 1);
    EXPECT_FALSE(window->modified);
    EXPECT_FALSE(window->windowTitle().endsWith(" *"));
    window->undoRedo(true);
    EXPECT_EQ(layer(1)["x"], 190);
    EXPECT_TRUE(window->modified);
}

TEST_F(Designer, KeysFollowTheFocusAndThePhysicalKey)
{
    window->designCanvas()->onSelect(1);
    QPlainTextEdit* text = window->textEdit;
    ASSERT_TRUE(text);
    text->setFocus();
    text->selectAll();
    // Empties the clipboard so that leftovers from elsewhere cannot satisfy the check after the
    // copy.
    QApplication::clipboard()->clear();
    key(text, Qt::Key_C, Qt::ControlModifier, "c");
    EXPECT_EQ(QApplication::clipboard()->text(), "HEADLINE");  // the box's own copy
    EXPECT_FALSE(QApplication::clipboard()->mimeData()->hasFormat("application/x-kavren-title-layers"));
    // Meta is not accepted in place of Ctrl, so there are still three layers.
    key(text, Qt::Key_D, Qt::MetaModifier, "d");
    EXPECT_EQ(window->layers().size(), 3u);
    // Unlike Ctrl+C, Ctrl+D acts on the layer even while the text box has the focus. The copy
    // lands directly above its original at index 2, shifted from x 180 to 200, and becomes the
    // selection.
    key(text, Qt::Key_D, Qt::ControlModifier, "d");
    ASSERT_EQ(window->layers().size(), 4u);
    EXPECT_EQ(layer(2)["name"], "Headline1");
    EXPECT_EQ(layer(2)["x"], 200);
    EXPECT_EQ(window->selected, 2);

    // Ctrl with the key in C's place under a Cyrillic layout (X11 code 54) copies the layer.
    window->designCanvas()->setFocus();
    key(window->designCanvas(), 0x0421 /* Cyrillic ES */, Qt::ControlModifier, QString(QChar(0x0441)), 54);
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied->hasFormat("application/x-kavren-title-layers"));
    EXPECT_EQ(Json::parse(copied->data("application/x-kavren-title-layers").toStdString())[0]["name"], "Headline1");

    // Backspace deletes from the layer list, not from the Name field.
    window->layerNameEdit->setFocus();
    key(window->layerNameEdit, Qt::Key_Backspace, Qt::NoModifier);
    EXPECT_EQ(window->layers().size(), 4u);
    window->layerList->setFocus();
    key(window->layerList, Qt::Key_Backspace, Qt::NoModifier);
    EXPECT_EQ(window->layers().size(), 3u);
    // Ends with the selection on index 2, the top of the three layers left.
    key(window->designCanvas(), Qt::Key_BracketRight, Qt::ControlModifier, "]");
    EXPECT_EQ(window->selected, 2);
}

TEST_F(Designer, CanvasFitsTheDocumentAndSnapsToTheCentre)
{
    DesignCanvas canvas;
    Json doc = titles::starterTitleDocument();
    int selected = 1;
    // The canvas works through pointers to these two locals, so later changes to doc and selected
    // take effect without another call.
    canvas.doc = &doc;
    canvas.selected = &selected;
    canvas.resize(1000, 600);
    // The width decides: 1000 less a margin of 12 on each side is 976, and 976 / 1920 = 0.5083.
    // The height is then 1080 * 0.5083 = 549, centred in 600 from 26 on.
    EXPECT_NEAR(canvas.scale(), 0.5083, 1e-4);
    EXPECT_EQ(canvas.docRect(), QRectF(12, 26, 976, 549));
    // A width of 1040 is centred at (1920 - 1040) / 2 = 440. At scale 0.5, 437 is 1.5 widget
    // pixels away and snaps, while 420 is 10 pixels away and stays. In the last case 5 lies 2.5
    // pixels from the left edge and goes to 0.
    EXPECT_EQ(snapAxis(437, 1040, 1920, 0.5), 440);
    EXPECT_EQ(snapAxis(420, 1040, 1920, 0.5), 420);
    EXPECT_EQ(snapAxis(5, 100, 1920, 0.5), 0);
    // A minimum size would stop the resize below. At 10 by 10 nothing is left inside the margins,
    // so the scale rests on its floor of 0.02 and does not reach zero or go negative.
    canvas.setMinimumSize(0, 0);
    canvas.resize(10, 10);
    EXPECT_EQ(canvas.scale(), 0.02);

    // The selected headline's marks, painted inside the document rectangle.
    canvas.resize(1000, 600);
    QImage shot(1000, 600, QImage::Format_ARGB32);
    canvas.render(&shot);
    const double k = canvas.scale();
    // The headline's lower right corner, document point (1220, 886), which falls on widget pixel
    // (632, 476).
    const QPoint handle(int(12 + (180 + 1040) * k), int(26 + (800 + 86) * k));
    EXPECT_TRUE(test::near(shot.pixel(handle), Qt::white, 8));
    EXPECT_TRUE(
        test::near(shot.pixel(int(12 + 180 * k) + 2, int(26 + 800 * k) - 15), QColor("#0B7A0B"), 8));  // name tag
    // The first sample lies outside the document. The next two are just inside its corner and ten
    // pixels apart, yet differ in tone, because the empty document area is drawn with a pattern.
    EXPECT_TRUE(test::near(shot.pixel(5, 5), QColor("#15191D"), 2));
    EXPECT_TRUE(test::near(shot.pixel(14, 28), QColor("#383E45"), 2));
    EXPECT_TRUE(test::near(shot.pixel(24, 28), QColor("#2A2F35"), 2));
    selected = -1;
    // Clears the earlier picture so that an old white handle cannot be mistaken for a new one.
    shot.fill(Qt::black);
    canvas.render(&shot);
    EXPECT_FALSE(test::near(shot.pixel(handle), Qt::white, 8));

    // A width of 1e8 paints a picture bounded by the widget.
    doc["width"] = 1e8;
    canvas.resize(400, 300);
    // Asks for 400 million pixels across and must get at most the widget's 400 plus one, or the
    // allocation would follow whatever size a document claims.
    const QImage picture = canvas.renderDocument(QSize(400000000, 300), 1);
    EXPECT_LE(picture.width(), 401);

    // A 90° turn puts the handle at the turned corner.
    Json turned = {{"x", 0}, {"y", 0}, {"w", 200}, {"h", 100}, {"rotation", 90}};
    // The box turns about its centre (100, 50) and then covers x 50 to 150 and y -50 to 150. The
    // point (190, 50) is inside the unturned box but outside the turned one, so it shows that the
    // rotation is used.
    EXPECT_TRUE(layerContains(turned, 100, 90));
    EXPECT_FALSE(layerContains(turned, 190, 50));
}

TEST_F(Designer, DragMovesWithSnapAndUndoesAsOne)
{
    window->resize(1260, 780);
    DesignCanvas* canvas = window->designCanvas();
    const QRectF r = canvas->docRect();
    const double s = canvas->scale();
    // Document point (600, 840) lies on both the bar and the headline, so the press has to choose
    // between them: the layer already selected wins over the one on top.
    const QPoint start = (r.topLeft() + QPointF(600 * s, 840 * s)).toPoint();  // headline over the bar
    QTest::mousePress(canvas, Qt::LeftButton, {}, start);
    EXPECT_EQ(window->selected, 0);  // the selected bar keeps the press
    canvas->onSelect(1);
    QTest::mousePress(canvas, Qt::LeftButton, {}, start);
    EXPECT_EQ(window->selected, 1);
    // Towards x 437, three from the centre position 440 (snap reach 8 widget pixels).
    const int dx = int(std::lround((437 - 180) * s));
    for (int i = 1; i <= 20; ++i) {
        const QPoint at = start + QPoint(dx * i / 20, 0);
        // A move changes no button, hence NoButton, but the left button has to be reported as held
        // for the event to count as part of a drag.
        QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(canvas, &move);
    }
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, start + QPoint(dx, 0));
    EXPECT_EQ(layer(1)["x"], 440);
    EXPECT_EQ(layer(1)["y"], 800);
    // Twenty moves leave one record, so the single undo below goes straight back to 180.
    EXPECT_EQ(window->undoRecords().size(), 1u);
    EXPECT_EQ(window->xSpin->value(), layer(1)["x"].get<double>());
    window->undoRedo(false);
    EXPECT_EQ(layer(1)["x"], 180);
}

TEST_F(Designer, PanelRowsFollowTheLayerType)
{
    struct Case {
        const char* type;
        QStringList rows;
    } cases[] = {
        {"text",
         {"Name", "Type", "X", "Y", "Width", "Height", "Rotation", "Opacity", "Text", "Font", "Size", "Colour", "Align",
          "Fit", "Animation", "Delay"}},
        {"ticker",
         {"Name", "Type", "X", "Y", "Width", "Height", "Rotation", "Opacity", "Text", "Font", "Size", "Colour", "Speed",
          "Animation", "Delay"}},
        {"rect",
         {"Name", "Type", "X", "Y", "Width", "Height", "Rotation", "Opacity", "Fill", "Stroke", "Stroke Width",
          "Radius", "Animation", "Delay"}},
        {"image", {"Name", "Type", "X", "Y", "Width", "Height", "Rotation", "Opacity", "Image", "Animation", "Delay"}},
        {"triangle", {"Name", "Type", "X", "Y", "Width", "Height", "Rotation", "Opacity", "Animation", "Delay"}},
    };
    for (const Case& c : cases) {
        window->addLayer(c.type);
        EXPECT_EQ(rowCaptions(), c.rows) << c.type;
    }
    // An index of -1 means no selection, and the panel then holds a hint and no rows.
    window->designCanvas()->onSelect(-1);
    EXPECT_TRUE(rowCaptions().isEmpty());
    EXPECT_EQ(window->propsArea->widget()->findChild<QLabel*>()->text(), "Select a layer to edit its properties.");
}

TEST_F(Designer, StoredValuesShowClampedAndAreNotWritten)
{
    // Written straight into the JSON, so no edit is recorded. Selecting the layer afterwards
    // builds the panel from these values.
    layer(1)["w"] = 30000;
    layer(1)["weight"] = "650";
    layer(1)["font"] = "Consolas";
    window->designCanvas()->onSelect(1);
    // The spin box stops at 20000 while the document keeps 30000. Filling the widgets must not
    // count as an edit, or merely selecting a layer would alter it.
    EXPECT_EQ(window->wSpin->value(), 20000);
    EXPECT_EQ(window->weightBox->currentText(), "100");
    // A font from the file is put first in the box, so it can be shown even if the list would not
    // offer it.
    EXPECT_EQ(window->fontBox->itemText(0), "Consolas");
    EXPECT_EQ(layer(1)["w"], 30000);
    EXPECT_FALSE(window->modified);
    QStringList texts;
    for (const QLabel* label : window->propsArea->widget()->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QString::fromUtf8("Text \u00B7 field \u201CHeadline.Text\u201D")))
        << texts.join('|').toStdString();
}

TEST_F(Designer, ListShowsTopFirstAndSizeBoxKeepsOddSizes)
{
    // The list runs opposite to the array: row 0 is the top layer, at index 2, and row 2 is the
    // bar at index 0.
    EXPECT_EQ(window->layerList->item(0)->text(), "Description    (Text)");
    EXPECT_EQ(window->layerList->item(2)->text(), "Bar    (Rectangle)");
    window->doc["width"] = 1000;
    window->doc["height"] = 500;
    // The size was changed behind the window's back, so its widgets have to be brought up to date
    // by hand.
    window->syncWindow();
    EXPECT_EQ(window->sizeBox->currentText(), "1000x500");
    // The final 1 is the odd size itself, added as an entry of its own, which makes 38.
    EXPECT_EQ(window->sizeBox->count(), 5 + 35 - 3 + 1);  // three of the list are among the first five
    window->newTitle();
    EXPECT_EQ(window->layerList->item(0)->text(), "No layers. Use the + buttons to add layers.");
    // Without any flags the hint cannot be selected or mistaken for a layer.
    EXPECT_EQ(window->layerList->item(0)->flags(), Qt::NoItemFlags);
    EXPECT_FALSE(window->deleteButton->isEnabled());
}

TEST_F(Designer, AFailedSaveWarnsAndKeepsTheDocumentModified)
{
    QTemporaryDir dir;
    const QString locked = dir.filePath("locked.kavrtitle");
    test::writeFile(locked, "old");
    // Leaves the existing file read-only, so that the write fails.
    QFile::setPermissions(locked, QFileDevice::ReadOwner);
    window->addLayer("text");
    QString warning;
    // Has to be set up before save, which does not return until its warning box is closed.
    test::whenModal([&](QWidget* box) {
        warning = box->findChildren<QLabel*>().value(1)->text();
        for (QLabel* label : box->findChildren<QLabel*>())
            if (label->text().startsWith("Unable"))
                warning = label->text();
        box->close();
    });
    // An empty result signals failure. The path stays empty too, so the document is not tied to a
    // file it never reached.
    EXPECT_TRUE(window->save(locked).empty());
    EXPECT_EQ(warning, "Unable to save title: cannot write " + locked);
    EXPECT_TRUE(window->modified);
    EXPECT_TRUE(window->path.isEmpty());
}

TEST_F(Designer, OpeningWhatIsNoTitleWarnsAndKeepsTheDocument)
{
    QTemporaryDir dir;
    const QString bad = dir.filePath("bad.kavrtitle");
    // Differs from the accepted format name only in case, so the comparison has to be exact.
    test::writeFile(bad, R"({"format":"KAVREN-title","layers":[]})");
    window->addLayer("text");
    const Json before = window->doc;
    QString warning;
    test::whenModal([&](QWidget* box) {
        for (QLabel* label : box->findChildren<QLabel*>())
            if (label->text().startsWith("Unable"))
                warning = label->text();
        box->close();
    });
    EXPECT_FALSE(window->open(bad));
    EXPECT_EQ(warning, "Unable to open title: not an Kavren title file");
    EXPECT_EQ(window->doc, before);
    // The layer added above is still selected at index 3: a failed open touches neither the
    // document nor the selection.
    EXPECT_EQ(window->selected, 3);
    EXPECT_TRUE(window->path.isEmpty());
}

TEST_F(Designer, ClosingWithChangesAsksOnceAndCancelKeepsTheWindow)
{
    window->addLayer("text");
    int asked = 0;
    test::whenModal([&](QWidget* box) {
        ++asked;
        // Cancel has to refuse the close and leave the window visible.
        test::press(box, "Cancel");
    });
    window->close();
    test::settle();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(asked, 1);
    // Set up again for the second close, with the opposite answer. No drops the changes and lets
    // the window go.
    test::whenModal([&](QWidget* box) {
        ++asked;
        test::press(box, "No");
    });
    window->close();
    // Runs the pending deletion, after which the QPointer reads null and the fixture has nothing
    // left to delete.
    test::settleAndDelete();
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(window);
}

}  // namespace
}  // namespace kvn
