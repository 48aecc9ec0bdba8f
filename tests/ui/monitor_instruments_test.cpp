// What the monitors panel draws and reads besides the pictures: the
// transport row's times and seeking, the centre meter's mode, the guides and
// the alert banner, the scope images, the card overlay's texts and badges,
// and the page points of a Browser input under the pointer.
#include "engine/engine.h"
#include "engine/input_list.h"
#include "engine/simulated_frame_clock.h"
#include "model/layer_settings.h"
#include "model/store.h"
#include "ui/kit/buttons.h"
#include "ui/main/browser_forwarder.h"
#include "ui/main/card_overlay.h"
#include "ui/main/master_meter.h"
#include "ui/main/monitor_painters.h"
#include "ui/main/transport_bar.h"
#include "ui/main/video_scopes.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <limits>
#include <vector>

namespace kvn {
namespace {

// Compares texts, seek targets, rectangles and single pixels with numbers that can be worked out
// by hand. Most tests call functions that need no engine, while PanelPartsTest adds a store and an
// engine for the widgets that follow the show. There a test changes the store first and then calls
// refresh() on a transport bar that already exists; the meters' labels and tips are read again
// without such a call. Positions and durations are doubles in milliseconds, and NaN, infinity and
// negative values count as possible input that must still give a readable text.
constexpr double kMonitorNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinite = std::numeric_limits<double>::infinity();

TEST(TransportTimes, PositionDurationAndRemaining)
{
    // The text is position / duration / remaining, where remaining runs to the mark out only if
    // that lies above 0 and within the duration: 90 s minus 30 s gives 00:01:00 in the first row.
    struct Case {
        double position, duration, markOut;
        int index, items;
        const char* text;
    };
    // NaN reads as 0 for a position or a duration. A negative position is displayed as 0 but still
    // counts for the remaining time: 60 s minus -4 s gives 00:01:04. Index 2 of 10 items shows as
    // 3/10, counted from one, and index -1 adds no prefix. An infinite duration stops at the
    // largest signed 64-bit number of seconds, 9223372036854775807, which is 2562047788015215
    // hours, 30 minutes and 7 seconds.
    const Case cases[] = {
        {30'000, 120'000, 90'000, -1, 0, "00:00:30 / 00:02:00 / 00:01:00"},
        {30'000, 120'000, 0, -1, 0, "00:00:30 / 00:02:00 / 00:01:30"},       // mark out 0: to the end
        {30'000, 120'000, 500'000, -1, 0, "00:00:30 / 00:02:00 / 00:01:30"}, // past the end: to the end
        {130'000, 120'000, -1, -1, 0, "00:02:10 / 00:02:00 / 00:00:00"},     // past the end
        {5'000, 0, -1, -1, 0, "00:00:05"},                                   // no duration: no parts
        {-4'000, 60'000, -1, -1, 0, "00:00:00 / 00:01:00 / 00:01:04"},
        {1'000, 60'000, -1, 2, 10, "3/10  00:00:01 / 00:01:00 / 00:00:59"},
        {kMonitorNaN, kMonitorNaN, kMonitorNaN, -1, 0, "00:00:00"},
        {kMonitorNaN, 60'000, kMonitorNaN, -1, 0, "00:00:00 / 00:01:00 / 00:01:00"},
        {0, kInfinite, -1, -1, 0, "00:00:00 / 2562047788015215:30:07 / 2562047788015215:30:07"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(transportTimeText(c.position, c.duration, c.markOut, c.index, c.items), QString::fromLatin1(c.text))
            << c.position << " " << c.duration << " " << c.markOut;
    // Hours grow past two digits and do not wrap into days: 360,000,000 ms are exactly 100 hours.
    EXPECT_EQ(formatTime(360'000'000), "100:00:00");
    EXPECT_EQ(formatTime(1e300), "2562047788015215:30:07");
}

TEST(PositionBarWidget, WheelStepsOneFrameOrTen)
{
    PositionBar bar;
    bar.resize(212, 20);
    std::vector<double> seeks;
    bar.seek = [&](double ms) { seeks.push_back(ms); };
    bar.setValues(1000, 2000, -1, -1);
    // The first rate wins while it is usable: 25 frames a second make a step of 1000 / 25 = 40 ms,
    // and the 30 is only the fallback.
    bar.setFrameRate(25, 30);
    // Sends one vertical wheel event straight to the bar and returns whether the bar accepted it.
    // An ignored event is what lets a parent widget scroll instead.
    auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(50, 10), QPointF(50, 10), {}, QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&bar, &event);
        return event.isAccepted();
    };
    wheel(120, Qt::NoModifier);
    wheel(3, Qt::NoModifier);  // any size of delta is one notch
    wheel(-120, Qt::ShiftModifier);
    // Each step starts from the bar's own last target, though the seek callback here never sets a
    // new position: 1000 + 40, then 1040 + 40, then 1080 minus ten frames of 40 ms.
    EXPECT_EQ(seeks, (std::vector<double>{1040, 1080, 680}));
    // Ten frames from 1990 would reach 2390, so the target is held at the duration.
    bar.setValues(1990, 2000, -1, -1);
    wheel(120, Qt::ShiftModifier);
    EXPECT_EQ(seeks.back(), 2000) << "never past the duration";

    // Without a usable first rate the second one counts, and a rate under 1 is treated as 1: 0.5
    // frames a second gives 1000 ms, not 2000. Two NaN rates end at the same 1000 ms, so the step
    // is always finite.
    const std::tuple<double, double, double> rates[] = {{0, 0.5, 1000}, {0, 25, 40}, {50, 25, 20}, {kMonitorNaN, kMonitorNaN, 1000}};
    for (const auto& [fps, production, step] : rates) {
        bar.setFrameRate(fps, production);
        EXPECT_DOUBLE_EQ(bar.frameStep, step) << fps << " " << production;
    }

    bar.setReadOnly(true);
    EXPECT_FALSE(wheel(120, Qt::NoModifier)) << "a read-only bar hands the wheel on";
    EXPECT_EQ(bar.cursor().shape(), Qt::ArrowCursor);
    bar.setReadOnly(false);
    bar.setValues(0, 0, -1, -1);
    EXPECT_FALSE(wheel(120, Qt::NoModifier)) << "no duration, no seeking";

    bar.setValues(500, 1000, -1, -1);
    // Emptying the list first makes the count of 1 mean that a press and release together seek
    // once. The bar is 212 px wide, so x = 106 is its centre, and half of 1000 ms is 500.
    seeks.clear();
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(106, 10));  // the track's middle
    ASSERT_EQ(seeks.size(), 1u);
    EXPECT_DOUBLE_EQ(seeks[0], 500);
}

// Starts each test from a show with no inputs and nothing in preview or output, whatever a new
// Store holds. store is declared before engine because the engine is given a reference to it:
// members are destroyed in reverse order, so the engine goes first.
class PanelPartsTest : public ::testing::Test {
protected:
    PanelPartsTest()
    {
        store.state.inputs.clear();
        store.state.preview.reset();
        store.state.active.reset();
        engine = std::make_unique<Engine>(store, std::make_unique<test::SimulatedFrameClock>());
    }

    // Adds through the engine's input list, not by writing to the store. The callers copy the key
    // at once and do not hold on to the reference while the list changes.
    InputState& addInput(const std::string& type)
    {
        InputState& input = engine->inputList().addInput(type, InputSource{}, "");
        return input;
    }

    Store store;
    std::unique_ptr<Engine> engine;
};

TEST_F(PanelPartsTest, TransportRowFollowsTheMonitorsInput)
{
    const std::string video = addInput("Video").key;
    const std::string list = addInput("List").key;
    store.patch(
        [&](ProductionState& show) {
            show.preview = video;
            show.active = list;
            // Both inputs get the same times, so the two rows can differ only through the input's
            // type and its list items.
            for (InputState& input : show.inputs) {
                input.position = 30'000;
                input.duration = 120'000;
                input.markOut = 90'000;
            }
            // The List was added second, hence index 1. With four items and selectedIndex 1 its
            // row begins with 2/4.
            show.inputs[1].list = ListState{};
            show.inputs[1].list->items.edit().resize(4);
            show.inputs[1].selectedIndex = 1;
        },
        true);
    TransportBar preview(false, nullptr, *engine);
    TransportBar output(true, nullptr, *engine);
    EXPECT_EQ(preview.timeLabel->text(), "00:00:30 / 00:02:00 / 00:01:00");
    EXPECT_EQ(output.timeLabel->text(), "2/4  00:00:30 / 00:02:00 / 00:01:00");
    EXPECT_EQ(output.key, list);
    // isHidden() is asked instead of isVisible() because the rows are never shown, and a child of
    // an unshown window is not visible whatever its own state.
    EXPECT_FALSE(output.playButton->isHidden());
    EXPECT_FALSE(output.nextButton->isHidden());
    EXPECT_TRUE(preview.nextButton->isHidden()) << "a Video input has no items";

    // With the option off, the output row loses its buttons but keeps the position bar, which then
    // only displays and no longer seeks.
    store.patchSettings([](AppSettings& settings) { settings.options.videoControlsUnderOutput = false; });
    output.refresh();
    EXPECT_TRUE(output.playButton->isHidden());
    EXPECT_TRUE(output.restartButton->isHidden());
    EXPECT_TRUE(output.nextButton->isHidden());
    EXPECT_FALSE(output.bar->isHidden());
    EXPECT_TRUE(output.bar->readOnly);

    store.patch([&](ProductionState& show) { show.preview = addInput("Colour").key; }, true);
    // Going from a Video to a Colour input has to clear the key as well; a key left over would
    // keep the row tied to the earlier video.
    preview.refresh();
    EXPECT_TRUE(preview.bar->isHidden()) << "a colour has no transport";
    EXPECT_TRUE(preview.key.empty());
}

TEST_F(PanelPartsTest, CentreMeterModeAndItsTip)
{
    // Only known mode names count. An unknown name, a number in place of a name, a "monitors"
    // entry that is no object and a missing entry all fall back to Preview.
    const std::pair<const char*, const char*> modes[] = {
        {R"({"monitors":{"centreMeter":"Solo"}})", "Solo"},
        {R"({"monitors":{"centreMeter":"Off"}})", "Off"},
        {R"({"monitors":{"centreMeter":"Headphones"}})", "Preview"},
        {R"({"monitors":"Solo"})", "Preview"},
        {R"({"monitors":{"centreMeter":7}})", "Preview"},
        {R"({})", "Preview"},
    };
    for (const auto& [ext, mode] : modes) {
        store.patchSettings([&](AppSettings& settings) { settings.ext = parseJson(ext); });
        EXPECT_EQ(centreMeterMode(store.settings), mode) << ext;
    }
    // Here "monitors" holds an array, which cannot take a named entry, so setting the mode has to
    // replace it with an object.
    store.patchSettings([&](AppSettings& settings) { settings.ext = parseJson(R"({"monitors":[1,2]})"); });
    setCentreMeterMode(store, "Solo");
    EXPECT_EQ(store.settings.ext.get().dump(), R"({"monitors":{"centreMeter":"Solo"}})");

    MasterMeter master(nullptr, MasterMeter::Kind::Master, *engine);
    MasterMeter centre(nullptr, MasterMeter::Kind::Centre, *engine);
    // With no sound both channels read -inf dB. The centre meter's tip already names Solo, the
    // mode stored just above.
    EXPECT_EQ(master.toolTipText(), "Master   L -inf dB   R -inf dB");
    EXPECT_EQ(centre.toolTipText(), "Solo (headphones)   L -inf dB   R -inf dB\nRight-click: Preview or Solo");
    setCentreMeterMode(store, "Preview");
    EXPECT_EQ(centre.levels().label, "Preview");
    store.patch([&](ProductionState& show) { show.audio.master.muted = true; }, true);
    EXPECT_EQ(master.toolTipText(), "Master   L -inf dB   R -inf dB   (muted)");
    const std::string key = addInput("Colour").key;
    store.patch([&](ProductionState& show) { show.preview = key; }, true);
    // The label goes from plain "Preview" to the input's number and title once something is in
    // preview; the number counts from one, so inputs[0] is 1.
    EXPECT_EQ(centre.levels().label, "Preview: 1 " + QString::fromStdString(store.state.inputs[0].title));

    // Bars 5 px wide with a 1 px gap at 11 px; 2 px at 5 px; black without sound.
    for (const auto& [width, bar] : {std::pair{11, 5}, std::pair{5, 2}}) {
        master.resize(width, 60);
        QImage image(master.size(), QImage::Format_ARGB32);
        // Blue stands for "not painted": the gap between the two bars must let it through, so the
        // meter may not fill its whole background. For a width of 11 the bars cover pixels 0 to 4
        // and 6 to 10, and pixel 5 stays blue. The mask on the reads below drops the alpha byte.
        image.fill(Qt::blue);
        QPainter painter(&image);
        master.paintMeter(painter);
        painter.end();
        EXPECT_EQ(image.pixel(bar - 1, 30) & 0xFFFFFF, 0u) << width;
        EXPECT_EQ(image.pixel(bar, 30) & 0xFFFFFF, 0x0000FFu) << width;
        EXPECT_EQ(image.pixel(bar + 1, 30) & 0xFFFFFF, 0u) << width;
    }
}

TEST(Guides, GridLinesAndBanner)
{
    struct Case {
        const char* mode;
        std::size_t columns, rows;
    };
    // GRID n normally cuts each side into n parts, which takes n - 1 lines, up to n = 64. 16 and
    // 32 instead give the number of cells in the whole grid: 4 by 4 needs 3 and 3 lines, 8 by 4
    // needs 7 and 3. Numbers outside 1 to 64, one too large for 32 bits, and text without a number
    // give no lines.
    const Case cases[] = {
        {"GRID 3", 2, 2},        {"GRID 4", 3, 3},   {"GRID 8 16:9", 7, 4}, {"GRID 16", 3, 3},
        {"GRID 32", 7, 3},       {"GRID 64", 63, 63}, {"GRID 65", 0, 0},     {"GRID 0", 0, 0},
        {"GRID -3", 0, 0},       {"GRID 99999999999", 0, 0}, {"GRID", 0, 0}, {"GRID x", 0, 0},
        {"SMPTE/EBU", 0, 0},
    };
    for (const Case& c : cases) {
        const GridLines grid = gridLines(QString::fromLatin1(c.mode));
        EXPECT_EQ(grid.columns.size(), c.columns) << c.mode;
        EXPECT_EQ(grid.rows.size(), c.rows) << c.mode;
    }
    EXPECT_DOUBLE_EQ(gridLines("GRID 3").columns[0], 1.0 / 3);
    // Eight square cells across a 16:9 picture leave room for 8 / (16 / 9) = 4.5 rows. The lines
    // lie at multiples of 1 / 4.5, and the fourth, at about 0.889, is the last inside the picture.
    EXPECT_DOUBLE_EQ(gridLines("GRID 8 16:9").rows[3], 4 / 4.5);

    // The banner takes the middle 80 percent of the width, here 128 of 160 with 16 on either side,
    // and starts 6 px below the top. The second rectangle begins at (10, 20) and shows that this
    // offset is added: 10 + 100 and 20 + 6.
    EXPECT_EQ(alertBanner(QRect(0, 0, 160, 120)).rect, QRect(16, 6, 128, 18));
    EXPECT_EQ(alertBanner(QRect(0, 0, 160, 120)).fontPixels, 12);
    EXPECT_EQ(alertBanner(QRect(10, 20, 1000, 600)).rect, QRect(110, 26, 800, 34));
    EXPECT_EQ(alertBanner(QRect(10, 20, 1000, 600)).fontPixels, 22);

    // The safe frames, the cross and the dashed 4:3 frame, drawn where the fractions say.
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    paintSafeArea(painter, QRectF(0, 0, 200, 100), "SMPTE/EBU with 4:3");
    // An empty mode must draw nothing, so this second call may not disturb the lines already
    // there.
    paintSafeArea(painter, QRectF(0, 0, 200, 100), "");
    painter.end();
    EXPECT_GT(qGray(image.pixel(100, 5)), 150) << "the action-safe frame";
    EXPECT_GT(qGray(image.pixel(100, 10)), 150) << "the title-safe frame";
    EXPECT_GT(qGray(image.pixel(100, 49)), 150) << "the centre cross";
    // Row 30 lies between the title-safe line and the centre cross, so a black pixel shows that
    // the frames are outlines and the cross is short.
    EXPECT_EQ(qGray(image.pixel(100, 30)), 0);
}

// Builds a 320 by 180 picture of one opaque colour, with 1280 bytes a line (320 pixels of 4
// bytes), and renders it. The picture is handed over as a bare pointer into a local buffer, which
// is valid only until this function returns.
QImage scopeOf(QRgb colour, const char* mode)
{
    std::vector<std::uint8_t> rgba(std::size_t(320) * 180 * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = std::uint8_t(qRed(colour));
        rgba[i + 1] = std::uint8_t(qGreen(colour));
        rgba[i + 2] = std::uint8_t(qBlue(colour));
        rgba[i + 3] = 255;
    }
    return renderScopes(QString::fromLatin1(mode), RgbaPicture{rgba.data(), 320, 180, 1280});
}

TEST(ScopeImages, LitCellsOfPlainPictures)
{
    // The waveform has one row for each of the 256 levels, with the brightest at the top: level 0
    // falls on row 255 and level 255 on row 0. A plain picture therefore lights a single row.
    const QImage black = scopeOf(qRgb(0, 0, 0), "Waveform Y");
    ASSERT_EQ(black.size(), QSize(320, 256));
    EXPECT_EQ(black.pixel(100, 255), qRgb(255, 255, 255)) << "black: the bottom row at full brightness";
    EXPECT_EQ(qAlpha(black.pixel(100, 100)), 235) << "elsewhere translucent black";
    EXPECT_EQ(scopeOf(qRgb(255, 255, 255), "Waveform Y + Preview").pixel(100, 0), qRgb(255, 255, 255));

    // Rows 0 and 255 carry graticule lines too, which lighten what lies under them.
    const QImage parade = scopeOf(qRgb(255, 0, 0), "Parade RGB");
    // Accepts a pixel whose chosen channel is 255 while the other two are equal and no more than
    // 130. Exact colours would fail on rows that a graticule line has lightened: (255, 85, 85) and
    // (255, 120, 120) both pass as red, while (255, 85, 90) does not.
    auto dominant = [](QRgb pixel, int channel) {
        const int values[3] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
        for (int c = 0; c < 3; ++c)
            if (values[c] != (c == channel ? 255 : values[(channel + 1) % 3]) || (c != channel && values[c] > 130))
                return false;
        return true;
    };
    // The parade gives each channel a third of the 320 px, so x = 50, 150 and 260 fall into red,
    // green and blue.
    EXPECT_TRUE(dominant(parade.pixel(50, 0), 0)) << "red at the top of the left third";
    EXPECT_TRUE(dominant(parade.pixel(150, 255), 1)) << "no green: the bottom of the middle third";
    EXPECT_TRUE(dominant(parade.pixel(260, 255), 2));
    EXPECT_EQ(qAlpha(parade.pixel(150, 100)), 235);
    EXPECT_EQ(qAlpha(parade.pixel(50, 200)), 235) << "nothing between";

    const QImage vector = scopeOf(qRgb(128, 128, 128), "Vectorscope");
    ASSERT_EQ(vector.size(), QSize(256, 256));
    // Grey has no colour difference and lands in the centre. Columns count up from 128, and rows
    // count down from 127 as the other difference grows, so 36 steps up is row 91.
    EXPECT_TRUE(dominant(vector.pixel(128, 127), 1)) << "grey: one cell, green, under the centre line";
    EXPECT_EQ(qAlpha(vector.pixel(100, 60)), 235);
    // Away from the graticule: exact, and the shifts round toward minus infinity (u -10.2 is 117, not 118).
    EXPECT_EQ(scopeOf(qRgb(200, 128, 124), "Vectorscope").pixel(117, 91), qRgb(85, 255, 85));
    // The two scopes stand side by side with an 8 px gap: 256 + 8 + 320 = 584.
    EXPECT_EQ(scopeOf(qRgb(128, 128, 128), "Vectorscope + Waveform Y").size(), QSize(584, 256));
    EXPECT_TRUE(scopeOf(0, "None").isNull());
    EXPECT_TRUE(scopeOf(0, "").isNull());
    EXPECT_EQ(scopeOf(0, "Foo").size(), QSize(320, 256)) << "an unknown mode reads as the luma waveform";
    // The array holds 8 bytes, but a line of 320 pixels needs 1280. The line length has to be
    // checked before any pixel is read, or the read would run past the end of the array.
    const std::uint8_t few[8] = {};
    const QImage shortRead = renderScopes("Waveform Y", RgbaPicture{few, 320, 180, 8});  // lines shorter than the width
    EXPECT_EQ(qAlpha(shortRead.pixel(100, 254)), 235) << "a short read-back counts nothing";
}

TEST(CardOverlay, TextsAndBadgePlaces)
{
    // Follows the same mark-out rule as the transport row: 40 s minus 10 s leaves 30 s, but a mark
    // at 90 s lies past the 60 s duration, so 50 s are left. 3,725,000 ms are 1 hour, 2 minutes
    // and 5 seconds.
    EXPECT_EQ(cardRemainingText(0, 3'725'000, -1), "01:02:05");
    EXPECT_EQ(cardRemainingText(0, 360'000'000, 0), "100:00:00");
    EXPECT_EQ(cardRemainingText(10'000, 60'000, 40'000), "00:00:30");
    EXPECT_EQ(cardRemainingText(10'000, 60'000, 90'000), "00:00:50");
    EXPECT_EQ(cardRemainingText(90'000, 60'000, -1), "00:00:00");
    EXPECT_EQ(cardRemainingText(kMonitorNaN, kMonitorNaN, kMonitorNaN), "00:00:00");
    EXPECT_EQ(cardRemainingText(0, 1e30, 1e30), "2562047788015215:30:07");
    // The index wraps in both directions: -1 of 5 becomes 4, shown here plus one as 5, and 7 of 5
    // becomes 2.
    EXPECT_EQ(cardSlideIndex(-1, 5) + 1, 5);
    EXPECT_EQ(cardSlideIndex(7, 5), 2);

    // The widths further down are measured with these same two fonts. Measuring with others would
    // put the chosen card widths on the wrong side of the points where the layout changes.
    QFont badgeFont = QApplication::font();
    badgeFont.setPixelSize(10);
    badgeFont.setBold(true);
    QFont timecodeFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    timecodeFont.setPixelSize(10);
    timecodeFont.setBold(true);
    InputTileBadges::Info info;
    info.camRec = true;
    const BadgeLayout alone = badgeLayout(QRect(0, 0, 208, 117), info, 3, 3, badgeFont, timecodeFont);
    EXPECT_EQ(alone.label, "CAM REC");
    EXPECT_FALSE(alone.timecode.isValid());
    info.timecode = "10:00:00:00";
    const BadgeLayout wide = badgeLayout(QRect(0, 0, 400, 117), info, 3, 3, badgeFont, timecodeFont);
    EXPECT_EQ(wide.label, "CAM REC");
    EXPECT_EQ(wide.timecode.top(), 3);
    // Narrow enough that "CAM REC" would touch the timecode, not "REC".
    const int c = QFontMetrics(timecodeFont).horizontalAdvance("00:00:00:00");
    const int rec = QFontMetrics(badgeFont).horizontalAdvance("REC");
    const int camRec = QFontMetrics(badgeFont).horizontalAdvance("CAM REC");
    // Averaging the two label widths puts the card halfway between the width that "REC" needs and
    // the one "CAM REC" needs, so the result does not hang on a single pixel of font metrics.
    const int shortening = 3 + c + 3 + 8 + 3 + (rec + camRec) / 2 + 14;
    const BadgeLayout shortened = badgeLayout(QRect(0, 0, shortening, 117), info, 3, 3, badgeFont, timecodeFont);
    EXPECT_EQ(shortened.label, "REC");
    EXPECT_EQ(shortened.timecode.top(), 3);
    // With only 20 px beyond the timecode not even the short label fits beside it. Shortening
    // comes first and moving second: the label stays "REC" and the timecode drops from 3 to 19.
    const BadgeLayout moved = badgeLayout(QRect(0, 0, c + 20, 117), info, 3, 3, badgeFont, timecodeFont);
    EXPECT_EQ(moved.label, "REC");
    EXPECT_EQ(moved.timecode.top(), 19) << "the timecode goes to the second line";
}

TEST(BrowserPages, PagePointsUnderThePointer)
{
    Position plain;
    const QSize hd(1920, 1080);
    // Takes a pointer position as fractions of the picture and returns fractions of the page. If
    // page and picture have the same shape and the position is the default, the two are equal.
    EXPECT_EQ(browserPagePoint({0.25, 0.75}, hd, hd, plain), QPointF(0.25, 0.75));
    // A 4:3 page fills the height and 0.75 of the width: pillars either side.
    const QPointF pillar = browserPagePoint({0.1, 0.5}, QSize(1024, 768), hd, plain);
    // The page covers x from 0.125 to 0.875, so the pointer at 0.1 gives (0.1 - 0.125) / 0.75,
    // about -0.03. Points on the pillars are returned as values outside 0 to 1 and are not clamped
    // to the page's edge.
    EXPECT_LT(pillar.x(), 0);
    EXPECT_NEAR(browserPagePoint({0.5, 0.5}, QSize(1024, 768), hd, plain).x(), 0.5, 1e-9);
    Position right;
    right.panX = 1;  // the box's centre at the right edge
    // The box now runs from 0.5 to 1.5 of the picture's width, so the picture's right edge meets
    // the page's middle and the picture's middle meets the page's left edge.
    EXPECT_NEAR(browserPagePoint({1.0, 0.5}, hd, hd, right).x(), 0.5, 1e-9);
    EXPECT_NEAR(browserPagePoint({0.5, 0.5}, hd, hd, right).x(), 0.0, 1e-9);
    Position none;
    // A zoom of 0 leaves a box without width to divide by; a pointer right of its centre must
    // still come out beyond 1, so that it does not hit the page.
    none.zoom = 0;
    EXPECT_GT(browserPagePoint({0.6, 0.5}, hd, hd, none).x(), 1) << "an empty box: points outside";
    // A picture of height 0 has no usable aspect ratio, yet the centre must still map to the
    // centre and not to NaN.
    EXPECT_EQ(browserPagePoint({0.5, 0.5}, hd, QSize(1920, 0), plain).y(), 0.5);
}

}  // namespace
}  // namespace kvn
