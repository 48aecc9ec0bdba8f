# Shows (bare show documents) whose one input, the looping tone "Tone",
# carries our gain plug-in with a state of 100 MB (big.kavr) or a state that
# is no Base64 text at all (garbage.kavr). The run's plug-in folder holds
# the gain plug-in.
set -e
"$FFMPEG" -nostdin -v error -f lavfi \
    -i "aevalsrc=0.1*sin(2*PI*1000*t)|0.1*sin(2*PI*1000*t):s=48000:d=20" -c:a pcm_s24le tone.wav
mkdir -p vst3
ln -s "${KVN_TEST_BUNDLES:?}/KvnGain.vst3" vst3/
python3 - "$WORK" <<'PY'
import json, sys
work = sys.argv[1]
def show(state):
    slot = {"id": "s-gain", "path": work + "/vst3/KvnGain.vst3", "name": "KvnGain", "enabled": True, "state": state}
    tone = {"key": "k-tone", "type": "AudioFile", "title": "Tone", "source": {"path": work + "/tone.wav"},
            "loop": True, "hasAudio": True, "audio": {"autoMix": False, "plugins": [slot]}}
    return {"inputs": [tone]}
with open("big.kavr", "w") as f:
    json.dump(show("A" * (100 << 20)), f)
with open("garbage.kavr", "w") as f:
    json.dump(show("this is no plug-in state!"), f)
PY
