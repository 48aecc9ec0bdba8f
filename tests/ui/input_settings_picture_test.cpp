// The picture tabs of the Input Settings window: the analyses and mappings
// as tables over generated images (un-premultiplied, half-transparent ones
// included), and the pages' edits on the program's store.
#include "engine/engine.h"
#include "engine/input_list.h"
#include "model/colour_settings.h"
#include "model/input_source.h"
#include "model/input_state.h"
#include "model/picture_effects.h"
#include "model/store.h"
#include "tests/ui/input_settings_fixture.h"
#include "ui/inputsettings/input_settings_window.h"
#include "ui/inputsettings/picture_analysis.h"
#include "ui/kit/labels.h"
#include "ui/kit/settings_widgets.h"
#include "tests/ui/modal_helpers.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kvn {
namespace {

// Checks the picture tabs at two levels. The plain tests call the analysis, mapping and clamp
// functions directly on small generated images or numbers, with no window. The PictureTabs tests
// add an input to the program's shared store, open its settings window on one tab, work the
// widgets and read the result back from the store by key. Changes from outside go in through
// patchInput, and settle must run the event loop before the widgets are compared or used again.
// The engine is not started, so no page has a picture, and the analysis buttons are tested for
// storing nothing.
QImage filled(const QColor& colour, int width = 160, int height = 90)
{
    // In this premultiplied format fill stores each channel times alpha, so a translucent colour
    // such as red 200 at alpha 128 is held as about 100. Code that reads the raw bytes without
    // dividing by alpha would see the darker value.
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(colour);
    return image;
}

// Rows of grey levels: `rows[i]` fills row i..; a 160 x 90 image whose
// sorted luma has `low` at index 72 and `high` at 14,328.
QImage lumaSpread(int low, int high)
{
    QImage image = filled(QColor(low, low, low));
    // Row 0 already has the low level from the fill. Rows 0 to 44 are low and 45 to 89 high, 7,200
    // pixels each, so both percentile positions lie well inside their half.
    for (int y = 1; y < 90; ++y)
        for (int x = 0; x < 160; ++x)
            image.setPixelColor(x, y, y < 45 ? QColor(low, low, low) : QColor(high, high, high));
    return image;
}

TEST(PictureAnalysis, WhiteBalanceScalesEachGainToTheGreyMean)
{
    // `current` holds the gains in force before the analysis and `expected` the gains it should
    // return, where 0 means unchanged. For (200, 100, 100) the grey mean is 133.3, so red gets
    // 133.3 / 200 - 1 = -1/3 and the other two 133.3 / 100 - 1 = 1/3. Black comes out at -1 in all
    // three channels, even from gains that were not zero.
    struct Case {
        QColor colour;
        Rgb current;
        Rgb expected;
    };
    const Case cases[] = {
        {QColor(128, 128, 128), {0, 0, 0}, {0, 0, 0}},
        {QColor(200, 100, 100), {0, 0, 0}, {-1.0 / 3, 1.0 / 3, 1.0 / 3}},
        {QColor(0, 0, 0), {0.5, 0, -0.2}, {-1, -1, -1}},
        // Half transparent: the colour, not the colour times alpha, is weighed.
        {QColor(200, 100, 100, 128), {0, 0, 0}, {-1.0 / 3, 1.0 / 3, 1.0 / 3}},
    };
    for (const Case& c : cases) {
        const std::optional<Rgb> gains = whiteBalance(filled(c.colour), c.current);
        // Stops the test here when there is no result, because the loop below dereferences the
        // optional.
        ASSERT_TRUE(gains) << c.colour.name().toStdString();
        // The tolerance of 0.01 leaves room for the 8-bit rounding of the half-transparent case,
        // where 200 comes back from premultiplied storage as about 199.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR((*gains)[k], c.expected[k], 0.01) << c.colour.name().toStdString() << " channel " << k;
    }
    EXPECT_FALSE(whiteBalance(QImage(), {0, 0, 0}));
}

TEST(PictureAnalysis, AutoStretchPlacesThePercentilesInsideTheStretch)
{
    // `black` and `white` are the stretch already in force, and the percentiles are placed inside
    // it, rounded to whole codes. With 16 and 235, low 20 becomes 16 + 20 * 219 / 255 = 33.2, so
    // 33, and high 220 becomes 204.9, so 205. The last two cases fix the limit for a flat picture:
    // a spread of 7 codes gives no result, a spread of 8 does.
    struct Case {
        int low, high;
        double black, white;
        std::optional<std::pair<double, double>> expected;
    };
    const Case cases[] = {
        {20, 220, 0, 255, std::pair{20.0, 220.0}},
        {20, 220, 16, 235, std::pair{33.0, 205.0}},
        {100, 107, 0, 255, std::nullopt},  // a flat picture is left alone
        {100, 108, 0, 255, std::pair{100.0, 108.0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(autoStretch(lumaSpread(c.low, c.high), c.black, c.white), c.expected) << c.low << ".." << c.high;
    EXPECT_FALSE(autoStretch(QImage(), 0, 255));
}

TEST(PictureAnalysis, KeyColourIsTheMeanOfTheBestHueBin)
{
    // Mostly green screen with a red corner: the green mean wins.
    QImage screen = filled(QColor(20, 200, 40));
    // The corner covers 400 of the 14,400 pixels. The expected #14C828 is exactly (20, 200, 40),
    // so the red pixels must not be mixed into the mean.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            screen.setPixelColor(x, y, Qt::red);
    EXPECT_EQ(findKeyColour(screen).colour, QStringLiteral("#14C828"));

    // A tie: red (bin 0) before green; the 20-pixel rule; flat and empty.
    QImage tie = filled(Qt::black);
    // One full row each gives red and green 160 pixels apiece. The far more numerous black pixels
    // must not win, since they have no hue to vote with.
    for (int x = 0; x < 160; ++x) {
        tie.setPixelColor(x, 0, Qt::red);
        tie.setPixelColor(x, 1, Qt::green);
    }
    EXPECT_EQ(findKeyColour(tie).colour, QStringLiteral("#FF0000"));
    QImage few = filled(Qt::black);
    for (int x = 0; x < 20; ++x)
        few.setPixelColor(x, 0, Qt::blue);
    // `hasPixels` tells a picture without a usable key colour from no picture at all. Here 20 blue
    // pixels are too few for a colour although the image was read; the 21st, added below, is
    // enough.
    EXPECT_TRUE(findKeyColour(few).hasPixels);
    EXPECT_FALSE(findKeyColour(few).colour);
    few.setPixelColor(20, 0, Qt::blue);
    EXPECT_EQ(findKeyColour(few).colour, QStringLiteral("#0000FF"));
    EXPECT_FALSE(findKeyColour(filled(QColor(128, 128, 128))).colour);
    EXPECT_FALSE(findKeyColour(QImage()).hasPixels);
}

TEST(PictureAnalysis, BasicAutoCorrectStretchesEachChannelsPercentiles)
{
    // Left half at 0.1, right half at 0.7 in red; green and blue flat grey.
    QImage image = filled(QColor(0, 128, 128));
    // Each row has 80 pixels at 51 and 80 at 179, so red's low and high percentiles are 51 / 255 =
    // 0.2 and 179 / 255 = 0.702.
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 160; ++x)
            image.setPixelColor(x, y, QColor(x < 80 ? 51 : 179, 128, 128));
    ColourCorrection current;
    // Starts switched off so that the check on `on` below shows that the analysis itself turns the
    // correction on.
    current.on = false;
    const std::optional<ColourCorrection> out = basicAutoCorrect(image, current);
    ASSERT_TRUE(out);
    // These are the ends of red's stretch: lift is -0.2 / 0.502 = -0.398 and gain 0.8 / 0.502 =
    // 1.594, both rounded to three decimals. Red's ends lie outside the 0.25 and 0.6 limits that
    // come into play for the flat channels.
    const double lo = 51 / 255.0, span = 179 / 255.0 - lo;
    EXPECT_NEAR(out->lift[0], std::round((0 - lo) / span * 1000) / 1000, 1e-9);
    EXPECT_NEAR(out->gain[0], std::round((1 - lo) / span * 1000) / 1000, 1e-9);
    // Flat grey: lo 0.25 (clamped), hi 0.6 (clamped), span 0.35: still stretched.
    EXPECT_NEAR(out->gain[1], std::round((1 - 0.25) / 0.35 * 1000) / 1000, 1e-9);
    EXPECT_TRUE(out->on);
    // Fields that the analysis does not work out must be carried over from `current`.
    EXPECT_EQ(out->gammaY, current.gammaY);
    EXPECT_FALSE(basicAutoCorrect(QImage(), current));
}

TEST(PictureAnalysis, PickMapsTheClickAndIgnoresTheLetterbox)
{
    const QRect rect(0, 0, 640, 360);
    // The picture is three times the size of the shown rectangle, so (320, 180) maps to (960,
    // 540). In the next case the rectangle's corner is taken off first: (110 - 100, 50 - 40) times
    // 3 is (30, 30).
    EXPECT_EQ(pickedPixel({320, 180}, rect, {1920, 1080}), QPoint(960, 540));
    EXPECT_EQ(pickedPixel({110, 50}, QRect(100, 40, 640, 360), {1920, 1080}), QPoint(30, 30));
    EXPECT_FALSE(pickedPixel({700, 180}, rect, {1920, 1080}));
    QImage half = filled(QColor(0, 255, 0, 128), 4, 4);
    // The stored green is about 128 because of the alpha, yet the name must give the full colour.
    EXPECT_EQ(pixelColourName(half, {1, 1}), QStringLiteral("#00FF00"));
    EXPECT_FALSE(pixelColourName(QImage(), {0, 0}));  // would store "#000000"
}

TEST(ColourWheelMapping, DeadCentreRimAndThreeDecimals)
{
    const Rgb grey{0.1, 0.1, 0.1};
    // The distance is sqrt(0.03² + 0.02²) = 0.036, inside the dead centre, so the current values
    // come back untouched.
    EXPECT_EQ(wheelValuesAt(0.03, 0.02, 0.5, grey), grey);  // within 4 % of the centre
    // Red lies along the x axis and the other two 120 degrees to either side, so full deflection
    // at range 0.5 gives 0.5 and twice 0.5 * cos 120° = -0.25. The three offsets add up to zero.
    EXPECT_EQ(wheelValuesAt(1, 0, 0.5, {0, 0, 0}), (Rgb{0.5, -0.25, -0.25}));
    EXPECT_EQ(wheelValuesAt(3, 0, 0.5, {0, 0, 0}), (Rgb{0.5, -0.25, -0.25}));  // beyond the rim
    // The start value has six decimals, so it would show up here if the result were not rounded.
    for (double v : wheelValuesAt(0.3, 0.7, 1.0, {0.123456, 0, 0}))
        EXPECT_DOUBLE_EQ(v, std::round(v * 1000) / 1000);
    // The puck inverts the mapping inside the rim, and stops at the square.
    const QPointF back = wheelPuck(wheelValuesAt(0.3, -0.4, 1.0, {0, 0, 0}), 1.0);
    // The tolerance covers the rounding of the wheel values to three decimals, which the way back
    // cannot undo.
    EXPECT_NEAR(back.x(), 0.3, 0.005);
    EXPECT_NEAR(back.y(), -0.4, 0.005);
    // Red 5 at a range of 0.5 would put the puck at x = 10, and it is held at 1.
    EXPECT_EQ(wheelPuck({5, -2.5, -2.5}, 0.5), QPointF(1, 0));
}

TEST(MaskMapping, SplitAngleAddsTheCornerTilt)
{
    MaskState split;
    split.shape = "SplitLeft";
    split.radius = 0.6;
    split.angle = 10;
    // At radius 0.6 a split shows its stored angle plus 45 degrees, so 10 reads as 55. The sum is
    // limited to 180, which the stored 400 below runs into.
    EXPECT_EQ(shownMaskAngle(split), 55);
    split.angle = 400;
    EXPECT_EQ(shownMaskAngle(split), 180);
    MaskState ellipse = split;
    ellipse.shape = "Ellipse";
    ellipse.angle = 10;
    // Same radius, but the shape is not a split, so the angle is shown as stored.
    EXPECT_EQ(shownMaskAngle(ellipse), 10);
    EXPECT_FALSE(isSplitShape("Spli"));
    EXPECT_TRUE(isSplitShape("SplitRight"));
}

TEST(PairClamps, StretchAndLevelEndsStayOneCodeApart)
{
    // The low end gives way to the high one: 250 against 200 becomes 200 - 1 = 199. `highEnd`
    // mirrors this, and 10 against 20 becomes 21. Values already in order pass through unchanged.
    EXPECT_EQ(lowEnd(250, 200), 199);
    EXPECT_EQ(lowEnd(20, 200), 20);
    EXPECT_EQ(highEnd(10, 20), 21);
    EXPECT_EQ(highEnd(240, 20), 240);
    EXPECT_EQ(cropAxis(1), 1);
    EXPECT_EQ(cropAxis(1920), 1920);
}

// --- The pages ---

class PictureTabs : public ColourInputPages {
protected:
    // Types `value` into the slider's spin box, as the user does.
    static void type(SliderBox* box, double value)
    {
        // setValue signals a change only when the number differs from the one in the box, so
        // typing the value already shown makes no edit.
        box->spin->setValue(value);
        settle();
    }
    // Clicks the page's button `text`, not a slider's own "Reset".
    static void click(QWidget* root, const QString& text)
    {
        QPushButton* button = nullptr;
        // The text must match exactly, so "Auto" does not hit "Auto White Balance". There is no
        // break: if several buttons qualify, the last one found is clicked.
        for (QPushButton* candidate : root->findChildren<QPushButton*>())
            if (candidate->text() == text && !qobject_cast<SliderBox*>(candidate->parentWidget()))
                button = candidate;
        // A failed ASSERT leaves this helper but not the test that called it, so the caller's next
        // checks still run.
        ASSERT_NE(button, nullptr) << text.toStdString();
        button->click();
        settle();
    }
    // Finds icon-like buttons by their tool tip and returns the first match, or null when there is
    // none.
    static QPushButton* withToolTip(QWidget* root, const QString& tip)
    {
        for (QPushButton* button : root->findChildren<QPushButton*>())
            if (button->toolTip() == tip)
                return button;
        return nullptr;
    }
};

TEST_F(PictureTabs, ColourAdjustKeepsItsPairsApartAndItsButtonsToTheirRows)
{
    const std::string key = add("Cam");
    InputSettingsWindow* window = open(key, QStringLiteral("Colour Adjust"));
    ASSERT_NE(window, nullptr);
    engine().patchInput(key, [](InputState& i) {
        i.colourAdjust.whiteStretch = 200;
        i.colourAdjust.blackLevel = 20;
        i.colourAdjust.red = 0.4;
    });
    // Lets the page take up the patched values before the typing starts, since each typed end is
    // limited by its partner: Black Stretch by 200, White Level by 20.
    settle();
    type(slider(window, "Black Stretch"), 250);
    EXPECT_EQ(in(key).colourAdjust.blackStretch, 199);
    type(slider(window, "White Level"), 10);
    EXPECT_EQ(in(key).colourAdjust.whiteLevel, 21);

    // "16-235" of each row changes its own pair; "Reset" only the gains.
    QList<QPushButton*> narrow;
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("16-235"))
            narrow << b;
    // Both rows carry the same caption and are told apart by their order among the window's
    // children: the first belongs to the stretch pair. Moving the rows in the page changes what
    // the index means.
    ASSERT_EQ(narrow.size(), 2);
    narrow[0]->click();
    settle();
    EXPECT_EQ(in(key).colourAdjust.blackStretch, 16);
    EXPECT_EQ(in(key).colourAdjust.whiteStretch, 235);
    EXPECT_EQ(in(key).colourAdjust.blackLevel, 20);
    click(window, "Reset");
    EXPECT_EQ(in(key).colourAdjust.red, 0);
    EXPECT_EQ(in(key).colourAdjust.whiteStretch, 235);

    // An outside change shows without coming back as an edit.
    engine().patchInput(key, [](InputState& i) { i.colourAdjust.premultiplied = true; });
    // Read after the patch but before the page has reacted. If ticking the box from the store were
    // taken for a user's edit, the revision would rise during settle.
    const auto revision = store().revision();
    settle();
    EXPECT_TRUE(withText<QCheckBox>(window, QStringLiteral("Premultiplied Alpha"))->isChecked());
    EXPECT_EQ(store().revision(), revision);

    // No picture to read: the analyses store nothing.
    const ColourAdjust before = in(key).colourAdjust;
    click(window, "Auto White Balance");
    click(window, "Auto");
    EXPECT_EQ(in(key).colourAdjust, before);
}

TEST_F(PictureTabs, ColourKeyPickModeResetAndKeyFill)
{
    const std::string other = add("Fill");
    const std::string key = add("Cam");
    InputSettingsWindow* window = open(key, QStringLiteral("Colour Key"));
    ASSERT_NE(window, nullptr);
    auto* group = [&] {
        for (QGroupBox* box : window->findChildren<QGroupBox*>())
            if (box->title() == QStringLiteral("Chroma Key"))
                return box;
        // The cast is needed because both returns of the lambda must deduce the same type; a bare
        // nullptr would not compile.
        return static_cast<QGroupBox*>(nullptr);
    }();
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(group->isEnabled());
    withText<QCheckBox>(window, QStringLiteral("Colour Key"))->click();
    settle();
    EXPECT_TRUE(in(key).colourKey.enabled);
    EXPECT_TRUE(group->isEnabled());

    QPushButton* pick = withToolTip(window, QStringLiteral("Select the key colour from the preview"));
    ASSERT_NE(pick, nullptr);
    // The button works as a toggle on the window's picking flag: the first click starts picking
    // and the second ends it.
    pick->click();
    EXPECT_TRUE(window->pickingKeyColour);
    pick->click();
    EXPECT_FALSE(window->pickingKeyColour);

    // Reset keeps the luma key and the key/fill input and keys the default green.
    engine().patchInput(key, [&](InputState& i) {
        i.colourKey.lumaKey = 0.3;
        i.colourKey.keyFillInput = other;
        i.colourKey.colour = "#123456";
        i.colourKey.chromaKey = 0.9;
    });
    settle();
    click(window, "Reset");
    EXPECT_TRUE(in(key).colourKey.enabled);
    EXPECT_EQ(in(key).colourKey.colour, "#00FF00");
    EXPECT_EQ(in(key).colourKey.chromaKey, 0.4);
    EXPECT_EQ(in(key).colourKey.lumaKey, 0.3);
    EXPECT_EQ(in(key).colourKey.keyFillInput, other);

    QComboBox* fill = nullptr;
    // The key/fill list is recognised by having "None" as its first item.
    for (QComboBox* combo : window->findChildren<QComboBox*>())
        if (combo->findText(QStringLiteral("None")) == 0)
            fill = combo;
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->count(), 2);  // None and the other input, not this one
    // Qt sends `activated` for a user's choice and not for setCurrentIndex, so the test emits it
    // by hand to act as the user.
    Q_EMIT fill->activated(0);
    settle();
    EXPECT_FALSE(in(key).colourKey.keyFillInput.has_value());

    // A preset without a picture stores nothing.
    const ColourKey before = in(key).colourKey;
    click(window, "2");
    EXPECT_EQ(in(key).colourKey, before);
}

TEST_F(PictureTabs, MaskShowsTheControlsOfItsShape)
{
    const std::string key = add("Cam");
    InputSettingsWindow* window = open(key, QStringLiteral("Mask"));
    ASSERT_NE(window, nullptr);
    auto* shape = window->findChild<QComboBox*>(QStringLiteral("maskShape"));
    ASSERT_NE(shape, nullptr);
    EXPECT_FALSE(slider(window, "Width")->isEnabled());
    // isHidden asks about the widget's own state. isVisible would also depend on whether its
    // parents are on screen.
    EXPECT_TRUE(slider(window, "Angle")->isHidden());

    Q_EMIT shape->activated(shape->findText(QStringLiteral("Circle / Ellipse")));
    settle();
    EXPECT_EQ(in(key).mask.shape, "Ellipse");
    EXPECT_TRUE(slider(window, "Width")->isEnabled());

    Q_EMIT shape->activated(shape->findText(QStringLiteral("Split: keep the left")));
    settle();
    EXPECT_TRUE(slider(window, "Width")->isHidden());
    EXPECT_FALSE(slider(window, "Angle")->isHidden());
    engine().patchInput(key, [](InputState& i) {
        i.mask.radius = 0.6;
        i.mask.angle = 10;
    });
    settle();
    EXPECT_EQ(slider(window, "Angle")->value(), 55);
    type(slider(window, "Angle"), 30);
    EXPECT_EQ(in(key).mask.angle, 30);
    // Typing an angle also moves the radius off 0.6. Had it stayed there, the 45 degree tilt would
    // be added to the new value and the box would show 75 instead of 30.
    EXPECT_EQ(in(key).mask.radius, 0.1);

    // A shape no item has: "None" shown, the controls still enabled.
    engine().patchInput(key, [](InputState& i) { i.mask.shape = "ellipse"; });
    settle();
    // The match is case sensitive, so "ellipse" selects no shape item. The controls follow the
    // stored text and not the item shown, which is why they stay enabled.
    EXPECT_EQ(shape->currentText(), QStringLiteral("None"));
    EXPECT_TRUE(slider(window, "Centre X")->isEnabled());
    engine().patchInput(key, [](InputState& i) { i.mask.shape = "Hexagon"; i.mask.w = 3; });
    settle();
    click(window, "Reset");
    // Reset restores the geometry, here the width from 3 to 1, and keeps even a shape the list
    // does not know.
    EXPECT_EQ(in(key).mask.shape, "Hexagon");
    EXPECT_EQ(in(key).mask.w, 1);
}

TEST_F(PictureTabs, ColourCorrectionWheelsPresetsAndTheirFaults)
{
    const std::string key = add("Cam");
    InputSettingsWindow* window = open(key, QStringLiteral("Colour Correction"));
    ASSERT_NE(window, nullptr);
    engine().patchInput(key, [](InputState& i) {
        i.colourCorrection.gain = {1.5, 0.5, 1};
        i.colourCorrection.gainY = 1.4;
        i.colourCorrection.lift = {0.1, 0, 0};
    });
    settle();
    QList<QPushButton*> resets;
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->toolTip() == QStringLiteral("Reset"))
            resets << b;
    // One reset button per wheel, told apart by child order; the last one is Gain. It must restore
    // both the three gains and `gainY` and leave the other wheels alone.
    ASSERT_EQ(resets.size(), 3);
    resets[2]->click();  // Gain
    settle();
    EXPECT_EQ(in(key).colourCorrection.gain, (Rgb{1, 1, 1}));
    EXPECT_EQ(in(key).colourCorrection.gainY, 1);
    EXPECT_EQ(in(key).colourCorrection.lift[0], 0.1);

    click(window, "Display: Colour Wheels");
    EXPECT_EQ(in(key).colourCorrection.display, "ColourBars");
    // The button's caption names the current display, so it has to be looked up under its new text
    // after the click.
    EXPECT_NE(withText<QPushButton>(window, QStringLiteral("Display: Colour Bars")), nullptr);

    // Save, then open a good preset and a short lift.
    QTemporaryDir folder;
    const QString saved = folder.filePath(QStringLiteral("look.json"));
    // The handler has to be in place before the action is triggered, because the code that opens a
    // modal dialog does not go on until the dialog is closed.
    test::whenModal([saved](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_TRUE(dialog);
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(saved);
        // accept is protected in QFileDialog but public in QDialog, hence the cast. The call is
        // virtual, so the file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    QMetaObject::invokeMethod(window, [window] {
        for (QMenu* menu : window->findChildren<QMenu*>())
            for (QAction* action : menu->actions())
                if (action->text() == QStringLiteral("Save"))
                    action->trigger();
    });
    settle();
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Fixes the layout of the saved file: indented by two spaces, with `display` as the first key.
    EXPECT_TRUE(text.startsWith("{\n  \"display\""));
    EXPECT_FALSE(text.contains("format"));

    // Opens a preset through the menu and returns the warning shown, or an empty string when there
    // was none. The first handler fills in the file dialog; the second looks for a message whose
    // label starts with "Unable" and leaves a file dialog alone.
    const auto openPreset = [&](const QString& path) {
        test::whenModal([path](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_TRUE(dialog);
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
            static_cast<QDialog*>(dialog)->accept();
        });
        QString warning;
        test::whenModal([&warning](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                Q_UNUSED(dialog);
                return;
            }
            for (QLabel* label : modal->findChildren<QLabel*>())
                if (label->text().startsWith(QStringLiteral("Unable")))
                    warning = label->text();
            static_cast<QDialog*>(modal)->accept();
        });
        for (QMenu* menu : window->findChildren<QMenu*>())
            for (QAction* action : menu->actions())
                if (action->text() == QStringLiteral("Open"))
                    action->trigger();
        settle();
        return warning;
    };
    // Moves the hue away from the saved 0, so that its return proves the preset was really loaded.
    engine().patchInput(key, [](InputState& i) { i.colourCorrection.hue = 40; });
    settle();
    EXPECT_EQ(openPreset(saved), QString());
    EXPECT_EQ(in(key).colourCorrection.hue, 0);  // the saved look is back
    EXPECT_EQ(in(key).colourCorrection.display, "ColourBars");

    const QString shortLift = folder.filePath(QStringLiteral("short.json"));
    QFile bad(shortLift);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(R"({"lift": [0, 0], "hue": 90})");
    // Closing flushes the text to disk before the page reads the file.
    bad.close();
    const ColourCorrection before = in(key).colourCorrection;
    EXPECT_EQ(openPreset(shortLift), QStringLiteral("Unable to open preset: Not a Colour Correction preset: %1 (lift is "
                                                    "not three numbers)")
                                         .arg(shortLift));
    // The hue of 90 in the file is valid by itself, but it must not be stored either: a preset
    // with one bad field is refused as a whole.
    EXPECT_EQ(in(key).colourCorrection, before);

    // No picture: Basic Auto Correct stores nothing and says so.
    click(window, "Basic Auto Correct");
    EXPECT_EQ(in(key).colourCorrection, before);
    EXPECT_TRUE(test::toasts().contains(QStringLiteral("No video to analyse")));
    // Clears the message so that it does not stay behind for a later test.
    test::closeToasts();
}

TEST_F(PictureTabs, EffectsListUpToFourWithCropInPictureUnits)
{
    const std::string key = add("Cam");
    // The size is set before the window opens because the crop sliders count in pixels of the
    // input's picture.
    engine().patchInput(key, [](InputState& i) {
        i.width = 1920;
        i.height = 1080;
    });
    InputSettingsWindow* window = open(key, QStringLiteral("Effects"));
    ASSERT_NE(window, nullptr);
    QPushButton* addButton = withToolTip(window, QStringLiteral("Add Effect"));
    ASSERT_NE(addButton, nullptr);
    QMenu* menu = nullptr;
    // The add menu is recognised by its three actions, one per effect type. Another menu with
    // three entries in this window, or a fourth effect type, would break this search.
    for (QMenu* m : window->findChildren<QMenu*>())
        if (m->actions().size() == 3)
            menu = m;
    ASSERT_NE(menu, nullptr);
    const auto addEffect = [&](int index) {
        menu->actions()[index]->trigger();
        settle();
    };
    addEffect(0);
    addEffect(1);
    ASSERT_EQ(in(key).effects.size(), 2u);
    EXPECT_EQ(in(key).effects[0].strength, 0.1);
    EXPECT_EQ(in(key).effects[1].strength, 1.0);
    EXPECT_FALSE(in(key).effects[1].file.has_value());
    auto* list = window->findChild<QListWidget*>();
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Gaussian Blur      Effect 1"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("LUT      Effect 2"));
    // A newly added effect becomes the selected row.
    EXPECT_EQ(list->currentRow(), 1);

    // Crop on the selected LUT: 480 of 1920 is 0.25; past X2 it stops there.
    list->setCurrentRow(0);
    settle();
    // Row 0 is the Gaussian Blur, so these edits go to `effects[0]`. The slider works in pixels
    // while the store keeps fractions of the width.
    type(slider(window, "Crop X1"), 480);
    EXPECT_EQ(in(key).effects[0].crop.x1, 0.25);
    type(slider(window, "Crop X2"), 960);
    // 1500 of 1920 would be 0.78, but X2 was just put at 960, which is 0.5. Unlike the stretch
    // pairs, X1 may equal its partner.
    type(slider(window, "Crop X1"), 1500);
    EXPECT_EQ(in(key).effects[0].crop.x1, 0.5);

    // Move Up on the first row changes nothing.
    const std::vector<EffectState> order = in(key).effects;
    withToolTip(window, QStringLiteral("Move Up"))->click();
    settle();
    EXPECT_EQ(in(key).effects, order);

    addEffect(2);
    addEffect(0);
    EXPECT_EQ(in(key).effects.size(), 4u);
    EXPECT_FALSE(addButton->isEnabled());
    // Triggering the action goes round the disabled button, so this checks the limit in the adding
    // code itself.
    addEffect(0);  // the menu too stops at four
    EXPECT_EQ(in(key).effects.size(), 4u);

    // An unknown type is listed under its text.
    engine().patchInput(key, [](InputState& i) { i.effects[3].type = "Sepia"; });
    settle();
    EXPECT_EQ(list->item(3)->text(), QStringLiteral("Sepia      Effect 4"));
}

}  // namespace
}  // namespace kvn
