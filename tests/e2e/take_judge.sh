# Sourced by the checks of the recordings under load, in WORK:
#   take_file <name>        sets file (the one rec/*.mp4), inner and outer
#       (the take's bounds in seconds, from the script's "take-ms <outer> …
#       within-ms <inner>" line); fails when either is missing
#   take_lengths            sets video, audio (the streams' durations) and
#       frames, and prints them; fails, saying why, when video and sound
#       differ by more than 40 ms or either lies 40 ms outside the take
#   longest_gap             sets gap (the longest between two pictures'
#       packets, s) and over (how many pass 60 ms)
take_file() {
    local name=$1 take files
    mapfile -t files < <(ls rec/*.mp4 2>/dev/null)
    take=$(grep -o 'take-ms [0-9]*.* within-ms [0-9]*' output.txt | tail -1)
    [ "${#files[@]}" = 1 ] && [ -n "$take" ] || { echo "$name: ${#files[@]} recordings, take: $take" >&2; return 1; }
    file=${files[0]}
    outer=$(echo "$take" | awk '{ print $2 / 1000 }')
    inner=$(echo "$take" | awk '{ print $NF / 1000 }')
}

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
