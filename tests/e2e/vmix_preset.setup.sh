# A vendor preset written by hand from the element rules, in the vendor's
# own layout (two-space indent, CR LF, no declaration), with generated
# media: twelve inputs of the media kinds and one of a type we do not know
# (99); the picture on air was moved from C:\shows\pics to a sibling
# folder next to the preset, and C:\media\a.mp4 is nowhere.
set -eu
FFMPEG=${FFMPEG:-ffmpeg}
gen() { "$FFMPEG" -nostdin -v error -y "$@"; }
mkdir -p pics-moved photos seq
gen -f lavfi -i color=c=red:s=320x180 -frames:v 1 pics-moved/moved.png
gen -f lavfi -i color=c=blue:s=320x180 -frames:v 1 still.png
gen -f lavfi -i testsrc=s=320x180:r=25 -t 1 -pix_fmt yuv420p clip.mp4
gen -f lavfi -i sine=frequency=440 -t 1 tone.wav
gen -f lavfi -i color=c=green:s=320x180 -frames:v 1 photos/one.png
gen -f lavfi -i color=c=yellow:s=320x180 -frames:v 1 photos/two.png
gen -f lavfi -i color=c=white:s=160x90:r=10 -frames:v 3 seq/frame_%03d.png
printf '%s' "$WORK" >work.txt
key() { printf '1111111%x-2222-3333-4444-555555555555' "$1"; }
# The attributes every input element carries, in the vendor's order.
. "$(dirname "$0")/vmix_vendor_attributes.sh"
common=' Loop="False" Rate="1" Category="0" Collapsed="False" AutoPlay="True" AutoPause="True" AutoRestart="False" Mirror="False" FrameDelay="0" TallyNumber="0" TallyCOMPort="None"'"$vendor_attributes"
input() {  # <n> <type> <title> <extra attributes> [text]
    set -- "$1" "$2" "$3" "$4$common" "${@:5}"
    if [ $# -ge 5 ]; then
        printf '  <Input Type="%s" Title="%s" Key="%s"%s>%s</Input>\r\n' "$2" "$3" "$(key "$1")" "$4" "$5"
    else
        printf '  <Input Type="%s" Title="%s" Key="%s"%s />\r\n' "$2" "$3" "$(key "$1")" "$4"
    fi
}
{
    printf '<XML>\r\n  <Version>9</Version>\r\n'
    input 1 1 Moved '' 'C:\shows\pics\moved.png'
    input 2 0 Missing '' 'C:\media\a.mp4'
    input 3 0 Clip '' "$WORK/clip.mp4"
    input 4 13 Tone '' "$WORK/tone.wav"
    input 5 2 Photos '' "$WORK/photos"
    input 6 12 Red ' Colour="-65536"'
    input 7 12 Bars ' ColourBars="True"'
    input 8 14 Playlist ''
    input 9 21 Sequence " AdditionalFiles=\"$WORK/seq/frame_002.png|$WORK/seq/frame_003.png\"" "$WORK/seq/frame_001.png"
    input 10 1 Still '' "$WORK/still.png"
    input 11 100 Blank ''
    input 12 99 Future ' FutureSetting="kept"'
    printf '  <State Main="0" Preview="9" />\r\n'
    printf '  <SafeAreas>None</SafeAreas>\r\n'
    printf '  <SomethingNew Value="1">\r\n    <Inner>text &amp; more</Inner>\r\n  </SomethingNew>\r\n'
    printf '</XML>'
} >show.vmix
