# Outside judges of input_select_live.js: the camera list and the Desktop
# list read by tesseract from the pictures (enlarged three times), the
# stream history in the settings INI (the address first and once, the file
# the owner's alone), and the log without the address's password.
set -u
fail() { echo "input_select_live.check: $1"; exit 1; }

read_text() { # png -> what tesseract reads, one line a row
    "$FFMPEG" -nostdin -v error -y -i "$1" -vf "scale=iw*3:ih*3:flags=lanczos,format=gray" "${1%.png}-ocr.png" ||
        fail "cannot enlarge $1"
    tesseract "${1%.png}-ocr.png" - --psm 6 2>/dev/null
}
cameras=$(read_text camera-list.png)
echo "camera list: $cameras"
mapfile -t rows < <(grep -v '^[[:space:]]*$' <<<"$cameras" | sed 's/[[:space:]]*$//')
# The card first, its label after the dash (read as "—", "-" or "=", the
# "1" at times without its blank), then the cameras.
[[ "${rows[0]:-}" =~ ^Card\ +.{1,2}\ +SDI\ ?1$ ]] || fail "the first row is not the card: ${rows[0]:-}"
[ "${rows[1]:-}" == "USB Cam" ] || fail "the second row is not USB Cam: ${rows[1]:-}"
[ "${rows[2]:-}" == "USB Cam (2)" ] || fail "the third row is not USB Cam (2): ${rows[2]:-}"
[ "${#rows[@]}" -eq 3 ] || fail "the claimed card is listed too: ${rows[*]}"

targets=$(read_text desktop-list.png)
echo "desktop list: $targets"
grep -q 'Display1' <<<"$targets" || fail "the screen is not listed"
grep -qi 'xclock' <<<"$targets" || fail "the clock's window is not listed"

grep -q '^\[modal\] .*Please enter a Hostname\.' output.txt || fail "no warning for a caller without a host"

ini=home/.config/Kavren/Kavren.conf
[ -f "$ini" ] || fail "no settings INI at $ini"
port=$(jq -r .udpts.port peers.json)
history=$(grep '^streamHistory=' "$ini") || fail "no streamHistory in $ini: $(cat "$ini")"
echo "$history"
[[ "$history" == "streamHistory=udp://127.0.0.1:$port, rtsp://kvn:s3cretPassw0rd@127.0.0.1:9/cam" ]] ||
    fail "the history is not the UDP address once, then the other: $history"
mode=$(stat -c %a "$ini")
[ "$mode" == 600 ] || fail "the settings INI is mode $mode, not 600"

grep -rq 'rtsp://kvn:\*\*\*@127.0.0.1:9/cam' data/logs errors.txt ||
    fail "the address with the password is not in the log, masked"
if grep -rq 's3cretPassw0rd' data/logs output.txt errors.txt 2>/dev/null; then
    fail "the address's password reached the log: $(grep -rh 's3cretPassw0rd' data/logs output.txt errors.txt | head -3)"
fi
echo "input_select_live.check: lists, history and log as expected"
