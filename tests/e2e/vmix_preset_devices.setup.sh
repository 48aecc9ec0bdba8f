# devices.vmix and hosts.vMixShortcutTemplate, written by hand in the
# vendor's layout (two-space indent, CR LF, no declaration): one input of
# each device and network kind (a Stream of Type 7000 on the udpts peer, a
# green Colour, an interlaced NTSC camera, the lower-case "display2", a
# DeckLink card, a sound card, a video delay, SRT, NDI, OMT, a web page, a
# video call and colour bars), Custom_RTMP_Server on the rtmp peer with a
# key, two recorders, a shortcut list with a disabled shortcut and a
# script list. None of the devices exists on this machine.
set -eu
printf '%s' "$WORK" >work.txt
key() { printf '1111111%x-2222-3333-4444-555555555555' "$1"; }
# The attributes every input element carries, in the vendor's order; where
# the sound, picture and layer attributes are written too, their neutral
# values (vmix_vendor_attributes.sh), so that untouched inputs go back as
# they came.
vendor_attributes=''
attributes="$(dirname "$0")/vmix_vendor_attributes.sh"
if [ -f "$attributes" ]; then . "$attributes"; fi
common=' Loop="False" Rate="1" Category="0" Collapsed="False" AutoPlay="True" AutoPause="True" AutoRestart="False" Mirror="False" FrameDelay="0" TallyNumber="0" TallyCOMPort="None"'"$vendor_attributes"
input() {  # <n> <type> <title> <extra attributes> [text]
    if [ $# -ge 5 ]; then
        printf '  <Input Type="%s" Title="%s" Key="%s"%s%s>%s</Input>\r\n' "$2" "$3" "$(key "$1")" "$4" "$common" "$5"
    else
        printf '  <Input Type="%s" Title="%s" Key="%s"%s%s />\r\n' "$2" "$3" "$(key "$1")" "$4" "$common"
    fi
}
# An XML fragment as the text of an element.
escaped() { sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g'; }
destination() {  # <provider> <url> <key>
    printf '<Provider>%s</Provider><URL>%s</URL><Stream>%s</Stream><Username></Username><Password></Password>' "$1" "$2" "$3" | escaped
}
shortcut() {  # <indent> <id> <key> <function> <disabled> <input number>
    local i=$1
    printf '%s<Shortcut>\r\n%s  <ID>%s</ID>\r\n%s  <Disabled>%s</Disabled>\r\n%s  <Key>%s</Key>\r\n%s  <Function>%s</Function>\r\n' \
        "$i" "$i" "$2" "$i" "$5" "$i" "$3" "$i" "$4"
    printf '%s  <Input>\r\n%s    <Key>00000000-0000-0000-0000-000000000000</Key>\r\n%s    <Number>%s</Number>\r\n%s  </Input>\r\n%s</Shortcut>\r\n' \
        "$i" "$i" "$i" "$6" "$i" "$i"
}
codec='@device:dmo:{191FABD5-C275-45B8-9C75-57132CDEAB73}{33D9A760-90C8-11D0-BD43-00A0C911CE86}31584d56-0000-0010-8000-00aa00389b71'
{
    printf '<XML>\r\n  <Version>9</Version>\r\n'
    input 1 7000 Sender ' StreamType="10" Buffer="300"' "$KVN_PEER_UDPTS_URL"
    input 2 12 Green ' Colour="-16711936" ColourBars="False"'
    input 3 5 Cam ' CapturePath="Logitech BRIO" Width="1920" Height="1080" FrameRate="333667" CaptureInterlaced="True"'
    input 4 6 Screen2 ' DesktopCaptureName="display2" DesktopCaptureUniqueID="0" DesktopCaptureWindowType="0" Cursor="True"'
    input 5 5 Card ' CapturePath="DeckLink Duo (2) 2" Width="1920" Height="1080" FrameRate="400000" CaptureInterlaced="False" Input="7" CaptureAudioEnabled="True" CaptureAudioInput="30"'
    input 6 7 Line ' AudioPath="WASAPI:Line In (Studio)" AudioStartChannel="2" AudioChannelCount="2"'
    input 7 10 Delay " VideoDelaySourceKey=\"$(key 2)\" VideoDelayBuffers=\"30\" Width=\"1280\" Height=\"720\" VideoDelayCodecDevicePath=\"$codec\""
    input 8 10000 Remote ' StreamType="200" SRTPort="9" SRTLatencyMS="200" SRTDecoderDelay="0" SRTStreamID="" SRTPassPhrase="srtpass-4471-kept" SRTKeyLength="32" SRTAudioTrack="0" SRTHardwareDecoder="True"' '127.0.0.1'
    input 9 4000 Studio ' NDISourceName="STUDIO (Cam 1)" NDILowBandwidth="False" NDIAudioOnly="False"'
    input 10 4100 Omt ' OMTAddress="studio:6400" OMTPreview="False"'
    input 11 5000 Page ' BrowserWidth="1280" BrowserHeight="720" BrowserCSS="" BrowserVersion="V115" BrowserGPUDisabled="False"' 'http://127.0.0.1:9/'
    input 12 6000 Guest ' VideoCallKey="guestkey-81" VideoCallReturnVideoName="Output 1" VideoCallReturnAudioIndex="2" VideoCallBandwidthProfile="Default 720p 1200 Kbps" VideoCallServerMode="True" VideoCallName="Host" VideoCallLL="False"'
    input 13 12 Bars ' Colour="0" ColourBars="True"'
    printf '  <State Main="0" Preview="1" />\r\n'
    printf '  <RecordingSettings>\r\n    <Size>1280x720</Size>\r\n    <FrameRate>333667</FrameRate>\r\n    <FrameRateInterlaced>0</FrameRateInterlaced>\r\n'
    printf '    <Filename>C:\\rec\\show.mp4</Filename>\r\n    <MPEGBitRate>12</MPEGBitRate>\r\n    <HardwareAcceleration>0</HardwareAcceleration>\r\n    <Audio>1</Audio>\r\n  </RecordingSettings>\r\n'
    printf '  <RecordingSettings2>\r\n    <Size>1920x1080</Size>\r\n    <FrameRate>400000</FrameRate>\r\n    <FrameRateInterlaced>1</FrameRateInterlaced>\r\n  </RecordingSettings2>\r\n'
    printf '  <Shortcuts>\r\n    <ArrayOfShortcut xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">\r\n'
    shortcut '      ' p1 F8 Fade False 2
    shortcut '      ' p2 F9 Stinger1 True 0
    printf '    </ArrayOfShortcut>\r\n  </Shortcuts>\r\n'
    printf '  <Scripting>\r\n    <ArrayOfScript xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">\r\n'
    printf '      <Script>\r\n        <Title>Intro</Title>\r\n        <Code>API.Function("Cut")</Code>\r\n      </Script>\r\n'
    printf '    </ArrayOfScript>\r\n  </Scripting>\r\n'
    printf '  <StreamingSettings SelectedIndex="0">\r\n    <StreamingSetting>\r\n'
    printf '      <Destination0>%s</Destination0>\r\n' "$(destination Custom_RTMP_Server "$KVN_PEER_RTMP_URL" devkey5581secret)"
    printf '      <Destination1>%s</Destination1>\r\n' "$(destination None '' '')"
    printf '      <Destination2>%s</Destination2>\r\n' "$(destination None '' '')"
    printf '      <EncodeWidth>640</EncodeWidth>\r\n      <EncodeHeight>360</EncodeHeight>\r\n      <VideoDataRate>1500</VideoDataRate>\r\n'
    printf '      <AudioDataRate0>128</AudioDataRate0>\r\n      <VideoFormat0>H264</VideoFormat0>\r\n      <Profile>Baseline</Profile>\r\n'
    printf '      <Level>3.1</Level>\r\n      <Preset>ultrafast</Preset>\r\n      <KeyframeFrequency>1 seconds</KeyframeFrequency>\r\n'
    printf '      <StreamDelay>0</StreamDelay>\r\n      <Threads>2</Threads>\r\n      <NetworkBuffer>20</NetworkBuffer>\r\n'
    printf '      <StrictCBR>1</StrictCBR>\r\n      <NALCBR>0</NALCBR>\r\n      <KeyframeAligned>0</KeyframeAligned>\r\n'
    printf '    </StreamingSetting>\r\n  </StreamingSettings>\r\n'
    printf '  <OutputFormat OutputSize="640x360" OutputFrameRate="333667" OutputFrameRateInterlaced="False" />\r\n'
    printf '</XML>'
} >devices.vmix
# A template of two shortcuts: F7 cuts to the show's input 2, F6 fades.
{
    printf '<ShortcutsTemplate>\r\n  <Name>Hosts</Name>\r\n  <Shortcuts>\r\n'
    shortcut '    ' t1 F7 Cut False 2
    shortcut '    ' t2 F6 Fade False 0
    printf '  </Shortcuts>\r\n</ShortcutsTemplate>'
} >hosts.vMixShortcutTemplate
printf '<ArrayOfShortcut />' >empty.xml
