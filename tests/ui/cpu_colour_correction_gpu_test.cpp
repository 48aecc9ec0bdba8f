// The processor's colour correction against the compositor's process
// program: an Image input of colour swatches, corrected on the GPU and read
// back from the Output, pixel for pixel against applyColourCorrection.
#include "chart_pictures.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "engine/input_list.h"
#include "engine/simulated_frame_clock.h"
#include "model/colour_settings.h"
#include "model/function_call.h"
#include "model/input_source.h"
#include "model/input_state.h"
#include "model/store.h"
#include "render/compositor.h"
#include "ui/colourmatch/chart_correction.h"
#include "ui/colourmatch/cpu_colour_correction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace kvn {
namespace {

// Plays a picture of 144 flat swatches as an Image input through a running Engine and checks that
// the Output read back from the compositor is within 2 levels of applyColourCorrection. The
// fixture cuts the input to the Output once; the test then patches one correction after another
// onto that input, so the cases share the engine, the store and the advancing time. outputWith
// drives frames until a picture satisfies its caller, and largestDifference serves both as that
// condition and as the final verdict.
constexpr int kSwatch = 20;
constexpr int kColumns = 16;
constexpr int kRows = 9;

// Swatch (i, j)'s colour: every level of each channel appears, with black,
// white and the edges of the gamut among them.
QColor swatchColour(int i, int j)
{
    // Numbers the swatches row by row. The odd multipliers keep a level from repeating within a
    // channel over the 144 swatches: (3, 2) gives n = 35 and the colour (15, 220, 238).
    const int n = j * kColumns + i;
    return QColor((n * 37) % 256, (n * 101 + 13) % 256, (255 - n * 59 % 256 + 256) % 256);
}

ColourMatch castMatch()
{
    ColourMatch match;
    match.enabled = true;
    // Each run of three values sums to 1, while the negative ones mix the channels beyond plain
    // blending.
    match.matrix = {0.9, 0.15, -0.05, 0.1, 0.85, 0.05, -0.05, 0.1, 0.95};
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < kCurveEntries; ++k) {
            // The curves are appended one whole channel after another, red first. At k = 16, x is
            // 0.5 and the entries are 0.425, about 0.574 and 0.5.
            const double x = k / 32.0;
            // Red starts below the foot of the inverse transfer (-0.099).
            match.curves.push_back(c == 0 ? -0.2 + 1.25 * x : c == 1 ? std::pow(x, 0.8) : 0.05 + 0.9 * x);
        }
    return match;
}

class CpuColourCorrectionOnGpu : public ::testing::Test {
protected:
    void SetUp() override
    {
        QImage swatches(kSwatch * kColumns, kSwatch * kRows, QImage::Format_RGB32);
        for (int j = 0; j < kRows; ++j)
            for (int i = 0; i < kColumns; ++i)
                for (int y = 0; y < kSwatch; ++y)
                    for (int x = 0; x < kSwatch; ++x)
                        swatches.setPixelColor(i * kSwatch + x, j * kSwatch + y, swatchColour(i, j));
        // PNG is lossless, so the input holds exactly the levels that swatchColour later gives the
        // processor.
        ASSERT_TRUE(swatches.save(dir.filePath("swatches.png")));
        // The same size as the picture, 16 x 20 by 9 x 20, so a swatch has the same pixel position
        // in the Output as in the file.
        store.settings.display.outputSize = "320x180";
        engine = std::make_unique<Engine>(store, std::make_unique<test::SimulatedFrameClock>());
        std::string error;
        ASSERT_TRUE(engine->start(error)) << error;
        InputSource source;
        source.path = dir.filePath("swatches.png").toStdString();
        key = engine->inputList().addInput("Image", source, "Swatches").key;
        engine->execute(makeFunctionCall("Cut", key));
    }
    void TearDown() override { engine->shutdown(); }

    // The Output after the correction is applied, once it shows `ready`.
    QImage outputWith(const ColourCorrection& cc, const std::function<bool(const QImage&)>& ready)
    {
        // Replaces the whole correction, so nothing of the previous case remains.
        engine->patchInput(key, [&](InputState& in) { in.colourCorrection = cc; });
        QImage picture;
        QElapsedTimer waited;
        waited.start();
        // The limit is real time, unlike the simulated `now`. When it runs out, the last picture
        // read is returned, even a null or unready one, and the caller judges it.
        while (waited.elapsed() < 10000) {
            now += 1000.0 / 30;
            engine->tick(now);
            QApplication::processEvents();
            picture = engine->devices().compositor()->readImage(ViewKind{ViewKind::Output}).convertToFormat(QImage::Format_RGB32);
            if (!picture.isNull() && ready(picture))
                break;
        }
        return picture;
    }

    // The largest difference, in levels of 255, between the read-back and the
    // processor's result over every swatch centre.
    int largestDifference(const ColourCorrection& cc, const QImage& picture, std::string& where)
    {
        int largest = 0;
        for (int j = 0; j < kRows; ++j)
            for (int i = 0; i < kColumns; ++i) {
                const QColor in = swatchColour(i, j);
                const ColourTriple want = applyColourCorrection(cc, {in.redF(), in.greenF(), in.blueF()});
                // The centre lies about 10 pixels from the swatch's edges, away from any blending
                // with its neighbours.
                const QColor got = picture.pixelColor(i * kSwatch + kSwatch / 2, j * kSwatch + kSwatch / 2);
                const int wanted[3] = {int(std::lround(want[0] * 255)), int(std::lround(want[1] * 255)),
                                       int(std::lround(want[2] * 255))};
                const int seen[3] = {got.red(), got.green(), got.blue()};
                for (int c = 0; c < 3; ++c)
                    if (std::abs(seen[c] - wanted[c]) > largest) {
                        largest = std::abs(seen[c] - wanted[c]);
                        where = "swatch " + std::to_string(i) + "," + std::to_string(j) + " channel " + std::to_string(c)
                                + ": GPU " + std::to_string(seen[c]) + ", processor " + std::to_string(wanted[c]);
                    }
            }
        return largest;
    }

    // Members are destroyed in reverse order: the engine goes before the store it was built on and
    // the folder holding its picture.
    QTemporaryDir dir;
    Store store;
    std::unique_ptr<Engine> engine;
    std::string key;
    // Carries on from case to case, so the engine's time never runs backwards.
    double now = 1000;
};

TEST_F(CpuColourCorrectionOnGpu, AgreesWithTheProcessProgram)
{
    const auto with = test::correctionWith;
    struct Case {
        const char* what;
        ColourCorrection cc;
    } cases[] = {
        {"neutral", ColourCorrection{}},
        {"lift, gamma and gain", with([](ColourCorrection& c) {
             c.lift = {0.05, -0.02, 0.1};
             c.liftY = 0.03;
             c.gamma = {0.4, -0.3, 0.1};
             c.gammaY = 0.1;
             c.gain = {1.2, 0.9, 1.05};
             c.gainY = 0.95;
         })},
        {"hue", with([](ColourCorrection& c) { c.hue = 40; })},
        {"saturation", with([](ColourCorrection& c) { c.saturation = 0.6; })},
        {"a chart match", with([](ColourCorrection& c) { c.match = castMatch(); })},
        {"a chart match under the wheels", with([](ColourCorrection& c) {
             c.match = castMatch();
             c.gain = {1.1, 1, 0.9};
             c.hue = -25;
             c.saturation = -0.3;
         })},
    };
    for (const Case& c : cases) {
        std::string where;
        // Waiting on the comparison itself passes over pictures still showing the previous case. A
        // real mismatch therefore takes the full ten seconds before it is reported below.
        const QImage picture = outputWith(c.cc, [&](const QImage& p) { return largestDifference(c.cc, p, where) <= 2; });
        ASSERT_FALSE(picture.isNull()) << c.what;
        EXPECT_LE(largestDifference(c.cc, picture, where), 2) << c.what << ": " << where;
    }
}

}  // namespace
}  // namespace kvn
