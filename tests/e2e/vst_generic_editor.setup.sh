# The run's only input sound (20 s of a 1 kHz sine at -20 dBFS peak, which
# the input loops) and its plug-in folder (KVN_VST3_PATH): our parameter
# zoo (no editor view) and a plug-in whose parameters are all hidden.
set -e
"$FFMPEG" -nostdin -v error -f lavfi \
    -i "aevalsrc=0.1*sin(2*PI*1000*t)|0.1*sin(2*PI*1000*t):s=48000:d=20" -c:a pcm_s24le tone.wav
printf '%s' "$WORK" >work-folder.txt
mkdir -p vst3
ln -s "${KVN_TEST_BUNDLES:?}/KvnZoo.vst3" "$KVN_TEST_BUNDLES/KvnHidden.vst3" vst3/
