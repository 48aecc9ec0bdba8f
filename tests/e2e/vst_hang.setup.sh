# Two looping tones at -20 dBFS (peak): "Tone" (1 kHz) will carry the test
# plug-in that hangs in its process call, "Other" (440 Hz) none. The run's
# plug-in folder (KVN_VST3_PATH) holds that plug-in alone.
set -e
for tone in "tone 1000" "other 440"; do
    set -- $tone
    "$FFMPEG" -nostdin -v error -f lavfi \
        -i "aevalsrc=0.1*sin(2*PI*$2*t)|0.1*sin(2*PI*$2*t):s=48000:d=20" -c:a pcm_s24le "$1.wav"
done
printf '%s' "$WORK" >work-folder.txt
mkdir -p vst3
ln -s "${KVN_TEST_BUNDLES:?}/KvnStall.vst3" vst3/
cp "$(dirname "$0")/vst_hang/hang.js" .
