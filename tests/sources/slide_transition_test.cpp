// The slide effects drawn at chosen points, the letterbox fit and the slide
// settings an input's params give.
#include "model/input_state.h"
#include "sources/slide_transition.h"
#include "source_test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn::test {
namespace {

QImage plain(QColor colour, int w = 1920, int h = 1080)
{
    QImage image(w, h, QImage::Format_RGBA8888_Premultiplied);
    image.fill(colour);
    return image;
}

// Columns of row `y` whose pixel is (mostly) blue.
int blueColumns(const QImage& image, int y)
{
    int n = 0;
    for (int x = 0; x < image.width(); ++x)
        n += qBlue(image.pixel(x, y)) > 128;
    return n;
}

const QImage kRed = plain(Qt::red);
const QImage kBlue = plain(Qt::blue);

TEST(SlideTransition, DrawsTheEffectsAtChosenPoints)
{
    const QImage wipe = slideTransition(kRed, kBlue, "Wipe", 0.25);
    EXPECT_EQ(blueColumns(wipe, 540), 240) << "eased 0.125 of 1920 columns";
    EXPECT_EQ(qBlue(wipe.pixel(0, 540)), 255);
    EXPECT_EQ(qRed(wipe.pixel(1919, 540)), 255);

    const QImage reverse = slideTransition(kRed, kBlue, "WipeReverse", 0.25);
    EXPECT_EQ(blueColumns(reverse, 540), 240);
    EXPECT_EQ(qBlue(reverse.pixel(1919, 540)), 255);

    const QImage fade = slideTransition(kRed, kBlue, "Fade", 0.25);
    EXPECT_NEAR(qBlue(fade.pixel(960, 540)), 64, 2) << "25 % of the new picture, not eased";
    EXPECT_NEAR(qRed(fade.pixel(960, 540)), 191, 2);

    // At 0.5 (eased 0.5) the doors have each moved a quarter of the width.
    const QImage barn = slideTransition(kRed, kBlue, "BarnDoor", 0.5);
    EXPECT_EQ(blueColumns(barn, 540), 960);
    EXPECT_EQ(qRed(barn.pixel(100, 540)), 255);
    EXPECT_EQ(qBlue(barn.pixel(960, 540)), 255);

    const QImage slide = slideTransition(kRed, kBlue, "Slide", 0.5);
    EXPECT_EQ(qRed(slide.pixel(100, 540)), 255);
    EXPECT_EQ(qBlue(slide.pixel(1800, 540)), 255);

    const QImage vertical = slideTransition(kRed, kBlue, "VerticalWipe", 0.5);
    EXPECT_EQ(qBlue(vertical.pixel(960, 100)), 255);
    EXPECT_EQ(qRed(vertical.pixel(960, 1000)), 255);
}

TEST(SlideTransition, UnknownAndOtherCaseNamesCrossFade)
{
    const QImage fade = slideTransition(kRed, kBlue, "Fade", 0.25);
    for (const char* name : {"fade", "wipe", "Sparkle", ""}) {
        const QImage other = slideTransition(kRed, kBlue, name, 0.25);
        EXPECT_EQ(other.pixel(960, 540), fade.pixel(960, 540)) << name;
        EXPECT_EQ(other.pixel(10, 540), fade.pixel(10, 540)) << name;
    }
}

TEST(SlideTransition, TheEndsOfTheProgress)
{
    EXPECT_EQ(slideTransition(kRed, kBlue, "Cut", 0.1).pixel(960, 540), kBlue.pixel(0, 0));
    EXPECT_EQ(slideTransition(kRed, kBlue, "Wipe", 1.5).pixel(0, 0), kBlue.pixel(0, 0));
    EXPECT_EQ(slideTransition(kRed, kBlue, "Fade", -1).pixel(960, 540), kRed.pixel(0, 0));
    // A smaller old picture stands at the top left of the new one's size.
    const QImage small = plain(Qt::red, 100, 100);
    const QImage mixed = slideTransition(small, kBlue, "Fade", 0);
    EXPECT_EQ(mixed.size(), kBlue.size());
    EXPECT_EQ(qRed(mixed.pixel(50, 50)), 255);
    EXPECT_EQ(mixed.pixel(500, 500), qRgb(0, 0, 0));
}

TEST(SlideTransition, FitsPicturesInsideOnTheBackground)
{
    const QImage tall = fitImage(plain(Qt::green, 100, 200), 1920, 1080, Qt::black);
    EXPECT_EQ(tall.size(), QSize(1920, 1080));
    EXPECT_EQ(tall.format(), QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(tall.pixel(100, 540), qRgb(0, 0, 0)) << "pillar-boxed";
    EXPECT_EQ(qGreen(tall.pixel(960, 540)), 255);
    EXPECT_EQ(fitImage(QImage(), 64, 36, Qt::black).pixel(10, 10), qRgb(0, 0, 0));
}

TEST(SlideTransition, EffectNamesInMenuOrder)
{
    const QList<QString>& names = slideEffectNames();
    EXPECT_EQ(&names, &slideEffectNames());
    EXPECT_EQ(names, (QList<QString>{"Cut", "Fade", "Zoom", "CrossZoom", "Slide", "SlideReverse", "VerticalSlide",
                                     "VerticalSlideReverse", "Wipe", "WipeReverse", "VerticalWipe", "Fly",
                                     "BarnDoor"}));
}

TEST(SlideSettings, ReadFromTheParamsWithinLimits)
{
    struct Case {
        const char* type;
        const char* params;
        double seconds;
        const char* effect;
        double effectMs;
    } cases[] = {
        {"Photos", "null", 0, "Fade", 1000},
        {"PowerPoint", "null", 0, "Cut", 1000},
        {"Photos", R"({"slideSeconds": 3, "slideEffect": "Wipe", "slideEffectMs": 500})", 3, "Wipe", 500},
        {"Photos", R"({"slideEffectMs": 20000})", 0, "Fade", 10000},
        {"Photos", R"({"slideEffectMs": -5})", 0, "Fade", 0},
        {"Photos", R"({"slideSeconds": -3})", 0, "Fade", 1000},
        {"Photos", R"({"slideSeconds": "x", "slideEffect": 4})", 0, "Fade", 1000},
    };
    for (const Case& c : cases) {
        InputState input = makeInput(c.type);
        const Json params = Json::parse(c.params);
        if (!params.is_null())
            input.source.params = JsonValue(params);
        const SlideSettings s = slideDefaults(input);
        EXPECT_EQ(s.seconds, c.seconds) << c.params;
        EXPECT_EQ(s.effect, c.effect) << c.params;
        EXPECT_EQ(s.effectMs, c.effectMs) << c.params;
    }
}

}  // namespace
}  // namespace kvn::test
