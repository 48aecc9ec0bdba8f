// The vendor's input type codes and default Input elements: the code of
// each of our types, the families, the default elements against goldens
// written from the vendor's tables, and the titles of new inputs.
#include "interop/input_templates.h"

#include "interop/matrix_position.h"
#include "model/input_state.h"
#include "qstring_print.h"

#include <gtest/gtest.h>

using namespace kvn;
using namespace kvn::vmixio;

namespace {

// Leaves every field but the type at its default, so a code or title a test expects can come only
// from the type and the fields that test sets itself.
InputState inputOf(const char* type) {
    InputState i;
    i.type = type;
    return i;
}

// The attributes as "name=value" lines, for goldens that can be read.
QString attributeLines(const XNode& e) {
    // Keeps the element's own attribute order and puts no newline after the last line, so a golden
    // pins the order as well as the values and must end without "\n".
    QStringList lines;
    for (const auto& [name, value] : e.attributes) lines << name + "=" + value;
    return lines.join('\n');
}

// P, PE, V and T are not vendor values: they are the marks withShortDocuments puts in place of the
// four embedded documents. An attribute that moves, appears or disappears fails the comparison
// just as a changed value does.
const char* const kVideoGolden =
    "Type=0\nPosition=0\nRangeStart=0\nRangeStop=0\nState=1\nOriginalTitle=\nShortcutMappings=\nKey=\nLoop=False\nVolumeF=1\n"
    "Muted=True\nBalanceF=0\nAspectRatio=100\nCategory=0\nMouseClickAction=0\nGOClickAction=20\nCollapsed=False\nSoloPFLMode=False\n"
    "MetersPF=False\nSolo=False\nBusMVolumeF=1\nHeadphonesVolumeF=1\nBusAVolumeF=1\nBusBVolumeF=1\nBusCVolumeF=1\nBusDVolumeF=1\n"
    "BusEVolumeF=1\nBusFVolumeF=1\nBusGVolumeF=1\nMixerCollapsed=False\nMixerVisible=True\nAudioBusExtended=False\nAudioDelay=0\n"
    "AudioChannel=0\nAudioGain=1\nAudioPad=False\nAudioCompressorEnabled=False\nAudioCompressorRatio=1\n"
    "AudioCompressorThreshold=0.1258925\nAudioNoiseGateEnabled=False\nAudioNoiseGateThreshold=0\nAudioEQEnabled=False\n"
    "AudioEQGainDB0=0\nAudioEQGainDB1=0\nAudioEQGainDB2=0\nAudioEQGainDB3=0\nAudioEQGainDB4=0\nAudioEQGainDB5=0\nAudioEQGainDB6=0\n"
    "AudioEQGainDB7=0\nAudioEQGainDB8=0\nAudioEQGainDB9=0\nAudioAGCEnabled=False\nAudioRackXML=<plugins />\nBusMaster=True\n"
    "FrameDelay=0\nPositions=P\nPositionsExtended=PE\nVirtualPTZPosition=V\nTriggers=T\nTallyCOMPort=None\nTallyNumber=0\n"
    "AutoAudioMixing=True\nAutoPause=True\nAutoRestart=False\nAutoPlay=True\nMirror=False\nSelectedIndex=0\nRate=1\n"
    "FlattenLayers=False\nXML=\nShaderSource=00000000-0000-0000-0000-000000000000\nPTZProvider=\nPTZConnection=\n"
    "PTZAutoConnect=False\nPTZDefaultPanTiltSpeed=0.5\nPTZDefaultZoomSpeed=0.5\nPTZDefaultPositionSpeed=1\n"
    "PTZDefaultFocusSpeed=0.5\nPTZDefaultFocusEnabled=False\nPTZDefaultTallyEnabled=False\nPTZAlwaysShowThumbnail=False\n"
    "VideoInterlaced=False\nVideoShader_ColorCorrectionSourceEnabled=0\nVideoShader_White=1\nVideoShader_Black=0\n"
    "VideoShader_Red=0\nVideoShader_Green=0\nVideoShader_Blue=0\nVideoShader_Alpha=1\nVideoShader_Saturation=1\n"
    "VideoShader_CCLiftR=0\nVideoShader_CCLiftG=0\nVideoShader_CCLiftB=0\nVideoShader_CCGammaR=1\nVideoShader_CCGammaG=1\n"
    "VideoShader_CCGammaB=1\nVideoShader_CCGainR=1\nVideoShader_CCGainG=1\nVideoShader_CCGainB=1\nVideoShader_Saturation2=0\n"
    "VideoShader_Hue=0\nVideoShader_Rec601Fix=False\nVideoShader_ColorKey=0\nVideoShader_Deinterlace=False\nVideoShader_Sharpen=False\n"
    "VideoShader_ToleranceRed=0\nVideoShader_ToleranceGreen=0\nVideoShader_ToleranceBlue=0\nVideoShader_ToleranceGreenGap=0\n"
    "VideoShader_GreenFilter=False\nVideoShader_GreenFilterTransparencyThreshold=1\nVideoShader_LumaKeyThreshold=0\n"
    "VideoShader_AntiAliasing=False\nVideoShader_AntiAliasingFilter=0\nVideoShader_ClippingX1=0\nVideoShader_ClippingX2=1\n"
    "VideoShader_ClippingY1=0\nVideoShader_ClippingY2=1\nVideoShader_PremultipliedAlpha=False";

// The documents filled in, shortened so that the golden stays readable.
XNode withShortDocuments(XNode e) {
    // Works on a copy, so the caller can still parse the full documents afterwards. The
    // hasAttribute check keeps setAttribute from adding a name the element lacks, which would hide
    // a missing document from the golden. Only the first entry spells out std::pair: the element
    // type is deduced from it and the bare braces convert to that.
    for (auto [name, mark] : {std::pair{"Positions", "P"}, {"PositionsExtended", "PE"}, {"VirtualPTZPosition", "V"}, {"Triggers", "T"}})
        if (e.hasAttribute(name)) e.setAttribute(name, mark);
    return e;
}

}  // namespace

TEST(InputTemplates, TheVideoElementAndItsDocuments) {
    const XNode e = templateElement(0);
    EXPECT_EQ(attributeLines(withShortDocuments(e)), kVideoGolden);
    // The element has no children, yet it must be written with a separate closing tag. The
    // expected ending also shows that the closing quote of the last attribute comes directly
    // before the bracket.
    EXPECT_FALSE(e.selfClosing);
    EXPECT_TRUE(toXml(e, {.declaration = false}).endsWith("\"></Input>"));
    XNode positions;
    ASSERT_TRUE(parseXml(e.attribute("Positions"), positions));
    // The same node takes both parses, so parseXml has to replace what it held: the second count
    // is 11, not 7 + 11 = 18.
    EXPECT_EQ(positions.children.size(), 7u);
    ASSERT_TRUE(parseXml(e.attribute("PositionsExtended"), positions));
    EXPECT_EQ(positions.children.size(), 11u);
    // With no triggers the document is still a complete one, with declaration, CRLF and an empty
    // root. The comparison is with the attribute's text in memory, before any escaping for the
    // outer file.
    EXPECT_EQ(e.attribute("Triggers"), "<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n<ArrayOfInputTrigger "
                                       "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" />");
    XNode ptz;
    // Unlike the two position lists, this document is a single MatrixPosition at the root. Its two
    // attributes are there even though the MultiplyPosition child is not.
    ASSERT_TRUE(parseXml(e.attribute("VirtualPTZPosition"), ptz));
    EXPECT_EQ(ptz.name, "MatrixPosition");
    EXPECT_EQ(ptz.attributes.size(), 2);
    EXPECT_FALSE(ptz.findChild("MultiplyPosition"));
}

TEST(InputTemplates, EveryCodesElement) {
    // The size check below makes a newly added template fail here until its code is listed, which
    // then puts it through the order checks in the loop.
    const std::vector<int> codes = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 12, 13, 14, 15, 20, 21, 22, 100, 2000, 3000, 3001,
                                    4000, 4100, 5000, 5001, 6000, 9000, 10000, 11000, 11200, 11220, 12000};
    ASSERT_EQ(inputTemplates().size(), codes.size());
    // Attribute counts: 120 in the base, 27 in the audio strip, VideoInterlaced, and the code's extras.
    struct Count { int code; int attributes; };
    // Code 12 as an example: 120 less VideoInterlaced and the 27 of the audio strip is 92, and
    // Colour and ColourBars make it 94. Code 7 keeps the strip: 120 - 1 + 3 extras = 122.
    const Count counts[] = {{0, 120}, {1, 92}, {2, 96}, {4, 119}, {5, 130}, {6, 96}, {7, 122}, {9, 97}, {9000, 95},
                            {10, 98}, {12, 94}, {14, 123}, {15, 98}, {20, 122}, {21, 93}, {22, 94}, {4000, 127},
                            {4100, 124}, {5000, 125}, {6000, 129}, {10000, 129}, {11000, 93}, {11200, 92}, {12000, 119}};
    for (const Count& c : counts) EXPECT_EQ(templateElement(c.code).attributes.size(), c.attributes) << c.code;
    for (int code : codes) {
        const XNode e = templateElement(code);
        EXPECT_EQ(typeCode(e), code);
        EXPECT_EQ(e.attributes.front().first, "Type");
        // Extras have to be inserted inside the list. Appending them would leave something other
        // than this shader attribute at the end.
        EXPECT_EQ(e.attributes.back().first, "VideoShader_PremultipliedAlpha") << code;
        EXPECT_EQ(e.hasAttribute("VideoInterlaced"), code == 0) << code;
    }
    // Extras right after PTZAlwaysShowThumbnail, changed values in place.
    const XNode colour = templateElement(12);
    // The index is looked up instead of fixed, because dropping VideoInterlaced or the audio strip
    // shifts the positions after them. The two lines below then check the extras by place, not
    // merely by presence.
    const int at = int(std::find_if(colour.attributes.begin(), colour.attributes.end(),
                                    [](const auto& a) { return a.first == "PTZAlwaysShowThumbnail"; }) - colour.attributes.begin());
    EXPECT_EQ(colour.attributes[at + 1], (QPair<QString, QString>("Colour", "-16777216")));
    EXPECT_EQ(colour.attributes[at + 2], (QPair<QString, QString>("ColourBars", "False")));
    // The audio strip that code 12 goes without is not everything to do with sound: AudioGain
    // goes, while Solo and the bus volumes stay.
    EXPECT_FALSE(colour.hasAttribute("AudioGain"));
    EXPECT_TRUE(colour.hasAttribute("Solo") && colour.hasAttribute("BusGVolumeF"));
    const XNode audio = templateElement(7);
    // In the video golden Muted is True and HeadphonesVolumeF is 1, so these two are changed
    // values of base attributes. AudioChannelCount is not in that golden and is an extra.
    EXPECT_EQ(audio.attribute("Muted"), "False");
    EXPECT_EQ(audio.attribute("HeadphonesVolumeF"), "0");
    EXPECT_EQ(audio.attribute("AudioChannelCount"), "2");
    EXPECT_EQ(templateElement(11000).attribute("XML"),
              "<xml><transition>Fade</transition><duration>500</duration><stinger>0</stinger><preview>0</preview><output>0</output></xml>");
    XNode countdown;
    ASSERT_TRUE(parseXml(templateElement(9).attribute("CountdownXML"), countdown));
    ASSERT_EQ(countdown.children.size(), 2u);
    EXPECT_EQ(countdown.children[1].childText("Format"), "HH:mm:ss");
    XNode set;
    ASSERT_TRUE(parseXml(templateElement(15).attribute("XML"), set));
    ASSERT_EQ(set.children.size(), 4u);
    Position first, second;
    // Only the position is wanted, so both further arguments are null. The values come from
    // decimal text, hence the small tolerance in the comparisons below.
    readPosition(set.children[0], first, nullptr, nullptr);
    readPosition(set.children[1], second, nullptr, nullptr);
    EXPECT_NEAR(first.zoom, 3.997, 1e-9);
    EXPECT_NEAR(second.panY, -0.063, 1e-9);
}

TEST(InputTemplates, CodesOfOurTypes) {
    struct Case { const char* type; int code; bool seen; };
    // The flag is separate from having a code: PDF, Placeholder and Zoom have one and still expect
    // false. Clock has no code at all and gives -1.
    const Case cases[] = {{"Video", 0, true}, {"AudioFile", 13, true}, {"PDF", 3, false}, {"DeckLink", 5, true},
                          {"TestSignal", 12, true}, {"Placeholder", 2000, false}, {"Zoom", 12000, false}, {"Clock", -1, false},
                          {"Mix", 11000, true}, {"Preview", 11220, true}};
    for (const Case& c : cases) {
        // Starts from the opposite of the expected flag, so a call that failed to write it could
        // not pass on a leftover value.
        bool seen = !c.seen;
        EXPECT_EQ(typeCodeOf(inputOf(c.type), false, seen), c.code) << c.type;
        EXPECT_EQ(seen, c.seen) << c.type;
    }
    bool seen = false;
    InputState title = inputOf("Title");
    // A title's code depends on its source, not on its type alone. The upper-case extension shows
    // that the path is matched without regard to case.
    title.source.path = "C:\\t\\Lower.XAML";
    EXPECT_EQ(typeCodeOf(title, false, seen), 9);
    // The path is cleared first, so that 9000 can come only from the template. gt must then hold a
    // TitleState before its templateId is reached through the arrow.
    title.source.path.reset();
    title.gt = TitleState{};
    title.gt->templateId = "classic-Blue";
    EXPECT_EQ(typeCodeOf(title, false, seen), 9000);
    InputState stream = inputOf("Stream");
    // The lower-case name matches no known stream type and falls back to 20. Once SRT settings are
    // present the code becomes 10000, although streamType still holds the unmatched text.
    stream.source.streamType = "srt caller";
    EXPECT_EQ(typeCodeOf(stream, false, seen), 20) << "case matters";
    stream.source.srt = SrtSourceSettings{};
    EXPECT_EQ(typeCodeOf(stream, false, seen), 10000);
    EXPECT_EQ(typeCodeOf(inputOf("Replay"), false, seen), 3000);
    // The second argument changes nothing but the replay's code here: 3000 without it, 3001 with
    // it.
    EXPECT_EQ(typeCodeOf(inputOf("Replay"), true, seen), 3001);

    EXPECT_TRUE(sameTypeFamily(13, 0));
    EXPECT_TRUE(sameTypeFamily(7000, 10000));
    // A code in no known family still belongs with itself, so an element of an unknown type
    // matches its own code.
    EXPECT_TRUE(sameTypeFamily(42, 42));
    EXPECT_FALSE(sameTypeFamily(3000, 3002));
    EXPECT_FALSE(sameTypeFamily(9, 20));
    XNode e;
    e.setAttribute("Type", "x");
    // Text that is no number reads as 0, which is also the code of a video. fillEmptyAttribute
    // then leaves this attribute alone because it holds text, and does not create one that is
    // absent.
    EXPECT_EQ(typeCode(e), 0);
    fillEmptyAttribute(e, "Type", "5");
    fillEmptyAttribute(e, "Absent", "5");
    EXPECT_EQ(e.attribute("Type"), "x");
    EXPECT_FALSE(e.hasAttribute("Absent"));
}

TEST(InputTemplates, TitlesOfNewInputs) {
    const XNode none;
    InputState video = inputOf("Video");
    video.title = "Clip";
    // The sources are added from weakest to strongest while the earlier ones stay set: the title,
    // then the file name of the path, then the file name in the element's text. Each expectation
    // therefore also proves which one wins.
    EXPECT_EQ(defaultOriginalTitle(video, 0, {}, none), "Clip");
    video.source.path = "C:\\media\\a.mp4";
    EXPECT_EQ(defaultOriginalTitle(video, 0, {}, none), "a.mp4");
    XNode element;
    element.text = "D:\\other\\b.mov";
    EXPECT_EQ(defaultOriginalTitle(video, 0, {}, element), "b.mov");

    InputState audio = inputOf("AudioInput");
    // A bracketed ending is cut from the device label together with the space before it; a label
    // without one is used whole.
    audio.source.audioDeviceLabel = "USB Mic (2- Device)";
    EXPECT_EQ(defaultOriginalTitle(audio, 7, {}, none), "Audio USB Mic");
    audio.source.audioDeviceLabel = "Line In";
    EXPECT_EQ(defaultOriginalTitle(audio, 7, {}, none), "Audio Line In");

    InputState udp = inputOf("Stream");
    udp.source.streamType = "Transport Stream over UDP";
    udp.source.url = "udp://239.0.0.1:1234";
    // Only the port is taken from the stream's URL. The SRT title below uses the host and port
    // fields of its settings instead.
    EXPECT_EQ(defaultOriginalTitle(udp, 20, {}, none), "TSUDP 1234");
    InputState srt = inputOf("Stream");
    srt.source.srt = SrtSourceSettings{.hostname = "cam.local", .port = 9000};
    EXPECT_EQ(defaultOriginalTitle(srt, 10000, {}, none), "SRT cam.local 9000");
    InputState replay = inputOf("Replay");
    replay.source.replay = ReplaySource{};
    replay.source.replay->folder = "/rec/Match 1";
    EXPECT_EQ(defaultOriginalTitle(replay, 3000, {}, none), "Match 1");
    // The folder is still set, but code 3001 does not use it: only 3000 is named after the
    // folder's last part.
    EXPECT_EQ(defaultOriginalTitle(replay, 3001, {}, none), "Replay");

    // Mixes are numbered from 2 in show order. The virtual copy and the video in between do not
    // count, so m2 becomes Mix3; counting the copy would make it Mix4.
    std::vector<InputState> show(4);
    show[0] = inputOf("Mix");
    show[0].key = "m1";
    show[1] = inputOf("Mix");
    show[1].key = "v";
    show[1].virtualOf = "m1";
    show[2] = inputOf("Video");
    show[2].key = "cam";
    show[2].title = "Camera 1";
    show[3] = inputOf("Mix");
    show[3].key = "m2";
    EXPECT_EQ(defaultOriginalTitle(show[0], 11000, show, none), "Mix2");
    EXPECT_EQ(defaultOriginalTitle(show[3], 11000, show, none), "Mix3");
    InputState delay = inputOf("VideoDelay");
    // The delay refers to its source by key, and the title shows that input's title. A key found
    // nowhere in the show gives the plain name.
    delay.source.delaySource = "cam";
    EXPECT_EQ(defaultOriginalTitle(delay, 10, show, none), "Delay - Camera 1");
    delay.source.delaySource = "gone";
    EXPECT_EQ(defaultOriginalTitle(delay, 10, show, none), "Video Delay");
    // A type without a code still gets a title, here the colour one.
    EXPECT_EQ(defaultOriginalTitle(inputOf("Clock"), -1, {}, none), "Colour");
    EXPECT_EQ(defaultOriginalTitle(inputOf("ColourBars"), 12, {}, none), "Colour Bars");
    InputState browser = inputOf("Browser");
    browser.source.url = "https://example.org:8443/page";
    // The title keeps the host alone: scheme, port and page are dropped.
    EXPECT_EQ(defaultOriginalTitle(browser, 5000, {}, none), "Browser example.org");
}
