// Call passwords, a Zoom passcode and a Teams link with its passcode are
// kept nowhere in the clear: a guest-call input with its password, the
// password it calls another host with and that host's address with "pw=",
// a Zoom input joined with a passcode and a Teams input joined by a link
// that carries one go through a history version, a saved preset and the
// Last Preset, while a web client (meeting_secrets.peers.sh) reads
// /api/kavren, the XML state, /zoom and /teams. The saved preset opens with
// them back; an older file with a password in the clear opens with it and
// is saved sealed. meeting_secrets.check.sh greps for them everywhere.
var work = kvn.readFile("work-folder.txt");
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: JSON.parse(kvn.readFile("test-peers.json")).web}}));
var call = kvn.addInput("VideoCall", JSON.stringify({call: {password: "CallPw4417x", connectPassword: "ConnectPw8123x",
                                                            connectId: "https://host.example/call?id=7&pw=AddrPw7720x"}}));
var zoom = kvn.addInput("Zoom", "{}");
var teams = kvn.addInput("Teams", "{}");
kvn.log("zoom join: " + kvn.exec("ZoomJoinMeeting", zoom, "123 456 7890,ZoomPass5521").length);
kvn.log("teams join: " + kvn.exec("TeamsJoinMeeting", teams, "https://teams.live.com/meet/9391234567?p=TeamsPc9931").length);
function meeting(key) { return (input(key).source.params || {}).meeting || {}; }
waitFor(function () { return meeting(zoom).password === "ZoomPass5521"; }, "the Zoom passcode in the show", 5000);
waitFor(function () { return meeting(teams).link === "https://teams.live.com/meet/9391234567?p=TeamsPc9931"; },
        "the Teams link in the show", 5000);

expectEqual(kvn.exec("PresetSnapshot", "", "secrets"), "", "a history version");
expectEqual(kvn.exec("SavePreset", "", work + "/secrets.kavr"), "", "the saved preset");
waitFor(function () { return kvn.fileExists("data/last.kavr") && kvn.readFile("data/last.kavr").indexOf("VideoCall") >= 0; },
        "the Last Preset with the inputs", 10000);
expectTrue(kvn.writeFile("routes.ready", ""), "the web client let go");
waitFor(function () { return kvn.fileExists("routes.done"); }, "the web client's documents", 60000);
kvn.exec("ZoomLeaveMeeting");
kvn.exec("TeamsLeaveMeeting");

// The saved preset opens with them back.
expectEqual(kvn.exec("OpenPreset", "", work + "/secrets.kavr"), "", "the saved preset opened");
var reopened = show().inputs;
function kind(type) { return reopened.filter(function (i) { return i.type === type; })[0]; }
expectTrue(kind("VideoCall").source.call.password === "CallPw4417x" &&
           kind("VideoCall").source.call.connectPassword === "ConnectPw8123x" &&
           kind("VideoCall").source.call.connectId === "https://host.example/call?id=7&pw=AddrPw7720x",
           "the call's secrets back");
expectTrue(kind("Zoom").source.params.meeting.password === "ZoomPass5521", "the Zoom passcode back");
expectTrue(kind("Teams").source.params.meeting.link.indexOf("?p=TeamsPc9931") > 0, "the Teams link back");

// A file of an older version, its password in the clear: read, then saved sealed.
var old = {format: "Kavren-preset", version: "1.0.30", state: {inputs: [
    {key: "old", type: "VideoCall", title: "Old call", source: {call: {password: "OldClearPw3306"}}}]}};
expectTrue(kvn.writeFile("old/old.kavr", JSON.stringify(old)), "the older file");
expectEqual(kvn.exec("OpenPreset", "", work + "/old/old.kavr"), "", "the older file opened");
expectTrue(input("old").source.call.password === "OldClearPw3306", "its password read as it was");
expectEqual(kvn.exec("SavePreset", "", work + "/old-saved.kavr"), "", "saved again");
"meeting secrets ok";
