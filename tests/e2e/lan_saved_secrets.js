// netns:
// What the program writes at a LAN caller's request holds no secret of the
// operator's as written, and only this user reads it: after the operator's
// StreamingSetKey, StreamingSetPassword, a stream address naming a key, a
// guest call's password, a Stream input's credentials and the web
// password, the LAN's SavePreset of a .vmix, a .kavr and a .kavrz and its
// VmixExportSettings, VmixWriteReport and as-run export (over TCP, from
// the LAN peer's address, lan_saved_secrets.peers.sh), and another
// account's SavePreset of a .vmix on loopback (as root), are judged by
// lan_saved_secrets.check.sh: none of those texts in any of them (the
// bundle's preset unpacked), each mode 0600, and another account (uid
// 4242, as root) cannot read one. The .vmix keeps the vendor's fields
// (left empty), and opened here it gives the secrets back from the sealed
// element of our own.
var ports = JSON.parse(kvn.readFile("test-peers.json"));
var work = kvn.readFile("work-folder.txt");
var recordings = work + "/recordings";
kvn.updateSettings(JSON.stringify({
    web: {enabled: true, port: ports.web, password: "web-secret-pw", lanOnly: true, tcpEnabled: true,
          tcpPort: ports.tcp, tcpLanOnly: true},
    recording: {folder: recordings}
}));
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var guest = kvn.addInput("VideoCall", JSON.stringify({call: {password: "call-secret-pw"}}));
var camera = kvn.addInput("Stream", JSON.stringify({url: "rtsp://viewer:rtsp-secret-pw@cam.example/live"}));
expectEqual(kvn.exec("StreamingSetKey", "", "0,stream-secret-key"), "", "the operator's stream key");
expectEqual(kvn.exec("StreamingSetPassword", "", "0,stream-secret-pw"), "", "the operator's stream password");
expectEqual(kvn.exec("StreamingSetURL", "", "1,rtmp://ingest.example/live/url-secret-key"), "", "an address with a key");
expectEqual(show().streamingDestinations[0].key, "stream-secret-key", "the key as the show holds it");

function lan(query) { return lanCall("FUNCTION " + query); }
var ok = "FUNCTION OK Completed";
var saved = ["x.vmix", "x.kavr", "x.kavrz"];
saved.forEach(function (name) {
    expectEqual(lan("SavePreset Value=" + recordings + "/" + name), ok, "the LAN saves " + name);
});
expectEqual(lan("VmixExportSettings Value=" + recordings + "/x.config"), ok, "the LAN exports the settings");
expectEqual(lan("VmixWriteReport Value=" + recordings + "/x.json"), ok, "the LAN writes the report");
expectEqual(lan("AsRunExportEDL Value=x.edl&SelectedName=session"), ok, "the LAN exports the as-run log");
// Another account of this computer (as root) on loopback is judged alike.
var other = lanCall("other FUNCTION SavePreset Value=" + recordings + "/other.vmix");
if (other !== "(not root)") {
    expectEqual(other, ok, "another account saves other.vmix");
    waitFor(function () { return kvn.fileExists("recordings/other.vmix"); }, "other.vmix written");
}
["x.vmix", "x.kavr", "x.kavrz", "x.config", "x.json", "x.edl"].forEach(function (name) {
    waitFor(function () { return kvn.fileExists("recordings/" + name); }, name + " written");
});
var vmix = kvn.readFile("recordings/x.vmix");
expectTrue(vmix.indexOf('VideoCallKey=""') >= 0, "the call's password field is there, empty");
expectTrue(vmix.indexOf("&lt;Stream&gt;&lt;/Stream&gt;") >= 0, "the stream key's field is there, empty");
expectTrue(vmix.indexOf("rtsp://cam.example/live") >= 0, "the camera's address without its credentials");

// Opened here, the vendor preset gives the secrets back from our sealed element.
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
expectEqual(kvn.exec("OpenPreset", "", recordings + "/x.vmix"), "", "the operator opens the LAN's .vmix");
waitFor(function () { return show().inputs.length === 2; }, "its two inputs");
expectEqual([input(guest).source.call.password, show().streamingDestinations[0].key,
             input(camera).source.url],
            ["call-secret-pw", "stream-secret-key", "rtsp://viewer:rtsp-secret-pw@cam.example/live"],
            "the secrets back from the sealed element");
"nothing secret written for the LAN";
