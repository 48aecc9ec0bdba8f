// The Add/Change Input dialog on an engine of its own (not started): the
// kind list's rows, the page dispatch, where OK puts new inputs, Change and
// its Cancel, the file and list pages and the play list reader.
#include "app/input_pages.h"
#include "engine/engine.h"
#include "engine/input_list.h"
#include "engine/simulated_frame_clock.h"
#include "model/input_source.h"
#include "model/presets.h"
#include "model/store.h"
#include "ui/inputselect/input_select.h"
#include "ui/inputselect/input_select_dialog.h"
#include "ui/inputselect/input_select_pages.h"
#include "ui/inputselect/kind_catalogue.h"
#include "ui/inputselect/play_list_file.h"
#include "modal_helpers.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace kvn {
namespace {

// Rows as text: headers as they show, "~" before a hidden kind shown.
std::string rowsText(const std::vector<KindRow>& rows)
{
    // The first row gets no "|" because the text is still empty. A header, Video and a hidden Zoom
    // read "VIDEO AND PICTURES|Video|~Zoom".
    std::string out;
    for (const KindRow& row : rows)
        out += (out.empty() ? "" : "|") + std::string(row.hidden ? "~" : "") + row.text.toStdString();
    return out;
}

// The kinds share one icon name, as rowsText leaves icons out and the expected rows cannot depend
// on them.
std::vector<KindEntry> entries(const QStringList& names)
{
    std::vector<KindEntry> kinds;
    for (const QString& name : names)
        kinds.push_back({name, QStringLiteral("grid")});
    return kinds;
}

// The catalogue with every module of the system present, in its order.
const QStringList kEveryKind = {"Video",
                                "DVD",
                                "List",
                                "Camera",
                                "NDI / OMT / Desktop Capture",
                                "Stream / SRT",
                                "Instant Replay",
                                "Image Sequence / Stinger",
                                "Video Delay",
                                "Image",
                                "Photos",
                                "PowerPoint",
                                "Colour",
                                "Audio",
                                "Audio Input",
                                "Title",
                                "Virtual Set",
                                "Web Browser",
                                "Video Call",
                                "Zoom",
                                "Telemost",
                                "Telestrator",
                                "Jitsi / Kontur Talk",
                                "Teams",
                                "MTS Link",
                                "Clock",
                                "Test Signals",
                                "QR Code",
                                "Audio Visualizer",
                                "Audio Monitor",
                                "Custom (Python)",
                                "Scoreboard",
                                "Teleprompter",
                                "Placeholder"};

// kindRows is called directly with its lists as arguments, so these cases need neither a dialog
// nor stored settings.
TEST(InputSelectList, RowsFromKindsFavouritesAndHiddenKinds)
{
    struct Case {
        const char* what;
        QStringList kinds;
        QStringList favourites;
        QStringList hidden;
        bool showHidden;
        std::string rows;
    };
    // Each case gives the whole expected list, so a missing, doubled or misplaced row fails. A
    // favourite leaves its category, and a category without visible kinds loses its header, but
    // the favourites header stays while a stored favourite is still a real kind.
    const Case cases[] = {
        {"every module, nothing stored",
         kEveryKind,
         {},
         {},
         false,
         "VIDEO AND PICTURES|Video|DVD|List|Instant Replay|Image Sequence / Stinger|Video Delay|Image|Photos|"
         "PowerPoint|CAMERAS AND LIVE SOURCES|Camera|NDI / OMT / Desktop Capture|Stream / SRT|VIDEO CALLS|Video "
         "Call|Zoom|Telemost|Jitsi / Kontur Talk|Teams|MTS Link|AUDIO|Audio|Audio Input|Audio Visualizer|Audio "
         "Monitor|GRAPHICS AND TOOLS|Colour|Title|Virtual Set|Web Browser|Telestrator|Clock|Test Signals|QR "
         "Code|Custom (Python)|Scoreboard|Teleprompter|Placeholder"},
        {"favourites only in their section, in the order added",
         {"Video", "Image", "Audio"},
         {"Audio", "Video"},
         {},
         false,
         "★ FAVOURITES|Audio|Video|VIDEO AND PICTURES|Image"},
        {"every favourite hidden: the header alone",
         {"Video", "Image"},
         {"Image"},
         {"Image"},
         false,
         "★ FAVOURITES|VIDEO AND PICTURES|Video"},
        {"the only kind of a category hidden", {"Video", "Zoom"}, {}, {"Zoom"}, false, "VIDEO AND PICTURES|Video"},
        {"... and shown greyed", {"Video", "Zoom"}, {}, {"Zoom"}, true, "VIDEO AND PICTURES|Video|VIDEO CALLS|~Zoom"},
        {"a kind no category names", {"Video", "Lottery"}, {}, {}, false, "VIDEO AND PICTURES|Video|OTHER|Lottery"},
        {"stored names that are no kinds",
         {"Video"},
         {"Gone", "Video", "Video"},
         {"Gone"},
         false,
         "★ FAVOURITES|Video"},
        {"everything hidden", {"Video", "Zoom"}, {}, {"Video", "Zoom"}, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rowsText(kindRows(entries(c.kinds), c.favourites, c.hidden, c.showHidden)), c.rows) << c.what;
}

TEST(InputSelectList, RegisteredKindsFollowTheirPlace)
{
    // The order of these calls matters. Telemost can go after Zoom because that is a built-in
    // kind, while Jitsi / Kontur Talk names a module's kind and lands at the end, followed by
    // Clock, which names no place.
    InputPageRegistry registered;
    registered.add({"Zoom", "camera", {}, false, {}});  // a built-in name: only its page
    registered.add({"Telemost", "", {}, false, "Zoom"});
    registered.add({"Jitsi / Kontur Talk", "", {}, false, "Telemost"});  // after a module's kind: at the end
    registered.add({"Clock", "restore", {}, true, {}});
    registered.add({"Replay Tool", "", {}, false, "Instant Replay"});  // its place is not listed yet
    // Stands in for the dialog's built-in pages. A built-in kind with neither a page here nor a
    // registration is left out, so Instant Replay is missing, yet Replay Tool still lands where it
    // would be, between Video and Zoom.
    const auto pages = [](const QString& kind) { return kind == "Video" || kind == "Zoom" || kind == "Telestrator"; };
    QStringList names;
    // A slash and the icon follow the name only where an icon is set. Zoom reads "Zoom/grid",
    // which shows that the built-in entry's icon wins over the registered "camera".
    for (const KindEntry& kind : assembleKinds(registered, pages))
        names << kind.name + (kind.icon.isEmpty() ? QString() : "/" + kind.icon);
    EXPECT_EQ(names.join(", ").toStdString(),
              "Video/monitor, Replay Tool, Zoom/grid, Telemost, Telestrator/grid, Jitsi / Kontur Talk, Clock/restore");
}

class InputSelectTest : public ::testing::Test {
protected:
    // The inputs are cleared before the engine is made on the store. Stored settings outlive a
    // test, and removing a key also removes what lies below it, so "recent" takes "recent/image"
    // with it.
    InputSelectTest()
    {
        store.state.inputs.clear();
        engine = std::make_unique<Engine>(store, std::make_unique<test::SimulatedFrameClock>());
        QSettings().remove(QStringLiteral("inputSelect"));
        QSettings().remove(QStringLiteral("recent"));
    }
    // Dialogs opened by changeInputOf are not owned by the tests. They are deleted in this body
    // because the engine they work on is a member and is destroyed only after it.
    // topLevelWidgets() returns a list of its own, so deleting does not disturb the loop.
    ~InputSelectTest() override
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<InputSelect*>(window))
                delete window;
    }
    std::string add(const std::string& title, const std::string& type = "Colour")
    {
        return engine->inputList().addInput(type, InputSource{}, title).key;
    }
    void addColours(int count)
    {
        for (int i = 1; i <= count; ++i)
            add("C" + std::to_string(i));
    }
    // A free placeholder, as the show starts with them.
    void makeFreeBlank(int number)
    {
        // Numbers start at 1 and the vector at 0. Type "Blank" with userBlank off makes the input
        // free, as long as no enabled layer shows it.
        InputState& input = store.state.inputs[std::size_t(number - 1)];
        input.type = "Blank";
        input.title = "Blank";
        input.userBlank = false;
    }
    // Titles in input order, parted by spaces. The tests that compare this text use titles without
    // spaces, so one string shows both the order and the count.
    std::string titles() const
    {
        std::string out;
        for (const InputState& input : store.state.inputs)
            out += (out.empty() ? "" : " ") + input.title;
        return out;
    }
    // A dialog that was closed may still exist until the fixture deletes it, so only a visible one
    // counts as open.
    static InputSelect* openDialog()
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<InputSelect*>(window); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }
    // The current page answers OK with Colour inputs titled by `titles`.
    static void answer(InputSelect& dialog, std::vector<std::string> titles)
    {
        // Replaces the collector of the kind that is current now, so call it after choosing the
        // kind and before ok(). The titles are captured by value because the collector runs after
        // this function has returned.
        dialog.collectors[dialog.currentKind()] = [titles](QString&) {
            std::vector<InputSpec> wantedInputs;
            for (const std::string& title : titles) {
                InputSpec wanted;
                wanted.type = "Colour";
                wanted.source.colour = "#00FF00";
                wanted.title = title;
                wantedInputs.push_back(wanted);
            }
            return wantedInputs;
        };
    }
    // Takes the first line edit of the page on show, which on the file pages is the path.
    static QString pathField(InputSelect& dialog)
    {
        return dialog.stack->currentWidget()->findChild<QLineEdit*>()->text();
    }
    static void type(InputSelect& dialog, const QString& text)
    {
        dialog.stack->currentWidget()->findChild<QLineEdit*>()->setText(text);
    }
    // Asks the page for its specs without pressing OK, so no input is added. at() throws when the
    // current kind has no collector, so it suits only kinds that have one.
    static std::vector<InputSpec> collect(InputSelect& dialog, QString& error)
    {
        return dialog.collectors.at(dialog.currentKind())(error);
    }

    // Members are destroyed in reverse order, so the engine goes before the store it was given.
    // Keep this order.
    Store store;
    std::unique_ptr<Engine> engine;
};

TEST_F(InputSelectTest, NumberStartsAtTheFirstFreePlaceholder)
{
    // With ten inputs and none of them free, the number is the one after the last: 11.
    addColours(10);
    // The dialog lives for this statement only. Each check builds a new one, since the number is
    // worked out from the inputs when the dialog opens.
    EXPECT_EQ(InputSelect(*engine, "Video", {}).number->value(), 11);
    makeFreeBlank(5);
    makeFreeBlank(3);
    // Input 2 now shows input 3 as a layer, so of the free placeholders 3 and 5 only the fifth is
    // left to fill.
    store.state.inputs[1].layers[0].input = store.state.inputs[2].key;  // 3 is shown as a layer: in use
    EXPECT_EQ(InputSelect(*engine, "Video", {}).number->value(), 5);
    // A layer that is switched off no longer holds its input, so number 3 is free again.
    store.state.inputs[1].layers[0].enabled = false;
    InputSelect dialog(*engine, "Video", {});
    EXPECT_EQ(dialog.number->value(), 3);
    EXPECT_EQ(dialog.number->maximum(), 11);
    InputSelect change(*engine, "Video", store.state.inputs[0].key);
    // The dialog was never shown, so isVisible() would be false in either case. isHidden() tells
    // that the number was hidden on purpose, as a changed input keeps its place.
    EXPECT_TRUE(change.number->isHidden());
}

TEST_F(InputSelectTest, NewInputsGoWhereNumberSays)
{
    struct Case {
        const char* what;
        int freeBlankAt;  // 0: none
        int number;
        int removeBefore;  // inputs removed while the dialog is open
        std::string titles;
    };
    // At number 4, N1 and N2 become 4 and 5, and C4 moves to 6. With a free placeholder at 4, N1
    // takes its place and only N2 is inserted, giving 11 inputs and not 12. In the last case three
    // of ten are removed, so number 11 is cut to 8, right after C10.
    const Case cases[] = {
        {"Number 4, two inputs", 0, 4, 0, "C1 C2 C3 N1 N2 C4 C5 C6 C7 C8 C9 C10"},
        {"a free Blank at 4 is filled in place", 4, 4, 0, "C1 C2 C3 N1 N2 C5 C6 C7 C8 C9 C10"},
        {"Number at its maximum appends", 0, 11, 0, "C1 C2 C3 C4 C5 C6 C7 C8 C9 C10 N1 N2"},
        {"a stale Number is bounded", 0, 11, 3, "C4 C5 C6 C7 C8 C9 C10 N1 N2"},
    };
    for (const Case& c : cases) {
        // The cases share one store, so each starts again from C1 to C10.
        store.state.inputs.clear();
        addColours(10);
        std::string blankKey;
        if (c.freeBlankAt) {
            makeFreeBlank(c.freeBlankAt);
            blankKey = store.state.inputs[std::size_t(c.freeBlankAt - 1)].key;
        }
        InputSelect dialog(*engine, "Video", {});
        dialog.number->setValue(c.number);
        // Removed after the number was set and before OK, so the dialog holds a number that no
        // longer fits the list.
        for (int i = 0; i < c.removeBefore; ++i)
            engine->inputList().removeInput(store.state.inputs.front().key);
        answer(dialog, {"N1", "N2"});
        dialog.ok();
        EXPECT_EQ(titles(), c.titles) << c.what;
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.what;
        // Filling in place keeps the placeholder's key, so whatever refers to it now shows the new
        // input. Index 3 is number 4.
        if (!blankKey.empty()) {
            EXPECT_EQ(store.state.inputs[3].key, blankKey) << c.what;
            EXPECT_EQ(store.state.inputs[3].source.colour, "#00FF00") << c.what;
        }
    }
}

TEST_F(InputSelectTest, KindsWithoutAPageDoNothing)
{
    addColours(2);
    // "camera" fails because the match is case-sensitive, "Nope" is no kind at all, and Scoreboard
    // has no module registered here to bring its page.
    for (const char* kind : {"camera", "Nope", "Scoreboard"}) {
        InputSelect dialog(*engine, kind, {});
        EXPECT_EQ(dialog.currentKind(), "Video") << kind << ": the first kind item";
        // build() is called directly, since the list does not offer these kinds. The page comes
        // back empty and is not in the dialog's stack, so the test deletes it.
        QWidget* page = dialog.build(kind);
        EXPECT_EQ(page->children().size(), 0) << kind;
        EXPECT_EQ(dialog.collectors.count(kind), 0u) << kind;
        delete page;
        // Video's collector goes as well, so ok() meets a current kind without one. It must then
        // neither close the dialog nor add an input.
        dialog.collectors.clear();
        dialog.show();
        dialog.ok();
        EXPECT_TRUE(dialog.isVisible()) << kind << ": OK stays open";
        EXPECT_EQ(store.state.inputs.size(), 2u);
    }
}

TEST_F(InputSelectTest, FavouritesAndHiddenKindsStayForTheNextDialog)
{
    {
        // This dialog is gone at the end of the block, so the checks after it read what was stored
        // and not what a living dialog remembers.
        InputSelect dialog(*engine, "Image", {});
        dialog.toggleFavourite("Audio");
        EXPECT_EQ(dialog.currentKind(), "Audio");
        dialog.toggleHidden("Audio");  // the current kind goes: the first kind item follows
        EXPECT_EQ(dialog.currentKind(), "Video");
        // The second argument names the kind to select once the list is filled again. Audio
        // returns in the greyed text colour.
        dialog.setShowHidden(true, "Audio");
        EXPECT_EQ(dialog.currentKind(), "Audio");
        EXPECT_EQ(dialog.list->currentItem()->foreground().color(), QColor(0x6B, 0x75, 0x80));
    }
    // The two lists are stored apart, so a kind can be a favourite and hidden at once.
    EXPECT_EQ(QSettings().value(kFavouritesKey).toStringList(), QStringList{"Audio"});
    EXPECT_EQ(QSettings().value(kHiddenKey).toStringList(), QStringList{"Audio"});
    InputSelect again(*engine, "Nope", {});
    // The favourites header is followed directly by the next header: the stored favourite keeps it
    // there although its own row is hidden.
    EXPECT_EQ(again.list->item(0)->text(), "★ FAVOURITES");
    EXPECT_EQ(again.list->item(1)->text(), "VIDEO AND PICTURES") << "the hidden favourite stays out";
    // Shown again and then taken off the favourites. With no favourite left, the header goes too.
    again.toggleHidden("Audio");
    again.toggleFavourite("Audio");
    EXPECT_EQ(again.list->item(0)->text(), "VIDEO AND PICTURES");
    EXPECT_TRUE(QSettings().value(kFavouritesKey).toStringList().isEmpty());
}

// The menu's entries for the kind under the point, or only the switch on a header.
TEST_F(InputSelectTest, KindMenuOffersWhatTheKindIsNot)
{
    // "Gone" is no kind, yet the menu's count below is 2. It counts the stored names, not the rows
    // that could be shown.
    QSettings().setValue(kHiddenKey, QStringList{"Gone", "Zoom"});
    InputSelect dialog(*engine, "Video", {});
    dialog.show();
    const auto menuAt = [&](int row) {
        QStringList texts;
        // kindMenu returns only when the menu has closed, so reading and closing it is left to a
        // timer set beforehand. The timer fires in the menu's own event loop while `texts` is
        // still alive.
        QTimer::singleShot(50, [&texts] {
            QWidget* popup = QApplication::activePopupWidget();
            if (!popup)
                return;
            for (const QAction* action : popup->actions())
                if (!action->isSeparator())
                    texts << action->text() + (action->isEnabled() ? "" : " (off)") +
                                 (action->isChecked() ? " [x]" : "");
            popup->close();
        });
        // kindMenu takes a point in the list, so the middle of the row's rectangle stands for a
        // right click on that row.
        dialog.kindMenu(dialog.list->visualItemRect(dialog.list->item(row)).center());
        return texts.join(", ").toStdString();
    };
    EXPECT_EQ(menuAt(1), "Add to Favourites, Hide, Show Hidden Types (2)") << "on Video";
    EXPECT_EQ(menuAt(0), "Show Hidden Types (2)") << "on a header";
    dialog.toggleFavourite("Video");
    dialog.setShowHidden(true, "Video");
    // Row 1 is still Video, now below the favourites header. The switch is ticked, but the count
    // stays at 2.
    EXPECT_EQ(menuAt(1), "Remove from Favourites, Hide, Show Hidden Types (2) [x]");
    // Written past the open dialog, so the 0 shows that the menu reads the setting each time it
    // opens. With nothing hidden the switch is disabled but keeps its tick.
    QSettings().setValue(kHiddenKey, QStringList{});
    EXPECT_EQ(menuAt(0), "Show Hidden Types (0) (off) [x]");
}

TEST_F(InputSelectTest, EscapeRejectsFromAnyChild)
{
    InputSelect dialog(*engine, "Video", {});
    dialog.show();
    // The key goes to the path field and not to the dialog, as when someone is typing. The field
    // must let Escape through to its parents.
    QTest::keyClick(dialog.stack->currentWidget()->findChild<QLineEdit*>(), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(InputSelectTest, ChangeTakesTheFirstSpecAndKeepsTheInput)
{
    addColours(3);
    const std::string key = store.state.inputs[1].key;
    // The volume is set so that the test can tell the same input changed in place from a new one
    // put in its stead.
    store.state.inputs[1].audio.volume = 40;
    // The call returns with the dialog still open, so the test can look it up and answer it.
    changeInputOf(*engine, nullptr, key, false, false);
    InputSelect* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(store.inputByKey(key)->type, "Blank") << "a placeholder while the dialog is open";
    // A change has room for one input, so N2 and N3 are dropped and the list stays at three.
    answer(*dialog, {"N1", "N2", "N3"});
    dialog->ok();
    EXPECT_EQ(titles(), "C1 N1 C3");
    EXPECT_EQ(store.inputByKey(key)->source.colour, "#00FF00");
    EXPECT_EQ(store.inputByKey(key)->audio.volume, 40) << "its settings are kept";
}

TEST_F(InputSelectTest, CancelledChangePutsBackTypeSourceAndTitle)
{
    const std::string key = engine->inputList()
                                .addInput(
                                    "Image",
                                    [] {
                                        // The lambda is called on the spot and gives a source with
                                        // only the path set, which must be back after the cancel.
                                        InputSource source;
                                        source.path = "/media/photo.png";
                                        return source;
                                    }(),
                                    "Photo")
                                .key;
    Store other;
    Presets presets(other);
    changeInputOf(*engine, &presets, key, false, false);
    ASSERT_NE(openDialog(), nullptr);
    EXPECT_EQ(openDialog()->currentKind(), "Image") << "opens on the input's page";
    InputSelect* first = openDialog();
    changeInputOf(*engine, &presets, key, false, false);
    int open = 0;
    // Visible dialogs are counted here because openDialog() stops at the first and would not
    // notice a second.
    for (QWidget* window : QApplication::topLevelWidgets())
        open += qobject_cast<InputSelect*>(window) && window->isVisible() ? 1 : 0;
    EXPECT_EQ(open, 1) << "a second Change of the input raises the first";
    EXPECT_EQ(openDialog(), first);
    engine->patchInput(key, [](InputState& input) { input.audio.volume = 25; });  // through the API meanwhile
    // Cancel puts back only type, source and title. Restoring a copy of the whole input would also
    // undo the volume set a line earlier.
    openDialog()->reject();
    const InputState& input = *store.inputByKey(key);
    EXPECT_EQ(input.type, "Image");
    EXPECT_EQ(input.source.path, "/media/photo.png");
    EXPECT_EQ(input.title, "Photo");
    EXPECT_EQ(input.audio.volume, 25) << "what changed meanwhile stays";
}

TEST_F(InputSelectTest, OkOnAnInputRemovedMeanwhileWarns)
{
    addColours(2);
    const std::string key = store.state.inputs[0].key;
    changeInputOf(*engine, nullptr, key, false, false);
    InputSelect* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // The dialog still holds the key of an input that is gone, so ok() has to look it up again
    // before changing anything.
    engine->inputList().removeInput(key);
    answer(*dialog, {"N1"});
    QString warned;
    // Set before ok(), because the warning is modal and ok() does not go on until it is answered.
    // "qt_msgbox_label" is the object name Qt gives to the text of a message box.
    test::whenModal([&](QWidget* modal) {
        warned = modal->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
        test::press(modal, "OK");
    });
    dialog->ok();
    EXPECT_TRUE(warned.contains("removed")) << warned.toStdString();
    EXPECT_EQ(titles(), "C2") << "nothing made";
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(InputSelectTest, FilePagesTurnPathsIntoInputs)
{
    QTemporaryDir folder;
    const QString shots = folder.filePath("shots");
    QDir().mkpath(shots);
    // The file stays empty: the page goes by name and path, not by the picture's content. The
    // temporary QFile closes it at the end of the statement.
    QFile(shots + "/frame_0001.png").open(QIODevice::WriteOnly);
    struct Case {
        const char* kind;
        QString typed;
        const char* type;
        QString path;
        const char* error;
    };
    // An empty type means that no input and an error are expected. Paths are trimmed, a picture
    // given to the Video page becomes an Image whatever the case of its extension, and one frame
    // of a sequence gives its folder, while a single .webm keeps its own path.
    const Case cases[] = {
        {"Image", "", "", "", "Please select a file to open."},
        {"Photos", "  ", "", "", "Please select a folder."},
        {"Image", "/nowhere/missing.png", "Image", "/nowhere/missing.png", ""},  // not checked, as typed
        {"Audio", " /media/cue.wav ", "AudioFile", "/media/cue.wav", ""},
        {"Video", "/media/still.JPG", "Image", "/media/still.JPG", ""},
        {"Image Sequence / Stinger", shots + "/frame_0001.png", "ImageSequence", shots, ""},
        {"Image Sequence / Stinger", "/media/intro.webm", "ImageSequence", "/media/intro.webm", ""},
        {"Photos", shots, "Photos", shots, ""},
        {"PowerPoint", "/media/deck.pptx", "PowerPoint", "/media/deck.pptx", ""},
    };
    for (const Case& c : cases) {
        InputSelect dialog(*engine, c.kind, {});
        ASSERT_EQ(dialog.currentKind(), c.kind);
        type(dialog, c.typed);
        QString error;
        const std::vector<InputSpec> wantedInputs = collect(dialog, error);
        EXPECT_EQ(error, c.error) << c.kind;
        ASSERT_EQ(wantedInputs.size(), *c.type ? 1u : 0u) << c.kind;
        if (wantedInputs.empty())
            continue;
        EXPECT_EQ(wantedInputs[0].type, c.type) << c.kind;
        EXPECT_EQ(wantedInputs[0].source.path.value_or(""), c.path.toStdString()) << c.kind;
    }
    InputSelect video(*engine, "Video", {});
    type(video, "/media/clip.MOV");
    QString error;
    const InputSpec clip = collect(video, error).at(0);
    // Alpha is on without a tick in the test, while interlaced stays unset rather than false.
    EXPECT_EQ(clip.source.alpha, true);
    EXPECT_EQ(clip.source.interlaced, std::nullopt);
}

TEST_F(InputSelectTest, RecentPathsKeepTwentyAndListOnlyWhatExists)
{
    QTemporaryDir folder;
    QStringList stored;
    // 25 existing files are more than the store keeps, so the cut to twenty shows later.
    for (int i = 0; i < 25; ++i) {
        stored << folder.filePath(QStringLiteral("p%1.png").arg(i));
        QFile(stored.back()).open(QIODevice::WriteOnly);
    }
    // Moves each path from p3 on up by one, so p4 is stored[5]. The list leaves the missing file
    // out, which makes p4 its row 4.
    stored.insert(3, "/gone/old.png");
    QSettings().setValue("recent/image", stored);
    {
        InputSelect dialog(*engine, "Image", {});
        auto* recent = dialog.stack->currentWidget()->findChild<QListWidget*>();
        EXPECT_EQ(recent->count(), 25) << "the stored paths that exist";
        recent->setCurrentRow(4);
        EXPECT_EQ(pathField(dialog), stored[5]) << "a recent path goes into the field";
        QString error;
        // Asking the page for its input is also what records the path as recent, so it is done
        // before the store is read.
        ASSERT_EQ(collect(dialog, error).size(), 1u);
    }
    const QStringList now = QSettings().value("recent/image").toStringList();
    // The used path moves to the front and appears once, not twice. The order is then p4, p0, p1,
    // p2 and the missing file at index 4, with the rest cut after twenty entries.
    ASSERT_EQ(now.size(), 20);
    EXPECT_EQ(now[0], stored[5]);
    EXPECT_EQ(now.count(stored[5]), 1);
    EXPECT_EQ(now[4], "/gone/old.png") << "kept in the store while gone";

    InputSelect dialog(*engine, "Image", {});
    for (QPushButton* button : dialog.stack->currentWidget()->findChildren<QPushButton*>())
        if (button->text() == "Clear")
            button->click();
    // Clear removes the key itself and does not leave an empty list behind.
    EXPECT_FALSE(QSettings().contains("recent/image"));
}

TEST_F(InputSelectTest, ListPageMakesOneListInput)
{
    InputSelect dialog(*engine, "List", {});
    QString error;
    EXPECT_TRUE(collect(dialog, error).empty());
    EXPECT_EQ(error, "Please add at least one file to the List.");
    auto* files = dialog.stack->currentWidget()->findChild<QListWidget*>();
    // Entries go straight into the widget, past the file dialog. The paths do not exist, and b
    // stands before a to show that the order is kept and not sorted.
    files->addItems({"/media/b.mp4", "/media/a.mp3"});
    // Ticks Shuffle and clears the other boxes, so interlaced must come out unset whatever the
    // page's defaults are.
    for (QCheckBox* box : dialog.stack->currentWidget()->findChildren<QCheckBox*>())
        box->setChecked(box->text() == "Shuffle");
    error.clear();
    const std::vector<InputSpec> wantedInputs = collect(dialog, error);
    ASSERT_EQ(wantedInputs.size(), 1u);
    EXPECT_EQ(wantedInputs[0].type, "List");
    EXPECT_EQ(wantedInputs[0].source.files, (std::vector<std::string>{"/media/b.mp4", "/media/a.mp3"}));
    EXPECT_EQ(wantedInputs[0].source.interlaced, std::nullopt);
    // Items and shuffle belong to the input's state and not to its source. The spec carries them
    // in `customise`, called by hand here because no input is added.
    InputState made;
    wantedInputs[0].customise(made);
    ASSERT_TRUE(made.list);
    ASSERT_EQ(made.list->items.size(), 2u);
    EXPECT_EQ(made.list->items[1].path, "/media/a.mp3");
    EXPECT_TRUE(made.list->shuffle);
}

TEST_F(InputSelectTest, FallbackPagesAndModulePages)
{
    store.settings.web.telestrator = false;
    InputSelect dialog(*engine, "Telestrator", {});
    QString error;
    ASSERT_EQ(collect(dialog, error).size(), 1u) << "added even while the web page is off";
    EXPECT_EQ(collect(dialog, error)[0].type, "Telestrator");
    // The page tells the user to switch the web page on, but that is only a hint and does not stop
    // the input from being made.
    EXPECT_TRUE(dialog.pages.at("Telestrator")->findChild<QLabel*>()->text().startsWith("Please enable"));
    // Zoom has no built-in page: the Zoom module brings it.
    dialog.selectKind("Zoom");
    // The fallback leaves Zoom a collector that makes nothing, so at() does not throw.
    EXPECT_TRUE(collect(dialog, error).empty());

    // A module's Zoom page takes the fallback's place; one named Video changes nothing.
    uiHookRegistry().add({"Zoom",
                          "",
                          [](InputPageMaker& result) {
                              result = [](QString&) { return std::vector<NewInput>{{"Zoom", {}, "Meeting"}}; };
                              return new QLabel("module page");
                          },
                          false,
                          {}});
    uiHookRegistry().add({"Video", "", [](InputPageMaker&) { return new QLabel("not the video page"); }, false, {}});
    uiHookRegistry().add({"Empty Kind", "", [](InputPageMaker&) { return new QWidget; }, false, {}});
    // A new dialog is needed, since the first one has already built its Zoom page from the
    // fallback.
    InputSelect modules(*engine, "Zoom", {});
    EXPECT_EQ(collect(modules, error).at(0).title, "Meeting");
    modules.selectKind("Video");
    // The path field shows that the built-in page was built and not the module's label.
    EXPECT_NE(modules.pages.at("Video")->findChild<QLineEdit*>(), nullptr);
    modules.selectKind("Empty Kind");
    EXPECT_TRUE(collect(modules, error).empty()) << "a page that left no maker makes nothing";
    // The registry is shared by the whole process, so kinds left in it would turn up in the
    // dialogs of later tests.
    uiHookRegistry().remove("Zoom");
    uiHookRegistry().remove("Video");
    uiHookRegistry().remove("Empty Kind");
}

TEST_F(InputSelectTest, FiltersAndTheHarnessPicture)
{
    // fileFilter lists the patterns as given, while dialogFileFilter adds them in upper case, so
    // that a case-sensitive file dialog also offers CLIP.MOV.
    EXPECT_EQ(fileFilter({"mp3", "wav"}, "Audio"), "Audio (*.mp3 *.wav);;All Files (*)");
    EXPECT_EQ(dialogFileFilter({"mov", "ts"}, "Video"), "Video (*.mov *.ts *.MOV *.TS);;All Files (*)");
    QTemporaryDir folder;
    const QString png = folder.filePath("camera.png");
    // Opens the dialog on the kind, saves its picture and closes it again, so both the file and
    // the missing dialog are checked.
    EXPECT_TRUE(testInputSelect(*engine, "Camera", png));
    EXPECT_EQ(QImage(png).size(), QSize(1080, 660));
    EXPECT_EQ(openDialog(), nullptr) << "closed after the picture";
}

TEST(PlayListFile, ReadsItemsInOrder)
{
    struct Case {
        const char* what;
        QByteArray content;
        QStringList items;
    };
    // The byte-order mark has to go before the lines are read, or the first one would not start
    // with "#" and would count as a file. Relative names are joined to the list's folder.
    // "a:/b.mp4" has no "://" and so is a relative name too. A line that is not UTF-8 is dropped
    // alone, and the lines after it still count.
    const Case cases[] = {
        {"lines in order", "a.mp4\nb.mp3\n", {"/lists/a.mp4", "/lists/b.mp3"}},
        {"CR LF as LF", "a.mp4\r\nb.mp3\r\n", {"/lists/a.mp4", "/lists/b.mp3"}},
        {"a byte-order mark and tags", "\xEF\xBB\xBF#EXTM3U\n#EXTINF:12,Song\nsong.mp3\n", {"/lists/song.mp3"}},
        {"blank and white lines", "\n   \n\t\na.mp4", {"/lists/a.mp4"}},
        {"relative, absolute and an address",
         "sub/c.mov\n/media/d.mp4\nhttp://host/live.ts\nsrt://h:9000\n",
         {"/lists/sub/c.mov", "/media/d.mp4", "http://host/live.ts", "srt://h:9000"}},
        {"not an address", "a:/b.mp4\n", {"/lists/a:/b.mp4"}},
        {"a line that is not UTF-8", "caf\xE9.mp3\nok.mp3\n", {"/lists/ok.mp3"}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readPlayList(c.content, "/lists"), c.items) << c.what;
    // The extension counts in upper and lower case, but only at the very end: "list.m3u8.mp4" is a
    // video.
    EXPECT_TRUE(isPlayListPath("/x/LIST.M3U8"));
    EXPECT_TRUE(isPlayListPath("/x/list.m3u"));
    EXPECT_FALSE(isPlayListPath("/x/list.m3u8.mp4"));
}

}  // namespace
}  // namespace kvn
