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
#include "ui/kit/settings_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kvn {
namespace {

QImage filled(const QColor& colour, int width = 160, int height = 90)
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(colour);
    return image;
}

// Rows of grey levels: `rows[i]` fills row i..; a 160 x 90 image whose
// sorted luma has `low` at index 72 and `high` at 14,328.
QImage lumaSpread(int low, int high)
{
    QImage image = filled(QColor(low, low, low));
    for (int y = 1; y < 90; ++y)
        for (int x = 0; x < 160; ++x)
            image.setPixelColor(x, y, y < 45 ? QColor(low, low, low) : QColor(high, high, high));
    return image;
}

TEST(PictureAnalysis, WhiteBalanceScalesEachGainToTheGreyMean)
{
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
        ASSERT_TRUE(gains) << c.colour.name().toStdString();
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR((*gains)[k], c.expected[k], 0.01) << c.colour.name().toStdString() << " channel " << k;
    }
    EXPECT_FALSE(whiteBalance(QImage(), {0, 0, 0}));
}

TEST(PictureAnalysis, AutoStretchPlacesThePercentilesInsideTheStretch)
{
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
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            screen.setPixelColor(x, y, Qt::red);
    EXPECT_EQ(findKeyColour(screen).colour, QStringLiteral("#14C828"));

    // A tie: red (bin 0) before green; the 20-pixel rule; flat and empty.
    QImage tie = filled(Qt::black);
    for (int x = 0; x < 160; ++x) {
        tie.setPixelColor(x, 0, Qt::red);
        tie.setPixelColor(x, 1, Qt::green);
    }
    EXPECT_EQ(findKeyColour(tie).colour, QStringLiteral("#FF0000"));
    QImage few = filled(Qt::black);
    for (int x = 0; x < 20; ++x)
        few.setPixelColor(x, 0, Qt::blue);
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
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 160; ++x)
            image.setPixelColor(x, y, QColor(x < 80 ? 51 : 179, 128, 128));
    ColourCorrection current;
    current.on = false;
    const std::optional<ColourCorrection> out = basicAutoCorrect(image, current);
    ASSERT_TRUE(out);
    const double lo = 51 / 255.0, span = 179 / 255.0 - lo;
    EXPECT_NEAR(out->lift[0], std::round((0 - lo) / span * 1000) / 1000, 1e-9);
    EXPECT_NEAR(out->gain[0], std::round((1 - lo) / span * 1000) / 1000, 1e-9);
    // Flat grey: lo 0.25 (clamped), hi 0.6 (clamped), span 0.35: still stretched.
    EXPECT_NEAR(out->gain[1], std::round((1 - 0.25) / 0.35 * 1000) / 1000, 1e-9);
    EXPECT_TRUE(out->on);
    EXPECT_EQ(out->gammaY, current.gammaY);
    EXPECT_FALSE(basicAutoCorrect(QImage(), current));
}

TEST(PictureAnalysis, PickMapsTheClickAndIgnoresTheLetterbox)
{
    const QRect rect(0, 0, 640, 360);
    EXPECT_EQ(pickedPixel({320, 180}, rect, {1920, 1080}), QPoint(960, 540));
    EXPECT_EQ(pickedPixel({110, 50}, QRect(100, 40, 640, 360), {1920, 1080}), QPoint(30, 30));
    EXPECT_FALSE(pickedPixel({700, 180}, rect, {1920, 1080}));
    QImage half = filled(QColor(0, 255, 0, 128), 4, 4);
    EXPECT_EQ(pixelColourName(half, {1, 1}), QStringLiteral("#00FF00"));
    EXPECT_FALSE(pixelColourName(QImage(), {0, 0}));  // would store "#000000"
}

TEST(ColourWheelMapping, DeadCentreRimAndThreeDecimals)
{
    const Rgb grey{0.1, 0.1, 0.1};
    EXPECT_EQ(wheelValuesAt(0.03, 0.02, 0.5, grey), grey);  // within 4 % of the centre
    EXPECT_EQ(wheelValuesAt(1, 0, 0.5, {0, 0, 0}), (Rgb{0.5, -0.25, -0.25}));
    EXPECT_EQ(wheelValuesAt(3, 0, 0.5, {0, 0, 0}), (Rgb{0.5, -0.25, -0.25}));  // beyond the rim
    for (double v : wheelValuesAt(0.3, 0.7, 1.0, {0.123456, 0, 0}))
        EXPECT_DOUBLE_EQ(v, std::round(v * 1000) / 1000);
    // The puck inverts the mapping inside the rim, and stops at the square.
    const QPointF back = wheelPuck(wheelValuesAt(0.3, -0.4, 1.0, {0, 0, 0}), 1.0);
    EXPECT_NEAR(back.x(), 0.3, 0.005);
    EXPECT_NEAR(back.y(), -0.4, 0.005);
    EXPECT_EQ(wheelPuck({5, -2.5, -2.5}, 0.5), QPointF(1, 0));
}

TEST(MaskMapping, SplitAngleAddsTheCornerTilt)
{
    MaskState split;
    split.shape = "SplitLeft";
    split.radius = 0.6;
    split.angle = 10;
    EXPECT_EQ(shownMaskAngle(split), 55);
    split.angle = 400;
    EXPECT_EQ(shownMaskAngle(split), 180);
    MaskState ellipse = split;
    ellipse.shape = "Ellipse";
    ellipse.angle = 10;
    EXPECT_EQ(shownMaskAngle(ellipse), 10);
    EXPECT_FALSE(isSplitShape("Spli"));
    EXPECT_TRUE(isSplitShape("SplitRight"));
}

TEST(PairClamps, StretchAndLevelEndsStayOneCodeApart)
{
    EXPECT_EQ(lowEnd(250, 200), 199);
    EXPECT_EQ(lowEnd(20, 200), 20);
    EXPECT_EQ(highEnd(10, 20), 21);
    EXPECT_EQ(highEnd(240, 20), 240);
    EXPECT_EQ(cropAxis(1), 1);
    EXPECT_EQ(cropAxis(1920), 1920);
}

}  // namespace
}  // namespace kvn
