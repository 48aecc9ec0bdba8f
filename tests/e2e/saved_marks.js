// netns:
// The files an action is saved in carry who stored it: what the LAN
// stored (saved_marks.peers.sh, over TCP from the LAN peer's address) and
// then had saved stays the LAN's when this user opens the file again in
// the window. Shortcuts the LAN imported, in a settings .config the LAN
// exported, imported in the window; a trigger of a show the LAN opened, in
// a .vmix the LAN saved, opened in the window without our own element
// (VmixOpenPresetNoCache); rundown segments the LAN imported, in the CSV
// it exported, imported in the window. Played over TCP, the LAN's shortcut
// and segment still write nothing outside the recording folder.
var ports = JSON.parse(kvn.readFile("test-peers.json"));
var work = kvn.readFile("work-folder.txt");
var R = work + "/recordings", E = work + "/elsewhere";
kvn.updateSettings(JSON.stringify({
    web: {enabled: true, port: ports.web, password: "", lanOnly: true, tcpEnabled: true, tcpPort: ports.tcp,
          tcpLanOnly: true},
    recording: {folder: R}
}));
function enc(text) { return encodeURIComponent(text); }
function tcp(line, what) { expectEqual(lanCall("FUNCTION " + line), "FUNCTION OK Completed", what + ": " + line); }
function settingsNow() { return JSON.parse(kvn.settings()); }
function shortcutOf(key) { return settingsNow().shortcuts.filter(function (s) { return s.key === key; })[0]; }
function shortcutXml(keys) {
    return '<?xml version="1.0" encoding="utf-8"?>\r\n<ArrayOfShortcut>\r\n' + keys.map(function (k) {
        return "  <Shortcut><Key>" + k[0] + "</Key><Function>" + k[1] + "</Function><Value>" + k[2] +
               "</Value></Shortcut>\r\n";
    }).join("") + "</ArrayOfShortcut>\r\n";
}
function xmlText(text) { return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;"); }
function settingsFile(settings) {
    return '<?xml version="1.0" encoding="utf-8"?>\r\n<configuration>\r\n<userSettings>\r\n<vMix.My.MySettings>\r\n' +
        settings.map(function (s) {
            return '<setting name="' + s[0] + '" serializeAs="String"><value>' + xmlText(s[1]) + "</value></setting>\r\n";
        }).join("") + "</vMix.My.MySettings>\r\n</userSettings>\r\n</configuration>\r\n";
}
var tcpPeer = {peer: "10.77.0.2", way: "TCP"};

// This user's settings came from the vendor's program, shortcuts and all.
expectTrue(kvn.writeFile(R + "/mine.config", settingsFile([["FTBDuration", "700"],
    ["ShortcutsXML", shortcutXml([["F1", "Cut", ""]])]])), "this user's vendor settings");
expectEqual(kvn.exec("VmixImportSettings", "", R + "/mine.config"), "", "imported in the window");
waitFor(function () { return settingsNow().options.ftbDuration === 700 && shortcutOf("F1"); }, "this user's import");

// The LAN adds shortcuts, then has the settings exported.
expectTrue(kvn.writeFile(R + "/lan.xml", shortcutXml([["F9", "SavePreset", E + "/f9.kavr"],
                                                       ["F8", "SavePreset", R + "/f8.kavr"]])), "the LAN's shortcuts");
tcp("VmixImportShortcuts Value=" + enc(R + "/lan.xml"), "the LAN's import");
expectEqual(shortcutOf("F9").storedBy, tcpPeer, "the LAN's shortcut");
tcp("VmixExportSettings Value=" + enc(R + "/lan.config"), "the LAN's export");
waitFor(function () { return kvn.fileExists(R + "/lan.config"); }, "lan.config written");
var exported = kvn.readFile(R + "/lan.config");
var fade = /(<setting name="FTBDuration"[^>]*>\s*<value>)[0-9]+(<\/value>)/;
expectTrue(fade.test(exported) && exported.indexOf("f9.kavr") > 0, "the export holds the fade and the shortcuts");

// This user imports it again (a copy told apart by its fade).
expectTrue(kvn.writeFile(R + "/again.config", exported.replace(fade, "$1701$2")), "a copy to import");
expectEqual(kvn.exec("VmixImportSettings", "", R + "/again.config"), "", "imported again in the window");
waitFor(function () { return settingsNow().options.ftbDuration === 701; }, "the import taken");
expectEqual([shortcutOf("F9").storedBy, shortcutOf("F8").storedBy, shortcutOf("F1").storedBy],
            [tcpPeer, tcpPeer, undefined], "the LAN's shortcuts still the LAN's, this user's still this user's");
tcp("KeyPress Value=F9", "the LAN's shortcut");
tcp("KeyPress Value=F8", "the LAN's shortcut");
waitFor(function () { return kvn.fileExists(R + "/f8.kavr"); }, "F8 wrote its mark", 30000);
expectTrue(!kvn.fileExists(E + "/f9.kavr"), "F9 wrote outside the recording folder");

// A trigger of a show the LAN opened, in the .vmix the LAN saved.
var lanShow = {format: "Kavren-preset", state: {
    inputs: [{key: "lan", type: "Colour", title: "Lan", source: {colour: "#0000FF"},
              triggers: [{trigger: "OnTransitionIn", "function": "SavePreset", value: E + "/trigger.kavr"}]}]}};
expectTrue(kvn.writeFile(R + "/lan-show.kavr", JSON.stringify(lanShow)), "the LAN's show");
var opened = lanCall("FUNCTION OpenPreset Value=" + enc(R + "/lan-show.kavr"));
expectTrue(opened.indexOf("FUNCTION OK") === 0, "the LAN opens it: " + opened);
waitFor(function () { return show().inputs.length === 1 && input("lan").triggers.length === 1; }, "its trigger");
expectEqual(input("lan").triggers[0].storedBy, tcpPeer, "the LAN's trigger");
tcp("SavePreset Value=" + enc(R + "/lan.vmix"), "the LAN saves it");
waitFor(function () { return kvn.fileExists(R + "/lan.vmix"); }, "lan.vmix written");
expectEqual(kvn.exec("RemoveInput", "lan"), "", "the show emptied");
expectEqual(kvn.exec("VmixOpenPresetNoCache", "", R + "/lan.vmix"), "", "opened in the window from its vendor elements");
waitFor(function () { return show().inputs.length === 1 && show().inputs[0].triggers.length === 1; }, "its trigger again");
expectEqual(show().inputs[0].triggers[0].storedBy, tcpPeer, "the trigger read from the vendor's element, still the LAN's");
// Rundown segments the LAN imported, in the CSV it exported.
expectTrue(kvn.writeFile(R + "/lan.csv", "Name,Steps\r\nOpen,\"SavePreset||" + E + "/segment.kavr|0\nSavePreset||" + R +
                         "/segment.kavr|0\"\r\n"), "the LAN's rundown");
tcp("RundownImportCSV Value=" + enc(R + "/lan.csv"), "the LAN's import");
tcp("RundownExportCSV Value=" + enc(R + "/out.csv"), "the LAN's export");
waitFor(function () { return kvn.fileExists(R + "/out.csv"); }, "out.csv written");
function segmentIds() { return show().ext.rundown.segments.map(function (x) { return x.id; }).join(); }
var lanIds = segmentIds();
expectEqual(kvn.exec("RundownImportCSV", "", R + "/out.csv"), "", "imported again in the window");
waitFor(function () { return segmentIds() !== lanIds; }, "the window's import taken");
expectEqual(show().ext.rundown.segments[0].storedBy, tcpPeer, "the LAN's segment, imported again");
tcp("RundownNext", "the LAN's segment on air");
waitFor(function () { return kvn.fileExists(R + "/segment.kavr"); }, "the segment wrote its mark", 30000);
expectTrue(!kvn.fileExists(E + "/segment.kavr"), "the segment wrote outside the recording folder");
"saved files keep who stored their actions";
