#!/bin/bash
# For preset_plugins.js, in WORK: the run's plug-in folder (KVN_VST3_PATH,
# vst3/) with a copy of Debian's ZamComp and of our KvnMarker, whose
# library notes every process that loads it in "<library>.loaded" (its
# moduleinfo.json lets the scan describe it unloaded); copies of KvnMarker
# outside the folder (elsewhere/, and rel/ for a relative path) and a link
# from outside into the folder (linked/).
set -eu
printf '%s' "$WORK" >work-folder.txt
mkdir -p vst3 elsewhere rel linked
if [ -d /usr/lib/vst3/ZamComp.vst3 ]; then
    cp -rL /usr/lib/vst3/ZamComp.vst3 vst3/
fi
for folder in vst3 elsewhere rel; do
    cp -rL "${KVN_TEST_BUNDLES:?}/KvnMarker.vst3" "$folder/"
done
ln -s "$WORK/vst3/KvnMarker.vst3" linked/KvnMarker.vst3
