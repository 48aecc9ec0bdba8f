#!/bin/bash
# The terminal half of the README's first show, exactly as printed there:
# every line of its command block in "Your first show" runs in order, once
# the program listens, with the test's free ports in place of 8088 and 8099.
# Each command's output goes to cmd-<n>.txt; then readme-done.
#   readme_commands.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
here=$(cd "$(dirname "$0")" && pwd)
readme=$here/../../README.md
if [ "${1:-}" = stop ]; then
    [ -f "$work/peer.pid" ] && kill -TERM -- "-$(cat "$work/peer.pid")" 2>/dev/null
    rm -f "$work/peer.pid"
    exit 0
fi
. "$here/free_port.sh"
http=$(free_port)
tcp=$(free_port)
while [ "$tcp" = "$http" ]; do tcp=$(free_port); done
printf '{"http": %s, "tcp": %s}\n' "$http" "$tcp" >"$work/test-peers.json"
# The block: the indented lines of the section, up to the next heading.
awk '/^## Your first show/{on=1; next} /^## /{on=0} on && /^    [^ ]/{sub(/^    /, ""); print}' "$readme" \
    | sed -e "s/:8088/:$http/g" -e "s/ 8099\$/ $tcp/" >"$work/commands.sh"
[ -s "$work/commands.sh" ] || { echo "no command block in $readme" >&2; exit 1; }
mkdir -p "$HOME"
"${FFMPEG:-ffmpeg}" -v error -y -f lavfi -i "testsrc2=s=640x360:r=25:d=4" -f lavfi -i "sine=f=1000:d=4" \
    -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest "$HOME/clip.mp4" || exit 1
rm -f "$work"/cmd-*.txt "$work/readme-done"
setsid bash -c "cd '$work'
    for _ in \$(seq 1 600); do ss -Htln 'sport = :$http' | grep -q . && ss -Htln 'sport = :$tcp' | grep -q . && break; sleep 0.1; done
    n=0
    while IFS= read -r line; do
        n=\$((n + 1))
        bash -c \"\$line\" >cmd-\$n.txt 2>&1
    done <commands.sh
    touch readme-done" </dev/null >/dev/null 2>&1 &
echo $! >"$work/peer.pid"
echo "the README's $(wc -l <"$work/commands.sh") commands against 127.0.0.1:$http and :$tcp"
