#include "app/module_context.h"
#include "model/input_kinds.h"
#include "source_test_support.h"
#include "sources/black_source.h"
#include "sources/colour_source.h"
#include "sources/image_source.h"
#include "sources/media_makers.h"
#include "sources/message_source.h"
#include "sources/source_factory.h"
#include "sources/source_registry.h"
#include "sources/url_redaction.h"

#include <QtGlobal>
#include <gtest/gtest.h>
#include <stdexcept>

namespace kvn {

using test::makeInput;
using test::pictureOf;

namespace {

// Stands in for the kinds built elsewhere and records what it was made with.
struct MadeBy : Source {
    MadeBy(const InputState& input, std::string maker) : Source(input), maker(std::move(maker)) {}
    std::string maker;
    MediaOptions options;
    QStringList files;
    bool sequence = false;
    double fps = 0;
};

// The card a message source shows.
QImage cardOf(const std::unique_ptr<Source>& source) { return pictureOf(*source); }

}  // namespace

// The kinds whose classes are built on their own get stand-ins, set the
// way those classes will set their kinds' makers.
struct FactoryFixture : ::testing::Test {
    static constexpr const char* kStoodIn[] = {"Video",         "DVD",    "AudioFile", "Stream",  "List",
                                               "ImageSequence", "Photos", "Camera",    "Desktop", "AudioInput"};
    std::vector<SourceMaker> saved;

    void SetUp() override
    {
        for (const char* kind : kStoodIn)
            saved.push_back(inputKind(kind).maker);
        const auto media = [](std::string name) -> MediaPlayer {
            return [name](const InputState& input, const MediaOptions& options) -> std::unique_ptr<Source> {
                auto s = std::make_unique<MadeBy>(input, name);
                s->options = options;
                return s;
            };
        };
        const auto plain = [](std::string name) -> SourceMaker {
            return [name](const InputState& input) -> std::unique_ptr<Source> {
                return std::make_unique<MadeBy>(input, name);
            };
        };
        const SlideShow photos = [](const InputState& input, const QStringList& files, bool sequence, double fps) {
            auto s = std::make_unique<MadeBy>(input, "PhotosSource");
            s->files = files;
            s->sequence = sequence;
            s->fps = fps;
            return std::unique_ptr<Source>(std::move(s));
        };
        for (const char* kind : {"Video", "DVD", "AudioFile"})
            setSourceMaker(kind, playFile(media("MediaSource")));
        setSourceMaker("Stream", playStream(media("MediaSource")));
        setSourceMaker("List", playList(media("ListMediaSource")));
        setSourceMaker("ImageSequence", playSequence(media("MediaSource"), photos));
        setSourceMaker("Photos", showPhotos(photos));
        setSourceMaker("Camera", plain("CameraSource"));
        setSourceMaker("Desktop", plain("DesktopSource"));
        setSourceMaker("AudioInput", plain("AudioInputSource"));
    }
    void TearDown() override
    {
        for (std::size_t i = 0; i < saved.size(); ++i)
            setSourceMaker(kStoodIn[i], saved[i]);
    }

    static const MadeBy* made(const std::unique_ptr<Source>& s) { return dynamic_cast<const MadeBy*>(s.get()); }
    static std::string makerOf(const std::unique_ptr<Source>& s) { return made(s) ? made(s)->maker : "?"; }

    static InputState stream(std::optional<std::string> streamType)
    {
        InputState input = makeInput("Stream");
        input.source.streamType = std::move(streamType);
        return input;
    }
};



TEST_F(FactoryFixture, BuiltInKindsByTypeName)
{
    InputState withPath = makeInput("Video");
    withPath.source.path = "/media/clip.mp4";
    const struct {
        std::string type;
        bool path;
        std::string maker;
    } cases[] = {
        {"Video", true, "MediaSource"},      {"DVD", true, "MediaSource"},
        {"AudioFile", true, "MediaSource"},  {"List", false, "ListMediaSource"},
        {"Photos", false, "PhotosSource"},   {"Camera", false, "CameraSource"},
        {"Desktop", false, "DesktopSource"}, {"AudioInput", false, "AudioInputSource"},
    };
    for (const auto& c : cases) {
        InputState input = c.path ? withPath : makeInput(c.type);
        input.type = c.type;
        EXPECT_EQ(makerOf(makeSource(input)), c.maker) << c.type;
    }

    EXPECT_NE(dynamic_cast<ColourSource*>(makeSource(makeInput("Colour")).get()), nullptr);
    EXPECT_NE(dynamic_cast<ColourSource*>(makeSource(makeInput("ColourBars")).get()), nullptr);
    EXPECT_NE(dynamic_cast<ImageSource*>(makeSource(makeInput("Image")).get()), nullptr);
    // The call module's factory makes Video Call sources; without it the starting card shows.
    EXPECT_NE(dynamic_cast<MessageSource*>(makeSource(makeInput("VideoCall")).get()), nullptr);
    for (const char* drawnFromOthers : {"Mix", "VideoDelay", "Output", "Preview"})
        EXPECT_EQ(makeSource(makeInput(drawnFromOthers)), nullptr) << drawnFromOthers;
}

TEST_F(FactoryFixture, ColourInputsShowTheirPictureAtOnce)
{
    InputState input = makeInput("Blank");
    const auto source = makeSource(input);
    EXPECT_EQ(source->feed->serial.load(), 1);
    EXPECT_EQ(pictureOf(*source).pixel(0, 0), qRgba(0, 0, 0, 0));
}

TEST_F(FactoryFixture, CardsForMissingContentAndUnknownTypes)
{
    const struct {
        std::string type;
        QString title, message;
    } cases[] = {
        {"Video", "Video", "No file selected"},
        {"AudioFile", "AudioFile", "No file selected"},
        {"Stream", "Stream", "No stream URL configured"},
        {"Zoom", "Zoom", QString::fromUtf8("This input type is starting\u2026")},  // the "zoom" module makes its source
        {"Syphon", "Syphon", "Syphon inputs need Kavren for macOS"},
        {"Hologram", "Hologram", QString::fromUtf8("This input type is starting\u2026")},
        {"NDI", "NDI", QString::fromUtf8("This input type is starting\u2026")},
    };
    for (const auto& c : cases) {
        const auto source = makeSource(makeInput(c.type));
        ASSERT_NE(dynamic_cast<MessageSource*>(source.get()), nullptr) << c.type;
        EXPECT_EQ(cardOf(source), messageCard(c.title, c.message)) << c.type;
    }
}

TEST(SourceFactory, AKindWhoseClassIsMissingShowsTheStartingCard)
{
    const auto source = makeSource(makeInput("Camera"));
    ASSERT_NE(dynamic_cast<MessageSource*>(source.get()), nullptr);
    EXPECT_EQ(cardOf(source), messageCard("Camera", QString::fromUtf8("This input type is starting\u2026")));
}

TEST_F(FactoryFixture, RegisteredFactoriesComeFirstAndFallBackWhenTheyGiveNothing)
{
    int calls = 0;
    // As a module's init adds it: through the program's context.
    ASSERT_NE(programContext().sources, nullptr);
    programContext().sources->add("Image", [&](const InputState&) -> std::unique_ptr<Source> {
        ++calls;
        return nullptr;
    });
    EXPECT_NE(dynamic_cast<ImageSource*>(makeSource(makeInput("Image")).get()), nullptr);
    EXPECT_EQ(calls, 1);

    sourceRegistry().add("Image", [](const InputState& input) -> std::unique_ptr<Source> {
        return std::make_unique<MadeBy>(input, "second");
    });
    EXPECT_EQ(makerOf(makeSource(makeInput("Image"))), "second");  // replaced
    ASSERT_NE(sourceRegistry().find("Image"), nullptr);
    EXPECT_EQ(sourceRegistry().find("image"), nullptr);  // exact names

    sourceRegistry().add("Broken", [](const InputState&) -> std::unique_ptr<Source> {
        throw std::runtime_error("device gone");
    });
    EXPECT_THROW(makeSource(makeInput("Broken")), std::runtime_error);

    sourceRegistry().add("Image", [](const InputState&) { return std::unique_ptr<Source>(); });
}

TEST_F(FactoryFixture, NetworkInputsNamingADesktopTargetCaptureIt)
{
    sourceRegistry().add("NDI", [](const InputState& input) -> std::unique_ptr<Source> {
        if (input.source.desktopSourceId && !input.source.desktopSourceId->empty())
            return nullptr;
        return std::make_unique<MadeBy>(input, "NdiSource");
    });
    InputState input = makeInput("NDI");
    EXPECT_EQ(makerOf(makeSource(input)), "NdiSource");
    input.source.desktopSourceId = "screen:0";
    EXPECT_EQ(makerOf(makeSource(input)), "DesktopSource");
    input.type = "OMT";
    EXPECT_EQ(makerOf(makeSource(input)), "DesktopSource");
    input.source.desktopSourceId = "";
    EXPECT_NE(dynamic_cast<MessageSource*>(makeSource(input).get()), nullptr);
    sourceRegistry().add("NDI", [](const InputState&) { return std::unique_ptr<Source>(); });
}

TEST_F(FactoryFixture, MediaFilesCarryTheInputsPlaybackSettings)
{
    InputState input = makeInput("AudioFile");
    input.source.path = "/music/song.wav";
    input.loop = true;
    input.rate = 0.5;
    input.markIn = 100;
    input.markOut = 900;
    const auto source = makeSource(input);
    const MediaOptions& o = made(source)->options;
    EXPECT_EQ(o.path, "/music/song.wav");
    EXPECT_TRUE(o.audioOnly);
    EXPECT_TRUE(o.loop);
    EXPECT_EQ(o.rate, 0.5);
    EXPECT_EQ(o.markIn, 100);
    EXPECT_EQ(o.markOut, 900);
    EXPECT_FALSE(o.stream);
    EXPECT_TRUE(o.avOptions.empty());

    input.type = "List";
    const auto listSource = makeSource(input);
    const MediaOptions& list = made(listSource)->options;
    EXPECT_TRUE(list.path.empty());  // default options but the loop
    EXPECT_TRUE(list.loop);
    EXPECT_EQ(list.rate, 1.0);
}

TEST_F(FactoryFixture, ImageSequencesPlayVideoFilesAsMediaAndPicturesAsSlides)
{
    InputState input = makeInput("ImageSequence");
    input.source.path = "/clips/INTRO.GIF";
    input.loop = true;
    auto source = makeSource(input);
    EXPECT_EQ(makerOf(source), "MediaSource");
    EXPECT_TRUE(made(source)->options.loop);

    input.source.path = "/stills/frame001.png";
    input.source.files = std::vector<std::string>{"/stills/frame001.png", "/stills/frame002.png"};
    source = makeSource(input);
    ASSERT_EQ(makerOf(source), "PhotosSource");
    EXPECT_TRUE(made(source)->sequence);
    EXPECT_EQ(made(source)->fps, 30.0);
    EXPECT_EQ(made(source)->files, QStringList({"/stills/frame001.png", "/stills/frame002.png"}));

    input.type = "Photos";
    input.source.files.reset();
    input.source.path = "/no/such/folder";
    source = makeSource(input);
    EXPECT_FALSE(made(source)->sequence);
    EXPECT_TRUE(made(source)->files.isEmpty());

    EXPECT_EQ(videoExtensions().size(), 17u);
}

TEST_F(FactoryFixture, SrtAddresses)
{
    const struct {
        std::string streamType;
        std::string hostname;
        std::string passphrase;
        int keyLength;
        std::string streamId;
        std::string expected;
    } cases[] = {
        {"SRT (Listener)", "", "", 32, "", "srt://0.0.0.0:9000?mode=listener&latency=120000"},
        {"SRT (Listener)", "", "secret", 0, "", "srt://0.0.0.0:9000?mode=listener&latency=120000&passphrase=secret&pbkeylen=16"},
        {"SRT (Caller)", "", "", 32, "", "srt://127.0.0.1:9000?mode=caller&latency=120000"},
        {"SRT (Rendezvous)", "peer.example", "a b&c", 24, "#!::r=live",
         "srt://peer.example:9000?mode=rendezvous&latency=120000&passphrase=a%20b%26c&pbkeylen=24&streamid=%23%21%3A%3Ar%3Dlive"},
    };
    for (const auto& c : cases) {
        InputState input = stream(c.streamType);
        SrtSourceSettings srt;
        srt.hostname = c.hostname;
        srt.port = 9000;
        srt.latency = 120;
        srt.passphrase = c.passphrase;
        srt.keyLength = c.keyLength;
        srt.streamId = c.streamId;
        input.source.srt = srt;
        input.source.url = "rtmp://ignored";
        EXPECT_EQ(srtUrl(input), c.expected);
    }

    // Not an SRT type, or no srt record: the url, else the path.
    InputState plain = stream("SRT (Caller)");
    plain.source.path = "udp://239.0.0.1:1234";
    EXPECT_EQ(srtUrl(plain), "udp://239.0.0.1:1234");
    plain.source.url = "rtsp://cam/1";
    plain.source.srt = SrtSourceSettings();
    plain.source.streamType = "SR";
    EXPECT_EQ(srtUrl(plain), "rtsp://cam/1");
    EXPECT_EQ(srtUrl(stream(std::nullopt)), "");
}

TEST_F(FactoryFixture, StreamOptions)
{
    InputState input = stream("RTSP over TCP");
    input.source.url = "rtsp://cam/1";
    input.source.lowLatency = true;
    auto source = makeSource(input);
    const MediaOptions& rtsp = made(source)->options;
    EXPECT_EQ(rtsp.path, "rtsp://cam/1");
    EXPECT_TRUE(rtsp.stream);
    EXPECT_FALSE(rtsp.paced);
    EXPECT_EQ(rtsp.avOptions, (std::map<std::string, std::string>{{"rtsp_transport", "tcp"}, {"flags", "low_delay"}}));

    const struct {
        std::optional<std::string> streamType;
        std::optional<double> buffer;
        std::map<std::string, std::string> expected;
    } cases[] = {
        {"RTSP over UDP", std::nullopt, {{"rtsp_transport", "udp"}}},
        {"Transport Stream over TCP", 500, {{"listen", "1"}, {"max_delay", "500000"}}},
        {"Transport Stream over TCP Pull", 0.0004, {{"max_delay", "0"}}},
        {"SRT (Listener)", std::nullopt, {{"listen", "1"}}},
        {std::nullopt, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        InputState in = stream(c.streamType);
        in.source.url = "udp://x";
        in.source.buffer = c.buffer;
        source = makeSource(in);
        EXPECT_EQ(made(source)->options.avOptions, c.expected) << c.streamType.value_or("(none)");
        EXPECT_TRUE(made(source)->options.paced);  // lowLatency absent
    }
}

TEST_F(FactoryFixture, SrtDecoderSettingsApplyToEveryStream)
{
    const struct {
        std::string audioTrack;
        int expected;
    } cases[] = {{"All", -1}, {"Track 2", 2}, {"Track -3x", -3}, {"Track ", 0}, {"Track x", 0}, {"track 2", -1}};
    for (const auto& c : cases) {
        InputState input = stream("RTSP over TCP");
        input.source.url = "rtsp://cam/1";
        SrtSourceSettings srt;
        srt.audioTrack = c.audioTrack;
        srt.hwDecoder = false;
        input.source.srt = srt;
        const auto source = makeSource(input);
        EXPECT_EQ(made(source)->options.audioTrack, c.expected) << c.audioTrack;
        EXPECT_FALSE(made(source)->options.hwDecode);
    }
}

TEST(UrlRedaction, SecretsNeverReachTheText)
{
    const struct {
        std::string url, expected;
    } cases[] = {
        {"srt://0.0.0.0:9000?mode=listener&latency=120000&passphrase=top%20secret&pbkeylen=16&streamid=%23%21x",
         "srt://0.0.0.0:9000?mode=listener&latency=120000&passphrase=***&pbkeylen=16&streamid=***"},
        {"rtsp://admin:hunter2@cam.local:554/stream?PassPhrase=x", "rtsp://admin:***@cam.local:554/stream?PassPhrase=***"},
        {"rtmp://user@host/app", "rtmp://user@host/app"},
        {"udp://239.0.0.1:1234", "udp://239.0.0.1:1234"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(redactUrl(c.url), c.expected);
}

TEST_F(FactoryFixture, MakingAStreamLogsItsAddressWithoutTheSecrets)
{
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { logged << text; });
    InputState input = stream("SRT (Caller)");
    SrtSourceSettings srt;
    srt.hostname = "feed.example";
    srt.passphrase = "do-not-log-me";
    srt.streamId = "publish:also-secret";
    input.source.srt = srt;
    const auto source = makeSource(input);
    qInstallMessageHandler(previous);

    EXPECT_NE(made(source)->options.path.find("do-not-log-me"), std::string::npos);  // the player needs it
    ASSERT_FALSE(logged.isEmpty());
    for (const QString& line : logged) {
        EXPECT_FALSE(line.contains("do-not-log-me")) << line.toStdString();
        EXPECT_FALSE(line.contains("also-secret")) << line.toStdString();
    }
    EXPECT_TRUE(logged.join('\n').contains("feed.example"));
}

}  // namespace kvn
