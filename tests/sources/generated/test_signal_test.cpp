/*
 * Renders test patterns and tones offline and compares single pixels and samples with worked-out
 * values, then exercises the live source and its two settings pages. The pattern tests go through
 * one helper that paints into a transparent picture. The tone tests call the synthesiser directly
 * or step the source's audio by hand with chosen clock times, so no real time passes in them. One
 * test starts the worker thread and polls for its first picture. The page tests build widgets
 * without showing them and read the result from the returned inputs or from the store.
 */
#include "audio/audio_ring.h"
#include "fake_host.h"
#include "sources/frame_feed.h"
#include "sources/generated/gen_pages.h"
#include "sources/generated/test_signal.h"

#include <nlohmann/json.hpp>

#include <QTest>
#include <QWidget>
#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>

namespace kvn::gen {
namespace {

using nlohmann::json;

// The picture starts fully transparent, so alpha 0 in a result means that nothing was painted
// there. Time and frame number are separate arguments and are not derived from each other; a
// caller that moves one leaves the other at 0.
QImage drawn(const json& params, int w = 1920, int h = 1080, double t = 0, std::int64_t frame = 0, double fps = 25)
{
    QImage picture(w, h, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    drawTestPattern(picture, params, t, frame, fps);
    return picture;
}

TEST(TestPatterns, BarsAtTheirBoundaries)
{
    const QImage ebu = drawn(json{{"pattern", "EBU Bars 75%"}});
    // 191 is 75 % of 255 (191.25) rounded down. White stays at 255 and black at 0.
    const QRgb bars[8] = {qRgb(255, 255, 255), qRgb(191, 191, 0), qRgb(0, 191, 191), qRgb(0, 191, 0),
                          qRgb(191, 0, 191),   qRgb(191, 0, 0),   qRgb(0, 0, 191),   qRgb(0, 0, 0)};
    for (int i = 0; i < 8; ++i) {
        // Eight bars across 1920 are 240 wide, so 120 + 240 * i is the middle of bar i.
        EXPECT_EQ(ebu.pixel(120 + 240 * i, 540), bars[i]) << i;
        // The first column of each bar on the last row: x 720 must already be bar 3. This catches
        // an edge that is one pixel late and bars that stop short of the bottom.
        EXPECT_EQ(ebu.pixel(240 * i, 1079), bars[i]) << i;
    }
    const QImage smpte = drawn(json::object());  // the default pattern
    // Seven bars do not divide 1920 evenly, so the edges are 1920 * i / 7 rounded to the nearest
    // pixel: 548.57 gives 549, 1097.14 gives 1097.
    const int edges[8] = {0, 274, 549, 823, 1097, 1371, 1646, 1920};
    for (int i = 1; i < 7; ++i)
        EXPECT_NE(smpte.pixel(edges[i] - 1, 100), smpte.pixel(edges[i], 100)) << edges[i];
    // x 300 lies in the second bar, 274 to 548, which is yellow in the top band. The same column
    // is black further down, which shows that the bands differ.
    EXPECT_EQ(smpte.pixel(300, 100), qRgb(191, 191, 0));
    EXPECT_EQ(smpte.pixel(300, 760), qRgb(0, 0, 0));       // middle band
    EXPECT_EQ(smpte.pixel(400, 1000), qRgb(255, 255, 255)); // bottom band's white block

    const QImage hd = drawn(json{{"pattern", "HD Bars (RP 219)"}});
    // The side panel is 1920 / 8 = 240 wide, so 239 is its last column and 240 the first of the
    // bars.
    EXPECT_EQ(hd.pixel(239, 100), qRgb(104, 104, 104));
    EXPECT_EQ(hd.pixel(240, 100), qRgb(191, 191, 191));
    // Seven bars share the 1440 pixels between the side panels, 205.7 each. The second begins at
    // 240 + 205.7, so 446 is its first whole column.
    EXPECT_EQ(hd.pixel(446, 100), qRgb(191, 191, 0));
    EXPECT_EQ(hd.pixel(100, 650), qRgb(0, 255, 255));
    EXPECT_EQ(hd.pixel(1800, 650), qRgb(0, 0, 255));
    EXPECT_EQ(hd.pixel(100, 750), qRgb(255, 255, 0));
    EXPECT_EQ(hd.pixel(100, 900), qRgb(38, 38, 38));
}

TEST(TestPatterns, MovingAndDirectPatterns)
{
    // At 256 wide the grey value equals the column number, so both ends and the middle can be
    // checked without rounding.
    const QImage ramp = drawn(json{{"pattern", "Grey Ramp"}}, 256, 100);
    EXPECT_EQ(ramp.pixel(0, 10), qRgb(0, 0, 0));
    EXPECT_EQ(ramp.pixel(255, 10), qRgb(255, 255, 255));
    EXPECT_EQ(ramp.pixel(128, 10), qRgb(128, 128, 128));
    const QImage thin = drawn(json{{"pattern", "Grey Ramp"}}, 1, 50);  // one pixel wide: black, no division by zero
    EXPECT_EQ(thin.pixel(0, 5), qRgb(0, 0, 0));
    for (const char* pattern : {"Grey Ramp", "Colour Ramps", "Zone Plate", "SMPTE Bars", "AV Sync"}) {
        // A QImage of height 0 is a null image. There is no pixel to compare: the loop passes when
        // the patterns and the timecode overlay return from it.
        QImage flat(64, 0, QImage::Format_ARGB32_Premultiplied);  // nothing to draw into
        drawTestPattern(flat, json{{"pattern", pattern}, {"timecode", true}}, 0, 0, 25);
    }
    // Eight rows hold all the ramps: row 0 belongs to the red one and row 7 to the white one, and
    // column 255 is the bright end of both.
    const QImage ramps = drawn(json{{"pattern", "Colour Ramps"}}, 256, 8);
    EXPECT_EQ(ramps.pixel(255, 0), qRgb(255, 0, 0));
    EXPECT_EQ(ramps.pixel(255, 7), qRgb(255, 255, 255));

    // The zone plate turns once a second at 480 and stands still at 0.
    const json zone{{"pattern", "Zone Plate"}, {"speed", 480}};
    EXPECT_EQ(drawn(zone, 320, 180, 0), drawn(zone, 320, 180, 1));
    // Half a turn must look different; without this check a plate that ignored the speed would
    // pass the line above.
    EXPECT_NE(drawn(zone, 320, 180, 0), drawn(zone, 320, 180, 0.5));
    const json still{{"pattern", "Zone Plate"}, {"speed", 0}};
    EXPECT_EQ(drawn(still, 320, 180, 0), drawn(still, 320, 180, 0.3));
    // (159, 89) touches the centre point (160, 90), where the phase is close to zero and the plate
    // is white.
    EXPECT_EQ(drawn(still, 320, 180).pixel(159, 89), qRgb(255, 255, 255));

    const QImage checker = drawn(json{{"pattern", "Checkerboard"}});
    // The grid is anchored at the centre of the picture: a white square begins exactly at x 960
    // and its left neighbour is black.
    EXPECT_EQ(checker.pixel(960, 540), qRgb(255, 255, 255));
    EXPECT_EQ(checker.pixel(959, 540), qRgb(0, 0, 0));

    // Frame 25 at 25 fps is frame 00 of its second and flashes white; frame 26 is black. The time
    // stays 0 in both, so the flash follows the frame number.
    const QImage first = drawn(json{{"pattern", "AV Sync"}}, 640, 360, 0, 25);
    const QImage second = drawn(json{{"pattern", "AV Sync"}}, 640, 360, 0, 26);
    EXPECT_EQ(first.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(second.pixel(5, 5), qRgb(0, 0, 0));
}

TEST(TestPatterns, ColoursUnknownPatternsAndPresetExtremes)
{
    const QImage half = drawn(json{{"pattern", "Solid Colour"}, {"colour", "#80FF0000"}}, 32, 32);
    // For this format pixel() returns the stored, premultiplied value, so red is 255 * 128 / 255 =
    // 128 and not 255.
    EXPECT_EQ(half.pixel(5, 5), qRgba(128, 0, 0, 128));  // red at half alpha, premultiplied
    const QImage grey = drawn(json{{"pattern", "Solid Colour"}, {"colour", "no colour"}}, 32, 32);
    // A colour text that cannot be parsed falls back to opaque mid grey.
    EXPECT_EQ(grey.pixel(5, 5), qRgb(128, 128, 128));

    // A pattern no list holds leaves the picture transparent, overlays kept.
    const QImage unknown = drawn(json{{"pattern", "Mystery"}, {"ident", "CAM 1"}}, 640, 360);
    EXPECT_EQ(qAlpha(unknown.pixel(5, 5)), 0);
    // The row works out as int(118.8 - 18) = 100, inside the ident's box, whose backing has alpha
    // 200.
    EXPECT_EQ(qAlpha(unknown.pixel(320, int(0.33 * 360 - 0.05 * 360))), 200);

    // Numbers a preset may hold: drawn without overflow.
    for (const json& extreme : {json(1e300), json(-1e300), json("nan"), json(-5), json(4e9)}) {
        for (const char* pattern : {"Zone Plate", "Moving Box", "Scrolling Bars", "Checkerboard", "Crosshatch"}) {
            // The same extreme goes into cell and speed, and "nan" is a string, so a value of the
            // wrong type is covered too. Time 3.7 and frame 92 move the animated patterns away
            // from their start, where a factor of 0 would hide an overflow.
            const QImage picture =
                drawn(json{{"pattern", pattern}, {"cell", extreme}, {"speed", extreme}}, 160, 90, 3.7, 92, 25);
            EXPECT_FALSE(picture.isNull()) << pattern << " " << extreme.dump();
        }
    }
}

TEST(TestTone, TheAvSyncBeepStartsWithFrameZeroForTenSeconds)
{
    // 25p: frame f is shown from f / 25 s; the beep of each second must start
    // within a frame of the white picture of that second's frame 00.
    ToneGenerator tone;
    // No tone is chosen here; the beep comes with the AV Sync pattern. The picture and the sound
    // are made from the same parameters.
    const json params = parseParams(tsSchema(), json{{"pattern", "AV Sync"}});
    std::vector<float> out(2 * 48000 * 10);
    synthesizeTestTone(tone, out.data(), 48000 * 10, 0, params, 25, 0, 0);
    for (std::int64_t frame = 0; frame < 250; ++frame) {
        const QImage picture = drawn(params, 160, 90, 0, frame, 25);
        const bool white = picture.pixel(2, 2) == qRgb(255, 255, 255);
        EXPECT_EQ(white, frame % 25 == 0) << frame;
        if (!white)
            continue;
        // Frame 25 starts at sample 48000, which is index 96000 in the interleaved stereo buffer.
        const std::size_t start = std::size_t(frame) * 1920;  // 48000 / 25
        // The beep begins at phase zero, so its first sample is exactly 0 and it starts without a
        // click.
        EXPECT_EQ(out[2 * start], 0.0f);
        double peak = 0;
        for (std::size_t i = start; i < start + 1920; ++i)
            peak = std::max(peak, double(std::abs(out[2 * i])));
        // 0.12589 is 10^(-18/20), a peak of -18 dBFS.
        EXPECT_NEAR(peak, 0.12589, 0.0005) << frame;
        // The beep lasts one frame, 1920 samples; the other 46080 samples of the second must be
        // exact silence.
        for (std::size_t i = start + 1920; i < start + 48000 && i < 480000; ++i)
            ASSERT_EQ(out[2 * i], 0.0f) << "beyond the frame at " << i;
    }
    // Two generators make the same pink noise from their start.
    ToneGenerator a, b;
    const json pink = parseParams(tsSchema(), json{{"tone", "Pink Noise"}});
    std::vector<float> x(960), y(960);
    synthesizeTestTone(a, x.data(), 480, 0, pink, 25, 0, 0);
    synthesizeTestTone(b, y.data(), 480, 0, pink, 25, 0, 0);
    EXPECT_EQ(x, y);
    EXPECT_NE(x[0], x[1]);  // left and right are independent
}

TEST(TestSignalSourceTest, AStalledWorkerWritesNoBacklog)
{
    test::FakeHost host;
    const json tone{{"tone", "1 kHz -18 dBFS"}};
    const std::string key = host.addInput("TestSignal", &tone);
    TestSignalSource source(*host.store().inputByKey(key), &host);
    auto ring = std::atomic_load(&source.audio);
    ASSERT_TRUE(ring);
    const json params = parseParams(tsSchema(), tone);
    // The worker is not started. Calling renderAudio with made-up clock times makes the stall
    // exact and repeatable.
    source.renderAudio(params, 1.0);
    // 0.08 s at 48 kHz is 3840 sample frames, the most the source may write ahead of the clock.
    const auto ahead = std::uint64_t((1.0 / 25 + 0.04) * 48000);  // a frame plus 40 ms
    EXPECT_EQ(ring->available(), ahead);
    std::vector<float> sink(2 * 48000);
    // Reading 480 frames leaves 3360 in the ring. Catching up on the two seconds would add 96000
    // frames of stale sound, heard as a lasting delay.
    ring->read(sink.data(), 480);  // one block mixed, then the worker stalls two seconds
    source.renderAudio(params, 3.0);
    EXPECT_LE(ring->available(), ahead);  // nothing for the two seconds behind
    ring->read(sink.data(), ring->available());
    source.renderAudio(params, 3.01);
    EXPECT_LE(ring->available(), ahead);

    // Silence drains the ring; "None" writes nothing.
    source.renderAudio(parseParams(tsSchema(), json::object()), 3.02);
    EXPECT_LE(ring->available(), ahead);
}

TEST(TestSignalSourceTest, WorkerDrawsDeliversAndStops)
{
    test::FakeHost host;
    // The worker's pictures take their size from the output size in the settings.
    host.store().settings.display.outputSize = "320x180";
    const json bars{{"pattern", "EBU Bars 100%"}};
    const std::string key = host.addInput("TestSignal", &bars);
    {
        TestSignalSource source(*host.store().inputByKey(key), &host);  // never started: stops harmlessly
        source.stopWorker();
    }
    TestSignalSource source(*host.store().inputByKey(key), &host);
    source.start();
    FramePtr frame;
    // Waits up to 200 * 10 ms = 2 s and leaves at the first picture, so a fast machine does not
    // pay for the limit.
    for (int i = 0; i < 200 && !frame; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        frame = source.feed->latestFrame();
    }
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->format, BgraPremul);
    EXPECT_EQ(frame->width, 320);
    EXPECT_EQ(frame->height, 180);
    // The stride counts bytes, so the row is found before the cast; the + 60 then counts whole
    // pixels. Bars are 320 / 8 = 40 wide, which puts x 60 in the middle of the second.
    const auto* pixel = reinterpret_cast<const std::uint32_t*>(frame->planes[0] + 90 * frame->strides[0]) + 60;
    EXPECT_EQ(*pixel, 0xFFFFFF00u);  // the yellow bar: blue 0, green and red 255
    source.stopWorker();
    // A second stop must return quietly, since the worker is already gone.
    source.stopWorker();
}

TEST(TestSignalPages, TheAddInputPageMakesOneInputWithEveryKey)
{
    InputPageMaker result;
    // Building the page fills result with a function that makes the inputs later. The page has no
    // parent widget, so the test owns it.
    std::unique_ptr<QWidget> page(
        inputPage(QStringLiteral("hint"), tsSchema(), previewTestSignal, true, "TestSignal", testSignalTitle, result, {}));
    ASSERT_TRUE(result);
    QString error;
    const std::vector<NewInput> made = result(error);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].type, "TestSignal");
    EXPECT_EQ(made[0].title, "SMPTE Bars");
    ASSERT_TRUE(made[0].source.params);
    const json& params = made[0].source.params->get();
    // Nothing was edited, yet the new input must carry a value for each key of the schema, not
    // just the changed ones.
    for (const Field& entry : tsSchema())
        EXPECT_TRUE(params.contains(entry.key)) << entry.key;
    EXPECT_EQ(testSignalTitle(json{{"ident", "CAM 1"}}), "SMPTE Bars - CAM 1");

    InputPageMaker refused;
    std::unique_ptr<QWidget> other(inputPage(QStringLiteral("hint"), tsSchema(), {}, false, "TestSignal", {}, refused,
                                             [](const json&, QString& why) {
                                                 why = QStringLiteral("no");
                                                 return false;
                                             }));
    // When the check returns false, the maker gives back no inputs and passes the check's reason
    // on through error.
    EXPECT_TRUE(refused(error).empty());
    EXPECT_EQ(error, QStringLiteral("no"));
}

TEST(TestSignalPages, ASettingsPageEditPatchesOneKey)
{
    Store store;
    InputState input;
    input.key = "settings-page-input";
    input.type = "TestSignal";
    // "keep" stands for a key the edit does not touch. The full comparison below fails if the page
    // drops it or writes other fields' defaults into the input.
    input.source.params = JsonValue(json{{"keep", "me"}, {"pattern", "PLUGE"}});
    store.state.inputs.push_back(input);
    // Taken after the input is put in directly, so the later + 1 counts the keystroke alone.
    const auto revision = store.revision();
    std::unique_ptr<QWidget> page(settingsTab(store, input.key, tsSchema(), {}));
    QLineEdit* ident = nullptr;
    for (QLineEdit* edit : page->findChildren<QLineEdit*>()) {
        // The ident editor is recognised by its placeholder text, so changing that text in the
        // schema breaks this search.
        if (edit->placeholderText().startsWith(QStringLiteral("e.g.")))
            ident = edit;
    }
    ASSERT_NE(ident, nullptr);
    QTest::keyClicks(ident, QStringLiteral("X"));
    EXPECT_EQ(store.inputByKey(input.key)->source.params->get(),
              (json{{"keep", "me"}, {"pattern", "PLUGE"}, {"ident", "X"}}));
    EXPECT_EQ(store.revision(), revision + 1);

    // A change made elsewhere reaches the editor within one store change.
    patchParams(store, input.key, json{{"ident", "from a function"}}, true);
    // The page may refresh through queued events or a short timer; running the event loop and
    // waiting 20 ms gives both a chance before the text is read.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QTest::qWait(20);
    EXPECT_EQ(ident->text(), QStringLiteral("from a function"));
    // Removes the input while its page is still open, so the page has to cope with a key that no
    // longer exists. The page is then destroyed before the store, being declared after it.
    store.patch([&](ProductionState& state) { std::erase_if(state.inputs, [&](const InputState& i) { return i.key == input.key; }); },
                true);
}

}  // namespace
}  // namespace kvn::gen
