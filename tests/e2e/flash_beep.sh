# Sourced by the checks that judge a recording of the flash-and-beep clip
# (a white flash and a 1 kHz beep at the start of every second):
#   flash_beep_judge <file> <gap> [repeats|spans]
# decodes the file with ffmpeg (once), finds the flash onsets (frames whose luma
# rises above half after a dark one, so never the first frame) and the beep
# onsets (the first loud sample after 0.5 s of quiet), pairs every flash with its nearest beep and
# fails, saying why, when fewer than 3 pair, when a pair lies more than
# <gap> seconds apart, or when the gaps drift by more than 40 ms across the
# take (pictures stamped when encoded rather than when drawn would drift:
# the median gap of the last third against the first third's).
# With "repeats" (a show whose pictures change every frame), frames that
# repeat the one before (ticks the renderer missed, filled with the nearer
# of the pictures around them) are found from the decoded pictures: a flash
# beside such frames could have been seen anywhere in the span they leave
# it, so its beep is judged against that span (and at least 3 flashes must
# lie between drawn frames). "spans" judges the same way without asking for
# flashes between drawn frames: a renderer that draws one frame in five
# leaves none there.
. "$(dirname "${BASH_SOURCE[0]}")/stream_rate.sh"

flash_beep_judge() {
    local file=$1 gap=$2 mode=${3:-} repeats= probe=${FFPROBE:-ffprobe} ffmpeg=${FFMPEG:-ffmpeg}
    [ "$mode" = repeats ] || [ "$mode" = spans ] && repeats=repeats
    local vstart astart rate vend flashes beeps
    vstart=$("$probe" -v error -select_streams v:0 -show_entries stream=start_time -of default=nw=1:nk=1 "$file")
    astart=$("$probe" -v error -select_streams a:0 -show_entries stream=start_time -of default=nw=1:nk=1 "$file")
    rate=$(stream_rate "$file")
    vend=$("$probe" -v error -select_streams v:0 -show_entries stream=duration -of default=nw=1:nk=1 "$file" |
        awk -v s="$vstart" '{ print ($1 == "N/A" ? 0 : $1) + (s == "N/A" ? 0 : s) }')
    # One decode for every output: each picture's mean luma, the sound, and
    # with "repeats" how much each picture differs from the one before (the
    # mean luma of their difference, by time; a repeat differs by
    # hundredths, a picture of the moving show by tenths and more).
    local outputs=(-map 0:v:0 -vsync passthrough -vf "scale=1:1:flags=area" -f rawvideo -pix_fmt gray "$file.luma.raw"
                   -map 0:a:0 -ac 1 -ar 48000 -f f32le "$file.sound.f32")
    : >"$file.change.txt"
    if [ "$repeats" = repeats ]; then
        outputs+=(-map 0:v:0 -vsync passthrough
                  -vf "tblend=all_mode=difference,signalstats,metadata=print:key=lavfi.signalstats.YAVG:file=$file.change.txt"
                  -f null -)
    fi
    "$ffmpeg" -nostdin -v error -y -i "$file" "${outputs[@]}"
    # Frame times from the packets, so that a file whose frames stand for
    # several (an encoder that fell behind) is read at its own times. A
    # frame with side data (x264's SEI in the first) is printed as its time
    # with a comma, then an empty line: one time a line, in frame order.
    # Each onset as "<flash>:<earliest>:<latest>", the span in which it
    # could have been seen: with "repeats", from the frame after the last
    # new picture before it (that picture stood for the ticks after it) to
    # the last frame that repeats it (a hole's later half shows the picture
    # after it), or to the frame before the next picture when the encoder
    # left frames out after it; else the onset itself.
    flashes=$("$probe" -v error -select_streams v:0 -show_entries frame=best_effort_timestamp_time -of csv=p=0 "$file" |
        sed 's/,.*//; /^$/d' |
        paste -d' ' - <(od -An -v -tu1 -w1 "$file.luma.raw") |
        awk -v rate="$rate" -v changes="$file.change.txt" -v repeats="$repeats" -v end="$vend" '
            BEGIN {
                split(rate, r, "/"); period = r[2] > 0 ? r[2] / r[1] : 0.04
                while ((getline line < changes) > 0) {
                    if (line ~ /^frame:/) { sub(/.*pts_time:/, "", line); at = sprintf("%.4f", line + 0) }
                    else if (line ~ /YAVG=/) { sub(/.*=/, "", line); change[at] = line + 0 }
                }
            }
            {
                t[NR] = $1; luma[NR] = $2; key = sprintf("%.4f", $1)
                repeat[NR] = repeats == "repeats" && (key in change) && change[key] < 0.1
            }
            END {
                for (i = 2; i <= NR; ++i) {
                    if (!(luma[i] > 128 && luma[i - 1] <= 128)) continue
                    earliest = t[i]; latest = t[i]
                    if (repeats == "repeats") {
                        j = i - 1
                        while (j > 1 && repeat[j]) --j
                        if (t[j] + period < earliest) earliest = t[j] + period
                        j = i
                        while (j < NR && repeat[j + 1]) ++j
                        latest = t[j]
                        # Frames left out after it (a gap, or the end of
                        # the file after its last picture) may be its own.
                        after = j < NR ? t[j + 1] : end
                        if (after - t[j] > 1.5 * period) latest = after - period
                    }
                    printf "%.4f:%.4f:%.4f ", t[i], earliest, latest
                }
            }')
    beeps=$(od -An -v -tf4 -w4 "$file.sound.f32" | awk -v s="$astart" '
        { x = $1 < 0 ? -$1 : $1; if (x > 0.1) { if (NR - last > 24000) printf "%.4f ", s + (NR - 1) / 48000; last = NR } }')
    echo "$file: video from $vstart s at $rate, sound from $astart s"
    echo "flashes (at:earliest:latest): $flashes"
    echo "beeps: $beeps"
    awk -v fl="$flashes" -v bp="$beeps" -v most="$gap" -v mode="$mode" 'BEGIN {
        n = split(fl, f, " "); m = split(bp, b, " "); paired = 0; bad = 0; excused = 0
        for (j = 1; j <= n; ++j) { split(f[j], span, ":"); at[j] = span[1]; earliest[j] = span[2]; latest[j] = span[3] }
        # Each flash the file shows with the beep nearest to it: a beep
        # whose flash fell between the pictures drawn has none, and is not
        # matched with the span of the flash of another second.
        for (j = 1; j <= n; ++j) {
            best = -1
            for (i = 1; i <= m; ++i) {
                d = b[i] < earliest[j] ? earliest[j] - b[i] : (b[i] > latest[j] ? b[i] - latest[j] : 0)
                if (best < 0 || d < best) { best = d; k = i }
            }
            if (best < 0 || best > 0.5) continue
            gaps[++paired] = best
            offsets = offsets sprintf(" %+.3f", at[j] - b[k])
            if (earliest[j] < at[j] || latest[j] > at[j]) {
                offsets = offsets sprintf("(%+.3f..%+.3f)", earliest[j] - b[k], latest[j] - b[k]); ++excused
            }
            if (best > most) { printf "beep at %.3f s is %.3f s from its flash\n", b[k], best > "/dev/stderr"; bad = 1 }
        }
        print "flash minus beep (s; in brackets the span repeated frames leave it):" offsets
        if (excused) print excused " flashes beside frames that repeat the one before"
        if (paired < 3) { print "only " paired " beeps paired with flashes" > "/dev/stderr"; exit 1 }
        if (mode != "spans" && paired - excused < 3) {
            print "only " paired - excused " of " paired " flashes between drawn frames" > "/dev/stderr"; bad = 1
        }
        # Drift is a trend: the median gap of the last third of the take
        # against the first third, so that one frame the renderer missed
        # (bounded by <gap>) does not read as drift.
        third = int(paired / 3); if (third < 1) third = 1
        drift = median(gaps, paired - third + 1, paired) - median(gaps, 1, third)
        if (drift < 0) drift = -drift
        if (drift > 0.04) { printf "the gaps drift by %.3f s across the take\n", drift > "/dev/stderr"; bad = 1 }
    exit bad }
    function median(v, from, to,    n, i, j, t, w) {
        n = 0
        for (i = from; i <= to; ++i) w[++n] = v[i]
        for (i = 2; i <= n; ++i) for (j = i; j > 1 && w[j - 1] > w[j]; --j) { t = w[j]; w[j] = w[j - 1]; w[j - 1] = t }
        return n % 2 ? w[(n + 1) / 2] : (w[n / 2] + w[n / 2 + 1]) / 2
    }'
}
