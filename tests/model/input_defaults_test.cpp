// New inputs: identities, type classes, the bare record and the complete
// input with its per-type defaults and default title.
#include "model/input_defaults.h"
#include "model/input_types.h"
#include "model/json_fields.h"
#include "model/title_hooks.h"
#include "model/uuid.h"

#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <thread>

namespace kvn {
namespace {

TEST(Uuid, LowerCaseVersionFourForm)
{
    // The third group must begin with 4 and the fourth with 8, 9, a or b, the version and variant
    // digits of a random UUID. No capital matches, so the pattern checks the letter case as well.
    static const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string id = makeUuid();
        EXPECT_TRUE(std::regex_match(id, form)) << id;
        seen.insert(id);
    }
    // The set drops duplicates, so a size of 200 proves that no id came up twice.
    EXPECT_EQ(seen.size(), 200u);
    std::string other;
    // The join comes before the first read of other, so the two threads never touch it at once. An
    // id made on another thread must also differ from the 200 made here, which generators seeded
    // alike for each thread would fail.
    std::thread([&] { other = makeUuid(); }).join();
    EXPECT_TRUE(std::regex_match(other, form));
    EXPECT_FALSE(seen.count(other));
}

TEST(InputTypes, Classes)
{
    struct Case {
        const char* type;
        bool audio, video, playback, live;
    };
    // Each row is one type with its four answers. Names compare by exact case, so "camera",
    // "audiofile" and the empty name are unknown types, and an unknown type has video and nothing
    // else. AudioInput and Stream show that a type can have audio and be neither playback nor live
    // capture.
    const Case cases[] = {
        {"Video", true, true, true, false},      {"AudioFile", true, false, true, false},
        {"AudioInput", true, false, false, false}, {"Camera", true, true, false, true},
        {"Syphon", false, true, false, true},    {"Title", false, true, true, false},
        {"Photos", false, true, true, false},    {"PowerPoint", false, true, true, false},
        {"Stream", true, true, false, false},    {"Browser", true, true, false, false},
        {"Colour", false, true, false, false},   {"DeckLink", true, true, false, true},
        {"camera", false, true, false, false},   {"audiofile", false, true, false, false},
        {"", false, true, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(typeHasAudio(c.type), c.audio) << c.type;
        EXPECT_EQ(typeHasVideo(c.type), c.video) << c.type;
        EXPECT_EQ(isPlaybackType(c.type), c.playback) << c.type;
        EXPECT_EQ(isLiveCaptureType(c.type), c.live) << c.type;
    }
}

TEST(NewInput, BareInput)
{
    const InputState input = makeInputState("AudioFile", 3, "Song");
    EXPECT_EQ(input.key.size(), 36u);
    EXPECT_EQ(input.number, 3);
    EXPECT_EQ(input.type, "AudioFile");
    EXPECT_EQ(input.title, "Song");
    EXPECT_TRUE(input.hasAudio);
    EXPECT_FALSE(input.hasVideo);
    // A bare input already carries ten layers, each equal to a default-built LayerState, so the
    // layer slots exist before anything is put in them.
    EXPECT_EQ(input.layers, std::vector<LayerState>(10));
    // Equal arguments still give two different keys, because the key is made anew in each call and
    // not derived from the type, number or title.
    EXPECT_NE(makeInputState("Blank", 1, "").key, makeInputState("Blank", 1, "").key);
}

// Passes an empty title, which makes makeInput fall back to defaultTitle. Every other argument has
// a default, so a test names only what it is about.
InputState make(const std::string& type, InputSource source = {}, NewInputDefaults defaults = {},
                const std::vector<InputState>& inputs = {})
{
    return makeInput(type, source, "", defaults, inputs);
}

TEST(NewInput, DefaultTitles)
{
    InputSource file;
    // Both kinds of separator occur in one path. The title is the text after the last of them,
    // with its space and suffix kept.
    file.path = "C:\\clips/news intro.mp4";
    InputSource folder;
    // The closing slash must be ignored, as the text after it is empty; the title comes from the
    // folder before it, "Holiday".
    folder.path = "/home/me/Pictures/Holiday/";
    InputSource colour;
    colour.colour = "#FF0000";
    // Both copies keep the colour #FF0000, so the rows below show that a colour mode with a name
    // of its own wins over the colour value.
    InputSource transparent = colour;
    transparent.colourMode = "Transparent";
    InputSource bars = colour;
    bars.colourMode = "ColourBars";
    InputSource camera;
    camera.deviceLabel = "Studio Cam";
    InputSource stream;
    stream.url = "rtsp://cam/1";
    InputSource set;
    set.virtualSet = "Newsroom";
    InputSource page;
    page.path = "https://example.org/page";
    struct Case {
        const char* type;
        InputSource source;
        const char* title;
    };
    // The rows with an empty source show the fallback name of each type. Colour has no separate
    // fallback: the missing colour is simply appended as nothing, which leaves "Colour " with its
    // trailing space. DeckLink keeps its own name even when a device label is given, unlike Camera
    // and NDI.
    const Case cases[] = {
        {"Video", file, "news intro.mp4"}, {"Video", {}, "Video"},          {"Photos", folder, "Holiday"},
        {"Photos", {}, "Photos"},          {"Colour", colour, "Colour #FF0000"}, {"Colour", {}, "Colour "},
        {"Colour", transparent, "Transparent"}, {"Colour", bars, "Colour Bars"}, {"ColourBars", {}, "Colour Bars"},
        {"Camera", camera, "Studio Cam"},  {"Camera", {}, "Camera"},        {"AudioInput", {}, "Audio Input"},
        {"Desktop", {}, "Desktop Capture"}, {"NDI", {}, "NDI"},            {"NDI", camera, "Studio Cam"},
        {"Stream", stream, "rtsp://cam/1"}, {"Stream", {}, "Stream"},      {"Browser", {}, "Web Browser"},
        {"Browser", page, "https://example.org/page"}, {"VirtualSet", set, "Newsroom"}, {"VirtualSet", {}, "Virtual Set"},
        {"VideoDelay", {}, "Video Delay"}, {"Replay", {}, "Instant Replay"}, {"VideoCall", {}, "Kavren Call"},
        {"List", {}, "List"},              {"TestSignal", {}, "Test Signal"}, {"QRCode", {}, "QR Code"},
        {"AudioVisualizer", {}, "Audio Visualizer"}, {"Title", {}, "Title"}, {"Blank", {}, "Blank"},
        {"Zoom", {}, "Zoom"},              {"DeckLink", camera, "DeckLink"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(defaultTitle(c.type, c.source, {}), c.title) << c.type;

    std::vector<InputState> inputs = {makeInputState("Mix", 1, ""), makeInputState("Mix", 2, ""),
                                      makeInputState("Mix", 3, "")};
    inputs[2].virtualOf = inputs[0].key;  // virtual copies do not count
    EXPECT_EQ(defaultTitle("Mix", {}, {}), "Mix 2");
    // The number is the count of mixes that are not copies, plus two. With no inputs that is 0 + 2
    // = 2; here two of the three count, so 2 + 2 = 4, and counting the copy too would give 5.
    EXPECT_EQ(defaultTitle("Mix", {}, inputs), "Mix 4");
    EXPECT_EQ(make("Video", file).title, "news intro.mp4");
    // A title passed by the caller is taken as it is, and the file name is not consulted.
    EXPECT_EQ(makeInput("Video", file, "Mine", {}, {}).title, "Mine");
}

TEST(NewInput, SettingsTheInputInherits)
{
    NewInputDefaults d;
    d.autoPlay = false;
    d.autoRestart = true;
    d.autoPause = false;
    d.autoMix = false;
    d.audioDelayMs = 40;
    d.defaultBus = "B";
    const InputState video = make("Video", {}, d);
    EXPECT_FALSE(video.autoPlay);
    EXPECT_TRUE(video.autoRestart);
    EXPECT_FALSE(video.autoPause);
    EXPECT_FALSE(video.audio.autoMix);
    EXPECT_EQ(video.audio.delayMs, 40.0);
    // The chosen bus replaces the routing to M and is not added to it.
    EXPECT_FALSE(video.audio.buses.M);
    EXPECT_TRUE(video.audio.buses.B);
    EXPECT_EQ(video.state, "Paused");

    // All three names must end in the default routing, so an empty or unknown setting gives the
    // same result as "Master" and the input is not left in some half-set state.
    for (const char* bus : {"Master", "", "X"}) {
        d.defaultBus = bus;
        const BusRouting routing = make("Video", {}, d).audio.buses;
        EXPECT_EQ(routing, BusRouting{}) << bus;
    }
    // Devices never mix automatically; files follow the settings.
    EXPECT_FALSE(make("Camera").audio.autoMix);
    // With the same untouched settings an AudioFile starts with auto mix off and a Video with it
    // on, so the type has a say here besides the settings.
    EXPECT_FALSE(make("AudioFile").audio.autoMix);
    EXPECT_TRUE(make("Video").audio.autoMix);
}

TEST(NewInput, StreamDelayFromTheDecoderDelay)
{
    InputSource source;
    source.srt = SrtSourceSettings{};
    source.srt->decoderDelay = 3000;
    NewInputDefaults d;
    d.frameRate = 50;
    d.audioDelayMs = 20;
    const InputState stream = make("Stream", source, d);
    // 3000 ms at 50 frames a second is 3000 * 50 / 1000 = 150 frames, which is cut to the limit of
    // 60.
    EXPECT_EQ(stream.frameDelay, 60.0);  // 150 frames would exceed the limit
    // The audio delay has no such cut here: the 20 ms of the settings and the full 3000 ms of the
    // decoder are added up.
    EXPECT_EQ(stream.audio.delayMs, 3020.0);
    EXPECT_EQ(stream.state, "Running");
    source.srt->decoderDelay = 100;
    // 100 * 50 / 1000 = 5 frames lies under the limit and is kept unchanged.
    EXPECT_EQ(make("Stream", source, d).frameDelay, 5.0);
    // Only Stream inputs take the decoder delay.
    EXPECT_EQ(make("Video", source, d).frameDelay, 0.0);
    EXPECT_EQ(make("Video", source, d).audio.delayMs, 20.0);
}

TEST(NewInput, PerTypeRecords)
{
    const InputState title = make("Title");
    // The ASSERT form stops the test here if the record is absent; the lines below dereference the
    // optional and must not run without a value.
    ASSERT_TRUE(title.gt);
    EXPECT_EQ(title.gt->templateId, "classic-Blue");
    EXPECT_EQ(title.gt->countdown.duration, 300000.0);
    EXPECT_EQ(title.gt->tickerSpeed, 5.0);
    EXPECT_EQ(make("Mix").mix, MixState{});

    InputSource files;
    files.files = std::vector<std::string>{"a.mp4", "b.mp4"};
    const InputState list = make("List", files);
    ASSERT_TRUE(list.list);
    // Each chosen file becomes one item, in the order in which the files were given.
    EXPECT_EQ(list.list->items, (std::vector<ListItem>{{"a.mp4", true, {}}, {"b.mp4", true, {}}}));
    EXPECT_TRUE(list.list->autoPlayNext);

    const InputState call = make("VideoCall");
    ASSERT_TRUE(call.source.call);
    EXPECT_EQ(call.source.call->connectId.size(), 10u);
    EXPECT_EQ(call.source.call->connectId[0], '1');
    // Not open to every host of the network: a password of its own.
    EXPECT_EQ(call.source.call->password.size(), 10u);
    // Two calls made with the same empty source must not share a password, so it is generated for
    // each input.
    EXPECT_NE(call.source.call->password, make("VideoCall").source.call->password);
    CallSource own;
    own.connectId = "42";
    InputSource withCall;
    withCall.call = own;
    // A call record that the source already holds is kept whole. Nothing is generated over it,
    // although only its connectId was filled in.
    EXPECT_EQ(make("VideoCall", withCall).source.call, own);

    const InputState replay = make("Replay");
    ASSERT_TRUE(replay.source.replay);
    // Eight camera slots are there from the start, and each is an optional without a value.
    EXPECT_EQ(replay.source.replay->cameras, std::vector<std::optional<std::string>>(8));
    EXPECT_EQ(replay.state, "Running");

    InputSource interlaced;
    interlaced.interlaced = true;
    EXPECT_TRUE(make("Video", interlaced).deinterlace);

    // The settings here are the opposite of what an image sequence must end up with, so the test
    // passes only if the type overrides them. The PowerPoint part does the same the other way
    // round, with autoPlay and autoPause on.
    NewInputDefaults d;
    d.autoPlay = false;
    d.autoRestart = false;
    d.autoPause = true;
    const InputState sequence = make("ImageSequence", {}, d);
    EXPECT_TRUE(sequence.autoPlay);
    EXPECT_TRUE(sequence.autoRestart);
    d.autoPlay = true;
    const InputState deck = make("PowerPoint", {}, d);
    EXPECT_FALSE(deck.autoPlay);
    EXPECT_FALSE(deck.autoPause);
}

TEST(NewInput, SlideDefaults)
{
    NewInputDefaults d;
    d.photosSlideEffect = "Fade";
    d.photosSlideMs = 800;
    d.presentationSlideEffect = "Wipe";
    EXPECT_EQ(make("Photos", {}, d).source.params->get(), (Json{{"slideEffect", "Fade"}, {"slideEffectMs", 800.0}}));
    // The test sets no duration for presentations, so 1000 is the default of that setting; the 800
    // set for photos must not leak in.
    EXPECT_EQ(make("PowerPoint", {}, d).source.params->get(),
              (Json{{"slideEffect", "Wipe"}, {"slideEffectMs", 1000.0}}));
    EXPECT_FALSE(make("Video", {}, d).source.params);

    InputSource own;
    own.params = Json{{"slideEffect", "Cut"}};
    // Parameters that already name a slideEffect are left alone entirely. Not even the missing
    // slideEffectMs is filled in from the settings.
    EXPECT_EQ(make("Photos", own, d).source.params, own.params);
    InputSource other;
    other.params = Json{{"shuffle", true}};
    // Without a slideEffect of their own, the parameters gain both slide keys, and the unrelated
    // shuffle key survives.
    EXPECT_EQ(make("Photos", other, d).source.params->get(),
              (Json{{"shuffle", true}, {"slideEffect", "Fade"}, {"slideEffectMs", 800.0}}));
    InputSource broken;
    // An array has no keys to add to, so it is replaced by a fresh object with the two slide keys.
    broken.params = Json::array({1});
    EXPECT_EQ(make("Photos", broken, d).source.params->get(), (Json{{"slideEffect", "Fade"}, {"slideEffectMs", 800.0}}));
    // An empty effect means there is no default to apply. The parameters then pass through
    // untouched, even the array that was replaced a moment ago.
    d.photosSlideEffect.clear();
    EXPECT_EQ(make("Photos", broken, d).source.params, broken.params);
}

TEST(NewInput, TitleHooksAndInit)
{
    TitleHooks titles;
    titles.install(kTitleTemplateName, [](const std::string& id) { return id == "lower-third" ? "Lower Third" : ""; });
    titles.install(kTitleTemplateState, [](const std::string& id) {
        TitleState s;
        s.templateId = "hooked:" + id;
        return s;
    });
    NewInputDefaults hooked;
    // The settings hold only a pointer to the hooks, so titles must outlive each make call that
    // uses them.
    hooked.titles = &titles;
    InputSource source;
    source.path = "lower-third";
    const InputState title = make("Title", source, hooked);
    EXPECT_EQ(title.title, "Lower Third");
    EXPECT_EQ(title.gt->templateId, "hooked:lower-third");
    EXPECT_EQ(make("Title", {}, hooked).title, "Title");  // the hook knows no name for it
    // With no path in the source the hook is still asked, and it receives the built-in template id
    // instead of an empty one.
    EXPECT_EQ(make("Title", {}, hooked).gt->templateId, "hooked:classic-Blue");
    EXPECT_EQ(make("Title", source).title, "Title") << "no hooks: the built-in name";
    EXPECT_EQ(make("Title", source).gt->templateId, "lower-third") << "no hooks: the built-in state";

    // The callback runs on an input that already has its defaults, so what it writes stays. The
    // last argument becomes the input's number.
    const InputState init = makeInput("Video", {}, "", {}, {}, [](InputState& i) { i.autoPlay = false; }, 4);
    EXPECT_FALSE(init.autoPlay);
    EXPECT_EQ(init.number, 4);
    // The shared defaults are the plain records. The random id and password of a call are added
    // when an input is made, and so do not appear here.
    EXPECT_EQ(callDefaults(), CallSource{});
    EXPECT_EQ(replayDefaults(), ReplaySource{});
}

}  // namespace
}  // namespace kvn
