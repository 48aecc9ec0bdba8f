# Sourced by the checks of the recordings under load, in WORK:
#   take_file <name>        sets file (the one rec/*.mp4), inner and outer
#       (the take's bounds in seconds, from the script's "take-ms <outer> …
#       within-ms <inner>" line); fails when either is missing
#   take_lengths            sets video, audio (the streams' durations) and
#       frames, and prints them; fails, saying why, when video and sound
#       differ by more than 40 ms or either lies 40 ms outside the take
#   longest_gap             sets gap (the longest between two pictures'
#       packets, s) and over (how many pass 60 ms)
#   counts_judge <output> [<file> [still]]   fails, saying why, unless <file>
#       ($file unless given) holds what <output>'s finished line in the outputs log
#       says ("<output> finished: <file> (…, W frames, D dropped[: R repeated
#       and L left out], …)"): W pictures (ffprobe's packets), L frames in
#       its gaps (after its last picture too, to its end), W + L frames of
#       its length, and W - R pictures unlike the
#       one before them as decoded (a picture written again differs by
#       hundredths of a level, another picture of the moving show by more
#       than one); with "still" (a show whose pictures may be alike, its
#       renderer's clips held up) no more than W - R
#   busy_take_judge <name> [still]   the checks of an 8 s or 30 s take on two
#       busy cores: its length (take_lengths), the recording finished within
#       1 s of the stop's answer, counts_judge and gaps_told of "Recording";
#       fails, saying why, when one fails
#   gaps_told <output> [<file>]      fails, saying why, unless every gap of
#       more than three frames between its pictures (or after its last one
#       to its end) lies in a spell the log
#       told for <output> ("… from A s to B s of the take … gaps of up to N
#       frames"), none wider than the spell's N
take_file() {
    local name=$1 take files
    mapfile -t files < <(ls rec/*.mp4 2>/dev/null)
    take=$(grep -o 'take-ms [0-9]*.* within-ms [0-9]*' output.txt | tail -1)
    [ "${#files[@]}" = 1 ] && [ -n "$take" ] || { echo "$name: ${#files[@]} recordings, take: $take" >&2; return 1; }
    file=${files[0]}
    outer=$(echo "$take" | awk '{ print $2 / 1000 }')
    inner=$(echo "$take" | awk '{ print $NF / 1000 }')
}

. "$(dirname "${BASH_SOURCE[0]}")/stream_rate.sh"

take_probe() { "${FFPROBE:-ffprobe}" -v error -select_streams "$2" -show_entries "$3" -of default=nw=1:nk=1 "$1"; }

take_lengths() {
    local bad=0 track
    video=$(take_probe "$file" v:0 stream=duration)
    audio=$(take_probe "$file" a:0 stream=duration)
    frames=$(take_probe "$file" v:0 stream=nb_frames)
    echo "$file: take $inner-$outer s, video $video s ($frames pictures), sound $audio s"
    awk -v v="$video" -v a="$audio" 'BEGIN { d = v - a; if (d < 0) d = -d; exit !(d <= 0.04) }' ||
        { echo "video $video s and sound $audio s differ by more than 40 ms" >&2; bad=1; }
    for track in "video $video" "sound $audio"; do
        set -- $track
        awk -v d="$2" -v lo="$inner" -v hi="$outer" 'BEGIN { exit !(d >= lo - 0.04 && d <= hi + 0.04) }' ||
            { echo "$1 $2 s for a take of $inner-$outer s" >&2; bad=1; }
    done
    return $bad
}

longest_gap() {
    read -r gap over < <("${FFPROBE:-ffprobe}" -v error -select_streams v:0 -show_entries packet=pts_time -of csv=p=0 \
        "$file" | sort -n |
        awk 'NR > 1 { d = $1 - last; if (d > most) most = d; if (d > 0.061) ++over } { last = $1 }
             END { printf "%.3f %d\n", most, over }')
}

# The pictures' frame numbers, in time order, at the file's frame rate.
take_frames() {
    local rate
    rate=$(stream_rate "$1")
    "${FFPROBE:-ffprobe}" -v error -select_streams v:0 -show_entries packet=pts_time -of csv=p=0 "$1" |
        awk -v r="$rate" 'BEGIN { split(r, f, "/"); fps = f[1] / f[2] } $1 != "N/A" { printf "%d\n", $1 * fps + 0.5 }' |
        sort -n
}

# The frames of the file's length: its video stream's duration at its rate.
take_length() {
    awk -v d="$(take_probe "$1" v:0 stream=duration)" -v r="$(stream_rate "$1")" \
        'BEGIN { split(r, f, "/"); printf "%d", d * f[1] / f[2] + 0.5 }'
}

counts_judge() {
    local output=$1 judged=${2:-$file} still=${3:-} line counts
    line=$(grep -F "] $output finished: $judged (" output.txt | tail -1)
    counts=$(echo "$line" | sed -nE 's/.*, ([0-9]+) frames, ([0-9]+) dropped(: ([0-9]+) repeated and ([0-9]+) left out)?, .*/\1 \2 \4 \5/p')
    [ -n "$counts" ] || { echo "$output: no finished line with counts for $judged: $line" >&2; return 1; }
    local written dropped repeated left
    read -r written dropped repeated left <<<"$counts"
    repeated=${repeated:-0} left=${left:-0}
    # The gaps between the pictures, and after the last one to the file's
    # end (frames the encoder held at the stop, should its flush be cut).
    local packets gaps length changed bad=0
    length=$(take_length "$judged")
    read -r packets gaps < <(take_frames "$judged" |
        awk -v end="$length" 'NR > 1 { g += $1 - last - 1 } { last = $1 } END { print NR, g + end - last - 1 }')
    changed=$("${FFMPEG:-ffmpeg}" -nostdin -v error -i "$judged" -map 0:v:0 -fps_mode passthrough \
        -vf "tblend=all_mode=difference,signalstats,metadata=print:key=lavfi.signalstats.YAVG:file=-" -f null - |
        awk -F= '/YAVG/ && $2 > 1.0 { ++c } END { print c + 1 }')
    echo "$output: the line says $written frames, $dropped dropped ($repeated repeated, $left left out);" \
        "the file holds $packets pictures, $gaps frames in its gaps, $changed pictures unlike the one before"
    [ "$packets" = "$written" ] || { echo "$output: $packets pictures for the line's $written" >&2; bad=1; }
    [ "$gaps" = "$left" ] || { echo "$output: $gaps frames in its gaps for the line's $left left out" >&2; bad=1; }
    [ "$((repeated + left))" = "$dropped" ] || { echo "$output: $repeated and $left are not $dropped dropped" >&2; bad=1; }
    [ "$((written + left))" = "$length" ] || { echo "$output: $written and $left frames for a length of $length" >&2; bad=1; }
    awk -v c="$changed" -v w="$((written - repeated))" -v still="$still" \
        'BEGIN { d = c - w; if (d < 0 && still == "still") d = 0; if (d < 0) d = -d; exit !(d <= 2 + w / 50) }' ||
        { echo "$output: $changed new pictures decoded for the line's $((written - repeated))" >&2; bad=1; }
    return $bad
}

gaps_told() {
    local output=$1 judged=${2:-$file} rate spells
    rate=$(stream_rate "$judged")
    spells=$(grep -F "] $output: " output.txt | grep -E 'gaps of up to [0-9]+ frames' |
        sed -E 's/.* from ([0-9.]+) s to ([0-9.]+) s of the take.*/\1 \2 &/; s/^([0-9.]+ [0-9.]+) .*gaps of up to ([0-9]+) frames.*/\1 \2/')
    echo "$output: spells told (from s, to s, widest gap): $(echo $spells)"
    { take_frames "$judged"; take_length "$judged"; echo; } | awk -v r="$rate" -v spells="$spells" -v who="$output" '
        BEGIN { split(r, f, "/"); fps = f[1] / f[2]; n = split(spells, s, " ")
                for (i = 1; i <= n; i += 3) { from[++k] = int(s[i] * fps + 0.5); to[k] = int(s[i + 1] * fps + 0.5); widest[k] = s[i + 2] } }
        NR > 1 && $1 - last > 3 {
            told = 0
            for (j = 1; j <= k; ++j) if (last + 3 >= from[j] && last + 3 <= to[j] + 1 && $1 - last <= widest[j]) told = 1
            if (!told) { printf "%s: a gap of %d frames after frame %d in no spell told\n", who, $1 - last, last > "/dev/stderr"; bad = 1 }
        }
        { last = $1 } END { exit bad }'
}

busy_take_judge() {
    local name=$1 still=${2:-} finished bad=0
    take_file "$name" || return 1
    take_lengths || { echo "$name: the take's length" >&2; bad=1; }
    finished=$(grep -o 'finished-ms [0-9]*' output.txt | tail -1 | awk '{ print $2 / 1000 }')
    echo "finished $finished s after the stop; $(grep -o 'other work took [0-9]* %.*' output.txt | tail -1)"
    awk -v f="$finished" 'BEGIN { exit !(f <= 1.0) }' || { echo "$name: finished $finished s after the stop" >&2; bad=1; }
    counts_judge Recording "$file" $still || { echo "$name: what the finished line says" >&2; bad=1; }
    gaps_told Recording || { echo "$name: gaps of more than three frames" >&2; bad=1; }
    return $bad
}
