// The streaming windows over a store, an engine and an outputs façade of
// the test's own: the rules of the Streaming Settings window (profiles
// brought to five slots, quality levels and figures, readiness, the row
// and summary texts, the upload they need), its profile and destination
// editing, the status windows' texts, and the opener rules.
#include "app/external_renderers.h"
#include "engine/engine.h"
#include "engine/simulated_frame_clock.h"
#include "model/app_settings.h"
#include "model/function_call.h"
#include "model/production_state.h"
#include "model/store.h"
#include "outputs/output_functions.h"
#include "outputs/outputs.h"
#include "outputs/windows/recording_windows.h"
#include "outputs/windows/status_windows.h"
#include "outputs/windows/streaming_settings.h"
#include "tests/support/test_functions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kvn {
namespace {

// Presses `button` in the next modal box and keeps its text.
struct ModalAnswer {
    // The labels' texts run together without a separator. Filled only once the box has been
    // answered, so read it after the call that opened the box returns.
    QString text;
    QString title;
    // Arms a timer and returns at once. Build it before the call that opens the box: that call
    // blocks, and the timer then fires inside the box's own event loop. The timer keeps `this`, so
    // the object has to outlive the answer.
    explicit ModalAnswer(const QString& button)
    {
        QTimer::singleShot(20, [this, button] { answer(button); });
    }
    void answer(const QString& button)
    {
        QWidget* modal = QApplication::activeModalWidget();
        // The box may not be up yet when the timer fires. Each miss arms another 20 ms shot, so
        // the wait lasts as long as no modal box appears.
        if (!modal) {
            QTimer::singleShot(20, [this, button] { answer(button); });
            return;
        }
        title = modal->windowTitle();
        // A message box's icon is a label too, one with no text.
        for (QLabel* label : modal->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                text += label->text();
        // Button texts may carry a mnemonic mark, so "&OK" has to match "OK". `text()` returns a
        // copy, and removing the mark leaves the button itself as it was.
        for (QPushButton* push : modal->findChildren<QPushButton*>())
            if (push->text().remove('&') == button) {
                push->click();
                return;
            }
        // No button has that text: closing the box ends its event loop, so the test goes on to its
        // checks instead of hanging.
        modal->close();
    }
};

// A destination with its own quality, so that a slot built here does not follow Stream 1 until a
// test says so. The address is overwritten even when none is given, which leaves it empty rather
// than at the default.
StreamingDestination destination(const std::string& name, const std::string& url = {})
{
    StreamingDestination d = defaultDestination(false);
    d.destination = name;
    d.url = url;
    d.useStream1Quality = false;
    return d;
}

// Pads the given streams to the full number of slots. The slots added by `resize` are default-made
// and count as no stream, which is how an empty list stands for "all None" in the summary test.
StreamingProfile profileOf(std::vector<StreamingDestination> slots)
{
    StreamingProfile p;
    p.destinations = std::move(slots);
    p.destinations.resize(kStreamSlots);
    return p;
}

// `normaliseProfiles` changes the list in place and returns the selected index brought into range.
// The show's streams matter only where there is no profile yet to take them from.
TEST(StreamingRules, ProfilesOpenWithFiveSlots)
{
    const std::vector<StreamingDestination> show = {destination("Twitch"), destination("")};
    std::vector<StreamingProfile> none;
    EXPECT_EQ(normaliseProfiles(none, 0, show), 0);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].name, "Default");
    ASSERT_EQ(none[0].destinations.size(), 5u);
    EXPECT_EQ(none[0].destinations[0].destination, "Twitch") << "the show's streams";
    EXPECT_EQ(none[0].destinations[1].destination, "None") << "an empty name becomes the default";
    EXPECT_TRUE(none[0].destinations[1].useStream1Quality);

    std::vector<StreamingProfile> three(3);
    three[0].destinations.assign(7, destination("Vimeo"));
    three[1].destinations = {destination("")};
    // Three profiles have the indexes 0 to 2, so 7 becomes 2; the -1 further down becomes 0.
    EXPECT_EQ(normaliseProfiles(three, 7, {}), 2) << "7 clamped";
    EXPECT_EQ(three[0].destinations.size(), 5u) << "seven streams shown as five";
    // The default for an empty name depends on the slot: the first becomes a custom server with
    // its own quality, the later ones become "None".
    EXPECT_EQ(three[1].destinations[0].destination, "Custom RTMP Server");
    EXPECT_FALSE(three[1].destinations[0].useStream1Quality);
    EXPECT_EQ(three[1].destinations[4].destination, "None");
    std::vector<StreamingProfile> again(3);
    EXPECT_EQ(normaliseProfiles(again, -1, {}), 0);
}

TEST(StreamingRules, ReadinessFiguresAndTexts)
{
    // Ready means there is somewhere to send to. "None" stays unready even with an address, a
    // known service such as Twitch is ready without a typed one, and a custom or unknown name
    // without an address is not.
    struct Ready {
        std::string name, url;
        bool ready;
    } ready[] = {{"None", "rtmp://x", false},
                 {"LiveLAN", "", true},
                 {"Stream 1 Multi-Bitrate", "", true},
                 {"Twitch", "", true},
                 {"Custom RTMP Server", "", false},
                 {"Castr", "rtmp://x/app", true},
                 {"Made Up", "", false}};
    for (const Ready& r : ready)
        EXPECT_EQ(isStreamReady(destination(r.name, r.url)), r.ready) << r.name;

    // Kilobits over 1000 with no trailing zero: 6000 gives "6", not "6.0".
    const struct {
        int kbps;
        const char* text;
    } mbps[] = {{2500, "2.5"}, {6000, "6"}, {900, "0.9"}, {13000, "13"}};
    for (const auto& m : mbps)
        EXPECT_EQ(mbpsText(m.kbps), m.text) << m.kbps;

    // A vertical crop of landscape pictures: their centre 9:16.
    StreamingProfile p = profileOf({destination("Twitch")});
    // "own" names no preset, so the figures come from the profile's own quality, which the loop
    // below changes.
    p.destinations[0].quality = "own";
    p.quality.aspect = "Vertical (9:16)";
    // The cropped width is the height times 9/16, brought to an even number: 1080 gives 607.5 and
    // so 608, 720 gives 405 and so 404. A picture that is already 9:16, 720 by 1280, keeps its
    // width.
    const struct {
        int width, height, croppedWidth;
    } crops[] = {{1920, 1080, 608}, {1280, 720, 404}, {720, 1280, 720}};
    for (const auto& c : crops) {
        p.quality.width = c.width;
        p.quality.height = c.height;
        const StreamFigures f = streamFigures(p, 0);
        EXPECT_TRUE(f.vertical);
        EXPECT_EQ(f.width, c.croppedWidth) << c.width << "x" << c.height;
    }
    // The profile's quality still holds 720 by 1280 from the last crop, so a width of 854 can only
    // come from the preset's name.
    p.destinations[0].quality = "H264 480p 1mbps AAC 96kbps";
    p.quality.aspect = "Original";
    const StreamFigures preset = streamFigures(p, 0);
    EXPECT_EQ(preset.width, 854) << "a preset's figures win";
    EXPECT_EQ(preset.videoKbps, 1000);
    EXPECT_EQ(preset.source, "Output 1");

    // Slot 2 follows Stream 1 unless it is a Multi-Bitrate rendition.
    p.destinations[1] = destination("Twitch");
    p.destinations[1].useStream1Quality = true;
    EXPECT_EQ(shownQualityName(p, 1), "H264 480p 1mbps AAC 96kbps");
    // `useStream1Quality` is still set here. The destination's kind overrides it, since a
    // rendition with Stream 1's own figures would add nothing to it.
    p.destinations[1].destination = "Stream 1 Multi-Bitrate";
    EXPECT_FALSE(followsStream1(p, 1));
    EXPECT_EQ(effectiveQuality(p, 1), p.quality) << "no own quality yet: the profile's";

    EXPECT_EQ(keyframeChoices().size(), 11u);
    EXPECT_EQ(keyframeChoices()[1], "1 seconds");
    // Text that gives no positive number falls back to 2500, while a positive one that is too
    // small is raised to 50. Blanks around the number are ignored.
    const struct {
        const char* text;
        int kbps;
    } rates[] = {{"abc", 2500}, {"20", 50}, {"0", 2500}, {" 3000 ", 3000}, {"-5", 2500}};
    for (const auto& r : rates)
        EXPECT_EQ(videoKbpsOf(r.text), r.kbps) << r.text;
}

TEST(StreamingRules, TheSummaryAddsTheUploadOnce)
{
    // `links` goes by slot, and leaving it out means that nothing runs.
    const auto summary = [](std::vector<StreamingDestination> slots, std::vector<StreamLink> links = {}) {
        return streamsSummary(profileOf(std::move(slots)), links);
    };
    EXPECT_TRUE(summary({}).contains("No stream is set up yet")) << "all None";
    EXPECT_TRUE(summary({destination("Custom RTMP Server")}).contains("No stream is set up yet")) << "no server";
    // The upload is video plus sound with half as much again, rounded up to whole megabits: (2500
    // + 128) x 1.5 = 3942 kbit/s, so 4. Two such streams need 7884 kbit/s, so 8.
    EXPECT_TRUE(summary({destination("YouTube Live")}).contains("1 stream set up: together they need an upload of about <b>4 Mbit/s</b>"));
    EXPECT_TRUE(summary({destination("YouTube Live"), destination("Twitch")}, {StreamLink::Off, StreamLink::OnAir})
                    .contains("2 streams set up, 1 on air: together they need an upload of about <b>8 Mbit/s</b>"));
    // On air only once connected.
    const struct {
        std::vector<StreamLink> links;
        const char* says;
    } links[] = {
        {{StreamLink::Off, StreamLink::Connecting}, "2 streams set up, 1 connecting: "},
        {{StreamLink::Off, StreamLink::CannotConnect}, "2 streams set up, 1 cannot connect: "},
        {{StreamLink::OnAir, StreamLink::CannotConnect}, "2 streams set up, 1 on air, 1 cannot connect: "},
    };
    for (const auto& c : links)
        EXPECT_TRUE(summary({destination("YouTube Live"), destination("Twitch")}, c.links).contains(c.says)) << c.says;
    // Shows where the rounding happens. One of these streams needs 2394 kbit/s and rounds up to 3,
    // so rounding each before adding would give 6; the sum of 4788 rounds up to 5.
    StreamingDestination low = destination("Twitch");
    low.quality = "H264 720p 1.5mbps AAC 96kbps";
    EXPECT_TRUE(summary({low, low}).contains("about <b>5 Mbit/s</b>")) << "ceil(3192 x 1.5 / 1000), over the sum";
    EXPECT_EQ(requiredUploadMbps(1500, 96), 3) << "each alone";
    // LiveLAN counts as ready in `isStreamReady`, yet it adds no upload and so is left out of this
    // count.
    EXPECT_TRUE(summary({destination("LiveLAN")}).contains("No stream is set up yet")) << "served here";
    EXPECT_TRUE(summary({destination("Twitch"), destination("Stream 1 Multi-Bitrate")}).contains("2 streams"));
}

// A running stream session with one sink. `tag` is the slot the sink sends for, and a
// `connectedMs` of 0 means it has not connected. The 3 dropped frames belong to the session
// itself, as the sink's own count is left at its default.
OutputSessionInfo streamSession(int tag, double startMs, double connectedMs)
{
    OutputSessionInfo s;
    s.kind = OutputKind::Stream;
    s.startMs = startMs;
    s.stats.encoder = "libx264";
    s.stats.frames = s.stats.takeFrames = 7700;
    s.stats.dropped = 3;
    enc::SinkStats sink;
    sink.tag = tag;
    sink.status = "Running";
    sink.target = "rtmp://peer/live/****";
    sink.connectedMs = connectedMs;
    sink.kbps = 2512;
    s.stats.sinks.push_back(sink);
    return s;
}

TEST(StreamingRules, RowTexts)
{
    // One slot of each kind: slot 0 is ready, slot 1 has no server, and slot 2 is padding without
    // a stream.
    StreamingProfile p = profileOf({destination("Twitch"), destination("Custom RTMP Server")});
    EXPECT_EQ(rowStatus(p, 0, StreamLink::Off, {}, {}, 0).text,
              "<span style='color:#8A939C'>Off \u00B7 16:9 1280\u00D7720, 2.5 Mbit/s</span>");
    EXPECT_EQ(rowStatus(p, 1, StreamLink::Off, {}, {}, 0).text, "<span style='color:#FFC107'>Server not set</span>");
    EXPECT_EQ(rowStatus(p, 2, StreamLink::Off, {}, {}, 0).text, "<span style='color:#5F6870'>\u2014</span>");
    // The session already runs but its sink has not connected. The row shows that in its text, and
    // the on-air figures of the tooltip stay away.
    const RowStatus connecting = rowStatus(p, 0, StreamLink::Connecting, {}, {streamSession(0, 1000, 0)}, 9000);
    EXPECT_TRUE(connecting.text.contains("Connecting"));
    EXPECT_TRUE(connecting.tooltip.isEmpty());
    const RowStatus refused = rowStatus(p, 0, StreamLink::CannotConnect, "Connection refused", {streamSession(0, 1000, 0)}, 9000);
    EXPECT_EQ(refused.text, "<span style='color:#FF8A50'>\u25CF Cannot connect: Connection refused, trying again</span>");
    EXPECT_TRUE(refused.tooltip.isEmpty()) << "not on air";
    // 65000 - 4000 = 61000 ms gives 00:01:01. Counted from the session's start at 1000 it would
    // read 00:01:04.
    const RowStatus onAir = rowStatus(p, 0, StreamLink::OnAir, {}, {streamSession(0, 1000, 4000)}, 65000);
    EXPECT_EQ(onAir.tooltip, "\u25CF On air 00:01:01 2.5 Mbit/s, dropped 3") << "from the connection";
    // Another destination of the shared encoder lost frames: each row its own.
    OutputSessionInfo shared = streamSession(0, 1000, 4000);
    enc::SinkStats other = shared.stats.sinks.front();
    other.tag = 1;
    other.dropped = 8796;
    shared.stats.sinks.push_back(other);
    // The session's total includes what each sink dropped, so it must grow along with the new
    // sink: 3 + 8796 = 8799. Taking the sinks' losses off again leaves the encoder's own 3, which
    // each row adds to its own sink's count.
    shared.stats.dropped += other.dropped;
    EXPECT_EQ(rowStatus(p, 0, StreamLink::OnAir, {}, {shared}, 65000).tooltip, "\u25CF On air 00:01:01 2.5 Mbit/s, dropped 3");
    // 3 + 8796 = 8799 is more than the 7700 frames of the take, so the count stops at 7700.
    EXPECT_EQ(rowStatus(p, 1, StreamLink::OnAir, {}, {shared}, 65000).tooltip,
              "\u25CF On air 00:01:01 2.5 Mbit/s, dropped 7700") << "never more than the frames sent";
    // The only sink is tagged for slot 1, so slot 0 finds no connection time, rate or losses to
    // show, even though its link is given as on air.
    EXPECT_EQ(rowStatus(p, 0, StreamLink::OnAir, {}, {streamSession(1, 1000, 4000)}, 65000).tooltip,
              "\u25CF On air 00:00:00 0.0 Mbit/s") << "no sink of the slot";
}

// One line for each destination of the show, in slot order, whatever sessions exist. A session is
// matched to its line through the tags of its sinks.
TEST(StatusTexts, StreamLines)
{
    Store store;
    store.patch([](ProductionState& show) {
        show.streamingDestinations = {destination("None"), destination("Twitch"), destination("Vimeo")};
    }, false);
    OutputSessionInfo first = streamSession(0, 1000, 0);
    OutputSessionInfo second = streamSession(1, 1000, 0);  // not connected: from the session's start
    // A second sink with the same tag, as slot 1 would have after connecting anew. It replaces the
    // first in the line: 61000 - 31000 = 30 s, not the 60 s since the session's start.
    enc::SinkStats later = second.stats.sinks[0];
    later.reconnects = 2;
    later.error = "Connection reset";
    later.connectedMs = 31000;
    second.stats.sinks.push_back(later);
    // Tag 7 has no destination in the show, so this session must not add a fourth line.
    OutputSessionInfo beyond = streamSession(7, 1000, 0);
    const QStringList lines = streamStatusLines(store, {first, second, beyond}, 61000);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "Stream 1: Disabled") << "even while a session runs";
    EXPECT_EQ(lines[1], "Stream 2: Running Twitch rtmp://peer/live/**** (00:00:30) 2512 kbps, encoder libx264, 2 "
                        "reconnects \u2014 Connection reset")
        << "the later sink wins";
    EXPECT_EQ(lines[2], "Stream 3: Stopped (Vimeo)");
    OutputSessionInfo waiting = streamSession(2, 1000, 0);
    // Without a connection time the clock runs from the session's start: 61000 - 1000 = 60 s. The
    // line ends after the encoder because there are neither reconnects nor an error to add.
    EXPECT_TRUE(streamStatusLines(store, {waiting}, 61000)[2].endsWith("(00:01:00) 2512 kbps, encoder libx264"));
}

TEST(StatusTexts, ExternalTextEscapesOutsideText)
{
    Store store;
    store.patchSettings([](AppSettings& s) {
        // Six external outputs against a single output slot: this covers both the limit of four
        // shown and a source that has no slot, whose name then comes out empty, as in "Output 2
        // ()".
        s.external.outputs.assign(6, ExternalOutput{});
        s.outputs.slots.resize(1);
    });
    const QString none = externalInfoText(store, {}, 0);
    EXPECT_TRUE(none.startsWith("<p><b>Status:</b> <span style='color:#8A939C'>Stopped</span></p><p style="));
    store.patchSettings([](AppSettings& s) {
        // The device is left at its default, so the switched-on renderer alone must not bring up a
        // line.
        s.external.outputs[0].renderer = true;  // "None": no renderer line
        s.external.outputs[0].videoStreaming = true;
        s.external.outputs[1].renderer = true;
        // Markup characters in a device name, as in the session name below: both come from outside
        // and end up in rich text, where an unescaped "<" would be read as a tag.
        s.external.outputs[1].device = "card:<1>";
        s.external.outputs[5].videoStreaming = true;  // beyond the fourth: never shown
    });
    OutputSessionInfo udp;
    udp.kind = OutputKind::External;
    udp.name = "Show <b>One</b>";
    udp.target = "udp://127.0.0.1:5003";
    udp.startMs = 1000;
    // 3500 - 1000 = 2500 ms, shown in whole seconds as 00:00:02. The session names no encoder,
    // which the text shows as "-".
    const QString text = externalInfoText(store, {udp}, 3500);
    EXPECT_FALSE(text.contains("External</b> (External Renderer)"));
    EXPECT_TRUE(text.contains("<b>Kavren Video 1</b> (virtual camera): <span style='color:#8A939C'>stopped</span> "
                              "&nbsp; Source: Output 1 (Output)"));
    EXPECT_FALSE(text.contains("Kavren Video 6"));
    EXPECT_TRUE(text.contains("<b>External 2</b> (External Renderer): <span style='color:#8A939C'>stopped \u2014 "
                              "card:&lt;1&gt;</span> &nbsp; Source: Output 2 ()"));
    EXPECT_TRUE(text.contains("<p><b>Show &lt;b&gt;One&lt;/b&gt;</b><br>Target: udp://127.0.0.1:5003"));
    EXPECT_TRUE(text.contains("encoder -<br>Duration: 00:00:02"));
}

// What runs is shown in green, what is stopped in grey: nothing healthy in
// red; a card that plays badly in its health's colour.
TEST(StatusTexts, ExternalTextShowsWhatRunsInGreen)
{
    // Static so that the lambda below can read it without a capture, and so that it still exists
    // if the registered provider is asked again after this test has ended.
    static RendererHealth health = RendererHealth::Good;
    ExternalRendererProvider card;
    card.name = "Test Card";
    // Claims just this one device name. The provider goes into a registry shared by the whole
    // program, so a wider claim would also take the devices that other tests expect to be missing.
    card.claims = [](const std::string& device) { return device == "testcard:1"; };
    card.status = [](int output) { return output == 0 ? std::string("Out 1080p25 \u2014 9 frames, 0 dropped") : ""; };
    card.health = [](int) { return health; };
    ExternalRendererRegistry::add(card);
    Store store;
    store.patchSettings([](AppSettings& s) {
        s.external.outputs.assign(4, ExternalOutput{});
        s.external.outputs[0].renderer = true;
        s.external.outputs[0].device = "testcard:1";
        s.external.outputs[0].videoStreaming = true;
        s.outputs.slots.resize(1);
    });
    store.patch([](ProductionState& show) {
        show.outputsStatus.external = true;
        show.outputsStatus.virtualCameraOn = {true};
    }, false);
    const QString text = externalInfoText(store, {}, 0);
    for (const char* running : {"<span style='color:#39C46A'>Running</span>",
                                "<span style='color:#39C46A'>Out 1080p25 \u2014 9 frames, 0 dropped</span>",
                                "<span style='color:#39C46A'>running</span>"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(running))) << running << " in " << text.toStdString();
    for (const auto& [now, colour] : {std::pair{RendererHealth::Amber, "#E0A030"}, {RendererHealth::Red, "#FF5252"}}) {
        // The provider reads this variable on each call, so changing it alters the next text
        // without registering the card again.
        health = now;
        const QString span = QStringLiteral("<span style='color:%1'>Out 1080p25 \u2014 9 frames, 0 dropped</span>")
                                 .arg(QLatin1String(colour));
        EXPECT_TRUE(externalInfoText(store, {}, 0).contains(span)) << colour;
    }
    // Set back for whatever asks the registered card later.
    health = RendererHealth::Good;
}

// Gives each test a store, engine and outputs of its own, with the output functions registered for
// as long as the test lasts. Tests either own a window through `window()` or let the openers
// create one, which the destructor then clears away.
class StreamingWindowTest : public ::testing::Test {
protected:
    StreamingWindowTest()
        : engine(store, std::make_unique<test::SimulatedFrameClock>()),
          outputs(OutputsServices{.store = &store}), functions(outputFunctions(outputs), "Output")
    {
        // With no saved profiles a window builds its first one from the show's streams, so a test
        // can set up the slots through `store.patch` alone.
        store.patchSettings([](AppSettings& s) { s.streaming = StreamingSettings{}; });
    }
    // Runs before the members are destroyed, so windows left by the openers go while the engine
    // and outputs they use still exist. Closing may only post the deletion, and no event loop runs
    // here to carry it out, so the posted deletions are sent by hand.
    ~StreamingWindowTest() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<Window*>(w))
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::unique_ptr<StreamingSettingsWin> window()
    {
        return std::make_unique<StreamingSettingsWin>(engine, outputs, nullptr);
    }
    // Null when no line edit has that object name.
    QLineEdit* field(QWidget& w, const char* name) { return w.findChild<QLineEdit*>(name); }

    // The order matters: the engine and outputs are built on the store and the functions on the
    // outputs. Members are built from top to bottom and destroyed in reverse, so each goes before
    // what it uses.
    Store store;
    Engine engine;
    Outputs outputs;
    test::ScopedFunctions functions;
};

TEST_F(StreamingWindowTest, ProfilesAreAddedRefusedAndDeleted)
{
    store.patchSettings([](AppSettings& s) {
        s.streaming.profiles.resize(3);
        s.streaming.profiles[0].name = "Default";
        s.streaming.profiles[1].name = "Two";
        s.streaming.profiles[2].name = "Three";
        // Beyond the three profiles, so the window has to open on the last one, index 2.
        s.streaming.selectedProfile = 7;
    });
    auto w = window();
    EXPECT_EQ(w->currentProfile(), 2);
    w->selectStream(3);
    w->selectProfile(0);
    EXPECT_EQ(w->currentStream(), 3) << "switching profiles keeps the slot";
    {
        ModalAnswer refused("OK");
        // Differs from "Default" only in case, which is enough to count as the same name.
        EXPECT_FALSE(w->addProfileNamed("default"));
        EXPECT_EQ(refused.text, "A profile with this name already exists.");
    }
    // The blanks around the name are dropped before it is stored.
    EXPECT_TRUE(w->addProfileNamed("  Late Show "));
    EXPECT_EQ(w->profiles().back().name, "Late Show");
    EXPECT_EQ(w->currentProfile(), 3);
    w->selectProfile(0);
    // The list goes from Default, Two, Three, Late Show to Two, Three, Late Show. The next two
    // removals take Three and then Two, which leaves Late Show as the last profile, the one that
    // must be refused.
    EXPECT_TRUE(w->removeCurrentProfile());
    EXPECT_EQ(w->profiles()[0].name, "Two") << "the new first is current";
    EXPECT_EQ(w->currentProfile(), 0);
    w->selectProfile(1);
    EXPECT_TRUE(w->removeCurrentProfile());
    EXPECT_EQ(w->currentProfile(), 0);
    EXPECT_TRUE(w->removeCurrentProfile());
    ModalAnswer last("OK");
    EXPECT_FALSE(w->removeCurrentProfile());
    EXPECT_EQ(last.text, "At least one streaming profile is required.");
    EXPECT_EQ(w->profiles().size(), 1u);
}

TEST_F(StreamingWindowTest, EditsReachTheSettingsOnlyOnSave)
{
    auto w = window();
    w->choosePlatform(0);  // YouTube
    const StreamingDestination& s1 = w->profiles()[0].destinations[0];
    EXPECT_EQ(s1.destination, "YouTube Live");
    EXPECT_EQ(s1.url, "rtmp://a.rtmp.youtube.com/live2");
    field(*w, "streamServer")->setText("rtmp://mine/app");
    // `setText` does not emit `textEdited`, which Qt sends only for the user's typing, so the test
    // emits it itself. The blanks in the argument check that the server is stored trimmed.
    Q_EMIT field(*w, "streamServer")->textEdited("  rtmp://mine/app ");
    w->choosePlatform(0);
    EXPECT_EQ(w->profiles()[0].destinations[0].url, "rtmp://mine/app") << "the same platform keeps a typed server";
    w->choosePlatform(1);  // VK Video
    EXPECT_EQ(w->profiles()[0].destinations[0].url, "") << "a server typed for another platform goes";
    EXPECT_EQ(field(*w, "streamServer")->placeholderText(),
              "Paste the server URL from VK Video \u25B8 Create broadcast \u25B8 Streaming software (rtmp://\u2026)");
    w->setDestination("Custom SRT Server");
    // A custom SRT server starts with its scheme already filled in, ready for the rest of the
    // address.
    EXPECT_EQ(w->profiles()[0].destinations[0].url, "srt://");
    Q_EMIT field(*w, "streamKey")->textEdited("  key123 ");
    EXPECT_EQ(w->profiles()[0].destinations[0].key, "key123");
    EXPECT_TRUE(store.settings.streaming.profiles.empty()) << "nothing saved yet";
    w->close();
    w = window();
    EXPECT_EQ(w->profiles()[0].destinations[0].destination, "Custom RTMP Server") << "closing dropped the edits";

    w->choosePlatform(3);  // Twitch
    // Saving writes to two places: the profile to the settings, and its five slots together with
    // the profile's name to the show's state.
    w->save();
    ASSERT_EQ(store.settings.streaming.profiles.size(), 1u);
    EXPECT_EQ(store.settings.streaming.profiles[0].destinations[0].destination, "Twitch");
    EXPECT_EQ(store.state.streamingDestinations[0].destination, "Twitch");
    EXPECT_EQ(store.state.streamingDestinations.size(), 5u);
    EXPECT_EQ(store.state.streamingProfile, "Default");
}

TEST_F(StreamingWindowTest, PictureAndQualityLevels)
{
    auto w = window();
    // Shared by the checks below, as the window refills this same box when the picture's shape
    // changes.
    auto* list = w->findChild<QComboBox*>("streamQuality");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->currentIndex(), 1) << "the Standard level item";
    EXPECT_EQ(list->currentText(), "Standard \u2014 1280\u00D7720, 2.5 Mbit/s");
    EXPECT_TRUE(w->findChild<QLabel*>("qualityHint")->text().startsWith(
        "For ordinary home or office internet. Sends 1280\u00D7720 at 2.5 Mbit/s video + 128 kbit/s sound: needs an "
        "upload of at least 4 Mbit/s."));
    const auto pictureTo = [&](bool vertical) {
        // The edit changes nothing, but going through `editQuality` gives the slot a quality of
        // its own before its shape is switched.
        w->editQuality([](StreamingQualitySettings&, std::string&) {});  // gives the slot its own quality
        auto* picture = w->findChildren<QComboBox*>()[0];
        // The box for the picture's shape is recognised by the data of its first item, "Original";
        // its second item is the vertical picture.
        for (QComboBox* box : w->findChildren<QComboBox*>())
            if (box->itemData(0).toString() == "Original")
                picture = box;
        picture->setCurrentIndex(vertical ? 1 : 0);
    };
    pictureTo(true);
    const StreamingDestination& s1 = w->profiles()[0].destinations[0];
    EXPECT_EQ(s1.quality, "Vertical H264 1280p 2.5mbps Main AAC 128kbps");
    EXPECT_EQ(w->streamFigures(0).width, 720);
    EXPECT_EQ(w->effectiveQuality(0).profile, "Main");
    int levelItems = 0;
    // The level items carry data and come first, so the first item without any ends the count.
    for (int i = 0; i < list->count() && !list->itemData(i).toString().isEmpty(); ++i)
        ++levelItems;
    EXPECT_EQ(levelItems, 4) << "Low and 4K have no vertical preset";
    pictureTo(false);
    EXPECT_EQ(w->profiles()[0].destinations[0].quality, "H264 720p 2.5mbps AAC 128kbps");
    list->setCurrentIndex(0);  // Low
    pictureTo(true);
    EXPECT_EQ(w->profiles()[0].destinations[0].quality, "Vertical H264 1280p 2.5mbps Main AAC 128kbps")
        << "Low has no vertical preset: Standard's";
}

TEST_F(StreamingWindowTest, ACustomQualityNameStaysListed)
{
    store.patch([](ProductionState& show) {
        // The name matches no preset. It has to remain selectable, as the last item, or the box
        // would show a quality the stream does not have.
        show.streamingDestinations = {destination("Twitch")};
        show.streamingDestinations[0].quality = "House 900p";
    }, false);
    auto w = window();
    auto* list = w->findChild<QComboBox*>("streamQuality");
    EXPECT_EQ(list->currentText(), "House 900p");
    EXPECT_EQ(list->currentIndex(), list->count() - 1);
}

TEST_F(StreamingWindowTest, FailedStartsAreShownAsKavrenErrors)
{
    // A start that is refused by the rules alone, so the error needs no server or network.
    store.patch([](ProductionState& show) { show.streamingDestinations = {destination("Stream 1 Multi-Bitrate")}; },
                false);
    auto w = window();
    // Has to be armed before the call below, which returns only after the error box has been
    // closed.
    ModalAnswer warning("OK");
    w->runStreamingFunction("StartStreaming", 0);
    EXPECT_EQ(warning.title, "Kavren Error");
    EXPECT_TRUE(warning.text.contains("Stream 1 cannot be its own Multi-Bitrate rendition")) << warning.text.toStdString();
    EXPECT_EQ(store.state.streamingDestinations[0].destination, "Stream 1 Multi-Bitrate") << "saved first";
}

TEST_F(StreamingWindowTest, OpenersKeepOneWindowAndBuildAFreshOneAfterClosing)
{
    // Counts visible windows only, so that one which is closed but not yet deleted does not count.
    const auto settingsWindows = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += qobject_cast<StreamingSettingsWin*>(w) && w->isVisible();
        return n;
    };
    EXPECT_EQ(externalInfoWindow(), nullptr);
    openExternalInfo(engine, outputs, nullptr);
    QWidget* external = externalInfoWindow();
    ASSERT_TRUE(external);
    openExternalInfo(engine, outputs, nullptr);
    EXPECT_EQ(externalInfoWindow(), external) << "raised, not built again";
    external->close();
    // Carries out the deletion that closing has posted; only then is the opener expected to have
    // forgotten its window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(externalInfoWindow(), nullptr);

    openStreamingSettings(engine, outputs);
    openStreamingSettings(engine, outputs);
    EXPECT_EQ(settingsWindows(), 1);
    StreamingSettingsWin* first = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<StreamingSettingsWin*>(w); s && s->isVisible())
            first = s;
    ASSERT_TRUE(first);
    // An edit that is left unsaved. If the opener brought back the old window instead of building
    // a new one, Twitch would still be in the first slot.
    first->choosePlatform(3);
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    openStreamingSettings(engine, outputs);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<StreamingSettingsWin*>(w); s && s->isVisible())
            EXPECT_EQ(s->profiles()[0].destinations[0].destination, "Custom RTMP Server") << "a fresh window";
}

TEST(StreamAdvanced, KeepsThePasswordAsTypedAndCancelChangesNothing)
{
    // Fills in the dialog from a timer, as the call that opens it blocks. The strings are captured
    // by value because the timer fires after this lambda has returned. Unlike `ModalAnswer` it
    // does not wait for a late dialog, and it relies on the user name's field coming before the
    // password's.
    const auto answer = [](const QString& user, const QString& password, const QString& button) {
        QTimer::singleShot(20, [=] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_TRUE(modal);
            const auto edits = modal->findChildren<QLineEdit*>();
            ASSERT_EQ(edits.size(), 2);
            edits[0]->setText(user);
            edits[1]->setText(password);
            for (QPushButton* push : modal->findChildren<QPushButton*>())
                if (push->text() == button)
                    push->click();
        });
    };
    StreamingDestination d = destination("Custom RTMP Server");
    d.userAgent = "";
    answer("  ann ", "  pass word ", "OK");
    EXPECT_TRUE(editStreamAdvanced(nullptr, d));
    EXPECT_EQ(d.username, "  ann ");
    // A password may begin or end with a blank, so it is not trimmed, unlike the stream key in the
    // main window.
    EXPECT_EQ(d.password, "  pass word ") << "blanks kept";
    EXPECT_EQ(d.userAgent, "FMLE/3.0") << "an empty agent reads as the first";
    answer("bob", "x", "Cancel");
    EXPECT_FALSE(editStreamAdvanced(nullptr, d));
    EXPECT_EQ(d.username, "  ann ");
}

TEST_F(StreamingWindowTest, FollowersAndTheSharedSettingsOfTheQualityDialog)
{
    // The second stream is set to follow the first, so the 1920 expected below can only come from
    // Stream 1's 1080p preset.
    store.patch([](ProductionState& show) {
        show.streamingDestinations = {destination("Twitch"), destination("Vimeo")};
        show.streamingDestinations[1].useStream1Quality = true;
        show.streamingDestinations[0].quality = "H264 1080p 6mbps AAC 128kbps";
    }, false);
    auto w = window();
    w->selectStream(1);
    auto* list = w->findChild<QComboBox*>("streamQuality");
    EXPECT_FALSE(list->isEnabled()) << "Stream 2 follows Stream 1";
    EXPECT_TRUE(w->findChild<QLabel*>("qualityHint")->text().endsWith(" (Stream 1's quality)."));
    EXPECT_EQ(w->streamFigures(1).width, 1920);

    // The dialog's Threads and typed video bit rate.
    const auto answer = [](const QString& threads, const QString& videoRate, const QString& button) {
        QTimer::singleShot(20, [=] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_TRUE(modal);
            for (QComboBox* box : modal->findChildren<QComboBox*>()) {
                // The dialog's boxes are told apart by shape: the one with 32 entries holds the
                // threads, the editable one the video bit rate. A change to the number of entries
                // would leave the threads unset here.
                if (box->count() == 32)
                    box->setCurrentIndex(box->findData(threads));
                if (box->isEditable())
                    box->setEditText(videoRate);
            }
            for (QPushButton* push : modal->findChildren<QPushButton*>())
                if (push->text() == button)
                    push->click();
        });
    };
    QCheckBox* follow = nullptr;
    for (QCheckBox* box : w->findChildren<QCheckBox*>())
        if (box->text() == "Use Stream 1 Quality")
            follow = box;
    ASSERT_TRUE(follow);
    // Leaving Stream 1's quality starts the slot from a copy of it, so the picture does not jump
    // to other figures.
    follow->setChecked(false);
    const StreamingProfile& p = w->profiles()[0];
    EXPECT_EQ(p.destinations[1].quality, "H264 1080p 6mbps AAC 128kbps") << "Stream 1's quality copied";
    EXPECT_TRUE(list->isEnabled());
    // Taken before the dialog opens, to show that editing Stream 2 leaves both Stream 1's quality
    // and the profile's shared bit rate as they were.
    const int stream1Kbps = p.qualities[0].videoKbps;
    answer("8", "3100", "Save");
    w->openQualityDialog();
    const StreamingProfile& after = w->profiles()[0];
    EXPECT_EQ(after.quality.threads, 8) << "shared by the profile";
    EXPECT_EQ(after.qualities[1].videoKbps, 3100);
    EXPECT_EQ(after.qualities[0].videoKbps, stream1Kbps) << "Stream 1's own quality untouched";
    EXPECT_EQ(after.quality.videoKbps, stream1Kbps);
    // 3100 kbit/s matches no preset, so the name is put together from the figures themselves.
    EXPECT_EQ(after.destinations[1].quality, "H264 1920x1080 3100kbps Baseline AAC 128kbps");
    answer("3", "900", "Cancel");
    w->openQualityDialog();
    EXPECT_EQ(w->profiles()[0].quality.threads, 8) << "Cancel changes nothing";
}

TEST_F(StreamingWindowTest, ARefusedExternalStartIsAKavrenError)
{
    store.patchSettings([](AppSettings& s) {
        s.external.outputs.assign(1, ExternalOutput{});
        s.external.outputs[0].renderer = true;
        // No registered provider claims "X", so the start is refused without any hardware being
        // involved.
        s.external.outputs[0].device = "X";
    });
    ExternalInfo external(engine, outputs, nullptr, nullptr);
    ModalAnswer warning("OK");
    external.toggleExternal();
    EXPECT_EQ(warning.title, "Kavren Error");
    EXPECT_TRUE(warning.text.contains("device not available: X")) << warning.text.toStdString();
    external.refresh();
    EXPECT_TRUE(external.statusLabel()->text().contains("Stopped"));
}

TEST_F(StreamingWindowTest, StatusFollowsTheEndOnlyNearIt)
{
    // Enough lines to make the view scroll; with a short log the end and any other position would
    // be the same.
    for (int i = 0; i < 200; ++i)
        outputs.log().add("line " + std::to_string(i));
    StreamingStatusWin status(engine, outputs, nullptr);
    status.show();
    QScrollBar* bar = status.view()->verticalScrollBar();
    bar->setValue(bar->maximum());
    outputs.log().add("one more");
    status.refresh();
    EXPECT_EQ(bar->value(), bar->maximum()) << "kept at the end";
    // 60 above the maximum is far enough from the end to count as scrolled up. The value is read
    // back because the bar may limit what it is given.
    bar->setValue(bar->maximum() - 60);
    const int scrolled = bar->value();
    outputs.log().add("and another");
    status.refresh();
    EXPECT_EQ(bar->value(), scrolled) << "not pulled down after the operator scrolled up";
    EXPECT_TRUE(status.view()->toPlainText().endsWith("and another"));

    ExternalInfo external(engine, outputs, nullptr, nullptr);
    // Setting a label's text drops its selection, so a selection that survives the refresh shows
    // that the text was left alone. Otherwise an operator could not copy from a window that keeps
    // refreshing.
    external.statusLabel()->setSelection(0, 6);
    external.refresh();
    EXPECT_TRUE(external.statusLabel()->hasSelectedText()) << "an unchanged text is not set again";
}

TEST_F(StreamingWindowTest, TheLogIsWrittenWholeOrWarned)
{
    QTemporaryDir dir;
    // The "logs" folder does not exist yet, so saving has to create it first.
    store.patchSettings([&](AppSettings& s) { s.recording.folder = dir.path().toStdString() + "/logs"; });
    StreamingStatusWin status(engine, outputs, nullptr);
    // The desktop's handler of local addresses, as tests catch it.
    QTextBrowser opened;
    // Sends `file` addresses to the browser object instead of the desktop, so no file manager
    // opens and the address can be checked. The handler points to a local object and is therefore
    // removed right after the save.
    QDesktopServices::setUrlHandler("file", &opened, "setSource");
    status.saveLog();
    QDesktopServices::unsetUrlHandler("file");
    EXPECT_EQ(opened.source(), QUrl::fromLocalFile(dir.path() + "/logs")) << "the folder opened";
    const QString path = dir.path() + "/logs/Kavren Streaming Log.txt";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), status.view()->toPlainText());
    EXPECT_TRUE(status.view()->toPlainText().startsWith("FFmpeg: "));

    // The log written above now stands where the folder should be, so the folder cannot be made
    // and the write fails on any system, whatever the user's rights.
    store.patchSettings([&](AppSettings& s) { s.recording.folder = path.toStdString(); });  // a file, not a folder
    ModalAnswer warning("OK");
    status.saveLog();
    EXPECT_EQ(warning.text, "Unable to write " + path + "/Kavren Streaming Log.txt");
    EXPECT_EQ(warning.title, "Kavren");
}

}  // namespace
}  // namespace kvn
