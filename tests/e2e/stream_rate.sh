# Sourced by the judges of recordings:
#   stream_rate <file>   prints the frame rate its first video stream was
#       encoded at, as "num/den": the timing its H.264 or HEVC parameter
#       sets carry, else ffprobe's r_frame_rate. ffprobe guesses r_frame_rate
#       from the pictures' times, so a take whose encoder left out every
#       other frame reads at half its rate there.
stream_rate() {
    local timing
    timing=$("${FFMPEG:-ffmpeg}" -nostdin -v info -i "$1" -map 0:v:0 -c copy -bsf:v trace_headers -frames:v 1 -f null - 2>&1 |
        awk '/ (vui_)?num_units_in_tick / && units == "" { units = $NF }
             / (vui_)?time_scale / && scale == "" { scale = $NF }
             / vui_num_units_in_tick / { hevc = 1 }
             END { if (units > 0 && scale > 0) printf "%d/%d\n", scale, hevc ? units : 2 * units }')
    [ -n "$timing" ] && { echo "$timing"; return; }
    "${FFPROBE:-ffprobe}" -v error -select_streams v:0 -show_entries stream=r_frame_rate -of default=nw=1:nk=1 "$1"
}
