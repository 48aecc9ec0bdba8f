# Outside judges of input_select.js: the kind list read by tesseract from
# the dialog's pictures (top, middle and end, cropped to the list and enlarged
# three times), the changed-and-cancelled input equal in the presets saved
# before and after, and the favourite and hidden kinds in the settings INI.
set -u
fail() { echo "input_select.check: $1"; exit 1; }

read_list() { # png -> one OCR line per row
    "$FFMPEG" -nostdin -v error -y -i "$1" -vf "crop=216:622:0:0,scale=iw*3:ih*3:flags=lanczos,negate,format=gray" \
        "${1%.png}-ocr.png" || fail "cannot crop $1"
    tesseract "${1%.png}-ocr.png" - --psm 6 2>/dev/null
}
read_list list-top.png >ocr.txt
read_list list-middle.png >>ocr.txt
read_list list-bottom.png >>ocr.txt
expected=("VIDEO AND PICTURES" "Video" "DVD" "List" "Instant Replay" "Image Sequence / Stinger" "Video Delay"
          "Image" "Photos" "PowerPoint" "VIDEO CALLS" "Video Call" "Zoom" "Telemost" "Jitsi / Kontur Talk" "Teams" "MTS Link" "AUDIO" "Audio" "Audio Visualizer"
          "Audio Monitor" "GRAPHICS AND TOOLS" "Colour" "Virtual Set" "Web Browser" "Telestrator" "Clock"
          "Test Signals" "QR Code")
# Each row in order, each on a line of its own, in any letter case (icons
# read as a few stray characters before the text); the rows two pictures
# show repeat.
mapfile -t lines < <(sed 's/[[:space:]]*$//' ocr.txt | grep -v '^$' | tr '[:upper:]' '[:lower:]')
next=0
for row in "${expected[@]}"; do
    found=0
    while ((next < ${#lines[@]})); do
        line=${lines[next]}
        next=$((next + 1))
        # a row, or a short stray reading of its icon, a blank and the row
        if [[ "$line" == "${row,,}" || ("$line" == *" ${row,,}" && ${#line} -le $((${#row} + 5))) ]]; then
            found=1
            break
        fi
    done
    ((found)) || fail "the list does not read \"$row\" in its place; tesseract read: $(tr '\n' '|' <ocr.txt)"
done
grep -qi '^OTHER$' ocr.txt && fail "an \"Other\" header is listed"

key=$(sed -n 's/^\[log\] changed key //p' output.txt)
[ -n "$key" ] || fail "no changed key logged"
before=$(jq -S --arg k "$key" '.state.inputs[] | select(.key == $k)' before.kavr) || fail "before.kavr unreadable"
after=$(jq -S --arg k "$key" '.state.inputs[] | select(.key == $k)' after.kavr) || fail "after.kavr unreadable"
[ -n "$before" ] || fail "the input is not in before.kavr"
[ "$before" == "$after" ] || fail "the cancelled change left the input changed: $(diff <(echo "$before") <(echo "$after"))"

# The deferred dialog opened on Image; the Add Input button opened it too.
modals=$(grep -c '^\[modal\] Input Select |' output.txt)
[ "$modals" -eq 2 ] || fail "the dialog was answered $modals times, not twice: $(grep '^\[modal\]' output.txt)"
grep -q '^\[modal\] Input Select | This input is for single images' output.txt ||
    fail "the deferred dialog did not open on Image: $(grep '^\[modal\]' output.txt)"

ini=home/.config/Kavren/Kavren.conf
[ -f "$ini" ] || fail "no settings INI at $ini"
grep -q '^favourites=Audio$' "$ini" || fail "no favourite Audio in $ini: $(cat "$ini")"
grep -q '^hidden=DVD$' "$ini" || fail "no hidden DVD in $ini: $(cat "$ini")"
echo "input_select.check: list, presets and settings as expected"
