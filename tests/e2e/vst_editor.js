// ZamEQ2's own editor embedded in a window of ours: "AudioPluginShow" opens
// one window "ZamEQ2 - Mic" (a second call raises it); the X window tree
// (vst_editor.peers.sh, xwininfo) must hold the plug-in's window inside
// ours; VstSnapshotEditor pictures it at the size VstDump reports; a
// forced rescan leaves it open; closing it stores the slot's state at once.
const dump = () => JSON.parse(kvn.hook("vstDump", ""));
if (!kvn.fileExists("vst3/ZamEQ2.vst3"))
    "SKIP zam-plugins are not installed";
else {
waitFor(() => !dump().scanning && dump().available.length === 1, 10000, "the scan of the run's folder");
const key = kvn.addInput("Colour", "{}");
kvn.patchInput(key, JSON.stringify({title: "Mic"}));
kvn.exec("VstAddPlugin", "Mic", "ZamEQ2");
expectEqual(input(key).audio.plugins.length, 1, "ZamEQ2 in the input's chain");

const title = "ZamEQ2 - Mic";
const windowsTitled = () => kvn.windows().split("|").filter(t => t === title).length;
kvn.exec("AudioPluginShow", "Mic");
waitFor(() => windowsTitled() === 1, 3000, "the editor window");
kvn.exec("AudioPluginShow", "Mic", "1");
expectEqual(windowsTitled(), 1, "the second call raised the same window");
const instance = () => dump().instances.filter(i => i.name === "ZamEQ2")[0];
expectEqual(instance().editorOpen, true, "VstDump's editorOpen");
const size = instance().editorSize;
expectTrue(size && size[0] > 100 && size[1] > 50, "the editor's size " + JSON.stringify(size));
kvn.log("editor-size " + size[0] + " " + size[1]);
kvn.sleep(500);  // the view draws its first frame

kvn.writeFile("go-tree.txt", "tree");
waitFor(() => kvn.fileExists("done-tree.txt"), 5000, "the window tree");
kvn.exec("VstSnapshotEditor", "Mic", "1,eq.png");
expectTrue(kvn.fileExists(kvn.readFile("work-folder.txt") + "/data/vst/eq.png"), "the snapshot below <data>/vst");

kvn.exec("VstScan", "", "force");
waitFor(() => !dump().scanning, 10000, "the forced scan");
expectEqual(windowsTitled(), 1, "the editor stayed open over the rescan");

expectEqual(input(key).audio.plugins[0].state, "", "no state stored yet");
kvn.exec("VstHideEditor", "Mic", "1");
expectEqual(windowsTitled(), 0, "the window closed");
expectTrue(input(key).audio.plugins[0].state.length > 100, "the state stored at once");
expectEqual(kvn.exec("SavePreset", "", "editor.kavr"), "", "SavePreset");
kvn.log("expect-jq editor.kavr .state.inputs[] | select(.title == \"Mic\") | .audio.plugins[0].state | length > 100");
"vst editor ok";
}
