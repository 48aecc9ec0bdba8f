// The vendor's settings file through the named functions: import fills our
// settings and keeps the file, export gives it back byte for byte, and a
// change rewrites exactly one value. The check judges the files with cmp,
// diff, xmllint and jq on settings.json.
const work = kvn.readFile("work-folder.txt");
const path = (name) => work + "/" + name;

expectEqual(kvn.exec("VmixImportSettings", "", path("small.config")), "", "importing small.config");
let settings = JSON.parse(kvn.settings());
expectEqual(settings.web.port, 8090, "the web port");
expectEqual(settings.web.password, "s&cret", "the web password");
expectEqual(settings.decoders.blocked, ["One", "Two"], "the blocked filters");
expectEqual(settings.ext.vmixConfig.bom, true, "the byte-order mark is remembered");
expectEqual(kvn.exec("VmixExportSettings", "", path("out.config")), "", "exporting out.config");

kvn.updateSettings(JSON.stringify({web: {port: 9000}}));
expectEqual(kvn.exec("VmixExportSettings", "", path("changed.config")), "", "exporting after a change");
kvn.updateSettings(JSON.stringify({web: {port: 8090}}));

expectEqual(kvn.exec("VmixImportSettings", "", path("nobom.config")), "", "importing nobom.config");
expectEqual(kvn.exec("VmixExportSettings", "", path("nobom-out.config")), "", "exporting without the mark");

expectEqual(kvn.exec("VmixImportSettings", "", path("foreign-forms.config")), "", "importing the foreign forms");
settings = JSON.parse(kvn.settings());
expectEqual(settings.display.previewColour, "#00FF00", "Lime as our colour");
expectEqual(settings.audio.defaultDelay, 500, "5E+02 as a number");
expectEqual(kvn.exec("VmixExportSettings", "", path("foreign-out.config")), "", "exporting the foreign forms");

// Bad input: the file's own messages, and nothing but .config is written.
expectEqual(kvn.exec("VmixImportSettings", "", path("none.config")), "Unable to open " + path("none.config"), "a missing file");
expectEqual(kvn.exec("VmixImportSettings", "", path("work-folder.txt")),
            "Not a vMix settings file (no vMix.My.MySettings section)", "a file of another kind");
expectEqual(kvn.exec("VmixExportSettings", "", path("work-folder.txt")),
            "VmixExportSettings writes only .config files", "a path of another kind");
expectEqual(kvn.readFile("work-folder.txt"), work, "the other file is untouched");
// The last import stays, so settings.json holds the sealed foreign-forms file.
expectEqual(kvn.exec("VmixImportSettings", "", path("small.config")), "", "importing small.config again");
"ok";
