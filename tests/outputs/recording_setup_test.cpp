// The recording windows' form helpers and the Recording Setup dialog on a
// store of its own: stored values kept when the lists lack them, file names
// that follow the format, the six format layouts, and one settings patch on
// OK only.
#include "model/app_settings.h"
#include "model/store.h"
#include "outputs/windows/form_helpers.h"
#include "outputs/windows/recording_setup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace kvn {
namespace {

constexpr std::array<std::string_view, 3> kChoices = {"AVI", "vMix AVI", "MP4"};

// Gives the shown texts in list order, so a comparison checks the order as well as the contents.
QStringList itemTexts(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

TEST(FormHelpers, ChoiceBoxesKeepWhatTheListLacks)
{
    // A current value the list lacks is added as the last item and selected, so opening a window
    // does not change the stored setting. An empty value adds nothing and selects the first item.
    struct Case {
        std::string current;
        QStringList items;
        int selected;
    } cases[] = {
        {"MP4", {"AVI", "vMix AVI", "MP4"}, 2},
        {"", {"AVI", "vMix AVI", "MP4"}, 0},
        {"WMV", {"AVI", "vMix AVI", "MP4", "WMV"}, 3},
        {"mp4", {"AVI", "vMix AVI", "MP4", "mp4"}, 3},  // letter case counts
    };
    for (const Case& c : cases) {
        // The box is made without a parent, so the test must own it.
        std::unique_ptr<QComboBox> box(makeChoiceCombo(kChoices, c.current, 90));
        EXPECT_EQ(itemTexts(box.get()), c.items) << c.current;
        EXPECT_EQ(box->currentIndex(), c.selected) << c.current;
        EXPECT_EQ(box->width(), 90);
        EXPECT_EQ(comboValue(box.get()), c.current.empty() ? "AVI" : c.current);
    }
    // The shown text and the stored value are separate: the item displays the program's own
    // wording while comboValue() reads the name that goes into the settings.
    std::unique_ptr<QComboBox> own(makeChoiceCombo(kChoices, "vMix AVI", 0, ShownNames::Own));
    EXPECT_EQ(own->currentText(), "Kavren AVI");
    EXPECT_EQ(comboValue(own.get()), "vMix AVI") << "the stored name stays";

    const int numbers[] = {10, 20, 30};
    std::unique_ptr<QComboBox> rates(makeNumberCombo(numbers, 25, 70));
    // The extra number goes to the end, not to its sorted place between 20 and 30.
    EXPECT_EQ(itemTexts(rates.get()), QStringList({"10", "20", "30", "25"}));
    EXPECT_EQ(comboValue(rates.get()), "25");

    // An editable box's typed text that no item has.
    std::unique_ptr<QComboBox> typed(makeNumberCombo(numbers, 10, 70));
    typed->setEditable(true);
    // Clearing the selection matters: with an item still current, its stored value could answer in
    // place of the typed text.
    typed->setCurrentIndex(-1);
    typed->setEditText("abc");
    EXPECT_EQ(comboValue(typed.get()), "abc");

    std::unique_ptr<QSpinBox> spin(makeSpinBox(9000, -5000, 5000, 70));
    EXPECT_EQ(spin->value(), 5000) << "clamped";
    // At least the width asked for, not exactly it, so the box may grow to fit its contents.
    EXPECT_GE(spin->width(), 70);
}

TEST(FormHelpers, RecorderFileNameTakesTheFormatsExtension)
{
    // What follows the last dot is replaced by the extension the format calls for, so "a.b.c" as
    // ProRes becomes "a.b.mov". A dot at the very start does not begin an extension, which is why
    // ".mp4" becomes ".mp4.mp4". An empty name becomes "capture". The AVI container and the FFMPEG
    // codec are set in each row but count only under their own format.
    struct Case {
        std::string filename, format, aviFormat, ffmpegCodec, expected;
    } cases[] = {
        {"clip", "MP4", "AVI", "MPEG-2", "clip.mp4"},
        {".mp4", "MP4", "AVI", "MPEG-2", ".mp4.mp4"},
        {"a.b.c", "FFMPEG", "AVI", "ProRes", "a.b.mov"},
        {"capture.mp4", "AVI", "MKV", "MPEG-2", "capture.mkv"},
        {"", "WMV", "AVI", "MPEG-2", "capture.wmv"},
        {"show.part1.mp4", "MP4", "AVI", "MPEG-2", "show.part1.mp4"},
        {"clip.part.mp4", "AVI", "AVI", "MPEG-2", "clip.part.avi"},
    };
    for (const Case& c : cases) {
        RecorderSettings r;
        r.filename = c.filename;
        r.format = c.format;
        r.aviFormat = c.aviFormat;
        r.ffmpegCodec = c.ffmpegCodec;
        EXPECT_EQ(recorderFileName(r), c.expected) << c.filename << " " << c.format;
    }
}

// The widget in the form row labelled `label`.
template <class T> T* rowWidget(const RecordingSetup& dialog, const QString& label, int n = 0)
{
    // Captions sit in column 0 and fields in column 1 of the form's grids. All grids are searched,
    // rows whose caption differs are passed over, and a null result means that no row has such a
    // field.
    for (QGridLayout* grid : dialog.findChildren<QGridLayout*>())
        for (int row = 0; row < grid->rowCount(); ++row) {
            QLayoutItem* caption = grid->itemAtPosition(row, 0);
            auto* text = caption ? qobject_cast<QLabel*>(caption->widget()) : nullptr;
            if (!text || text->text() != label)
                continue;
            // The cell holds a container and the search covers only its children. A row may hold
            // several widgets of one type; n picks among them, counting from 0.
            if (QLayoutItem* holder = grid->itemAtPosition(row, 1); holder && holder->widget()) {
                const auto found = holder->widget()->findChildren<T*>();
                if (n < found.size())
                    return found[n];
            }
        }
    return nullptr;
}

// Rows with an empty caption label are listed as "", so the expected lists also fix where the
// uncaptioned rows stand. Rows without a label in column 0 are left out.
QStringList rowLabels(const RecordingSetup& dialog)
{
    QStringList labels;
    for (QGridLayout* grid : dialog.findChildren<QGridLayout*>())
        for (int row = 0; row < grid->rowCount(); ++row)
            if (QLayoutItem* caption = grid->itemAtPosition(row, 0))
                if (auto* text = qobject_cast<QLabel*>(caption->widget()))
                    labels << text->text();
    return labels;
}

// Matches the exact text and returns the first hit, or null if the window has no such button.
QPushButton* buttonNamed(QWidget& window, const QString& text)
{
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

class RecordingSetupTest : public ::testing::Test {
protected:
    RecordingSetupTest()
    {
        // The section is reset to its defaults and given a known folder, so the tests start with
        // an empty recorder list. Those that need stored recorders patch them in before they open
        // the dialog.
        store.patchSettings([](AppSettings& s) {
            s.recording = RecordingSettings{};
            s.recording.folder = "/media/rec";
        });
    }
    // Lets posted events run, so that work the dialog has put off after a change is done before
    // its rows are read.
    void settle() { QCoreApplication::processEvents(); }
    Store store;
};

TEST_F(RecordingSetupTest, OkWritesTheWholeSectionCancelNothing)
{
    {
        RecordingSetup dialog(store, nullptr);
        // The store has no recorders at this point; the dialog adds the two to its working copy
        // only, which the check after Cancel confirms.
        EXPECT_EQ(dialog.working().recorders.size(), 2u) << "two recorders to edit";
        dialog.reject();
    }
    EXPECT_TRUE(store.settings.recording.recorders.empty()) << "Cancel writes nothing back";

    RecordingSetup dialog(store, nullptr);
    dialog.selectFormat("AVI");
    // Pressing the real button covers the path from the click to the store. The saved name
    // "capture.avi" shows that choosing the format also changed the default file name.
    buttonNamed(dialog, "OK")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(store.settings.recording.recorders.size(), 2u);
    EXPECT_EQ(store.settings.recording.recorders[0].format, "AVI");
    EXPECT_EQ(store.settings.recording.recorders[0].filename, "capture.avi");
    EXPECT_EQ(store.settings.recording.folder, "/media/rec");
}

TEST_F(RecordingSetupTest, ExtraRecordersAreKept)
{
    // The dialog edits two recorders but writes the whole list back, so a third must travel
    // through the working copy unchanged or saving would drop it.
    store.patchSettings([](AppSettings& s) { s.recording.recorders.resize(3); s.recording.recorders[2].filename = "third.mp4"; });
    RecordingSetup dialog(store, nullptr);
    dialog.apply();
    ASSERT_EQ(store.settings.recording.recorders.size(), 3u);
    EXPECT_EQ(store.settings.recording.recorders[2].filename, "third.mp4");
}

TEST_F(RecordingSetupTest, EachFormatHasItsRows)
{
    RecordingSetup dialog(store, nullptr);
    // The row under Filename holds the note of the folder both share.
    const QStringList mp4 = {"Filename", "", "Size", "Frame Rate", "Bit Rate", "Profile", "", "", "Audio",
                             "Audio Delay", "Audio Bit Rate", "New File Every"};
    EXPECT_EQ(rowLabels(dialog), mp4);
    // The cases run on one dialog, so each also checks that the previous format's rows are gone.
    // MP4 comes last to show that returning to the first layout brings all its rows back. The
    // streaming format serves over a port and has neither a file name nor a split interval.
    struct Case {
        const char* format;
        QStringList rows;
    } cases[] = {
        {"AVI", {"Filename", "", "Size", "Frame Rate", "Codec", "File Format", "Audio", "Audio Delay", "New File Every"}},
        {"WMV", {"Filename", "", "Size", "Bit Rate", "FPS", "Quality", "Codec", "Audio Codec", "Audio", "Audio Delay",
                 "New File Every"}},
        {"WMV Streaming", {"HTTP Port", "Size", "Bit Rate", "FPS", "Quality", "Codec", "Audio Codec", "Audio",
                           "Audio Delay"}},
        {"FFMPEG", {"Filename", "", "Size", "Frame Rate", "Codec", "Format", "Video Quality", "Audio Quality", "Audio",
                    "Audio Delay", "New File Every"}},
        {"vMix AVI", {"Filename", "", "Size", "Frame Rate", "Quality", "Audio", "Audio Delay", "New File Every"}},
        {"MP4", mp4},
    };
    for (const Case& c : cases) {
        dialog.selectFormat(c.format);
        settle();
        EXPECT_EQ(rowLabels(dialog), c.rows) << c.format;
    }
}

TEST_F(RecordingSetupTest, FileNamesFollowFormatAndContainer)
{
    store.patchSettings([](AppSettings& s) { s.recording.recorders.resize(1); s.recording.recorders[0].filename = "clip.part.mp4"; });
    RecordingSetup dialog(store, nullptr);
    // Reads the working copy, not the store, because nothing is applied in this test.
    const auto name = [&] { return dialog.working().recorders[0].filename; };
    dialog.selectFormat("AVI");
    EXPECT_EQ(name(), "clip.part.avi");
    rowWidget<QComboBox>(dialog, "File Format")->setCurrentIndex(1);  // MKV
    EXPECT_EQ(name(), "clip.part.mkv");
    dialog.selectFormat("WMV Streaming");
    EXPECT_EQ(name(), "clip.part.wmv") << "although no file row is shown";
    dialog.selectFormat("FFMPEG");
    // The format switch brings new rows, so the container box is looked up after it, and again
    // after the codec change below. A pointer taken before a switch may belong to a replaced page.
    QComboBox* container = rowWidget<QComboBox>(dialog, "Format");
    EXPECT_TRUE(container->isEnabled()) << "MPEG-2 chooses its container";
    container->setCurrentIndex(1);
    EXPECT_EQ(name(), "clip.part.mpg");
    QComboBox* codec = rowWidget<QComboBox>(dialog, "Codec");
    // Found by stored value, so the check does not depend on the codec's place in the list or its
    // shown text.
    codec->setCurrentIndex(codec->findData("VC-3"));
    settle();
    EXPECT_EQ(name(), "clip.part.mxf");
    container = rowWidget<QComboBox>(dialog, "Format");
    EXPECT_FALSE(container->isEnabled());
    EXPECT_EQ(container->toolTip(), "VC-3 (DNxHD) is written as MXF");
}

TEST_F(RecordingSetupTest, StoredValuesOutsideTheListsSurvive)
{
    store.patchSettings([](AppSettings& s) {
        s.recording.recorders.resize(2);
        s.recording.recorders[0].bitRateMbps = 7.5;
        s.recording.recorders[0].source = "Output 9";
        s.recording.recorders[0].frameRate = "";
        s.recording.recorders[1].bitRateMbps = 10;
    });
    RecordingSetup dialog(store, nullptr);
    QComboBox* source = nullptr;
    // The source box is found by its tool tip instead of by a row caption.
    for (QComboBox* box : dialog.findChildren<QComboBox*>())
        if (box->toolTip() == "Source")
            source = box;
    ASSERT_TRUE(source);
    EXPECT_EQ(source->currentText(), "Output 1") << "a source the list lacks";
    EXPECT_EQ(rowWidget<QComboBox>(dialog, "Bit Rate")->currentText(), "8") << "7.5 rounded half away from zero";
    EXPECT_EQ(rowWidget<QComboBox>(dialog, "Frame Rate")->currentText(), "Same as Production");
    dialog.selectRecorder(1);
    QComboBox* bitRate = rowWidget<QComboBox>(dialog, "Bit Rate");
    EXPECT_EQ(bitRate->currentText(), "10");
    EXPECT_EQ(bitRate->currentIndex(), bitRate->count() - 1) << "an extra last item";
    // The first parent is the row's container and the second the form around it; the check is that
    // switching a recorder off disables the form, not just this one box.
    EXPECT_FALSE(bitRate->parentWidget()->parentWidget()->isEnabled()) << "recorder 2 is off";
    dialog.apply();
    const auto& saved = store.settings.recording.recorders;
    EXPECT_EQ(saved[0].bitRateMbps, 7.5);
    EXPECT_EQ(saved[0].source, "Output 9");
    EXPECT_EQ(saved[0].frameRate, "");
    EXPECT_EQ(saved[1].bitRateMbps, 10);
}

TEST_F(RecordingSetupTest, TypedPathsMoveTheFolderForBoth)
{
    RecordingSetup dialog(store, nullptr);
    EXPECT_EQ(dialog.findChild<QLabel*>("sharedFolder")->text(), "Recording 2 records into this folder too");
    // A typed path is split at its last slash. With nothing after the slash the whole entry is
    // ignored; with no slash only the name changes; otherwise both the folder and the name do.
    dialog.setFilePath("/media/rec/");
    EXPECT_EQ(dialog.working().recorders[0].filename, "capture.mp4") << "a path without a file name is ignored";
    dialog.setFilePath("take.mp4");
    EXPECT_EQ(dialog.working().folder, "/media/rec") << "a bare name keeps the folder";
    EXPECT_EQ(dialog.working().recorders[0].filename, "take.mp4");
    // Not silently: the line under the field says the other moved too.
    const auto note = [&dialog] {
        for (QLabel* label : dialog.findChildren<QLabel*>("sharedFolder"))
            if (label->isVisibleTo(&dialog))  // the page's, not the one it replaced
                return label->text();
        return QString();
    };
    EXPECT_EQ(note(), "Recording 2 records into this folder too") << "the folder did not move";
    dialog.setFilePath("/srv/shows/final.mp4");
    EXPECT_EQ(dialog.working().folder, "/srv/shows");
    EXPECT_EQ(note(), "Recording 2 now records into /srv/shows too");
    // The folder belongs to both recorders, so the note is worded from the side of the one on
    // view: it tells which other recorder moved it.
    dialog.selectRecorder(1);
    EXPECT_EQ(note(), "Moved with Recording 1: both record into /srv/shows");
    dialog.selectRecorder(0);
    // Three presses in all, one on the first recorder and two on the second. An odd count leaves
    // the shared flag on; with a flag for each recorder, the second's two presses would cancel
    // out.
    dialog.toggleWav();
    dialog.selectRecorder(1);
    dialog.toggleWav();
    dialog.toggleWav();
    EXPECT_TRUE(dialog.working().wavRecord) << "the section's flag, whichever recorder is shown";
}

TEST_F(RecordingSetupTest, SaveAsOffersTheFormatsFiles)
{
    QTemporaryDir shows;
    const QString chosen = shows.path() + "/night.mp4";
    RecordingSetup dialog(store, nullptr);
    QStringList filters;
    // browse() does not return until the file dialog closes, so the answer has to be scheduled
    // beforehand. The locals taken by reference stay alive for that whole time.
    QTimer::singleShot(50, [&] {
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(files);
        filters = files->nameFilters();
        // As typed into the dialog's name field.
        auto* name = files->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_TRUE(name);
        name->setText(chosen);
        // accept() is protected in QFileDialog, so it is called by name through Qt's meta-object
        // system.
        QMetaObject::invokeMethod(files, "accept");
    });
    dialog.browse();
    EXPECT_EQ(filters, QStringList({"MP4 File (*.mp4)", "All Files (*)"}));
    EXPECT_EQ(dialog.working().folder, shows.path().toStdString());
    EXPECT_EQ(dialog.working().recorders[0].filename, "night.mp4");
    EXPECT_EQ(rowWidget<QLineEdit>(dialog, "Filename")->text(), chosen);
}

TEST_F(RecordingSetupTest, TheCloseButtonAnswersFalse)
{
    // The call below blocks in its own event loop; the timer closes the window from inside it.
    // Closing must count as Cancel: a false answer and an untouched store.
    QTimer::singleShot(50, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    EXPECT_FALSE(execRecordingSetup(store, nullptr));
    EXPECT_TRUE(store.settings.recording.recorders.empty());
}

}  // namespace
}  // namespace kvn
