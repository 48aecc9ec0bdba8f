// The vendor's recorder and streaming elements against our recorders, the
// show's destinations and the selected streaming profile.
#include "interop/recording_streaming.h"

#include "model/app_settings.h"
#include "model/production_state.h"
#include "qstring_print.h"
#include "xml_fixtures.h"

#include <gtest/gtest.h>

using namespace kvn;
using namespace kvn::vmixio;

namespace {

// The result is still a template: the three-argument arg fills %1 to %3 in one pass and leaves %4,
// the number in the element's name. Callers must add .arg(i), which fills both places, so .arg(0)
// gives Destination0 at the start and at the end.
QString destination(const char* provider, const char* url = "", const char* key = "") {
    // The inner tags are escaped because a destination is kept as text inside its element, not as
    // child elements.
    return QStringLiteral("<Destination%4>&lt;Provider&gt;%1&lt;/Provider&gt;&lt;URL&gt;%2&lt;/URL&gt;&lt;Stream&gt;%3&lt;/Stream&gt;"
                          "&lt;Username&gt;&lt;/Username&gt;&lt;Password&gt;&lt;/Password&gt;</Destination%4>")
        .arg(QLatin1String(provider), QLatin1String(url), QLatin1String(key));
}

// The extra StreamingSetting level matters: fragment() and the checks below look up their values
// under that child, not under the root.
XNode streaming(const QString& children) { return parsedXml("<StreamingSettings><StreamingSetting>" + children + "</StreamingSetting></StreamingSettings>"); }

// Returns the destination's text with its escapes resolved, so it can be searched for plain tags
// or parsed again.
QString fragment(const XNode& e, int i) { return e.findChild("StreamingSetting")->childText(QStringLiteral("Destination%1").arg(i)); }

// Only the last profile is given a quality entry, so a test can see whether the list is updated
// along with the profile's own quality. The selected index is stored as given, even outside 0 to
// 2.
AppSettings threeProfiles(int selected) {
    AppSettings s;
    s.streaming.profiles.assign(3, StreamingProfile{});
    s.streaming.profiles[2].qualities.resize(1);
    s.streaming.selectedProfile = selected;
    return s;
}

}  // namespace

// The file holds four destinations and so does the show, but writing stops after Destination2.
TEST(RecordingStreaming, FourDestinationsWriteThree) {
    const XNode e = streaming(destination("Custom_RTMP_Server", "rtmp://a/live", "k1").arg(0) + destination("Twitch").arg(1) +
                              destination("None").arg(2) + destination("None").arg(3));
    ProductionState show;
    show.streamingDestinations.assign(4, StreamingDestination{});
    AppSettings settings;
    readStreamingSettings(e, show, settings);
    EXPECT_EQ(show.streamingDestinations[0].destination, "Custom RTMP Server");
    EXPECT_EQ(show.streamingDestinations[0].key, "k1");
    EXPECT_EQ(show.streamingDestinations[1].destination, "Twitch");
    EXPECT_EQ(show.streamingDestinations[3].destination, "None") << "untouched default";

    // All four get the new address, so the old text left in Destination3 shows that the writer
    // skipped it and not that there was nothing to write.
    for (auto& d : show.streamingDestinations) d.url = "rtmp://new/live";
    XNode written = e;
    writeStreamingSettings(written, show, settings);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(fragment(written, i).contains("rtmp://new/live")) << i;
    EXPECT_FALSE(fragment(written, 3).contains("rtmp://new/live"));
    EXPECT_TRUE(fragment(written, 0).contains("<Username></Username>")) << "no short empty form";
    // Read as it stands, nothing changes.
    XNode again = written;
    // A second write over its own result must change nothing, or saving repeatedly would keep
    // altering the file.
    writeStreamingSettings(again, show, settings);
    EXPECT_EQ(compactXml(again), compactXml(written));
}

TEST(RecordingStreaming, ProviderNames) {
    // The name written depends on both the show's name and the one already stored. VK Video goes
    // out as Custom_RTMP_Server whichever of the two stored names it meets.
    struct Case { const char* destination; const char* stored; const char* written; };
    const Case cases[] = {
        {"VK Video", "Custom_RTMP_Server", "Custom_RTMP_Server"},  // kept
        {"VK Video", "Twitch", "Custom_RTMP_Server"},
        {"Custom RTMP Server", "Custom_RTMP_Server", "Custom_RTMP_Server"},
        {"YouTube Live", "YouTube_Live", "YouTube_Live"},
        {"Twitch", "YouTube_Live", "Twitch"},
    };
    for (const Case& c : cases) {
        XNode e = streaming(destination(c.stored).arg(0));
        ProductionState show;
        show.streamingDestinations.assign(1, StreamingDestination{});
        show.streamingDestinations[0].destination = c.destination;
        writeStreamingSettings(e, show, AppSettings{});
        XNode parsed;
        // The fragment is text, so it has to be parsed before Provider can be looked up. A failed
        // parse ends the test here.
        ASSERT_TRUE(setInnerXml(fragment(e, 0), parsed));
        EXPECT_EQ(parsed.childText("Provider"), QLatin1String(c.written)) << c.destination << " over " << c.stored;
    }
}

TEST(RecordingStreaming, TheSelectedProfileTakesTheEncoderSettings) {
    // Both indexes are out of range: 7 is brought down to the last profile, 2, and -1 is raised to
    // 0.
    for (int selected : {7, -1}) {
        AppSettings settings = threeProfiles(selected);
        ProductionState show;
        show.streamingDestinations.assign(1, StreamingDestination{});
        XNode e = streaming("<EncodeHeight>1080</EncodeHeight><VideoDataRate>6000</VideoDataRate><StrictCBR>1</StrictCBR>");
        readStreamingSettings(e, show, settings);
        const int used = selected < 0 ? 0 : 2;
        // A reference into settings, so the bit rate changed further down is the one the writer
        // sees.
        const StreamingQualitySettings& q = settings.streaming.profiles[std::size_t(used)].quality;
        // The width is not worked out from the height: 1080 is present, yet the missing
        // EncodeWidth gives 1280.
        EXPECT_EQ(q.width, 1280) << "missing: its fallback";
        EXPECT_EQ(q.videoKbps, 6000);
        EXPECT_TRUE(q.strictCbr);
        // 2 - used picks the opposite end of the list: 0 when 2 is used, 2 when 0 is used. Its
        // rate must not become 6000.
        EXPECT_EQ(settings.streaming.profiles[std::size_t(2 - used)].quality.videoKbps, 2500) << "the other profile";
        if (used == 2) EXPECT_EQ(settings.streaming.profiles[2].qualities.front(), q);
        EXPECT_NE(show.streamingDestinations[0].quality.find("6"), std::string::npos) << show.streamingDestinations[0].quality;
        settings.streaming.profiles[std::size_t(used)].quality.videoKbps = 4000;
        writeStreamingSettings(e, show, settings);
        EXPECT_EQ(e.findChild("StreamingSetting")->childText("VideoDataRate"), "4000");
        EXPECT_EQ(e.findChild("StreamingSetting")->childText("EncodeWidth"), "1280") << "added";
    }
}

// The frame rate is split over two elements: 400000 with the interlaced flag set reads as PAL 50i,
// and choosing PAL 25p later clears the flag.
TEST(RecordingStreaming, Recorders) {
    XNode e = parsedXml("<RecordingSettings><Size>1280x720</Size><FrameRate>400000</FrameRate><FrameRateInterlaced>1</FrameRateInterlaced>"
                        "<Filename>C:\\rec\\show.mp4</Filename><HardwareAcceleration>0</HardwareAcceleration><MPEGBitRate>12</MPEGBitRate>"
                        "</RecordingSettings>");
    RecorderSettings r;
    readRecordingSettings(e, r);
    EXPECT_EQ(r.size, "1280x720");
    EXPECT_EQ(r.frameRate, "PAL 50i");
    EXPECT_EQ(r.filename, "show.mp4");
    EXPECT_FALSE(r.hwEncoder);
    EXPECT_DOUBLE_EQ(r.bitRateMbps, 12);
    const QString before = compactXml(e);
    writeRecordingSettings(e, r);
    // The recorder holds only show.mp4, yet the full path in the file has to survive a write that
    // changes nothing. A changed name replaces the whole path.
    EXPECT_EQ(compactXml(e), before) << "untouched";
    r.filename = "late.mp4";
    r.frameRate = "PAL 25p";
    writeRecordingSettings(e, r);
    EXPECT_EQ(e.childText("Filename"), "late.mp4");
    EXPECT_EQ(e.childText("FrameRateInterlaced"), "0");
    EXPECT_FALSE(e.findChild("WMVPort")) << "never added";

    XNode empty = parsedXml("<RecordingSettings><Filename /></RecordingSettings>");
    // Default settings must not put a file name where the file has an empty one.
    writeRecordingSettings(empty, RecorderSettings{});
    EXPECT_EQ(empty.childText("Filename"), "") << "capture.mp4 over an empty name";
}
