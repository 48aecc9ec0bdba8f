#!/bin/bash
# Checks the judge lines a script logged, outside the program:
#   judge.sh OUTPUT       (run in the work folder; FFMPEG and FFPROBE set)
# reads OUTPUT (the program's standard output) for lines
#   [log] expect-pixel <png> <x>,<y> <#RRGGBB> <tolerance>
#   [log] expect-media <file> <ffprobe field>=<text>
#   [log] expect-media <file> <ffprobe field>~<number>±<tolerance>   (or +-)
#   [log] expect-text <png> <x>,<y>,<w>,<h> <text>
#   [log] expect-colour <png> <x>,<y>,<w>,<h> <#RRGGBB> <tolerance>
#   [log] expect-jq <json file> <jq filter>
# where a field is "format:<entry>" or "stream:<stream specifier>:<entry>"
# (e.g. stream:0:codec_name, stream:v:0:width). A pixel holds when every
# channel is within the tolerance; a text holds when tesseract reads it (one
# line; spaces do not count, as tesseract drops narrow ones) in that
# rectangle of the picture, enlarged three times; a colour holds when at
# least one pixel of the rectangle is within the tolerance (thin text); a jq filter holds when its last output is true. Files are relative
# to the work folder.
# Prints one line per failed check and exits 1 when one failed.
set -u
# The judges read files on the real clock, whatever a script's env lines
# preload into the program (libfaketime).
unset LD_PRELOAD
output=$1
ffmpeg=${FFMPEG:-ffmpeg}
ffprobe=${FFPROBE:-ffprobe}
tesseract=${TESSERACT:-tesseract}
jq=${JQ:-jq}
failed=0
passed=0

# Failures are told in the order of their lines (texts are read last).
index=0
messages=()
fail() {
    messages[index]="judge: $line: $1"
    failed=$((failed + 1))
}

# Each picture is decoded once, to rgb24 rows in a temporary file:
# decoded[<png>] = "<width> <height> <file> <offset of its pixels>".
declare -A decoded
temporaries=()
trap 'rm -f "${temporaries[@]}"' EXIT
decode() { # png; sets width, height, raw and start (of the pixels in raw), false when it is no picture
    local png=$1
    if [ -z "${decoded[$png]:-}" ]; then
        # One ffmpeg a picture: a binary PPM says its size in its header.
        local file magic w h most
        file=$(mktemp --suffix=.ppm)
        temporaries+=("$file")
        "$ffmpeg" -nostdin -v error -y -i "$png" -vf format=rgb24 -frames:v 1 -c:v ppm -f image2 "$file" </dev/null ||
            return 1
        { read -r magic && read -r w h && read -r most; } <"$file" 2>/dev/null || return 1
        [ "$magic" = P6 ] && [ "$most" = 255 ] && [[ $w =~ ^[0-9]+$ && $h =~ ^[0-9]+$ ]] || return 1
        local header=$((${#magic} + ${#w} + ${#h} + ${#most} + 4))
        [ "$(stat -c %s "$file")" -eq $((header + w * h * 3)) ] || return 1
        decoded[$png]="$w $h $file $header"
    fi
    read -r width height raw start <<<"${decoded[$png]}"
}

pixel() { # png "x,y" "#RRGGBB" tolerance
    local png=$1 at=$2 colour=$3 tolerance=$4
    [[ $at =~ ^([0-9]+),([0-9]+)$ ]] || { fail "bad position \"$at\""; return; }
    local x=${BASH_REMATCH[1]} y=${BASH_REMATCH[2]}
    [[ $colour =~ ^#[0-9A-Fa-f]{6}$ ]] || { fail "bad colour \"$colour\""; return; }
    [[ $tolerance =~ ^[0-9]+$ ]] || { fail "bad tolerance \"$tolerance\""; return; }
    [ -f "$png" ] || { fail "no file $png"; return; }
    local width height raw start
    decode "$png" || { fail "not a picture"; return; }
    if ((x >= width || y >= height)); then
        fail "outside the ${width}x${height} picture"
        return
    fi
    local bytes
    bytes=$(od -An -tu1 -j $((start + (y * width + x) * 3)) -N 3 "$raw")
    read -r r g b <<<"$bytes"
    [ -n "${b:-}" ] || { fail "ffmpeg decoded nothing"; return; }
    local want=(0x${colour:1:2} 0x${colour:3:2} 0x${colour:5:2}) got=("$r" "$g" "$b") i
    for i in 0 1 2; do
        local d=$((got[i] - want[i]))
        if ((${d#-} > tolerance)); then
            fail "$(printf 'got #%02X%02X%02X' "$r" "$g" "$b")"
            return
        fi
    done
    passed=$((passed + 1))
}

colour_in() { # png "x,y,w,h" "#RRGGBB" tolerance
    local png=$1 box=$2 colour=$3 tolerance=$4
    [[ $box =~ ^([0-9]+),([0-9]+),([0-9]+),([0-9]+)$ ]] || { fail "bad rectangle \"$box\""; return; }
    local x=${BASH_REMATCH[1]} y=${BASH_REMATCH[2]} w=${BASH_REMATCH[3]} h=${BASH_REMATCH[4]}
    [[ $colour =~ ^#[0-9A-Fa-f]{6}$ ]] || { fail "bad colour \"$colour\""; return; }
    [[ $tolerance =~ ^[0-9]+$ ]] || { fail "bad tolerance \"$tolerance\""; return; }
    [ -f "$png" ] || { fail "no file $png"; return; }
    local found
    found=$("$ffmpeg" -nostdin -v error -i "$png" -vf "format=rgb24,crop=$w:$h:$x:$y" -frames:v 1 -f rawvideo - |
        od -An -v -tu1 -w3 |
        awk -v r=$((0x${colour:1:2})) -v g=$((0x${colour:3:2})) -v b=$((0x${colour:5:2})) -v t="$tolerance" '
            function d(a, c) { return a > c ? a - c : c - a }
            NF == 3 && d($1, r) <= t && d($2, g) <= t && d($3, b) <= t { n++ }
            END { print n + 0 }')
    [ "${found:-0}" -gt 0 ] || { fail "no pixel near $colour"; return; }
    passed=$((passed + 1))
}

media() { # file "field=text" | "field~number±tolerance"
    local file=$1 fact=$2 field expected op
    if [[ $fact == *=* ]]; then
        op="=" field=${fact%%=*} expected=${fact#*=}
    elif [[ $fact == *~* ]]; then
        op="~" field=${fact%%~*} expected=${fact#*~}
    else
        fail "no = or ~ in \"$fact\""
        return
    fi
    [ -f "$file" ] || { fail "no file $file"; return; }
    local args
    case "$field" in
    format:*) args=(-show_entries "format=${field#format:}") ;;
    stream:*:*)
        local rest=${field#stream:}
        args=(-select_streams "${rest%:*}" -show_entries "stream=${rest##*:}")
        ;;
    *)
        fail "field \"$field\" is neither format:<entry> nor stream:<specifier>:<entry>"
        return
        ;;
    esac
    local value
    value=$("$ffprobe" -v error "${args[@]}" -of default=nw=1:nk=1 "$file" </dev/null | head -n 1)
    if [ "$op" = "=" ]; then
        [ "$value" = "$expected" ] || { fail "got \"$value\""; return; }
    else
        local number=$expected tolerance=0
        if [[ $expected == *±* ]]; then
            number=${expected%%±*} tolerance=${expected#*±}
        elif [[ $expected == *+-* ]]; then
            number=${expected%%+-*} tolerance=${expected#*+-}
        fi
        awk -v v="$value" -v n="$number" -v t="$tolerance" \
            'BEGIN { ok = (v ~ /^-?[0-9.]+(e[-+]?[0-9]+)?$/) && (v - n <= t + 0) && (n - v <= t + 0); exit !ok }' ||
            { fail "got \"$value\""; return; }
    fi
    passed=$((passed + 1))
}

# Texts are cropped as their lines come and read after the last, all in one
# tesseract run (its start costs more than a short line's reading).
text_lines=()
text_indices=()
text_wanted=()
text_grabs=()
text() { # png "x,y,w,h" text...
    local png=$1 at=$2 expected=$3
    [[ $at =~ ^([0-9]+),([0-9]+),([0-9]+),([0-9]+)$ ]] || { fail "bad rectangle \"$at\""; return; }
    [ -f "$png" ] || { fail "no file $png"; return; }
    local x=${BASH_REMATCH[1]} y=${BASH_REMATCH[2]} w=${BASH_REMATCH[3]} h=${BASH_REMATCH[4]}
    local grab
    grab=$(mktemp --suffix=.png)
    temporaries+=("$grab")
    "$ffmpeg" -nostdin -v error -y -i "$png" -vf "crop=$w:$h:$x:$y,scale=iw*3:ih*3:flags=lanczos" \
        -frames:v 1 "$grab" </dev/null || { fail "cannot crop $at"; return; }
    text_lines+=("$line")
    text_indices+=("$index")
    text_wanted+=("$expected")
    text_grabs+=("$grab")
}

read_texts() { # what tesseract reads in each grab, pages parted by form feeds
    [ ${#text_grabs[@]} -gt 0 ] || return 0
    local list read_all i
    list=$(mktemp --suffix=.txt)
    read_all=$(mktemp)
    temporaries+=("$list" "$read_all")
    printf '%s\n' "${text_grabs[@]}" >"$list"
    OMP_THREAD_LIMIT=1 "$tesseract" "$list" - --psm 6 >"$read_all" 2>/dev/null
    local pages=()
    mapfile -d $'\f' -t pages <"$read_all"
    for i in "${!text_grabs[@]}"; do
        line=${text_lines[i]} index=${text_indices[i]}
        local read_text expected=${text_wanted[i]}
        read_text=$(tr '\n' ' ' <<<"${pages[i]:-}")
        read_text=${read_text% }
        [[ ${read_text// /} == *"${expected// /}"* ]] || { fail "read \"$read_text\""; continue; }
        passed=$((passed + 1))
    done
}

jq_holds() { # file filter
    local file=$1 filter=$2
    [ -f "$file" ] || { fail "no file $file"; return; }
    local value
    value=$("$jq" -c "$filter" "$file" 2>&1 | tail -n 1)
    [ "$value" = "true" ] || { fail "got $value"; return; }
    passed=$((passed + 1))
}

while IFS= read -r raw; do
    raw=${raw%$'\r'}
    [[ $raw == "[log] expect-"* ]] || continue
    line=${raw#"[log] "}
    index=$((index + 1))
    read -r -a words <<<"$line"
    case "${words[0]}" in
    expect-pixel)
        [ ${#words[@]} -eq 5 ] || { fail "wants <png> <x>,<y> <#RRGGBB> <tolerance>"; continue; }
        pixel "${words[1]}" "${words[2]}" "${words[3]}" "${words[4]}"
        ;;
    expect-media)
        [ ${#words[@]} -eq 3 ] || { fail "wants <file> <field>=<value>"; continue; }
        media "${words[1]}" "${words[2]}"
        ;;
    expect-text)
        [ ${#words[@]} -ge 4 ] || { fail "wants <png> <x>,<y>,<w>,<h> <text>"; continue; }
        text "${words[1]}" "${words[2]}" "${line#*"${words[2]}" }"
        ;;
    expect-colour)
        [ ${#words[@]} -eq 5 ] || { fail "wants <png> <x>,<y>,<w>,<h> <#RRGGBB> <tolerance>"; continue; }
        colour_in "${words[1]}" "${words[2]}" "${words[3]}" "${words[4]}"
        ;;
    expect-jq)
        [ ${#words[@]} -ge 3 ] || { fail "wants <file> <filter>"; continue; }
        jq_holds "${words[1]}" "${line#*"${words[1]}" }"
        ;;
    *) fail "unknown judge" ;;
    esac
done <"$output"
read_texts

for message in "${messages[@]}"; do
    echo "$message"
done
echo "judge: $passed held, $failed failed"
[ "$failed" -eq 0 ]
