// The audio controls of the widget kit: the fader scale and its texts, the
// fader's handle, wheel and model following, the balance detent, and the
// level meter's zones, peak and clip holds on an injected clock.
#include "ui/kit/audio_controls.h"
#include "ui/kit/level_scale.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kvn {
namespace {

// Checks the scale functions against tables and the widgets at sizes whose pixel positions can be
// worked out by hand. Events are sent straight to the fader and the balance, whose value and
// valueChanged signal are then read. The meter is painted into an image and judged by single
// pixels. Its level and clock come from local variables of the test, so time moves when the test
// advances it, and a level counts once the meter has been painted with it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(FaderScale, TextsAndBounds)
{
    // The gain is the fourth power of position / 100: 60 gives 0.6^4 = 0.1296, shown as 13% and
    // -17.7 dB. Positions outside 0 to 100 are clamped, and NaN reads as 0.
    const std::pair<double, const char*> faders[] = {
        {100, "100%   0.0 dB"}, {60, "13%   -17.7 dB"}, {0, "0%   -inf dB"},     {-5, "0%   -inf dB"},
        {50, "6.3%   -24.1 dB"}, {kNaN, "0%   -inf dB"}, {1e30, "100%   0.0 dB"},
    };
    for (const auto& [position, text] : faders)
        EXPECT_EQ(faderText(position), QString::fromLatin1(text)) << position;

    const std::pair<double, const char*> balances[] = {
        {0, "Balance   C"},      {0.004, "Balance   C"}, {-0.35, "Balance   L 35"},
        {1, "Balance   R 100"}, {kNaN, "Balance   C"},  {-1e30, "Balance   L 100"},
    };
    for (const auto& [balance, text] : balances)
        EXPECT_EQ(balanceText(balance), QString::fromLatin1(text)) << balance;

    EXPECT_DOUBLE_EQ(faderPosForGain(1), 1);
    // The inverse is the fourth root, here on a scale of 0 to 1: 0.0625 gives 0.5. Gains above 1
    // stop at the top.
    EXPECT_DOUBLE_EQ(faderPosForGain(0.0625), 0.5);
    EXPECT_DOUBLE_EQ(faderPosForGain(4), 1);
    for (double bad : {0.0, -1.0, kNaN})
        EXPECT_EQ(faderPosForGain(bad), 0) << bad;
    EXPECT_EQ(levelDbText(0.00001), "-inf");
    EXPECT_EQ(levelDbText(std::pow(10.0, -18.0 / 20)), "-18.0");

    // Converting a double that does not fit an int is undefined in C++, so these functions
    // saturate at the limits, turn NaN into 0 and otherwise cut towards zero.
    EXPECT_EQ(boundedInt(kNaN), 0);
    EXPECT_EQ(boundedInt(1e30), std::numeric_limits<int>::max());
    EXPECT_EQ(boundedInt(-kInf), std::numeric_limits<int>::min());
    EXPECT_EQ(boundedInt64(1e300), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(boundedInt(-2.7), -2);
}

TEST(VFaderWidget, HandleWheelDoubleClickAndModel)
{
    VFader fader;
    fader.resize(30, 112);  // track 100 px; the handle's centre line at value 100 is y 6
    QSignalSpy changed(&fader, &VFader::valueChanged);

    QTest::mousePress(&fader, Qt::LeftButton, {}, QPoint(15, 20));  // 14 px below the handle: not grabbed
    QTest::mouseMove(&fader, QPoint(15, 56));
    QTest::mouseRelease(&fader, Qt::LeftButton, {}, QPoint(15, 56));
    EXPECT_EQ(fader.value(), 100);

    QTest::mousePress(&fader, Qt::LeftButton, {}, QPoint(15, 8));  // on the handle, 2 px below its centre
    // Built by hand so that the left button is stated as held. The grab offset is kept: pressed 2
    // px below its centre, the handle stays 2 px above the pointer.
    QMouseEvent move(QEvent::MouseMove, QPointF(15, 58), QPointF(15, 58), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&fader, &move);
    QTest::mouseRelease(&fader, Qt::LeftButton, {}, QPoint(15, 58));
    EXPECT_DOUBLE_EQ(fader.value(), 50);  // c = (58 - 2 - 6) / 100
    // One signal in total, so the drag that missed the handle emitted nothing.
    ASSERT_EQ(changed.count(), 1);

    // An angle delta of 15 is an eighth of a 120 notch and adds 2.
    QWheelEvent up(QPointF(15, 50), QPointF(15, 50), {}, QPoint(0, 15), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(&fader, &up);
    EXPECT_DOUBLE_EQ(fader.value(), 52);
    fader.wheelEnabled = false;
    QApplication::sendEvent(&fader, &up);
    EXPECT_DOUBLE_EQ(fader.value(), 52);
    EXPECT_FALSE(up.isAccepted());  // on to the parent

    QTest::mouseDClick(&fader, Qt::LeftButton, {}, QPoint(29, 50));  // away from the centre column
    EXPECT_DOUBLE_EQ(fader.value(), 52);
    QTest::mouseDClick(&fader, Qt::LeftButton, {}, QPoint(15, 50));
    EXPECT_DOUBLE_EQ(fader.value(), 100);

    const int before = changed.count();
    fader.setValue(150);
    EXPECT_DOUBLE_EQ(fader.value(), 100);
    fader.setValue(kNaN);
    EXPECT_DOUBLE_EQ(fader.value(), 0);
    EXPECT_EQ(changed.count(), before);  // following the model is silent
}

TEST(HBalanceWidget, SnapsToTheCentre)
{
    HBalance balance;
    balance.resize(109, 12);  // v = 2 (x - 4) / 100 - 1
    QSignalSpy changed(&balance, &HBalance::valueChanged);
    QTest::mousePress(&balance, Qt::LeftButton, {}, QPoint(55, 6));  // 0.02: inside the detent
    EXPECT_EQ(balance.value, 0.0);
    EXPECT_EQ(balanceText(balance.value), "Balance   C");
    QTest::mousePress(&balance, Qt::LeftButton, {}, QPoint(21, 6));
    EXPECT_DOUBLE_EQ(balance.value, -0.66);
    EXPECT_EQ(changed.count(), 2);
}

// The colour of the meter's left bar at row y.
QRgb barPixel(Meter& meter, int y)
{
    // The blue ground tells rows the meter left unpainted from rows it painted black; the mask
    // below drops the alpha.
    QImage image(meter.size(), QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QPainter painter(&image);
    meter.paintBars(painter);
    painter.end();
    return image.pixel((meter.width() - 9) / 2, y) & 0xFFFFFF;
}

TEST(MeterWidget, ZonesPeakAndClipHold)
{
    StereoLevel level;
    std::int64_t now = 1'000'000;
    Meter meter([&] { return level; });
    meter.clock = [&] { return now; };
    meter.resize(9, 100);

    level = {1.0f, 1.0f};  // full scale: every zone, red to the top
    // These calls also let the meter see the full level. Nothing else paints it before the level
    // drops, and the cap checked below depends on that.
    EXPECT_EQ(barPixel(meter, 0), 0xFF0000u);
    EXPECT_EQ(barPixel(meter, 99), 0x008000u);
    level = {0.125f, 0.125f};  // -18 dB: lit to 59 % of the height
    now += 100;
    EXPECT_EQ(barPixel(meter, 1), 0xFF0000u) << "the red cap holds";
    EXPECT_EQ(barPixel(meter, 30), 0x000000u);
    EXPECT_EQ(barPixel(meter, 40), 0x000000u);
    // 59 of the 100 rows are lit, counted from the bottom, so the bar starts at row 41 and row 40
    // stays dark.
    EXPECT_EQ(barPixel(meter, 41), 0x00C000u);
    EXPECT_EQ(barPixel(meter, 64), 0x00C000u);
    EXPECT_EQ(barPixel(meter, 66), 0x008000u);
    // The clock is now 2100 ms past the full-scale reading.
    now += 2000;
    EXPECT_EQ(barPixel(meter, 0), 0x000000u) << "the cap is gone after 2 s";
    EXPECT_TRUE(meter.levelText(level).endsWith("Peak (last 2 s)   L -18.1 dB   R -18.1 dB"))
        << meter.levelText(level).toStdString();

    meter.altColours = [] { return true; };
    EXPECT_EQ(barPixel(meter, 50), 0x00C0C0u);
    for (float bad : {0.0f, std::numeric_limits<float>::quiet_NaN()}) {
        level = {bad, bad};
        EXPECT_EQ(barPixel(meter, 99), 0x000000u) << bad;
    }
    level = {1e30f, 1e30f};
    EXPECT_EQ(barPixel(meter, 2), 0xFF0000u) << "the top zone is red in both columns";

    Meter silent({});
    EXPECT_EQ(silent.levelText({}), "Level   L -inf dB   R -inf dB\nPeak (last 2 s)   L -inf dB   R -inf dB");
}

}  // namespace
}  // namespace kvn
