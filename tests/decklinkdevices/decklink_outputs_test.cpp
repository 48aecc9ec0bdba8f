// DeckLink outputs over a scripted card and host: an External output's
// configuration, the old output list, starting and stopping (views held,
// the frame hook, the SDI data module told), the frame hook's two ways of
// handing pictures with the genlock stamp, the settings followed, the
// functions' targets and errors, the capture self-test's comparison and
// the texts of who uses a device.
#include "devices/decklink/capture_self_test.h"
#include "devices/decklink/decklink_output.h"
#include "devices/decklink/decklink_outputs.h"
#include "devices/decklink/output_functions.h"
#include "devices/decklink/picture_arrivals.h"
#include "devices/decklink/playout_runner.h"
#include "devices/decklink/sdi_hooks.h"
#include "model/api_error.h"
#include "model/app_settings.h"
#include "model/input_state.h"
#include "scripted_card.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn::decklink::test {
namespace {

// Runs outputs against a scripted host, which plays the application, and a scripted card, while a
// recording hook object notes starts and stops as lines of text. The fixture installs host and
// hooks before each of its tests and stops all outputs before taking them away. Running outputs
// are shared state reached by index, so a test starts one, sets the picture the host will grab,
// calls onOutputFrame() and waits for the card to receive the bytes. The tests outside the fixture
// need no card: they turn settings, names and pixels into configurations, targets and error texts.
class StartsAndStops : public sdi::DeviceHooks {
public:
    void outputStarted(int output, const sdi::OutputDesc& desc, const Json& features) override
    {
        events.push_back("started " + std::to_string(output) + " " + std::to_string(desc.width) + "x" +
                         std::to_string(desc.height) + " " + features.dump());
    }
    void outputStopped(int output) override { events.push_back("stopped " + std::to_string(output)); }
    std::vector<std::string> events;
};

// Gives each test one card with a single mode, 64x36 at 25000/1000 = 25 fps, under the device key
// "name:Scripted#1". The host and the hooks are registered globally, so whatever SetUp installs
// has to be taken back in TearDown.
class DeckLinkOutputs : public ::testing::Test {
protected:
    void SetUp() override
    {
        hooks = std::make_shared<StartsAndStops>();
        sdi::installDeviceHooks(hooks);
        host.card = &card;
        host.device = cardDevice(card, {cardMode("p25", 64, 36, 25000, 1000)});
        setOutputHost(&host);
    }
    void TearDown() override
    {
        // Must come first: a stop gives views back to the host and reports to the hooks, so both
        // still have to be installed. The host pointer is cleared next, because it points into
        // this fixture, which is about to be destroyed.
        stopAllOutputs();
        setOutputHost(nullptr);
        sdi::installDeviceHooks(nullptr);
    }
    static OutCfg cfg(std::string source = "Output")
    {
        OutCfg c;
        // The bare device key. Settings carry the same key behind a "decklink:" prefix, as
        // deckLinkSlots() writes it.
        c.device = "name:Scripted#1";
        c.mode = "p25";
        c.source = std::move(source);
        return c;
    }
    static AppSettings deckLinkSlots(std::initializer_list<int> slots)
    {
        AppSettings settings;
        for (const int n : slots) {
            // Both fields are needed: an External with a DeckLink device but no renderer does not
            // count as a target.
            settings.external.outputs[std::size_t(n)].renderer = true;
            settings.external.outputs[std::size_t(n)].device = "decklink:name:Scripted#1";
        }
        return settings;
    }

    // Declared before the host, which keeps a pointer to it; members are destroyed in reverse
    // order, so the card outlives the host.
    ScriptedCard card;
    ScriptedHost host;
    std::shared_ptr<StartsAndStops> hooks;
};

// The first argument is a zero-based index while the names count from one, so index 1 becomes
// "External 2" and looks for its sound in the second Output slot.
TEST(OutputConfiguration, FromAnExternalOutput)
{
    AppSettings settings;
    settings.outputs.slots.resize(2);
    settings.outputs.slots[1].audioChannels = "BusB";
    ExternalOutput ext;
    ext.device = "decklink:pid:42";
    ext.port = "SDI";
    ext.alpha = "Straight";
    // "Output" is not a bus itself but refers to the sound of the Output slot with the same index,
    // here BusB.
    ext.audioChannels = "Output";
    ext.useDisplay = false;
    ext.size = "1280x720";
    ext.frameRate = "59.94";
    OutCfg cfg = outCfgFromExternal(1, ext, settings);
    EXPECT_EQ(cfg.device, "pid:42");
    EXPECT_EQ(cfg.source, "External 2");
    EXPECT_EQ(cfg.connection, "SDI");
    EXPECT_EQ(cfg.audio, "BusB") << "Output 2's sound";
    EXPECT_EQ(cfg.keying, "Straight");
    EXPECT_EQ(cfg.mode, "1280x720 59.94");
    EXPECT_EQ(std::make_pair(cfg.width, cfg.height), std::make_pair(1280, 720));

    // The size is still set, but without a frame rate it makes no mode, and the result falls to
    // "Auto".
    ext.frameRate.clear();
    ext.device = "pid:7";  // without the prefix: used as it stands
    // An unknown keying word becomes "None", and an empty sound choice becomes "Master".
    ext.alpha = "Anything";
    ext.audioChannels = "";
    cfg = outCfgFromExternal(3, ext, settings);  // beyond the Output slots
    EXPECT_EQ(cfg.mode, "Auto");
    EXPECT_EQ(cfg.device, "pid:7");
    EXPECT_EQ(cfg.keying, "None");
    EXPECT_EQ(cfg.audio, "Master");
    ext.useDisplay = true;
    // Following the display wins over the size "1280x720" that is still in the settings, and width
    // 0 stands for no size of its own.
    EXPECT_EQ(outCfgFromExternal(0, ext, settings).width, 0) << "the production's format";
    EXPECT_EQ(cfg.latency, "Lowest");
    // The latency belongs to the DeckLink settings as a whole, not to one External. The cfg
    // checked above was made before this was set and so shows the default.
    settings.ext = Json{{"decklink", {{"latency", "Low"}}}};
    EXPECT_EQ(outCfgFromExternal(0, ext, settings).latency, "Low") << "the latency of the DeckLink page";
}

TEST(OutputConfiguration, LatencyAndTheOldList)
{
    EXPECT_EQ(outputLatency(nullptr), "Lowest");
    EXPECT_EQ(outputLatency(Json{{"latency", "Normal"}}), "Normal");
    // A value of the wrong type counts like an absent one; neither is an error.
    EXPECT_EQ(outputLatency(Json{{"latency", 3}}), "Lowest");
    // Five entries of which two read: the first is complete, and the last is an empty object made
    // of defaults. The second has a number as device, the third a text as enabled, and the fourth
    // is no object. One bad entry does not spoil the rest of the list.
    const Json settings = Json::parse(R"({"outputs": [
        {"device": "a", "source": "Input:Camera 1", "audioChannels": 6, "enabled": false},
        {"device": 5},
        {"device": "b", "enabled": "yes"},
        "not an object",
        {}]})");
    const std::vector<OutCfg> list = oldOutputs(settings);
    ASSERT_EQ(list.size(), 2u) << "the entries that do not read are left out";
    EXPECT_EQ(list[0].device, "a");
    EXPECT_EQ(list[0].source, "Input:Camera 1");
    EXPECT_EQ(list[0].audioChannels, 6);
    EXPECT_FALSE(list[0].enabled);
    EXPECT_EQ(list[1], OutCfg{}) << "the defaults";
    EXPECT_EQ(Json(list[0]).at("source"), "Input:Camera 1");
    // A list that is not an array gives an empty result instead of an exception.
    EXPECT_TRUE(oldOutputs(Json{{"outputs", "x"}}).empty());
}

TEST_F(DeckLinkOutputs, StartHoldsItsViewAndStopGivesItBack)
{
    QString error;
    ASSERT_TRUE(startOutput(1, cfg("MultiView2"), &error)) << error.toStdString();
    EXPECT_EQ(host.multiviewUsers, 1);
    EXPECT_EQ(host.hooks.size(), 1u) << "the frame hook";
    EXPECT_TRUE(host.watching) << "the genlock mirror follows the frames";
    ASSERT_EQ(hooks->events.size(), 1u);
    // rfind() with position 0 can match at the very start and nowhere else, which makes it a test
    // for a prefix. The brace begins the features, dumped without spaces, as the next search
    // relies on.
    EXPECT_EQ(hooks->events[0].rfind("started 1 64x36 {", 0), 0u) << hooks->events[0];
    EXPECT_NE(hooks->events[0].find("\"highFrameRateTimecode\":false"), std::string::npos);

    // Starting index 1 again replaces its run: the multiview user goes back to 0 and input 7 gains
    // one, so no view stays held by the earlier run.
    ASSERT_TRUE(startOutput(1, cfg("Input 7"), &error)) << "a running output starts again";
    EXPECT_EQ(host.multiviewUsers, 0);
    EXPECT_EQ(host.viewUses["7"], 1);
    EXPECT_EQ(runningOutputs(), (std::vector<int>{1}));
    EXPECT_EQ(host.dropped, (std::vector<std::string>{"decklink:1"}));

    host.views["Input 7"] = ViewKind::ofInput("8");  // the input behind the name changed
    // Looks the source name up again for the running output and moves its hold: the use of input 7
    // falls to 0 and that of input 8 rises to 1, without a stop and start.
    followOutputSources();
    EXPECT_EQ(runningOutput(1)->view(), ViewKind::ofInput("8"));
    EXPECT_EQ(host.viewUses["7"], 0);
    EXPECT_EQ(host.viewUses["8"], 1);

    stopOutput(1);
    // A release made twice would show in the use count checked next.
    stopOutput(1);  // nothing runs: nothing happens
    EXPECT_EQ(host.viewUses["8"], 0);
    EXPECT_TRUE(runningOutputs().empty());
    EXPECT_FALSE(host.watching);
    EXPECT_EQ(hooks->events.back(), "stopped 1");
    EXPECT_EQ(host.hooks.size(), 1u) << "registered once";

    // The scripted host now offers a device under another key, so the key in cfg() matches
    // nothing.
    host.device.key = "name:Gone#1";
    EXPECT_FALSE(startOutput(2, cfg(), &error));
    EXPECT_EQ(error, "Device not found");
    EXPECT_TRUE(runningOutputs().empty()) << "a failed start leaves the index stopped";
}

TEST_F(DeckLinkOutputs, TheFrameHookAsksOrHandsPicturesStampedByTheGenlockInput)
{
    QString error;
    OutCfg synchronous = cfg();
    synchronous.latency = "Lowest";
    ASSERT_TRUE(startOutput(0, synchronous, &error)) << error.toStdString();
    // The host names the genlock input, the mirror takes that name over, and then an arrival 12.5
    // ms before the host's present time is noted for it. The frames below are measured from that
    // arrival.
    host.genlock = "cam";
    mirrorGenlockInput();
    notePictureArrival("cam", host.now - 12.5);

    // On the render thread the hook only asks; the runner grabs on its own thread.
    host.setGrabbed(std::vector<std::uint8_t>(64 * 2 * 36, 60));
    // The grab happens on the runner's thread, so the test has to wait for the card before it
    // looks at the bytes. The picture is UYVY, 64 * 2 * 36 = 4608 bytes.
    onOutputFrame(1, 25);
    ASSERT_TRUE(card.waitHanded(1));
    EXPECT_EQ(card.handed()[0].bytes[0], 60);

    // On the GUI thread (the compositor renders there) the hook grabs and hands the picture over.
    host.gui = true;
    // A different fill value, 90 instead of 60, tells this picture from a repeat of the first one.
    host.setGrabbed(std::vector<std::uint8_t>(64 * 2 * 36, 90));
    onOutputFrame(2, 25);
    ASSERT_TRUE(card.waitHanded(2));
    EXPECT_EQ(card.handed()[1].bytes[0], 90);
    // The card can have the picture before the runner has counted it, so the figures are polled
    // for up to 200 rounds of 1 ms.
    for (int i = 0; i < 200 && runningOutput(0)->frames() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_NEAR(runningOutput(0)->renderToCardMs(), 12.5, 1e-6) << "the genlock input's picture came 12.5 ms before";
    EXPECT_EQ(outputStatusText(0), "Scripted p25 \u2014 2 frames, 0 repeated, 0 dropped, 0 late, \u224812.5 ms render\u2192card");
    EXPECT_EQ(outputCardJson(0), Json::parse(R"({"frames": 2, "repeated": 0, "dropped": 0, "late": 0, "packets": 0, "troubleShare": 0.0, "health": "good"})"));
    // An index at which nothing runs gives an empty text and a null document, not zeros.
    EXPECT_EQ(outputStatusText(3), "");
    EXPECT_TRUE(outputCardJson(3).is_null());
}

// Without genlock the picture counts from the frame hook: on the host's
// clock, which moves on 2.5 ms at every reading, the frame went to the
// card one reading after the hook's. Before a frame went, no figure.
TEST_F(DeckLinkOutputs, TheLatencyIsMeasuredFromTheHookToTheCard)
{
    QString error;
    OutCfg synchronous = cfg();
    synchronous.latency = "Lowest";
    ASSERT_TRUE(startOutput(0, synchronous, &error)) << error.toStdString();
    EXPECT_EQ(outputStatusText(0), "Scripted p25 \u2014 0 frames, 0 repeated, 0 dropped, 0 late") << "nothing measured yet";
    host.setGrabbed(std::vector<std::uint8_t>(64 * 2 * 36, 60));
    // Set after the start and right before the hook, so the clock begins to move with this frame.
    host.tick = 2.5;
    onOutputFrame(1, 25);
    ASSERT_TRUE(card.waitHanded(1));
    for (int i = 0; i < 200 && runningOutput(0)->frames() < 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Stops the clock again before the figures are read.
    host.tick = 0;
    EXPECT_NEAR(runningOutput(0)->renderToCardMs(), 2.5, 1e-6);
    EXPECT_EQ(outputStatusText(0), "Scripted p25 \u2014 1 frames, 0 repeated, 0 dropped, 0 late, \u22482.5 ms render\u2192card");
}

// A value can be empty, a number counted from one, or a device's display name. Numbers are taken
// strictly as written: "1" is index 0, while "02" and " 1" are treated as names and not found. "2"
// is index 1, which has a DeckLink device but is no renderer, so it is not found either.
TEST(OutputFunctions, WhichExternalsAValueNames)
{
    AppSettings settings;
    settings.external.outputs[0].renderer = true;
    settings.external.outputs[0].device = "decklink:pid:1";
    settings.external.outputs[2].renderer = true;
    settings.external.outputs[2].device = "decklink:pid:2";
    // Two Externals share one device, so its name "Quad" gives both 2 and 3. Names match with
    // upper and lower case, hence "quad" finds nothing.
    settings.external.outputs[3].renderer = true;
    settings.external.outputs[3].device = "decklink:pid:2";
    settings.external.outputs[1].device = "decklink:pid:3";  // not a renderer
    const auto names = [](const QString& key) -> std::optional<QString> {
        if (key == "pid:1")
            return QStringLiteral("Duo (1)");
        if (key == "pid:2")
            return QStringLiteral("Quad");
        return std::nullopt;
    };
    const struct {
        const char* value;
        bool stop;
        std::vector<int> targets;
        const char* error;
    } cases[] = {
        {"", false, {0, 2, 3}, ""},
        {"", true, {1}, ""},  // a stop of everything: what runs
        {"1", false, {0}, ""},
        {"Quad", false, {2, 3}, ""},
        {"quad", false, {}, "DeckLink output not found: quad"},
        {"2", false, {}, "DeckLink output not found: 2"},
        {"02", false, {}, "DeckLink output not found: 02"},
        {" 1", false, {}, "DeckLink output not found:  1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        try {
            // The fourth argument lists the running outputs. An empty value means all configured
            // DeckLink Externals for a start but the running ones for a stop, so index 1 is
            // stopped although the settings no longer count it as a target.
            EXPECT_EQ(resolveExternals(c.value, c.stop, settings.external.outputs, {1}, names), c.targets);
            // Reached when nothing was thrown; a row that expects an error fails here, and a row
            // that expects none fails in the handler.
            EXPECT_STREQ(c.error, "");
        } catch (const ApiError& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
    }
    AppSettings none;
    try {
        // With no target at all a start is an error that points to the settings, whereas a stop
        // has nothing to do and succeeds.
        resolveExternals("", false, none.external.outputs, {}, names);
        ADD_FAILURE() << "no DeckLink External";
    } catch (const ApiError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "No External tab uses a DeckLink device (Settings \u25B8 External Output \u25B8 External Renderer)");
    }
    EXPECT_TRUE(resolveExternals("", true, none.external.outputs, {}, names).empty()) << "nothing to stop succeeds";
}

TEST(OutputFunctions, TheCaptureSelfTestComparesTheCentrePixels)
{
    QImage red(1920, 1080, QImage::Format_RGBA8888_Premultiplied);
    red.fill(QColor(255, 0, 0));
    // Repeats a pattern over the buffer. 9216 bytes of RGBA and 4608 bytes of UYVY are both 2304
    // pixels, so the two read-backs cover equally many.
    const auto filled = [](std::size_t size, std::vector<std::uint8_t> pattern) {
        std::vector<std::uint8_t> pixels(size);
        for (std::size_t i = 0; i < size; ++i)
            pixels[i] = pattern[i % pattern.size()];
        return pixels;
    };
    const std::vector<std::uint8_t> rgbaRed = filled(9216, {255, 0, 0, 255});
    // Rec.709 red at video levels. Its luma is 16 + 219 * 0.2126 = 62.559, the figure in the error
    // text, and rounds to the 63 in the pattern; 102 and 240 are Cb and Cr.
    const std::vector<std::uint8_t> uyvyRed = filled(4608, {102, 63, 240, 63});
    // The RGBA pixels are compared with the Output first and the luma after that. An empty
    // read-back and a null Output image end in the same message.
    const struct {
        const char* name;
        std::vector<std::uint8_t> rgba, uyvy;
        QImage output;
        const char* error;
    } cases[] = {
        {"the same red", rgbaRed, uyvyRed, red, ""},
        {"green read back", filled(9216, {0, 255, 0, 255}), uyvyRed, red,
         "captureNow pixel 0,255,0 differs from Output 255,0,0"},
        {"luma of white", rgbaRed, filled(4608, {128, 235, 128, 235}), red, "UYVY luma 235 expected 62.559"},
        {"a short read-back", {}, uyvyRed, red, "captureNow returned no frame"},
        {"no Output picture", rgbaRed, uyvyRed, QImage(), "captureNow returned no frame"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compareCaptures(c.rgba, c.uyvy, c.output), c.error) << c.name;
}

TEST_F(DeckLinkOutputs, TogglingStartsOrStopsEveryTargetAndNamesEachFailure)
{
    AppSettings settings = deckLinkSlots({0, 1});
    runExternals("DeckLinkOutputStartStop", "", settings);
    EXPECT_EQ(runningOutputs(), (std::vector<int>{0, 1}));
    stopOutput(1);
    // Output 0 still runs and output 1 does not. The toggle decides once for all targets: one
    // running target is enough to stop them all, so output 1 is not started.
    runExternals("DeckLinkOutputStartStop", "", settings);
    EXPECT_TRUE(runningOutputs().empty()) << "one of them ran: both stop";

    settings.external.outputs[2].renderer = true;
    settings.external.outputs[2].device = "decklink:name:Gone#1";
    settings.external.outputs[3].renderer = true;
    settings.external.outputs[3].device = "decklink:name:Gone#2";
    try {
        // A failure does not end the loop: 0 and 1 start, 2 and 3 fail, and the exception comes
        // after the last target with the failures joined by "; " under their numbers counted from
        // one.
        runExternals("DeckLinkOutputStart", "", settings);
        ADD_FAILURE() << "two outputs cannot start";
    } catch (const ApiError& e) {
        EXPECT_EQ(std::string(e.what()), "External 3: Device not found; External 4: Device not found");
    }
    EXPECT_EQ(runningOutputs(), (std::vector<int>{0, 1})) << "those that started stay running";
}

TEST_F(DeckLinkOutputs, WhoUsesADevice)
{
    // A null key leaves the parameters without a keyDevice, as for an input that has no key.
    const auto deckLink = [](int number, const char* device, const char* key) {
        InputState input;
        input.type = "DeckLink";
        input.number = number;
        input.source.deviceId = device;
        if (key)
            input.source.params = JsonValue(Json{{"keyDevice", key}});
        return input;
    };
    // Has the same device id but is no DeckLink input, so it must not appear among the users.
    InputState camera;
    camera.type = "Camera";
    camera.number = 4;
    camera.source.deviceId = "name:Scripted#1";
    const std::vector<InputState> inputs = {deckLink(1, "name:Scripted#1", nullptr), deckLink(2, "pid:9", "name:Scripted#1"),
                                            deckLink(3, "name:Scripted#1", "name:Scripted#1"), camera};
    // Input 3 names the device as fill and as key and is listed once, as key.
    EXPECT_EQ(deviceUsageText("name:Scripted#1", deviceUsers(inputs)), "input 1, input 2 key, input 3 key");
    QString error;
    ASSERT_TRUE(startOutput(0, cfg(), &error));
    ASSERT_TRUE(startOutput(2, cfg(), &error));
    // No inputs are passed, so these users come from the running outputs 0 and 2.
    EXPECT_EQ(deviceUsageText("name:Scripted#1", deviceUsers({})), "External, External 3")
        << "the first External output is External, never External 1";
    // The fill device of input 2 is a user entry of its own, separate from its key on the scripted
    // card.
    EXPECT_EQ(deviceUsageText("pid:9", deviceUsers(inputs)), "input 2");
    EXPECT_EQ(deviceUsageText("pid:10", deviceUsers(inputs)), "");
}

}  // namespace
}  // namespace kvn::decklink::test
