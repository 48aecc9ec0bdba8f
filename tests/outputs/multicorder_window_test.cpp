// The MultiCorder window over an engine and outputs of the test's own: the
// rows it offers and their ticks, the codec layouts of the formats, the row
// status while a take records, the export button after the stop, and the
// row labels as tesseract reads them off a grab.
#include "engine/engine.h"
#include "engine/simulated_frame_clock.h"
#include "model/app_settings.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "model/input_kinds.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "outputs/nle/timeline_export.h"
#include "outputs/output_functions.h"
#include "outputs/outputs.h"
#include "outputs/windows/multicorder_window.h"
#include "tests/support/test_functions.h"
#include "ui/kit/buttons.h"
#include "controller_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kvn {
namespace {

// Unlike type and title, `video` decides whether a row can appear at all: an input without a
// picture is not offered even when it is selected.
InputState inputOf(int number, const char* type, const char* title, const char* key, bool video = true)
{
    InputState input;
    input.number = number;
    input.type = type;
    input.title = title;
    input.key = key;
    input.hasVideo = video;
    return input;
}

// Collects labels at any depth, in the order of the widget tree, and leaves out empty ones used
// for spacing or status. The expected layouts below depend on that order.
QStringList labelsIn(QWidget* area)
{
    QStringList out;
    for (QLabel* label : area->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            out << label->text();
    return out;
}

// Member order matters: the engine and the outputs work on `store`, the outputs also on `captures`
// and `taps`, and the functions are made from `outputs`. Destruction runs the other way, so the
// functions go before what they call.
class MultiCorderWindowTest : public ::testing::Test {
protected:
    MultiCorderWindowTest()
        : engine(store, std::make_unique<test::SimulatedFrameClock>()),
          outputs(OutputsServices{&captures, &taps, &store, {}, {}}), functions(outputFunctions(outputs), "Output"),
          exportFunction({{.name = nle::kExportFunction,
                           .runCall = [](const FunctionCall& call) { nle::handleFunction(nle::kExportFunction, call); }}},
                         "Output")
    {
        // Takes are reached through free functions and not through the fixture, so one left by an
        // earlier test would enable the export button at once.
        nle::resetTakes();
        store.settings.display.outputSize = "64x36";
        store.settings.display.frameRate = "PAL 25p";
        store.settings.multiCorder.folder = dir.path().toStdString();
        store.settings.multiCorder.format = "MKV";
        store.settings.multiCorder.recordBuses = false;
        store.settings.multiCorder.exportTimeline = false;
        store.state.inputs = {inputOf(1, "Colour", "Red Cam", "key-r"), inputOf(2, "Camera", "Blue Cam", "key-b"),
                              inputOf(3, "Audio", "Sound", "key-s", false)};
    }
    ~MultiCorderWindowTest() override
    {
        // Stopping comes first: ending a MultiCorder leaves a last take, which the reset then
        // removes for the next test.
        outputs.stopAll(true);
        nle::resetTakes();
    }

    QTemporaryDir dir;
    Store store;
    Engine engine;
    test::NoCaptures captures;
    test::Taps taps;
    Outputs outputs;
    test::ScopedFunctions functions;
    test::ScopedFunctions exportFunction;
};

}  // namespace

// Rows appear for the programme, for output slots with a source of their own among the first
// eight, and for inputs of an offered kind. A selected entry is listed even where its kind or its
// slot would not bring it in, so that it can be unticked.
TEST(MultiCorderRows, OfferedRowsAndEstimate)
{
    AppSettings settings;
    ProductionState state;
    state.inputs = {inputOf(3, "Camera", "Camera 1", "a"), inputOf(4, "Image", "Still", "b"),
                    inputOf(5, "Audio", "Sound", "c", false)};
    // Slot indexes count from 0: index 2 is "Output 3" and index 9 would be "Output 10".
    settings.outputs.slots.resize(10);
    settings.outputs.slots[2].source = "Input 3";
    settings.outputs.slots[9].source = "Preview";  // beyond the eighth: never listed
    // Reads `settings` by reference on each call, so the selection set further down is seen
    // without building a new lambda.
    const auto keys = [&](bool unsupported) {
        std::vector<std::string> out;
        for (const MultiCorderRow& row : multiCorderRows(settings, state, unsupported))
            out.push_back(row.key + "=" + row.label);
        return out;
    };
    EXPECT_EQ(keys(false), (std::vector<std::string>{"Output=Output", "Output 3=Output 3 (Input 3)", "3=3 Camera 1"}));
    EXPECT_EQ(keys(true).size(), 4u) << "the still shows only on request";
    settings.multiCorder.selected = {"4", "5", "Output 2"};
    EXPECT_EQ(keys(false), (std::vector<std::string>{"Output=Output", "Output 2=Output 2 (Output)",
                                                     "Output 3=Output 3 (Input 3)", "3=3 Camera 1", "4=4 Still"}))
        << "selected rows stay; an input without video never shows";

    MultiCorderSettings m;
    m.selected = {"1", "2", "3"};
    // Three recordings at 8 Mb/s make 24 Mb/s; times 3600 seconds and divided by 8 bits that is
    // 10.8 GB per hour. AVI counts 40 Mb/s each, hence 120.
    EXPECT_TRUE(multiCorderEstimate(m, 0, 0, -1).startsWith("3 recordings \u00b7 about 24 Mb/s, 10.8 GB per hour"));
    m.format = "AVI";
    EXPECT_TRUE(multiCorderEstimate(m, 0, 0, -1).startsWith("3 recordings \u00b7 about 120 Mb/s"));
    m.selected = {"1"};
    EXPECT_TRUE(multiCorderEstimate(m, 0, 0, 54e9).contains("1 recording \u00b7"));
    // The rate passed in replaces the estimate: 16000 kb/s is 7.2 GB per hour, and 54 / 7.2 gives
    // 7.5 hours. With the 40 Mb/s of AVI it would be 3.
    EXPECT_TRUE(multiCorderEstimate(m, 2, 16000, 54e9).endsWith("free space 54 GB (about 7.5 hours)"));
}

// A kind marked with `multiCorder` gets its row from the registry alone, with no list in the
// window code to extend. The still beside it shows that other kinds stay hidden.
TEST(MultiCorderRows, AKindAddedToTheRegistryIsOfferedByItsRow)
{
    addInputKind({.name = "Parley", .hasAudio = true, .multiCorder = true, .role = InputRole::Meeting});
    AppSettings settings;
    ProductionState state;
    state.inputs = {inputOf(2, "Parley", "Guest", "p"), inputOf(3, "Image", "Still", "i")};
    std::vector<std::string> labels;
    for (const MultiCorderRow& row : multiCorderRows(settings, state, false))
        labels.push_back(row.label);
    // The registry is shared by the whole test program, so the kind is removed as soon as the
    // labels are copied and before the expectation.
    removeInputKind("Parley");
    EXPECT_EQ(labels, (std::vector<std::string>{"Output", "2 Guest"}));
}

// One long walk through a single window; later steps build on the ticks, the format and the take
// left by earlier ones, so their order cannot be changed freely.
TEST_F(MultiCorderWindowTest, RowsFormatsRecordingAndExport)
{
    MultiCorderWindow window(engine, outputs, nullptr);
    window.show();
    QTableWidget* table = window.table();
    ASSERT_EQ(table->rowCount(), 2) << "Output and the camera";
    EXPECT_EQ(table->cellWidget(0, 4), nullptr) << "no Record button on an output row";
    QCheckBox* unsupported = nullptr;
    for (QCheckBox* box : window.footer->findChildren<QCheckBox*>())
        unsupported = box;
    ASSERT_TRUE(unsupported);
    // Brings in the Colour input, which is not offered by default. The rows are now Output, Red
    // Cam and Blue Cam, and the row numbers below count on that.
    unsupported->setChecked(true);
    ASSERT_EQ(table->rowCount(), 3);
    // Looks the box up again on each use, because a change of the rows may replace the widgets in
    // the cells.
    auto tick = [&](int row) { return qobject_cast<QCheckBox*>(table->cellWidget(row, 0)); };
    EXPECT_EQ(tick(1)->text(), "1 Red Cam");
    tick(1)->setChecked(true);
    tick(2)->setChecked(true);
    EXPECT_EQ(store.settings.multiCorder.selected, (std::vector<std::string>{"1", "2"}));
    QCoreApplication::processEvents();
    // Each row whole, its folder on one line however long.
    store.patchSettings([](AppSettings& s) { s.multiCorder.folder = "/srv/recordings/" + std::string(200, 'x'); });
    // The table follows a change of the store through the event loop, so the new folder shows only
    // after the events have run.
    QCoreApplication::processEvents();
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column : {0, 4})
            if (QWidget* cell = table->cellWidget(row, column))
                EXPECT_GE(table->rowHeight(row), cell->sizeHint().height()) << "row " << row << ", column " << column;
        // What its cells need, a wrapped folder's lines included (public on the base).
        EXPECT_GE(table->rowHeight(row), static_cast<QAbstractItemView*>(table)->sizeHintForRow(row)) << "row " << row;
        // Less than two line heights leaves no room for a wrapped folder. The full path stays
        // readable in the tip: 16 characters of "/srv/recordings/" plus 200 make 216.
        EXPECT_LE(table->rowHeight(row), table->fontMetrics().height() * 2) << "one line in row " << row;
        EXPECT_EQ(table->item(row, 3)->toolTip().size(), 216) << "the whole folder in the tip";
    }

    // The four codec layouts, and a format no button names.
    const struct {
        const char* format;
        QStringList labels;
    } layouts[] = {
        {"vMix AVI", {"Quality"}},
        {"AVI", {"Codec"}},
        {"FFMPEG", {"Codec", "Format", "Video Quality", "Audio Quality"}},
        {"MP4", {"Video Bit Rate", "Mbps", "Audio Bit Rate", "Kbps"}},
    };
    for (const auto& layout : layouts) {
        for (const auto& [key, button] : window.formatButtons())
            if (key == layout.format)
                button->click();
        // A new layout leaves the old fields to be deleted later, which a plain processEvents may
        // not do here. Without this flush `labelsIn` would still find labels of the previous
        // format.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(store.settings.multiCorder.format, layout.format);
        EXPECT_EQ(labelsIn(window.codecArea()), layout.labels) << layout.format;
        for (const auto& [key, button] : window.formatButtons())
            EXPECT_EQ(button->on, key == layout.format) << key;
    }
    // The loop ended on MP4, so the first box is the video bit rate.
    QComboBox* rate = window.codecArea()->findChildren<QComboBox*>().front();
    rate->setCurrentText("12");
    EXPECT_EQ(store.settings.multiCorder.videoBitrate, 12.0);
    for (const auto& [key, button] : window.formatButtons())
        if (key == "MKV")
            button->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.codecArea()->findChildren<QComboBox*>().size(), 1u);
    // Writes the codec through the new field and then reads the bit rate again: if the replaced
    // box were still connected, the 12 could be overwritten.
    window.codecArea()->findChildren<QComboBox*>().front()->setCurrentIndex(0);
    EXPECT_EQ(store.settings.multiCorder.codec, "DV Video Encoder");
    EXPECT_EQ(store.settings.multiCorder.videoBitrate, 12.0) << "no old field still writes";

    // Recording: the rows tick on in red, the export waits for the stop.
    EXPECT_FALSE(window.exportButton()->isEnabled());
    window.startButton()->click();
    QCoreApplication::processEvents();  // the rows follow the store's change
    ASSERT_TRUE(store.state.outputsStatus.multiCorder);
    EXPECT_EQ(window.startButton()->text(), "Stop");
    EXPECT_FALSE(tick(1)->isEnabled());
    EXPECT_FALSE(window.exportButton()->isEnabled());
    // Waits up to three seconds for the clock to move. The result is not checked here, because a
    // slow machine may step past 00:00:01; the pattern below accepts any single-digit second.
    test::pumpFor([&] { return table->item(1, 1)->text() == QString::fromUtf8("\u25cf 00:00:01"); }, 3000);
    EXPECT_TRUE(QRegularExpression(QString::fromUtf8("^\u25cf 00:00:0\\d$")).match(table->item(1, 1)->text()).hasMatch())
        << table->item(1, 1)->text().toStdString();
    EXPECT_EQ(table->item(1, 1)->foreground().color(), QColor("#D01818"));
    EXPECT_EQ(table->item(0, 1)->text(), "Stopped") << "Output is not selected";
    // The same button stops the take. Only now is there a finished take, so the export becomes
    // available and the rows can be ticked again.
    window.startButton()->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(store.state.outputsStatus.multiCorder);
    EXPECT_EQ(window.startButton()->text(), "Start");
    EXPECT_TRUE(window.exportButton()->isEnabled());
    EXPECT_TRUE(tick(1)->isEnabled());

    // A row's own recording, with or without the MultiCorder.
    auto* record = qobject_cast<Btn*>(table->cellWidget(2, 4));
    ASSERT_TRUE(record);
    // No events run between click and check, so the button has to change its text and its `live`
    // flag within the click itself.
    record->click();
    EXPECT_TRUE(outputs.multiCorder().isInputRecording("key-b"));
    EXPECT_EQ(record->text(), "Stop");
    EXPECT_TRUE(record->live);
    record->click();
    EXPECT_FALSE(outputs.multiCorder().isInputRecording("key-b"));
    EXPECT_EQ(record->text(), "Record");

    // The row labels as a reader sees them.
    window.resize(780, 560);
    QCoreApplication::processEvents();
    const QString grab = dir.filePath("window.png");
    // Doubles the 780x560 window to give the reader larger letters.
    ASSERT_TRUE(window.grab().scaled(1560, 1120, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(grab));
    QProcess ocr;
    // Page mode 11 looks for scattered text in no order, which suits a table better than a page
    // layout; "-" sends the result to standard output.
    ocr.start("tesseract", {grab, "-", "--psm", "11"});
    ASSERT_TRUE(ocr.waitForFinished(60000));
    // The reader may join the words of a label.
    const QString text = QString::fromUtf8(ocr.readAllStandardOutput()).remove(' ');
    EXPECT_TRUE(text.contains("1RedCam")) << text.toStdString();
    EXPECT_TRUE(text.contains("2BlueCam")) << text.toStdString();

    // Close closes it.
    QPushButton* close = nullptr;
    for (QPushButton* button : window.footer->findChildren<QPushButton*>())
        if (button->text() == "Close")
            close = button;
    ASSERT_TRUE(close);
    close->click();
    EXPECT_FALSE(window.isVisible());
}

}  // namespace kvn
