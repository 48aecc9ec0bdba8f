# The files the README's commands left: every API answer a success, the
# snapshot shows the clip with the title over it, the TCP line gave the
# greeting and the whole state, and the take holds a few seconds of both
# picture and sound.
set -u
fail() { echo "readme_first_show.check: $*" >&2; exit 1; }
n=$(wc -l <commands.sh)
for i in $(seq 1 "$n"); do
    line=$(sed -n "${i}p" commands.sh)
    case "$line" in
    curl*Function=*) grep -q "Function completed successfully" "cmd-$i.txt" ||
        fail "\"$line\" answered: $(head -c 300 "cmd-$i.txt")" ;;
    esac
done
[ -s now.jpg ] || fail "no snapshot"
"$FFPROBE" -v error -show_entries stream=width -of csv=p=0 now.jpg | grep -qx 640 || fail "the snapshot is not 640 wide"
tcp=$(grep -l '^VERSION OK' cmd-*.txt | head -n1)
[ -n "$tcp" ] || fail "the TCP line gave no greeting"
grep -q '<vmix>\|<kavren>' "$tcp" || grep -q 'XML [0-9]' "$tcp" || fail "the TCP line gave no state"
folder=$(cat take-folder.txt)
take=$(find "$folder" -maxdepth 1 -type f -name '*.mp4' | head -n1)
[ -n "$take" ] || fail "no take in $folder"
# Beside its pictures and sound a take carries its start timecode (a data track).
streams=$("$FFPROBE" -v error -show_entries stream=codec_type -of csv=p=0 "$take" | grep -vx data | sort | tr '\n' ' ')
[ "$streams" = "audio video " ] || fail "$take holds: $streams"
duration=$("$FFPROBE" -v error -show_entries format=duration -of csv=p=0 "$take")
awk -v d="$duration" 'BEGIN { exit !(d >= 1 && d <= 6) }' || fail "$take lasts $duration s"
echo "readme_first_show: $n commands, a take of $duration s"
