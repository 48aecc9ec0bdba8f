# The run's only input sound: 20 s of a 1 kHz sine at -20 dBFS (peak),
# stereo, which the input loops. The run's plug-in folder (KVN_VST3_PATH):
# our gain plug-in and Debian's ZamEQ2.
set -e
"$FFMPEG" -nostdin -v error -f lavfi \
    -i "aevalsrc=0.1*sin(2*PI*1000*t)|0.1*sin(2*PI*1000*t):s=48000:d=20" -c:a pcm_s24le tone.wav
printf '%s' "$WORK" >work-folder.txt
mkdir -p vst3
ln -s "${KVN_TEST_BUNDLES:?}/KvnGain.vst3" vst3/
if [ -d /usr/lib/vst3/ZamEQ2.vst3 ]; then
    ln -s /usr/lib/vst3/ZamEQ2.vst3 vst3/
fi
