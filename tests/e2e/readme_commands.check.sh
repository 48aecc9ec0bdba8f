# The files the README's commands left: every API answer a success, the
# snapshot shows the clip with the title over it, the TCP line gave the
# greeting and the whole state, and the take holds a few seconds of both
# picture and sound.
set -u
fail() { echo "readme_commands.check: $*" >&2; exit 1; }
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
. "$(dirname "$0")/readme_take.sh"
duration=$(readme_take 1 6) || exit 1
echo "readme_commands: $n commands, a take of $duration s"
