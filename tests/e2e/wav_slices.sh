# Sourced by the check scripts of the audio windows: the peak level of the
# logged slices of one WAV ("[log] slice <name> <from ms> <to ms>").
#   slice_peak <wav> <name> [channel]   dBFS (or -inf) without 300 ms at either
#                                      end; channel 1 or 2 measures that one
#   slice_band_rms <wav> <name> <Hz>    the RMS level (dBFS) of the left
#                                      channel's band around <Hz> (Q 8), likewise
near() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= t) }'; }
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }

# One astats figure ("Peak", "RMS") of a slice after the filters given.
slice_level() {
    local wav=$1 name=$2 figure=$3 filters=$4 line from to
    line=$(grep -m1 "^\[log\] slice $name " output.txt) || { echo "no slice $name"; return; }
    read -r _ _ _ from to <<<"$line"
    "${FFMPEG:-ffmpeg}" -nostdin -v info -ss "$(awk -v f="$from" 'BEGIN { print (f + 300) / 1000 }')" \
        -t "$(awk -v f="$from" -v t="$to" 'BEGIN { print (t - f - 600) / 1000 }')" -i "$wav" \
        -af "${filters}astats=measure_overall=${figure}_level:measure_perchannel=none" -f null - 2>&1 |
        sed -n "s/.*$figure level dB: *\\(-*[0-9.]*\\|-inf\\).*/\\1/p" | tail -1
}

slice_peak() {
    local channel=${3:-}
    slice_level "$1" "$2" Peak "${channel:+pan=mono|c0=c$((channel - 1)),}"
}

slice_band_rms() {
    slice_level "$1" "$2" RMS "pan=mono|c0=c0,bandpass=f=$3:width_type=q:w=8,"
}
