# The run before: the program with KvnSegv on the looping tone "Tone", its
# Fault toggle on and stored in the Last Preset; 10 s into its sound the
# plug-in writes through a null pointer and the program dies of SIGSEGV,
# leaving its crash journal and the Last Preset that brings the plug-in
# back. vst_crash_hold.js is the start after it.
set -e
"$FFMPEG" -nostdin -v error -f lavfi \
    -i "aevalsrc=0.1*sin(2*PI*1000*t)|0.1*sin(2*PI*1000*t):s=48000:d=20" -c:a pcm_s24le tone.wav
printf '%s' "$WORK" >work-folder.txt
mkdir -p vst3
ln -s "${KVN_TEST_BUNDLES:?}/KvnSegv.vst3" vst3/
kavren=$(cd "$WORK/../../.." && pwd)/app/kavren
code=0
timeout 100 "$kavren" --user-data "$WORK/data" --eval "$(dirname "$0")/vst_crash_hold/crash.js" --eval-wait 0 \
    >crash-output.txt 2>crash-errors.txt || code=$?
# A sanitizer catches the signal after the program's own handler and exits with 1.
crashed() { [ "$code" = 139 ] || { [ "$code" = 1 ] && grep -q 'AddressSanitizer: SEGV' crash-errors.txt; }; }
if ! grep -q '^\[log\] armed' crash-output.txt || ! crashed; then
    echo "the run before was to end by SIGSEGV once armed; it ended with code $code" >&2
    cat crash-output.txt crash-errors.txt >&2
    exit 1
fi
[ -f data/vst3-running ] || { echo "no crash journal left" >&2; exit 1; }
echo "the run before crashed as it should (exit code $code)"
