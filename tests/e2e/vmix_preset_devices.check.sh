# Judged from outside: the inputs in /statejson, their sources in our own
# preset file and the shortcuts in settings.json (jq), the untouched save against the file read (cmp), the
# camera's frame interval (grep), the peer's recording (ffprobe) and the
# key and passphrase nowhere in the program's log or output (grep).
set -eu
fail() { echo "$1"; exit 1; }
. "$(dirname "$0")/stream_checks.sh"
state=$(sed -n 's/^.*statejson \(resp-[0-9]*\.txt\)$/\1/p' output.txt | tail -1)
[ -n "$state" ] || fail "no /statejson answer named in the output"
tail -c +5 "$state" >state.json
jq -e '[.inputs[] | .type] == ["Stream", "Colour", "Camera", "Desktop", "DeckLink", "AudioInput", "VideoDelay", "Stream", "NDI",
                               "OMT", "Browser", "VideoCall", "ColourBars"] and .active == 1' state.json >/dev/null ||
    fail "the inputs in /statejson: $(jq -c '[.inputs[] | .type]' state.json)"
jq -e '
  def input(t): .state.inputs[] | select(.title == t);
  (input("Sender") | .type == "Stream" and .source.streamType == "VLC (RTMP,UDP,RTP,RTSP,TS)")
  and (input("Green") | .type == "Colour" and .source.colour == "#00FF00")
  and (input("Cam") | .type == "Camera" and .source.params.frameRateLabel == "NTSC 59.94i" and .source.frameRate == "29.97")
  and (input("Screen2") | .type == "Desktop" and .source.desktopSourceId == "screen:\\\\.\\DISPLAY2")
  and (input("Card") | .type == "DeckLink" and .source.deviceLabel == "DeckLink Duo (2)" and .source.params.connection == "SDI")
  and (input("Line") | .source.audioChannels == "3 + 4")
  and (input("Remote") | .source.srt.audioTrack == "Track 1")
  and (input("Guest") | .source.call.audioSource == "Bus B")
  and (input("Bars") | .type == "ColourBars")' show.kavr >/dev/null || fail "the sources in show.kavr: $(jq -c "[.state.inputs[] | .source]" show.kavr)"

jq -e '.inputs == 13 and (.notes | any(test("camera \"Logitech BRIO\""))) and (.notes | any(test("audio device \"Line In \\(Studio\\)\"")))
       and (.notes | any(test("DeckLink device \"DeckLink Duo \\(2\\) 2\"")))' report.json >/dev/null ||
    fail "the report's notes: $(jq -c .notes report.json)"

# Untouched: the file read (our own element aside), the lower-case screen
# name written as the vendor's "Display2".
perl -0pe 's/  <Kavren Version="1\.0\.39" Hash="[0-9a-f]{40}">.*?<\/Kavren>\r\n//s' saved.vmix >saved-vendor.vmix
sed 's/DesktopCaptureName="display2"/DesktopCaptureName="Display2"/' devices.vmix >expected.vmix
cmp expected.vmix saved-vendor.vmix || { diff expected.vmix saved-vendor.vmix | head -20; fail "the untouched save differs"; }
grep '<Input Type="5" Title="Cam"' camera.vmix | grep -qF 'FrameRate="200000"' || fail "the camera's interval"
grep '<Input Type="5" Title="Cam"' camera.vmix | grep -qF 'Width="1280" Height="720"' || fail "the camera's size"

jq -e '[.shortcuts[] | [.fn, .local]] == [["Fade", false], ["Fade", true], ["Stinger1", true], ["Cut", false], ["Fade", false]]
       and ([.shortcuts[] | select(.key == "F7") | .input] == ["1111111" + "2-2222-3333-4444-555555555555"])' data/settings.json >/dev/null ||
    fail "the shortcuts in settings.json: $(jq -c '[.shortcuts[] | [.key, .fn, .input, .local]]' data/settings.json)"

mapfile -t files < <(ls -1 peers/rtmp/*.flv 2>/dev/null)
[ "${#files[@]}" -ge 1 ] || fail "no recording at the rtmp peer"
stream_codecs "${files[0]}" h264 aac || exit 1
no_secret devkey5581secret output.txt errors.txt data/logs/kavren.log || exit 1
no_secret srtpass-4471-kept output.txt errors.txt data/logs/kavren.log || exit 1
echo "device preset judged"
