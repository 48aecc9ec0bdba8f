# Sourced by the check scripts of the audio windows: the peak level of the
# logged slices of one WAV ("[log] slice <name> <from ms> <to ms>").
#   slice_peak <wav> <name> [channel]   dBFS (or -inf) without 300 ms at either
#                                      end; channel 1 or 2 measures that one
near() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= t) }'; }
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }

slice_peak() {
    local wav=$1 name=$2 channel=${3:-} line from to filter
    line=$(grep -m1 "^\[log\] slice $name " output.txt) || { echo "no slice $name"; return; }
    read -r _ _ _ from to <<<"$line"
    if [ -n "$channel" ]; then
        filter="pan=mono|c0=c$((channel - 1)),astats=measure_overall=Peak_level:measure_perchannel=none"
    else
        filter="astats=measure_overall=Peak_level:measure_perchannel=none"
    fi
    "${FFMPEG:-ffmpeg}" -nostdin -v info -ss "$(awk -v f="$from" 'BEGIN { print (f + 300) / 1000 }')" \
        -t "$(awk -v f="$from" -v t="$to" 'BEGIN { print (t - f - 600) / 1000 }')" -i "$wav" \
        -af "$filter" -f null - 2>&1 |
        sed -n 's/.*Peak level dB: *\(-*[0-9.]*\|-inf\).*/\1/p' | tail -1
}
