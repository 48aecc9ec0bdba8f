#!/bin/bash
# After rhi_backend.js ran on the RHI back end: its GPU line must name that
# back end, and the same script run again on the OpenGL back end must give
# the same pictures, step by step, within the tolerance below.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/free_port.sh"
work=${WORK:?}
# The decoded JPEG snapshots of the two back ends may differ by this much in
# a channel: the renders differ by at most one level, which the JPEG
# encoder can spread by a few more.
tolerance=6

grep -hE "GPU: .* \(QRhi OpenGL\)" "$work/output.txt" "$work/errors.txt" "$work/data/logs/kavren.log" 2>/dev/null | head -1 |
    grep -q . || { echo "no GPU line naming the RHI back end"; exit 1; }

kavren=$(cd "$work/../../.." && pwd)/app/kavren
[ -x "$kavren" ] || { echo "no program at $kavren"; exit 1; }
ref=$work/opengl
rm -rf "$ref"
mkdir -p "$ref/data" "$ref/home/run"
chmod 700 "$ref/home/run"
own_ports_settings "$here/settings.json" "$ref/data/settings.json"
(
    cd "$ref" || exit 1
    export HOME=$ref/home XDG_RUNTIME_DIR=$ref/home/run XDG_DATA_HOME=$ref/home/.local/share \
        XDG_CONFIG_HOME=$ref/home/.config XDG_CACHE_HOME=$ref/home/.cache
    unset KVN_RHI
    command=("$kavren" --user-data "$ref/data" --eval "$here/rhi_backend.js" --eval-wait 0
        --snapshot snapshot.png --quit-after-snapshot)
    if [ -z "${DISPLAY:-}" ]; then
        command=(xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" "${command[@]}")
    fi
    timeout 120 "${command[@]}" >output.txt 2>errors.txt
) || { echo "the OpenGL run failed"; cat "$ref/output.txt" "$ref/errors.txt"; exit 1; }
grep -q "^\[eval\] rhi back end ok" "$ref/output.txt" || { echo "the OpenGL run's script failed"; cat "$ref/output.txt"; exit 1; }
grep -hE "GPU: .* \(OpenGL\)" "$ref/output.txt" "$ref/errors.txt" "$ref/data/logs/kavren.log" 2>/dev/null | head -1 |
    grep -q . || { echo "the reference run did not use the OpenGL back end"; exit 1; }

# Every step's picture of both runs decoded to RGB in one ffmpeg call per
# run, then compared byte by byte: the largest difference of any channel.
steps=$(find "$work" -maxdepth 1 -name 'step*.jpg' | wc -l)
((steps >= 4)) || { echo "only $steps steps to compare"; exit 1; }
[ "$(find "$ref" -maxdepth 1 -name 'step*.jpg' | wc -l)" = "$steps" ] || { echo "the OpenGL run has other steps"; exit 1; }
decode() { "${FFMPEG:-ffmpeg}" -nostdin -v error -f image2 -i "$1/step%d.jpg" -f rawvideo -pix_fmt rgb24 -; }
decode "$work" >"$work/steps.rhi.rgb"
decode "$ref" >"$work/steps.gl.rgb"
[ -s "$work/steps.rhi.rgb" ] && [ "$(stat -c %s "$work/steps.rhi.rgb")" = "$(stat -c %s "$work/steps.gl.rgb")" ] ||
    { echo "the pictures differ in size"; exit 1; }
worst=$(cmp -l "$work/steps.rhi.rgb" "$work/steps.gl.rgb" |
    awk 'function oct(s, n, i) { n = 0; for (i = 1; i <= length(s); i++) n = n * 8 + substr(s, i, 1); return n }
         { d = oct($2) - oct($3); if (d < 0) d = -d; if (d > m) m = d } END { print m + 0 }')
echo "$steps steps: largest difference $worst"
((worst <= tolerance)) || { echo "the back ends differ by $worst, more than $tolerance"; exit 1; }
