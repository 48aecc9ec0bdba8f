// The Add Input dialog's pages of inputs the program makes itself or calls:
// Video Call, Web Browser, Colour, Video Delay, Instant Replay and the Title
// and Virtual Set galleries, on an engine of its own (not started).
#include "app/title_editor_hooks.h"
#include "engine/engine.h"
#include "engine/input_list.h"
#include "engine/simulated_frame_clock.h"
#include "model/input_defaults.h"
#include "model/input_select_rules.h"
#include "model/input_state.h"
#include "model/replay_storage_estimate.h"
#include "model/store.h"
#include "sources/catalog.h"
#include "ui/inputselect/input_select_dialog.h"
#include "ui/inputselect/input_select_pages.h"
#include "input_pages_fixture.h"
#include "modal_helpers.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace kvn {
namespace {

// The control in the grid cell beside the label `text` (column + 1).
template <typename Control>
Control* besideLabel(QWidget* page, const QString& text, int offset = 1)
{
    // findChildren also reaches grids nested deeper in the page. The bound column + offset <
    // columnCount keeps the control's cell inside the grid, so a label with nothing far enough to
    // its right is passed over.
    for (QGridLayout* grid : page->findChildren<QGridLayout*>())
        for (int row = 0; row < grid->rowCount(); ++row)
            for (int column = 0; column + offset < grid->columnCount(); ++column) {
                QLayoutItem* label = grid->itemAtPosition(row, column);
                QLayoutItem* control = grid->itemAtPosition(row, column + offset);
                // An empty cell gives a null item and a nested layout gives a null widget. Both
                // end as a null `shown`, since qobject_cast passes null through.
                auto* shown = label ? qobject_cast<QLabel*>(label->widget()) : nullptr;
                // The text must match exactly, so "Password" does not find "Their Password". When
                // the neighbour is not a Control the search goes on, and a later label with the
                // same text can still match.
                if (shown && shown->text() == text && control)
                    if (auto* found = qobject_cast<Control*>(control->widget()))
                        return found;
            }
    return nullptr;
}

// The length test also rejects the empty string, which holds no character outside the digits and
// would pass the second test alone.
bool isTenDigits(const std::string& text)
{
    return text.size() == 10 && text.find_first_not_of("0123456789") == std::string::npos;
}

class MadePagesTest : public test::InputPagesTest {
protected:
    // The catalogue hooks, the free-space figure and the editor opener outlive a test. Some of the
    // hooks capture locals of the test body by reference, and those are gone once the body ends,
    // so each one is cleared here before another test can call it.
    ~MadePagesTest() override
    {
        Catalog::instance().titlesHook = {};
        Catalog::instance().titlePreviewHook = {};
        Catalog::instance().virtualSetsHook = {};
        setReplayFreeBytes(std::nullopt);
        setTitleEditorOpener({});
    }
    // Returns the key, which stays the same when other inputs come, go or are renamed. The tests
    // compare against it rather than against a number or title.
    std::string add(const std::string& title, const std::string& type = "Colour")
    {
        return engine->inputList().addInput(type, InputSource{}, title).key;
    }
};

// One dialog is switched from hosting to connecting and back, so the test also sees that what was
// entered in one mode survives the other.
TEST_F(MadePagesTest, VideoCallHostsOrConnects)
{
    InputSelect dialog(*engine, "Video Call", {});
    QWidget* call = page(dialog, "Video Call");
    // isVisible() is true only when the parents are shown too, so without show() the checks on
    // visible rows would fail whatever the mode.
    dialog.show();
    auto* mode = besideLabel<QComboBox>(call, "Mode");
    // The lookup goes by grid cell and not by visibility, so it finds this row although it is
    // hidden while hosting.
    auto* callId = besideLabel<QLineEdit>(call, "Call ID / Address");
    auto* password = besideLabel<QLineEdit>(call, "Password");
    ASSERT_TRUE(mode && callId && password);
    EXPECT_EQ(mode->currentText(), "Host a Call");
    EXPECT_FALSE(callId->isVisible()) << "no Call ID row while hosting";
    // The generated password cannot be known beforehand. The test checks its shape and keeps it
    // for the comparisons after the mode changes.
    const QString first = password->text();
    EXPECT_TRUE(isTenDigits(first.toStdString())) << first.toStdString();

    mode->setCurrentIndex(1);
    EXPECT_TRUE(callId->isVisible());
    EXPECT_FALSE(password->isVisible());
    QString error;
    callId->setText("   ");
    EXPECT_TRUE(collect(dialog, error).empty());
    EXPECT_EQ(error, "Please enter the Call ID or the address (IP:port) of the Kavren to connect to.");
    // Spaces go from inside the Call ID as well as from its ends, so " 123 456 789 " becomes
    // "123456789". The password is text and not a number: " 0042 " loses its spaces but keeps its
    // leading zeros.
    callId->setText(" 123 456 789 ");
    besideLabel<QLineEdit>(call, "Their Password")->setText(" 0042 ");
    std::vector<InputSpec> made = collect(dialog, error);
    ASSERT_EQ(made.size(), 1u) << error.toStdString();
    EXPECT_EQ(made[0].type, "VideoCall");
    ASSERT_TRUE(made[0].source.call);
    EXPECT_EQ(made[0].source.call->tab, "Connect to Call");
    EXPECT_EQ(made[0].source.call->connectId, "123456789");
    EXPECT_EQ(made[0].source.call->connectPassword, "0042");
    EXPECT_EQ(made[0].source.call->password, first.toStdString()) << "the hidden password is stored too";

    mode->setCurrentIndex(0);
    EXPECT_TRUE(password->isVisible());
    EXPECT_EQ(password->text(), first) << "back to hosting keeps the password";
    test::named<QPushButton>(call, "Reset Password")->click();
    EXPECT_TRUE(isTenDigits(password->text().toStdString()));
    besideLabel<QComboBox>(call, "Return Quality")->setCurrentText("640x360");
    // Offset 2 skips the resolution box next to the label and reaches the bitrate box in the same
    // row.
    besideLabel<QSpinBox>(call, "Return Quality", 2)->setValue(800);
    made = collect(dialog, error);
    ASSERT_EQ(made.size(), 1u);
    // Comparing the whole struct with the defaults plus five changed fields also catches a field
    // the page alters by mistake. The connect fields stay filled although the mode is back to
    // hosting.
    CallSource expected = callDefaults();
    expected.password = password->text().toStdString();
    expected.connectId = "123456789";
    expected.connectPassword = "0042";
    expected.returnResolution = "640x360";
    expected.returnKbps = 800;
    EXPECT_EQ(*made[0].source.call, expected) << "the other fields keep the call defaults";
}

TEST_F(MadePagesTest, WebBrowserStoresTheAddressAndFixedEngineFields)
{
    InputSelect dialog(*engine, "Web Browser", {});
    QWidget* browser = page(dialog, "Web Browser");
    auto* url = besideLabel<QLineEdit>(browser, "URL");
    ASSERT_NE(url, nullptr);
    QString error;
    url->setText("  ");
    EXPECT_TRUE(collect(dialog, error).empty());
    EXPECT_EQ(error, "Please enter a URL.");
    url->setText(" example.com/a b ");
    besideLabel<QSpinBox>(browser, "Height")->setValue(720);
    std::vector<InputSpec> made = collect(dialog, error);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].type, "Browser");
    EXPECT_EQ(made[0].source.path, "https://example.com/a b");
    EXPECT_EQ(made[0].source.url, std::nullopt) << "where the page source reads it";
    ASSERT_TRUE(made[0].source.browser);
    // Starts from default settings and changes the height alone, so each other field the page
    // writes must equal its default.
    BrowserSettings expected;
    expected.height = 720;
    EXPECT_EQ(*made[0].source.browser, expected) << "empty CSS, not the placeholder; V115 and GPU on";
    // Unlike the address, the style text is not trimmed: the spaces around "body{}" must come
    // back.
    browser->findChild<QPlainTextEdit*>()->setPlainText(" body{} ");
    EXPECT_EQ(collect(dialog, error).at(0).source.browser->css, " body{} ") << "kept as typed";
}

TEST_F(MadePagesTest, ColourPageColoursBarsAndTransparent)
{
    InputSelect dialog(*engine, "Colour", {});
    QWidget* colour = page(dialog, "Colour");
    QString error;
    // An untouched page already answers OK, with black in Colour mode.
    std::vector<InputSpec> made = collect(dialog, error);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].type, "Colour");
    EXPECT_EQ(made[0].source.colour, "#000000");
    EXPECT_EQ(made[0].source.colourMode, "Colour");

    // Bars are a type of their own and leave the colour unset. Transparent, further down, stays
    // type Colour and differs only by its mode.
    test::named<QRadioButton>(colour, "Colour Bars")->setChecked(true);
    made = collect(dialog, error);
    EXPECT_EQ(made.at(0).type, "ColourBars");
    EXPECT_EQ(made[0].source.colourMode, "ColourBars");
    EXPECT_EQ(made[0].source.colour, std::nullopt);

    // Picked while Colour Bars is selected: the choice goes back to Colour.
    auto* swatch = colour->findChild<QPushButton*>();
    // The handler has to be in place before the click that opens the picker, because the lines
    // after click() already expect the colour to be taken over.
    test::whenModal([](QWidget* modal) {
        auto* picker = qobject_cast<QColorDialog*>(modal);
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->windowTitle(), "Color");
        // 255, 128, 0 is FF, 80, 00 in hex. The source stores it in upper case, while the button's
        // style sheet has it in lower case.
        picker->setCurrentColor(QColor(255, 128, 0));
        picker->accept();
    });
    swatch->click();
    made = collect(dialog, error);
    EXPECT_EQ(made.at(0).source.colour, "#FF8000");
    EXPECT_EQ(made[0].source.colourMode, "Colour");
    EXPECT_EQ(swatch->styleSheet(), "background:#ff8000;border:1px solid #555;");

    // Cancelled: the colour and the choice stay.
    test::named<QRadioButton>(colour, "Transparent")->setChecked(true);
    // White is set before the reject, so a page that read the picker's colour without looking at
    // its result would store #FFFFFF and fail below.
    test::whenModal([](QWidget* modal) {
        qobject_cast<QColorDialog*>(modal)->setCurrentColor(Qt::white);
        qobject_cast<QColorDialog*>(modal)->reject();
    });
    swatch->click();
    made = collect(dialog, error);
    EXPECT_EQ(made.at(0).type, "Colour");
    EXPECT_EQ(made[0].source.colour, "#FF8000") << "the swatch colour rides along";
    EXPECT_EQ(made[0].source.colourMode, "Transparent");
}

TEST_F(MadePagesTest, VideoDelayEstimateAndSourceKey)
{
    add("Camera A");
    const std::string key = add("Camera B");
    // Frame rate and output size are set before the page is built; the estimate and the resolution
    // in the spec come from them.
    store.settings.display.frameRate = "NTSC 59.94i";
    store.settings.display.outputSize = "1920x1080";
    InputSelect dialog(*engine, "Video Delay", {});
    QWidget* delay = page(dialog, "Video Delay");
    auto* source = besideLabel<QComboBox>(delay, "Source");
    ASSERT_NE(source, nullptr);
    // Two inputs give three entries, as one entry stands before them. Entry 2 is therefore input
    // number 2.
    EXPECT_EQ(source->count(), 3);
    EXPECT_EQ(source->itemText(2), "2 Camera B");
    EXPECT_EQ(besideLabel<QComboBox>(delay, "Save Codec")->currentText(), "Kavren Video Codec");
    // 59.94 frames a second for 10 seconds is 599.4 frames. At one byte a pixel, 1920 x 1080 x
    // 599.4 is about 1,242,915,840 bytes, or 1185 MB of 1024 x 1024 bytes.
    besideLabel<QSlider>(delay, "Seconds")->setValue(10);
    EXPECT_NE(test::named<QLabel>(delay, "599.4 frames, 10 seconds @ 59.94 FPS (1185 MB)"), nullptr);

    source->setCurrentIndex(2);
    QString error;
    std::vector<InputSpec> made = collect(dialog, error);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].type, "VideoDelay");
    EXPECT_EQ(made[0].source.delaySource, key) << "the key, not the number or title";
    EXPECT_EQ(made[0].source.delaySeconds, 10.0);
    EXPECT_EQ(made[0].source.resolution, "1920x1080");
    EXPECT_EQ(made[0].source.saveCodec, "Kavren Video Codec");

    // The chosen input removed meanwhile: no delay of the output in its place.
    engine->inputList().removeInput(key);
    // The box still holds the removed input's key, so the page has to look it up again among the
    // inputs when OK asks for the spec. The test fixes that there is an error, not its wording.
    EXPECT_TRUE(collect(dialog, error).empty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(source->findData(QString::fromStdString(key)), -1) << "the stale entry leaves the list";
}

TEST_F(MadePagesTest, InstantReplayMakesTwoChannels)
{
    add("Cam");
    // This input is here only to be left out: a replay is not offered as a camera of another
    // replay.
    const std::string replayKey = add("Old Replay", "Replay");
    // A fixed amount of free space makes the recording times below exact and independent of the
    // disk the test runs on.
    setReplayFreeBytes(1000000000000ull);
    store.settings.recording.folder = "/nowhere/Shows";
    InputSelect dialog(*engine, "Instant Replay", {});
    QWidget* replay = page(dialog, "Instant Replay");
    dialog.show();
    auto* folder = replay->findChild<QLineEdit*>();
    EXPECT_EQ(folder->text(), "/nowhere/Shows/Replay");
    folder->setText("/nowhere/Shows/Final");
    // No camera chosen yet: nothing to estimate; then the time of those chosen.
    auto* capacity = replay->findChild<QLabel*>("replayCapacity");
    ASSERT_NE(capacity, nullptr);
    EXPECT_EQ(capacity->text(), kNoReplayCameraText);
    EXPECT_FALSE(capacity->styleSheet().contains("#C00000")) << "not red";
    // The box has no name and is found by its position among the page's combo boxes. A box added
    // before it on the page would shift this index.
    auto* quality = replay->findChildren<QComboBox*>().at(2);
    auto* bitrate = replay->findChild<QSpinBox*>();
    EXPECT_FALSE(bitrate->isVisible());
    quality->setCurrentText("Custom");
    EXPECT_TRUE(bitrate->isVisible());

    const QList<QComboBox*> boxes = replay->findChildren<QComboBox*>();
    std::vector<QComboBox*> cameras;
    // The camera boxes are told from the other combo boxes by their minimum width alone, so a
    // change of that width on the page must be made here too.
    for (QComboBox* box : boxes)
        if (box->minimumWidth() == 110)
            cameras.push_back(box);
    ASSERT_EQ(cameras.size(), 16u);
    EXPECT_EQ(cameras[0]->count(), 3) << "None, Output and the camera; no replay input";
    EXPECT_EQ(cameras[0]->findData(QString::fromStdString(replayKey)), -1);
    // Entry 1 is Output. 10^12 bytes are 8 x 10^12 bits, which at 10 Mbit/s last 800,000 seconds:
    // 222 hours, 13 minutes and 20 seconds.
    cameras[0]->setCurrentIndex(1);
    EXPECT_EQ(capacity->text(), "222:13:20 recording time available for 1 cameras @ 10 Mbps") << "10^12 B at 10 Mbit/s";
    // The fifth slot is used while slots two to four stay empty, so chosen cameras are counted and
    // not slots up to the last one. Twice the rate halves the time to 400,000 seconds, or
    // 111:06:40.
    cameras[4]->setCurrentIndex(2);
    EXPECT_EQ(capacity->text(), "111:06:40 recording time available for 2 cameras @ 20 Mbps");
    EXPECT_TRUE(capacity->styleSheet().contains("#C00000"));
    // The first editable combo box is the duration of the transition in. The one of the transition
    // out is left alone and must keep its 500.
    QComboBox* inDuration = nullptr;
    for (QComboBox* box : boxes)
        if (box->isEditable() && !inDuration)
            inDuration = box;
    ASSERT_NE(inDuration, nullptr);
    inDuration->setCurrentText("abc");

    QString error;
    std::vector<InputSpec> made = collect(dialog, error);
    // One OK makes both channels. Their titles differ, taken from the folder's last part, while
    // their replay settings must be equal.
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].title, "Final - A");
    EXPECT_EQ(made[1].title, "Final - B");
    ASSERT_TRUE(made[0].source.replay && made[1].source.replay);
    EXPECT_EQ(*made[0].source.replay, *made[1].source.replay);
    const ReplaySource& chosen = *made[0].source.replay;
    EXPECT_EQ(chosen.folder, "/nowhere/Shows/Final");
    EXPECT_EQ(chosen.quality, "Custom");
    EXPECT_EQ(chosen.bitrate, 10);
    // The list keeps all 16 slots, so a camera's position is its slot. An empty slot is nullopt,
    // Output is stored by that word and an input by its key.
    ASSERT_EQ(chosen.cameras.size(), 16u);
    EXPECT_EQ(chosen.cameras[0], "Output");
    EXPECT_EQ(chosen.cameras[4], store.state.inputs[0].key);
    EXPECT_EQ(chosen.cameras[1], std::nullopt);
    EXPECT_EQ(chosen.storage, std::vector<std::string>(8, "Session"));
    EXPECT_EQ(chosen.inTransition.duration, 0.0) << "letters read as no time";
    EXPECT_EQ(chosen.outTransition.duration, 500.0);
    EXPECT_EQ(chosen.eventTransition.effect, "Fade");
    EXPECT_EQ(chosen.recordingBuffer, 1);
    EXPECT_EQ(chosen.audioSource, "Camera1");
}

TEST_F(MadePagesTest, ReplayTitlesFollowTheSessionFolder)
{
    InputSelect dialog(*engine, "Instant Replay", {});
    QWidget* replay = page(dialog, "Instant Replay");
    auto* folder = replay->findChild<QLineEdit*>();
    QString error;
    // Naming the pair type once is enough for the braces after it. The cases are an empty folder,
    // which falls back to "Replay", an absolute path, which gives its last part, and a bare name.
    for (const auto& [typed, title] : {std::pair{"", "Replay - A"}, {"/Shows/Final", "Final - A"},
                                       {"relative", "relative - A"}}) {
        folder->setText(typed);
        EXPECT_EQ(collect(dialog, error).at(0).title, title) << typed;
    }
}

TEST_F(MadePagesTest, GalleryCategoriesTilesAndRecords)
{
    QImage preview(320, 180, QImage::Format_RGB32);
    preview.fill(Qt::red);
    Catalog::instance().titlesHook = [preview] {
        return std::vector<Catalog::TitleInfo>{{"lt-1", "Lower One", "Lower Thirds", preview},
                                               {"sb-1", "Score", "Scoreboards", {}},
                                               {"lt-2", "Lower Two", "Lower Thirds", {}}};
    };
    // Three titles in two categories give each category once, with "All" put in front.
    EXPECT_EQ(galleryCategories(Catalog::instance().titlesHook()),
              (QStringList{"All", "Lower Thirds", "Scoreboards"}));
    InputSelect dialog(*engine, "Title", {});
    QWidget* gallery = page(dialog, "Title");
    auto* tiles = gallery->findChild<QListWidget*>();
    auto* category = gallery->findChild<QComboBox*>();
    ASSERT_EQ(tiles->count(), 3);
    // 176 x 99 keeps the 16:9 shape of the 320 x 180 preview. Pixel (0, 0) lies on the frame and
    // (88, 50) near the middle, inside the picture.
    const QImage framed = tiles->item(0)->icon().pixmap(176, 99).toImage();
    EXPECT_EQ(framed.pixelColor(0, 0), QColor("#4A525C")) << "a preview is framed";
    EXPECT_EQ(framed.pixelColor(88, 50), QColor(Qt::red));
    EXPECT_EQ(tiles->item(1)->icon().pixmap(176, 99).toImage().pixelColor(0, 0), QColor("#14181D"))
        << "no preview, no border";

    QString error;
    EXPECT_TRUE(collect(dialog, error).empty()) << "nothing chosen yet";
    EXPECT_EQ(error, "Please select a template.");
    // Choosing a category fills the list again, so row 0 is now the scoreboard and no longer
    // "Lower One".
    category->setCurrentText("Scoreboards");
    ASSERT_EQ(tiles->count(), 1);
    tiles->setCurrentRow(0);
    std::vector<InputSpec> made = collect(dialog, error);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].type, "Title");
    // The template travels as its id in the path, not as the name on the tile.
    EXPECT_EQ(made[0].source.path, "sb-1");
    EXPECT_TRUE(made[0].openEditor);

    // OK adds the title and then asks for the new input's editor.
    std::vector<std::string> editors;
    setTitleEditorOpener([&editors](const std::string& key) { editors.push_back(key); });
    dialog.show();
    dialog.ok();
    // The editor request may come from the event loop after ok() has returned, so events are let
    // through before the list is checked.
    test::settle();
    ASSERT_EQ(store.state.inputs.size(), 1u);
    EXPECT_EQ(editors, std::vector<std::string>{store.state.inputs[0].key});
}

// Previews drawn beside the GUI thread: a tile without one takes it once
// the catalogue has it, the others left as they are.
TEST_F(MadePagesTest, GalleryTilesTakeTheirPreviewsOnceDrawn)
{
    QImage blue(320, 180, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    // The preview hook holds this by reference, so setting it later changes the hook's answer for
    // a dialog that is already open.
    bool drawn = false;
    Catalog::instance().titlesHook = [] {
        return std::vector<Catalog::TitleInfo>{{"slow", "Slow", "Custom", {}}, {"none", "None", "Custom", {}}};
    };
    // nullopt means that no preview is there yet. "none" never gets one, which shows that a
    // waiting tile is left as it is.
    Catalog::instance().titlePreviewHook = [&](const std::string& id) -> std::optional<QImage> {
        if (id == "slow" && drawn)
            return blue;
        return std::nullopt;
    };
    InputSelect dialog(*engine, "Title", {});
    auto* tiles = page(dialog, "Title")->findChild<QListWidget*>();
    ASSERT_EQ(tiles->count(), 2);
    // The item is looked up again on each call, so the result is the icon the tile has now.
    const auto centre = [&](int row) { return tiles->item(row)->icon().pixmap(176, 99).toImage().pixelColor(88, 50); };
    EXPECT_EQ(centre(0), QColor("#14181D")) << "not drawn yet";
    drawn = true;
    // The macro runs the event loop and tries again for up to 5 seconds. Nothing tells the page to
    // refresh; it has to notice the finished preview by itself.
    QTRY_COMPARE_WITH_TIMEOUT(centre(0), QColor(Qt::blue), 5000);
    EXPECT_EQ(centre(1), QColor("#14181D")) << "still being drawn";
}

TEST_F(MadePagesTest, EmptyCataloguesLeaveTheEmptyTile)
{
    struct Case {
        const char* kind;
        const char* empty;
    };
    // No hook is set at this point, so both galleries have no entries. The texts differ because
    // titles may still be on their way.
    for (const Case& c : {Case{"Title", "Title templates are loading…"}, Case{"Virtual Set", "No virtual sets installed"}}) {
        InputSelect dialog(*engine, c.kind, {});
        auto* tiles = page(dialog, c.kind)->findChild<QListWidget*>();
        ASSERT_EQ(tiles->count(), 1) << c.kind;
        EXPECT_EQ(tiles->item(0)->text(), QString::fromUtf8(c.empty));
        // Without flags the tile cannot be selected by the user, but setCurrentRow may still make
        // it current. The page must therefore refuse it by itself when asked for a spec.
        EXPECT_EQ(tiles->item(0)->flags(), Qt::NoItemFlags);
        tiles->setCurrentRow(0);
        QString error;
        EXPECT_TRUE(collect(dialog, error).empty());
        EXPECT_EQ(error, "Please select a template.") << c.kind;
    }
    Catalog::instance().virtualSetsHook = [] {
        return std::vector<Catalog::TitleInfo>{{"Studio", "Studio", "Virtual Sets", {}}};
    };
    InputSelect dialog(*engine, "Virtual Set", {});
    auto* gallery = page(dialog, "Virtual Set");
    auto* tiles = gallery->findChild<QListWidget*>();
    tiles->setCurrentRow(0);
    QString error;
    std::vector<InputSpec> made = collect(dialog, error);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].type, "VirtualSet");
    // A virtual set is named in its own source field, while a title uses the path, and it asks for
    // no editor.
    EXPECT_EQ(made[0].source.virtualSet, "Studio");
    EXPECT_FALSE(made[0].openEditor);
    // The extra entry exists in the box alone, so the filter matches no set and the empty tile has
    // to come back.
    gallery->findChild<QComboBox*>()->addItem("Nothing Here");
    gallery->findChild<QComboBox*>()->setCurrentText("Nothing Here");
    EXPECT_EQ(tiles->item(0)->text(), "No virtual sets installed") << "a category matching nothing";
}

}  // namespace
}  // namespace kvn
