// The vendor's empty show, kept as literal text in two pieces (one literal
// would pass the compilers' length limit for a single string); the blocks
// it repeats stand as "@name@" lines, filled in by presetTemplate.
#include "interop/preset_template.h"

#include <QStringList>

#include <utility>

namespace kvn::vmixio {

namespace {

// The text opens at the root tag and ends with the line break after Destination0, so kSecond goes
// on inside the same StreamingSetting. What stands here bounds what an export can change:
// writeRecordingSettings touches only children that exist, so from this text a recorder gets just
// its size and frame rate written. PlayLists, AudioRackXML and Destination0 hold markup as escaped
// text; unescaping it here would break the outer document.
const char kFirst[] = R"kvn(<XML>
  <Version>9</Version>
  <ZoomManager />
  <State Main="0" Preview="1" PlayLists="&lt;?xml version=&quot;1.0&quot; encoding=&quot;utf-16&quot;?&gt;&#xD;&#xA;&lt;PlayListCollection xmlns:xsd=&quot;http://www.w3.org/2001/XMLSchema&quot; xmlns:xsi=&quot;http://www.w3.org/2001/XMLSchema-instance&quot;&gt;&#xD;&#xA;  &lt;PlayLists /&gt;&#xD;&#xA;  &lt;CurrentPlayList&gt;&#xD;&#xA;    &lt;Name&gt;Default&lt;/Name&gt;&#xD;&#xA;    &lt;Loop xsi:type=&quot;xsd:boolean&quot;&gt;false&lt;/Loop&gt;&#xD;&#xA;    &lt;ClearOverlays&gt;false&lt;/ClearOverlays&gt;&#xD;&#xA;    &lt;Manual&gt;false&lt;/Manual&gt;&#xD;&#xA;    &lt;PlayList /&gt;&#xD;&#xA;  &lt;/CurrentPlayList&gt;&#xD;&#xA;&lt;/PlayListCollection&gt;" />
  <RecordingSettings>
    <Size>1920x1080</Size>
    <FrameRate>400000</FrameRate>
    <FrameRateInterlaced>1</FrameRateInterlaced>
  </RecordingSettings>
  <RecordingSettings2>
    <Size>1920x1080</Size>
    <FrameRate>400000</FrameRate>
    <FrameRateInterlaced>1</FrameRateInterlaced>
  </RecordingSettings2>
  <MultiCorderSettings />
  <OverlaySettings />
  <Shortcuts>
    <ArrayOfShortcut xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" />
  </Shortcuts>
  <AudioMaster AudioDelay="0" AudioChannel="0" AudioGain="1" AudioPad="False" AudioCompressorEnabled="False" AudioCompressorRatio="1" AudioCompressorThreshold="0.1258925" AudioNoiseGateEnabled="False" AudioNoiseGateThreshold="0" AudioEQEnabled="False" AudioEQGainDB0="0" AudioEQGainDB1="0" AudioEQGainDB2="0" AudioEQGainDB3="0" AudioEQGainDB4="0" AudioEQGainDB5="0" AudioEQGainDB6="0" AudioEQGainDB7="0" AudioEQGainDB8="0" AudioEQGainDB9="0" AudioAGCEnabled="False" AudioRackXML="&lt;?xml version=&quot;1.0&quot; encoding=&quot;utf-16&quot;?&gt;&#xD;&#xA;&lt;plugins /&gt;" Volume="1" HeadphonesVolume="1" Muted="False" Collapsed="False" CustomTitle="" SendToMaster="False" />
  <AudioMatrixPresets />
  <CategorySettings />
  <DataSources>
    <datasources />
  </DataSources>
  <Activators>
    <activators />
  </Activators>
  <Alerts>
    <VolumeEnabled>0</VolumeEnabled>
    <VolumeLevel>0.1</VolumeLevel>
    <VolumeSeconds>5</VolumeSeconds>
    <FTBEnabled>0</FTBEnabled>
    <RecordingEnabled>0</RecordingEnabled>
  </Alerts>
  <DynamicSettings>
    <Dynamic>
@dynamic@
    </Dynamic>
  </DynamicSettings>
  <Scripting>
    <ArrayOfScript xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" />
  </Scripting>
  <ProductionClockSettings>
    <ProductionClockSettings Type="3" Format="0" StartTime="0" EndTime="0" TimeZoneOffset="0" />
  </ProductionClockSettings>
  <ProductionClockSettings2>
    <ProductionClockSettings Type="1" AMPM="true" Format="1" StartTime="0" EndTime="0" TimeZoneOffset="0" />
  </ProductionClockSettings2>
  <ProductionClocksInverted>false</ProductionClocksInverted>
  <MultiViewSettings>
@multiview@
  </MultiViewSettings>
  <MultiViewLayout>0</MultiViewLayout>
  <MultiViewSettings2>
@multiview@
  </MultiViewSettings2>
  <MultiViewLayout2>0</MultiViewLayout2>
  <SafeAreas>None</SafeAreas>
  <WaveformPreview>None</WaveformPreview>
  <WaveformInput>None</WaveformInput>
  <StreamingSettings SelectedIndex="0">
    <StreamingSetting>
      <StreamingType>10</StreamingType>
      <AudioDataRate0>128</AudioDataRate0>
      <AudioFormat>MP3</AudioFormat>
      <VideoFormat0>H264</VideoFormat0>
      <AutoAdjust>0</AutoAdjust>
      <EncodeWidth>1920</EncodeWidth>
      <EncodeHeight>1080</EncodeHeight>
      <VideoDataRate>6000</VideoDataRate>
      <KeyframeFrequency>2 seconds</KeyframeFrequency>
      <StreamDelay>0</StreamDelay>
      <Level>3.1</Level>
      <Preset>veryfast</Preset>
      <NVENCPreset>llhq</NVENCPreset>
      <MinimumVideoBitRate>150</MinimumVideoBitRate>
      <Profile>Baseline</Profile>
      <Threads>4</Threads>
      <NetworkBuffer>20</NetworkBuffer>
      <StrictCBR>0</StrictCBR>
      <NALCBR>0</NALCBR>
      <KeyframeAligned>0</KeyframeAligned>
      <AudioChannel>0</AudioChannel>
      <AspectRatioCrop>0</AspectRatioCrop>
      <CustomName>
      </CustomName>
      <Source>0</Source>
      <HardwareEncoding>1</HardwareEncoding>
      <HardwareEncoding2>1</HardwareEncoding2>
      <VideoEnabled2>0</VideoEnabled2>
      <HardwareEncoding3>1</HardwareEncoding3>
      <HardwareEncoding4>1</HardwareEncoding4>
      <HardwareEncoding5>1</HardwareEncoding5>
      <Destination0>&lt;Stream /&gt;&lt;URL /&gt;&lt;BackupURL /&gt;&lt;Username /&gt;&lt;Password /&gt;&lt;BackupUsername /&gt;&lt;BackupPassword /&gt;&lt;Filename /&gt;&lt;FilenameEnabled /&gt;&lt;UserAgent&gt;FMLE/3.0&lt;/UserAgent&gt;&lt;Twitch.username /&gt;&lt;Twitch.xml /&gt;&lt;Twitch.channel /&gt;&lt;YouTube.username /&gt;&lt;YouTube.xml /&gt;&lt;YouTube.channel /&gt;&lt;Facebook.username /&gt;&lt;Facebook.xml /&gt;&lt;Facebook.channel /&gt;&lt;LinkedIn.username /&gt;&lt;LinkedIn.xml /&gt;&lt;LinkedIn.channel /&gt;&lt;Vimeo.username /&gt;&lt;Vimeo.xml /&gt;&lt;Vimeo.channel /&gt;&lt;Dailymotion.username /&gt;&lt;Dailymotion.xml /&gt;&lt;Dailymotion.channel /&gt;&lt;Periscope.username /&gt;&lt;Periscope.xml /&gt;&lt;Periscope.channel /&gt;&lt;restream.io.username /&gt;&lt;restream.io.xml /&gt;&lt;restream.io.channel /&gt;&lt;castr.io.username /&gt;&lt;castr.io.xml /&gt;&lt;castr.io.channel /&gt;&lt;dacast.com.username /&gt;&lt;dacast.com.xml /&gt;&lt;dacast.com.channel /&gt;&lt;Wowza.username /&gt;&lt;Wowza.xml /&gt;&lt;Wowza.channel /&gt;&lt;Livestream.username /&gt;&lt;Livestream.xml /&gt;&lt;Livestream.channel /&gt;&lt;Ustream.username /&gt;&lt;Ustream.xml /&gt;&lt;Ustream.channel /&gt;&lt;Boxcast.username /&gt;&lt;Boxcast.xml /&gt;&lt;Boxcast.channel /&gt;&lt;Brightcove.username /&gt;&lt;Brightcove.xml /&gt;&lt;Brightcove.channel /&gt;&lt;streamshark.io.username /&gt;&lt;streamshark.io.xml /&gt;&lt;streamshark.io.channel /&gt;&lt;Switchboard.username /&gt;&lt;Switchboard.xml /&gt;&lt;Switchboard.channel /&gt;&lt;Kick.username /&gt;&lt;Kick.xml /&gt;&lt;Kick.channel /&gt;&lt;Trovo.username /&gt;&lt;Trovo.xml /&gt;&lt;Trovo.channel /&gt;&lt;Mixcloud.username /&gt;&lt;Mixcloud.xml /&gt;&lt;Mixcloud.channel /&gt;&lt;streamyard.com.username /&gt;&lt;streamyard.com.xml /&gt;&lt;streamyard.com.channel /&gt;&lt;Akamai.username /&gt;&lt;Akamai.xml /&gt;&lt;Akamai.channel /&gt;&lt;Provider&gt;Custom_RTMP_Server&lt;/Provider&gt;</Destination0>
)kvn";

// Continues the open StreamingSetting, so the pieces are well-formed only when joined in this
// order. Destination1 to Destination4 have no UserAgent, and writeDestination updates that element
// only where it exists, so starting from this text a user agent reaches Destination0 alone. The
// numbers in a block placeholder are the mix and the display outputBlock takes.
const char kSecond[] = R"kvn(      <Destination1>&lt;Provider&gt;None&lt;/Provider&gt;&lt;URL /&gt;&lt;Stream /&gt;&lt;Username /&gt;&lt;Password /&gt;</Destination1>
      <Destination2>&lt;Provider&gt;None&lt;/Provider&gt;&lt;URL /&gt;&lt;Stream /&gt;&lt;Username /&gt;&lt;Password /&gt;</Destination2>
      <Destination3>&lt;Provider&gt;None&lt;/Provider&gt;&lt;URL /&gt;&lt;Stream /&gt;&lt;Username /&gt;&lt;Password /&gt;</Destination3>
      <Destination4>&lt;Provider&gt;None&lt;/Provider&gt;&lt;URL /&gt;&lt;Stream /&gt;&lt;Username /&gt;&lt;Password /&gt;</Destination4>
      <Width>1920</Width>
      <Height>1080</Height>
      <FrameRate>50</FrameRate>
    </StreamingSetting>
  </StreamingSettings>
  <OutputFormat OutputSize="1920x1080" OutputFrameRate="400000" OutputFrameRateInterlaced="True" FullscreenEnabled="False" NDIOutputExternal="False" NDIOutputExternal2="False" NDIOutputExternal3="False" NDIOutputExternal4="False" OMTOutputExternal="False" OMTOutputExternal2="False" OMTOutputExternal3="False" OMTOutputExternal4="False">
    <OutputsExternal>
@rates@
@block 0 0@
    </OutputsExternal>
    <OutputsExternal2>
@rates@
@block 0 0@
    </OutputsExternal2>
    <OutputsExternal3>
@block 0 0@
    </OutputsExternal3>
    <OutputsExternal4>
@block 0 0@
    </OutputsExternal4>
    <OutputsFullscreen>
@block 1 40@
    </OutputsFullscreen>
    <OutputsFullscreen2>
@block 2 40@
    </OutputsFullscreen2>
  </OutputFormat>
</XML>)kvn";

// Each element gets the indent before it and a line break after it, the last one too. Callers
// replace a placeholder together with its own line break, so this final break keeps the closing
// tag that follows on its own line. An empty list gives an empty string.
QString lines(const QString& indent, const QStringList& elements) {
    QString out;
    for (const QString& e : elements) out += indent + e + u'\n';
    return out;
}

// The first arg fills both %1 places, the opening and the closing tag, and the second fills %2.
// Names must come in finished: a marker such as %1 left in a name would be taken by the value.
// Nothing is escaped, so the name has to be a valid tag already.
QString element(const QString& name, int value) { return QStringLiteral("<%1>%2</%1>").arg(name).arg(value); }

// A MultiView's options, then its sixteen slots showing inputs 1 to 16.
QString multiView() {
    QStringList out;
    for (const char* option : {"TitleLocation", "TitleHeadings", "InputsOnly", "Mix", "ClickSupport"}) out << element(QLatin1String(option), 0);
    // Slot and input both count from 0: InputMapping0 holds 0 for the first input and
    // InputMapping15 holds 15 for the sixteenth. With the five options above, a MultiView comes to
    // 21 lines.
    for (int i = 0; i < 16; ++i) out << element(QStringLiteral("InputMapping%1").arg(i), i);
    return lines(QStringLiteral("    "), out);
}

// An output's sixteen overlay switches, its input, mix and display.
QString outputBlock(int mix, int display) {
    QStringList out;
    // Overlay0 to Overlay15 all start at 1, unlike the MultiView options, which start at 0.
    for (int i = 0; i < 16; ++i) out << element(QStringLiteral("Overlay%1").arg(i), 1);
    // Only the mix and the display vary between blocks; the input is 0 in each.
    out << element(QStringLiteral("Input"), 0) << element(QStringLiteral("Mix"), mix) << element(QStringLiteral("Display"), display);
    return lines(QStringLiteral("      "), out);
}

}  // namespace

// Builds the text anew on each call and keeps no state. Each replace fills every occurrence of its
// placeholder, and the steps may run in any order, since no inserted line holds an @ that a later
// step could match.
QString presetTemplate() {
    QString text = QString::fromUtf8(kFirst) + QString::fromUtf8(kSecond);
    // The search text includes the line break because multiView ends its last line with one;
    // matching the name alone would leave a blank line behind. Both MultiViews get the same lines.
    text.replace(QStringLiteral("@multiview@\n"), multiView());
    // Four empty pairs of dynamic input and value, each a line break inside.
    text.replace(QStringLiteral("@dynamic@\n"),
                 QStringLiteral("      <DynamicInput>\n      </DynamicInput>\n      <DynamicValue>\n      </DynamicValue>\n").repeated(4));
    // Stands in the first two external outputs only, ahead of their block placeholder, so there
    // the four rates come before Overlay0.
    text.replace(QStringLiteral("@rates@\n"),
                 lines(QStringLiteral("      "), {element(QStringLiteral("VirtualFrameRate"), 400000), element(QStringLiteral("VirtualFrameRateInterlaced"), 0),
                                                 element(QStringLiteral("ExternalFrameRate"), 400000), element(QStringLiteral("ExternalFrameRateInterlaced"), 1)}));
    // Each pair is used twice, to spell the placeholder and as outputBlock's arguments: 1 and 40
    // look for @block 1 40@ and put a block with Mix 1 and Display 40 there. The pair 0 and 0
    // fills four external outputs in one pass. A block line with other numbers in the literal
    // needs its pair here, or it stays in the text as it is.
    for (const auto& [mix, display] : {std::pair{0, 0}, std::pair{1, 40}, std::pair{2, 40}})
        text.replace(QStringLiteral("@block %1 %2@\n").arg(mix).arg(display), outputBlock(mix, display));
    // By now no @name@ line is left; a new kind of placeholder needs its own step above.
    return text;
}

}  // namespace kvn::vmixio
