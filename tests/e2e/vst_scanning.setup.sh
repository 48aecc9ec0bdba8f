# The run's plug-in folder (KVN_VST3_PATH): Debian's zam-plugins and our
# KvnWait, whose scan answers only once the script writes scan-gate.
set -e
mkdir -p vst3
ln -s "${KVN_TEST_BUNDLES:?}/KvnWait.vst3" vst3/
for bundle in /usr/lib/vst3/Zam*.vst3; do
    if [ -d "$bundle" ]; then ln -s "$bundle" vst3/; fi
done
find vst3 -maxdepth 1 -name 'Zam*.vst3' | wc -l >zam-count.txt
