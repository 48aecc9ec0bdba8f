# Outside judges of input_sources.js that the log lines cannot name: the
# video call's grab read by tesseract (three times enlarged) shows the
# panel but never the password typed to join, and the PTZ tab's warning box
# said what the camera lacks.
set -u
fail() { echo "input_sources.check: $1"; exit 1; }
[ -f call.png ] || fail "no call.png"
"$FFMPEG" -nostdin -v error -y -i call.png -vf "scale=iw*3:ih*3:flags=lanczos" call-ocr.png || fail "cannot enlarge call.png"
read_text=$(OMP_THREAD_LIMIT=1 tesseract call-ocr.png - --psm 6 2>/dev/null | tr '\n' ' ')
[[ $read_text == *"Call ID"* ]] || fail "the grab does not read as the call panel: $read_text"
[[ $read_text == *"s3cretpw"* || $read_text == *"s3cret"* ]] && fail "the connect password shows: $read_text"
grep -qF "[modal] PTZ | Enter the address of the camera (IP or IP:port). | OK" output.txt ||
    fail "no PTZ warning box: $(grep -F '[modal]' output.txt)"
exit 0
