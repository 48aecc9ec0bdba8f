// The Audio Monitor: alerts, hysteresis, window, silence and ballistics
// from synthetic loudness blocks; its tap names, captions and view; its
// messages; its layout geometry; its pictures.
#include "audio/audio_tap.h"
#include "fake_host.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "sources/generated/monitor.h"
#include "sources/generated/monitor_source.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QDir>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <thread>

namespace kvn::gen {
namespace {

using nlohmann::json;

// The loudness of no signal. It is fed to onBlock as silence, and expected back from an empty
// energyMean and from shownValue before its first update.
constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();

// Feeds `count` blocks of momentary loudness `m` and returns the 1-based
// block at which `alert` first read true, or 0.
int blocksUntil(Monitor& monitor, double m, int count, const bool& alert)
{
    // alert is a reference to a flag inside monitor, so each pass reads what onBlock has just set.
    // The same m serves as momentary and short-term loudness. An alert that is already on and
    // stays on returns 1.
    for (int i = 1; i <= count; ++i) {
        monitor.onBlock(m, m);
        if (alert)
            return i;
    }
    return 0;
}

TEST(MonitorAlerts, DelayHysteresisAndRelease)
{
    {
        Monitor mon;  // the loud condition needs 3 values, then 20 blocks of it with a 2 s delay
        // A block is 0.1 s, so a 2 s delay is 20 blocks. The condition first holds at block 3,
        // which counts as the first of the 20: 3 + 19 = 22.
        EXPECT_EQ(blocksUntil(mon, -15, 100, mon.loudAlert), 22);
    }
    {
        Monitor mon;
        mon.params = json{{"delay", 0}};
        EXPECT_EQ(blocksUntil(mon, -15, 10, mon.loudAlert), 3) << "with no delay at the first block it holds";
        // Replacing params keeps the alert and the history. The loudness stays at -15 below, so
        // only the switched-off condition can end the alert.
        mon.params = json{{"delay", 0}, {"alertLoud", false}};
        int off = 0;
        for (int i = 1; i <= 20 && !off; ++i) {
            mon.onBlock(-15, -15);
            off = mon.loudAlert ? 0 : i;
        }
        // 15 blocks are a release time of 1.5 s, which applies even though the delay is 0.
        EXPECT_EQ(off, 15) << "off at the 15th block without the condition";
    }
    {
        Monitor mon;  // -20.5 keeps an active too-loud alert but does not start one
        EXPECT_EQ(blocksUntil(mon, -20.5, 200, mon.loudAlert), 0);
        blocksUntil(mon, -12, 200, mon.loudAlert);
        ASSERT_TRUE(mon.loudAlert);
        // 200 blocks push the -12 ones out of the default window, as the check of windowLoudness
        // confirms. The alert is then held by -20.5 itself and not by older loud blocks.
        for (int i = 0; i < 200; ++i)
            mon.onBlock(-20.5, -20.5);
        EXPECT_TRUE(mon.loudAlert);
        EXPECT_NEAR(mon.windowLoudness, -20.5, 1e-9);
    }
    {
        Monitor mon;  // -25.5 keeps an active too-quiet alert but does not start one
        EXPECT_EQ(blocksUntil(mon, -25.5, 200, mon.quietAlert), 0);
        // Only the fact that the alert starts matters here, so the exact block is left open.
        EXPECT_GT(blocksUntil(mon, -30, 200, mon.quietAlert), 0);
        for (int i = 0; i < 200; ++i)
            mon.onBlock(-25.5, -25.5);
        EXPECT_TRUE(mon.quietAlert);
        // entryBack(0) is the newest history entry. Its flags read 1 for too loud, 2 for too quiet
        // and 4 for silence in these tests.
        EXPECT_EQ(mon.entryBack(0).flags, 2);
    }
    {
        Monitor mon;  // a negative delay acts as 0
        mon.params = json{{"delay", -5}};
        // Block 3 is the same result as with a delay of 0.
        EXPECT_EQ(blocksUntil(mon, -15, 10, mon.loudAlert), 3);
    }
    {
        Monitor mon;  // low above high works as if exchanged
        mon.params = json{{"low", -20}, {"high", -26}, {"delay", 0}};
        EXPECT_EQ(blocksUntil(mon, -15, 10, mon.loudAlert), 3);
    }
    {
        Monitor mon;  // a steady tone 5 LU above the silence threshold is never too quiet
        // 600 blocks are a minute, far past the 2 s delay. -45 is well below the -30 that raised
        // the too-quiet alert above, yet a level this near silence does not count as quiet.
        EXPECT_EQ(blocksUntil(mon, -45, 600, mon.quietAlert), 0);
    }
}

TEST(MonitorAlerts, SilenceClearsAlertsAndMarksHistory)
{
    Monitor mon;
    // Returns as soon as the alert is on, so the silence below starts with a fresh alert.
    blocksUntil(mon, -10, 100, mon.loudAlert);
    ASSERT_TRUE(mon.loudAlert);
    EXPECT_EQ(mon.entryBack(0).flags, 1);
    // Only the momentary value is silent; the short-term one stays at -30. Silence is therefore
    // judged by the first argument, without waiting for the slower value to fall.
    for (int i = 0; i < 14; ++i)
        mon.onBlock(kMinusInfinity, -30);
    EXPECT_TRUE(mon.loudAlert) << "1.4 s of silence";
    mon.onBlock(kMinusInfinity, -30);
    EXPECT_FALSE(mon.loudAlert) << "1.5 s of silence";
    // Silence time grows by 0.1 s a block, so the sum is compared with a tolerance.
    EXPECT_NEAR(mon.silenceTime, 1.5, 1e-9);
    EXPECT_EQ(mon.entryBack(0).flags, 4);
    // The history stores a finite floor of -120 as a float in place of minus infinity.
    EXPECT_EQ(mon.entryBack(0).momentary, -120.0f);
    mon.onBlock(-50, -50);
    EXPECT_EQ(mon.entryBack(0).flags, 4) << "exactly the threshold is silent";
    // A single block above -50 sets the silence time back to exactly 0.
    mon.onBlock(-49, -49);
    EXPECT_EQ(mon.silenceTime, 0.0);
}

TEST(MonitorAlerts, TheWindowAndTheShownValue)
{
    const struct {
        double window;
        double expected;
    } windows[] = {{0, -10.0}, {1, -10.0}};  // both clamp to 10 blocks: only the loud ones
    for (const auto& w : windows) {
        Monitor mon;
        mon.params = json{{"window", w.window}};
        for (int i = 0; i < 100; ++i)
            mon.onBlock(-30, -30);
        for (int i = 0; i < 10; ++i)
            mon.onBlock(-10, -10);
        EXPECT_NEAR(mon.windowLoudness, w.expected, 1e-9) << w.window;
    }
    Monitor wide;
    wide.params = json{{"window", 99}};  // 300 blocks: the quiet ones fall under the gate
    for (int i = 0; i < 100; ++i)
        wide.onBlock(-30, -30);
    for (int i = 0; i < 10; ++i)
        wide.onBlock(-10, -10);
    // Without the gate the energy mean of these 110 blocks would be -20: (100 x 0.001 + 10 x 0.1)
    // / 110 = 0.01. Getting -10 shows that the -30 blocks are left out.
    EXPECT_NEAR(wide.windowLoudness, -10.0, 1e-9);
    EXPECT_NEAR(energyMean({-20, -20}), -20, 1e-9);
    // An empty list has its own result instead of a division by zero.
    EXPECT_EQ(energyMean({}), kMinusInfinity);

    Monitor shown;
    shown.onBlock(-20, -21);
    shown.onBlock(-20, -22);
    // shownValue is refreshed on every third block, so after two it still has its starting value.
    EXPECT_EQ(shown.shownValue, kMinusInfinity);
    shown.onBlock(-20, -23);
    EXPECT_EQ(shown.shownValue, -23) << "short-term by default, at the third block";
    // A new display setting does not touch the shown value at once: blocks 4 and 5 leave -23
    // standing, and block 6 takes the momentary -17.
    shown.params = json{{"display", "Momentary (400 ms)"}};
    shown.onBlock(-19, -24);
    shown.onBlock(-18, -25);
    EXPECT_EQ(shown.shownValue, -23);
    shown.onBlock(-17, -26);
    EXPECT_EQ(shown.shownValue, -17);

    shown.reset();
    EXPECT_EQ(shown.filled, 0);
    EXPECT_EQ(shown.shownValue, kMinusInfinity);
    // The bar's floor is -120, not minus infinity, so smoothing has a finite value to start from.
    EXPECT_EQ(shown.barValue, -120);
}

TEST(MonitorBallistics, PeaksFallAndHoldsWait)
{
    Monitor mon;
    // One stereo frame, left sample first: 0.5 is about -6.02 dB and 0.25 about -12.04 dB.
    const float transient[2] = {0.5f, 0.25f};
    mon.feed(transient, 1);
    // update takes the seconds elapsed and the current time. The falls use the first and the hold
    // is timed by the second, so the test advances both together.
    mon.update(0.1, 10.0);
    EXPECT_NEAR(mon.peakDisplayLeft, 20 * std::log10(0.5), 1e-6);
    EXPECT_NEAR(mon.holdRight, 20 * std::log10(0.25), 1e-6);
    const double top = mon.holdLeft;
    double t = 10.0;
    // 15 updates of 0.1 s make 1.5 s, in which the peak falls 36 dB while the hold is still
    // waiting.
    for (int i = 0; i < 15; ++i)
        mon.update(0.1, t += 0.1);
    EXPECT_NEAR(mon.peakDisplayLeft, top - 24 * 1.5, 1e-6) << "24 dB a second";
    EXPECT_EQ(mon.holdLeft, top) << "the hold stays 1.5 s";
    // The first step past the hold time falls 12 x 0.1 = 1.2 dB.
    mon.update(0.1, t += 0.1);
    EXPECT_NEAR(mon.holdLeft, top - 1.2, 1e-6) << "then falls 12 dB a second";
    // Ten more seconds would take the hold 120 dB further down, to about -127, so it must stop at
    // -120.
    for (int i = 0; i < 100; ++i)
        mon.update(0.1, t += 0.1);
    EXPECT_EQ(mon.peakDisplayLeft, -120);
    EXPECT_EQ(mon.holdLeft, -120) << "never below the bar";

    mon.onBlock(-20, -30);
    mon.update(0.08, t += 0.08);
    // After one time constant the bar has covered 1 - 1/e, about 63 percent, of the 90 dB from
    // -120 to -30, and stands near -63.1. It follows the short-term value from the first block,
    // without the three-block wait of shownValue.
    EXPECT_NEAR(mon.barValue, -120 + (1 - std::exp(-1.0)) * 90, 1e-9) << "80 ms smoothing of the short-term";
    const double bar = mon.barValue;
    // With no time elapsed the bar stays exactly where it was.
    mon.update(0, t);
    EXPECT_EQ(mon.barValue, bar);
}

TEST(MonitorNames, TapNamesCaptionsTitlesAndViews)
{
    test::FakeHost host;
    Store& store = host.store();
    // Starts from no inputs, so the keys and the count of choices below do not depend on what a
    // new Store contains.
    store.state.inputs.clear();
    const json defaults = json::object();
    // A slot's audio setting may be the bare letter or the full bus name; both lead to the same
    // tap.
    for (const char* setting : {"C", "BusC"}) {
        store.settings.outputs.slots[0].audioChannels = setting;
        EXPECT_EQ(monitorTapName(store, defaults), "BusC") << setting;
    }
    EXPECT_EQ(monitorCaption(store, defaults), QStringLiteral("Output 1  \u00B7  Bus C"));
    store.state.audio.buses.C.name = "Band";
    EXPECT_EQ(monitorCaption(store, defaults), QStringLiteral("Output 1  \u00B7  Bus C Band"));
    EXPECT_EQ(monitorInputTitle(store, defaults), "Audio Monitor - Bus C Band");
    store.settings.outputs.slots[0].audioChannels = "Master";
    EXPECT_EQ(monitorInputTitle(store, defaults), "Audio Monitor - Master");

    // Without a source, or with an empty one, the tap follows the audio of the output being
    // watched. A source that is set wins and passes through unchanged, even when it names nothing
    // known.
    const struct {
        json params;
        std::string tap;
    } taps[] = {{{{"video", "Preview"}}, "Master"},
                {{{"video", "None"}}, "Master"},
                {{{"video", "Output 2"}}, "Master"},
                {{{"source", "BusA"}}, "BusA"},
                {{{"source", ""}}, "Master"},
                {{{"source", "nothing"}}, "nothing"}};
    // The second slot has to exist before the loop, as the "Output 2" case reads it; its short
    // form "M" must come out as "Master".
    store.settings.outputs.slots.resize(2);
    store.settings.outputs.slots[1].audioChannels = "M";
    for (const auto& t : taps)
        EXPECT_EQ(monitorTapName(store, t.params), t.tap) << t.params.dump();
    store.settings.outputs.slots.resize(1);
    EXPECT_EQ(monitorTapName(store, json{{"video", "Output 2"}}), "Master") << "beyond the configured slots";
    // No input has the key "x", so the caption falls back to a plain word, and with no video there
    // is no output name before it.
    EXPECT_EQ(monitorCaption(store, json{{"video", "None"}, {"source", "ch:x"}}), QStringLiteral("Input"));

    const std::string monitor = host.addInput("AudioMonitor");
    const std::string clock = host.addInput("Clock");
    json none{{"video", "None"}};
    const std::string blind = host.addInput("AudioMonitor", &none);
    json preview{{"video", "Preview"}};
    const std::string watching = host.addInput("AudioMonitor", &preview);
    // The default view is Output 1. An input of another type, or a monitor with video set to None,
    // watches nothing and gives an empty name.
    EXPECT_EQ(monitorViewFor(*store.inputByKey(monitor)), "Output 1");
    EXPECT_EQ(monitorViewFor(*store.inputByKey(clock)), "");
    EXPECT_EQ(monitorViewFor(*store.inputByKey(blind)), "");
    EXPECT_EQ(monitorViewFor(*store.inputByKey(watching)), "Preview");

    store.inputByKey(clock)->hasAudio = true;
    const auto choices = monitorSources(store);
    // Order matters here: the output comes first, Bus C is at index 4 with its name in brackets,
    // and the clock, which now has audio, comes last as "ch:" plus its key.
    ASSERT_EQ(choices.size(), 10u);
    EXPECT_EQ(choices[0].second, "Output");
    EXPECT_EQ(choices[4].first, QStringLiteral("Bus C (Band)"));
    EXPECT_EQ(choices[9].second, "ch:" + clock);
}

TEST(MonitorSourceTest, ATapPerSourceAndResync)
{
    test::FakeHost host;
    host.store().state.inputs.clear();
    const std::string key = host.addInput("AudioMonitor");
    auto source = std::make_unique<MonitorSource>(host.store().state.inputs[0], &host);
    // The host answers sourceFor from this map; without the entry nothing would lead
    // resyncMonitors from the input to its source.
    host.sources[key] = source.get();
    ASSERT_EQ(host.taps.open.size(), 1u);
    EXPECT_EQ(source->tapName(), "Master");
    EXPECT_EQ(source->caption(), QStringLiteral("Output 1  \u00B7  Master"));
    source->configure(parseParams(monitorSchema(), json{{"layout", "Full Screen"}}));
    EXPECT_EQ(host.taps.added, 1) << "a layout change keeps the tap";
    host.store().settings.outputs.slots[0].audioChannels = "D";
    resyncMonitors(host);
    EXPECT_EQ(source->tapName(), "BusD") << "the slot's audio setting moves the tap";
    // Two taps added in all but one open: the source gave back the Master tap when it took the
    // BusD one.
    EXPECT_EQ(host.taps.added, 2);
    ASSERT_EQ(host.taps.open.size(), 1u);
    // Destroying the source gives back its last tap.
    source.reset();
    EXPECT_TRUE(host.taps.open.empty());
}

TEST(MonitorMessages, FunctionsTargetsAndHiding)
{
    test::FakeHost host;
    host.store().state.inputs.clear();
    // Returns the error text of the call, or "" on success. It also expects the name to be
    // registered, so a misspelt function fails here rather than passing as a success.
    const auto call = [&](const std::string& fn, const std::string& input, const std::string& value) -> std::string {
        try {
            EXPECT_TRUE(test::callFunction(monitorFunctions(host), makeFunctionCall(fn, input, value)));
            return "";
        } catch (const ApiError& error) {
            return error.what();
        }
    };
    EXPECT_EQ(call("AudioMonitorMessage", "", "hello"), "No Audio Monitor input");
    const std::string a = host.addInput("AudioMonitor");
    const std::string clock = host.addInput("Clock");
    const std::string b = host.addInput("AudioMonitor");
    // callFunction compares names exactly, so the lower-case spelling finds no registration.
    EXPECT_FALSE(test::callFunction(monitorFunctions(host), makeFunctionCall("audiomonitormessage", a, "x")));
    EXPECT_EQ(call("AudioMonitorMessage", clock, "hello"), "Input is not an Audio Monitor");
    EXPECT_EQ(call("AudioMonitorMessage", "nobody", "hello"), "Input not found");
    // messageFor takes the input's key and a hide time in seconds, where 0 means the message never
    // hides. It takes no host, so messages are kept outside the host.
    EXPECT_EQ(messageFor(a, 0).text, QString()) << "failures store nothing";

    // An empty input addresses every Audio Monitor, so both a and b get the text, trimmed at both
    // ends.
    EXPECT_EQ(call("AudioMonitorMessage", "", "  Mic 3 is noisy  "), "");
    EXPECT_EQ(messageFor(a, 0).text, QStringLiteral("Mic 3 is noisy"));
    EXPECT_EQ(messageFor(b, 0).text, QStringLiteral("Mic 3 is noisy"));
    // Naming b clears b alone; the message of a stays until the clear call below, which reaches
    // all monitors and ignores its value.
    EXPECT_EQ(call("AudioMonitorMessage", b, "   "), "") << "blank clears";
    EXPECT_EQ(messageFor(b, 0).text, QString());
    EXPECT_EQ(call("AudioMonitorClearMessage", "", "ignored"), "");
    EXPECT_EQ(messageFor(a, 0).text, QString());

    const QString huge(10000, QLatin1Char('x'));
    EXPECT_EQ(call("AudioMonitorMessage", a, huge.toStdString()), "");
    EXPECT_EQ(messageFor(a, 0).text.size(), 10000);
    // 30 ms is longer than the 0.01 s hide time asked for next.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(messageFor(a, 0.01).text, QString()) << "older than its hide time";
    // Age is compared when the message is read, so a longer hide time brings the same text back.
    EXPECT_EQ(messageFor(a, 10).text.size(), 10000) << "hidden, not removed";

    // No run handler is set, so the fake host just records these calls. Blank text picks the clear
    // function; other text is passed on untrimmed, since the function does the trimming.
    sendMonitorMessage(&host, a, QStringLiteral("  "));
    sendMonitorMessage(&host, a, QStringLiteral(" hi "));
    ASSERT_EQ(host.executed.size(), 2u);
    EXPECT_EQ(host.executed[0].param("Function"), "AudioMonitorClearMessage");
    EXPECT_EQ(host.executed[1].param("Function"), "AudioMonitorMessage");
    EXPECT_EQ(host.executed[1].param("Value"), " hi ");
    EXPECT_EQ(host.executed[1].param("Input"), a);
}

TEST(MonitorLayouts, GeometryAtTwoSizesAndScales)
{
    const json side = json::object();
    const json full{{"layout", "Full Screen"}};
    // The two flags after the params say whether there is a picture beneath and whether an alert
    // is on.
    const MonitorLayout hd = layoutMonitor(QSize(1920, 1080), full, true, false, {});
    EXPECT_EQ(hd.width, 1920);
    // 1602 + 300 = 1902, which leaves a margin of 18 at the right edge.
    EXPECT_EQ(hd.bigValue.left(), 1602);
    EXPECT_EQ(hd.bigValue.width(), 300);
    EXPECT_EQ(layoutMonitor(QSize(1920, 1080), side, true, false, {}).panel, QRectF(1620, 0, 300, 1080));
    EXPECT_EQ(layoutMonitor(QSize(1920, 1080), json{{"side", "Left"}}, true, false, {}).panel, QRectF(0, 0, 300, 1080));
    EXPECT_TRUE(layoutMonitor(QSize(1920, 1080), side, false, false, {}).fullScreen) << "Auto without a picture";
    EXPECT_FALSE(layoutMonitor(QSize(1920, 1080), side, true, false, {}).fullScreen);

    const MonitorLayout sxga = layoutMonitor(QSize(1280, 1024), side, true, false, {});
    // The layout works in units where the height is 1080: 1280 x 1080 / 1024 = 1350. The panel is
    // 300 of these units at either size.
    EXPECT_DOUBLE_EQ(sxga.width, 1350);
    EXPECT_EQ(sxga.panel.width(), 300);
    EXPECT_EQ(layoutMonitor(QSize(1280, 1024), full, true, false, {}).bigValue.width(), 300);

    // The scale is held between 0.5 and 3, so 0.2 and 5 end at the limits.
    EXPECT_EQ(layoutMonitor(QSize(1920, 1080), json{{"scale", 0.2}}, true, false, {}).e, 0.5);
    EXPECT_EQ(layoutMonitor(QSize(1920, 1080), json{{"scale", 5}}, true, false, {}).e, 3);

    // A message sits at the bottom above the graph strip; an alert adds the banner.
    const MonitorLayout withMessage = layoutMonitor(QSize(1920, 1080), side, true, true, QStringLiteral("Mic 3"));
    // The banner spans only the 1620 units left beside the panel, with a margin of 18 on both
    // sides.
    EXPECT_EQ(withMessage.banner, QRectF(18, 18, 1620 - 36, 96));
    EXPECT_DOUBLE_EQ(withMessage.message.bottom(), 1080 - 210 - 18);
    const MonitorLayout long_ =
        layoutMonitor(QSize(1920, 1080), full, false, false, QStringLiteral("word ").repeated(2000));
    EXPECT_LE(long_.message.height(), 410.4) << "a message too long for any size keeps its limit";
    // The font starts at 60 and shrinks by a tenth at a time. After 13 steps it is 60 x 0.254,
    // about 15 pixels, and goes no smaller.
    EXPECT_EQ(long_.messageFont.pixelSize(), int(std::lround(60 * std::pow(0.9, 13))));
}

// Draws one frame at the time in mon.now. The params here steer only the drawing, after
// parseParams has run them through the schema; the alerts depend on mon.params, set separately.
QImage drawn(const Monitor& mon, const json& params, bool picture, const MonitorMessage& message = {})
{
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Starting from transparent lets the alpha checks tell
    // painted areas from untouched ones.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawMonitor(mon, painter, image.size(), parseParams(monitorSchema(), params), mon.now, picture, QStringLiteral("Output 1"),
                message);
    return image;
}

TEST(MonitorDrawing, AlertFrameStatusSilenceAndMessage)
{
    Monitor mon;
    mon.params = json{{"delay", 0}};
    blocksUntil(mon, -10, 100, mon.loudAlert);
    mon.now = 0.2;
    const json noBlink{{"video", "None"}, {"blink", false}};
    QImage alert = drawn(mon, noBlink, false);
    EXPECT_EQ(alert.pixel(6, 540), qRgb(0xE5, 0x32, 0x2D)) << "the frame";
    EXPECT_EQ(alert.pixel(30, 80), qRgb(0xE5, 0x32, 0x2D)) << "the status box";
    // 0.6 s falls in the hidden part of the 0.8 s blink cycle. Blinking is on here because this
    // call leaves out the "blink" setting.
    mon.now = 0.6;
    alert = drawn(mon, json{{"video", "None"}}, false);
    EXPECT_NE(alert.pixel(6, 540), qRgb(0xE5, 0x32, 0x2D)) << "a blinking frame hides 0.3 s of 0.8";

    // 15 silent blocks are the 1.5 s after which silence clears the alert, so the frame must go
    // even with blinking off.
    for (int i = 0; i < 15; ++i)
        mon.onBlock(kMinusInfinity, kMinusInfinity);
    QImage silent = drawn(mon, noBlink, false);
    EXPECT_EQ(silent.pixel(30, 80), qRgb(0x2A, 0x30, 0x38)) << "SILENCE";
    EXPECT_EQ(silent.pixel(6, 540), qRgb(0x0B, 0x0F, 0x14)) << "no frame";

    const MonitorMessage message{QStringLiteral("Mic 3 is noisy"), QDateTime::currentMSecsSinceEpoch() - 5000};
    const QImage withMessage = drawn(mon, noBlink, false, message);
    EXPECT_EQ(withMessage.pixel(40, 1040), qRgb(0xFF, 0xD6, 0x0A));
    const MonitorMessage dark{QStringLiteral("x"), QDateTime::currentMSecsSinceEpoch() - 5000};
    // The same spot in the message box at the bottom left, now in the colour given by the params
    // instead of the default yellow.
    const QImage blue = drawn(mon, json{{"video", "None"}, {"messageColour", "#1E7BE0"}}, false, dark);
    EXPECT_EQ(blue.pixel(40, 1040), qRgb(0x1E, 0x7B, 0xE0));

    const QImage sidePanel = drawn(mon, json::object(), true);
    // The panel covers the right 300 pixels, from x = 1620, so 800 lies over the picture and 1700
    // on the panel.
    EXPECT_EQ(qAlpha(sidePanel.pixel(800, 300)), 0) << "the picture beneath shows through";
    // 0.75 x 255 = 191.25, stored as 191.
    EXPECT_EQ(qAlpha(sidePanel.pixel(1700, 300)), 191) << "the panel at opacity 0.75";
    const QImage opaque = drawn(mon, json{{"opacity", 1.4}}, true);
    // An opacity of 1.4 is held to 1, which is alpha 255.
    EXPECT_EQ(qAlpha(opaque.pixel(1700, 300)), 255);
}

TEST(MonitorDrawing, ReviewPicturesOfBothLayouts)
{
    // The pictures go in a folder under the working directory, for a person to look at; the test
    // itself checks only their size.
    const QString folder = QDir::current().filePath(QStringLiteral("review-pictures"));
    QDir().mkpath(folder);
    Store store;
    // Carried over from one layout to the next, so the time passed to monitorPreview never runs
    // backwards.
    double seconds = 0;
    for (const char* layout : {"Side Panel", "Full Screen"}) {
        QImage image;
        // 90 frames of 0.066 s run about 6 s of preview time, and only the last frame is saved.
        for (int i = 0; i < 90; ++i)
            image = monitorPreview(store, json{{"layout", layout}}, QSize(1920, 1080), seconds += 0.066);
        EXPECT_EQ(image.size(), QSize(1920, 1080));
        image.save(folder + QStringLiteral("/monitor-") + QString::fromLatin1(layout).replace(QLatin1Char(' '), QLatin1Char('-')) +
                   QStringLiteral(".png"));
    }
}

}  // namespace
}  // namespace kvn::gen
