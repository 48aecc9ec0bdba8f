# compound.config, written byte by byte: AudioBusSettingsXML with a child
# the program does not know, AlertsXML without VolumeSeconds, ShortcutsXML
# (a utf-16 document) with a vendor-only child, a disabled shortcut and the
# keys "Ctrl+Shift+F5" and "F1, Shift, Control", and EffectSettings with the
# built-in document's four slots. The web port is the test's own.
set -eu
port=$(jq -r .http test-peers.json)
entry() { printf '            <setting name="%s" serializeAs="String">\r\n                <value>%s</value>\r\n            </setting>\r\n' "$1" "$2"; }
# The text of a value element: the nested XML escaped as the vendor writes it.
escaped() { sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g'; }
bus='<ChannelCount0>2</ChannelCount0><Channel0>1</Channel0><Renderer0>Default Windows Playback Device</Renderer0>'
bus+='<ChannelCount1>2</ChannelCount1><Channel1>0</Channel1><Renderer1>None</Renderer1>'
bus+='<ChannelCount2>2</ChannelCount2><Channel2>2</Channel2><Renderer2>Enabled</Renderer2>'
bus+='<BusLimiter2>True</BusLimiter2>'
alerts='<VolumeEnabled>1</VolumeEnabled><VolumeLevel>0.5</VolumeLevel><FTBEnabled>1</FTBEnabled><RecordingEnabled>0</RecordingEnabled>'
shortcut() {  # id key function disabled [extra child]
    printf '  <Shortcut>\r\n    <ID>%s</ID>\r\n    <Disabled>%s</Disabled>\r\n    <Key>%s</Key>\r\n    <Function>%s</Function>\r\n' "$1" "$4" "$2" "$3"
    printf '    <Duration>500</Duration>\r\n    <Input>\r\n      <Key>00000000-0000-0000-0000-000000000000</Key>\r\n      <Number>0</Number>\r\n    </Input>\r\n'
    [ -n "${5:-}" ] && printf '    %s\r\n' "$5"
    printf '  </Shortcut>\r\n'
}
shortcuts=$({
    printf '<?xml version="1.0" encoding="utf-16"?>\r\n'
    printf '<ArrayOfShortcut xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">\r\n'
    shortcut s1 'Ctrl+Shift+F5' Cut false '<StreamDeckPage>2</StreamDeckPage>'
    shortcut s2 'F1, Shift, Control' Fade false
    shortcut s3 'F9' Stinger1 true
    printf '</ArrayOfShortcut>'
} | escaped)
effects='<cmdFade.TransitionEffect>0</cmdFade.TransitionEffect><cmdFade.Duration>500</cmdFade.Duration><cmdFade.Stinger>0</cmdFade.Stinger>'
effects+='<cmdFade2.TransitionEffect>0</cmdFade2.TransitionEffect><cmdFade2.Duration>1000</cmdFade2.Duration><cmdFade2.Stinger>1</cmdFade2.Stinger>'
effects+='<cmdFade4.TransitionEffect>30</cmdFade4.TransitionEffect><cmdFade4.Duration>1000</cmdFade4.Duration><cmdFade4.Stinger>0</cmdFade4.Stinger>'
effects+='<cmdEffect.TransitionEffect>8</cmdEffect.TransitionEffect><cmdEffect.Duration>1000</cmdEffect.Duration><cmdEffect.Stinger>0</cmdEffect.Stinger>'
effects+='<cmdMixFade.TransitionEffect>0</cmdMixFade.TransitionEffect><cmdMixFade.Duration>500</cmdMixFade.Duration><cmdMixFade.Stinger>0</cmdMixFade.Stinger>'
{
    printf '<?xml version="1.0" encoding="utf-8"?>\r\n<configuration>\r\n    <userSettings>\r\n        <vMix.My.MySettings>\r\n'
    entry WebServerPort "$port"
    entry AudioBusSettingsXML "$(printf '%s' "$bus" | escaped)"
    entry AlertsXML "$(printf '%s' "$alerts" | escaped)"
    entry ShortcutsXML "$shortcuts"
    entry EffectSettings "$(printf '%s' "$effects" | escaped)"
    printf '        </vMix.My.MySettings>\r\n    </userSettings>\r\n</configuration>\r\n'
} >compound.config
