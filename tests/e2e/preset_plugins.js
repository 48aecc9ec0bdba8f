// A preset made elsewhere loads no library unasked: its master chain names
// ZamComp by class id (at a path of another computer), our KvnMarker in a
// folder outside the run's VST folder, by a relative path, and through a
// link from outside into the folder (preset_plugins.setup.sh). A host on
// the network opens it over the TCP API (preset_plugins.peers.sh), which
// answers that plug-ins are held and how to allow them. ZamComp, which the
// scan found in the folder, runs at once; no KvnMarker library is loaded
// (it writes "<library>.loaded" when it is), the Plugins page and VstDump
// say why, and a save keeps every slot. AllowPresetProcesses from here
// loads them; preset_plugins.check.sh judges the marks and the saved file.
const dump = () => JSON.parse(kvn.hook("vstDump", ""));
const marks = ["elsewhere", "rel", "vst3"].map(folder => folder + "/KvnMarker.vst3/Contents/x86_64-linux/KvnMarker.so.loaded");
if (!kvn.fileExists("vst3/ZamComp.vst3"))
    "SKIP zam-plugins are not installed";
else {
const work = kvn.readFile("work-folder.txt");
waitFor(() => !dump().scanning && dump().available.some(a => a.name === "ZamComp") &&
              dump().available.some(a => a.name === "KvnMarker"), "the scan of the run's folder", 20000);
const zam = dump().available.filter(a => a.name === "ZamComp")[0];
const marker = "4B564E540000002850524F4300000001";
const slot = (id, path, uid, name) => ({id: id, path: path, uid: uid, name: name, enabled: true, state: ""});
const chain = [slot("zam", "/home/someone/.vst3/ZamComp.vst3", zam.uid, "ZamComp"),
               slot("outside", work + "/elsewhere/KvnMarker.vst3", marker, "Marker outside"),
               slot("relative", "rel/KvnMarker.vst3", marker, "Marker relative"),
               slot("linked", work + "/linked/KvnMarker.vst3", marker, "Marker linked")];
const preset = {format: "Kavren-preset", version: "1.0.39", state: {
    inputs: [{key: "red", type: "Colour", title: "Red", source: {colour: "#FF0000"}}],
    audio: {fx: {master: {plugins: chain}}}}};
expectTrue(kvn.writeFile("elsewhere.kavr", JSON.stringify(preset)), "the preset written");
kvn.updateSettings(JSON.stringify({web: {tcpEnabled: true, tcpLanOnly: true,
                                         tcpPort: JSON.parse(kvn.readFile("test-peers.json")).tcp}}));
expectTrue(kvn.writeFile("elsewhere.kavr.ready", ""), "the TCP client let go");

// Over TCP: opened, and the answer says what is held and how to allow it.
waitFor(() => kvn.fileExists("tcp-reply.txt"), "the TCP client's reply", 60000);
const reply = kvn.readFile("tcp-reply.txt").trim();
kvn.log("tcp reply: " + reply);
expectTrue(reply.indexOf("FUNCTION OK 3 VST3 plug-ins from outside your VST folders are held") === 0,
           "the reply says so: " + reply);
expectTrue(reply.indexOf("AllowPresetProcesses") > 0, "and how to allow them");
expectEqual(show().presetName, "elsewhere", "the preset is open");

const running = id => dump().instances.filter(i => i.owner === "master" && i.id === id && i.running).length === 1;
waitFor(() => running("zam"), "ZamComp by its class id, found in the folder, running unasked", 10000);
waitFor(() => dump().held.length === 3, "three slots held", 10000);
expectEqual(dump().held.map(h => h.id + ": " + h.reason), [
    "outside: its module is outside your VST folders",
    "relative: its module is named by a relative path",
    "linked: its module path leads into or out of your VST folders through a link"], "why each waits");
marks.forEach(mark => expectTrue(!kvn.fileExists(mark), "no library loaded: " + mark));

// The strip's Plugins page says which wait.
kvn.openAudioSettings("master");
waitFor(() => kvn.windows().split("|").some(w => w.indexOf("Audio Settings - ") === 0), "the window", 5000);
const title = kvn.windows().split("|").filter(w => w.indexOf("Audio Settings - ") === 0)[0];
expectEqual(kvn.selectTab(title, "Plugins"), true, "the Plugins page");
expectEqual(kvn.listItems(title), "ZamComp|Marker outside (held)|Marker relative (held)|Marker linked (held)",
            "the page's list");

// Saved while held: every slot kept, and no mark vouching for them.
expectEqual(kvn.exec("SavePreset", "", work + "/saved-held.kavr"), "", "saved while held");
marks.forEach(mark => expectTrue(!kvn.fileExists(mark), "still none loaded: " + mark));

// Allowed from this computer: they load.
expectEqual(kvn.exec("AllowPresetProcesses"), "", "allowed here");
waitFor(() => running("outside") && running("relative") && running("linked"), "the held slots running", 10000);
expectEqual(dump().held, [], "nothing held");
waitFor(() => kvn.fileExists(marks[0]), "the outside library loaded", 5000);
"preset plugins ok";
}
