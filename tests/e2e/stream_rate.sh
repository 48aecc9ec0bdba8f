# Sourced by the judges of recordings and streams:
#   stream_rate <file>   prints the frame rate its first video stream was
#       encoded at, as "num/den" in lowest terms: the timing its H.264 or
#       HEVC parameter sets or its MPEG-2 sequence header carry, else
#       ffprobe's r_frame_rate. ffprobe guesses r_frame_rate from the
#       pictures' times, so a take whose encoder left out every other frame
#       reads at half its rate there.
stream_rate() {
    local timing
    timing=$("${FFMPEG:-ffmpeg}" -nostdin -v info -i "$1" -map 0:v:0 -c copy -bsf:v trace_headers -frames:v 1 -f null - 2>&1 |
        awk 'function gcd(a, b) { return b ? gcd(b, a % b) : a }
             / (vui_)?num_units_in_tick / && units == "" { units = $NF }
             / (vui_)?time_scale / && scale == "" { scale = $NF }
             / vui_num_units_in_tick / { hevc = 1 }
             / frame_rate_code / && code == "" { code = $NF }
             / frame_rate_extension_n / && en == "" { en = $NF }
             / frame_rate_extension_d / && ed == "" { ed = $NF }
             END { split("24000/1001 24/1 25/1 30000/1001 30/1 50/1 60000/1001 60/1", rates, " ")
                   if (units > 0 && scale > 0) { n = scale; d = hevc ? units : 2 * units }
                   else if (code >= 1 && code <= 8) { split(rates[code], r, "/"); n = r[1] * (en + 1); d = r[2] * (ed + 1) }
                   if (n > 0) { g = gcd(n, d); printf "%d/%d\n", n / g, d / g } }')
    [ -n "$timing" ] && { echo "$timing"; return; }
    "${FFPROBE:-ffprobe}" -v error -select_streams v:0 -show_entries stream=r_frame_rate -of default=nw=1:nk=1 "$1"
}
