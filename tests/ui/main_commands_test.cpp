// The main window's file commands and menus as tables: which files open as
// what, the preset dialogs' filters and suffixes, the New Preset formats,
// the status line's texts, the Help menu's bug report link, the view menu
// and the full-screen outputs' labels.
#include "engine/engine.h"
#include "model/app_settings.h"
#include "model/preset_formats.h"
#include "model/presets.h"
#include "model/store.h"
#include "ui/main/file_opening.h"
#include "ui/main/fullscreen_menu.h"
#include "ui/main/help_menu.h"
#include "ui/main/preset_commands.h"
#include "ui/main/status_texts.h"
#include "ui/main/view_menu.h"
#include "ui/main/window_glue.h"
#include "modal_helpers.h"
#include "app/module_registry.h"
#include "app/window_getters.h"
#include "model/input_kinds.h"
#include "model/input_state.h"
#include "sources/generated/qr_encoder.h"
#include "model/production_state.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileOpenEvent>
#include <QMessageBox>
#include <QTimer>
#include <QMenu>
#include <QTemporaryDir>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace kvn {
namespace {

// The other vendor's format, as its module registers it.
class WithExtraFormat : public ::testing::Test {
protected:
    // The list of formats is shared by the whole program, so the entry is visible to the file name
    // checks and the dialog filters alike for as long as a test of this fixture runs.
    WithExtraFormat() { presetFormats().push_back({"vmix", "vMix Preset (*.vmix)", {}, {}}); }
    // Empties the whole list, not just the entry added above. The plain tests that expect the
    // native format alone depend on it.
    ~WithExtraFormat() override { presetFormats().clear(); }
};

TEST(FileOpening, InputTypesBySuffix)
{
    const QTemporaryDir dir;
    // The type comes from the last suffix, in either case: "clip.MP4" is a Video, while
    // "show.kavr.bak" counts as "bak" and gives nothing. None of these files exists, so the name
    // has to be enough.
    const std::pair<const char*, const char*> cases[] = {
        {"clip.MP4", "Video"},      {"loop.gif", "Video"},        {"song.aif", "AudioFile"},
        {"a.opus", "AudioFile"},    {"red.PNG", "Image"},         {"x.heic", "Image"},
        {"t.kavrtitle", "Title"},   {"t.gtzip", "Title"},         {"deck.key", "PowerPoint"},
        {"doc.pdf", "PowerPoint"},  {"show.kavr.bak", ""},        {"notes.xyz", ""},
        {"noext", ""},              {"archive.tar.gz", ""},
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ(inputTypeForFile(QFileInfo(dir.filePath(name))), type) << name;
    // A folder, unlike the files above, has to exist, since QFileInfo learns from the disk that it
    // is one. It reads as Photos even with nothing in it.
    QDir(dir.path()).mkdir("empty");
    EXPECT_EQ(inputTypeForFile(QFileInfo(dir.filePath("empty"))), "Photos");
}

TEST_F(WithExtraFormat, PresetFilesByName)
{
    EXPECT_TRUE(isPresetFile("/shows/SHOW.KAVR"));
    EXPECT_TRUE(isPresetFile("bundle.KavrZ"));
    EXPECT_TRUE(isPresetFile("/imports/old.VMIX"));
    // The last suffix decides, so a backup copy is no preset. The two names below have no dot and
    // so no suffix, although they spell one.
    EXPECT_FALSE(isPresetFile("show.kavr.bak"));
    EXPECT_FALSE(isPresetFile("kavr"));
    EXPECT_FALSE(isPresetFile("/shows/vmix"));
}

TEST(FileOpening, MissingAndUnsupportedFilesOpenNothing)
{
    const QTemporaryDir dir;
    // This file exists but has a suffix of no known type, so it is turned down for a different
    // reason than the missing picture. Both cases, and an empty path, add nothing to the returned
    // count.
    QFile notes(dir.filePath("notes.xyz"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    EXPECT_EQ(openFiles(Engine::instance(), {""}), 0);
    EXPECT_EQ(openFiles(Engine::instance(), {dir.filePath("missing.png"), dir.filePath("notes.xyz"), QString()}), 0);
    QApplication::processEvents();
}

TEST(PresetCommands, OpenFiltersWithoutExtraFormats)
{
    // An empty argument gives the full list: one entry joining the suffixes of the formats, one
    // per format, and all files. A given filter, as in the next check, is used alone with "All
    // files", whether or not it is registered.
    EXPECT_EQ(presetOpenFilter(""),
              "Presets (*.kavr *.kavrz);;Kavren Preset (*.kavr *.kavrz);;All files (*)");
    EXPECT_EQ(presetOpenFilter("vMix Preset (*.vmix)"), "vMix Preset (*.vmix);;All files (*)");
    // Saving offers a single native suffix; the .kavrz bundle appears among the filters for
    // opening only.
    const PresetSaveFilters save = presetSaveFilters("/shows/a.kavr");
    EXPECT_EQ(save.filters, "Kavren Preset (*.kavr)");
    EXPECT_EQ(save.selected, "Kavren Preset (*.kavr)");
    EXPECT_EQ(save.suffix, "kavr");
}

TEST_F(WithExtraFormat, OpenAndSaveFiltersAndSuffixes)
{
    EXPECT_EQ(presetOpenFilter(""), "Presets (*.kavr *.kavrz *.vmix);;Kavren Preset (*.kavr *.kavrz);;"
                                    "vMix Preset (*.vmix);;All files (*)");
    // A show opened from the other format is offered in it again.
    const PresetSaveFilters fromOther = presetSaveFilters("/imports/Show.VMIX");
    // The suffix of the current path picks the preselected filter regardless of case: ".VMIX"
    // selects the other format, and the suffix handed back is the registered lower-case one. With
    // no path the native format is chosen.
    EXPECT_EQ(fromOther.filters, "Kavren Preset (*.kavr);;vMix Preset (*.vmix)");
    EXPECT_EQ(fromOther.selected, "vMix Preset (*.vmix)");
    EXPECT_EQ(fromOther.suffix, "vmix");
    EXPECT_EQ(presetSaveFilters("").selected, "Kavren Preset (*.kavr)");

    const char* const other = "vMix Preset (*.vmix)";
    const char* const native = "Kavren Preset (*.kavr)";
    // Columns are the typed path, the chosen filter and the path written to. The other format's
    // filter puts its own ending in place of a native one or adds it where there is none; the
    // native filter leaves the path as it was typed.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"/s/show.kavr", other, "/s/show.vmix"},     // the ending replaced
        {"/s/show.KAVR", other, "/s/show.vmix"},
        {"/s/show", other, "/s/show.vmix"},
        {"/s/show.VMIX", other, "/s/show.VMIX"},     // already a registered suffix
        {"/s/show.kavrz", native, "/s/show.kavrz"},  // the native filter: as typed (a bundle)
        {"/s/show", native, "/s/show"},
    };
    for (const auto& [path, filter, expected] : cases)
        EXPECT_EQ(presetSavePath(path, filter), expected) << path << " " << filter;
}

// Runs `command`, which shows one modal box at once or once its file is
// read beside the GUI thread; gives back the box's text and closes it.
QString modalTextOf(const std::function<void()>& command)
{
    QString text;
    bool seen = false;
    // Started before the command, because a box opened at once holds the command until it is
    // closed. The timer goes on firing in the box's own event loop and closes it from there. It is
    // a local, so it ends with the function and its captures stay valid.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            seen = true;
            box->close();
        }
    });
    poll.start(50);
    command();
    QElapsedTimer waited;
    waited.start();
    // For the box that comes later, from a file read in the background. After 10 seconds without a
    // box the text is still empty, which fails the checks of the callers.
    while (!seen && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return text;
}

TEST(PresetCommands, FailuresWarnAndKeepTheShow)
{
    const QTemporaryDir dir;
    QFile broken(dir.filePath("broken.kavr"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The JSON breaks off inside the array, so the file can be opened but not parsed.
    broken.write("{\"format\": \"Kavren-preset\", \"state\": [");
    broken.close();
    Store& store = Store::instance();
    // A name to recognise the show by: if a failed open had replaced it, "Kept" would be gone.
    store.patch([](ProductionState& show) { show.presetName = "Kept"; }, true);

    // A corrupt file, and a recent preset that is gone.
    EXPECT_TRUE(modalTextOf([&] { openPresetFile(dir.filePath("broken.kavr")); }).startsWith("Unable to open preset: "));
    EXPECT_TRUE(modalTextOf([&] { openPresetFile(dir.filePath("gone.kavr")); }).startsWith("Unable to open preset: "));
    EXPECT_EQ(store.state.presetName, "Kept");

    // Saving where no file can be written: the unsaved mark stays.
    const std::string target = dir.filePath("broken.kavr/show.kavr").toStdString();  // below a file
    store.patch([&](ProductionState& show) { show.presetPath = target; }, true);
    ASSERT_TRUE(store.state.unsaved);
    EXPECT_FALSE(modalTextOf([&] { savePresetAs(store, false); }).isEmpty());
    EXPECT_TRUE(store.state.unsaved);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(target)));
    // The store is shared, and a later test must not inherit a path that can't be written.
    store.patch([](ProductionState& show) { show.presetPath.reset(); }, false);
}

// A kind whose source would start a program, as a Custom input's does.
[[maybe_unused]] const bool programKindAdded = [] {
    // Registered once when the program's globals are set up, so the kind is known before a test of
    // this file opens a preset with it. It stays registered for the rest of the run.
    addInputKind({.name = "QuestionTestProgram", .startsProgram = true});
    return true;
}();

// A preset made elsewhere, opened from the File menu: its program waits
// for the operator's answer, Yes starts it, No keeps it held.
TEST(PresetCommands, ProgramsOfAPresetMadeElsewhereAreAskedAbout)
{
    const QTemporaryDir dir;
    QFile file(dir.filePath("elsewhere.kavr"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file holds a format and a state and no sign of who saved it, which is what makes the
    // question appear.
    file.write(R"({"format": "Kavren-preset", "state": {"inputs": [
        {"key": "p", "type": "QuestionTestProgram", "source": {"params": {"script": "/s/a.py"}}}]}})");
    file.close();
    Store& store = Store::instance();
    // The same file is opened twice, once per answer. The second opening replaces the input that
    // the first one left held.
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        QString asked;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                asked = box->text();
                box->button(answer)->click();
            }
        });
        poll.start(50);
        // Read beside the GUI thread: the question comes once the show is in.
        openPresetFile(file.fileName());
        QElapsedTimer waited;
        waited.start();
        // The text is stored just before the button is clicked, so a filled text means that the
        // question has come up. The limit keeps a missing question from hanging the test.
        while (asked.isEmpty() && waited.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        // Stopped so that it doesn't answer a box that is not meant for it. The events run next
        // let the answer take effect before the input is checked.
        poll.stop();
        QApplication::processEvents();
        EXPECT_TRUE(asked.startsWith("The preset was not saved on this computer by this user. It holds 1 input that "
                                     "starts a program")) << asked.toStdString();
        ASSERT_EQ(store.state.inputs.size(), 1u);
        // No leaves the program held and Yes releases it; the input itself is in the show either
        // way.
        EXPECT_EQ(store.state.inputs[0].programHeld, answer == QMessageBox::No);
    }
    store.patch([](ProductionState& show) { show.inputs.clear(); }, true);
}

// What replacing the show would cut on air: the outputs that run, else an
// input on air (the Output's, a layer of it, an overlay's that is not off)
// that plays.
TEST(PresetCommands, WhatIsOnAirWhenTheShowIsReplaced)
{
    // The title is derived from the key because the message quotes it: key "b" gives "Clip b".
    const auto input = [](const char* key, PlayState state) {
        InputState made;
        made.key = key;
        made.title = std::string("Clip ") + key;
        made.type = "Video";
        made.state = state == PlayState::Running ? "Running" : "Paused";
        return made;
    };
    Store store;
    // A reference to the store's own state, so the edits below count for the next onAirNow() call
    // without a patch. They build on each other from check to check.
    ProductionState& show = store.state;
    show.inputs = {input("a", PlayState::Paused), input("b", PlayState::Running), input("c", PlayState::Running)};
    show.active = "a";
    EXPECT_EQ(onAirNow(store), "") << "the Output's clip paused, the others off air";
    // The Output's own clip is still paused; the playing layer on it is enough. A new layer is
    // enabled unless told otherwise, which the next step relies on.
    show.inputs[0].layers = {LayerState{.input = std::string("b")}};
    EXPECT_EQ(onAirNow(store), "\u201CClip b\u201D is playing on air.") << "a layer of the Output";
    show.inputs[0].layers[0].enabled = false;
    EXPECT_EQ(onAirNow(store), "") << "a layer turned off";
    show.overlays.resize(2);
    show.overlays[1].input = "c";
    EXPECT_EQ(onAirNow(store), "") << "an overlay channel that is off";
    // The input was assigned to the channel above and was playing all along. The phase alone
    // decides whether it is on air.
    setOverlayPhase(show.overlays[1], OverlayPhase::On);
    EXPECT_EQ(onAirNow(store), "\u201CClip c\u201D is playing on air.") << "an overlay on air";
    // Clip c is still playing on the overlay, so this also shows the order: a running output is
    // reported ahead of a playing input.
    show.outputsStatus.streaming = {false, true};
    EXPECT_EQ(onAirNow(store), "Recording / streaming is in progress.");
}

// The window's Last with a clip playing on air asks first: No leaves the
// show as it is, Yes (and the unsaved question's Discard) opens the Last
// Preset in its place.
TEST(PresetCommands, LastAsksBeforeItReplacesAShowOnAir)
{
    Store& store = Store::instance();
    store.patch([](ProductionState& show) {
        InputState clip;
        clip.key = "clip";
        clip.title = "Saved";
        clip.type = "Video";
        show.inputs = {clip};
        show.active = "clip";
    }, true);
    // Written while the clip is still titled "Saved" and not running. The patch after it changes
    // the title, so that the title tells which of the two shows is in the store.
    ASSERT_TRUE(Presets::instance().writeLast());
    store.patch([](ProductionState& show) {
        show.inputs[0].title = "On air";
        show.inputs[0].state = "Running";
    }, true);
    QString asked;
    // Set up before the call that asks, so that something is there to press the button. If the
    // modal is not a message box the text is left empty and the comparison fails.
    test::whenModal([&](QWidget* question) {
        asked = qobject_cast<QMessageBox*>(question) ? qobject_cast<QMessageBox*>(question)->text() : QString();
        test::press(question, "No");
    });
    openLastPresetConfirmed(store);
    EXPECT_EQ(asked, "Replace the show on air? \u201COn air\u201D is playing on air. The show that takes its place "
                     "goes out at once.");
    // Gives an opening that should not have started the chance to show up before the title is
    // checked.
    test::settle();
    EXPECT_EQ(store.state.inputs.at(0).title, "On air");

    // Two questions come in a row. The handler for the second is put in place before Yes is
    // pressed, since pressing it is what brings up the unsaved question.
    test::whenModal([&](QWidget* question) {
        test::whenModal([&](QWidget* unsaved) { test::press(unsaved, "Discard changes"); });
        test::press(question, "Yes");
    });
    openLastPresetConfirmed(store);
    QElapsedTimer waited;
    waited.start();
    // The preset is read in the background, so the title changes some time after the call returns.
    // at() throws if the show has no inputs.
    while (store.state.inputs.at(0).title != "Saved" && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(store.state.inputs.at(0).title, "Saved");
    EXPECT_EQ(onAirNow(store), "") << "the Last Preset's clip waits";
    store.patch([](ProductionState& show) { show.inputs.clear(); show.active.reset(); }, true);
    // Comes after the patch, because patching with true marks the show as unsaved.
    store.state.unsaved = false;
}

TEST(FileOpening, FileOpenEventsAreConsumedAndAnEmptyPathIgnored)
{
    installFileOpenFilter(Engine::instance());
    QFileOpenEvent empty{QString()};
    // The true result shows that the filter took the event, even though its path is empty.
    EXPECT_TRUE(QCoreApplication::sendEvent(qApp, &empty));
    QApplication::processEvents();  // nothing queued: no toast, no warning
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(PresetCommands, NewPresetFormats)
{
    ASSERT_EQ(newPresetFormatCount(), 18);
    EXPECT_STREQ(newPresetFormat(0).name, "HD 1080p 29.97");
    EXPECT_STREQ(newPresetFormat(6).frameRate, "PAL 50i");
    EXPECT_STREQ(newPresetFormat(13).outputSize, "3840x2160");
    // The last four formats share the upright size.
    for (int i = 14; i < 18; ++i)
        EXPECT_STREQ(newPresetFormat(i).outputSize, "3412x1920") << i;
    // An index outside 0 to 17 gives an entry without a name, so callers test the name for null.
    // 18 is the first one past the end.
    EXPECT_EQ(newPresetFormat(-1).name, nullptr);  // "keep the current format"
    EXPECT_EQ(newPresetFormat(18).name, nullptr);
}

// The boxes are filled after they are made: New Preset and the unsaved
// changes question grow to hold their whole text and controls.
TEST(PresetCommands, TheBoxesHoldTheirWholeText)
{
    Store& store = Store::instance();
    // Long enough to make the question wrap, which is when a box sized for its earlier text would
    // cut it off.
    store.patch([](ProductionState& show) { show.presetName = "A show with a long name to wrap"; }, true);
    ASSERT_TRUE(store.state.unsaved);
    QStringList problems;
    // Collects what it finds and does not assert, because it runs inside the callbacks while the
    // boxes are open. The list is checked once both are closed.
    const auto check = [&problems](QWidget* box) {
        const QRect inside = box->rect();
        for (QWidget* child : box->findChildren<QWidget*>()) {
            if (!child->isVisible() || (!qobject_cast<QLabel*>(child) && !qobject_cast<QComboBox*>(child) &&
                                        !qobject_cast<QPushButton*>(child)))
                continue;
            // The controls may sit inside nested widgets, so their position is converted to the
            // box before it is compared with the box's area.
            const QRect at(child->mapTo(box, QPoint(0, 0)), child->size());
            // A wrapped label needs more height the narrower it is, so it is asked for the height
            // at its present width; its size hint could describe another width.
            const int needed = child->hasHeightForWidth() ? child->heightForWidth(child->width())
                                                          : child->sizeHint().height();
            if (!inside.contains(at) || child->height() < needed)
                problems << box->windowTitle() + ": " + child->metaObject()->className() + " at " +
                                QString("%1,%2 %3x%4").arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height()) +
                                QString(" needs %1 in %2x%3").arg(needed).arg(inside.width()).arg(inside.height());
        }
    };
    // The unsaved show is asked about first (Discard), then New Preset opens.
    test::whenModal([&](QWidget* question) {
        check(question);
        test::whenModal([&](QWidget* box) {
            check(box);
            // Cancel ends New Preset without replacing the show, leaving just the name and the
            // unsaved mark to put back.
            test::press(box, "Cancel");
        });
        test::press(question, "Discard changes");
    });
    presetNew(store);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    store.patch([](ProductionState& show) { show.presetName = "Untitled"; }, false);
    store.state.unsaved = false;
}

TEST(StatusTexts, ElapsedClock)
{
    // A fixed time in milliseconds, so that the results do not depend on the real clock.
    const double now = 1.7e12;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Part seconds are cut off, not rounded: 999 ms is still 00:00:00. Starts that are zero,
    // negative, not a number, infinite or in the future give zeros as well.
    const std::pair<double, const char*> cases[] = {
        {now - 3725000, "01:02:05"},
        {now - 30 * 3600 * 1000.0, "30:00:00"},  // hours are not wrapped
        {now - 999, "00:00:00"},
        {now, "00:00:00"},
        {0, "00:00:00"},         // never stamped
        {-5000, "00:00:00"},
        {nan, "00:00:00"},
        {now + 60000, "00:00:00"},  // a start in the future
        {std::numeric_limits<double>::infinity(), "00:00:00"},
    };
    for (const auto& [start, text] : cases)
        EXPECT_EQ(elapsedText(start, now), text) << start;
    // The start is valid here and the present is extreme: a span too large to be a clock time also
    // reads as zeros.
    EXPECT_EQ(elapsedText(1.0, std::numeric_limits<double>::max()), "00:00:00");
}

TEST(StatusTexts, FormatLabelsAndSetBits)
{
    // The label is the number after the "x", the scan letter and the rate: "3412x1920" with "NTSC
    // 59.94i" gives 1920i59.94. A size with no "x" falls back to 1080, and an unknown rate to
    // 29.97p, each independently of the other.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"1920x1080", "PAL 25p", "1080p25"},
        {"1920x1080", "NTSC 29.97p", "1080p29.97"},
        {"1920x1080", "PAL 50i", "1080i50"},
        {"1280x720", "NTSC 59.94p", "720p59.94"},
        {"3412x1920", "NTSC 59.94i", "1920i59.94"},
        {"1920", "PAL 25p", "1080p25"},              // no "x"
        {"", "PAL 25p", "1080p25"},
        {"1920x1080", "Nonsense", "1080p29.97"},     // an unknown rate reads as the default
        {"1920x1080", "", "1080p29.97"},
    };
    for (const auto& [size, rate, label] : cases)
        EXPECT_EQ(videoFormatLabel(size, rate), label) << size << " " << rate;

    // Positions are counted from 1 in the text, so the entries at 0 and 2 give "1, 3".
    EXPECT_EQ(listSetBits({true, false, true}), "1, 3");
    EXPECT_EQ(listSetBits({false, false}), "");
    EXPECT_EQ(listSetBits({}), "");
    EXPECT_EQ(listSetBits({false, false, false, false, false, false, false, true}), "8");
}

TEST(HelpMenu, BugReportLink)
{
    const AppSettings settings;
    // The details travel in the part after "#", in the order version, then system, and an empty
    // one is left out with its name. The fully encoded form is compared because the decoded one
    // would hide whether a space or slash was escaped.
    EXPECT_EQ(bugReportUrl(settings, "1.0.39", "Windows 11").fragment(QUrl::FullyEncoded),
              "new&v=1.0.39&os=Windows%2011");
    EXPECT_EQ(bugReportUrl(settings, "", "Debian GNU/Linux 12 (bookworm)").fragment(QUrl::FullyEncoded),
              "new&os=Debian%20GNU%2FLinux%2012%20%28bookworm%29");
    EXPECT_EQ(bugReportUrl(settings, "", "").fragment(QUrl::FullyEncoded), "new");
    EXPECT_TRUE(
        bugReportUrl(settings, "1", "x").toString().startsWith(helpLink(settings, "bugBoard").toString() + "#"));

    QString text = "new";
    // Letters and the marks - . _ ~ pass unchanged. The accented letter becomes its two UTF-8
    // bytes, and "&" and "=" are escaped so that a value can't be read as a further parameter.
    appendUrlParam(text, "os", QString::fromUtf8("a-b._~ é&="));
    EXPECT_EQ(text, "new&os=a-b._~%20%C3%A9%26%3D");
    appendUrlParam(text, "v", "");
    EXPECT_EQ(text, "new&os=a-b._~%20%C3%A9%26%3D");
}

// A non-empty virtualOf makes the input a copy of another one, which matters for how many mixes
// the view menu lists.
InputState input(int number, const char* type, const char* title, const char* virtualOf = "")
{
    InputState in;
    in.number = number;
    in.type = type;
    in.title = title;
    in.virtualOf = virtualOf;
    return in;
}

// "text[x]" for a checked entry.
QStringList entries(const QMenu& menu)
{
    QStringList out;
    for (const QAction* action : menu.actions())
        out << action->text() + (action->isChecked() ? "[x]" : "");
    return out;
}

TEST(ViewMenu, FixedViewsMixesAndInputs)
{
    const std::vector<InputState> inputs = {input(1, "Mix", "Mix A"), input(2, "Mix", "Copy", "key-1"),
                                            input(3, "Colour", "Red")};
    QStringList chosen;
    QMenu menu;
    // With true the menu begins with six fixed views, Mix1 among them. Mix A then adds Mix2, while
    // the copy adds no Mix3 because it is virtual; both still have an input entry. The tick goes
    // by the "Input3" part, without the title.
    fillViewMenu(&menu, "Input3", [&](const QString& v) { chosen << v; }, true, inputs);
    EXPECT_EQ(entries(menu), (QStringList{"Output", "Preview", "MultiView", "MultiView2", "Replay", "Mix1", "Mix2",
                                          "Input1 Mix A", "Input2 Copy", "Input3 Red[x]"}));
    menu.actions().at(6)->trigger();
    EXPECT_EQ(chosen, QStringList{"Mix2"});

    QMenu bare;
    // With false the six fixed views are left out, and Mix2 stays because it comes from the
    // inputs. The empty callback is fine here as no entry is triggered.
    fillViewMenu(&bare, "input3", {}, false, inputs);  // case-sensitive: nothing ticked
    EXPECT_EQ(entries(bare), (QStringList{"Mix2", "Input1 Mix A", "Input2 Copy", "Input3 Red"}));
    QMenu empty;
    fillViewMenu(&empty, "Output", {}, true, {});
    EXPECT_EQ(entries(empty).size(), 6);
    EXPECT_EQ(entries(empty).first(), "Output[x]");
}

TEST(FullscreenLabels, NameDisplayOrNotSetUp)
{
    const std::vector<DisplayInfo> one = {{"HDMI-1", "U2720", true}};
    const std::vector<DisplayInfo> three = {{"HDMI-1", "", true}, {"\\\\.\\DISPLAY2", "U2720", false}, {"DP-3", "", false}};
    // The index i is the output and screen is its display, with -1 for none. taken lists the
    // display of each of the four outputs, this one included.
    struct Case {
        int i;
        const char* name;
        int screen;
        std::vector<DisplayInfo> displays;
        std::vector<int> taken;
        const char* expected;
    };
    // A name wins over the display. Otherwise an output on the primary display is labelled with
    // another one if there is one: with displays 0 and 1 taken, the first free other is number 2,
    // "DP-3". A display with neither name nor model is called by its position from 1.
    const Case cases[] = {
        {0, "Stage left", 0, one, {0, -1, -1, -1}, "Stage left"},
        {0, "", 0, one, {0, -1, -1, -1}, "HDMI-1"},              // one display: the primary itself
        {0, "", -1, one, {-1, -1, -1, -1}, "not set up"},
        {0, "", 0, three, {0, -1, -1, -1}, "U2720"},             // off the primary; a device path shows the model
        {0, "", 0, three, {0, 1, -1, -1}, "DP-3"},               // the first free other display
        {0, "", 0, three, {0, 1, 2, -1}, "U2720"},               // none free: the first other display
        {1, "", 2, three, {0, 2, -1, -1}, "DP-3"},
        {0, "", 0, {{"", "", true}, {"", "", false}}, {0, -1, -1, -1}, "Display 2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fullscreenLabelText(c.i, c.name, c.screen, c.displays, c.taken), c.expected) << c.expected;
}

TEST(WindowGlue, NoticesTogglesAndQrPictures)
{
    EXPECT_FALSE(runFunctionOrNotice("nobodysDialog"));
    bool opened = false;
    // The callback refers to a local of this test, so the dialog must be taken out of the shared
    // registry before the test ends, as is done after the last toggle.
    registerDialog("glueTestWindow", [&] { opened = true; });
    QWidget window;
    WindowGetterRegistry getters;
    getters.add({"glueTestWindow", [&] { return &window; }});
    toggleWindow(&getters, "glueTestWindow");  // exists but hidden: opened through the registry
    EXPECT_TRUE(opened);
    window.show();
    opened = false;
    toggleWindow(&getters, "glueTestWindow");  // visible: closed
    EXPECT_FALSE(opened);
    EXPECT_FALSE(window.isVisible());
    opened = false;
    // Without getters there is no way to find out whether a window exists, so the call falls
    // through to opening it.
    toggleWindow(nullptr, "glueTestWindow");  // no getters: opened again
    EXPECT_TRUE(opened);
    dialogRegistry().remove("glueTestWindow");

    const QString text = "https://t.me/kavren_news";
    const gen::QrSymbol symbol = gen::qrEncode(text.toStdString(), gen::QrOptions{}, nullptr);
    // The pixel checks below are worked out for a symbol of 25 modules, so another size ends the
    // test here.
    ASSERT_EQ(symbol.size, 25);
    const QImage picture = qrPixmap(text, 6).toImage();
    // Four blank modules surround the symbol on each side: (25 + 2 × 4) × 6 = 198. The first dark
    // module therefore starts at pixel 24, which puts (5, 5) in the margin and (26, 26) in the
    // finder.
    EXPECT_EQ(picture.size(), QSize(198, 198));
    EXPECT_EQ(picture.pixelColor(5, 5), QColor(Qt::white));    // the quiet zone
    EXPECT_EQ(picture.pixelColor(26, 26), QColor(Qt::black));  // the finder's corner
    EXPECT_TRUE(qrPixmap(QString(3000, 'x'), 6).isNull());     // too long for a QR code
}

}  // namespace
}  // namespace kvn
