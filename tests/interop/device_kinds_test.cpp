// The capture-device and network-source kinds of vendor Input elements:
// what reading gives, what writing changes, and what it leaves alone.
#include "interop/capture_kinds.h"
#include "interop/import_report.h"
#include "interop/input_kinds.h"
#include "interop/network_kinds.h"

#include "model/input_state.h"
#include "sources/url_redaction.h"
#include "qstring_print.h"
#include "xml_fixtures.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace kvn;
using namespace kvn::vmixio;

namespace {

// The element read with its Type code's kind, as the input reader does.
InputState readElement(const XNode& e, Report* report = nullptr) {
    InputState in;
    bool known = false;
    // The kind has to be set before readKind runs, because it decides which attributes are read.
    in.type = kindOfElement(e, e.text, known);
    in.title = "In";
    KindCtx ctx;
    // May be null: most tests here read without collecting notes.
    ctx.report = report;
    ctx.inputNumber = 1;
    // Needed by the video delay, whose length is stored as a number of frames and becomes seconds
    // only through a frame rate.
    ctx.outputFrameRate = 25;
    readKind(e, in, ctx);
    return in;
}

// Read, then written back over the element as read.
XNode roundTrip(const QString& xml) {
    // Writes over the element that was read, not into an empty one, so attributes that the writer
    // leaves alone survive and show up in comparisons.
    XNode e = parsedXml(xml);
    const InputState in = readElement(e);
    writeKind(e, in, nullptr);
    return e;
}

}  // namespace

TEST(CaptureKinds, ResolutionLabels) {
    struct Case { const char* text; bool ok; int width, height; const char* interval; bool interlaced; };
    // The interval is the duration of a whole frame in 100 ns units. In "1080i 59.94" the rate
    // counts fields, so it gives 333667, while "720p 59.94" counts frames and gives 166833. A
    // label without a size, such as "HD", is refused.
    const Case cases[] = {
        {"1080i 59.94", true, 1920, 1080, "333667", true},
        {"576i 50", true, 720, 576, "400000", true},
        {"2160p 23.98", true, 3840, 2160, "417083", false},
        {"720p 59.94", true, 1280, 720, "166833", false},
        {"1080psf 25", true, 1920, 1080, "400000", false},
        {" 1280x720 PAL 50p ", true, 1280, 720, "200000", false},
        {"1920x1080 NTSC 59.94i", true, 1920, 1080, "333667", true},
        {"HD", false, 0, 0, "", false},
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        QString interval;
        bool interlaced = false;
        EXPECT_EQ(parseResolutionLabel(QString::fromUtf8(c.text), w, h, interval, interlaced), c.ok) << c.text;
        // The outputs of a refused label are not looked at, so no promise is made about them.
        if (!c.ok) continue;
        EXPECT_EQ(w, c.width) << c.text;
        EXPECT_EQ(h, c.height) << c.text;
        EXPECT_EQ(interval, QString::fromLatin1(c.interval)) << c.text;
        EXPECT_EQ(interlaced, c.interlaced) << c.text;
    }
}

TEST(CaptureKinds, DeckLinkNamesKeepTheirNumber) {
    // A number after the brackets tells equal devices apart. It is split from the label on
    // reading, and capturePathOf has to join it again or the path would name something else.
    const XNode e = parsedXml(R"(<Input Type="5" CapturePath="DeckLink Duo (2) 2" Input="7" CaptureAudioInput="31" />)");
    const InputState in = readElement(e);
    EXPECT_EQ(in.type, "DeckLink");
    EXPECT_EQ(in.source.deviceLabel.value_or(""), "DeckLink Duo (2)");
    EXPECT_EQ(capturePathOf(in), "DeckLink Duo (2) 2");
    EXPECT_EQ(in.source.params->get().at("connection"), "SDI");
    // The vendor's numeric codes become words in params: 7 reads as SDI and 31 as the second
    // embedded pair.
    EXPECT_EQ(in.source.params->get().at("audioInput"), "Embedded 3/4");
    XNode back = e;
    writeKind(back, in, nullptr);
    EXPECT_EQ(back.attribute("CapturePath"), "DeckLink Duo (2) 2");
    // Without "(" the trailing number is part of the name.
    EXPECT_EQ(readElement(parsedXml(R"(<Input Type="5" CapturePath="Intensity Pro 4" />)")).source.deviceLabel.value_or(""), "Intensity Pro 4");
    EXPECT_EQ(connectionName(4), "Default");
    EXPECT_EQ(audioInputCode("XLR 1/2"), 40);
}

TEST(CaptureKinds, CameraFrameRates) {
    // Type 5 covers cameras and DeckLink cards alike, and the capture path decides which of the
    // two is read.
    const XNode e = parsedXml(R"(<Input Type="5" CapturePath="Logitech BRIO" Width="1920" Height="1080" FrameRate="333667" CaptureInterlaced="True" />)");
    const InputState in = readElement(e);
    EXPECT_EQ(in.type, "Camera");
    // The label counts fields and the frame rate counts frames: 10,000,000 / 333667 = 29.97
    // frames, which is 59.94 fields.
    EXPECT_EQ(in.source.params->get().at("frameRateLabel"), "NTSC 59.94i");
    EXPECT_EQ(in.source.frameRate.value_or(""), "29.97");
    EXPECT_EQ(in.source.deviceId.value_or(""), "Logitech BRIO");
    EXPECT_TRUE(in.interlaced);
    XNode back = e;
    writeKind(back, in, nullptr);
    // An unchanged camera must come back identical, attribute for attribute.
    EXPECT_EQ(compactXml(back), compactXml(e));

    // Size, rate and label change together, since the interlaced flag follows from the label: "PAL
    // 50p" turns it off.
    InputState hd = in;
    hd.source.resolution = "1280x720";
    hd.source.frameRate = "50";
    hd.source.params = JsonValue(Json{{"frameRateLabel", "PAL 50p"}});
    writeKind(back, hd, nullptr);
    EXPECT_EQ(back.attribute("FrameRate"), "200000");
    EXPECT_EQ(back.attribute("Width"), "1280");
    EXPECT_EQ(back.attribute("CaptureInterlaced"), "False");
    // Within 60 units of the rate the vendor's text stays.
    back.setAttribute("FrameRate", "200059");
    writeKind(back, hd, nullptr);
    EXPECT_EQ(back.attribute("FrameRate"), "200059");
    back.setAttribute("FrameRate", "200061");
    writeKind(back, hd, nullptr);
    EXPECT_EQ(back.attribute("FrameRate"), "200000");
}

TEST(CaptureKinds, DesktopsAndWindows) {
    // The display name is matched in any case and becomes the Windows device path in our id.
    // Writing turns it back into the vendor's spelling, "Display2".
    const XNode display = parsedXml(R"(<Input Type="6" DesktopCaptureName="display2" DesktopCaptureWindowType="7" />)");
    const InputState screen = readElement(display);
    EXPECT_EQ(screen.source.desktopSourceId.value_or(""), "screen:\\\\.\\DISPLAY2");
    EXPECT_EQ(screen.source.captureMethod.value_or(""), "DWM");
    XNode back = display;
    writeKind(back, screen, nullptr);
    EXPECT_EQ(back.attribute("DesktopCaptureName"), "Display2");
    // DWM is what 7 was read as, so the code is not swapped for another that means the same.
    EXPECT_EQ(back.attribute("DesktopCaptureWindowType"), "7");  // still DWM
    // A whole display has no window id, and none may be added.
    EXPECT_FALSE(back.hasAttribute("DesktopCaptureUniqueID"));

    // A unique id of 0 means no particular window, so our id carries only the title.
    const XNode window = parsedXml(R"(<Input Type="6" DesktopCaptureName="Notes" DesktopCaptureUniqueID="0" />)");
    InputState notes = readElement(window);
    EXPECT_EQ(notes.source.desktopSourceId.value_or(""), "window:Notes");
    EXPECT_EQ(compactXml(roundTrip(compactXml(window))), compactXml(window));
    // The id holds the window number before the two bars and the title after them. Writing splits
    // them into the vendor's two attributes.
    notes.source.desktopSourceId = "window:win:4242||Editor";
    back = window;
    writeKind(back, notes, nullptr);
    EXPECT_EQ(back.attribute("DesktopCaptureName"), "Editor");
    EXPECT_EQ(back.attribute("DesktopCaptureUniqueID"), "4242");
}

TEST(CaptureKinds, AudioDevicesAndTheirNote) {
    struct Case { const char* path; const char* start; const char* count; const char* label; int offset; const char* channels; };
    // The "WASAPI:" prefix is cut off, but a path that starts with a colon has no prefix and stays
    // whole. The start channel counts from zero: 2 with a count of 1 is channel "3", and with a
    // count of 2 it is "3 + 4". Of eight channels only the first pair is taken, and a start of -1
    // gives no channel text.
    const Case cases[] = {
        {"WASAPI:Line In (USB)", "2", "1", "Line In (USB)", 2, "3"},
        {"WASAPI:Line In (USB)", "2", "2", "Line In (USB)", 2, "3 + 4"},
        {"WASAPI:Line In (USB)", "0", "8", "Line In (USB)", 0, "1 + 2"},
        {":odd", "0", "2", ":odd", 0, "1 + 2"},
        {"Mic", "-1", "2", "Mic", -1, ""},
    };
    for (const Case& c : cases) {
        // A new report for each case keeps the count of notes at one.
        Report report;
        const XNode e = parsedXml(QStringLiteral(R"(<Input Type="7" AudioPath="%1" AudioStartChannel="%2" AudioChannelCount="%3" />)")
                                      .arg(QString::fromUtf8(c.path), QLatin1String(c.start), QLatin1String(c.count)));
        const InputState in = readElement(e, &report);
        EXPECT_EQ(in.source.audioDeviceLabel.value_or(""), c.label) << c.path;
        EXPECT_EQ(in.source.audioChannelOffset.value_or(-1), c.offset) << c.path;
        EXPECT_EQ(in.source.audioChannels.value_or(""), c.channels) << c.path;
        // Every audio input leaves one note that names its device. The size is asserted first
        // because front() needs an entry.
        ASSERT_EQ(report.notes.named().size(), 1);
        EXPECT_TRUE(report.notes.named().front().contains(QString::fromUtf8(c.label))) << report.notes.named().front().toStdString();
    }
    // A count above two goes back as a pair.
    EXPECT_EQ(roundTrip(R"(<Input Type="7" AudioPath="WASAPI:X" AudioStartChannel="0" AudioChannelCount="8" />)").attribute("AudioChannelCount"), "2");
    // The system default keeps its meaning.
    EXPECT_EQ(readElement(parsedXml(R"(<Input Type="7" AudioPath="WASAPI:Default Windows Playback Device" />)")).source.audioDeviceId.value_or(""), "default");
}

TEST(CaptureKinds, VideoDelay) {
    const XNode e = parsedXml(R"(<Input Type="10" VideoDelaySourceKey="00000000-0000-0000-0000-000000000000" VideoDelayBuffers="50" Width="1280" Height="720" />)");
    const InputState in = readElement(e);
    EXPECT_FALSE(in.source.delaySource);
    // 50 buffers / 25 frames a second = 2 seconds. The rate is the one readElement puts in the
    // context.
    EXPECT_DOUBLE_EQ(in.source.delaySeconds.value_or(0), 2.0);  // the preset's 25 fps
    EXPECT_EQ(in.source.resolution.value_or(""), "1280x720");
    EXPECT_EQ(in.source.saveCodec.value_or(""), "vMix: ");
}

TEST(NetworkKinds, StreamTypes) {
    struct Case { const char* name; int code; };
    // Case does not matter and words around the name are allowed: "my SRT Rendezvous" still gives
    // 202.
    const Case cases[] = {{"Transport Stream over UDP", 10}, {"SRT (Listener)", 201}, {"srt caller", 200},
                          {"my SRT Rendezvous", 202}, {"VLC", 100}, {"HLS", 5}};
    for (const Case& c : cases) EXPECT_EQ(streamTypeCode(c.name), c.code) << c.name;

    // For Type 7000 the element's type decides, so StreamType 10 reads as VLC here, although the
    // same code under Type 20 means a transport stream over UDP.
    const InputState vlc = readElement(parsedXml(R"(<Input Type="7000" StreamType="10">udp://@:5000</Input>)"));
    EXPECT_EQ(vlc.source.streamType.value_or(""), "VLC (RTMP,UDP,RTP,RTSP,TS)");
    EXPECT_EQ(vlc.source.url.value_or(""), "udp://@:5000");
    EXPECT_EQ(roundTrip(R"(<Input Type="7000" StreamType="10">udp://@:5000</Input>)").attribute("StreamType"), "10")
        << "a code that still reads as the name stays";
    InputState srt = vlc;
    srt.source.streamType = "SRT (Listener)";
    // The stored 10 no longer reads as the chosen name, so it is replaced, unlike in the round
    // trip above.
    XNode changed = parsedXml(R"(<Input Type="20" StreamType="10">5000</Input>)");
    writeKind(changed, srt, nullptr);
    EXPECT_EQ(changed.attribute("StreamType"), "201");
    // An unknown code falls back to RTSP over TCP.
    EXPECT_EQ(readElement(parsedXml(R"(<Input Type="20" StreamType="77">x</Input>)")).source.streamType.value_or(""), "RTSP over TCP");

    // The vendor stores only the port for this stream type. Reading trims it and builds a full
    // address, and writing cuts that down to the bare port again.
    const XNode udp = parsedXml(R"(<Input Type="20" StreamType="10"> 5000 </Input>)");
    EXPECT_EQ(readElement(udp).source.url.value_or(""), "udp://@:5000");
    EXPECT_EQ(roundTrip(compactXml(udp)).text, "5000");
}

TEST(NetworkKinds, SrtAudioTracksAndSecrets) {
    struct Case { const char* track; const char* read; };
    // Tracks count from zero in the file and from one in our names: 3 is "Track 4", and -1 stands
    // for all of them.
    for (const Case& c : {Case{"0", "Track 1"}, Case{"-1", "All"}, Case{"3", "Track 4"}}) {
        const QString xml = QStringLiteral(R"(<Input Type="10000" StreamType="200" SRTAudioTrack="%1" SRTPassPhrase="p4ss-phrase-1">host</Input>)")
                                .arg(QLatin1String(c.track));
        const InputState in = readElement(parsedXml(xml));
        EXPECT_EQ(in.source.srt->audioTrack, c.read);
        EXPECT_EQ(roundTrip(xml).attribute("SRTAudioTrack"), QLatin1String(c.track));
    }
    // Only the value of the parameter is replaced. Host, port and the words around the address
    // stay readable.
    EXPECT_EQ(redactAddresses("joined srt://host:9000?passphrase=p4ss-phrase-1"), "joined srt://host:9000?passphrase=***")
        << "the passphrase is masked where it stands";
}

TEST(NetworkKinds, CallsPagesAndSources) {
    // The index is out of range, the name is empty and the server mode is off, so this element
    // does not come back as it was: the index reads as Master and is written as 0, and the name
    // becomes "Host".
    const QString call = R"(<Input Type="6000" VideoCallReturnAudioIndex="9" VideoCallServerMode="False" VideoCallName="" />)";
    const InputState in = readElement(parsedXml(call));
    EXPECT_EQ(in.source.call->audioSource, "Master");
    EXPECT_EQ(in.source.call->tab, "Connect to Call");
    const XNode back = roundTrip(call);
    EXPECT_EQ(back.attribute("VideoCallReturnAudioIndex"), "0");
    EXPECT_EQ(back.attribute("VideoCallName"), "Host");

    // The source name stands in the element's text, with no attribute for it. Writing adds
    // NDISourceName with the same name.
    const XNode ndi = parsedXml(R"(<Input Type="4000" NDILowBandwidth="True">CAM (Studio)</Input>)");
    const InputState source = readElement(ndi);
    EXPECT_EQ(source.source.deviceLabel.value_or(""), "CAM (Studio)");
    EXPECT_TRUE(source.source.ndiLowBandwidth.value_or(false));
    EXPECT_EQ(roundTrip(compactXml(ndi)).attribute("NDISourceName"), "CAM (Studio)");

    // Only the width is given, so the height written back is the default of 1080.
    const XNode page = parsedXml(R"(<Input Type="5000" BrowserWidth="1280">https://example.org/</Input>)");
    EXPECT_EQ(readElement(page).source.browser->width, 1280);
    EXPECT_EQ(roundTrip(compactXml(page)).attribute("BrowserHeight"), "1080");
}

TEST(NetworkKinds, ColourWords) {
    struct Case { const char* stored; const char* type; const char* colour; const char* mode; const char* written; };
    // Opaque black is 0xFF000000, or -16777216 as a signed number. Transparent is written as 0
    // whatever the colour, and a stored 0 becomes opaque red, 0xFFFF0000, once the mode is Colour.
    // A test signal resets the colour to 0 and turns the bars on.
    const Case cases[] = {
        {"-16777216", "Colour", "#000000", "Colour", "-16777216"},
        {"-16777216", "Colour", "#000000", "Transparent", "0"},
        {"0", "Colour", "#FF0000", "Colour", "-65536"},
        {"-16711936", "Colour", "#ffffff", "Colour", "-1"},
        {"-65536", "TestSignal", "", "", "0"},
    };
    for (const Case& c : cases) {
        XNode e = parsedXml(QStringLiteral(R"(<Input Type="12" Colour="%1" ColourBars="False" />)").arg(QLatin1String(c.stored)));
        // Built by hand instead of being read from the element, so that it can disagree with what
        // is stored.
        InputState in;
        in.type = c.type;
        // An empty string in the table leaves the optional unset, which is not the same as an
        // empty colour.
        if (*c.colour) in.source.colour = c.colour;
        if (*c.mode) in.source.colourMode = c.mode;
        writeKind(e, in, nullptr);
        EXPECT_EQ(e.attribute("Colour"), QLatin1String(c.written)) << c.type << " " << c.colour;
        EXPECT_EQ(e.attribute("ColourBars"), in.type == "TestSignal" ? "True" : "False");
    }
    // Without the two attributes an element that still means the input stays as it is.
    XNode red = parsedXml(R"(<Input Type="12" Colour="-65536" />)");
    InputState in;
    in.type = "Colour";
    in.source.colour = "#FF0000";
    writeKind(red, in, nullptr);
    EXPECT_EQ(compactXml(red), R"(<Input Type="12" Colour="-65536" />)");
    // The bars alone already mean a test signal, so no Colour attribute is added either.
    EXPECT_EQ(compactXml(roundTrip(R"(<Input Type="12" ColourBars="True" />)")), R"(<Input Type="12" ColourBars="True" />)");
}
