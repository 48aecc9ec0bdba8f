# The run's plug-in folder (KVN_VST3_PATH): Debian's ZamEQ2, whose editor
# is an OpenGL view of its own.
set -e
printf "%s" "$WORK" >work-folder.txt
mkdir -p vst3
if [ -d /usr/lib/vst3/ZamEQ2.vst3 ]; then
    ln -s /usr/lib/vst3/ZamEQ2.vst3 vst3/
fi
