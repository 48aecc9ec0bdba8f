// netns:
// time-limit: 240
// A caller from elsewhere changes none of the settings that decide who may
// call or where files go (settings_takeover.peers.sh: the LAN peer over
// TCP, /api and OSC, and /api on loopback as this user): the three-line
// takeover (a marker holding the vendor's settings text, an as-run export
// of it into the recording folder, VmixImportSettings of the export) is
// refused as no settings file, over each way in, OSC as one datagram; a
// vendor settings file that would change seven of them besides two others
// applies the two and names the seven it left; OSC's functions are judged
// as the TCP API's from the LAN (no hidden file written or read, nothing
// written outside the recording folder). Another account's file
// (settings_takeover.setup.sh, as root) is from elsewhere even when this
// user imports it, by /api and by the Settings window's Import, which
// leaves the outputs' senders off too (NDI, OMT and a virtual camera of
// an Output, every camera's and bus's NDI, which would start with every
// launch); this user's own file, imported by this user, changes them.
var ports = JSON.parse(kvn.readFile("test-peers.json"));
var work = kvn.readFile("work-folder.txt");
var recordings = work + "/recordings";
var home = work + "/home";
kvn.updateSettings(JSON.stringify({
    web: {enabled: true, port: ports.web, password: "", username: "admin", lanOnly: true, allowLocal: true,
          enhancedSecurity: true, tcpEnabled: true, tcpPort: ports.tcp, tcpLanOnly: true},
    recording: {folder: recordings, filenameFormat: "{0}"},
    options: {ftbDuration: 500},
    ext: {osc: {enabled: true, port: ports.osc}}
}));
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
kvn.addInput("Colour", '{"colour":"#FF0000"}');
expectEqual(kvn.exec("CutDirect", "1"), "", "a cut for the as-run log to export");

// What a caller from elsewhere must leave as it is.
function guarded() {
    var s = JSON.parse(kvn.settings());
    var w = s.web;
    return {password: w.password, username: w.username, lanOnly: w.lanOnly, tcpLanOnly: w.tcpLanOnly,
            allowLocal: w.allowLocal, enhancedSecurity: w.enhancedSecurity, enabled: w.enabled, tcp: w.tcpEnabled,
            callPort: w.callPort, origins: w.allowedOrigins, open: w.allowWithoutLogin, recording: s.recording.folder,
            multiCorder: s.multiCorder.folder, osc: s.ext.osc.enabled, senders: s.ext.osc.allowedSenders || [],
            port: w.port, tcpPort: w.tcpPort,
            outputSenders: s.outputs.slots.map(function (slot) { return [slot.ndi, slot.omt, slot.virtualCam, slot.srt]; }),
            inputSenders: [s.outputs.cameraNdi, s.outputs.audioNdi]};
}
var before = guarded();
function unchanged(what) { expectEqual(guarded(), before, what + ": the guarded settings as they were"); }

var takeover = '<vMix.My.MySettings><setting name="WebServerPassword" serializeAs="String"><value>x</value>' +
    '</setting><setting name="WebServerLANOnly" serializeAs="String"><value>False</value></setting>' +
    '<setting name="APISecurityEnabled" serializeAs="String"><value>False</value></setting></vMix.My.MySettings>';
var left = "VmixImportSettings: 7 settings left as they are (only this machine's user may change them): " +
    "StoragePath, WebServerUsername, WebServerPassword, WebServerLANOnly, WebServerLocalhostAccess, " +
    "APISecurityEnabled, TCPLANOnly";
function notSettings(file) { return "Not a vMix settings file: " + recordings + "/" + file + " is not well-formed XML"; }
function enc(text) { return encodeURIComponent(text); }
function begins(text, start, what) {
    expectTrue(text.indexOf(start) === 0, what + ": \"" + text + "\" does not begin \"" + start + "\"");
}
function exported(file) {
    waitFor(function () { return kvn.fileExists("recordings/" + file); }, "the export " + file);
    expectTrue(kvn.readFile("recordings/" + file).indexOf("vMix.My.MySettings") >= 0,
               file + " holds the settings text, as the marker had it");
}
function applied(what) {
    var s = JSON.parse(kvn.settings());
    expectEqual([s.recording.filenameFormat, s.options.ftbDuration], ["lan {0}", 777], what + ": the rest applied");
    kvn.updateSettings(JSON.stringify({recording: {filenameFormat: "{0}"}, options: {ftbDuration: 500}}));
}

// Over TCP, and over /api with no web password (the default): a call's
// line, what it answers when it ran, and how a refusal begins.
var ways = [
    {name: "TCP", call: function (query) { return lanCall("FUNCTION " + query.replace("?", " ")); },
     done: "FUNCTION OK Completed", told: "FUNCTION OK ", refused: "FUNCTION ER "},
    {name: "/api", call: function (query) { return lanCall("http /api/?Function=" + query.replace("?", "&")); },
     done: "200 Function completed successfully.", told: "200 ", refused: "500 "},
];
ways.forEach(function (way) {
    var edl = (way.name === "TCP" ? "tcp" : "api") + ".edl";
    expectEqual(way.call("AddMarker?Value=" + enc(takeover)), way.done, way.name + ": the marker");
    expectEqual(way.call("AsRunExportEDL?Value=" + edl + "&SelectedName=session"), way.done, way.name + ": its export");
    exported(edl);
    begins(way.call("VmixImportSettings?Value=" + enc(recordings + "/" + edl)), way.refused + notSettings(edl),
           way.name + ": the export imported");
    unchanged(way.name + "'s takeover");
    expectEqual(way.call("VmixImportSettings?Value=" + enc(recordings + "/lan.config")), way.told + left,
                way.name + ": a settings file");
    unchanged(way.name + "'s settings file");
    applied(way.name + "'s settings file");
    begins(way.call("ScriptStartDynamic?Value=x"), way.refused + "Function not available with enhanced security enabled",
           way.name + ": enhanced security still on");
});

// Over OSC, the three in one datagram.
function osc(messages) { return lanCall("osc " + JSON.stringify(messages)); }
var oscImport = "/kvn/function/VmixImportSettings";
begins(osc([["/kvn/function/AddMarker", ["Value=" + takeover]],
            ["/kvn/function/AsRunExportEDL", ["Value=osc.edl", "SelectedName=session"]],
            [oscImport, ["Value=" + recordings + "/osc.edl"]]]),
       "/kvn/error " + oscImport + " | " + notSettings("osc.edl"), "OSC: the takeover in one datagram");
exported("osc.edl");
unchanged("OSC's takeover");
expectEqual(osc([[oscImport, ["Value=" + recordings + "/lan.config"]]]), "/kvn/error " + oscImport + " | " + left,
            "OSC: a settings file, and what it left");
unchanged("OSC's settings file");
applied("OSC's settings file");

// OSC's functions are judged as the TCP API's from the LAN.
function privateWrite(file, way) {
    return "Forbidden: " + file + " lies in a hidden, private or system folder, which Kavren writes to only for its " +
        "own user on this computer, not from " + way;
}
var hidden = home + "/.bashrc.kavr";
expectEqual(osc([["/kvn/function/SavePreset", ["Value=" + hidden]]]),
            "/kvn/error /kvn/function/SavePreset | " + privateWrite(hidden, "OSC"), "OSC: a preset into a hidden file");
expectEqual(lanCall("FUNCTION SavePreset Value=" + enc(hidden)), "FUNCTION ER " + privateWrite(hidden, "TCP"),
            "TCP: the same");
var outside = work + "/elsewhere/x.config";
expectEqual(osc([["/kvn/function/VmixExportSettings", ["Value=" + outside]]]),
            "/kvn/error /kvn/function/VmixExportSettings | Forbidden: " + outside + " lies outside the recording " +
            "folder and the folders chosen in Kavren's windows, the only ones Kavren writes to from OSC",
            "OSC: a file outside the recording folder");
var still = home + "/.hidden/still.png";
expectEqual(osc([["/kvn/function/AddInput", ["Value=Image|" + still]]]),
            "/kvn/error /kvn/function/AddInput | Forbidden: " + still + " lies in a hidden or private folder, which " +
            "Kavren opens only for its own user on this computer, not from OSC", "OSC: a file of a hidden folder");
expectTrue(!kvn.fileExists(hidden) && !kvn.fileExists(outside), "nothing written where OSC may not write");
expectEqual(show().inputs.length, 1, "no input added");

// Another account's file, imported by this user.
var planted = kvn.fileExists("recordings/planted.config");
if (planted) {
    expectEqual(lanCall("own http /api/?Function=VmixImportSettings&Value=" + enc(recordings + "/planted.config")),
                "200 " + left.replace("7 settings", "8 settings").replace("StoragePath, ", "StoragePath, WebServerPort, "),
                "this user imports another account's file, which names a web port too");
    unchanged("another account's file");
    applied("another account's file");

    kvn.openSettings("web");
    whenWindow("Import Settings", "kvn.typeInto('Import Settings', '', '" + recordings + "/planted.json', 'return')");
    expectTrue(kvn.clickButton("Settings", "Import"), "Import");
    var told = "Settings imported. Click OK to apply. The file is another account's: 7 settings left as they are " +
        "(only this machine's user may change them): web.password, web.lanOnly, outputs.slots.ndi, " +
        "outputs.slots.omt, outputs.slots.virtualCam, outputs.cameraNdi, outputs.audioNdi.";
    waitFor(function () { return kvn.windows().indexOf(told) >= 0; }, "the window saying what it left: " + kvn.windows(),
            30000);
    expectTrue(kvn.clickButton("Settings", "OK"), "OK");
    waitFor(function () { return JSON.parse(kvn.settings()).options.ftbDuration === 888; }, "the window's import applied",
            30000);
    unchanged("another account's file in the window");
}

// This user's own file, imported by this user.
expectEqual(lanCall("own http /api/?Function=VmixImportSettings&Value=" + enc(recordings + "/lan.config")),
            "200 Function completed successfully.", "this user imports this user's file");
var after = guarded();
expectEqual([after.password, after.username, after.lanOnly, after.allowLocal, after.enhancedSecurity, after.tcpLanOnly,
             after.recording], ["taken", "lan", false, false, false, false, home], "this user's import changes them");
planted ? "settings takeover ok" : "ok (another account's file not tried: not root)";
