#!/bin/bash
# Judges sdi_timecode.js: ffprobe reads the start timecode of every file
# from its tmcd track; each must lie within the frames expect.json allows
# of what the script wanted, "drop" ones must be written drop-frame (';'),
# "none" ones must have no timecode.
set -u
cd "${WORK:-.}"
FFPROBE=${FFPROBE:-ffprobe}
failures=0
fail() { echo "sdi_timecode: $*" >&2; failures=$((failures + 1)); }
# The tmcd track's timecode of a file, or nothing.
tmcd() {
    "$FFPROBE" -v error -select_streams d -show_entries stream=codec_tag_string:stream_tags=timecode -of csv=p=0 "$1" |
        awk -F, '$1 == "tmcd" { print $2 }'
}
frames() {  # hh:mm:ss:ff at 25 fps as a frame count
    IFS=':;' read -r h m s f <<<"$1"
    echo $(((10#$h * 3600 + 10#$m * 60 + 10#$s) * 25 + 10#$f))
}
count=$(jq length expect.json) || { fail "no expect.json"; exit 1; }
for ((i = 0; i < count; i++)); do
    entry=$(jq -c ".[$i]" expect.json)
    pattern=$(jq -r .file <<<"$entry")
    mapfile -t files < <(compgen -G "$pattern")
    [ "${#files[@]}" = 1 ] && [ -f "${files[0]}" ] || { fail "want one file $pattern: ${files[*]}"; continue; }
    file=${files[0]}
    tc=$(tmcd "$file")
    echo "$file: ${tc:-no timecode}"
    if [ "$(jq -r '.none // false' <<<"$entry")" = true ]; then
        [ -z "$tc" ] || fail "$file has the timecode $tc"
        continue
    fi
    [ -n "$tc" ] || { fail "$file has no timecode"; continue; }
    if [ "$(jq -r '.drop // false' <<<"$entry")" = true ]; then
        [[ "$tc" =~ ^[0-9]{2}:[0-9]{2}:[0-9]{2}\;[0-9]{2}$ ]] || fail "$file: $tc is not drop-frame"
        continue
    fi
    want=$(jq .frames <<<"$entry")
    within=$(jq .within <<<"$entry")
    got=$(frames "$tc")
    diff=$((got - want))
    [ "${diff#-}" -le "$within" ] || fail "$file starts at $tc ($got), want $want within $within frames"
done
[ "$failures" = 0 ]
