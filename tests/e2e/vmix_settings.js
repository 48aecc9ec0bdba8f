// The vendor's settings file through the named functions over HTTP (curl,
// vmix_settings.peers.sh): import fills our settings and keeps the file,
// export gives it back byte for byte, and a change rewrites exactly one
// value. Then the Settings window's own Import and Export file dialogs
// take the same file in and out. The check judges the files with cmp,
// diff, xmllint and jq on settings.json.
var peers = JSON.parse(kvn.readFile("test-peers.json"));
// "<status> <body>" of <fn> over HTTP with Value WORK/<file> (GET~<page>: the page).
function api(fn, file) { return curlRequest(fn + "~" + file); }
var done = "200 Function completed successfully.";
var work = kvn.readFile("work-folder.txt");

// The TCP server that foreign-forms.config switches on gets a free port.
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: peers.http, tcpPort: peers.tcp, enhancedSecurity: false}}));
waitFor(function () { return api("VmixExportSettings", "first.config") === done; }, 10000, "the HTTP server answering");

expectEqual(api("VmixImportSettings", "small.config"), done, "importing small.config");
var settings = JSON.parse(kvn.settings());
expectEqual(settings.web.port, peers.http, "the web port");
expectEqual(settings.web.password, "s&cret", "the web password");
expectEqual(settings.decoders.blocked, ["One", "Two"], "the blocked filters");
expectEqual(settings.ext.vmixConfig.bom, true, "the byte-order mark is remembered");
expectEqual(settings.ext.vmixConfig.file, work + "/small.config", "the kept file's path");
expectEqual(api("VmixExportSettings", "out.config"), done, "exporting out.config");

kvn.updateSettings(JSON.stringify({web: {username: "operator"}}));
expectEqual(api("VmixExportSettings", "changed.config"), done, "exporting after a change");
kvn.updateSettings(JSON.stringify({web: {username: ""}}));

expectEqual(api("VmixImportSettings", "nobom.config"), done, "importing nobom.config");
expectEqual(api("VmixExportSettings", "nobom-out.config"), done, "exporting without the mark");

expectEqual(api("VmixImportSettings", "foreign-forms.config"), done, "importing the foreign forms");
settings = JSON.parse(kvn.settings());
expectEqual(settings.display.previewColour, "#00FF00", "Lime as our colour");
expectEqual(settings.audio.defaultDelay, 500, "5E+02 as a number");
expectEqual(api("VmixExportSettings", "foreign-out.config"), done, "exporting the foreign forms");

// Bad input: the file's own messages, and nothing but .config is written.
expectEqual(api("VmixImportSettings", "none.config"), "500 Unable to open " + work + "/none.config", "a missing file");
expectEqual(api("VmixImportSettings", "work-folder.txt"),
            "500 Not a vMix settings file: " + work + "/work-folder.txt is not well-formed XML (Start tag expected.)",
            "a file of another kind");
expectEqual(api("VmixExportSettings", "work-folder.txt"),
            "500 VmixExportSettings writes only .config files", "a path of another kind");
expectEqual(kvn.readFile("work-folder.txt"), work, "the other file is untouched");

// The Settings window: Import through its file dialog, OK, then Export
// through its save dialog to a .config name.
var W = "Settings";
function throughFileDialog(button, dialog, current, name) {
    whenWindow(dialog, "kvn.typeInto('" + dialog + "', '" + current + "', '" + name + "', 'return')");
    expectTrue(kvn.clickButton(W, button), button);
    kvn.sleep(300);
}
kvn.updateSettings(JSON.stringify({decoders: {blocked: []}}));
kvn.openSettings("alerts");
throughFileDialog("Import", "Import Settings", "", work + "/small.config");
waitFor(function () { return kvn.windows().indexOf("Settings imported. Click OK to apply.") >= 0; }, "the import toast");
expectEqual(JSON.parse(kvn.settings()).ext.vmixConfig.file, work + "/small.config", "the window's import keeps the file");
expectTrue(kvn.clickButton(W, "OK"), "OK");
waitFor(function () { return JSON.parse(kvn.settings()).decoders.blocked.length === 2; }, "the blocked filters after OK");
kvn.openSettings("alerts");
throughFileDialog("Export", "Export Settings", "Kavren Settings.json", work + "/window-out.config");
waitFor(function () { return kvn.fileExists("window-out.config"); }, "the window's export");
expectTrue(kvn.clickButton(W, "Cancel"), "Cancel");
"ok";
