// Where full-screen outputs open and what they show, as pure functions over
// rectangles and views.
#include "engine/view_names.h"
#include "outputs/fullscreen_placement.h"

#include <gtest/gtest.h>

namespace kvn {

TEST(FullscreenDisplay, TheSettingNamesADisplayClampedToThoseThereAre)
{
    const struct {
        const char* display;
        int count;
        int expected;
    } cases[] = {
        {"1", 2, 0},    {"2", 2, 1},   {"2", 1, 0},  {"9", 2, 1},        {"0", 2, 0},    {"abc", 2, 0},
        {"2x", 2, 1},   {"None", 2, -1}, {"", 2, -1}, {"1", 0, -1},       {"-1", 2, 0},   {"99999999999", 3, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(displayIndex(c.display, c.count), c.expected) << '"' << c.display << "\" of " << c.count;
}

TEST(FullscreenDisplay, AStoredRectangleKeepsItsPlaceOnTheTargetDisplay)
{
    const QList<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1080)};
    const struct {
        const char* what;
        QRect rect, target, expected;
    } cases[] = {
        {"on display 1, target display 2: same relative place", QRect(100, 50, 640, 360), screens[1],
         QRect(2020, 50, 640, 360)},
        {"already on the target", QRect(2000, 10, 640, 360), screens[1], QRect(2000, 10, 640, 360)},
        {"on no display: the target's corner", QRect(-5000, 9000, 640, 360), screens[1], QRect(1920, 0, 640, 360)},
        {"mostly on the target stays", QRect(1800, 0, 640, 360), screens[1], QRect(1800, 0, 640, 360)},
        {"mostly on display 1 moves", QRect(1700, 0, 400, 300), screens[1], QRect(3620, 0, 400, 300)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(placeOnScreen(c.rect, c.target, screens), c.expected) << c.what;
}

TEST(FullscreenDisplay, ThePrimaryIsAvoidedWhileAnotherDisplayExists)
{
    const auto none = [](int) { return false; };
    EXPECT_EQ(avoidPrimary(0, 2, none), 1);
    EXPECT_EQ(avoidPrimary(0, 1, none), 0) << "the only display";
    EXPECT_EQ(avoidPrimary(2, 3, none), 2) << "not the primary: kept";
    EXPECT_EQ(avoidPrimary(0, 3, [](int d) { return d == 1; }), 2) << "the second is taken";
    EXPECT_EQ(avoidPrimary(0, 3, [](int) { return true; }), 1) << "all taken: the first other";
}

TEST(FullscreenLevels, LevelsApplyOrComposeWithTheViewsRange)
{
    const auto levels = [](int black, int white, int viewBlack = 0, int viewWhite = 255) {
        const ViewKind v = applyLevels(ViewKind{.blackLevel = viewBlack, .whiteLevel = viewWhite}, black, white);
        return std::pair{v.blackLevel, v.whiteLevel};
    };
    EXPECT_EQ(levels(16, 235), std::pair(16, 235));
    EXPECT_EQ(levels(16, 235, 0, 127), std::pair(16, 125)) << "composed";
    EXPECT_EQ(levels(0, 255, 10, 20), std::pair(10, 20)) << "0 and 255 change nothing";
    EXPECT_EQ(levels(-4, 300), std::pair(0, 255));
    EXPECT_EQ(levels(300, 0), std::pair(254, 255)) << "clamped, white above black";
    EXPECT_EQ(levels(100, 50), std::pair(100, 101));
}

TEST(FullscreenClick, TheWindowIsLetterboxedToTheProduction)
{
    EXPECT_EQ(letterboxRect(QSize(1920, 1080), 1920, 1080), QRect(0, 0, 1920, 1080));
    EXPECT_EQ(letterboxRect(QSize(1280, 1024), 1920, 1080), QRect(0, 152, 1280, 720));
    EXPECT_EQ(letterboxRect(QSize(1920, 1080), 1440, 1080), QRect(240, 0, 1440, 1080));
    EXPECT_EQ(letterboxRect(QSize(100, 100), 1920, 0), QRect(0, 50, 100, 0)) << "a zero height counts as 1";
}

TEST(FullscreenPad, KvnFsPadIsAnIntegerWithinEight)
{
    const struct {
        const char* value;
        int expected;
    } cases[] = {{nullptr, 1}, {"", 1}, {"0", 0}, {"-3", -3}, {"99", 8}, {"-99", -8}, {"x", 1}, {"2px", 1}};
    for (const auto& c : cases)
        EXPECT_EQ(surfacePad(c.value), c.expected) << (c.value ? c.value : "unset");
}

}  // namespace kvn
