// Stream targets, sinks made from them, the shape and sharing rules of
// streams, SRT output addresses and the connection notices: pure rules,
// checked as tables.
#include "model/output_settings.h"
#include "model/outputs_status.h"
#include "model/streaming_presets.h"
#include "model/streaming_settings.h"
#include "outputs/connection_watch.h"
#include "outputs/encoder/encoder_params.h"
#include "outputs/encoder/sink.h"
#include "outputs/srt_outputs.h"
#include "outputs/streams.h"
#include "outputs/srt_output_url.h"
#include "outputs/stream_rules.h"
#include "outputs/stream_targets.h"
#include "model/api_error.h"

#include <gtest/gtest.h>

namespace kvn::test {

namespace {

// Builds a destination for a server typed in by hand, so the address is used as given. Tests that
// need a preset server overwrite `destination` and leave `url` empty.
StreamingDestination destination(std::string url, std::string key, std::string user = {}, std::string password = {})
{
    StreamingDestination d;
    d.destination = "Custom RTMP Server";
    d.url = std::move(url);
    d.key = std::move(key);
    d.username = std::move(user);
    d.password = std::move(password);
    return d;
}

// FFmpeg's own protocol list without "srt", restored after each test.
class HiddenSrt {
public:
    // Hides one name only: each other protocol is still put to FFmpeg, so targets that do not use
    // SRT behave as usual while this object lives.
    HiddenSrt()
    {
        enc::setProtocolProbe([](const std::string& name, bool output) {
            return name != "srt" && enc::ffmpegHasProtocol(name, output);
        });
    }
    // An empty probe puts FFmpeg's own answer back. Being in the destructor, this also happens
    // when an ASSERT leaves the test early; otherwise later tests would run without SRT.
    ~HiddenSrt() { enc::setProtocolProbe({}); }
};

}  // namespace

TEST(StreamTargets, PublishAndShownAddresses)
{
    // `url` is what is published to, with key and credentials in it; `shown` is the form for
    // display, where secrets are masked or dropped.
    struct Case {
        StreamingDestination d;
        std::string url;
        std::string shown;
    };
    // The rows fix how the parts join. Slashes at the end of the address shrink to one before the
    // key, and user and password are percent-encoded, so the `@` of `p@ss` becomes `%40` and
    // cannot end the credentials early. A user with an empty password keeps its colon. SRT takes
    // neither user nor password from the fields.
    const Case cases[] = {
        {destination("rtmp://a.example/live//", "k1"), "rtmp://a.example/live/k1", "rtmp://a.example/live/****"},
        {destination("rtmp://h/app", "", "my user", "p@ss"), "rtmp://my%20user:p%40ss@h/app", "rtmp://h/app"},
        {destination("rtmps://h/app", "", "u", ""), "rtmps://u:@h/app", "rtmps://h/app"},
        {destination("srt://h:9000", "", "u", "p"), "srt://h:9000", "srt://h:9000"},
        // Credentials typed into the address and a key: neither is shown.
        {destination("rtmp://u:pw@h/app/", "k"), "rtmp://u:pw@h/app/k", "rtmp://h/app/****"},
        {destination("srt://h:9000?passphrase=verysecret1&streamid=cam%2F1&latency=1", ""),
         "srt://h:9000?passphrase=verysecret1&streamid=cam%2F1&latency=1",
         "srt://h:9000?passphrase=****&streamid=****&latency=1"},
        {destination("", "k"), "", "/****"},
        // A user alone goes too; the fragment is not the query.
        {destination("srt://u@h:9000?StreamID=a&mode=caller#passphrase=x", ""),
         "srt://u@h:9000?StreamID=a&mode=caller#passphrase=x", "srt://h:9000?StreamID=****&mode=caller#passphrase=x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(streamUrl(c.d), c.url) << c.d.url;
        // Takes the expected address rather than the result of streamUrl(), so a mistake there
        // does not show up as a second failure here.
        EXPECT_EQ(displayUrl(c.d, c.url), c.shown) << c.d.url;
    }
    // With a named service and no address, the server comes from the presets. Only the scheme and
    // the key at the end are checked, so a changed preset server does not break the test.
    StreamingDestination preset = destination("", "abc");
    preset.destination = "Twitch";
    EXPECT_TRUE(streamUrl(preset).starts_with("rtmp")) << streamUrl(preset);
    EXPECT_TRUE(streamUrl(preset).ends_with("/abc"));
}

TEST(StreamTargets, QualityOfAStream)
{
    // Three streams cover three ways to a quality: the first has its own, the third borrows the
    // first's, and the second names one that does not exist and so gets the fallback settings.
    std::vector<StreamingDestination> list(3, destination("rtmp://h/a", "k"));
    list[0].quality = "H264 1080p 6mbps AAC 128kbps";
    list[0].useStream1Quality = true;  // Stream 1 keeps its own
    list[2].useStream1Quality = true;
    list[1].useStream1Quality = false;
    list[1].quality = "no such quality";
    StreamingQualitySettings fallback;
    fallback.width = 640;
    fallback.height = 360;
    fallback.videoKbps = 900;
    fallback.profile = "Main";
    fallback.format = "HEVC";
    const StreamQuality first = streamQuality(list, 0, fallback);
    const StreamQuality third = streamQuality(list, 2, fallback);
    EXPECT_EQ(first.name, "H264 1080p 6mbps AAC 128kbps");
    EXPECT_EQ(third.name, first.name);
    EXPECT_EQ(third.width, first.width);
    const StreamQuality second = streamQuality(list, 1, fallback);
    EXPECT_EQ(second.width, 640);
    EXPECT_EQ(second.videoKbps, 900);
    // The fallback's profile arrives in lower case, "Main" as "main", while its codec name stays
    // as written.
    EXPECT_EQ(second.profile, "main");
    EXPECT_EQ(second.codec, "HEVC");
}

TEST(StreamTargets, SrtSettingsFromAnAddress)
{
    struct Case {
        std::string url;
        SrtSettings expected;
    };
    // Addresses give the latency in microseconds and the settings hold milliseconds: 120000
    // becomes 120. 5000 would be 5 and is raised to 20, and a missing latency gives 200. Without a
    // port it is 10000. A missing key length gives 32, but one that is no number gives 0. The mode
    // is lowered in case, and passphrase and stream id are percent-decoded.
    const Case cases[] = {
        {"srt://cam.local:9000?mode=Listener&latency=120000", {"listener", "cam.local", 9000, 120, "", 32, ""}},
        {"srt://h?latency=5000", {"caller", "h", 10000, 20, "", 32, ""}},
        {"srt://h:1?pbkeylen=abc&passphrase=a%20b%26c&streamid=x%2Fy", {"caller", "h", 1, 200, "a b&c", 0, "x/y"}},
        {"srt://h:1?pbkeylen=16", {"caller", "h", 1, 200, "", 16, ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(srtSettingsFromUrl(c.url), c.expected) << c.url;
}

TEST(StreamTargets, SinksMadeFromTargets)
{
    enc::SinkSpec rtmp;
    Streams::sinkSpecFromUrl("rtmp://127.0.0.1/live/k", rtmp);
    EXPECT_EQ(rtmp.format, "flv");
    EXPECT_TRUE(rtmp.live && rtmp.reconnect);
    EXPECT_EQ(rtmp.muxerOptions["flvflags"], "no_duration_filesize");
    // FFmpeg counts this timeout in microseconds, so a read or write may block for 15 s before it
    // fails.
    EXPECT_EQ(rtmp.protocolOptions["rw_timeout"], "15000000");
    // RTMP runs over TCP inside FFmpeg, so both names must be on the list or the connection could
    // not be opened.
    EXPECT_EQ(rtmp.protocolOptions["protocol_whitelist"], "rtmp,tcp");

    // 1316 bytes are seven MPEG-TS packets of 188, which fit one usual network packet. The option
    // is joined with `?` or, after an existing query, with `&`; a size the user gave is kept.
    const std::pair<std::string, std::string> udp[] = {
        {"udp://239.0.0.1:1234", "udp://239.0.0.1:1234?pkt_size=1316"},
        {"udp://h:1?ttl=2", "udp://h:1?ttl=2&pkt_size=1316"},
        {"udp://h:1?pkt_size=188", "udp://h:1?pkt_size=188"},
    };
    for (const auto& [target, url] : udp) {
        enc::SinkSpec sink;
        Streams::sinkSpecFromUrl(target, sink);
        EXPECT_EQ(sink.url, url);
        EXPECT_EQ(sink.format, "mpegts");
        // contains() looks without adding the entry, which operator[] would do.
        EXPECT_FALSE(sink.protocolOptions.contains("rw_timeout"));
    }

    struct File {
        std::string target, url, format;
    };
    // The `file:` prefix keeps FFmpeg from reading what stands before a colon, such as the drive
    // letter `D`, as a protocol. It is not added twice. The extension picks the format, and a name
    // without a known one becomes MPEG-TS.
    const File files[] = {{"D:/out/test.mkv", "file:D:/out/test.mkv", "matroska"},
                          {"test.mp4", "file:test.mp4", "mp4"},
                          {"pipe:1", "file:pipe:1", "mpegts"},  // a file named so, never FFmpeg's pipe
                          {"file:///tmp/a.flv", "file:///tmp/a.flv", "flv"}};
    for (const File& f : files) {
        enc::SinkSpec sink;
        Streams::sinkSpecFromUrl(f.target, sink);
        EXPECT_EQ(sink.url, f.url);
        EXPECT_EQ(sink.format, f.format);
        EXPECT_FALSE(sink.live);
        EXPECT_EQ(sink.protocolOptions["protocol_whitelist"], "file");
    }
    enc::SinkSpec mp4;
    Streams::sinkSpecFromUrl("test.mp4", mp4);
    // These flags write an empty index first and then a fragment from each keyframe, so the file
    // can be read even if its end is never written.
    EXPECT_EQ(mp4.muxerOptions["movflags"], "+frag_keyframe+empty_moov+default_base_moof");
}

TEST(StreamTargets, RefusedTargets)
{
    // The first row relies on an FFmpeg built without RTMPE. The others are refused because their
    // scheme is not one of those that carry a stream.
    const std::pair<std::string, std::string> refused[] = {
        {"rtmpe://h/app/k", "RTMPE is not supported by the installed FFmpeg."},
        {"tee://[f=flv]x", "TEE cannot carry a stream: use rtmp, rtmps, rtmpt, rtmpe, srt or udp, or a file"},
        {"unix:///run/x.sock", "UNIX cannot carry a stream: use rtmp, rtmps, rtmpt, rtmpe, srt or udp, or a file"},
        {"http://h/x", "HTTP cannot carry a stream: use rtmp, rtmps, rtmpt, rtmpe, srt or udp, or a file"},
    };
    for (const auto& [target, message] : refused) {
        enc::SinkSpec sink;
        try {
            Streams::sinkSpecFromUrl(target, sink);
            // ADD_FAILURE does not leave the test, so the remaining targets are still tried.
            ADD_FAILURE() << target << " was taken";
        } catch (const ApiError& error) {
            EXPECT_EQ(std::string(error.what()), message);
        }
    }
}

TEST(StreamTargets, SrtTargetsWithoutFfmpegSrtUseTheLibrary)
{
    // This half needs an FFmpeg with SRT of its own, so it must run before the protocol is hidden
    // below.
    enc::SinkSpec ffmpeg;
    Streams::sinkSpecFromUrl("srt://h:9000?streamid=x", ffmpeg);
    EXPECT_FALSE(ffmpeg.srtNative);
    EXPECT_EQ(ffmpeg.format, "mpegts");
    EXPECT_EQ(SrtOutputs::engineName(), "ffmpeg");

    HiddenSrt hidden;
    ASSERT_TRUE(SrtSocket::available()) << "libsrt (gnutls) is installed here";
    enc::SinkSpec native;
    Streams::sinkSpecFromUrl("srt://h:9000?streamid=x&latency=120000", native);
    EXPECT_TRUE(native.srtNative);
    EXPECT_EQ(native.srt, (SrtSettings{"caller", "h", 9000, 120, "", 32, "x"}));
    // The engine name changed within one test, so it has to follow the probe at each call and
    // cannot be remembered from the first.
    EXPECT_EQ(SrtOutputs::engineName(), "libsrt");
}

TEST(StreamRules, EncoderKey)
{
    StreamQuality quality;
    quality.name = "H264 720p 2.5mbps AAC 128kbps";
    StreamingQualitySettings record;
    // Empty fields keep their place in the key: the three cleared here show as the two gaps after
    // `sw` and the one before `flv`. Without them, values of different fields could shift and make
    // unequal settings look alike.
    record.source = "";
    record.channels = "";
    record.aspect = "";
    record.preset = "veryfast";
    EXPECT_EQ(streamEncoderKey(quality, false, record, "2", "flv"),
              "H264 720p 2.5mbps AAC 128kbps|1280x720|2500|H264|baseline|sw|||2|veryfast||flv");
    EXPECT_NE(streamEncoderKey(quality, true, record, "2", "flv"), streamEncoderKey(quality, false, record, "2", "flv"));
}

TEST(StreamRules, Renditions)
{
    StreamingDestination first = destination("rtmp://h/app", "live%i", "u", "p");
    // Neither this address nor this key may appear in a result: a rendition takes both from the
    // first stream.
    const StreamingDestination own = destination("ignored", "ignored");
    // The index counts from 0 and the key from 1, so index 1 gives 2. `%i` in the key is replaced
    // by that number; a key without it gets `_2` appended, and an empty key stays empty.
    EXPECT_EQ(streamRendition(first, own, 1).key, "live2");
    EXPECT_EQ(streamRendition(first, own, 2).key, "live3");
    EXPECT_EQ(streamRendition(first, own, 1).url, "rtmp://h/app");
    EXPECT_EQ(streamRendition(first, own, 1).username, "u");
    EXPECT_FALSE(streamRendition(first, own, 1).useStream1Quality);
    first.key = "abc";
    EXPECT_EQ(streamRendition(first, own, 1).key, "abc_2");
    EXPECT_EQ(streamRendition(first, own, 2).key, "abc_3");
    first.key = "";
    EXPECT_EQ(streamRendition(first, own, 1).key, "");
    first.url = "";
    first.destination = "Twitch";
    EXPECT_EQ(streamRendition(first, own, 1).url, defaultServerUrl("Twitch"));
    // Keeps the comparison above from passing with two empty strings.
    EXPECT_FALSE(defaultServerUrl("Twitch").empty());
}

TEST(StreamRules, SquareAndVerticalCrops)
{
    struct Case {
        int width, height;
        std::string aspect;
        StreamShape expected;
    };
    // The capture keeps the source's 16:9 at the output height, and the crop is centred. For
    // 1080x1920, 1920 * 16 / 9 is 3413.3, made even as 3412, and (3412 - 1080) / 2 gives 1166.
    // Vertical from 1280x720 is 720 * 9 / 16 = 405, made even as 404, with a crop at (1280 - 404)
    // / 2 = 438. Zeros mean that nothing is cropped.
    const Case cases[] = {
        {1080, 1920, "Vertical (9:16)", {1080, 1920, 3412, 1920, 1166}},
        {1280, 720, "Square (1:1)", {720, 720, 1280, 720, 280}},
        {720, 1280, "", {720, 1280, 2276, 1280, 778}},  // taller than wide: vertical
        {1280, 720, "Vertical (9:16)", {404, 720, 1280, 720, 438}},
        {1280, 720, "Original", {1280, 720, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const StreamShape s = streamShape(c.width, c.height, c.aspect, 1920, 1080);
        EXPECT_EQ(std::tie(s.width, s.height, s.captureWidth, s.captureHeight, s.cropX),
                  std::tie(c.expected.width, c.expected.height, c.expected.captureWidth, c.expected.captureHeight,
                           c.expected.cropX))
            << c.width << "x" << c.height << " " << c.aspect;
    }
}

TEST(SrtOutputs, AddressQueryOrderAndSignature)
{
    SrtOutputSettings srt;
    srt.type = "Listener";
    srt.port = 9000;
    srt.latency = 120;
    // The settings' 120 ms go out as 120000 microseconds, the reverse of reading an address.
    // Passphrase, key length and stream id are absent until set, and then follow the fixed part in
    // this order.
    EXPECT_EQ(srtOutputUrl(srt, "0.0.0.0"), "srt://0.0.0.0:9000?mode=listener&latency=120000&pkt_size=1316");
    srt.passphrase = "pass word/1";
    srt.keyLength = 16;
    srt.streamId = "a&b";
    EXPECT_EQ(srtOutputUrl(srt, "0.0.0.0"), "srt://0.0.0.0:9000?mode=listener&latency=120000&pkt_size=1316"
                                            "&passphrase=pass%20word%2F1&pbkeylen=16&streamid=a%26b");

    OutputsSettings outputs;
    EXPECT_EQ(srtOutputSignature(outputs, 0), "");  // SRT off
    EXPECT_EQ(srtOutputSignature(outputs, 9), "");  // no such output
    outputs.slots[0].srt = true;
    // The signature is a JSON text of the settings followed by parts split by `|`. The last part
    // is empty until the boost is on, which makes it `+20`.
    const std::string before = srtOutputSignature(outputs, 0);
    EXPECT_TRUE(before.starts_with("{\"audioBitrate\":128,")) << before;
    EXPECT_TRUE(before.ends_with("|Default|Master|")) << before;
    outputs.slots[0].source = "Input2";  // not part of it
    EXPECT_EQ(srtOutputSignature(outputs, 0), before);
    outputs.slots[0].srtSettings.latency = 500;
    EXPECT_NE(srtOutputSignature(outputs, 0), before);
    outputs.slots[0].boost20db = true;
    EXPECT_TRUE(srtOutputSignature(outputs, 0).ends_with("|+20"));
}

namespace {

// Runs one check with stream 0 running in `status` (none: not streaming)
// and SRT output 0 in `srt` (none: no session).
struct Watch {
    // Both watches live as long as this object, because a notice depends on what earlier checks
    // saw. The texts pile up over all checks, so a test can compare the whole sequence.
    StreamLinkWatch streams;
    SrtLinkWatch srts;
    std::vector<std::string> texts;
    bool check(const char* status, const char* srt = nullptr, const char* error = "")
    {
        std::vector<LinkSink> sinks;
        if (status)
            sinks.push_back({0, status, error});
        std::vector<SrtLinkWatch::Output> outputs;
        if (srt)
            outputs.push_back({0, {{0, srt}}});
        std::vector<LinkNotice> notices;
        // Both checks run before their results are joined; `||` directly between the calls would
        // skip the SRT check whenever the stream had changed.
        const bool streamChanged = streams.check(sinks, [&](int i) { return i == 0 && status; }, notices);
        const bool srtChanged = srts.check(outputs, [&](int i) { return i == 0 && srt; }, notices);
        const bool changed = streamChanged || srtChanged;
        for (const LinkNotice& notice : notices)
            texts.push_back(notice.text + (notice.toastMs ? " [toast]" : ""));
        return changed;
    }
};

}  // namespace

TEST(ConnectionNotices, LostAndRegainedStreams)
{
    Watch w;
    w.check("Connecting");  // never connected: no notice
    w.check("Reconnecting");
    EXPECT_TRUE(w.texts.empty());
    w.check("Running");
    EXPECT_TRUE(w.check("Reconnecting"));
    EXPECT_TRUE(w.streams.streamDown[0]);
    // A lost stream counts as back only after three good checks in a row. This one is followed by
    // "Stalled", which starts the count again, so the three after it are the ones that count.
    w.check("Running");  // one good check is not enough
    w.check("Stalled");
    w.check("Running");
    w.check("Running");
    EXPECT_TRUE(w.streams.streamDown[0]) << "down until the third good check";
    EXPECT_TRUE(w.check("Running"));
    EXPECT_FALSE(w.streams.streamDown[0]);
    EXPECT_EQ(w.texts, (std::vector<std::string>{"Stream 1: the connection is lost, reconnecting [toast]",
                                                 "Stream 1: connected again [toast]"}));
    // Without a sink the stream is no longer running, and its state goes back to 0.
    w.check(nullptr);
    EXPECT_EQ(w.streams.streamState[0], 0);
}

TEST(ConnectionNotices, AStreamThatNeverConnectedSaysWhyOnce)
{
    Watch w;
    w.check("Connecting");
    EXPECT_EQ(w.streams.reasons[0], "") << "still making its first connection";
    const char* refused = "Unable to open rtmp://127.0.0.1:9/live/****: Connection refused";
    // The reason is what follows the last colon and space of the sink's error, here "Connection
    // refused", so the address is left out.
    EXPECT_TRUE(w.check("Reconnecting", nullptr, refused));
    EXPECT_EQ(w.streams.reasons[0], "Connection refused");
    w.check("Connecting", nullptr, refused);
    EXPECT_FALSE(w.check("Reconnecting", nullptr, refused)) << "nothing new to tell";
    // A different error updates the reason and counts as a change, but gives no second notice: the
    // list below holds one "cannot connect".
    EXPECT_TRUE(w.check("Reconnecting", nullptr, "Unable to open rtmp://127.0.0.1:9/live/****: Connection timed out"));
    EXPECT_EQ(w.streams.reasons[0], "Connection timed out") << "the reason follows the sink";
    // A first connection is reported at the first good check; the three in a row are asked only of
    // a stream that was lost.
    EXPECT_TRUE(w.check("Running"));
    EXPECT_EQ(w.streams.reasons[0], "");
    EXPECT_FALSE(w.streams.streamDown[0]);
    // Once it has been connected, a failure is told as a lost connection, and the sink's own
    // "Broken pipe" is not used.
    w.check("Reconnecting", nullptr, "rtmp://127.0.0.1:9/live/****: Broken pipe");
    EXPECT_EQ(w.streams.reasons[0], "the connection is lost, reconnecting");
    EXPECT_EQ(w.texts, (std::vector<std::string>{"Stream 1 cannot connect: Connection refused [toast]",
                                                 "Stream 1: connected [toast]",
                                                 "Stream 1: the connection is lost, reconnecting [toast]"}));
    EXPECT_EQ(errorReason("no colon at all"), "no colon at all");
}

TEST(ConnectionNotices, SrtOutputsInTheLogOnly)
{
    Watch w;
    w.check(nullptr, "Connecting");
    w.check(nullptr, "Running");
    w.check(nullptr, "Reconnecting");
    w.check(nullptr, "Running");
    w.check(nullptr, nullptr);  // stopped while connected: nothing
    // No text carries the toast mark, and one good check is enough for "connected" even after a
    // loss.
    EXPECT_EQ(w.texts, (std::vector<std::string>{"SRT Output 1: connected", "SRT Output 1: disconnected",
                                                 "SRT Output 1: connected"}));
}

}  // namespace kvn::test
