# A vendor preset written by hand from the element rules (two-space
# indent, CR LF, no declaration; nested documents in the vendor's
# utf-16-declared form): a black Colour input at fader 50 with bus C at 50,
# a compressor and the 1 kHz equaliser band, whose layer 1 is a green-keyed
# still (green left half, red right half) and layer 2 a blue Colour input
# in the lower right quarter with its left tenth cropped and a yellow
# border, Overlay3 the zero GUID and two triggers; a white Colour input
# without layers; a title with two item fields; AudioBusA.
set -eu
FFMPEG=${FFMPEG:-ffmpeg}
. "$(dirname "$0")/vmix_vendor_attributes.sh"
"$FFMPEG" -nostdin -v error -y -f lavfi -i color=c=0x00FF00:s=160x180 -f lavfi -i color=c=0xFF0000:s=160x180 \
    -filter_complex hstack -frames:v 1 still.png
key() { printf '2222222%x-3333-4444-5555-666666666666' "$1"; }
nil=00000000-0000-0000-0000-000000000000
# A nested document as an attribute's text: escaped, lines joined by CR LF.
nested() { perl -0pe 's/&/&amp;/g; s/</&lt;/g; s/>/&gt;/g; s/"/&quot;/g; s/\n$//; s/\n/&#xD;&#xA;/g'; }
# One MatrixPosition: <indent> <zoom> <panX> <panY> [crop X1 and border colour]
entry() {
    local i=$1
    printf '%s<MatrixPosition>\n' "$i"
    if [ $# -ge 5 ]; then
        printf '%s  <Hidden>false</Hidden>\n%s  <Border>\n%s    <Enabled>true</Enabled>\n%s    <Thickness>8</Thickness>\n' "$i" "$i" "$i" "$i"
        printf '%s    <Radius>0</Radius>\n%s    <ColourHTML>%s</ColourHTML>\n%s  </Border>\n' "$i" "$i" "$5" "$i"
    else
        printf '%s  <Hidden>false</Hidden>\n%s  <Border>\n%s    <Enabled>false</Enabled>\n%s    <Thickness>0</Thickness>\n' "$i" "$i" "$i" "$i"
        printf '%s    <Radius>0</Radius>\n%s    <ColourHTML>White</ColourHTML>\n%s  </Border>\n' "$i" "$i" "$i"
    fi
    printf '%s  <Mirror>false</Mirror>\n%s  <ZoomX>%s</ZoomX>\n%s  <DesignerLocked>false</DesignerLocked>\n%s  <ZoomY>%s</ZoomY>\n' "$i" "$i" "$2" "$i" "$i" "$2"
    printf '%s  <Rotate>\n%s    <X>0</X>\n%s    <Y>0</Y>\n%s    <Z>0</Z>\n%s  </Rotate>\n' "$i" "$i" "$i" "$i" "$i"
    printf '%s  <PanX>%s</PanX>\n%s  <PanY>%s</PanY>\n' "$i" "$3" "$i" "$4"
    [ $# -ge 5 ] && printf '%s  <CropX1>0.1</CropX1>\n%s  <CropY1>0</CropY1>\n%s  <CropX2>1</CropX2>\n%s  <CropY2>1</CropY2>\n' "$i" "$i" "$i" "$i"
    printf '%s</MatrixPosition>\n' "$i"
}
schema='xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"'
positions=$({
    printf '<?xml version="1.0" encoding="utf-16"?>\n<ArrayOfMatrixPosition %s>\n' "$schema"
    entry '  ' 1 0 0
    entry '  ' 1 0 0
    entry '  ' 0.5 0.5 -0.5 '#FFFF00'
    printf '</ArrayOfMatrixPosition>\n'
} | nested)
trigger() {  # <event> <function> <MIDI note>
    printf '  <InputTrigger>\n    <DisplayType>Default</DisplayType>\n    <ID>%s</ID>\n    <GetInputByNumber>false</GetInputByNumber>\n' "$4"
    printf '    <Disabled>false</Disabled>\n    <Value />\n    <Function>%s</Function>\n    <Duration>500</Duration>\n' "$2"
    printf '    <Input>\n      <Key>%s</Key>\n      <Number>0</Number>\n    </Input>\n    <Mix>0</Mix>\n' "$nil"
    printf '    <MIDIChannel>1</MIDIChannel>\n    <MIDINote>%s</MIDINote>\n    <Delay>0</Delay>\n    <Trigger>%s</Trigger>\n  </InputTrigger>\n' "$3" "$1"
}
triggers=$({
    printf '<?xml version="1.0" encoding="utf-16"?>\n<ArrayOfInputTrigger %s>\n' "$schema"
    trigger OnTransitionIn Fade 7 aaaaaaaa-0000-0000-0000-000000000001
    trigger OnTransitionOut Cut 9 aaaaaaaa-0000-0000-0000-000000000002
    printf '</ArrayOfInputTrigger>\n'
} | nested)
title=$(printf '<items><item name="Headline.Text" version="2"><value>KAVREN</value></item><item name="Description.Text" version="2"><value>PRESETS</value></item></items>' | nested)
common=' Loop="False" Rate="1" Category="0" Collapsed="False" AutoPlay="True" AutoPause="True" AutoRestart="False" Mirror="False" FrameDelay="0" TallyNumber="0" TallyCOMPort="None"'"$vendor_audio$vendor_picture"
plain=" Positions=\"$vendor_position\" PositionsExtended=\"$vendor_position\" Triggers=\"&lt;ArrayOfInputTrigger /&gt;\""
effects=' AudioChannel="0" AudioGain="1" AudioCompressorEnabled="True" AudioCompressorRatio="4" AudioCompressorThreshold="0.1" AudioNoiseGateEnabled="False" AudioNoiseGateThreshold="0" AudioEQEnabled="True"'
for band in 0 1 2 3 4 5 6 7 8 9; do
    if [ $band = 5 ]; then effects="$effects AudioEQGainDB5=\"6\""; else effects="$effects AudioEQGainDB$band=\"0\""; fi
done
effects="$effects AudioAGCEnabled=\"False\""
host=${common/ VolumeF=\"1\"/ VolumeF=\"0.0625\"}
host=${host/BusCVolumeF=\"1\"/BusCVolumeF=\"0.0625\"}
host=${host/BusMaster=\"True\"/BusMaster=\"True\" BusA=\"True\"}
keyed=${common/VideoShader_ColorKey=\"0\"/VideoShader_ColorKey=\"-16711936\"}
keyed=${keyed/VideoShader_ToleranceGreenGap=\"0\"/VideoShader_ToleranceGreenGap=\"102\"}
input() {  # <n> <type> <title> <attributes> [text]
    if [ $# -ge 5 ]; then
        printf '  <Input Type="%s" Title="%s" Key="%s"%s>%s</Input>\r\n' "$2" "$3" "$(key "$1")" "$4" "$5"
    else
        printf '  <Input Type="%s" Title="%s" Key="%s"%s />\r\n' "$2" "$3" "$(key "$1")" "$4"
    fi
}
{
    printf '<XML>\r\n  <Version>9</Version>\r\n'
    input 1 12 Host " Colour=\"-16777216\"$host$effects Overlay0=\"$(key 2)\" Overlay1=\"$(key 3)\" Overlay3=\"$nil\" Positions=\"$positions\" PositionsExtended=\"$positions\" Triggers=\"$triggers\""
    input 2 1 Keyed "$keyed$plain" "$WORK/still.png"
    input 3 12 Blue " Colour=\"-16776961\"$common$plain"
    input 4 12 Spare " Colour=\"-1\"$common$plain"
    input 5 9000 Lower "$common$plain XML=\"$title\"" classic-Blue
    printf '  <State Main="0" Preview="3" />\r\n'
    printf '  <OverlaySettings>\r\n    <Mode0>0</Mode0>\r\n    <Effect1>50</Effect1>\r\n  </OverlaySettings>\r\n'
    printf '  <AudioMaster Volume="1" HeadphonesVolume="1" Muted="False" Collapsed="False" CustomTitle="" SendToMaster="False" />\r\n'
    printf '  <AudioMatrixPresets />\r\n'
    printf '  <AudioBusA Volume="0.0625" Muted="False" Collapsed="False" CustomTitle="Stream" SendToMaster="True" />\r\n'
    printf '  <OutputFormat OutputSize="640x360" OutputFrameRate="400000" OutputFrameRateInterlaced="False" />\r\n'
    printf '</XML>'
} >elements.vmix
