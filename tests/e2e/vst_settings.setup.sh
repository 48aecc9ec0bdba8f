# The run's plug-in folder (KVN_VST3_PATH): our gain and zoo plug-ins and a
# module without a factory; and a folder the script adds, holding a module
# whose description takes 1.5 s (the scan can be seen running).
set -e
printf '%s' "$WORK" >work-folder.txt
mkdir -p vst3 extra
ln -s "${KVN_TEST_BUNDLES:?}/KvnGain.vst3" "$KVN_TEST_BUNDLES/KvnZoo.vst3" "$KVN_TEST_BUNDLES/KvnNoFactory.vst3" vst3/
ln -s "$KVN_TEST_BUNDLES/KvnSlow.vst3" extra/
